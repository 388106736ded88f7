#include "mail/popsock.h"
#include "mail/msgheader.h"
#include "core/appservices.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/tempdir.h"
#include "support/testports.h"
#include "popserver.h"
#include "support/pump.h"
#include "support/stallmeter.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// What the socket reports, in order; received files are read as they come.
class CRecordingMailSink : public TMailSink {
public:
    std::vector<std::string> events;
    std::vector<std::string> files;    // contents of received files, in arrival order
    std::map<int, int> filingResults;  // message number -> answer (default 1)
    BOOL commitResult = TRUE;
    bool over = false;

    BOOL Execute() override { return FALSE; }
    void OnStatus(int nStep) override { events.push_back("status " + std::to_string(nStep)); }
    void OnServerReply(int nStep, const char* pszReply) override
    {
        events.push_back("reply " + std::to_string(nStep) + " " + pszReply);
        if (nStep <= popPass)
            over = true;  // the session stops there
    }
    void StateEnd(int nStep, int nError) override
    {
        events.push_back("end " + std::to_string(nStep) + " " + std::to_string(nError));
        if (nStep == popQuit || nError != 0)
            over = true;
    }
    void OnMessageCount(int nCount) override { events.push_back("count " + std::to_string(nCount)); }
    int OnMessageReceived(int nMessage, uint64_t nBytes, LPCTSTR lpszFile) override
    {
        bytes.push_back(nBytes);
        std::ifstream in(lpszFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files.push_back(s.str());
        events.push_back("received " + std::to_string(nMessage));
        auto it = filingResults.find(nMessage);
        return it == filingResults.end() ? 1 : it->second;
    }
    BOOL CommitReceivedMail() override
    {
        events.push_back("commit");
        return commitResult;
    }
    void OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving) override
    {
        events.push_back("too large " + std::to_string(nMessage) + (bWhileArriving ? " arriving" : " listed"));
        sizes.push_back(nSize);
        limits.push_back(nLimit);
    }
    std::vector<uint64_t> sizes, limits;
    std::vector<uint64_t> bytes;  // what each received message brought
};

std::string Message(int n, const std::string& body = "")
{
    return "From: sender" + std::to_string(n) + "@example.org\r\nSubject: message " + std::to_string(n) +
           "\r\nMessage-Id: <" + std::to_string(n) + "@example.org>\r\n\r\n" +
           (body.empty() ? "Body of message " + std::to_string(n) + ".\r\n" : body);
}

struct SessionRun {
    std::vector<std::string> log;
    std::vector<std::string> events;
    std::vector<std::string> files;
    std::vector<std::string> transmitted;
    std::set<int> deleted;
    int blocks = 0;
};

SessionRun Receive(const PopScript& script, BOOL bRemove, CRecordingMailSink& sink, uint64_t nLimit = 0)
{
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    SessionRun run;
    {
        TAsyncPopSocket sock(nullptr, &sink);
        sock.InstallBlockingHook();
        if (nLimit)
            sock.SetMessageLimit(nLimit);
        EXPECT_EQ(0, sock.StartReceive("127.0.0.1", "alice", "secret", bRemove));
        EXPECT_TRUE(RunEventsUntil([&] { return sink.over; }));
    }
    ClearTestPortMaps();
    EXPECT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    run.log = server.Log();
    run.deleted = server.Deleted();
    run.events = sink.events;
    run.files = sink.files;
    return run;
}

SessionRun Transmit(const PopScript& script, const CMsgHeader& message, CRecordingMailSink& sink)
{
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    SessionRun run;
    {
        TAsyncPopSocket sock(nullptr, &sink);
        sock.InstallBlockingHook();
        EXPECT_EQ(0, sock.StartSend("127.0.0.1", "alice", "secret", message));
        EXPECT_TRUE(RunEventsUntil([&] { return sink.over; }));
        run.blocks = sock.GetBodyBlocksSent();
    }
    ClearTestPortMaps();
    EXPECT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    run.log = server.Log();
    run.events = sink.events;
    run.transmitted = server.Transmitted();
    return run;
}

using Lines = std::vector<std::string>;

// Received messages go to scratch files in the user's directory.
class PopSocket : public testing::Test {
protected:
    class CTestUser : public IUserServices {
    public:
        CString GetCurrentUserDirectory() override { return m_strDirectory; }
        CString m_strDirectory;
    } m_user;
    TempDir m_dir;
    void SetUp() override
    {
        m_user.m_strDirectory = (m_dir.path() + "/").c_str();
        RegisterUserServices(&m_user);
    }
    void TearDown() override
    {
        ClearTestPortMaps();
        RegisterUserServices(nullptr);
    }
};

}  // namespace

// The exact commands a receive session sends, for each kind of mailbox and
// server answer; a refused RETR skips its message without DELE.
TEST_F(PopSocket, ReceiveCommandLogs)
{
    const std::vector<std::string> three = {Message(1), Message(2), Message(3)};
    struct Row {
        const char* name;
        std::vector<std::string> messages;
        std::string failAt;
        BOOL remove;
        Lines log;
        Lines received;  // "received n" events in order
        std::set<int> deleted;
    } rows[] = {
        {"no messages", {}, "", TRUE, {"USER alice", "PASS secret", "STAT ", "QUIT"}, {}, {}},
        {"three, kept on the server",
         three,
         "",
         FALSE,
         {"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "RETR 2", "RETR 1", "QUIT"},
         {"received 3", "received 2", "received 1"},
         {}},
        {"three, removed",
         three,
         "",
         TRUE,
         {"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1",
          "QUIT"},
         {"received 3", "received 2", "received 1"},
         {1, 2, 3}},
        {"-ERR at USER", three, "USER alice", TRUE, {"USER alice"}, {}, {}},
        {"-ERR at PASS", three, "PASS secret", TRUE, {"USER alice", "PASS secret"}, {}, {}},
        {"-ERR at RETR 2",
         three,
         "RETR 2",
         TRUE,
         {"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "RETR 1", "DELE 1", "QUIT"},
         {"received 3", "received 1"},
         {1, 3}},
        {"-ERR at STAT", three, "STAT ", TRUE, {"USER alice", "PASS secret", "STAT ", "QUIT"}, {}, {}},
        {"-ERR at DELE 3",
         three,
         "DELE 3",
         TRUE,
         {"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "QUIT"},
         {"received 3"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PopScript script;
        script.messages = row.messages;
        script.failAt = row.failAt;
        CRecordingMailSink sink;
        SessionRun run = Receive(script, row.remove, sink);
        EXPECT_EQ(row.log, run.log);
        Lines received;
        for (const auto& e : run.events)
            if (e.rfind("received", 0) == 0)
                received.push_back(e);
        EXPECT_EQ(row.received, received);
        EXPECT_EQ(row.deleted, run.deleted);
    }
}

// The status word counts wherever it stands in a reply: a tag before "+OK"
// changes nothing, and a reply holding both words is positive.
TEST_F(PopSocket, StatusWordsAnywhereInTheReply)
{
    for (const char* prefix : {"", "* tagged ", "-ERR "}) {
        SCOPED_TRACE(prefix);
        PopScript script;
        script.messages = {Message(1), Message(2)};
        script.replyPrefix = prefix;
        CRecordingMailSink sink;
        SessionRun run = Receive(script, FALSE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 2", "RETR 1", "QUIT"}), run.log);
        EXPECT_NE(std::find(run.events.begin(), run.events.end(), "count 2"), run.events.end());
        EXPECT_EQ(run.events.back(), "end 5 0");
    }
}

// What the owner hears, step by step, and what lands in the files: the
// message as sent, without the server's status line, with its terminator.
TEST_F(PopSocket, ReceiveReportsAndFiles)
{
    PopScript script;
    script.messages = {Message(1, ".starts with a dot\r\nplain\r\n"), Message(2)};
    CRecordingMailSink sink;
    SessionRun run = Receive(script, TRUE, sink);
    EXPECT_EQ((Lines{"status 0", "end 0 0", "status 1", "end 1 0", "status 2", "end 2 0", "status 4", "count 2",
                     "received 2", "received 1", "end 4 0", "status 5", "commit", "end 5 0"}),
              run.events);
    ASSERT_EQ(2u, run.files.size());
    EXPECT_EQ(Message(2) + ".\r\n", run.files[0]);
    // Dot-stuffing stays until the body is shown.
    EXPECT_EQ(Message(1, "..starts with a dot\r\nplain\r\n") + ".\r\n", run.files[1]);
}

// Replies and message text cut into one-byte pieces give the same session
// as whole packets; a status line and its message in one packet are parted.
TEST_F(PopSocket, SplitPacketsGiveTheSameSession)
{
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "one byte at a time" : "whole packets");
        PopScript script;
        script.messages = {Message(1), Message(2, "line\r\n.\r\n..\r\nlast\r\n"), Message(3)};
        script.onePiecesAtATime = split;
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1",
                         "DELE 1", "QUIT"}),
                  run.log);
        ASSERT_EQ(3u, run.files.size());
        EXPECT_EQ(Message(3) + ".\r\n", run.files[0]);
        EXPECT_EQ(Message(2, "line\r\n..\r\n...\r\nlast\r\n") + ".\r\n", run.files[1]);
        EXPECT_EQ(Message(1) + ".\r\n", run.files[2]);
    }
}

// A message the store could not take stays on the server; when the store
// cannot be saved at the end no QUIT is sent, so the server deletes nothing.
TEST_F(PopSocket, UnstoredMailStaysOnTheServer)
{
    PopScript script;
    script.messages = {Message(1), Message(2), Message(3)};
    {
        CRecordingMailSink sink;
        sink.filingResults[2] = -1;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "RETR 1", "DELE 1",
                         "QUIT"}),
                  run.log);
        EXPECT_EQ((std::set<int>{1, 3}), run.deleted);
    }
    {
        CRecordingMailSink sink;
        sink.commitResult = FALSE;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1",
                         "DELE 1"}),
                  run.log);
        EXPECT_TRUE(run.deleted.empty());
        EXPECT_EQ("end 5 " + std::to_string(POPSOCKET_MAILNOTSTORED), run.events.back());
    }
    {
        // The connection drops after RETR's status line: nothing filed, no QUIT.
        script.closeAfterStatus = true;
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3"}), run.log);
        EXPECT_TRUE(run.files.empty());
        EXPECT_EQ("end 4 " + std::to_string(WSAECONNRESET), run.events.back());
    }
}

// Sending: the header text and the prepared body go out after XTND XMIT's
// "+OK"; 10000 bytes of body in one block, 10001 in two; only the server's
// "+OK" after the data counts as sent.
TEST_F(PopSocket, TransmitsWithXtndXmit)
{
    struct Row {
        const char* name;
        int bodySize;
        bool refuse;
        int blocks;
        std::string verdict;
    } rows[] = {
        {"short body", 40, false, 1, "end 6 0"},
        {"10000 bytes", 10000, false, 1, "end 6 0"},
        {"10001 bytes", 10001, false, 2, "end 6 0"},
        {"200000 bytes", 200000, false, 0, "end 6 0"},  // blocks as the socket takes them
        {"refused after the data", 40, true, 1, "reply 6 -ERR message refused"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMsgHeader message;
        message.m_strHeaderText = "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: hi\r\n\r\n";
        std::string body;
        while (body.size() + 5 < size_t(row.bodySize))
            body += "x" + std::to_string(body.size() % 10) + "\r\n";
        body.resize(size_t(row.bodySize - 5), 'y');
        body += "\r\n.\r\n";
        message.m_strBodyText = CString(body.data(), int(body.size()));
        PopScript script;
        script.refuseAfterData = row.refuse;
        CRecordingMailSink sink;
        SessionRun run = Transmit(script, message, sink);
        const std::string head(message.m_strHeaderText);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "XTND XMIT",
                         "<data " + std::to_string(head.size() + body.size()) + ">", "QUIT"}),
                  run.log);
        ASSERT_EQ(1u, run.transmitted.size());
        EXPECT_TRUE(run.transmitted[0] == head + body);
        if (row.blocks) {
            EXPECT_EQ(row.blocks, run.blocks);
        }
        EXPECT_NE(run.events.end(), std::find(run.events.begin(), run.events.end(), row.verdict));
        EXPECT_EQ((Lines{"status 5", "end 5 0"}), Lines(run.events.end() - 2, run.events.end()));
    }
}

// The step results: QUIT before a log-in, and a refused log-in's report.
TEST_F(PopSocket, QuitWithoutLoginAndRefusals)
{
    CRecordingMailSink sink;
    TAsyncPopSocket sock(nullptr, &sink);
    EXPECT_EQ(POPSOCKET_NOTAUTHORIZED, sock.Quit());
    EXPECT_EQ((Lines{"end 5 0"}), sink.events);
    EXPECT_EQ(POPSOCKET_NOTAUTHORIZED, sock.Disconnect());

    PopScript script;
    script.password = "other";
    CRecordingMailSink refused;
    SessionRun run = Receive(script, FALSE, refused);
    EXPECT_EQ("reply 2 -ERR wrong password", run.events.back());
}

// A server that sends a reply line without end, at the greeting or after a
// command, ends the session with a report of its own as soon as the line
// passes the bound, instead of reading it in pieces as replies.
TEST_F(PopSocket, AnEndlessReplyLineEndsTheSession)
{
    for (const char* at : {"greeting", "USER alice", "PASS secret", "STAT "}) {
        SCOPED_TRACE(at);
        PopScript script;
        script.messages = {Message(1)};
        script.endlessAt = at;
        CRecordingMailSink sink;
        const long nPeakBefore = PeakMemoryMB();
        CStallMeter stalls;
        SessionRun run = Receive(script, TRUE, sink);
        // Figures for the notes: memory taken and the longest stall.
        std::printf("[ figures ] endless line at %s: peak memory +%ld MB, longest event-loop stall %lld ms\n", at,
                    PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
        const int nStep = std::string(at) == "greeting"      ? popConnect
                          : std::string(at) == "USER alice"  ? popUser
                          : std::string(at) == "PASS secret" ? popPass
                                                             : popRetrieve;
        EXPECT_EQ("end " + std::to_string(nStep) + " " + std::to_string(POPSOCKET_REPLYTOOLONG), run.events.back());
        EXPECT_TRUE(run.files.empty());
        EXPECT_TRUE(run.deleted.empty());
    }
    EXPECT_FALSE(DescribePopResult(POPSOCKET_REPLYTOOLONG).IsEmpty());
}

// A message over the bound stays on the server: one that LIST shows too
// large is never asked for and the others go on; one that goes on beyond
// the bound while it arrives (LIST said less) ends the session without
// QUIT, so the server keeps and deletes nothing, and no scratch file stays.
TEST_F(PopSocket, MessagesOverTheBoundStayOnTheServer)
{
    const uint64_t nLimit = 64 * 1024;
    {
        PopScript script;
        script.messages = {Message(1), Message(2, std::string(100000, 'b') + "\r\n"), Message(3)};
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink, nLimit);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 1", "DELE 1", "QUIT"}),
                  run.log);
        EXPECT_EQ((std::set<int>{1, 3}), run.deleted);
        EXPECT_EQ((std::vector<uint64_t>{Message(2, std::string(100000, 'b') + "\r\n").size()}), sink.sizes);
        EXPECT_EQ((std::vector<uint64_t>{nLimit}), sink.limits);
        Lines received;
        for (const auto& e : run.events)
            if (e.rfind("received", 0) == 0 || e.rfind("too large", 0) == 0)
                received.push_back(e);
        EXPECT_EQ((Lines{"received 3", "too large 2 listed", "received 1"}), received);
    }
    {
        PopScript script;
        script.messages = {Message(1), Message(2), Message(3)};
        script.endlessRetr = "RETR 2";
        CRecordingMailSink sink;
        const long nPeakBefore = PeakMemoryMB();
        CStallMeter stalls;
        SessionRun run = Receive(script, TRUE, sink, nLimit);
        std::printf("[ figures ] endless message: peak memory +%ld MB, longest event-loop stall %lld ms\n",
                    PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2"}), run.log);
        EXPECT_TRUE(run.deleted.empty());
        EXPECT_EQ((Lines{"too large 2 arriving", "end 4 " + std::to_string(POPSOCKET_MESSAGETOOLARGE)}),
                  Lines(run.events.end() - 2, run.events.end()));
        ASSERT_EQ(1u, sink.sizes.size());
        EXPECT_GT(sink.sizes[0], nLimit);
        EXPECT_LT(sink.sizes[0], nLimit + 64 * 1024);
        // The scratch file of the refused message is gone.
        size_t nScratch = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path()))
            nScratch += entry.path().filename().string().rfind("tempmail", 0) == 0;
        EXPECT_EQ(0u, nScratch);
    }
}

// A STAT count sizes nothing: a count no mailbox reaches is refused with a
// message before anything is asked for (the server keeps and deletes
// nothing), and a count LIST does not back is bounded by what LIST listed,
// so only the listed messages are asked for.
TEST_F(PopSocket, AMessageCountSizesNothingUnchecked)
{
    for (const char* count : {"999999999", "18446744073709551616", "1000001"}) {
        SCOPED_TRACE(count);
        PopScript script;
        script.messages = {Message(1), Message(2), Message(3)};
        script.statReply = std::string("+OK ") + count + " 1";
        CRecordingMailSink sink;
        const long nPeakBefore = PeakMemoryMB();
        CStallMeter stalls;
        SessionRun run = Receive(script, TRUE, sink);
        std::printf("[ figures ] STAT count %s: peak memory +%ld MB, longest event-loop stall %lld ms\n", count,
                    PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT "}), run.log);
        EXPECT_EQ("end 4 " + std::to_string(POPSOCKET_COUNTTOOLARGE), run.events.back());
        EXPECT_TRUE(run.files.empty());
        EXPECT_TRUE(run.deleted.empty());
        EXPECT_LT(PeakMemoryMB() - nPeakBefore, 64);
    }
    EXPECT_NE(DescribePopResult(POPSOCKET_COUNTTOOLARGE).Find("more than 1000000 messages"), -1);

    // Counts a mailbox may have, but LIST lists three messages: three RETR.
    for (const char* count : {"1000000", "99999", "4"}) {
        SCOPED_TRACE(count);
        PopScript script;
        script.messages = {Message(1), Message(2), Message(3)};
        script.statReply = std::string("+OK ") + count + " 1";
        CRecordingMailSink sink;
        const long nPeakBefore = PeakMemoryMB();
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1",
                         "DELE 1", "QUIT"}),
                  run.log);
        EXPECT_NE(std::find(run.events.begin(), run.events.end(), "count 3"), run.events.end());
        EXPECT_EQ(3u, run.files.size());
        EXPECT_LT(PeakMemoryMB() - nPeakBefore, 64);
    }
}

// A LIST size that lies changes neither the bound nor the count: a message
// announced at 10 bytes that brings 5 MB is taken (it is within the limit)
// and counted at what it brought; one that brings more than the limit ends
// the session as any message past the limit does.
TEST_F(PopSocket, AListedSizeThatLiesIsCountedAtWhatArrived)
{
    const std::string big = Message(2, std::string(5 * 1024 * 1024 - 2, 'b') + "\r\n");
    {
        PopScript script;
        script.messages = {Message(1), big, Message(3)};
        script.listed = {(long long)Message(1).size(), 10, (long long)Message(3).size()};
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1",
                         "DELE 1", "QUIT"}),
                  run.log);
        ASSERT_EQ(3u, sink.bytes.size());
        // The message and its terminating line ".\r\n", as written.
        EXPECT_EQ(uint64_t(big.size() + 3), sink.bytes[1]);
        EXPECT_EQ(uint64_t(Message(3).size() + 3), sink.bytes[0]);
        ASSERT_EQ(3u, run.files.size());
        EXPECT_EQ(big + ".\r\n", run.files[1]);
    }
    {
        PopScript script;
        script.messages = {Message(1), big, Message(3)};
        script.listed = {(long long)Message(1).size(), 10, (long long)Message(3).size()};
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink, 1024 * 1024);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2"}), run.log);
        EXPECT_TRUE(run.deleted.empty());
        EXPECT_EQ("end 4 " + std::to_string(POPSOCKET_MESSAGETOOLARGE), run.events.back());
    }
}

// LIST refused: the count is the server's word alone. The first message the
// server refuses ends the receive: what came before it is kept (committed,
// then QUIT), and the owner hears the refusal, whose text names the
// server's answer.
TEST_F(PopSocket, ARefusedListStopsAtTheFirstRefusedMessage)
{
    {
        PopScript script;
        script.messages = {Message(1)};
        script.statReply = "+OK 999999 1";
        script.failAt = "LIST";
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 999999", "QUIT"}), run.log);
        EXPECT_EQ((Lines{"commit", "end 4 " + std::to_string(POPSOCKET_RETRREFUSED)}),
                  Lines(run.events.end() - 2, run.events.end()));
        EXPECT_TRUE(run.files.empty());
        EXPECT_TRUE(run.deleted.empty());
    }
    {
        PopScript script;
        script.messages = {Message(1), Message(2), Message(3)};
        script.failAll = {"LIST", "RETR 2"};
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 3", "DELE 3", "RETR 2", "QUIT"}), run.log);
        EXPECT_EQ((std::set<int>{3}), run.deleted);
        EXPECT_EQ(1u, run.files.size());
        EXPECT_EQ((Lines{"commit", "end 4 " + std::to_string(POPSOCKET_RETRREFUSED)}),
                  Lines(run.events.end() - 2, run.events.end()));
    }
    const CString strText = DescribePopResult(POPSOCKET_RETRREFUSED, "-ERR no such message");
    EXPECT_NE(strText.Find("refused a message it had counted (it answered \"-ERR no such message\")"), -1) << strText;
}

// A LIST without end is read a block at a time and ends at its bound with a
// report that says so: nothing is asked for, and without QUIT the server
// keeps everything.
TEST_F(PopSocket, AnEndlessListEndsAtItsBoundAndIsToldAsSuch)
{
    PopScript script;
    script.messages = {Message(1)};
    script.endlessList = true;
    CRecordingMailSink sink;
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    const auto start = std::chrono::steady_clock::now();
    SessionRun run = Receive(script, TRUE, sink);
    std::printf("[ figures ] endless LIST: %.2f s to end, peak memory +%ld MB, longest event-loop stall %lld ms\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST"}), run.log);
    EXPECT_EQ("end 4 " + std::to_string(POPSOCKET_LISTTOOLONG), run.events.back());
    EXPECT_TRUE(run.files.empty());
    EXPECT_TRUE(run.deleted.empty());
    EXPECT_NE(DescribePopResult(POPSOCKET_LISTTOOLONG).Find("(its answer to LIST) went on beyond 16 MB"), -1);
}

// The idle time of the network settings: a server that sends nothing for
// that long ends the step it was waiting in as a broken connection would,
// receiving or sending; what arrived whole stays with the owner and,
// without QUIT, the server deletes nothing. QUIT's own answer is waited for
// by no one: a server that never gives it ends the session at once.
TEST_F(PopSocket, AServerThatStopsSendingEndsTheStepAfterTheIdleTime)
{
    const char* pszHome = std::getenv("VELNARO_HOME");
    const std::string strHome = pszHome ? pszHome : "";
    ::setenv("VELNARO_HOME", m_dir.path().c_str(), 1);
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    {
        SCOPED_TRACE("a message a byte every two seconds");
        PopScript script;
        script.messages = {Message(1), Message(2)};
        script.trickleRetr = "RETR 1";
        script.trickleMs = 2000;
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 2", "DELE 2", "RETR 1"}), run.log);
        EXPECT_EQ((Lines{"received 2", "end 4 " + std::to_string(WSAETIMEDOUT)}),
                  (Lines{run.events[run.events.size() - 2], run.events.back()}));
        EXPECT_TRUE(run.deleted.empty());
    }
    {
        SCOPED_TRACE("no answer to USER");
        PopScript script;
        script.silentAt = "USER alice";
        CRecordingMailSink sink;
        SessionRun run = Receive(script, TRUE, sink);
        EXPECT_EQ("end 1 " + std::to_string(WSAETIMEDOUT), run.events.back());
    }
    {
        SCOPED_TRACE("no answer to XTND XMIT");
        PopScript script;
        script.silentAt = "XTND XMIT";
        CMsgHeader message;
        message.m_strHeaderText = "Subject: hello\r\n\r\n";
        message.m_strBodyText = "Hi.\r\n.\r\n";
        CRecordingMailSink sink;
        SessionRun run = Transmit(script, message, sink);
        EXPECT_EQ((Lines{"end 6 " + std::to_string(WSAETIMEDOUT), "end 5 0"}),
                  Lines(run.events.end() - 2, run.events.end()));
        EXPECT_TRUE(run.transmitted.empty());
    }
    WritePrivateProfileString("Network", "IdleTimeout", "0", strIni.c_str());
    {
        SCOPED_TRACE("no answer to QUIT");
        PopScript script;
        script.messages = {Message(1)};
        script.silentAt = "QUIT";
        CRecordingMailSink sink;
        const auto start = std::chrono::steady_clock::now();
        SessionRun run = Receive(script, TRUE, sink);
        std::printf("[ figures ] no answer to QUIT: the session over in %.2f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ((Lines{"USER alice", "PASS secret", "STAT ", "LIST", "RETR 1", "DELE 1", "QUIT"}), run.log);
        EXPECT_EQ("end 5 0", run.events.back());
        EXPECT_EQ((std::set<int>{1}), run.deleted);
    }
    if (strHome.empty())
        ::unsetenv("VELNARO_HOME");
    else
        ::setenv("VELNARO_HOME", strHome.c_str(), 1);
}

// A message going out to a server that reads it slowly moves the whole time
// it takes: the idle time counts only while nothing moves, and the server's
// answer after the terminating line decides. A server that takes the whole
// message and never answers leaves its end unknown, and the owner hears so.
TEST_F(PopSocket, AnUploadKeepsMovingAndAnUnansweredOneHasAnUnknownEnd)
{
    const char* pszHome = std::getenv("VELNARO_HOME");
    const std::string strHome = pszHome ? pszHome : "";
    ::setenv("VELNARO_HOME", m_dir.path().c_str(), 1);
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    CMsgHeader message;
    message.m_strHeaderText = "From: alice@example.org\r\nTo: bob@example.org\r\nSubject: large\r\n\r\n";
    std::string body;
    while (body.size() < 400 * 1024)
        body += "A line of a long attachment, " + std::to_string(body.size()) + "\r\n";
    body += "\r\n.\r\n";
    message.m_strBodyText = CString(body.data(), int(body.size()));
    const std::string whole = std::string(message.m_strHeaderText) + body;
    struct Row {
        const char* name;
        bool silentAfterData;
        Lines ending;
    } rows[] = {
        {"read slowly, then answered", false, {"end 6 0", "status 5", "end 5 0"}},
        {"read whole, never answered", true, {"end 6 " + std::to_string(POPSOCKET_SENDUNKNOWN), "end 5 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PopScript script;
        // 16 KB every 100 ms through a small window: 400 KB take at least
        // 2.5 s, well beyond the idle time of 1 s.
        script.xmitReadBlock = 16 * 1024;
        script.xmitReadMs = 100;
        script.receiveBuffer = 16 * 1024;
        script.silentAfterData = row.silentAfterData;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        CRecordingMailSink sink;
        {
            TAsyncPopSocket sock(nullptr, &sink);
            sock.InstallBlockingHook();
            EXPECT_EQ(0, sock.StartSend("127.0.0.1", "alice", "secret", message));
            EXPECT_TRUE(RunEventsUntil([&] { return sink.over; }, 60000));
        }
        ClearTestPortMaps();
        EXPECT_TRUE(RunEventsUntil([&] { return server.Done(); }));
        ASSERT_EQ(1u, server.Transmitted().size());
        EXPECT_TRUE(server.Transmitted()[0] == whole);
        // The upload did outlast the idle time.
        EXPECT_GT(server.XmitSeconds(), 1.0);
        ASSERT_GE(sink.events.size(), row.ending.size());
        EXPECT_EQ(row.ending, Lines(sink.events.end() - std::ptrdiff_t(row.ending.size()), sink.events.end()));
        EXPECT_EQ(0, std::count(sink.events.begin(), sink.events.end(), "end 6 " + std::to_string(WSAETIMEDOUT)));
    }
    WritePrivateProfileString("Network", "IdleTimeout", "0", strIni.c_str());
    if (strHome.empty())
        ::unsetenv("VELNARO_HOME");
    else
        ::setenv("VELNARO_HOME", strHome.c_str(), 1);
}
