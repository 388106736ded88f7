// The Telnet window showing a terminal stream, next to libvterm fed the same
// bytes: the model alone, libvterm alone, and the window end to end, a
// session on loopback whose host sends the stream and closes (`cat` of a big
// file), the window made offscreen as the application makes it, asked for
// 80 by 24 (the offscreen screen, 800 pixels wide, leaves room for 78).
// Each at 1/10 size and full size (5 and 50 MB), for the growth.
//
// The stream is a session recording made up of what shells, editors and
// pagers send: text lines scrolling, coloured and bold prompts, cursor
// addressing, line and screen erasing, scrolling regions and status reports.
//
// Target: the window within 3 times libvterm, growing about tenfold for ten
// times the bytes; the window paints at most once a frame (the "paints"
// counter against "frames", the seconds taken times 60) and the event loop
// never stalls long ("stall_ms", the longest gap of a 1 ms timer).
//
// Figures (release build, offscreen, shared 8-core machine under load):
//   before: the view repainted at once after every line feed and sequence;
//           50 MB took about 38 min (22 KB/s).
//   after (libvterm 1.95 s for 50 MB, 0.20 s for 5 MB; the model alone
//   1.04 s and 0.08 s): the window 27.4 s for 50 MB (14 x libvterm) and
//   4.0 s for 5 MB, 6.9 times for ten times the bytes; 1,371 paints in
//   1,647 frames; longest stall 121 ms (93 ms at 5 MB). The time left was
//   the caret: placed for every character, it repainted its old and new
//   cell and restarted its blink timer (Qt's markDirty and mapTo, timer
//   allocation, clock reads).
//   now (the caret placed with the frame; before/after side by side, two
//   runs each): the window 1.49-2.12 s for 50 MB against libvterm
//   1.92-1.95 s (0.76-1.09 x; before 28.2-31.4 s, 14-16 x) and 0.24-0.35 s
//   for 5 MB, 6.1-6.2 times for ten times the bytes; 50-70 paints in 89-127
//   frames; longest stall 27-47 ms at 50 MB, 33-153 ms at 5 MB (two runs
//   of three over 100 ms, the machine at load 15-20).
//   the document holding the socket and the terminal, its view told through
//   hints once a received block is taken (six runs each, base and new in
//   turn, the machine at load 8-29, libvterm 4.4-7.4 s for 50 MB): the
//   window 2.34-4.11 s before, 2.73-4.54 s after, both a median of 3.5 s;
//   0.54-0.68 x libvterm before, 0.57-0.75 x after (medians 0.62 and
//   0.60); 74-127 paints before, 87-133 after.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "core/contentfilter.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetline.h"
#include "telnet/telnetview.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"
#include "support/pump.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <vterm.h>
}

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr size_t kBlock = 4096;  // one received block

const std::string& Stream(size_t nSize)
{
    static std::map<size_t, std::string> streams;
    std::string& out = streams[nSize];
    if (!out.empty())
        return out;
    out.reserve(nSize + 4096);
    std::mt19937 rng(1234);
    const char* words[] = {"total", "drwxr-xr-x", "root",      "4096",    "Dec", "15",
                           "05:25", "build",      "main.cpp",  "README",  "src", "-rw-r--r--",
                           "make:", "Entering",   "directory", "warning:"};
    while (out.size() < nSize) {
        switch (rng() % 8) {
        case 0:  // a prompt
            out += "\033[1;32muser@host\033[0m:\033[1;34m~/src\033[0m$ ";
            break;
        case 1:  // a full-screen program redraws its status line
            out += "\0337\033[24;1H\033[7m -- INSERT -- line " + std::to_string(rng() % 1000) + "\033[0m\033[K\0338";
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
    out.resize(nSize);
    return out;
}

size_t SizeOf(const benchmark::State& state) { return size_t(state.range(0)) << 20; }

class CQuietHost : public ITelnetTerminalHost {
public:
    void Beep() override {}
};

void BM_ModelAlone(benchmark::State& state)
{
    const std::string& s = Stream(SizeOf(state));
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

void BM_Libvterm(benchmark::State& state)
{
    const std::string& s = Stream(SizeOf(state));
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

// The host: takes the client's connection, sends the stream and closes,
// reading (and dropping) what the client sends meanwhile.
class CStreamingHost {
public:
    explicit CStreamingHost(const std::string& stream) : m_stream(stream)
    {
        m_listen = ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] {
            const int conn = ::accept(m_listen, nullptr, nullptr);
            if (conn < 0)
                return;
            size_t sent = 0;
            char buf[4096];
            while (sent < m_stream.size()) {
                pollfd p{conn, POLLOUT | POLLIN, 0};
                if (::poll(&p, 1, 1000) < 0)
                    break;
                if (p.revents & POLLIN)
                    if (::recv(conn, buf, sizeof buf, MSG_DONTWAIT) == 0)
                        break;
                if (p.revents & POLLOUT) {
                    const ssize_t n =
                        ::send(conn, m_stream.data() + sent, m_stream.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        sent += size_t(n);
                }
            }
            ::shutdown(conn, SHUT_WR);
            while (::recv(conn, buf, sizeof buf, 0) > 0)
                ;
            ::close(conn);
        });
    }
    ~CStreamingHost()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    unsigned short Port() const { return m_port; }

private:
    const std::string& m_stream;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
};

class CPaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void BM_WindowShowsStream(benchmark::State& state)
{
    const std::string& s = Stream(SizeOf(state));
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    COpenFilterUser user(COpenFilterUser::Later);
    CModalResponder responder;
    for (auto _ : state) {
        auto* pDoc = new CTelnetDoc;
        pDoc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CTelnetView);
        ctx.m_pCurrentDoc = pDoc;
        auto* pFrame = new CTelnetFrame;
        pFrame->LoadFrame(IDR_TELNET, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
        pFrame->InitialUpdateFrame(pDoc, TRUE);
        CTelnetView* pView = pFrame->m_pView;
        ContentFilter().DeleteLists();
        user.Register();
        CStreamingHost peer(s);
        auto* pHost = new CTelnetConnection("bench", "127.0.0.1", "", 0, 0, 0, 0, 0, CTelnetConnection::DefaultFont(),
                                            0xFFFFFF, peer.Port());
        pDoc->AddConnection(pHost);
        pFrame->SizeToTerminal(80, 24);
        RunEventsFor(50);
        CPaintCounter counter;
        GetWidget(pView)->installEventFilter(&counter);

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(1);
        const auto start = std::chrono::steady_clock::now();
        pView->OpenConnection(pHost);
        RunEventsUntil([&] { return !pDoc->IsSessionOpen(); }, 3600000);
        RunEventsUntil([&] { return !pView->IsFrameDue(); }, 1000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tick.stop();
        state.SetIterationTime(seconds);
        state.counters["paints"] = counter.paints;
        state.counters["frames"] = seconds * 60;
        state.counters["stall_ms"] = double(longest);
        state.counters["columns"] = pDoc->GetTerminal().Columns();
        state.counters["rows"] = pDoc->GetTerminal().Rows();
        GetWidget(pView)->removeEventFilter(&counter);
        if (!responder.Asked().empty())
            state.SkipWithError(("asked: " + responder.Asked().front().text).c_str());
        pDoc->SetModifiedFlag(FALSE);
        pFrame->DestroyWindow();
        delete pDoc;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    user.Unregister();
}

}  // namespace

BENCHMARK(BM_ModelAlone)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libvterm)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowShowsStream)->Arg(5)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
