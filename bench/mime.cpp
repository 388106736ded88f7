// Scanning mail for attachments: an mbox file of 100,000 messages (the six
// messages of the MIME test corpus, written by Python's email package, in
// turn) is split into messages, and each message's header is parsed and its
// parts found, as the reading window does. Python's email package reads the
// same file (mailbox.mbox, walking every message's parts) as the yardstick.
// Usage: bench_mime [messages]   (VELNARO_SOURCE_DIR: the source tree)
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "mail/msgheader.h"
#include "bench/countargs.h"
#include "bench/leftovers.h"

// Builds one mbox, saves it under a temporary directory, then puts the same path through two timed
// passes: CMsgHeader in this process, and a python3 child. MakeMbox and the file write come before
// either clock starts, so both passes pay for reading the file but not for making it. CPU time is
// taken as the difference of two CpuSeconds readings, of this process for the first pass and of
// waited-for children for the second.
extern char** environ;

namespace {

std::string SourceDir()
{
    if (const char* dir = std::getenv("VELNARO_SOURCE_DIR"))
        return dir;
    // Two levels up from this source file: /src/bench/mime.cpp gives /src.
    return std::filesystem::path(__FILE__).parent_path().parent_path().string();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, which MakeMbox takes to mean that the
    // sample is not there.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double CpuSeconds(int who)
{
    struct rusage u {};
    ::getrusage(who, &u);
    // User and system time together: 1 s + 2 s and 250000 + 500000 microseconds give 3.75. The
    // counters are running totals, so only the difference of two readings means anything.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// mboxrd: a "From " line before each message, body lines that begin with
// "From " (after any ">") get one more ">".
std::string MakeMbox(int nMessages)
{
    const char* names[] = {"two-attachments.eml", "single-part.eml", "second-charset.eml",
                           "uuencoded.eml",       "missing-end.eml", "unquoted-boundary.eml"};
    std::vector<std::string> messages;
    for (const char* n : names) {
        std::string m = ReadAll(SourceDir() + "/tests/mail/data/mime/" + n);
        if (m.empty()) {
            std::fprintf(stderr, "bench_mime: %s not found (set VELNARO_SOURCE_DIR)\n", n);
            std::exit(1);
        }
        std::string quoted;
        size_t nPos = 0;
        while (nPos < m.size()) {
            size_t e = m.find('\n', nPos);
            // One past the newline, so each line keeps its line end; a last line without one ends
            // at m.size().
            e = e == std::string::npos ? m.size() : e + 1;
            const std::string_view line(m.data() + nPos, e - nPos);
            // For ">>From x" nGt is 2 and the five characters from there are "From ", so the line
            // becomes ">>>From x". The npos test has to come first, since substr throws when its
            // start is past the end.
            const size_t nGt = line.find_first_not_of('>');
            if (nGt != std::string_view::npos && line.substr(nGt, 5) == "From ")
                quoted += '>';
            quoted += line;
            nPos = e;
        }
        // The text must end in a newline, because the split in main finds a separator only by the
        // newline before "From ".
        if (quoted.empty() || quoted.back() != '\n')
            quoted += "\r\n";
        messages.push_back(std::move(quoted));
    }
    std::string mbox;
    for (int i = 0; i < nMessages; ++i) {
        mbox += "From ann@example.org Tue Dec 15 08:00:00 2026\r\n";
        // The samples go round in turn: with six of them, i = 6 takes the first again.
        mbox += messages[size_t(i) % messages.size()];
        mbox += "\r\n";
    }
    return mbox;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nMessages = int(CountArguments(argc, argv, {100000}, "[messages]")[0]);
    leftovers::Start();
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/velnaro-bench-mime-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/corpus.mbox";
    {
        // The block frees this string before the measured pass reads the file back into memory.
        const std::string mbox = MakeMbox(nMessages);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path, std::ios::binary).write(mbox.data(), std::streamsize(mbox.size()));
        std::printf("corpus: %d messages, %.1f MB\n", nMessages, double(mbox.size()) / 1e6);
    }

    // Velnaro: read the file, split at the "From " lines, parse and scan.
    const double c0 = CpuSeconds(RUSAGE_SELF);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string mbox = ReadAll(path);
    long nFound = 0, nMessagesSeen = 0;
    size_t nPos = 0;
    // nPos stands at the start of a "From " line in each round. The separator is 47 bytes long, so
    // the first round has its newline at 46 and nStart at 47. The search for the next separator
    // begins there, and nEnd is put one past the newline found, on the "F" that the next round
    // starts from. The last message runs to the end of the file.
    while (nPos < mbox.size()) {
        size_t nStart = mbox.find('\n', nPos);
        nStart = nStart == std::string::npos ? mbox.size() : nStart + 1;
        size_t nEnd = mbox.find("\nFrom ", nStart);
        nEnd = nEnd == std::string::npos ? mbox.size() : nEnd + 1;
        const std::string_view text(mbox.data() + nStart, nEnd - nStart);
        CMsgHeader header;
        const int nHeader = header.ParseHeader(text.data(), int(text.size()));
        // ParseHeader's result serves as the offset where the body begins. Body text and length
        // are both set before ScanAttachments is called, and have to agree.
        header.m_strBodyText = CString(text.substr(size_t(nHeader)));
        header.m_nBodyLength = header.m_strBodyText.GetLength();
        CStringArray names;
        nFound += header.ScanAttachments(names, nullptr);
        ++nMessagesSeen;
        nPos = nEnd;
    }
    const double dVelnaro = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double dVelnaroCpu = CpuSeconds(RUSAGE_SELF) - c0;
    std::printf("Velnaro: %ld messages, %ld attachments, %.2f s wall, %.2f s CPU, %.0f messages/s\n", nMessagesSeen,
                nFound, dVelnaro, dVelnaroCpu, double(nMessagesSeen) / dVelnaro);

    // Python's email: every part walked, the named ones counted.
    const std::string script =
        "import mailbox, sys\n"
        "from email import policy\n"
        "from email.parser import BytesParser\n"
        "n = found = 0\n"
        "box = mailbox.mbox(sys.argv[1], factory=lambda f: BytesParser(policy=policy.default).parse(f))\n"
        "for msg in box:\n"
        "    n += 1\n"
        "    found += sum(1 for p in msg.walk() if p.get_filename())\n"
        "print(n, found)\n";
    // With -c, Python puts the argument after the script into sys.argv[1], which is where the
    // script looks for the mbox path.
    std::vector<std::string> args = {"python3", "-c", script, path};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the child is spawned. The null pointer ends the list.
    std::vector<char*> av;
    for (std::string& a : args)
        av.push_back(a.data());
    av.push_back(nullptr);
    // Children's CPU time is added to this counter only once they have been waited for, so the
    // second reading must follow waitpid.
    const double cc0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto t1 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, av.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read after the child has ended, so the interpreter's start and its imports count in the
        // wall time.
        const double dPython = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        std::printf("Python email (messages, named parts above): %.2f s wall, %.2f s CPU, %.0f messages/s\n", dPython,
                    CpuSeconds(RUSAGE_CHILDREN) - cc0, double(nMessages) / dPython);
    } else {
        std::printf("python3 not found\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
