// The FTP connection against a scripted server on its own thread: each case
// is a conversation the server plays and the reports the connection gives.
#include "ftp/ftpentry.h"
#include "ftp/ftpsock.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "support/freshhome.h"
#include "support/testports.h"
#include "support/ftplisting.h"
#include "support/ftprecorder.h"
#include "support/ftpscript.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Plays scripted FTP conversations against the client socket and compares all it reports, joined
// into one text, with an expected trace. A script runs on the server's thread while the test
// thread pumps events, so the connection's reports and the calls made in answer to them happen on
// the test thread. RunCase joins the two sides: it starts the server, connects, passes each report
// to the case's drive function and returns when the connection is gone or the wait runs out. The
// tests after the table cover endless greetings, names with line breaks and a site the content
// filter refuses.
struct Case {
    const char* name;
    Script script;
    const char* user;
    // Started from each report; the connection and the report's text.
    std::function<void(TFtpClientSocket*, const std::string&)> drive;
    // Compared as one whole text, so a missing, extra or reordered report fails the case.
    std::string trace;
};

// In an End line the first number is the step and the second its outcome, often the class of the
// reply: a 220 greeting gives "End 0 2" and a 331 to USER "End 1 3". A refusal gives -1, and a
// finished listing or CWD gives 0.
const std::string kLogInTrace =
    "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd 0 "
    "2\nStatus 1\nEnd 1 3\nStatus 2\nEnd 2 2\nStatus 4\nEnd 4 2\n"
    "Status 5\nEnd 5 2\nStatus 7\nReply 7\n";
// The server closes after its script: the connection reports that.
const std::string kEnding = "Ended 127.0.0.1\nClosed\n";

// Written by the DOS case's script on the server's thread and read on the test's thread after
// RunCase, hence atomic.
std::atomic<bool> g_strangerTurnedAway{false};

// Runs the case until the connection has closed.
void RunCase(const Case& c, CFtpRecorder& sink)
{
    // Must stand before Connect: with nobody logged in the content filter refuses the site, as the
    // last test shows, and no script would be played.
    COpenFilterUser user;
    CScriptedServer server(c.script);
    sink.socket = new TFtpClientSocket(nullptr, &sink);
    sink.onNote = [&](const std::string& s) {
        // Reports can still come when the sink no longer has a socket; there is then nothing to
        // drive.
        if (c.drive && sink.socket)
            c.drive(sink.socket, s);
    };
    // Each case offers the same password and account. Only the 332 case gets as far as sending the
    // account, which is its Status 3.
    EXPECT_EQ(sink.socket->Connect("127.0.0.1", c.user, "pw", "acct", "", 0), 0);
    // The sink's socket pointer turning null is the sign that the connection has closed. A
    // conversation that hangs fails here after 15 seconds.
    EXPECT_TRUE(RunEventsUntil([&] { return sink.socket == nullptr; }, 15000));
    // Cleared before Close, so that a report made while closing cannot start another command. The
    // function also refers to c, which may be a temporary of the caller, while the sink outlives
    // this call.
    sink.onNote = nullptr;
    if (sink.socket)
        sink.socket->Close();
}

TEST(FtpClientSocket, ScriptedConversations)
{
    const Case cases[] = {
        {"a 120 greeting waits for the 220; continuation lines of every code; a refused HELP goes on",
         [](CScriptedPeer& p) {
             // A 120 only announces a wait. The trace has a single "End 0 2", so the step must end
             // at the 220 and not here.
             p.Send("120 ready in 1 minute\r\n");
             p.Send("220-Welcome\r\n220-second line\r\n220 ready\r\n");
             // Lines with "331-" continue the reply and "331 " ends it: three lines, one "End 1
             // 3".
             p.Answer("331-Anonymous\r\n331-more\r\n331 send password\r\n");
             p.Answer("230 in\r\n");
             // The refusal shows as "End 4 -1", yet Status 5 follows: HELP is not needed for the
             // log-in to succeed.
             p.Answer("502 HELP not here\r\n");
             p.Answer("215 UNIX Type: L8\r\n");
             p.Answer("257 \"/\"\r\n");
         },
         "anonymous", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nEnd 1 3\nStatus 2\nEnd 2 2\nStatus 4\nEnd 4 -1\n"
         "Status 5\nEnd 5 2\nStatus 7\nReply 7\n" +
             kEnding},
        {"230 at USER goes straight to HELP; SYST 500 goes on to PWD",
         [](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             // Class 2 at USER means no password is wanted: "End 1 2" is followed by Status 4,
             // with no Status 2 for PASS.
             p.Answer("230 no password needed\r\n");
             p.Answer("214 HELP MKD\r\n");
             // Unlike a refused HELP, this leaves no End line for its step: Status 7 follows
             // Status 5 directly.
             p.Answer("500 SYST unknown\r\n");
             p.Answer("257 \"/\"\r\n");
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nEnd 1 2\nStatus 4\nEnd 4 2\nStatus 5\nStatus 7\n"
         "Reply 7\n" +
             kEnding},
        {"332 at PASS sends ACCT; NCSA skips SYST",
         [](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             p.Answer("331 password\r\n");
             // A reply of class 3 to PASS asks for more: "End 2 3", then Status 3 sends the
             // account, and the 230 gives "End 3 2".
             p.Answer("332 account please\r\n");
             p.Answer("230 in\r\n");
             // The word NCSA in the HELP text makes the client go from Status 4 to Status 7, so
             // the script has no answer for SYST.
             p.Answer("214 NCSA HELP\r\n");
             p.Answer("257 \"/\"\r\n");
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nEnd 1 3\nStatus 2\nEnd 2 3\nStatus 3\nEnd 3 2\n"
         "Status 4\nEnd 4 2\nStatus 7\nReply 7\n" +
             kEnding},
        {"a multi-line 530 is one refusal",
         [](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             p.Answer("530-Not allowed\r\n530-because\r\n530 no\r\n");
             // Keeps the server's side open until the client acts. The close is then the client's
             // own, and the trace has "Closed" without an "Ended" line.
             p.Read();
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nError 1 Unable to log on to 127.0.0.1\n"
         "End 1 -1\nClosed\n"},
        {"a reply of a class above 5 closes the connection",
         [](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             // Class 6 is outside the protocol's classes 1 to 5, so the step gets neither an Error
             // nor an End line.
             p.Answer("631 protected\r\n");
             p.Read();
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nClosed\n"},
        {"a reply without end is read up to its bound, then the connection ends and says why",
         [](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             p.Read();
             p.Send("331-" + std::string(200, 'x') + "\r\n");
             const std::string lines(64 * 1024, ' ');
             // The lines are blanks, so none can pass for the closing "331 ". With the 1024 KB the
             // trace names, n runs 0, 65536 and so on to 1048576: 17 lines of 64 KB, which pass
             // the bound by themselves.
             for (size_t n = 0; n <= TFtpClientSocket::kReplyLimit; n += lines.size())
                 p.Send(lines + "\r\n");
             p.Read();
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's greeting...\nEnd "
         "0 2\nStatus 1\nEnded 127.0.0.1: The server's reply went on beyond 1024 KB, more than any reply has, so it "
         "was "
         "not read further.\nClosed\n"},
        {"a 421 the server sends unasked ends the connection in its words, whatever was asked last",
         [](CScriptedPeer& p) {
             LogIn(p);
             // Sent without reading a command first: the client is idle after its log-in, so no
             // step is there to take the blame.
             p.Send("421 Timeout.\r\n");
         },
         "anonymous", nullptr,
         kLogInTrace + "Ended 127.0.0.1: The server closed it, saying \"421 Timeout.\"\nClosed\n"},
        {"a 421 greeting",
         [](CScriptedPeer& p) {
             // Here the connecting step is still open, so the 421 counts as its failure, with
             // "Error 0" and "End 0 4", and not as the end of a session.
             p.Send("421 too many users\r\n");
             p.Read();
         },
         "user", nullptr,
         "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's "
         "greeting...\nError 0 Unable to connect to 127.0.0.1\nEnd 0 4\nClosed\n"},
        {"a UNIX server that refuses the listing of hidden entries is asked for the plain one; 550 on that ends the "
         "listing and the connection goes on",
         [](CScriptedPeer& p) {
             LogIn(p);
             p.Answer("200 TYPE A\r\n");
             p.Answer("200 PORT ok\r\n");
             // A wrong command gets a 200, which cannot lead to the expected trace, so the case
             // fails on its comparison.
             p.Send(p.Read() == "LIST -a" ? "501 No options\r\n" : "200 Not the command asked for\r\n");
             // The second try repeats TYPE and PORT before the plain LIST. The trace shows this as
             // a second "End 13 2" without a new Status 13.
             p.Answer("200 TYPE A\r\n");
             p.Answer("200 PORT ok\r\n");
             p.Send(p.Read() == "LIST" ? "550 No files\r\n" : "200 Not the command asked for\r\n");
             p.Answer("257 \"/pub\"\r\n");
         },
         "anonymous",
         [](TFtpClientSocket* s, const std::string& note) {
             // "Reply 7" comes twice, at log-in and for the PWD asked below. Only the first may
             // start a listing, and the pending transfer tells them apart.
             if (note == "Reply 7" && s->m_nPendingTransfer == FTP_NONE)
                 s->ListDirectory();
             else if (note == "End 9 -1")
                 s->PrintWorkingDirectory();
         },
         kLogInTrace +
             "Status 13\nEnd 13 2\nStatus 14\nStatus 9\nEnd 13 2\nStatus 14\nStatus 9\nError 9 550 No files\nEnd 9 -1\n"
             "Status 7\n"
             "Reply 7\n" +
             kEnding},
        {"a DOS listing whose 226 comes before the data closes; a stranger at the port is turned away",
         [](CScriptedPeer& p) {
             // The log-in is spelled out here because SYST must answer Windows_NT.
             p.Send("220 ready\r\n");
             p.Answer("331 send password\r\n");
             p.Answer("230 in\r\n");
             p.Answer("214 HELP\r\n");
             p.Answer("215 Windows_NT\r\n");
             p.Answer("257 \"/\"\r\n");
             p.Answer("200 TYPE A\r\n");
             p.Answer("200 PORT ok\r\n");
             p.Read();
             p.Send("150 Opening (123 bytes)\r\n");
             // The stranger comes first, from another loopback address, so the client must drop it
             // and still accept the server's own data connection afterwards.
             const int stranger = p.ConnectToPort("127.0.0.2");
             p.OpenData();
             // The control connection reports success before any data is sent. The listing may end
             // only when the data connection closes too, so "ListData" must come before "End 9 0".
             p.Send("226 done\r\n");
             p.SendData("12-25-96  09:05PM       <DIR>          Public\r\n"
                        "01-02-05  12:15PM                 1234 a b.txt\r\n");
             p.CloseData();
             if (stranger >= 0) {
                 pollfd pf{stranger, POLLIN, 0};
                 char c;
                 // Turned away means that within 5 seconds the socket becomes readable and the
                 // read gives end of file or an error. Silence or a received byte counts as
                 // failure.
                 g_strangerTurnedAway = ::poll(&pf, 1, 5000) == 1 && ::read(stranger, &c, 1) <= 0;
                 ::close(stranger);
             }
             p.Read();
         },
         "anonymous",
         [](TFtpClientSocket* s, const std::string& note) {
             if (note == "Reply 7")
                 s->ListDirectory();
             else if (note == "End 9 0")
                 s->Close();
         },
         kLogInTrace + "Status 13\nEnd 13 2\nStatus 14\nStatus 9\nListData\nEnd 9 0\nClosed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFtpRecorder sink;
        RunCase(c, sink);
        EXPECT_EQ(sink.Trace(), c.trace);
        // The extra checks are tied to the word DOS in the case's name; renaming the case without
        // it would drop them silently.
        if (std::string(c.name).find("DOS") != std::string::npos) {
            EXPECT_TRUE(g_strangerTurnedAway);
            CObArray dirs, files;
            ReadWholeListing(sink.listing, FTPSERVER_WINNT, dirs, files);
            // An assertion, as the lines below index the first element of each array.
            ASSERT_EQ(dirs.GetSize(), 1);
            ASSERT_EQ(files.GetSize(), 1);
            // The name is the whole rest of the line, blanks included, and the row marked <DIR>
            // goes to the directories.
            EXPECT_EQ(static_cast<CFtpDirEntry*>(files[0])->m_strName, "a b.txt");
            EXPECT_EQ(static_cast<CFtpDirEntry*>(dirs[0])->m_strName, "Public");
            // The arrays hold bare pointers and do not free the entries themselves.
            for (CObArray* a : {&dirs, &files})
                for (int i = 0; i < a->GetSize(); ++i)
                    delete a->GetAt(i);
        }
    }
}

// The greeting is awaited at most the idle time of the network settings,
// however slowly its bytes come, and the status line says what is awaited;
// one that goes on without end stops at the reply bound. Either way the
// connection's end says why.
TEST(FtpClientSocket, AGreetingThatDoesNotEndEndsTheConnectionAndSaysWhy)
{
    CFreshHome home;
    const CString strIni = GetDataBaseDirectory() + "Velnaro.ini";
    // The value is in seconds and comes back in the expected text: "within 1 seconds".
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni);
    const std::string connected = "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the "
                                  "server's greeting...\n";
    struct Greeting {
        const char* name;
        Script script;
        std::string trace;
    };
    // Takes SendSlowly's result on the server's thread. It is checked after the loop, when the
    // server of that greeting is gone.
    std::atomic<bool> bClosedFirst{false};
    const Greeting greetings[] = {
        {"a byte a second",
         [&](CScriptedPeer& p) { bClosedFirst = p.SendSlowly("220 " + std::string(100, 'w') + "\r\n", 250); },
         connected + "Ended 127.0.0.1: The server did not finish its greeting within 1 seconds.\nClosed\n"},
        {"lines without end", [](CScriptedPeer& p) { p.SendEndlessGreeting(TFtpClientSocket::kReplyLimit); },
         connected +
             "Ended 127.0.0.1: The server's reply went on beyond 1024 KB, more than any reply has, so it was not read "
             "further.\nClosed\n"},
    };
    for (const Greeting& g : greetings) {
        SCOPED_TRACE(g.name);
        CFtpRecorder sink;
        const auto start = std::chrono::steady_clock::now();
        // The trace is left empty because RunCase does not compare it; the comparison with g.trace
        // follows below.
        RunCase({g.name, g.script, "user", nullptr, ""}, sink);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The time is printed and not asserted; the only limit on it is RunCase's 15 seconds.
        std::printf("[ figures ] greeting %s: ended after %lld ms\n", g.name, static_cast<long long>(ms));
        EXPECT_EQ(sink.Trace(), g.trace);
    }
    EXPECT_TRUE(bClosedFirst);
}

TEST(FtpClientSocket, ALineBreakInANameSendsNothing)
{
    COpenFilterUser user;
    CFtpRecorder sink;
    // Declared outside the block, so the script can fill it and the checks can read it after the
    // server is destroyed.
    std::string received;
    {
        CScriptedServer server([&](CScriptedPeer& p) {
            LogIn(p);
            p.Answer("250 ok\r\n");  // the CWD after the refused ones
            p.WaitForClose();
            received = p.received;
        });
        sink.socket = new TFtpClientSocket(nullptr, &sink);
        ASSERT_EQ(sink.socket->Connect("127.0.0.1", "anonymous", "anonymous@", "", "", 0), 0);
        ASSERT_TRUE(RunEventsUntil([&] { return sink.Saw("Reply 7"); }));
        // Drops the log-in's reports, so the comparison below covers only the four commands that
        // follow.
        sink.trace.clear();
        // The three refused calls use CR LF, LF alone and CR alone: each of them would end a
        // command line at the server.
        sink.socket->MakeDirectory("new\r\nDELE important");
        sink.socket->DeleteFile(CString("a\nb"));
        // Only the new name is bad. It must be checked before RNFR goes out for the good one, or
        // the server would be left with half a rename.
        sink.socket->Rename("old", "new\rRMD x");
        // Shows that the refusals did not harm the connection. The script has one answer left, so
        // a refused command that got through would have used it up.
        sink.socket->ChangeDirectory("pub");
        ASSERT_TRUE(RunEventsUntil([&] { return sink.Saw("End 6 0"); }));
        // Lets the script's WaitForClose return, after which it copies what it heard.
        sink.socket->Close();
    }
    const std::string refused = "A name holding a line break cannot be sent to the server.";
    EXPECT_EQ(sink.Trace(), "Error 16 " + refused + "\nEnd 16 -1\nStatus 19\nError 19 " + refused +
                                "\nEnd 19 -1\nError 20 " + refused + "\nEnd 20 -1\nStatus 6\nEnd 6 0\nClosed\n");
    EXPECT_EQ(received.find("DELE"), std::string::npos);
    EXPECT_EQ(received.find("RNFR"), std::string::npos);
    EXPECT_NE(received.find("CWD pub\n"), std::string::npos);
    // Log-in data with a line break is refused before anything is sent.
    CFtpRecorder refusedSink;
    auto* pSocket = new TFtpClientSocket(nullptr, &refusedSink);
    // The refusal is Connect's own return value and needs no event loop; the test then deletes the
    // socket itself.
    EXPECT_NE(pSocket->Connect("127.0.0.1", "anonymous\r\nDELE x", "", "", "", 0), 0);
    delete pSocket;
}

TEST(FtpClientSocket, ARefusedSiteIsNeverContacted)
{
    // Nobody logged in: the content filter refuses every site.
    CFtpRecorder sink;
    auto* pSocket = new TFtpClientSocket(nullptr, &sink);
    // Connect still returns 0: the filter's refusal arrives later as a report, so events must run
    // before it can be seen.
    ASSERT_EQ(pSocket->Connect("127.0.0.1", "anonymous", "", "", "/pub", 0), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return sink.Saw("Refused 127.0.0.1"); }));
    // No socket handle was made, so nothing can have reached the site.
    EXPECT_EQ(pSocket->m_hSocket, INVALID_SOCKET);
    delete pSocket;
}

}  // namespace
