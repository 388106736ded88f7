// The event machinery under load: posted messages, the software-timer table,
// and one socket pushing 100 MB through loopback with readiness messages,
// next to a plain blocking read loop on the same machine.
//
// Target: posting and dispatching within 2 times the plain deque.
// Figures (release build, shared machine at load 15-20, medians of 5, the
// two builds run in turn): before 2.8-4.2 x (a clock read per posted
// message, the dead-slot check a call of its own twice per take); after (a
// message posted behind others takes the count last read, the check inline)
// 1.57-1.99 x; on another machine under load 3-4, 1.71-2.11 x. Then
// posting behind others to the window of the message before, and taking the
// first message for it, became short paths of their own without a call (the
// rest, and timers' messages, go the long way): instructions per message
// 202 -> 129 (callgrind), 1.11-1.51 x on the same machine and load.
#include "core/timertable.h"
#include "platform/ui/messages.h"
#include "platform/sockets/winsock.h"
#include "platform/ui/wnd.h"
#include <QApplication>
#include <cstdlib>
#include <deque>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class CCountWnd : public CWnd {
public:
    size_t n = 0;
    std::function<void(WPARAM, LPARAM)> onSocket;
    CCountWnd() { CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, nullptr, 0); }
    ~CCountWnd() override { DestroyWindow(); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m < WM_USER && m != WM_TIMER)
            return CWnd::WindowProc(m, w, l);
        if (m == WM_USER + 1 && onSocket) {
            onSocket(w, l);
            return 0;
        }
        ++n;
        return 0;
    }
};

void BM_PostAndDispatch10000(benchmark::State& state)
{
    CCountWnd w;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            PostMessage(w.m_hWnd, WM_USER, WPARAM(i), 0);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_PostAndDispatch10000);

// The yardstick: the same messages through a plain std::deque, each taken
// off the front and handed to the window through one virtual call.
void BM_PlainDequeAndVirtualCall10000(benchmark::State& state)
{
    CCountWnd w;
    CWnd* target = &w;
    benchmark::DoNotOptimize(target);  // no devirtualizing: a real queue does not know the window
    std::deque<MSG> queue;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            queue.push_back(MSG{w.m_hWnd, WM_USER, WPARAM(i), 0, 0, {0, 0}});
        while (!queue.empty()) {
            MSG msg = queue.front();
            queue.pop_front();
            target->WindowProc(msg.message, msg.wParam, msg.lParam);
        }
        benchmark::DoNotOptimize(w.n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_PlainDequeAndVirtualCall10000);

void BM_PostAndDrainThroughEventLoop10000(benchmark::State& state)
{
    CCountWnd w;
    for (auto _ : state) {
        w.n = 0;
        for (int i = 0; i < 10000; ++i)
            PostMessage(w.m_hWnd, WM_USER, WPARAM(i), 0);
        while (w.n < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_PostAndDrainThroughEventLoop10000);

void BM_TimerTableTick1000(benchmark::State& state)
{
    CCountWnd w;
    CTimerTable table;
    for (int i = 0; i < 1000; ++i)
        table.AddTimer(&w, UINT(i), 1 + i % 3, FALSE);
    for (auto _ : state)
        table.Tick();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_TimerTableTick1000);

constexpr size_t kTotal = 100u << 20;

// A listening socket and a sender thread that writes kTotal bytes with plain
// blocking calls once a client connects.
struct Source {
    int listenFd;
    unsigned short port;
    std::thread sender;
    Source()
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd, 1);
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        sender = std::thread([this] {
            int c = ::accept(listenFd, nullptr, nullptr);
            std::vector<char> chunk(1 << 16, 'x');
            size_t sent = 0;
            while (sent < kTotal) {
                ssize_t n = ::send(c, chunk.data(), std::min(chunk.size(), kTotal - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(c);
        });
    }
    ~Source()
    {
        sender.join();
        ::close(listenFd);
    }
    sockaddr_in Addr() const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
};

void BM_Loopback100MBWithReadinessMessages(benchmark::State& state)
{
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        Source src;
        CCountWnd w;
        SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = src.Addr();
        winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        size_t got = 0;
        bool closed = false;
        w.onSocket = [&](WPARAM, LPARAM l) {
            if (WSAGETSELECTEVENT(l) == FD_CLOSE) {
                closed = true;
                return;
            }
            int n = winsock::recv(s, buf.data(), int(buf.size()), 0);
            if (n > 0)
                got += size_t(n);
        };
        WSAAsyncSelect(s, w.m_hWnd, WM_USER + 1, FD_READ | FD_CLOSE);
        while (!closed || got < kTotal) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (closed && got < kTotal) {
                int n = winsock::recv(s, buf.data(), int(buf.size()), 0);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
        }
        closesocket(s);
        if (got != kTotal)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_Loopback100MBWithReadinessMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Loopback100MBPlainBlockingRead(benchmark::State& state)
{
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        Source src;
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = src.Addr();
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        size_t got = 0;
        for (;;) {
            ssize_t n = ::recv(s, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ::close(s);
        if (got != kTotal)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_Loopback100MBPlainBlockingRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
