/*
 * Drives a window-backed socket class over loopback and checks what its owner is told, in which
 * order and with which error codes. A small line client turns window messages into steps (look-up
 * answer, connect, then replies or close), and a recording sink keeps the reports as strings.
 * These steps advance only while the message loop runs, so the asynchronous tests start a request
 * and then wait on a condition. The blocking tests rely on a shared hook and a watchdog that ends
 * a call lasting too long; they set the global frame timer table and must clear it before their
 * own table goes.
 */
#include "core/timertable.h"
#include "net/asyncsock.h"
#include "net/asynctask.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include "support/echoserver.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

constexpr UINT kStepConnect = 0xC40;
constexpr UINT kStepReply = 0xC41;

// The owner's report interface, as a protocol client's sink sees it.
class TRecSink : public TClientSink {
public:
    // Every report becomes one string in a single list, so order is checked across the different
    // callbacks too: StateEnd(1, 10061) is stored as "end 1 10061".
    std::vector<std::string> calls;
    // TRUE would tell the task queue that this sink is finished and may be deleted, but the tests
    // keep their sinks on the stack.
    BOOL Execute() override { return FALSE; }
    void OnStatus(int step) override { calls.push_back("status " + std::to_string(step)); }
    void OnServerReply(int op, const char* reply) override
    {
        calls.push_back("reply " + std::to_string(op) + " " + reply);
    }
    void StateEnd(int op, int error) override
    {
        calls.push_back("end " + std::to_string(op) + " " + std::to_string(error));
    }
    void OnError(int op, int code) override
    {
        calls.push_back("error " + std::to_string(op) + " " + std::to_string(code));
    }
};

// A line client built the way the protocol clients use the base: the
// shared connect (look-up, 0xC34, connect), one readiness message per step.
class TLineSocket : public TAsyncSocket {
public:
    TRecSink* sink;
    std::vector<std::string> lines;
    // Bytes received but not yet ended by CR LF. They must survive between messages, because TCP
    // may deliver "hel" and "lo\r\n" separately.
    std::string pending;
    std::vector<UINT> steps;  // readiness messages seen, in order
    // Set only by a close that arrives in the reply step. A failed connect leaves it false, so
    // tests of failure wait on the sink's calls instead.
    bool peerClosed = false;
    int staleAnswers = 0;
    // Sent as soon as the connection stands, so a test must fill it before it runs the message
    // loop.
    std::vector<std::string> toSend;

    explicit TLineSocket(TRecSink* s) : TAsyncSocket(s), sink(s) {}
    // Records "status 0" before anything can fail, which makes it the first call of each attempt.
    // A result of 0 means only that the attempt has begun; its outcome comes later through
    // StateEnd(1, error).
    int Connect(const char* host, unsigned short port)
    {
        sink->OnStatus(0);
        return StartConnect(host, port);
    }

protected:
    afx_msg LRESULT OnResolved(WPARAM wParam, LPARAM lParam)
    {
        int error = TakeHostLookup(wParam, lParam);
        // A stale answer belongs to no current request. It must not reach the sink or start a
        // connect, since a newer look-up may still be running.
        if (error == kLookupStale) {
            ++staleAnswers;
            return 0;
        }
        // Look-up errors and immediate connect errors share the one report below. On success
        // nothing is reported yet, because the result arrives as kStepConnect.
        if (error == 0)
            error = ConnectPeer(kStepConnect, FD_CONNECT | FD_CLOSE);
        if (error != 0)
            sink->StateEnd(1, error);
        return 0;
    }
    afx_msg LRESULT OnConnectStep(WPARAM, LPARAM lParam)
    {
        steps.push_back(kStepConnect);
        // The error travels in the high word of lParam and the event in the low word, so a failed
        // connect still arrives as an ordinary message.
        if (int error = WSAGETSELECTERROR(lParam)) {
            sink->StateEnd(1, error);
            return 0;
        }
        m_bConnected = TRUE;
        sink->StateEnd(1, 0);
        // A socket has one selection at a time, so this replaces the connect step. From here both
        // data and the peer's close arrive as kStepReply.
        WSAAsyncSelect(m_hSocket, m_hWnd, kStepReply, FD_READ | FD_CLOSE);
        for (const std::string& l : toSend)
            SendLine(l.c_str());
        return 0;
    }
    afx_msg LRESULT OnReplyStep(WPARAM, LPARAM lParam)
    {
        steps.push_back(kStepReply);
        // The close is the last step: the handler returns without arming another, and error 0
        // stands for an orderly end.
        if (WSAGETSELECTEVENT(lParam) == FD_CLOSE) {
            peerClosed = true;
            sink->StateEnd(2, WSAGETSELECTERROR(lParam));
            return 0;
        }
        // As the clients do: notifications off, drop what is queued, read,
        // then arm the next step.
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        // Switching notifications off does not recall messages already posted. One left in the
        // queue would run this handler again for data that has already been read.
        DiscardWindowMessages(this);
        char buf[512];
        int n = Receive(buf, sizeof buf);
        // Both 0 and SOCKET_ERROR add nothing; the size_t cast is valid only for a positive count.
        if (n > 0)
            pending.append(buf, size_t(n));
        size_t eol;
        // One read may hold several lines or part of one. With "\r\nhello\r\nQ", the first pass
        // finds 0 and stores an empty line, the second finds 5 and stores "hello", and "Q" waits
        // for more.
        while ((eol = pending.find("\r\n")) != std::string::npos) {
            lines.push_back(pending.substr(0, eol));
            sink->OnServerReply(2, lines.back().c_str());
            pending.erase(0, eol + 2);
        }
        // Arming again posts a new message if data is still waiting, so a reply longer than the
        // 512-byte buffer is read over several steps.
        WSAAsyncSelect(m_hSocket, m_hWnd, kStepReply, FD_READ | FD_CLOSE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The entry for WM_SOCKET_HOSTRESOLVED is found before the base class's own handler, which
// therefore does not run for this client.
BEGIN_MESSAGE_MAP(TLineSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnResolved)
    ON_MESSAGE(kStepConnect, OnConnectStep)
    ON_MESSAGE(kStepReply, OnReplyStep)
END_MESSAGE_MAP()

TEST(AsyncSocket, TalksToALineEchoServerOnLoopback)
{
    CLineEchoServer server;
    TRecSink sink;
    auto* sock = new TLineSocket(&sink);
    EXPECT_STREQ(sock->GetWindowTextPtr(), "Velnaro Socket");
    sock->toSend = {"", "hello", "QUIT"};
    ASSERT_EQ(sock->Connect("localhost", server.Port()), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return sock->peerClosed; }));
    EXPECT_EQ(server.Received(), "\r\nhello\r\nQUIT\r\n");  // the empty line is exactly CR LF
    // QUIT reaches the server but is not echoed, so two lines come back for the three sent.
    EXPECT_EQ(sock->lines, (std::vector<std::string>{"", "hello"}));
    EXPECT_EQ(sock->steps.front(), kStepConnect);
    EXPECT_EQ(sink.calls.front(), "status 0");
    EXPECT_EQ(sink.calls[1], "end 1 0");
    EXPECT_EQ(sink.calls.back(), "end 2 0");
    delete sock;
    // The sink outlives the socket. Emptied here, it can only be filled again by a message that
    // survived the window.
    sink.calls.clear();
    RunEventsFor(10);
    EXPECT_TRUE(sink.calls.empty());
}

TEST(AsyncSocket, RefusedAndUnknownHostsReachTheSink)
{
    TRecSink refusedSink, unknownSink;
    auto* refused = new TLineSocket(&refusedSink);
    auto* unknown = new TLineSocket(&unknownSink);
    ASSERT_EQ(refused->Connect("127.0.0.1", UnusedLoopbackPort()), 0);
    ASSERT_EQ(unknown->Connect("nonexistent-host.invalid", 80), 0);
    // Two calls each are the opening status and one end. Waiting on both sinks lets the two
    // attempts finish in either order.
    ASSERT_TRUE(RunEventsUntil([&] { return refusedSink.calls.size() == 2 && unknownSink.calls.size() == 2; }));
    EXPECT_EQ(refusedSink.calls[1], "end 1 10061");
    EXPECT_EQ(unknownSink.calls[1], "end 1 11001");
    EXPECT_STREQ(GetWinsockErrorName(10061), "WSAECONNREFUSED");
    EXPECT_STREQ(GetWinsockErrorName(11001), "WSAHOST_NOT_FOUND");
    delete refused;
    delete unknown;
}

// A connection started again before the first look-up answered hears only
// the second one's answer; a dotted address is no name to look up, and one
// that is no address fails like an unknown name.
TEST(AsyncSocket, AConnectionStartedAgainHearsOnlyItsOwnLookUp)
{
    CLineEchoServer server;
    TRecSink sink;
    auto* sock = new TLineSocket(&sink);
    sock->toSend = {"QUIT"};
    ASSERT_EQ(sock->Connect("localhost", UnusedLoopbackPort()), 0);
    PostMessage(sock->m_hWnd, WM_SOCKET_HOSTRESOLVED, 0, 0);  // no request of its own
    ASSERT_EQ(sock->Connect("127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return sock->peerClosed; }));
    // Each Connect records its own "status 0" at indexes 0 and 1, so the first outcome is at index
    // 2.
    EXPECT_EQ(sink.calls[2], "end 1 0");
    // The message posted by hand is certain to count as stale. The abandoned look-up may add
    // another or may not answer in time, so the exact number is open.
    EXPECT_GE(sock->staleAnswers, 1);
    delete sock;

    TRecSink bad;
    auto* wrong = new TLineSocket(&bad);
    ASSERT_EQ(wrong->Connect("1.2.3.4.5", 80), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return bad.calls.size() == 2; }));
    EXPECT_EQ(bad.calls[1], "end 1 11001");
    delete wrong;
}

TEST(AsyncSocket, DestroyedWithLookUpPendingAndMessagesQueuedDeliversNothing)
{
    TRecSink sink;
    size_t windows = CountWindows();
    auto* sock = new TLineSocket(&sink);
    // Copied because the checks on the window come after the object is deleted.
    HWND hWnd = sock->m_hWnd;
    ASSERT_EQ(sock->Connect("localhost", 9), 0);
    PostMessage(hWnd, kStepReply, 0, WSAMAKESELECTREPLY(FD_READ, 0));
    PostMessage(hWnd, WM_SOCKET_HOSTRESOLVED, 0, 0);
    delete sock;
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CountWindows(), windows);
    EXPECT_EQ(GetQueuedMessageCount(hWnd), 0u);
    // A look-up that was under way finishes elsewhere and finds no request.
    TRecSink other;
    // A complete second attempt keeps the loop running, which gives the abandoned look-up time to
    // answer while the first sink is still being watched.
    auto* probe = new TLineSocket(&other);
    ASSERT_EQ(probe->Connect("localhost", UnusedLoopbackPort()), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return other.calls.size() >= 2; }));
    RunEventsFor(20);
    // The one entry was recorded by Connect itself, before any message was handled.
    EXPECT_EQ(sink.calls, std::vector<std::string>{"status 0"});
    delete probe;
}

TEST(AsyncSocket, WindowWithoutSocketOrLookUpTearsDownQuietly)
{
    size_t windows = CountWindows();
    delete new TAsyncSocket(nullptr);
    EXPECT_EQ(CountWindows(), windows);
}

TEST(AsyncSocket, DefaultLookUpHandlerConnectsOnlyToAFourByteAddress)
{
    CLineEchoServer server;
    TAsyncSocket sock(nullptr);
    sock.m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
    sock.m_peerAddr.sin_family = AF_INET;
    sock.m_peerAddr.sin_port = htons(server.Port());
    in_addr loop;
    loop.s_addr = winsock::inet_addr("127.0.0.1");
    // Same form as a resolver's result: pointers to raw addresses in network byte order, ended by
    // a null pointer.
    char* list[] = {reinterpret_cast<char*>(&loop), nullptr};
    sock.m_hostEntry.h_addr_list = list;
    sock.m_hostEntry.h_length = 16;  // not IPv4: refused
    // lParam 0 carries no error, so only the length of 16 can be the reason for refusing.
    sock.SendMessage(WM_SOCKET_HOSTRESOLVED, 0, 0);
    EXPECT_FALSE(sock.m_bConnected);
    sock.m_hostEntry.h_length = 4;
    // Now the length is right and the error in the high word must stop the connect by itself.
    sock.SendMessage(WM_SOCKET_HOSTRESOLVED, 0, WSAMAKEASYNCREPLY(0, WSAHOST_NOT_FOUND));
    EXPECT_FALSE(sock.m_bConnected);
    sock.SendMessage(WM_SOCKET_HOSTRESOLVED, 0, 0);  // blocking mode: connects at once
    EXPECT_TRUE(sock.m_bConnected);
    // The list and the address were declared after the socket and so end before it. Clearing the
    // pointer keeps the socket's destructor from seeing ended storage.
    sock.m_hostEntry.h_addr_list = nullptr;
}

TEST(AsyncSocket, ErrorNamesAndDottedAddresses)
{
    // Names go by exact code, not by range: -31003 has one, while its neighbour -31002 gets the
    // fallback, as do 0 and 10000.
    struct {
        int code;
        const char* name;
    } names[] = {
        {10004, "WSAEINTR"},
        {10035, "WSAEWOULDBLOCK"},
        {10071, "WSAEREMOTE"},
        {10093, "WSANOTINITIALISED"},
        {11004, "WSANO_DATA"},
        {-20001, "SOCKET_NOTCONNECTED"},
        {-21007, "POPSOCKET_SERVERCANTSEND"},
        {-31003, "NNTP_NOTAUTHORIZED"},
        {-31002, "Unknown error code"},
        {0, "Unknown error code"},
        {10000, "Unknown error code"},
    };
    for (const auto& n : names)
        EXPECT_STREQ(GetWinsockErrorName(n.code), n.name) << n.code;
    EXPECT_TRUE(IsDottedAddress("127.0.0.1"));
    EXPECT_TRUE(IsDottedAddress(""));
    EXPECT_TRUE(IsDottedAddress("1.2.3"));  // digits and dots only; the conversion judges the rest
    EXPECT_FALSE(IsDottedAddress("www.example.com"));
    EXPECT_FALSE(IsDottedAddress("10.0.0.1a"));
    // The classic inet_addr accepts three parts and spreads the last over two bytes. This one
    // refuses them, although IsDottedAddress lets the same string through.
    EXPECT_EQ(winsock::inet_addr("1.2.3"), u_long(INADDR_NONE));
}

// Every code a user may be told of is said in words, never by its name.
TEST(AsyncSocket, ErrorTextsSayWhatFailedInWords)
{
    // The last two codes do have names of their own, yet the user gets one general sentence for
    // both.
    struct {
        int code;
        const char* text;
    } texts[] = {
        {11001, "The server's name was not found."},
        {11002, "The server's name could not be looked up: the name service did not answer. Try again in a moment."},
        {11004, "The server's name has no Internet address."},
        {10061, "The server refused the connection."},
        {10060, "The server did not answer in time."},
        {10054, "The server broke off the connection."},
        {-20001, "There is no connection to the server."},
        {10035, "The network reported an error."},
        {-31003, "The network reported an error."},
    };
    for (const auto& t : texts)
        EXPECT_STREQ(GetWinsockErrorText(t.code), t.text) << t.code;
    // The sweep includes codes without a name. For those the second check keeps the fallback
    // "Unknown error code" out of the text as well.
    for (int code = 10000; code <= 11004; ++code) {
        const std::string text = GetWinsockErrorText(code);
        EXPECT_EQ(text.find("WSA"), std::string::npos) << code;
        EXPECT_EQ(text.find(GetWinsockErrorName(code)), std::string::npos) << code;
    }
}

// Lets a test run its own code from inside a blocking call, at the moment the hook dispatches a
// key press.
class CKeyWnd : public CWnd {
public:
    std::function<void()> onKey;
    CKeyWnd() { CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, nullptr, 0); }
    ~CKeyWnd() override { DestroyWindow(); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_KEYDOWN && onKey) {
            onKey();
            return 0;
        }
        return CWnd::WindowProc(m, w, l);
    }
};

// Only its address matters: it marks the hook that was in place before the sockets and must come
// back after them.
BOOL PreviousHook() { return FALSE; }

TEST(AsyncSocket, BlockingHookIsSharedAndPutBack)
{
    CTimerTable table;
    SetFrameTimerTable(&table);
    FARPROC original = WSASetBlockingHook(&PreviousHook);
    // Setting a hook is the way to learn the present one, so this swaps in a known hook and at
    // once puts back what it got.
    auto current = [] {
        FARPROC h = WSASetBlockingHook(&PreviousHook);
        WSASetBlockingHook(h);
        return h;
    };
    auto* a = new TAsyncSocket(nullptr);
    auto* b = new TAsyncSocket(nullptr);
    a->InstallBlockingHook();
    b->InstallBlockingHook();
    EXPECT_NE(a->m_nWatchdogID, b->m_nWatchdogID);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(current(), &TAsyncSocket::BlockingHook);
    // The hook must stay while b still uses it; only the last socket to go restores PreviousHook.
    delete a;
    EXPECT_EQ(current(), &TAsyncSocket::BlockingHook);
    delete b;
    EXPECT_EQ(current(), &PreviousHook);
    // The count is read after a tick, so the test does not require a watchdog to leave the table
    // at once.
    table.Tick();
    EXPECT_EQ(table.GetCount(), 0);
    auto* c = new TAsyncSocket(nullptr);
    c->InstallBlockingHook();
    EXPECT_EQ(current(), &TAsyncSocket::BlockingHook);
    SetFrameTimerTable(nullptr);  // the main frame is gone before the socket
    delete c;
    EXPECT_EQ(current(), &PreviousHook);
    // The hook outlasts this test, so the state found at the start is restored for those that
    // follow.
    WSASetBlockingHook(original);
    WSAUnhookBlockingHook();
}

TEST(AsyncSocket, WatchdogCancelsABlockingCallAtTheEleventhTick)
{
    CLineEchoServer server;
    CTimerTable table;
    SetFrameTimerTable(&table);
    TAsyncSocket sock(nullptr);
    sock.InstallBlockingHook();
    sock.m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.Port());
    a.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    // Connected before any key is posted, so this blocking call cannot use up the presses counted
    // below.
    ASSERT_EQ(winsock::connect(sock.m_hSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    // Each key press served by the hook stands for 500 ms of frame ticks
    // (a nested loop inside a handler ticks the table).
    CKeyWnd keys;
    std::vector<int> seen;
    keys.onKey = [&] {
        // Ten ticks make one watchdog check, so each key press raises the blocking count by one.
        for (int i = 0; i < 10; ++i)
            table.Tick();
        seen.push_back(sock.m_nBlockingTicks);
    };
    // One press more than the watchdog allows. Eleven are served, so the twelfth and the WM_USER
    // message are the two still queued at the end.
    for (int i = 0; i < 12; ++i)
        keys.PostMessage(WM_KEYDOWN, 'A', 0);
    keys.PostMessage(WM_USER, 0, 0);  // not served while blocking
    // No line was sent to the echo server, so there is nothing to receive and the call can end
    // only by being cancelled.
    char buf[8];
    EXPECT_EQ(sock.Receive(buf, sizeof buf), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    ASSERT_EQ(seen.size(), 11u);  // the 11th check cancelled the call
    EXPECT_EQ(seen[9], 10);
    EXPECT_EQ(seen[10], 11);
    EXPECT_EQ(GetQueuedMessageCount(keys.m_hWnd), 2u);
    // A check without a blocking call resets the count.
    DiscardWindowMessages(&keys);
    // Ten ticks again make one check, which takes the count from 11 back to 0.
    for (int i = 0; i < 10; ++i)
        table.Tick();
    EXPECT_EQ(sock.m_nBlockingTicks, 0);
    SetFrameTimerTable(nullptr);
}

// A listening socket on loopback that accepts nothing. With a backlog of 0
// and its queue filled, further connects wait for an answer that never comes.
struct SilentListener {
    int fd = -1;
    // Stays 0 if bind, listen or getsockname fails, so a test must check it before using the
    // listener.
    unsigned short port = 0;
    std::vector<int> fillers;

    explicit SilentListener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0 so that the system picks a free one, which getsockname then reads
        // back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, backlog) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentListener()
    {
        for (int f : fillers)
            ::close(f);
        if (fd >= 0)
            ::close(fd);
    }
    // Connects until one connect stays unanswered: the queue is full.
    bool FillQueue()
    {
        // Bounded, so that a system which keeps accepting gives FALSE rather than an endless loop.
        // The sockets stay open in fillers, because closing them could free places in the queue.
        for (int i = 0; i < 16; ++i) {
            int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            fillers.push_back(f);
            sockaddr_in a = Address();
            if (::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                continue;
            pollfd p{f, POLLOUT, 0};
            // No event within 300 ms means the connect is unanswered. An event means it was
            // settled, so another socket is tried.
            if (::poll(&p, 1, 300) == 0)
                return true;
        }
        return false;
    }
    sockaddr_in Address() const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
};

// Ends a test's wait that would otherwise never end: after the bound the
// listener goes, so a call the watchdog failed to cancel returns on its own
// (with something other than WSAEINTR).
struct Backstop {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // Declared last on purpose: members are built in order, and the thread uses the mutex, the
    // condition variable and the flag as soon as it starts.
    std::thread t;
    explicit Backstop(int fd)
        : t([this, fd] {
              std::unique_lock lock(m);
              // The predicate covers a test that ends before the thread starts waiting: it sees
              // done already set and does not need the notification.
              if (!cv.wait_for(lock, std::chrono::seconds(30), [this] { return done; }))
                  ::shutdown(fd, SHUT_RDWR);
          })
    {}
    // The flag changes under the lock so that the waiting thread cannot miss it. The join keeps
    // the members alive until the thread has left them.
    ~Backstop()
    {
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_one();
        t.join();
    }
};

// With the frame's timers stopped by the blocking call, the hook's own
// watchdog ticks cancel a receive from a silent peer and a connect to a
// listener whose queue is full.
TEST(AsyncSocket, WatchdogCancelsBlockingCallsWhileTheFrameTimersWait)
{
    CTimerTable table;  // never ticked: a blocking call holds the frame's timers
    SetFrameTimerTable(&table);
    {
        // A backlog of 4 lets the connect complete before accept is called, so a single thread can
        // do both.
        SilentListener listener(4);
        ASSERT_NE(listener.port, 0);
        TAsyncSocket sock(nullptr);
        sock.InstallBlockingHook();
        sock.m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = listener.Address();
        ASSERT_EQ(winsock::connect(sock.m_hSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The accepted end is kept open and sends nothing, so the receive sees neither data nor a
        // close.
        int peer = ::accept(listener.fd, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        Backstop backstop(peer);
        char buf[8];
        EXPECT_EQ(sock.Receive(buf, sizeof buf), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
        ::close(peer);
    }
    {
        SilentListener listener(0);
        ASSERT_NE(listener.port, 0);
        ASSERT_TRUE(listener.FillQueue());
        TAsyncSocket sock(nullptr);
        sock.InstallBlockingHook();
        sock.m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = listener.Address();
        // Declared after the listener and so destroyed first: its thread has ended before the
        // descriptor it may shut down is closed.
        Backstop backstop(listener.fd);
        EXPECT_EQ(winsock::connect(sock.m_hSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    }
    // The table is a local of this test, so the global pointer to it must be cleared before it
    // goes.
    SetFrameTimerTable(nullptr);
}

}  // namespace
