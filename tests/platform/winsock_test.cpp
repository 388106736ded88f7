/*
 * Exercises the Winsock-style socket layer over real loopback connections: address conversion,
 * asynchronous host look-ups, readiness notifications, deferred sending and blocking calls.
 * Asynchronous answers arrive as window messages, which CSockWnd records in order while
 * RunEventsUntil or RunEventsFor runs the event loop. Such a test starts a request, runs events
 * until the recorded messages meet a condition, then checks lParam, the buffers and
 * WSAGetLastError. The last error has to be read straight after the call that set it. Where a
 * message must not come, events run a while longer and the count is taken again.
 */
#include "platform/ui/messages.h"
#include "support/testports.h"
#include "platform/sockets/winsock.h"
#include "platform/ui/wnd.h"
#include "support/echoserver.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <vector>

namespace {

constexpr UINT kHostMsg = 0xC34;
constexpr UINT kSockMsg = 0xC35;

// Receives the posted notifications and keeps a copy of each. The window lives exactly as long as
// the object, so it is declared before the requests that name its m_hWnd.
class CSockWnd : public CWnd {
public:
    std::vector<MSG> got;
    // Runs inside WindowProc after the message has been recorded, so Count called from it includes
    // the current one. Host look-up replies reach it too, in spite of the name.
    std::function<void(const MSG&)> onSocket;
    CSockWnd() { CreateEx(0, AfxRegisterWndClass(0), "test", 0, 0, 0, 0, 0, nullptr, 0); }
    ~CSockWnd() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= kHostMsg && message < WM_USER + 0x1000) {
            MSG m{m_hWnd, message, wParam, lParam, 0, {0, 0}};
            // The handler is given the local copy, not the element in got, so its argument stays
            // valid if got grows or is cleared meanwhile.
            got.push_back(m);
            if (onSocket)
                onSocket(m);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // A negative event counts the message whatever its event; otherwise the low word of lParam
    // must match as well.
    size_t Count(UINT message, long event = -1) const
    {
        size_t n = 0;
        for (const MSG& m : got)
            n += m.message == message && (event < 0 || WSAGETSELECTEVENT(m.lParam) == event);
        return n;
    }
};

sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    return a;
}

TEST(Winsock, AddressConversionTakesOnlyFourDecimalParts)
{
    struct Case {
        const char* text;
        u_long expect;
    } cases[] = {
        {"127.0.0.1", htonl(0x7F000001)},
        {"0.0.0.0", 0},
        {"10.1.200.255", htonl(0x0A01C8FF)},
        {"255.255.255.255", INADDR_NONE},
        {"1.2.3", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE},
        {"256.1.1.1", INADDR_NONE},
        {"1..2.3", INADDR_NONE},
        {"1.2.3.4 ", INADDR_NONE},
        {" 1.2.3.4", INADDR_NONE},
        {"0001.2.3.4", INADDR_NONE},
        {"0x7f.0.0.1", INADDR_NONE},
        {"", INADDR_NONE},
        {"localhost", INADDR_NONE},
        {"4294967295", INADDR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winsock::inet_addr(c.text), c.expect) << c.text;
    EXPECT_EQ(winsock::inet_addr(nullptr), u_long(INADDR_NONE));
    in_addr a;
    a.s_addr = htonl(0xC0A80102);
    EXPECT_STREQ(winsock::inet_ntoa(a), "192.168.1.2");
}

TEST(Winsock, StartupReportsVersionOneOne)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(std::string(data.szDescription).find("core"), std::string::npos);
    // MAKEWORD takes the major version first, as the low byte, so this asks for 0.9, which is
    // below the 1.1 accepted above.
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
}

TEST(Winsock, HostLookupsCompleteWithTheCallersMessage)
{
    CSockWnd w;
    // The results are read in place as hostent, hence the alignment. Each pending look-up has a
    // buffer of its own because it is filled after the call returns.
    alignas(hostent) char buf[MAXGETHOSTSTRUCT];
    alignas(hostent) char small[40];
    alignas(hostent) char unknownBuf[MAXGETHOSTSTRUCT];
    alignas(hostent) char dottedBuf[MAXGETHOSTSTRUCT];
    HANDLE local = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "localhost", buf, sizeof buf);
    HANDLE tooSmall = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "localhost", small, sizeof small);
    HANDLE unknown =
        WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "nonexistent-host.invalid", unknownBuf, sizeof unknownBuf);
    HANDLE dotted = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "10.9.8.7", dottedBuf, sizeof dottedBuf);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(tooSmall, nullptr);
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(dotted, nullptr);
    EXPECT_TRUE(w.got.empty());  // nothing completes inside the call
    ASSERT_TRUE(RunEventsUntil([&] { return w.got.size() == 4; }));

    // Replies may come in another order than the requests, so they are matched by the handle in
    // wParam.
    auto reply = [&](HANDLE h) {
        for (const MSG& m : w.got)
            if (m.wParam == WPARAM(h))
                return m;
        ADD_FAILURE() << "no reply";
        return MSG{};
    };
    MSG m = reply(local);
    EXPECT_EQ(m.message, kHostMsg);
    EXPECT_EQ(WSAGETASYNCERROR(m.lParam), 0);
    auto* he = reinterpret_cast<hostent*>(buf);
    EXPECT_EQ(he->h_addrtype, AF_INET);
    EXPECT_EQ(he->h_length, 4);
    ASSERT_NE(he->h_addr_list[0], nullptr);
    in_addr first;
    std::memcpy(&first, he->h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first.s_addr) >> 24, 127u);
    EXPECT_STREQ(he->h_name, "localhost");

    EXPECT_EQ(WSAGETASYNCERROR(reply(tooSmall).lParam), WSAENOBUFS);
    // The low word of lParam carries the size that would have been needed, so it must exceed the
    // 40 bytes offered.
    EXPECT_GT(WSAGETASYNCBUFLEN(reply(tooSmall).lParam), sizeof small);
    EXPECT_EQ(WSAGETASYNCERROR(reply(unknown).lParam), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WSAGETASYNCERROR(reply(dotted).lParam), 0);
    he = reinterpret_cast<hostent*>(dottedBuf);
    std::memcpy(&first, he->h_addr_list[0], 4);
    EXPECT_EQ(first.s_addr, winsock::inet_addr("10.9.8.7"));
    EXPECT_EQ(WSACancelAsyncRequest(local), SOCKET_ERROR);  // already done
    EXPECT_EQ(WSAGetLastError(), WSAEALREADY);
}

TEST(Winsock, CancelledLookupPostsAndWritesNothing)
{
    CSockWnd w;
    alignas(hostent) char buf[MAXGETHOSTSTRUCT];
    // A known pattern, so that a write by a cancelled look-up shows. Both requests can share the
    // buffer since neither may fill it.
    std::memset(buf, 0x5A, sizeof buf);
    HANDLE h = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "localhost", buf, sizeof buf);
    HANDLE d = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "1.2.3.4", buf, sizeof buf);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WSACancelAsyncRequest(h), 0);
    EXPECT_EQ(WSACancelAsyncRequest(d), 0);
    // A third look-up completing shows the others had their chance.
    alignas(hostent) char other[MAXGETHOSTSTRUCT];
    ASSERT_NE(WSAAsyncGetHostByName(w.m_hWnd, kHostMsg + 1, "localhost", other, sizeof other), nullptr);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kHostMsg + 1) == 1; }));
    RunEventsFor(20);
    EXPECT_EQ(w.Count(kHostMsg), 0u);
    EXPECT_EQ(buf[0], 0x5A);
    EXPECT_EQ(WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, "localhost", buf + 1, 100), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);  // a misaligned buffer is refused
}

TEST(Winsock, ReverseLookupsAndNamesWithoutAnIPv4Address)
{
    CSockWnd w;
    // Exactly one of address and name is set and picks the direction; expectName is read only when
    // error is 0.
    struct Case {
        const char* address;  // reverse look-up when set
        const char* name;     // else this forward one
        int error;
        const char* expectName;
    } cases[] = {
        {"127.0.0.1", nullptr, 0, "localhost"},
        {"192.0.2.1", nullptr, WSANO_DATA, nullptr},  // documentation range: no name
        {nullptr, "::1", WSANO_DATA, nullptr},        // an address, but not IPv4
        {nullptr, "", WSAHOST_NOT_FOUND, nullptr},
        {nullptr, "bad\xe9 name.example", WSAHOST_NOT_FOUND, nullptr},
    };
    constexpr size_t n = sizeof cases / sizeof cases[0];
    // alignas covers the array as a whole; the later rows are aligned as long as MAXGETHOSTSTRUCT
    // is a multiple of hostent's alignment.
    alignas(hostent) char bufs[n][MAXGETHOSTSTRUCT];
    HANDLE handles[n];
    for (size_t i = 0; i < n; ++i) {
        if (cases[i].address) {
            // The address lives only for this block while the reply comes later, so the case
            // relies on the call having read it before returning.
            in_addr a;
            a.s_addr = winsock::inet_addr(cases[i].address);
            handles[i] = WSAAsyncGetHostByAddr(w.m_hWnd, kHostMsg, reinterpret_cast<const char*>(&a), 4, AF_INET,
                                               bufs[i], MAXGETHOSTSTRUCT);
        } else {
            handles[i] = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, cases[i].name, bufs[i], MAXGETHOSTSTRUCT);
        }
        ASSERT_NE(handles[i], nullptr) << i;
    }
    ASSERT_TRUE(RunEventsUntil([&] { return w.got.size() == n; }));
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.address ? c.address : c.name);
        const MSG* m = nullptr;
        for (const MSG& g : w.got)
            if (g.wParam == WPARAM(handles[i]))
                m = &g;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(WSAGETASYNCERROR(m->lParam), c.error);
        if (c.error != 0)
            continue;
        auto* he = reinterpret_cast<hostent*>(bufs[i]);
        EXPECT_STREQ(he->h_name, c.expectName);
        ASSERT_NE(he->h_addr_list[0], nullptr);
        in_addr first;
        std::memcpy(&first, he->h_addr_list[0], 4);
        EXPECT_EQ(first.s_addr, winsock::inet_addr(c.address));
        EXPECT_EQ(he->h_addr_list[1], nullptr);
    }
    char addr[4] = {127, 0, 0, 1};
    alignas(hostent) char buf[MAXGETHOSTSTRUCT];
    // Bad arguments are refused by the call itself, with a null handle: first a length that does
    // not fit AF_INET, then a family other than IPv4.
    EXPECT_EQ(WSAAsyncGetHostByAddr(w.m_hWnd, kHostMsg, addr, 16, AF_INET, buf, sizeof buf), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(WSAAsyncGetHostByAddr(w.m_hWnd, kHostMsg, addr, 4, AF_INET6, buf, sizeof buf), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}

TEST(Winsock, ManyLookupsCancelledWhileWaitingAnswerOnlyTheOthers)
{
    // More look-ups than run at once, so some are cancelled before any
    // resolver has taken them.
    CSockWnd w;
    struct Slot {
        alignas(hostent) char buf[MAXGETHOSTSTRUCT];
        HANDLE handle;
    };
    constexpr int n = 40;
    // Sized once and not changed afterwards, as the look-ups write into these buffers while they
    // are pending.
    std::vector<Slot> lookups(n);
    for (int i = 0; i < n; ++i) {
        std::memset(lookups[i].buf, 0x5A, MAXGETHOSTSTRUCT);
        const char* name = i % 2 ? "localhost" : "nonexistent-host.invalid";
        lookups[i].handle = WSAAsyncGetHostByName(w.m_hWnd, kHostMsg, name, lookups[i].buf, MAXGETHOSTSTRUCT);
        ASSERT_NE(lookups[i].handle, nullptr);
    }
    for (int i = 0; i < n; i += 3)
        EXPECT_EQ(WSACancelAsyncRequest(lookups[i].handle), 0);
    // The division rounds up: 42 / 3 = 14 are cancelled, which leaves 26 replies.
    size_t expected = n - (n + 2) / 3;
    ASSERT_TRUE(RunEventsUntil([&] { return w.got.size() == expected; }));
    // Waiting for the count alone would miss a late reply to a cancelled request, so events run on
    // and the count is checked again.
    RunEventsFor(50);
    ASSERT_EQ(w.got.size(), expected);
    for (int i = 0; i < n; ++i) {
        const MSG* m = nullptr;
        for (const MSG& g : w.got)
            if (g.wParam == WPARAM(lookups[i].handle))
                m = &g;
        if (i % 3 == 0) {
            EXPECT_EQ(m, nullptr) << i;
            EXPECT_EQ(lookups[i].buf[0], 0x5A) << i;
            continue;
        }
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(WSAGETASYNCERROR(m->lParam), i % 2 ? 0 : WSAHOST_NOT_FOUND) << i;
    }
}

TEST(Winsock, RefusedConnectionIsReportedAsConnRefused)
{
    CSockWnd w;
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg, FD_CONNECT | FD_READ | FD_CLOSE), 0);
    sockaddr_in a = Loopback(UnusedLoopbackPort());
    int r = winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The refusal can come from connect itself or later as FD_CONNECT with the error in the high
    // word. On the second path recv must fail with the same error, so the check after the block
    // serves both.
    if (r == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
        ASSERT_TRUE(RunEventsUntil([&] { return !w.got.empty(); }));
        EXPECT_EQ(WSAGETSELECTEVENT(w.got[0].lParam), FD_CONNECT);
        EXPECT_EQ(WSAGETSELECTERROR(w.got[0].lParam), WSAECONNREFUSED);
        char c;
        EXPECT_EQ(winsock::recv(s, &c, 1, 0), SOCKET_ERROR);
    }
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Winsock, TestPortMapSendsAWellKnownPortToTheTestServer)
{
    CLineEchoServer server;
    CSockWnd w;
    auto connectTo = [&](unsigned short port) {
        SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg, FD_CONNECT), 0);
        // Forgets earlier attempts, so the count of 1 and got[0] below belong to this one.
        w.got.clear();
        sockaddr_in a = Loopback(port);
        int r = winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int error = r == 0 ? 0 : WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            EXPECT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg, FD_CONNECT) == 1; }));
            error = WSAGETSELECTERROR(w.got[0].lParam);
        }
        closesocket(s);
        return error;
    };
    unsigned short wellKnown = UnusedLoopbackPort();
    // Connections to the first port now go to the second. Nothing listens on wellKnown itself, so
    // success shows the redirection and a refusal shows that it is gone.
    SetTestPortMap(wellKnown, server.Port());
    EXPECT_EQ(connectTo(wellKnown), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Connections() == 1; }));
    SetTestPortMap(wellKnown, 0);
    EXPECT_EQ(connectTo(wellKnown), WSAECONNREFUSED);
    SetTestPortMap(wellKnown, server.Port());
    ClearTestPortMaps();
    EXPECT_EQ(connectTo(wellKnown), WSAECONNREFUSED);
    EXPECT_EQ(server.Connections(), 1);
}

TEST(Winsock, ReadinessOnePerArmingUntilReadAndPeerCloseSeen)
{
    CLineEchoServer server;
    CSockWnd w;
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // Without FD_READ the echo arrives unannounced and is still waiting when reading is armed
    // further down.
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg, FD_CONNECT | FD_WRITE), 0);
    sockaddr_in a = Loopback(server.Port());
    int r = winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ASSERT_TRUE(r == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg, FD_CONNECT) == 1; }));
    EXPECT_EQ(WSAGETSELECTERROR(w.got[0].lParam), 0);

    // Data waits; arming for reading posts once, and again only after a read.
    ASSERT_EQ(winsock::send(s, "one\r\ntwo\r\n", 10, 0), 10);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Received().size() == 10; }));
    RunEventsFor(20);
    // Replaces the earlier selection. The new message number gives the read notifications a count
    // of their own, starting at 0.
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg + 1, FD_READ | FD_CLOSE), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg + 1, FD_READ) == 1; }));
    RunEventsFor(30);
    EXPECT_EQ(w.Count(kSockMsg + 1, FD_READ), 1u);
    char buf[64];
    EXPECT_EQ(winsock::recv(s, buf, 5, 0), 5);  // leaves "two\r\n"
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg + 1, FD_READ) == 2; }));

    // Arming with no events switches notifications off.
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, 0, 0), 0);
    ASSERT_EQ(winsock::send(s, "x\r\n", 3, 0), 3);
    RunEventsFor(40);
    EXPECT_EQ(w.Count(kSockMsg + 1), 2u);
    u_long waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
    // The 5 bytes of "two\r\n" left over plus the 3 of "x\r\n", which arrived while notifications
    // were off.
    EXPECT_EQ(waiting, 8u);

    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg + 2, FD_READ | FD_CLOSE), 0);
    // QUIT makes the server close its end without echoing the line, as the expected text below
    // shows.
    winsock::send(s, "QUIT\r\n", 6, 0);
    std::string echoed;
    w.onSocket = [&](const MSG& m) {
        if (WSAGETSELECTEVENT(m.lParam) == FD_READ) {
            int n = winsock::recv(s, buf, sizeof buf, 0);
            if (n > 0)
                echoed.append(buf, size_t(n));
        }
    };
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg + 2, FD_CLOSE) == 1; }));
    EXPECT_EQ(echoed, "two\r\nx\r\n");
    // With the data used up, a closed peer reads as 0 bytes, not as an error.
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), 0);
    RunEventsFor(20);
    EXPECT_EQ(w.Count(kSockMsg + 2, FD_CLOSE), 1u);
    closesocket(s);
}

TEST(Winsock, ReadThatLeavesDataRearmsAtOnceWithOneMessageWaiting)
{
    CLineEchoServer server;
    CSockWnd w;
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg, FD_CONNECT), 0);
    sockaddr_in a = Loopback(server.Port());
    winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg, FD_CONNECT) == 1; }));
    ASSERT_EQ(winsock::send(s, "abcdef\r\n", 8, 0), 8);
    u_long waiting = 0;
    // Waits until the whole echo has arrived, so that the byte counts below do not depend on how
    // it was split.
    ASSERT_TRUE(RunEventsUntil([&] { return ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting == 8; }));

    // Three reads in one handler, each leaving data: one FD_READ waits after
    // them, already queued; reading the rest brings none.
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg + 1, FD_READ), 0);
    char buf[16];
    size_t waitingAfter = 99;
    bool msgWaiting = false;
    w.onSocket = [&](const MSG& m) {
        // Acts on the first FD_READ alone; the current message is already in got, so the count is
        // 1 then.
        if (m.message != kSockMsg + 1 || w.Count(kSockMsg + 1) != 1)
            return;
        // Leaves 7, 6 and then 5 of the 8 bytes. The queue is examined still inside the handler,
        // before events run again, so a message found there was queued during the reads.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(winsock::recv(s, buf, 1, 0), 1);
        waitingAfter = GetQueuedMessageCount(w.m_hWnd);
        msgWaiting = IsMessageWaiting(w.m_hWnd, kSockMsg + 1, WPARAM(s), WSAMAKESELECTREPLY(FD_READ, 0));
    };
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg + 1) == 2; }));
    EXPECT_EQ(waitingAfter, 1u);
    EXPECT_TRUE(msgWaiting);
    w.onSocket = nullptr;
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), 5);
    RunEventsFor(30);
    EXPECT_EQ(w.Count(kSockMsg + 1, FD_READ), 2u);
    closesocket(s);
}

TEST(Winsock, PartialSendKeepsTheTailAndWritesItLater)
{
    // A peer that reads nothing at first: the system buffers fill, the rest
    // is kept and goes out once the peer reads.
    int lst = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname then writes the real port back into a, which
    // connect uses.
    sockaddr_in a = Loopback(0);
    ::bind(lst, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lst, 1);
    socklen_t len = sizeof a;
    ::getsockname(lst, reinterpret_cast<sockaddr*>(&a), &len);

    CSockWnd w;
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    winsock::setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
    ASSERT_EQ(WSAAsyncSelect(s, w.m_hWnd, kSockMsg, FD_CONNECT | FD_WRITE), 0);
    winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(kSockMsg, FD_CONNECT) == 1; }));
    int peer = ::accept(lst, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // 3 MiB of a repeating alphabet, so a lost or misplaced piece shows in the comparison.
    std::string data(3 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    size_t accepted = 0;
    while (accepted < data.size()) {
        // A call may take less than it is offered; the loop goes on from there until one is
        // refused with WSAEWOULDBLOCK.
        int n = winsock::send(s, data.data() + accepted, int(data.size() - accepted), 0);
        if (n == SOCKET_ERROR) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
            break;
        }
        accepted += size_t(n);
    }
    EXPECT_LT(accepted, data.size());  // the bound: the caller sees the shortfall
    EXPECT_GT(GetSocketBacklog(s), 0u);
    // FD_WRITE may already have come after connecting, so the wait below asks for more than this
    // number.
    size_t writesBefore = w.Count(kSockMsg, FD_WRITE);

    std::string got;
    // Reads on a thread of its own because this one must run events for the kept tail to go out.
    // accepted is final by now, and got is left alone here until join.
    std::thread reader([&] {
        char buf[65536];
        while (got.size() < accepted) {
            ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, size_t(n));
        }
    });
    ASSERT_TRUE(RunEventsUntil([&] { return GetSocketBacklog(s) == 0 && w.Count(kSockMsg, FD_WRITE) > writesBefore; }));
    reader.join();
    EXPECT_EQ(got.size(), accepted);
    EXPECT_TRUE(got == data.substr(0, accepted));
    closesocket(s);
    ::close(peer);
    ::close(lst);
}

TEST(Winsock, BlockingCallRunsTheHookAndCanBeCancelled)
{
    CLineEchoServer server;
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(server.Port());
    ASSERT_EQ(winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);  // blocking mode
    // The hook is a plain function pointer and its lambda can capture nothing, hence a static, set
    // to 0 for repeated runs.
    static int hookCalls;
    hookCalls = 0;
    FARPROC previous = WSASetBlockingHook([]() -> BOOL {
        ++hookCalls;
        EXPECT_TRUE(WSAIsBlocking());
        EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
        EXPECT_EQ(WSAGetLastError(), WSAEINPROGRESS);
        // Ends the pending recv with WSAEINTR. The count must stay at 3, so the hook may not run
        // again after cancelling.
        if (hookCalls == 3)
            WSACancelBlockingCall();
        return FALSE;
    });
    char buf[16];
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), SOCKET_ERROR);  // nothing comes
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_EQ(hookCalls, 3);
    EXPECT_FALSE(WSAIsBlocking());
    EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR);
    // Takes the counting hook out again; left in place, it would also run during the blocking recv
    // below.
    WSASetBlockingHook(previous);
    WSAUnhookBlockingHook();

    EXPECT_EQ(winsock::send(s, "hi\r\n", 4, 0), 4);
    EXPECT_EQ(winsock::recv(s, buf, 4, 0), 4);  // blocks until the echo
    EXPECT_EQ(std::string(buf, 4), "hi\r\n");
    closesocket(s);
}

}  // namespace
