// Archive throughput: one million strings and a 100,000-object array written
// and read back through CArchive, next to plain buffered stdio writing and
// reading the same bytes field by field, and to the same bytes written and
// read raw, in one system call each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include "bench/leftovers.h"
#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"

namespace {

class CBenchRec : public CObject {
    DECLARE_SERIAL(CBenchRec)
public:
    LONG m_n = 0;
    CString m_s;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n << m_s;
        else
            ar >> m_n >> m_s;
    }
};
IMPLEMENT_SERIAL(CBenchRec, CObject, 1)

std::string TempPath()
{
    return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velnaro-bench-" +
           std::to_string(::getpid()) + ".dat";
}

const std::vector<CString>& Strings()
{
    static std::vector<CString> v = [] {
        std::vector<CString> r;
        r.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            r.emplace_back("news.group.item." + std::to_string(int64_t(i) * 7919 % 100000) +
                           std::string(size_t(i % 23), 'x'));
        return r;
    }();
    return v;
}

void PutString(std::FILE* f, const CString& s)
{
    size_t len = size_t(s.GetLength());
    unsigned char b = (unsigned char)len;  // all below 255 here
    std::fwrite(&b, 1, 1, f);
    std::fwrite(s.c_str(), 1, len, f);
}

bool GetString(std::FILE* f, std::string& s)
{
    int b = std::fgetc(f);
    if (b == EOF)
        return false;
    s.resize(size_t(b));
    return std::fread(s.data(), 1, size_t(b), f) == size_t(b);
}

void BM_ArchiveStrings(benchmark::State& state)
{
    const auto& strings = Strings();
    std::string path = TempPath();
    for (auto _ : state) {
        {
            CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            for (const CString& s : strings)
                ar << s;
            ar.Close();
        }
        CFile f(path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString s;
        size_t total = 0;
        for (size_t i = 0; i < strings.size(); ++i) {
            ar >> s;
            total += size_t(s.GetLength());
        }
        benchmark::DoNotOptimize(total);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_ArchiveStrings)->Unit(benchmark::kMillisecond);

void BM_PlainStrings(benchmark::State& state)
{
    const auto& strings = Strings();
    std::string path = TempPath();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (const CString& s : strings)
            PutString(f, s);
        std::fclose(f);
        f = std::fopen(path.c_str(), "rb");
        std::string s;
        size_t total = 0;
        while (GetString(f, s))
            total += s.size();
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_PlainStrings)->Unit(benchmark::kMillisecond);

// The array every object benchmark writes: 100,000 records.
void FillRecords(CObArray& arr)
{
    for (int i = 0; i < 100000; ++i) {
        auto* r = new CBenchRec;
        r->m_n = i;
        r->m_s = Strings()[size_t(i)];
        arr.Add(r);
    }
}

void DeleteRecords(CObArray& arr)
{
    for (CObject* p : arr)
        delete p;
}

void WriteArray(const std::string& path, CObArray& arr)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    arr.Serialize(ar);
    ar.Close();
}

void ReadArray(const std::string& path)
{
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CObArray back;
    back.Serialize(ar);
    benchmark::DoNotOptimize(back.GetSize());
    DeleteRecords(back);
}

void BM_ArchiveObjectArray(benchmark::State& state)
{
    CObArray arr;
    FillRecords(arr);
    std::string path = TempPath();
    for (auto _ : state) {
        WriteArray(path, arr);
        ReadArray(path);
    }
    DeleteRecords(arr);
    ::unlink(path.c_str());
}
BENCHMARK(BM_ArchiveObjectArray)->Unit(benchmark::kMillisecond);

// The two halves apart.
void BM_ArchiveObjectArrayWrite(benchmark::State& state)
{
    CObArray arr;
    FillRecords(arr);
    std::string path = TempPath();
    for (auto _ : state)
        WriteArray(path, arr);
    DeleteRecords(arr);
    ::unlink(path.c_str());
}
BENCHMARK(BM_ArchiveObjectArrayWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveObjectArrayRead(benchmark::State& state)
{
    std::string path = TempPath();
    {
        CObArray arr;
        FillRecords(arr);
        WriteArray(path, arr);
        DeleteRecords(arr);
    }
    for (auto _ : state)
        ReadArray(path);
    ::unlink(path.c_str());
}
BENCHMARK(BM_ArchiveObjectArrayRead)->Unit(benchmark::kMillisecond);

// The same bytes as the archive writes for the array, by hand through stdio;
// reading allocates one record per element as the archive does.
void BM_PlainObjectArray(benchmark::State& state)
{
    struct Rec {
        int32_t n;
        std::string s;
    };
    std::vector<Rec> recs;
    for (int i = 0; i < 100000; ++i)
        recs.push_back({i, Strings()[size_t(i)].str()});
    std::string path = TempPath();
    const char name[] = "CBenchRec";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        uint16_t w = 0xFFFF;
        uint32_t count = uint32_t(recs.size());
        std::fwrite(&w, 2, 1, f);
        std::fwrite(&count, 4, 1, f);
        for (size_t i = 0; i < recs.size(); ++i) {
            if (i == 0) {
                uint16_t hdr[3] = {0xFFFF, 1, uint16_t(sizeof name - 1)};
                std::fwrite(hdr, 2, 3, f);
                std::fwrite(name, 1, sizeof name - 1, f);
            } else {
                uint16_t tag = 0x8001;
                std::fwrite(&tag, 2, 1, f);
            }
            std::fwrite(&recs[i].n, 4, 1, f);
            unsigned char b = (unsigned char)recs[i].s.size();
            std::fwrite(&b, 1, 1, f);
            std::fwrite(recs[i].s.data(), 1, b, f);
        }
        std::fclose(f);
        f = std::fopen(path.c_str(), "rb");
        std::fread(&w, 2, 1, f);
        std::fread(&count, 4, 1, f);
        std::vector<std::unique_ptr<Rec>> back;
        back.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t tag;
            std::fread(&tag, 2, 1, f);
            if (tag == 0xFFFF) {
                uint16_t hdr[2];
                char nm[64];
                std::fread(hdr, 2, 2, f);
                std::fread(nm, 1, hdr[1], f);
            }
            auto r = std::make_unique<Rec>();
            std::fread(&r->n, 4, 1, f);
            GetString(f, r->s);
            back.push_back(std::move(r));
        }
        std::fclose(f);
        benchmark::DoNotOptimize(back.size());
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_PlainObjectArray)->Unit(benchmark::kMillisecond);

// The yardstick the archive is held to: the same bytes written with one
// write() and read back with one read(), through the same file system.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

void RawWriteRead(benchmark::State& state, const std::string& bytes, const std::string& path)
{
    std::string back(bytes.size(), '\0');
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            state.SkipWithError("write failed");
        ::close(fd);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, back.data(), back.size()) != ssize_t(back.size()))
            state.SkipWithError("read failed");
        ::close(fd);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()) * 2);
    ::unlink(path.c_str());
}

void BM_RawWriteReadOfTheStringsBytes(benchmark::State& state)
{
    std::string path = TempPath();
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        for (const CString& s : Strings())
            ar << s;
        ar.Close();
    }
    RawWriteRead(state, FileBytes(path), path);
}
BENCHMARK(BM_RawWriteReadOfTheStringsBytes)->Unit(benchmark::kMillisecond);

void BM_RawWriteReadOfTheArrayBytes(benchmark::State& state)
{
    std::string path = TempPath();
    {
        CObArray arr;
        FillRecords(arr);
        WriteArray(path, arr);
        DeleteRecords(arr);
    }
    RawWriteRead(state, FileBytes(path), path);
}
BENCHMARK(BM_RawWriteReadOfTheArrayBytes)->Unit(benchmark::kMillisecond);

// What loading the array cannot do without, apart from the bytes: each of
// its 100,000 strings made in the C library's heap from the bytes read and
// freed with its record, as in ReadArray, and nothing else (no archive, no
// records, no file). This alone, with the raw write and read beside it,
// sets how near the array's row can come to the raw yardstick. Under load
// 14: 1.85 ms, raw 3.0 ms, the array 10.3 ms: with the strings' heap blocks
// and the bytes' way through the kernel paid, 2 times raw would leave about
// 10 ns a record for storing it, loading it (its class found, the record
// made, its fields read) and freeing it; they take about 55 ns now.
void BM_ArrayStringsMadeAndFreedAlone(benchmark::State& state)
{
    const auto& strings = Strings();
    std::vector<CString> made(100000);
    for (auto _ : state) {
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = CString(strings[i].c_str(), strings[i].GetLength());
        benchmark::DoNotOptimize(made.data());
        for (CString& s : made)
            s = CString();
    }
}
BENCHMARK(BM_ArrayStringsMadeAndFreedAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
