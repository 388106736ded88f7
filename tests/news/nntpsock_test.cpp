/*
 * Runs TAsyncNntpSocket against a scripted server and compares the calls it makes on its sink, as
 * text and in order, with the expected trace. Most tests go through RunOperation, which starts an
 * operation on a self-deleting socket and runs events until the sink hears that it closed. Others
 * keep a socket on the stack, set its state by hand and feed it replies, which allows exact
 * control over where the data is cut. The client asks for port 119, so a test has to map that port
 * to its server first, and TearDown removes the map.
 */
#include "news/nntpheader.h"
#include "news/nntpsock.h"
#include "nntptest.h"
#include "support/testports.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Count, first and last article number, then the group's name. An overview that names no range
// takes its range from here.
const char kGroupReply[] = "211 3 1 3 alt.test\r\n";
// One line per article with tab-separated fields, ended by a line with a single dot. Only the
// second article has references.
const char kXoverReply[] = "224 overview follows\r\n"
                           "1\tOne\ta@b\tdate\t<1@x>\t\t10\t1\r\n"
                           "2\tTwo\ta@b\tdate\t<2@x>\t<1@x>\t10\t1\r\n"
                           "3\tThree\ta@b\tdate\t<3@x>\t\t10\t1\r\n"
                           ".\r\n";
// The first body line is sent with a doubled dot, as the protocol demands for lines that begin
// with one; the receiver must take one dot away again.
const char kBodyReply[] =
    "220 1 <1@x> article\r\nFrom: a@b\r\nSubject: Dots\r\n\r\n..dotted line\r\nplain line\r\n.\r\n";
const char kListReply[] = "215 list follows\r\nalt.test 3 1 y\r\nalt.other 9 2 n\r\n.\r\n";
const char kNewGroupsReply[] = "231 new groups follow\r\nalt.new 1 1 y\r\n.\r\n";

// Every operation against the scripted server runs on port 119, mapped.
class NntpSocketTest : public ::testing::Test {
protected:
    // The port map outlives a single test, so it is cleared after each one, even after a failed
    // ASSERT.
    void TearDown() override { ClearTestPortMaps(); }
    static void Map(const CScriptedNntpServer& server) { SetTestPortMap(119, server.Port()); }
    // A 340 only invites the article; what the server says after receiving it is set apart in
    // m_postAnswer.
    static void Answers(CScriptedNntpServer& server)
    {
        server.Answer("GROUP", kGroupReply);
        server.Answer("XOVER", kXoverReply);
        server.Answer("ARTICLE", kBodyReply);
        server.Answer("LIST", kListReply);
        server.Answer("NEWGROUPS", kNewGroupsReply);
        server.Answer("POST", "340 send article\r\n");
    }
};

// Runs one operation on a self-deleting socket until it is gone.
template <class Start> Trace RunOperation(ITraceSink& sink, Start start)
{
    // The 1 makes the socket delete itself when it closes, so it must be on the heap and must not
    // be used after the events have run. Sockets on the stack pass 0.
    auto* pSocket = new TAsyncNntpSocket(nullptr, &sink, 1);
    // 0 says only that the operation has begun; its outcome arrives through the sink.
    EXPECT_EQ(start(*pSocket), 0);
    EXPECT_TRUE(RunEventsUntil([&] { return sink.closed; }));
    return sink.trace;
}

// The body holds the hard cases for sending: a line that is just a dot, a line with two dots, and
// a last line without a line end. Path is there to show that it is not sent.
CNNTPMsgHeader MakeArticle()
{
    CNNTPMsgHeader article;
    article.AddField("Path", "news.example");
    article.AddField("From", "me@example.com");
    article.AddField("Newsgroups", "alt.test");
    article.AddField("Subject", "Dots");
    article.SetBody(".\r\n..two\r\nlast line without end");
    return article;
}

}  // namespace

TEST_F(NntpSocketTest, EachOperationReportsItsCallsInOrder)
{
    CScriptedNntpServer server;
    Answers(server);
    Map(server);
    CNNTPNewsSource group;
    group.SetGroup("alt.test");
    {
        // The numbers in the trace are operations: 1 is connecting, 3 an article body, 5 a group
        // update, 10 and 11 the two group lists, 14 posting and 20 the overview.
        ITraceSink sink;
        EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.UpdateGroup("127.0.0.1", &group); }),
                  (Trace{"OnStatus(1)", "StateEnd(1, 0)", "OnGroupInfo", "StateEnd(5, 0)", "OnSocketClosed"}));
        // 3 - 1 + 1 articles, the same as the count in the reply.
        EXPECT_EQ(group.m_nEstimatedCount, 3);
        EXPECT_EQ(group.m_nLastAvailable, 3);
    }
    {
        ITraceSink sink;
        // A range of 0 to 0 leaves both ends to the GROUP reply, which is why XOVER 1-3 is looked
        // for below. The starred entry stands for a whole run of lines, so three lines make one
        // entry.
        EXPECT_EQ(
            RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("localhost", 0, 0, &group); }),
            (Trace{"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)", "OnOverviewLine*", "StateEnd(20, 0)",
                   "OnSocketClosed"}));
        ASSERT_EQ(sink.overviewLines.size(), 3u);
        EXPECT_EQ(sink.overviewLines[1], "2\tTwo\ta@b\tdate\t<2@x>\t<1@x>\t10\t1");
        EXPECT_NE(server.Received().find("GROUP alt.test\r\nXOVER 1-3\r\n"), std::string::npos);
    }
    {
        ITraceSink sink;
        EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListGroups("127.0.0.1"); }),
                  (Trace{"OnStatus(10)", "OnStatus(1)", "StateEnd(1, 0)", "OnStatus(10)", "OnGroupList",
                         "StateEnd(10, 0)", "OnSocketClosed"}));
        // The list is passed on raw, with its status line and the closing dot.
        EXPECT_EQ(sink.groupList, kListReply);
    }
    {
        ITraceSink sink;
        EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListNewGroups("127.0.0.1"); }),
                  (Trace{"OnStatus(11)", "OnStatus(1)", "StateEnd(1, 0)", "OnNewGroups(text)", "StateEnd(11, 0)",
                         "OnSocketClosed"}));
        // Never checked before: everything since the epoch, in universal time.
        EXPECT_NE(server.Received().find("NEWGROUPS 700101 000000 GMT\r\n"), std::string::npos);
    }
    {
        ITraceSink sink;
        EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveBody("127.0.0.1", 1, &group); }),
                  (Trace{"OnStatus(1)", "StateEnd(1, 0)", "OnArticleText", "StateEnd(3, 0)", "OnArticleBody(null)",
                         "OnSocketClosed"}));
        // The article's header is gone, two line ends stand in front of the text, and the doubled
        // dot is single again.
        EXPECT_EQ(sink.articleText, "\r\n\r\n.dotted line\r\nplain line\r\n");
    }
    {
        ITraceSink sink;
        // Declared outside the lambda, so it stays alive while the socket is sending it.
        const CNNTPMsgHeader article = MakeArticle();
        EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.PostArticle("127.0.0.1", &article); }),
                  (Trace{"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)", "OnPostResult(240, null)", "StateEnd(14, 0)",
                         "OnSocketClosed"}));
        // The server collects what it receives from all the operations in this test, so the
        // posting is searched for within the text and not compared with the whole.
        const std::string sent = server.Received();
        const std::string expected = "POST\r\nFrom: me@example.com\r\nNewsgroups: alt.test\r\nSubject: Dots\r\n\r\n"
                                     "..\r\n...two\r\nlast line without end\r\n.\r\n";
        EXPECT_NE(sent.find(expected), std::string::npos) << sent;
        EXPECT_EQ(sent.find("Path:"), std::string::npos);
    }
}

TEST_F(NntpSocketTest, RefusalsEndTheOperation)
{
    // One refusal: what the server says on connecting, its answer to a single command, and its
    // answer to a posted article where it gets that far. An empty command means that the greeting
    // alone decides.
    struct Case {
        const char* name;
        const char* greeting;
        const char* command;
        const char* reply;
        const char* postAnswer;
        int operation;
        Trace expected;
    };
    // As a rule OnServerReply takes the place of the operation's StateEnd. A refused article (441)
    // is the exception: it ends with StateEnd and its code. POST 440, ARTICLE and NEWGROUPS make
    // an extra call before OnServerReply. A refusal is one line without a closing dot, so the
    // socket must not wait for more.
    const std::vector<Case> cases = {
        {"greeting 400",
         "400 no service\r\n",
         "",
         "",
         "",
         NntpListGroups,
         {"OnStatus(10)", "OnStatus(1)", "OnServerReply(1, 400 no service)", "OnSocketClosed"}},
        {"greeting 201 is accepted",
         "201 no posting\r\n",
         "LIST",
         kListReply,
         "",
         NntpListGroups,
         {"OnStatus(10)", "OnStatus(1)", "StateEnd(1, 0)", "OnStatus(10)", "OnGroupList", "StateEnd(10, 0)",
          "OnSocketClosed"}},
        {"one-line LIST error",
         "200 ok\r\n",
         "LIST",
         "503 program fault\r\n",
         "",
         NntpListGroups,
         {"OnStatus(10)", "OnStatus(1)", "StateEnd(1, 0)", "OnStatus(10)", "OnServerReply(10, 503 program fault)",
          "OnSocketClosed"}},
        {"one-line NEWGROUPS error",
         "200 ok\r\n",
         "NEWGROUPS",
         "501 bad date\r\n",
         "",
         NntpNewGroups,
         {"OnStatus(11)", "OnStatus(1)", "StateEnd(1, 0)", "OnNewGroups(null)", "OnServerReply(11, 501 bad date)",
          "OnSocketClosed"}},
        {"POST 480",
         "200 ok\r\n",
         "POST",
         "480 authentication required\r\n",
         "",
         NntpPost,
         {"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)", "OnServerReply(14, 480 authentication required)",
          "OnSocketClosed"}},
        {"POST 500",
         "200 ok\r\n",
         "POST",
         "500 what?\r\n",
         "",
         NntpPost,
         {"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)", "OnServerReply(14, 500 what?)", "OnSocketClosed"}},
        {"POST 440",
         "200 ok\r\n",
         "POST",
         "440 posting not allowed\r\n",
         "",
         NntpPost,
         {"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)", "OnPostResult(440, null)",
          "OnServerReply(14, 440 posting not allowed)", "OnSocketClosed"}},
        {"article refused 441",
         "200 ok\r\n",
         "POST",
         "340 go\r\n",
         "441 no body\r\n",
         NntpPost,
         {"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)", "OnPostResult(441, 441 no body)", "StateEnd(14, 441)",
          "OnSocketClosed"}},
        {"ARTICLE 423",
         "200 ok\r\n",
         "ARTICLE",
         "423 no such article\r\n",
         "",
         NntpArticleBody,
         {"OnStatus(1)", "StateEnd(1, 0)", "OnError(423, 0)", "OnServerReply(3, 423 no such article)",
          "OnSocketClosed"}},
        {"ARTICLE answered with another code",
         "200 ok\r\n",
         "ARTICLE",
         "221 1 <1@x> head\r\nX: y\r\n.\r\n",
         "",
         NntpArticleBody,
         {"OnStatus(1)", "StateEnd(1, 0)", "OnError(221, 0)", "OnServerReply(3, 221 1 <1@x> head)", "OnSocketClosed"}},
        {"XOVER refused",
         "200 ok\r\n",
         "XOVER",
         "420 no article selected\r\n",
         "",
         NntpOverview,
         {"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)", "OnServerReply(20, 420 no article selected)",
          "OnSocketClosed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, because the greeting is fixed when it is made.
        CScriptedNntpServer server(c.greeting);
        if (*c.command)
            server.Answer(c.command, c.reply);
        server.m_postAnswer = c.postAnswer;
        Map(server);
        ITraceSink sink;
        // Made for every case but used only by the posting ones; it must outlive RunOperation.
        const CNNTPMsgHeader article = MakeArticle();
        const Trace trace = RunOperation(sink, [&](TAsyncNntpSocket& s) {
            // The article and overview cases pass no group, so the script needs an answer for one
            // command only.
            switch (c.operation) {
            case NntpListGroups: return s.ListGroups("127.0.0.1");
            case NntpNewGroups: return s.ListNewGroups("127.0.0.1");
            case NntpPost: return s.PostArticle("127.0.0.1", &article);
            case NntpArticleBody: return s.RetrieveBody("127.0.0.1", 5, nullptr);
            default: return s.RetrieveOverview("127.0.0.1", 1, 2, nullptr);
            }
        });
        EXPECT_EQ(trace, c.expected);
        // After a refused greeting the client still takes its leave. The server may read the QUIT
        // only after the socket has closed, hence the wait of up to five seconds.
        if (std::string(c.greeting).rfind("400", 0) == 0) {
            RunEventsUntil([&] { return server.Received() == "QUIT\r\n"; }, 5000);
            EXPECT_EQ(server.Received(), "QUIT\r\n");
        }
    }
}

// Every reply, cut into two reads at every byte, gives the trace it gives whole.
TEST_F(NntpSocketTest, RepliesSplitAtEveryByteGiveOneTrace)
{
    // The message tells the socket which reply it is reading, as it would while waiting for the
    // answer to that command.
    struct Case {
        const char* name;
        int operation;
        UINT message;
        std::string reply;
        Trace expected;
    };
    const std::vector<Case> cases = {
        {"greeting", NntpQuit, WM_NNTP_GREETING, "200 server ready\r\n", {"StateEnd(1, 0)", "StateEnd(1, 0)"}},
        {"refused greeting", NntpQuit, WM_NNTP_GREETING, "400 go away\r\n", {"OnServerReply(1, 400 go away)"}},
        {"GROUP", NntpGroupUpdate, WM_NNTP_GROUPREPLY, kGroupReply, {"OnGroupInfo", "StateEnd(5, 0)"}},
        {"GROUP refused",
         NntpGroupUpdate,
         WM_NNTP_GROUPREPLY,
         "411 no such group\r\n",
         {"OnServerReply(5, 411 no such group)"}},
        {"XOVER", NntpOverview, WM_NNTP_XOVERREPLY, kXoverReply, {"OnOverviewLine*", "StateEnd(20, 0)"}},
        {"XOVER empty", NntpOverview, WM_NNTP_XOVERREPLY, "224 none\r\n.\r\n", {"StateEnd(20, 0)"}},
        {"ARTICLE",
         NntpArticleBody,
         WM_NNTP_BODYREPLY,
         kBodyReply,
         {"OnArticleText", "StateEnd(3, 0)", "OnArticleBody(null)"}},
        {"ARTICLE empty",
         NntpArticleBody,
         WM_NNTP_BODYREPLY,
         "220 1 <1@x>\r\n.\r\n",
         {"OnArticleText", "StateEnd(3, 0)", "OnArticleBody(null)"}},
        {"LIST", NntpListGroups, WM_NNTP_LISTREPLY, kListReply, {"OnGroupList", "StateEnd(10, 0)"}},
        {"NEWGROUPS", NntpNewGroups, WM_NNTP_NEWGROUPSREPLY, kNewGroupsReply, {"OnNewGroups(text)", "StateEnd(11, 0)"}},
        {"POST accepted",
         NntpPost,
         WM_NNTP_POSTREPLY,
         "240 article posted\r\n",
         {"OnPostResult(240, null)", "StateEnd(14, 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends are included, so one of the two reads is empty at the first and the last cut.
        // The 18 bytes of "200 server ready" with its line end give 19 cuts.
        for (size_t cut = 0; cut <= c.reply.size(); ++cut) {
            CNNTPNewsSource group;
            group.SetGroup("alt.test");
            ITraceSink sink;
            {
                // On the stack and not self-deleting. The inner block destroys it before the trace
                // is compared, which is what adds the final OnSocketClosed.
                TAsyncNntpSocket socket(nullptr, &sink, 0);
                // No command is sent here, so the state that sending would have left behind is set
                // by hand.
                socket.m_nOperation = c.operation;
                socket.m_pGroup = &group;
                // The greeting is the one reply that comes before the socket counts as connected.
                socket.m_bConnected = c.message != WM_NNTP_GREETING;
                // XOVER asked for the group's articles 1 to 3.
                socket.m_nFirstArticle = 1;
                socket.m_nLastArticle = 3;
                socket.ProcessReply(c.message, c.reply.data(), int(cut));
                socket.ProcessReply(c.message, c.reply.data() + cut, int(c.reply.size() - cut));
                // Overview lines are handed over in turns, each started by a message. No events
                // run here, so the loop gives the turns itself until the sink is told of the end.
                while (socket.m_bContinuation && c.message == WM_NNTP_XOVERREPLY && !sink.ended)
                    socket.ProcessReply(WM_NNTP_XOVERMORE, "", 0);
            }
            Trace expected = c.expected;
            expected.push_back("OnSocketClosed");
            ASSERT_EQ(sink.trace, expected) << "cut at " << cut;
            // Compares the text, so the empty overview, which has the same message, is left out.
            if (c.message == WM_NNTP_XOVERREPLY && c.reply == kXoverReply) {
                ASSERT_EQ(sink.overviewLines.size(), 3u);
            }
            if (c.message == WM_NNTP_BODYREPLY && c.reply == kBodyReply) {
                ASSERT_EQ(sink.articleText, "\r\n\r\n.dotted line\r\nplain line\r\n");
            }
        }
    }
}

TEST_F(NntpSocketTest, RepliesArrivingInSmallPiecesOverTheSocket)
{
    CScriptedNntpServer server;
    Answers(server);
    // Sends 7 bytes at a time: the 20 bytes of the GROUP reply arrive as 7, 7 and 6, and the
    // overview lines are cut in the middle of fields.
    server.m_nPiece = 7;
    Map(server);
    CNNTPNewsSource group;
    group.SetGroup("alt.test");
    ITraceSink sink;
    EXPECT_EQ(RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 0, 0, &group); }),
              (Trace{"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)", "OnOverviewLine*", "StateEnd(20, 0)",
                     "OnSocketClosed"}));
    EXPECT_EQ(sink.overviewLines.size(), 3u);
}

TEST_F(NntpSocketTest, CommandsBeforeTheGreetingAndUnsafeGroupNames)
{
    // The socket never connects, so each command has to be turned down without anything being
    // sent.
    ITraceSink sink;
    TAsyncNntpSocket socket(nullptr, &sink, 0);
    EXPECT_EQ(socket.SendGroup(), NNTP_ERR_NOT_CONNECTED);
    EXPECT_EQ(socket.SendList(), NNTP_ERR_NOT_CONNECTED);
    EXPECT_EQ(socket.SendXover(), NNTP_ERR_NOT_CONNECTED);
    // SendGroup and SendList also tell the sink, while SendXover only returns the error.
    EXPECT_EQ(sink.trace, (Trace{"StateEnd(5, -20001)", "StateEnd(10, -20001)"}));
    // An empty server name and an empty article are turned down at the start with -1.
    EXPECT_EQ(socket.UpdateGroup("", nullptr), -1);
    CMsgHeader plain;
    EXPECT_EQ(socket.PostArticle("127.0.0.1", &plain), -1);

    for (const char* name : {"alt.test", "comp.lang.c++", "a+b"})
        EXPECT_TRUE(IsValidGroupName(name)) << name;
    // A line end inside a name would make the rest of it a command of its own, here QUIT. Blanks,
    // tabs, an at sign and bytes outside ASCII are refused as well.
    for (const char* name : {"", "alt test", "alt.test\r\nQUIT", "user@example.com", "caf\xe9", "tab\there"})
        EXPECT_FALSE(IsValidGroupName(name)) << name;
}

TEST(NntpText, PostText)
{
    CNNTPMsgHeader article;
    article.AddField("Subject", "x");
    // A lone line feed and a lone carriage return both become a full line end. That puts ".c" at
    // the start of a line, so it gets a second dot.
    article.SetBody("a\nb\r.c\r\n");
    EXPECT_EQ(BuildNntpPostText(article), "Subject: x\r\n\r\na\r\nb\r\n..c\r\n.\r\n");
}

TEST_F(NntpSocketTest, LongOverviewIsHandedOverInTurnsAndABusySocketDefersMessages)
{
    std::string reply = "224 overview follows\r\n";
    for (int i = 1; i <= 1000; ++i)
        reply += std::to_string(i) + "\tSubject " + std::to_string(i) + "\ta@b\tdate\t<" + std::to_string(i) +
                 "@x>\t\t10\t1\r\n";
    reply += ".\r\n";
    CScriptedNntpServer server;
    server.Answer("XOVER", reply);
    Map(server);
    ITraceSink sink;
    // With explicit numbers and no group the range is used as given.
    RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 1, 1000, nullptr); });
    ASSERT_EQ(sink.overviewLines.size(), 1000u);
    // The position 0 means that the line begins with 1000, so the last line is still last after
    // all the turns.
    EXPECT_EQ(sink.overviewLines[999].rfind("1000\t", 0), 0u);

    // A reply message that comes while a handler runs waits; it is not lost.
    ITraceSink quiet;
    TAsyncNntpSocket socket(nullptr, &quiet, 0);
    // Puts the socket in the middle of an overview: lines are waiting in the reader, and the range
    // of 1 to 10 lets article 7 through.
    socket.m_nOperation = NntpOverview;
    socket.m_nFirstArticle = 1;
    socket.m_nLastArticle = 10;
    socket.m_bContinuation = 1;
    // 12 is the full length: 9 bytes for the line with its end and 3 for the closing dot.
    socket.m_reader.Append("7\tSeven\r\n.\r\n", 12);
    // Stands for a handler that is still running, for instance one that has a message box open.
    socket.m_bBusy = 1;
    socket.PostMessage(WM_NNTP_XOVERMORE, 0, 0);
    // Long enough for the posted message to be delivered while the socket is busy, which must hand
    // over nothing.
    RunEventsFor(100);
    EXPECT_TRUE(quiet.overviewLines.empty());
    // No second message is posted, so the line can arrive only if the first one was kept.
    socket.m_bBusy = 0;
    EXPECT_TRUE(RunEventsUntil([&] { return quiet.ended; }));
    EXPECT_EQ(quiet.overviewLines, std::vector<std::string>{"7\tSeven"});
}

// Article numbers are read whole, however many digits they have; numbers
// beyond what a group keeps refuse the GROUP reply (nothing changes, no
// XOVER with a range made of cut numbers is sent); the highest number a
// group keeps is taken.
TEST_F(NntpSocketTest, GroupNumbersBeyondWhatAGroupKeepsAreRefused)
{
    // The refused replies have a count, a last number, or a first and last number that do not fit,
    // and negative ones. 2147483647 is one too high and 2147483646 just fits. Leading zeros do not
    // count against a number: twenty zeros and a 3 are read as 3.
    const struct {
        const char* reply;
        bool refused;
        const char* xover;  // the range asked for after it
    } cases[] = {
        {"211 99999999999999999999 1 5 alt.test\r\n", true, nullptr},
        {"211 5 1 18446744073709551615 alt.test\r\n", true, nullptr},
        {"211 5 2147483647 2147483647 alt.test\r\n", true, nullptr},
        {"211 -5 1 -1 alt.test\r\n", true, nullptr},
        {"211 3 2147483644 2147483646 alt.test\r\n", false, "XOVER 2147483644-2147483646\r\n"},
        {"211 000000000000000000003 1 3 alt.test\r\n", false, "XOVER 1-3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        CScriptedNntpServer server;
        server.Answer("GROUP", c.reply);
        server.Answer("XOVER", "224 none\r\n.\r\n");
        Map(server);
        // Starts with m_nLastAvailable at 0, so a refused reply that still changed the group would
        // be noticed.
        CNNTPNewsSource group;
        group.SetGroup("alt.test");
        ITraceSink sink;
        const Trace trace =
            RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 0, 0, &group); });
        if (c.refused) {
            // OnGroupInfo is not called, and the error is reported for the overview (20), the
            // operation that was asked for.
            EXPECT_EQ(trace, (Trace{"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)",
                                    "StateEnd(20, " + std::to_string(NNTP_ERR_NUMBERRANGE) + ")", "OnSocketClosed"}));
            EXPECT_EQ(group.m_nLastAvailable, 0);
            EXPECT_EQ(server.Received().find("XOVER"), std::string::npos);
        } else {
            EXPECT_EQ(trace.back(), "OnSocketClosed");
            // The server may note the command a little later than the client finishes, so this
            // waits instead of looking once.
            EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find(c.xover) != std::string::npos; }, 5000));
        }
    }
    EXPECT_FALSE(DescribeNntpResult(NNTP_ERR_NUMBERRANGE).IsEmpty());
    // A broken connection is told in words, never by the socket code's name.
    EXPECT_EQ(DescribeNntpResult(WSAECONNRESET), CString("The connection to the news server ended before the reply "
                                                         "was complete. The server broke off the connection."));
}

// Overview lines that cannot be read whole (NUL bytes, longer than any
// line) are left out and counted; the lines around them come through.
TEST_F(NntpSocketTest, OverviewLinesThatCannotBeReadAreLeftOut)
{
    std::string reply = "224 overview follows\r\n";
    int nGood = 0;
    for (int i = 1; i <= 50; ++i) {
        std::string line = std::to_string(i) + "\tSubject " + std::to_string(i) + "\ta@b\tdate\t<" + std::to_string(i) +
                           "@x>\t\t10\t1";
        if (i % 10 == 3)
            line.insert(line.find("Subject") + 3, 1, '\0');
        else if (i == 25)
            line += std::string(TAsyncNntpSocket::kOverviewLineLimit + 10, 'r');
        else
            ++nGood;
        reply += line + "\r\n";
    }
    reply += ".\r\n";
    CScriptedNntpServer server;
    server.Answer("XOVER", reply);
    Map(server);
    ITraceSink sink;
    RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 1, 50, nullptr); });
    EXPECT_EQ(int(sink.overviewLines.size()), nGood);
    EXPECT_EQ(sink.refusedLines, 50 - nGood);
    // In a spoiled line "Sub" would be found but "Subject" would not, so the two positions agree
    // only if no such line came through.
    for (const std::string& line : sink.overviewLines)
        EXPECT_EQ(line.find("Sub"), line.find("Subject"));
    // The entry before the last, because OnSocketClosed ends the trace. Lines left out do not make
    // the operation fail.
    EXPECT_EQ(sink.trace[sink.trace.size() - 2], "StateEnd(20, 0)");
}

// A server that closes in the middle of a reply, or sends a status line
// without end, ends the operation with a report instead of leaving it open.
TEST_F(NntpSocketTest, AReplyThatEndsEarlyOrNeverEndsIsReported)
{
    // As long as the line limit and without a line end, so the status line can never be completed.
    const std::string endless(TAsyncNntpSocket::kOverviewLineLimit, 'x');
    // The error is the result expected in StateEnd. Where close is false the connection stays
    // open, and the length limit alone has to end the operation.
    const struct {
        const char* name;
        const char* command;
        std::string reply;
        bool close;
        int operation;
        int error;
    } cases[] = {
        {"XOVER cut", "XOVER", "224 follows\r\n1\tOne\ta@b\td\t<1@x>\r\n", true, NntpOverview, WSAECONNRESET},
        {"ARTICLE cut", "ARTICLE", "220 1 <1@x>\r\nhalf an art", true, NntpArticleBody, WSAECONNRESET},
        {"LIST cut", "LIST", "215 list\r\nalt.test 3 1 y\r\n", true, NntpListGroups, WSAECONNRESET},
        {"status without end", "XOVER", endless, false, NntpOverview, NNTP_ERR_REPLYTOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedNntpServer server;
        server.Answer(c.command, c.reply);
        // The server hangs up after its answer to this command, before the closing dot has been
        // sent.
        if (c.close)
            server.m_closeAfter = c.command;
        Map(server);
        ITraceSink sink;
        const Trace trace = RunOperation(sink, [&](TAsyncNntpSocket& s) {
            switch (c.operation) {
            case NntpArticleBody: return s.RetrieveBody("127.0.0.1", 1, nullptr);
            case NntpListGroups: return s.ListGroups("127.0.0.1");
            default: return s.RetrieveOverview("127.0.0.1", 1, 5, nullptr);
            }
        });
        // Stops here on a shorter trace, since size() - 2 would wrap around and index far outside
        // it.
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[trace.size() - 2],
                  "StateEnd(" + std::to_string(c.operation) + ", " + std::to_string(c.error) + ")");
        // Each of these errors must also have words for the user.
        EXPECT_FALSE(DescribeNntpResult(c.error).IsEmpty());
    }
}

TEST(NntpText, ArticleNumbersAsTheServerWritesThem)
{
    // The rest shows where the parser leaves the pointer. Blanks before a number are skipped, and
    // a number that is too large is still read to its last digit, so only the "x" remains of the
    // longest one. A minus sign is no digit, and the pointer stays on it.
    const struct {
        const char* text;
        BOOL fits;
        LONG value;
        const char* rest;
    } cases[] = {
        {"0", TRUE, 0, ""},
        {" 42 next", TRUE, 42, " next"},
        {"2147483646", TRUE, 2147483646, ""},
        {"2147483647", FALSE, 0, ""},
        {"9223372036854775807", FALSE, 0, ""},
        {"340282366920938463463374607431768211456x", FALSE, 0, "x"},
        {"-1", FALSE, 0, "-1"},
        {"", FALSE, 0, ""},
    };
    for (const auto& c : cases) {
        const char* p = c.text;
        // A value that no case expects, so a result of 0 proves that the parser wrote it even when
        // it refused the number.
        LONG n = -7;
        EXPECT_EQ(ParseNntpNumber(p, kMaxArticleNumber, n), c.fits) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
        EXPECT_STREQ(p, c.rest) << c.text;
    }
}

// An update that finds nothing new asks for nothing: the first article
// wanted lies past the group's last (or the group is empty), so no XOVER
// with its first above its last goes out, and the operation ends well.
TEST_F(NntpSocketTest, NothingNewAsksForNoOverview)
{
    for (const char* reply : {"211 10 1 10 alt.test\r\n", "211 0 0 0 alt.test\r\n"}) {
        SCOPED_TRACE(reply);
        CScriptedNntpServer server;
        server.Answer("GROUP", reply);
        server.Answer("XOVER", "224 none\r\n.\r\n");
        Map(server);
        CNNTPNewsSource group;
        group.SetGroup("alt.test");
        ITraceSink sink;
        // Asks from article 11 up to the group's last, which the 0 stands for. The group ends at
        // 10 or is empty, so nothing is left to fetch.
        const Trace trace =
            RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 11, 0, &group); });
        // The closing StateEnd has the result 0: finding nothing new is a success.
        EXPECT_EQ(trace, (Trace{"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)", "StateEnd(20, 0)", "OnSocketClosed"}));
        // GROUP must have been sent, for only its reply tells that there is nothing new.
        EXPECT_NE(server.Received().find("GROUP alt.test"), std::string::npos) << server.Received();
        EXPECT_EQ(server.Received().find("XOVER"), std::string::npos) << server.Received();
    }
}

// Overview lines are taken only for the articles asked for, each once:
// numbers 0, negative, below the first or above the last asked, repeated
// or out of order are left out and counted.
TEST_F(NntpSocketTest, OnlyTheArticlesAskedForAreTaken)
{
    const auto line = [](const std::string& n) {
        return n + "\tSubject " + n + "\ta@b\tdate\t<" + n + "@x>\t\t10\t1\r\n";
    };
    // With 5 to 10 asked for, 0, -3 and 4 lie below the range, 11 and 2147483647 above it, and 9x
    // is no number. The second 5 repeats, and 6 comes after 7. That makes eight refused and 5, 7,
    // 8 and 10 taken. The 10 still counts after the refused 11, so a refused line does not move
    // the mark for the order.
    const std::string reply = "224 overview follows\r\n" + line("0") + line("-3") + line("4") + line("5") + line("5") +
                              line("7") + line("6") + line("8") + line("11") + line("2147483647") + line("9x") +
                              line("10") + ".\r\n";
    CScriptedNntpServer server;
    server.Answer("GROUP", "211 6 5 10 alt.test\r\n");
    server.Answer("XOVER", reply);
    Map(server);
    CNNTPNewsSource group;
    group.SetGroup("alt.test");
    ITraceSink sink;
    const Trace trace =
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 5, 0, &group); });
    EXPECT_NE(server.Received().find("XOVER 5-10\r\n"), std::string::npos) << server.Received();
    std::vector<std::string> numbers;
    for (const std::string& taken : sink.overviewLines)
        numbers.push_back(taken.substr(0, taken.find('\t')));
    EXPECT_EQ(numbers, (std::vector<std::string>{"5", "7", "8", "10"}));
    EXPECT_EQ(sink.refusedLines, 8);
    EXPECT_EQ(trace[trace.size() - 2], "StateEnd(20, 0)");
}
