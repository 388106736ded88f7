/*
 * Drives the Telnet client socket against scripted peers on loopback and checks what it sends,
 * delivers and reports. In the network tests a peer runs on its own thread with blocking calls,
 * while the client lives in the test's event loop, which RunEventsUntil turns. Bytes from the peer
 * pass through the socket's negotiation into a recording sink, and the peer stores the client's
 * bytes for the test to compare once its script is done. The sink has to outlive the socket,
 * because the socket reports into it up to its end. One test reads the transition tables without
 * any connection.
 */
#include "telnet/telnetsock.h"
#include "core/filterfixture.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<int>;

Bytes ToBytes(const std::string& s)
{
    Bytes b;
    // The cast to BYTE keeps bytes above 127 positive: 0xFF becomes 255 and not -1 where char is
    // signed, so it matches the numbers written in the cases.
    for (char c : s)
        b.push_back(BYTE(c));
    return b;
}

// What the socket reports, in order.
class CRecordingSink : public TTelnetSink {
public:
    std::string data;
    std::vector<int> echo;
    std::vector<std::string> status;
    int receiveDone = 0;
    bool ended = false;
    // Called as the last step of the end report. The tests use it to delete the socket, so nothing
    // after it may touch the socket; the sink itself stays alive.
    std::function<void()> onEnded;

    BOOL Execute() override { return FALSE; }
    void OnReceive(const char* pByte) override { data += *pByte; }
    void SetLocalEcho(int nOn) override { echo.push_back(nOn); }
    void OnReceiveDone() override { ++receiveDone; }
    void OnStatusMessage(const char* pszText) override { status.emplace_back(pszText); }
    void OnConnectionEnded() override
    {
        ended = true;
        if (onEnded)
            onEnded();
    }
};

// A Telnet peer on loopback, on its own thread with plain blocking calls.
// It reads the client's opening, then runs its script: the default sends the
// given bytes, closes its side and keeps everything the client sends until
// the client closes.
class CScriptedPeer {
public:
    using Script = std::function<void(int conn, std::string& received)>;

    explicit CScriptedPeer(Script script) : m_script(std::move(script))
    {
        // The listener is open and m_port filled in before the thread starts, so Port() is valid
        // at once and a client can connect before accept is reached.
        m_listen = ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            std::string received;
            m_script(c, received);
            ::close(c);
            // The text is stored before m_done is set, so a test that has seen Done() gets the
            // complete text from Received(). Until then Received() is empty, since the script
            // collects into a local string.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received = received;
            m_done = true;
        });
    }
    // Shutting the listener down wakes a thread still waiting in accept, which then returns
    // without running the script. A script that is already running is waited for, so whatever it
    // captured by reference must be declared before the peer.
    ~CScriptedPeer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    static CScriptedPeer Sending(const std::string& bytes);
    unsigned short Port() const { return m_port; }
    bool Done() const { return m_done; }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // Reads until the client closes, or until it has been quiet for a while
    // (only a loop keeps it talking; quiet means the exchange settled).
    static bool ReadSome(int conn, std::string& received, int quietMs)
    {
        pollfd p{conn, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0)
            return false;
        char buf[4096];
        ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        received.append(buf, size_t(n));
        return true;
    }

private:
    Script m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_received;
    std::atomic<bool> m_done{false};
};

// DO 1, DO 2, WILL 31, WILL 0. The length is given because the last byte is zero, where a plain C
// string would end after 11 bytes.
const std::string kOpening("\xFF\xFD\x01\xFF\xFD\x02\xFF\xFB\x1F\xFF\xFB\x00", 12);

// The opening is read first so that the answers follow it cleanly in the received text. Shutting
// down only the sending side lets the client see the end of the stream while its answers can still
// be read. The bytes are captured by value because the script runs later, on the peer's thread.
CScriptedPeer::Script SendThenDrain(std::string bytes)
{
    return [bytes](int conn, std::string& received) {
        while (received.size() < kOpening.size() && CScriptedPeer::ReadSome(conn, received, 20000))
            ;
        ::send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(conn, SHUT_WR);
        while (CScriptedPeer::ReadSome(conn, received, 20000))
            ;
    };
}

struct SessionResult {
    std::string sent;  // after the opening
    CRecordingSink sink;
};

// One whole session against a peer that sends the bytes and closes.
void RunSession(const std::string& fromPeer, SessionResult& r)
{
    COpenFilterUser user;
    CScriptedPeer peer(SendThenDrain(fromPeer));
    auto* sock = new TAsyncTelnetSocket(nullptr, &r.sink);
    // The socket is on the heap because it is deleted from inside its own end report; after
    // RunEventsUntil succeeds, sock must not be used.
    r.sink.onEnded = [&] { delete sock; };
    ASSERT_EQ(sock->Connect("127.0.0.1", "VT100", peer.Port()), 0);
    // Both conditions are needed: the sink's record is complete when the session has ended, the
    // peer's text only when its script has finished.
    ASSERT_TRUE(RunEventsUntil([&] { return r.sink.ended && peer.Done(); }));
    std::string all = peer.Received();
    // A text shorter than the opening fails here and returns, which keeps the substr below from
    // throwing on a position past the end.
    ASSERT_EQ(all.substr(0, kOpening.size()), kOpening);
    r.sent = all.substr(kOpening.size());
}

TEST(TelnetNegotiation, TablesAreBuiltFromTheTransitionLists)
{
    CRecordingSink sink;
    TAsyncTelnetSocket sock(nullptr, &sink);
    // The two lists end with an entry whose nState is 255. The counts found here are also the
    // bound for the table entries, which are indexes into these lists.
    int nMain = 0, nSub = 0;
    while (GetTelnetMainTransitions()[nMain].nState != 255)
        ++nMain;
    while (GetTelnetSubTransitions()[nSub].nState != 255)
        ++nSub;
    EXPECT_EQ(nMain, 24);
    EXPECT_EQ(nSub, 5);
    for (auto& row : sock.m_mainTable)
        for (BYTE e : row)
            EXPECT_LT(e, nMain);
    for (auto& row : sock.m_subTable)
        for (BYTE e : row)
            EXPECT_LT(e, nSub);
    // Spot checks of single cells: in row 0 the byte 255 selects transition 0, while an ordinary
    // byte such as 65 selects transition 1.
    EXPECT_EQ(sock.m_mainTable[0][255], 0);
    EXPECT_EQ(sock.m_mainTable[0][65], 1);
    EXPECT_EQ(sock.m_mainTable[1][255], 2);
    EXPECT_EQ(sock.m_mainTable[1][249], 10);  // GA: remembered, not answered
    EXPECT_EQ(sock.m_mainTable[2][1], 15);
    EXPECT_EQ(sock.m_mainTable[3][24], 20);
    EXPECT_EQ(sock.m_mainTable[3][31], 22);  // the window size
    EXPECT_EQ(sock.m_mainTable[3][5], 23);
    EXPECT_EQ(sock.m_subTable[1][1], 2);
}

// Bytes the peer sends after the opening, and what the client answers,
// delivers and does with local echo.
struct NegotiationCase {
    const char* name;
    Bytes fromPeer;
    Bytes answer;
    std::string data;
    std::vector<int> echo;
};

TEST(TelnetNegotiation, AnswersOverLoopback)
{
    // IAC SB 24 0, then the letters "vt100", then IAC SE. RunSession passes "VT100" to Connect, so
    // the name goes out in lower case.
    const Bytes ttypeAnswer = {255, 250, 24, 0, 118, 116, 49, 48, 48, 255, 240};
    // In the NAWS answers 0, 80, 0, 24 is 80 columns by 24 rows, each as two bytes with the high
    // byte first; the recording sink leaves GetWindowSize alone, so this is the default size. The
    // two long echo cases differ only in the data between the changes: with it seven changes get
    // seven answers, without it four, yet the sink is told of all seven. Literals such as "a\xFF"
    // "b" are split because the compiler would take the b as another hex digit.
    const std::vector<NegotiationCase> cases = {
        {"doubled IAC is one data byte",
         {'a', 255, 255, 'b'},
         {},
         "a\xFF"
         "b",
         {}},
        {"DO TTYPE twice offers once", {255, 253, 24, 255, 253, 24}, {255, 251, 24}, "", {}},
        {"DONT TTYPE offers nothing", {255, 254, 24}, {}, "", {}},
        {"TTYPE SEND answers vt100", {255, 250, 24, 1, 255, 240}, ttypeAnswer, "", {}},
        {"other subnegotiation ignored to SE", {255, 250, 31, 1, 2, 255, 255, 3, 255, 240, 'x'}, {}, "x", {}},
        {"WILL ECHO, again, then WONT",
         {255, 251, 1, 255, 251, 1, 255, 252, 1},
         {255, 253, 1, 255, 254, 1},
         "",
         {0, 1}},
        {"WONT ECHO while off: nothing", {255, 252, 1}, {}, "", {}},
        {"every echo change of a host that talks between them is answered and followed",
         {255, 251, 1,   'a', 255, 252, 1,   'b', 255, 251, 1,   'c', 255, 252,
          1,   'd', 255, 251, 1,   'e', 255, 252, 1,   'f', 255, 251, 1,   'g'},
         {255, 253, 1, 255, 254, 1, 255, 253, 1, 255, 254, 1, 255, 253, 1, 255, 254, 1, 255, 253, 1},
         "abcdefg",
         {0, 1, 0, 1, 0, 1, 0}},
        {"echo turned back and forth with nothing between: followed always, answered four times",
         {255, 251, 1, 255, 252, 1, 255, 251, 1, 255, 252, 1, 255, 251, 1, 255, 252, 1, 255, 251, 1},
         {255, 253, 1, 255, 254, 1, 255, 253, 1, 255, 254, 1},
         "",
         {0, 1, 0, 1, 0, 1, 0}},
        {"WILL SGA agreed once", {255, 251, 2, 255, 251, 2}, {255, 253, 2}, "", {}},
        {"WILL 5 refused", {255, 251, 5}, {255, 254, 5}, "", {}},
        {"DO 5 refused", {255, 253, 5}, {255, 252, 5}, "", {}},
        {"DO NAWS answered with the size", {255, 253, 31}, {255, 250, 31, 0, 80, 0, 24, 255, 240}, "", {}},
        {"DONT NAWS after DO withdraws it",
         {255, 253, 31, 255, 254, 31},
         {255, 250, 31, 0, 80, 0, 24, 255, 240, 255, 252, 31},
         "",
         {}},
        {"WONT and DONT of an off option: nothing", {255, 252, 5, 255, 254, 5, 255, 254, 31}, {}, "", {}},
        {"a subnegotiation past its bound ends: data again",
         [] {
             // No IAC SE follows, so only the bound can end the subnegotiation. The option byte 24
             // and 1023 of the z's make 1024 bytes taken; the remaining 477 z's and "hi" arrive as
             // data.
             Bytes b = {255, 250, 24};
             b.insert(b.end(), 1500, 'z');
             b.insert(b.end(), {'h', 'i'});
             return b;
         }(),
         {},
         std::string(1500 - 1023, 'z') + "hi",  // the option byte counts too
         {}},
        {"repeated DO refused again, four times at most",
         {255, 253, 5, 255, 253, 5, 255, 253, 5, 255, 253, 5, 255, 253, 5},
         {255, 252, 5, 255, 252, 5, 255, 252, 5, 255, 252, 5},
         "",
         {}},
        {"BINARY taken both ways", {255, 251, 0, 255, 253, 0}, {255, 253, 0}, "", {}},
        {"BINARY refused, then asked for", {255, 254, 0, 255, 253, 0}, {255, 251, 0}, "", {}},
        {"BINARY withdrawn", {255, 253, 0, 255, 254, 0, 255, 252, 0}, {255, 252, 0}, "", {}},
        {"GA NOP DM AYT silent", {'1', 255, 249, 255, 241, 255, 242, 255, 246, '2'}, {}, "12", {}},
    };
    for (const NegotiationCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionResult r;
        std::string from;
        for (int b : c.fromPeer)
            from += char(b);
        RunSession(from, r);
        // Compared as numbers, so a failure prints the command codes instead of unreadable
        // characters.
        EXPECT_EQ(ToBytes(r.sent), c.answer);
        EXPECT_EQ(r.sink.data, c.data);
        EXPECT_EQ(r.sink.echo, c.echo);
        EXPECT_EQ(r.sink.status.front(), "Looking for 127.0.0.1");
        EXPECT_EQ(r.sink.status.at(1), "Connected to 127.0.0.1");
    }
}

TEST(TelnetNegotiation, LargeBlockArrivesWholeInSeveralPasses)
{
    std::string big(10000, 'x');
    // Every 97th byte is replaced by a changing letter (position 97 gets 't', as 97 % 26 is 19),
    // so a block lost or swapped between passes shows up, which a run of equal bytes would hide.
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = char('a' + i % 26);
    SessionResult r;
    RunSession(big, r);
    EXPECT_EQ(r.sink.data, big);
    EXPECT_GE(r.sink.receiveDone, 3);
}

// Peers that talk back to every negotiation they receive: one sends every
// byte back (a peer that echoes), one answers each request with its
// opposite. Either way the exchange settles after a few answers.
CScriptedPeer::Script TalkingBack(std::function<std::string(BYTE cmd, BYTE opt)> reply, std::string first)
{
    return [reply, first](int conn, std::string& received) {
        size_t parsed = 0;
        int replies = 0;
        bool sentFirst = false;
        while (replies < 200 && CScriptedPeer::ReadSome(conn, received, 500)) {
            if (!sentFirst) {
                ::send(conn, first.data(), first.size(), MSG_NOSIGNAL);
                sentFirst = true;
            }
            // parsed carries over between reads: a command cut off at the end of a block stays
            // unparsed until its missing bytes arrive.
            while (parsed + 3 <= received.size()) {
                if (BYTE(received[parsed]) != 255) {
                    ++parsed;
                    continue;
                }
                std::string out = reply(BYTE(received[parsed + 1]), BYTE(received[parsed + 2]));
                ::send(conn, out.data(), out.size(), MSG_NOSIGNAL);
                ++replies;
                parsed += 3;
            }
        }
    };
}

TEST(TelnetNegotiation, TalkativePeersCauseNoLoop)
{
    COpenFilterUser user;
    auto echoing = [](BYTE cmd, BYTE opt) { return std::string{char(255), char(cmd), char(opt)}; };
    auto opposite = [](BYTE cmd, BYTE opt) {
        // DO becomes WONT, DONT becomes WILL, WILL becomes DONT and WONT becomes DO: the client's
        // DO 1 comes back as WONT 1.
        BYTE back = cmd == 253 ? 252 : cmd == 254 ? 251 : cmd == 251 ? 254 : 253;
        return std::string{char(255), char(back), char(opt)};
    };
    // WILL 1, DO 5, WILL 7, DO 24: a mix of options the client accepts and ones it refuses.
    const std::string requests = "\xFF\xFB\x01\xFF\xFD\x05\xFF\xFB\x07\xFF\xFD\x18";
    for (auto reply :
         {std::function<std::string(BYTE, BYTE)>(echoing), std::function<std::string(BYTE, BYTE)>(opposite)}) {
        CRecordingSink sink;
        CScriptedPeer peer(TalkingBack(reply, requests));
        auto* sock = new TAsyncTelnetSocket(nullptr, &sink);
        ASSERT_EQ(sock->Connect("127.0.0.1", "VT100", peer.Port()), 0);
        ASSERT_TRUE(RunEventsUntil([&] { return peer.Done(); }));
        std::string all = peer.Received();
        // The opening and a few answers; a loop would run to the peer's limit.
        EXPECT_LE(all.size(), kOpening.size() + 3 * 16u);
        // This sink has no onEnded, so the socket is still there after the session and the test
        // must delete it.
        delete sock;
    }
}

TEST(TelnetNegotiation, DataByte255GoesOutDoubled)
{
    COpenFilterUser user;
    CRecordingSink sink;
    std::string got;
    CScriptedPeer peer([&](int conn, std::string& received) {
        // Six bytes are awaited after the opening: the single 255 doubled, then a, 255 doubled,
        // and b. The script returns as soon as they are in, which closes the connection.
        while (received.size() < kOpening.size() + 6 && CScriptedPeer::ReadSome(conn, received, 20000))
            ;
    });
    auto* sock = new TAsyncTelnetSocket(nullptr, &sink);
    // The result 0 is only half the check: had this byte been queued, the exact comparison at the
    // end would find an extra pair of 255s.
    EXPECT_EQ(sock->SendByte(255), 0);  // nothing goes out before the connection
    ASSERT_EQ(sock->Connect("127.0.0.1", "VT100", peer.Port()), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return sock->m_bTelnetConnected == 1; }));
    sock->SendByte(255);
    sock->SendBytes("a\xFF"
                    "b",
                    3);
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Done(); }));
    EXPECT_EQ(peer.Received(), kOpening + "\xFF\xFF"
                                          "a\xFF\xFF"
                                          "b");
    delete sock;
}

// A window size with a byte 255 goes out doubled, and a new size reaches a
// host that agreed to hear it.
TEST(TelnetNegotiation, WindowSizeFollowsTheTerminal)
{
    COpenFilterUser user;
    struct CSizedSink : CRecordingSink {
        int columns = 255, rows = 24;
        void GetWindowSize(int& nColumns, int& nRows) override
        {
            nColumns = columns;
            nRows = rows;
        }
    } sink;
    const std::string ask = "\xFF\xFD\x1F";
    CScriptedPeer peer([&](int conn, std::string& received) {
        while (received.size() < kOpening.size() && CScriptedPeer::ReadSome(conn, received, 20000))
            ;
        ::send(conn, ask.data(), ask.size(), MSG_NOSIGNAL);
        while (CScriptedPeer::ReadSome(conn, received, 2000))
            ;
    });
    auto* sock = new TAsyncTelnetSocket(nullptr, &sink);
    ASSERT_EQ(sock->Connect("127.0.0.1", "VT100", peer.Port()), 0);
    // The size may change only after the first answer has been made; otherwise that answer could
    // already carry 100 by 300 and the doubled 255 would go untested.
    ASSERT_TRUE(RunEventsUntil([&] { return sock->m_bWindowSizeAgreed == 1; }));
    sink.columns = 100;
    sink.rows = 300;
    sock->WindowSizeChanged();
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Done(); }));
    // The first size is 255 by 24, its low column byte doubled. The second is 100 by 300, with 300
    // sent as 1, 44 (256 + 44).
    EXPECT_EQ(ToBytes(peer.Received().substr(kOpening.size())),
              (Bytes{255, 250, 31, 0, 255, 255, 0, 24, 255, 240, 255, 250, 31, 0, 100, 1, 44, 255, 240}));
    delete sock;
}

TEST(TelnetConnection, FailuresAreReportedAndEndTheSession)
{
    COpenFilterUser user;
    struct Case {
        const char* host;
        std::string status;
    };
    // A port nobody listens on.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind lets the system choose a free one and getsockname reads it
    // back. Closing the socket then leaves a port number with no listener.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    ::close(probe);
    const std::vector<Case> cases = {
        {"127.0.0.1", "Could not connect to 127.0.0.1"},
        {"1.2.3.4.5", "Could not find 1.2.3.4.5"},
        {"nonexistent-host.invalid", "Could not find nonexistent-host.invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        CRecordingSink sink;
        auto* sock = new TAsyncTelnetSocket(nullptr, &sink);
        sink.onEnded = [&] { delete sock; };
        // A failure may come later through the event loop (rc is 0) or within Connect itself. In
        // either case the end report has deleted the socket by the time the checks run, so they
        // look only at the sink.
        int rc = sock->Connect(c.host, "VT100", port);
        if (rc == 0) {
            ASSERT_TRUE(RunEventsUntil([&] { return sink.ended; }));
        }
        EXPECT_TRUE(sink.ended);
        EXPECT_EQ(sink.status.back(), c.status);
        EXPECT_EQ(sink.status.front(), std::string("Looking for ") + c.host);
    }
}

// A host rated by its address is refused once its name has led there,
// whatever name or number it was given: nothing connects to it.
class TelnetFilter : public FilterTest {};

TEST_F(TelnetFilter, AHostRatedByItsAddressIsRefusedAfterTheLookUp)
{
    {
        CCensoredList priv;
        priv.SetFilePath(PathOf(kPrivateListFile));
        ASSERT_TRUE(priv.Add(4, "telnet://rated.example", DWORD(inet_addr("127.0.0.1"))));
        ASSERT_TRUE(priv.Save());
    }
    m_user.m_user.m_nScreening = 1;
    // The lists are built from the saved file, so the block above has to save its entry first.
    ContentFilter().BuildLists(m_strBase);
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        // Atomic because the peer's thread would set it, and declared before the peer so that it
        // still exists when the peer's destructor joins that thread.
        std::atomic<bool> bConnected{false};
        CScriptedPeer peer([&](int, std::string&) { bConnected = true; });
        CRecordingSink sink;
        auto* sock = new TAsyncTelnetSocket(nullptr, &sink);
        sink.onEnded = [&] { delete sock; };
        // Connect still returns 0: the refusal comes only after the look-up, through the event
        // loop, and ends the session like any other failure.
        ASSERT_EQ(sock->Connect(host.c_str(), "VT100", peer.Port()), 0);
        ASSERT_TRUE(RunEventsUntil([&] { return sink.ended; }));
        EXPECT_EQ(sink.status.back(), "Could not connect to " + host + " because the site is censored.");
        EXPECT_FALSE(bConnected);
    }
}

}  // namespace
