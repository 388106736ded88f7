// Tokenizing a 5 MB page and building its elements, fed as a retrieval
// feeds the sink (as much as the buffer takes, and in 1460-byte segments),
// next to `lynx -dump` and `w3m -dump` of the same page written to a file
// (when those programs are installed). The text browsers' times include
// their layout; BM_HtmlLayoutAndPaint adds ours and the painting to the
// tokenizing (report its peak memory from a run of that benchmark alone).
#include "bench/onego.h"

#include <QGuiApplication>
#include <QImage>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

extern char** environ;

namespace {

using BenchDocument = COneGoDocument;

// A page as large sites make them: headings, paragraphs with links and
// emphasis, character references, lists, tables, forms, comments, scripts
// and preformatted blocks.
const std::string& Page(size_t nBytes)
{
    static std::string page;
    if (page.size() >= nBytes)
        return page;
    page.clear();
    std::mt19937 rng(1996);
    const char* words[] = {"the",     "news", "weather", "sports", "caf&eacute;", "&amp;", "Internet",      "modem",
                           "browser", "page", "link",    "&copy;", "school",      "home",  "mail&nbsp;box", "a"};
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += words[rng() % std::size(words)];
            s += (rng() % 9 == 0) ? "\n" : " ";
        }
        return s;
    };
    page = "<HTML><HEAD><TITLE>A large page</TITLE></HEAD><BODY BGCOLOR=#FFFFFF>\n";
    for (int n = 0; page.size() < nBytes; ++n) {
        switch (rng() % 8) {
        case 0: page += "<H2 ALIGN=CENTER>" + sentence(4) + "</H2>\n"; break;
        case 1:
            page += "<P>" + sentence(30) + "<A HREF=\"/story/" + std::to_string(n) + ".html\">" + sentence(3) +
                    "</A> <B>" + sentence(2) + "</B> <I>" + sentence(3) + "</I>" + sentence(20) + "\n";
            break;
        case 2:
            page += "<UL>";
            for (int i = 0; i < 5; ++i)
                page += "<LI><A HREF=\"item" + std::to_string(i) + ".html\">" + sentence(5) + "</A>\n";
            page += "</UL>\n";
            break;
        case 3:
            page += "<TABLE BORDER=1 CELLPADDING=2><TR><TH>" + sentence(2) + "<TH>" + sentence(2) + "</TR>";
            for (int i = 0; i < 4; ++i)
                page += "<TR><TD ALIGN=right>" + std::to_string(rng() % 1000) + "<TD>" + sentence(6) + "</TR>";
            page += "</TABLE>\n";
            break;
        case 4: page += "<!-- advertisement " + sentence(10) + " -->\n"; break;
        case 5: page += "<SCRIPT>if (a<b) { document.write(\"<p>" + sentence(3) + "\"); }</SCRIPT>\n"; break;
        case 6: page += "<PRE>\tcolumn\t" + sentence(6) + "\r\n\t" + sentence(6) + "</PRE>\n"; break;
        default:
            page += "<FONT SIZE=+1><IMG SRC=\"/img/" + std::to_string(rng() % 50) +
                    ".gif\" WIDTH=32 HEIGHT=32 "
                    "ALT=\"icon\"></FONT> " +
                    sentence(12) + "<BR>\n";
            break;
        }
    }
    page += "</BODY></HTML>\n";
    return page;
}

constexpr size_t kPageBytes = 5 * 1024 * 1024;

void ParseInto(BenchDocument& doc, const std::string& page, int nSegment, benchmark::State& state)
{
    ParseOneGo(doc, page, nSegment);
    state.counters["elements"] = double(doc.m_elements.GetCount());
}

void Parse(const std::string& page, int nSegment, benchmark::State& state)
{
    BenchDocument doc;
    ParseInto(doc, page, nSegment, state);
}

void BM_HtmlParse(benchmark::State& state)
{
    const std::string& page = Page(size_t(state.range(0)));
    const std::string part = page.substr(0, size_t(state.range(0)));
    for (auto _ : state)
        Parse(part, int(state.range(1)), state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(part.size()));
}
// 1 MB beside 5 MB shows the time grows with the page, not faster.
BENCHMARK(BM_HtmlParse)
    ->Args({1 << 20, 0})
    ->Args({int64_t(kPageBytes), 0})
    ->Args({int64_t(kPageBytes), 1460})
    ->Unit(benchmark::kMillisecond);

std::string PageFile()
{
    static std::string path;
    if (path.empty()) {
        char szTemplate[] = "/tmp/velnaro-bench-XXXXXX.html";
        const int fd = ::mkstemps(szTemplate, 5);
        if (fd < 0)
            return path;
        const std::string& page = Page(kPageBytes);
        const std::string part = page.substr(0, kPageBytes);
        if (::write(fd, part.data(), part.size()) == ssize_t(part.size()))
            path = szTemplate;
        ::close(fd);
    }
    return path;
}

// Runs a program with its output thrown away; -1 when it cannot start.
int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_TextBrowserDump(benchmark::State& state, const std::vector<std::string>& command)
{
    const std::string path = PageFile();
    std::vector<std::string> args = command;
    args.push_back(path);
    if (path.empty() || Run(args) != 0) {
        state.SkipWithError("not installed");
        return;
    }
    for (auto _ : state)
        Run(args);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPageBytes));
}
BENCHMARK_CAPTURE(BM_TextBrowserDump, lynx, std::vector<std::string>{"lynx", "-dump", "-force_html", "-nolist"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TextBrowserDump, w3m, std::vector<std::string>{"w3m", "-dump", "-T", "text/html"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Tokenize, lay out at 800 pixels and paint ten screens spread over the
// page, as the view's paint does (every element asked whether it shows).
void BM_HtmlLayoutAndPaint(benchmark::State& state)
{
    const std::string& page = Page(kPageBytes);
    for (auto _ : state) {
        BenchDocument doc;
        CFont fonts[kFontTableSize];
        for (int i = 0; i < kFontTableSize; ++i) {
            LOGFONT lf;
            lf.lfHeight = i < FONT_BASE ? -24 + 2 * i : -16;
            lf.lfWeight = i < FONT_BASE ? 700 : 400;
            std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s",
                          i == FONT_FIXED ? "Liberation Mono" : "Liberation Serif");
            fonts[i].CreateFontIndirect(&lf);
            doc.m_fonts.m_pFonts[i] = &fonts[i];
        }
        ParseInto(doc, page, 0, state);
        const LONG nHeight = LayOutAndPaintOneGo(doc);
        state.counters["height"] = double(nHeight);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = double(ru.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPageBytes));
}
BENCHMARK(BM_HtmlLayoutAndPaint)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // The layout measures text in real fonts, which need the application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!PageFile().empty())
        std::remove(PageFile().c_str());
    return 0;
}
