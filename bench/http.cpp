// A 1 MB page fetched and parsed into the browser document, and a 10 MB file
// fetched into a file, over loopback from an nginx started here, next to curl
// fetching the same addresses into files. BM_VelnaroParse parses the same
// page from memory, so the retrieval's own part is the difference.
// The yardstick is curl's library in this process (a fresh handle, so a
// fresh connection, for each fetch, HTTP/1.0 as the browser asks): the curl
// command's own start takes as long as the fetch (about 70 ms, as long for a
// local file), so a ratio against the command would follow the machine's
// load rather than the retrieval.
//
// Where the page's time goes (perf, CPU time of BM_VelnaroPage, GCC
// RelWithDebInfo): the retrieval itself (socket reads, header, status text)
// is about a twentieth; the parse is the rest. The page has 11,500
// paragraphs, about 14 elements each (tags, end tags and the texts between
// them), 160,000 in all. Elements are cut one after another from blocks of
// 64 KB: making and freeing one does not go through the C library's heap:
// - text elements: ~30% (most runs have nothing to collapse or decode and are
//   copied as they are; a text longer than 15 bytes is a heap block of its
//   own), of which the element's making ~20%;
// - elements from tags: ~25% (the tag's name looked up, its text copied,
//   attributes read, a link's three in one pass, its address resolved);
//   end tags ~8%;
// - freeing the page the browser's back list lets go of when the document
//   takes the new address (160,000 destructors over memory long out of the
//   processor's caches): ~14%;
// - the kernel giving the process fresh memory: ~5%, nearly all while the
//   back list fills (its first nine pages);
// - the source text (CR LF line ends made as each block arrives) ~1.5%.
//   bench_http [benchmark options]
#include "bench/leftovers.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/navigate.h"
#include "html/htmlparser.h"
#include "net/parser.h"
#include "support/nginx.h"
#include "support/openfilteruser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr qint64 kPageSize = 1000 * 1000;
constexpr qint64 kFileSize = 10LL * 1000 * 1000;

QTemporaryDir* g_dir = nullptr;
CNginxServer* g_nginx = nullptr;

QString Path(const char* pszName) { return g_dir->path() + "/" + pszName; }

std::string PageText()
{
    std::string page = "<HTML><HEAD><TITLE>Benchmark page</TITLE></HEAD><BODY>\n";
    for (int i = 0; qint64(page.size()) < kPageSize - 200; ++i)
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B>, <I>italic</I> and <A HREF=\"l" +
                std::to_string(i) + ".html\">a link</A>.\n";
    page.resize(size_t(kPageSize) - 15, ' ');
    page += "</BODY></HTML>\n";
    return page;
}

// A download's sink: every block goes into a file.
class CFileSink : public CParser {
public:
    explicit CFileSink(const QString& path) : m_file(std::fopen(path.toUtf8().constData(), "wb")) {}
    ~CFileSink() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    BYTE* GetBuffer() override { return m_buffer.get(); }
    int GetBufferSpace() override { return kSize; }
    void Process(int n) override { std::fwrite(m_buffer.get(), 1, size_t(n), m_file); }

private:
    static constexpr int kSize = 32768;
    std::unique_ptr<BYTE[]> m_buffer{new BYTE[kSize]};
    FILE* m_file;
};

bool WaitForCatchers()
{
    QElapsedTimer clock;
    clock.start();
    while (TBrowserCatch::GetLiveCount() > 0) {
        if (clock.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        PollNextTask();
    }
    return true;
}

bool FetchPage()
{
    BrowserNavigator().RetrieveAndShowDocument(g_nginx->Url("/page.html").c_str(), 1, 1);
    const bool ok = WaitForCatchers();
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    return ok && pDoc && pDoc->GetReceivedBytes() == kPageSize && pDoc->GetElementList().GetCount() > 1000;
}

bool FetchFile(CHtmlDocument& doc, const char* pszPath = "/big.bin", qint64 nSize = kFileSize)
{
    auto* pCatch = new TBrowserHttpCatch;
    pCatch->BindDocument(&doc);
    pCatch->SetSink(new CFileSink(Path("down.bin")));
    pCatch->Start(URL(g_nginx->Url(pszPath).c_str(), GetEmptyURL()));
    return WaitForCatchers() && QFileInfo(Path("down.bin")).size() == nSize;
}

// curl's library fetching an address into a file, as `curl -s -0 -o FILE URL` does.
bool RunCurl(const std::string& url, const char* pszOut)
{
    FILE* file = std::fopen(Path(pszOut).toUtf8().constData(), "wb");
    if (!file)
        return false;
    CURL* curl = curl_easy_init();
    CURLcode rc = CURLE_FAILED_INIT;
    long nStatus = 0;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &nStatus);
        curl_easy_cleanup(curl);
    }
    std::fclose(file);
    return rc == CURLE_OK && nStatus == 200 && QFileInfo(Path(pszOut)).size() > 0;
}

void Finish(benchmark::State& state, bool ok, qint64 size)
{
    if (!ok)
        state.SkipWithError("retrieval failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_VelnaroPage(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= FetchPage();
    Finish(state, ok, kPageSize);
}
// The page's parse alone: the same bytes, from memory, into the same
// document, in the blocks and with the header the retrieval gives the
// parser. BM_VelnaroPage less this is the retrieval's own part.
void BM_VelnaroParse(benchmark::State& state)
{
    const std::string page = PageText();
    const URL url(g_nginx->Url("/page.html").c_str(), GetEmptyURL());
    bool ok = true;
    for (auto _ : state) {
        CHtmlDocument* pDoc = GetBrowserDocument(url);
        auto* pHeader = new CHeader;
        pHeader->Add("Content-Type", "text/html");
        CHtmlParser parser(pDoc);
        parser.SetHeader(pHeader);
        parser.Begin();
        for (size_t done = 0; done < page.size();) {
            const size_t n = std::min(page.size() - done, size_t(parser.GetBufferSpace()));
            std::memcpy(parser.GetBuffer(), page.data() + done, n);
            parser.Process(int(n));
            done += n;
        }
        parser.End();
        ok &= pDoc->GetElementList().GetCount() > 1000;
    }
    Finish(state, ok, kPageSize);
}
// The page's bytes alone, fetched as a download is into a file: the
// retrieval beside curl's fetch of the same page.
void BM_VelnaroPageBytes(benchmark::State& state)
{
    CHtmlDocument doc;
    bool ok = true;
    for (auto _ : state)
        ok &= FetchFile(doc, "/page.html", kPageSize);
    Finish(state, ok, kPageSize);
}
void BM_CurlPage(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunCurl(g_nginx->Url("/page.html"), "curl-page.html");
    Finish(state, ok, kPageSize);
}
void BM_VelnaroDownload(benchmark::State& state)
{
    CHtmlDocument doc;
    bool ok = true;
    for (auto _ : state)
        ok &= FetchFile(doc);
    Finish(state, ok, kFileSize);
}
void BM_CurlDownload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunCurl(g_nginx->Url("/big.bin"), "curl-down.bin");
    Finish(state, ok, kFileSize);
}

BENCHMARK(BM_VelnaroPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VelnaroParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VelnaroPageBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VelnaroDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

bool WriteFiles()
{
    const std::string page = PageText();
    QFile f(g_dir->path() + "/www/page.html");
    if (!f.open(QIODevice::WriteOnly) || f.write(page.data(), qint64(page.size())) != kPageSize)
        return false;
    f.close();
    QFile big(g_dir->path() + "/www/big.bin");
    if (!big.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, 'v');
    for (qint64 done = 0; done < kFileSize; done += block.size())
        big.write(block.constData(), qMin<qint64>(block.size(), kFileSize - done));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    COpenFilterUser user;
    QTemporaryDir dir;
    CNginxServer nginx;
    g_dir = &dir;
    g_nginx = &nginx;
    const std::string error = nginx.Start(dir.path(), "");
    if (!error.empty() || !WriteFiles()) {
        std::fprintf(stderr, "bench_http: %s\n", error.empty() ? "cannot write the files" : error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete GetCurrentBrowserDocument();
    nginx.Stop();
    user.Unregister();
    curl_global_cleanup();
    return 0;
}
