// The VT100 model's throughput on a 50 MB terminal stream: the model alone,
// the model inside the Telnet window's view painting offscreen after every
// received block, and libvterm on the same bytes.
//
// The stream is a session recording made up of what shells, editors and
// pagers send: text lines scrolling, coloured and bold prompts, cursor
// addressing, line and screen erasing, scrolling regions and status reports.
#include <benchmark/benchmark.h>

#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetline.h"
#include "telnet/telnetview.h"
#include "resources/resources.h"
#include "resources/templates.h"

#include <QApplication>

extern "C" {
#include <vterm.h>
}

#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr size_t kStreamSize = 50u << 20;
constexpr size_t kBlock = 4096;  // one received block

const std::string& Stream()
{
    static const std::string s = [] {
        std::string out;
        out.reserve(kStreamSize + 4096);
        std::mt19937 rng(1234);
        const char* words[] = {"total", "drwxr-xr-x", "root",      "4096",    "Dec", "15",
                               "05:25", "build",      "main.cpp",  "README",  "src", "-rw-r--r--",
                               "make:", "Entering",   "directory", "warning:"};
        while (out.size() < kStreamSize) {
            switch (rng() % 8) {
            case 0:  // a prompt
                out += "\033[1;32muser@host\033[0m:\033[1;34m~/src\033[0m$ ";
                break;
            case 1:  // a full-screen program redraws its status line
                out +=
                    "\0337\033[24;1H\033[7m -- INSERT -- line " + std::to_string(rng() % 1000) + "\033[0m\033[K\0338";
                break;
            case 2:  // a pager scrolls a region
                out += "\033[1;23r\033[23;1H\r\n" + std::string(words[rng() % 16]) + "\033[r";
                break;
            case 3:  // clearing
                out += (rng() % 4 == 0) ? "\033[2J\033[H" : "\033[K";
                break;
            case 4: out += "\033[6n"; break;
            default: {  // plain output lines
                const int n = 4 + int(rng() % 12);
                for (int i = 0; i < n; ++i) {
                    out += words[rng() % 16];
                    out += (rng() % 5 == 0) ? '\t' : ' ';
                }
                out += "\r\n";
            }
            }
        }
        out.resize(kStreamSize);
        return out;
    }();
    return s;
}

class CQuietHost : public CTelnetTerminalHost {
public:
    void Beep() override {}
};

void ModelAlone(benchmark::State& state)
{
    const std::string& s = Stream();
    for (auto _ : state) {
        CQuietHost host;
        CTelnetTerminal term(&host);
        term.ResetTerminal(0, 0xFFFFFF);
        for (char ch : s)
            term.ProcessByte(&ch);
        benchmark::DoNotOptimize(term.m_nRow);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(ModelAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

void ViewPaintingOffscreen(benchmark::State& state)
{
    const std::string& s = Stream();
    auto* doc = new CTelnetDoc;
    doc->m_bAutoDelete = FALSE;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CTelnetView);
    ctx.m_pCurrentDoc = doc;
    auto* frame = new CTelnetFrame;
    frame->LoadFrame(IDR_TELNET, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
    frame->InitialUpdateFrame(doc, TRUE);
    CTelnetView* view = frame->m_pView;
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i) {
            view->OnReceive(&s[i]);
            if ((i + 1) % kBlock == 0) {
                view->OnReceiveDone();  // repaints what changed
                QApplication::processEvents();
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    frame->DestroyWindow();
    delete doc;
}
BENCHMARK(ViewPaintingOffscreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void Libvterm(benchmark::State& state)
{
    const std::string& s = Stream();
    for (auto _ : state) {
        VTerm* vt = vterm_new(24, 80);
        vterm_set_utf8(vt, 0);
        vterm_output_set_callback(
            vt, [](const char*, size_t, void*) {}, nullptr);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        for (size_t i = 0; i < s.size(); i += kBlock)
            vterm_input_write(vt, s.data() + i, std::min(kBlock, s.size() - i));
        vterm_free(vt);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(Libvterm)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
