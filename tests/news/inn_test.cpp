// The NNTP client against INN: a private server started from a configuration
// written into a temporary directory, on a free loopback port that port 119
// is mapped to, and shut down at the end.
#include "browser/htmldocument.h"
#include "browser/memorycatch.h"
#include "html/element.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "net/asynctask.h"
#include "news/newsservers.h"
#include "news/newswiring.h"
#include "news/nntpheader.h"
#include "news/nntpsock.h"
#include "newsjobview.h"
#include "nntptest.h"
#include "support/testports.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "resources/resources.h"
#include "support/bytes.h"
#include "support/loopback.h"
#include "support/paths.h"
#include "support/pump.h"
#include "support/scenedirs.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

#include "innserver.h"

namespace {
using namespace inntest;

// Articles fed to alt.velnaro before the first test. As the group starts empty they get the
// numbers 1 to 20, and a higher number means a posted article.
constexpr int kArticles = 20;

// Answers with a time the test chooses, from which ListNewGroups then asks the server.
class CSinceHost : public INntpNewsHost {
public:
    int64_t m_nSince = 0;
    BOOL GetLastCheckTime(const char*, int64_t& nTime) override
    {
        nTime = m_nSince;
        return TRUE;
    }
};

// One server serves the whole suite, so groups and articles made by one test are still there for
// the next. Checks on shared state therefore use lower bounds or look for names instead of fixing
// totals.
class InnTest : public ::testing::Test {
protected:
    // A failure here is only recorded in s_ready and s_why; SetUp then fails each test with that
    // reason.
    static void SetUpTestSuite()
    {
        s_server = new InnServer;
        s_ready = s_server->Start(s_why);
        if (!s_ready)
            return;
        s_ready = s_server->NewGroup("alt.velnaro");
        std::string batch;
        for (int i = 1; i <= kArticles; ++i) {
            // Article 1 has lines that begin with one and with two dots, which NNTP doubles on the
            // wire. The others carry "text N", so a test can tell which body it received.
            const std::string body = i == 1 ? ".dot line\n..two dots\nplain\n" : "text " + std::to_string(i) + "\n";
            const std::string a =
                Article("a" + std::to_string(i) + "@velnaro.test", "alt.velnaro", "Article " + std::to_string(i), body);
            // An rnews batch announces each article's length in bytes and has no other separator,
            // so the count must cover exactly the headers, the blank line and the body.
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        }
        if (s_ready)
            s_ready = s_server->Feed(batch);
        if (!s_ready)
            s_why = "INN did not take the group or the articles";
    }
    static void TearDownTestSuite()
    {
        // Runs after a failed start as well: Stop skips what was never started and removes the
        // directory if one was made.
        s_server->Stop();
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_why;
        // The client connects to port 119, and the map sends it to the port this server listens
        // on.
        SetTestPortMap(119, s_server->Port());
    }
    void TearDown() override
    {
        ClearTestPortMaps();
        // Takes away the host a test may have set, so the next test starts without it.
        SetNntpNewsHost(nullptr);
    }
    // Starts one operation on a new socket and pumps events until the sink has seen the close. The
    // operation must return 0, which means it was started; its outcome comes later through the
    // sink. The result is the list of callbacks in the order they arrived.
    template <class Start> static std::vector<std::string> RunOperation(ITraceSink& sink, Start start)
    {
        auto* pSocket = new TAsyncNntpSocket(nullptr, &sink, 1);
        EXPECT_EQ(start(*pSocket), 0);
        EXPECT_TRUE(RunEventsUntil([&] { return sink.closed; }));
        return sink.trace;
    }
    // Asks the server for the group and returns its highest article number, so a caller can see
    // when a new article has been filed.
    static LONG LastArticle()
    {
        CNNTPNewsSource group;
        group.SetGroup("alt.velnaro");
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.UpdateGroup("127.0.0.1", &group); });
        return group.m_nLastAvailable;
    }

    static InnServer* s_server;
    static bool s_ready;
    static std::string s_why;
};
InnServer* InnTest::s_server = nullptr;
bool InnTest::s_ready = false;
std::string InnTest::s_why;

}  // namespace

TEST_F(InnTest, GroupAndOverviewGiveOneLinePerArticle)
{
    CNNTPNewsSource group;
    group.SetGroup("alt.velnaro");
    ITraceSink sink;
    const auto trace =
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveOverview("127.0.0.1", 0, 0, &group); });
    // State 1 begins and ends inside state 20, and the second number of StateEnd is the error
    // code, 0 for success. The run of overview lines appears as a single entry; the lines
    // themselves are in overviewLines.
    EXPECT_EQ(trace, (std::vector<std::string>{"OnStatus(20)", "OnStatus(1)", "StateEnd(1, 0)", "OnOverviewLine*",
                                               "StateEnd(20, 0)", "OnSocketClosed"}));
    // Both ends count, hence the + 1: articles 1 to 20 give 20. A posted article may add to that.
    EXPECT_GE(group.m_nLastAvailable - group.m_nFirstAvailable + 1, kArticles);
    ASSERT_GE(sink.overviewLines.size(), size_t(kArticles));
    // An overview line starts with the article number and the subject, separated by tabs.
    EXPECT_EQ(sink.overviewLines[0].rfind("1\tArticle 1\t", 0), 0u) << sink.overviewLines[0];
}

TEST_F(InnTest, ListThenNewGroupsAfterANewGroup)
{
    {
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListGroups("127.0.0.1"); });
        EXPECT_EQ(sink.trace.back(), "OnSocketClosed");
        // The line break before the name and the blank after it make this match the whole name;
        // alt.velnaro.threads wouldn't count.
        EXPECT_NE(sink.groupList.find("\r\nalt.velnaro "), std::string::npos) << sink.groupList;
        EXPECT_EQ(sink.groupList.find("alt.fresh"), std::string::npos);
    }
    // The last check lies after the older group was made and before the new one.
    CSinceHost host;
    // NEWGROUPS works in whole seconds. If the clock reads T, the check time is T + 1, later than
    // the creation of alt.velnaro, and after the wait of 1.1 seconds alt.fresh is made at T + 1 or
    // later. Without the wait it could fall before the check time and be left out.
    host.m_nSince = int64_t(std::time(nullptr)) + 1;
    RunEventsFor(1100);
    SetNntpNewsHost(&host);
    ASSERT_TRUE(s_server->NewGroup("alt.fresh"));
    ITraceSink sink;
    const auto trace = RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListNewGroups("127.0.0.1"); });
    EXPECT_EQ(trace, (std::vector<std::string>{"OnStatus(11)", "OnStatus(1)", "StateEnd(1, 0)", "OnNewGroups(text)",
                                               "StateEnd(11, 0)", "OnSocketClosed"}));
    EXPECT_NE(sink.newGroups.find("\r\nalt.fresh "), std::string::npos) << sink.newGroups;
    EXPECT_EQ(sink.newGroups.find("alt.velnaro"), std::string::npos) << sink.newGroups;
}

TEST_F(InnTest, BodyShowsLinesStartingWithADotOnce)
{
    CNNTPNewsSource group;
    group.SetGroup("alt.velnaro");
    ITraceSink sink;
    RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveBody("127.0.0.1", 1, &group); });
    // On the wire the first line is "..dot line" and the second "...two dots"; the client takes
    // one dot off each. The text handed to the sink starts with two line ends before the body.
    EXPECT_EQ(sink.articleText, "\r\n\r\n.dot line\r\n..two dots\r\nplain\r\n");
}

// With the news reading window open, a body streams into its page through
// the message converter; the next article's body replaces that page.
TEST_F(InnTest, BodiesShowAsPagesOfTheNewsReadingWindow)
{
    RegisterVelnaroResources();
    RegisterMessageWindows();
    SetNntpNewsHost(&NewsServerCheckHost());
    CMailBodyFrame* pReader = GetNewsReaderFrame();
    ASSERT_NE(pReader, nullptr);
    CHtmlDocument* pDocument = NewsArticleDocument();
    ASSERT_NE(pDocument, nullptr);
    CNNTPNewsSource group;
    group.SetGroup("alt.velnaro");
    // Fetches one body into the open window and returns the page as source and as plain text.
    auto show = [&](LONG nArticle) {
        ITraceSink sink;
        // The closed socket only means that the text has arrived. The page is complete when no
        // TBrowserCatch is left, so a second wait follows before the text is read.
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveBody("127.0.0.1", nArticle, &group); });
        // The page is read by the live-object queue, which the program steps when idle.
        EXPECT_TRUE(RunEventsUntil([] {
            PollNextTask();
            return TBrowserCatch::GetLiveCount() == 0;
        }));
        std::string source, text;
        pDocument->GetText(RTF_SOURCE, source);
        pDocument->GetText(RTF_PLAIN, text);
        return std::pair{source, text};
    };
    const auto [source, text] = show(1);
    // The converter puts the body into a preformatted block, so the line ends of the article
    // survive in the source.
    EXPECT_EQ(source.rfind("<PRE WRAP>", 0), 0u) << source;
    EXPECT_NE(source.find(".dot line\r\n..two dots\r\nplain\r\n"), std::string::npos) << source;
    EXPECT_NE(text.find("plain"), std::string::npos) << text;
    const auto [source2, text2] = show(2);
    EXPECT_NE(source2.find("text 2"), std::string::npos) << source2;
    EXPECT_EQ(source2.find("dot line"), std::string::npos) << "the page of the article before is gone";
    pReader->DestroyWindow();
    // With the window gone, no buffer of either page may remain.
    EXPECT_EQ(CMemoryBuffer::GetLiveCount(), 0);
}

TEST_F(InnTest, PostedDotLineComesBackWholeAndABadArticleGets441)
{
    CNNTPMsgHeader article;
    article.AddField("Path", "must.not.be.sent");
    article.AddField("From", "Poster <poster@example.com>");
    article.AddField("Newsgroups", "alt.velnaro");
    article.AddField("Subject", "Posted with a dot line");
    // A line holding only a dot ends a POST, so the client has to send it as "..", and ".leading
    // dot" as "..leading dot". Without the doubling the article would stop after "before".
    article.SetBody("before\r\n.\r\n.leading dot\r\nafter\r\n");
    {
        ITraceSink sink;
        const auto trace =
            RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.PostArticle("127.0.0.1", &article); });
        // 240 is the server's reply that it took the article.
        EXPECT_EQ(trace, (std::vector<std::string>{"OnStatus(14)", "OnStatus(1)", "StateEnd(1, 0)",
                                                   "OnPostResult(240, null)", "StateEnd(14, 0)", "OnSocketClosed"}));
    }
    // The server may file a posted article a little after it has accepted it, so the number is
    // asked for again, up to 100 times with 50 ms between. Starting at 0 makes sure that it is
    // asked at least once.
    LONG nLast = 0;
    for (int i = 0; i < 100 && nLast <= kArticles; ++i) {
        nLast = LastArticle();
        if (nLast <= kArticles)
            RunEventsFor(50);
    }
    ASSERT_GT(nLast, kArticles);
    {
        CNNTPNewsSource group;
        group.SetGroup("alt.velnaro");
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.RetrieveBody("127.0.0.1", nLast, &group); });
        // The whole body is back, including the lone dot and the line after it, which shows that
        // the doubling on sending and the removal on receiving match.
        EXPECT_EQ(sink.articleText, "\r\n\r\nbefore\r\n.\r\n.leading dot\r\nafter\r\n");
    }
    // Without From and Newsgroups the server refuses the article with 441, and that code must
    // reach both the post result and the end of the state.
    CNNTPMsgHeader bad;
    bad.AddField("Subject", "No sender and no group");
    bad.SetBody("text\r\n");
    ITraceSink sink;
    const auto trace = RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.PostArticle("127.0.0.1", &bad); });
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace[3].rfind("OnPostResult(441, 441 ", 0), 0u) << trace[3];
    EXPECT_EQ(trace[4], "StateEnd(14, 441)");
}

namespace {

// The server's groups as a browsing window stores them.
class CListWindow : public IGroupListWindow {
public:
    CString GetServerName() override { return "127.0.0.1"; }
    CTime GetRequestTime() override { return m_requestTime; }
    CString GetNewsgroupText() override { return CString(); }
    void SetChosenNewsgroup(const char*) override {}
    int RunNewsgroupsDialog(const CStringArray&, CString&) override { return IDCANCEL; }
    // Set just before each listing. StoreGroupList takes it over as the record's last check when
    // the reply brings groups.
    CTime m_requestTime;
};

// Counts the matches instead of stopping at the first, so a group stored twice would give 2.
int CountGroups(const CNewsServerInfo& record, const char* pszGroup)
{
    int n = 0;
    for (int i = 0; i < record.GetGroupCount(); ++i)
        n += CString(record.GetGroup(i)->GetGroup()) == pszGroup ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(InnTest, GroupListsAreStoredAndOnlyNewGroupsAddedLater)
{
    TempDir dir;
    CTestSceneDirs dirs;
    dirs.base = CString((dir.path() + "/").c_str());
    // Drops a database loaded earlier, so that the next access works with the temporary directory.
    ReleaseNewsServersDatabase();
    // NEWGROUPS asks from the time the database holds.
    SetNntpNewsHost(&NewsServerCheckHost());
    CListWindow window;
    {
        // Taken before the request: a group made while the list is on its way is then newer than
        // the stored check, and the next NEWGROUPS still reports it.
        window.m_requestTime = CTime::GetCurrentTime();
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListGroups("127.0.0.1"); });
        // 215 is the reply code of a full list, 231 that of new groups; the code tells
        // StoreGroupList which of the two it gets.
        StoreGroupList(window, 215, sink.groupList.c_str());
    }
    CNewsServerInfo* pRecord = GetNewsServersDatabase()->FindServerInfo("127.0.0.1");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(CountGroups(*pRecord, "alt.velnaro"), 1);
    EXPECT_EQ(pRecord->m_lastCheck, window.m_requestTime);
    // The server also holds its own groups and those of other tests, so later checks compare with
    // this count instead of a fixed number.
    const int nListed = pRecord->GetGroupCount();
    // Storing the list has already saved the database.
    EXPECT_FALSE(GetNewsServersDatabase()->IsModified());

    // The waits on both sides of the new group put its creation into a later second than the
    // stored check and into an earlier one than the next request. The first makes this NEWGROUPS
    // report it, the second keeps it out of the one after.
    RunEventsFor(1100);
    ASSERT_TRUE(s_server->NewGroup("alt.later"));
    RunEventsFor(1100);
    {
        window.m_requestTime = CTime::GetCurrentTime();
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListNewGroups("127.0.0.1"); });
        EXPECT_NE(sink.newGroups.find("alt.later"), std::string::npos) << sink.newGroups;
        StoreGroupList(window, 231, sink.newGroups.c_str());
    }
    EXPECT_EQ(pRecord->GetGroupCount(), nListed + 1);
    EXPECT_EQ(CountGroups(*pRecord, "alt.later"), 1);
    EXPECT_EQ(pRecord->m_lastCheck, window.m_requestTime);
    const std::string saved = testbytes::ReadBytes(dir / "newssrvr.dat");

    // Nothing made since: nothing changes and nothing is written.
    RunEventsFor(1100);
    const CTime checked = pRecord->m_lastCheck;
    {
        window.m_requestTime = CTime::GetCurrentTime();
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.ListNewGroups("127.0.0.1"); });
        // The reply is the status line with no group after it.
        EXPECT_EQ(sink.newGroups.rfind("231", 0), 0u) << sink.newGroups;
        StoreGroupList(window, 231, sink.newGroups.c_str());
    }
    EXPECT_EQ(pRecord->GetGroupCount(), nListed + 1);
    // An empty reply leaves the old check time in place, although the request was made later.
    EXPECT_EQ(pRecord->m_lastCheck, checked);
    EXPECT_EQ(testbytes::ReadBytes(dir / "newssrvr.dat"), saved);
    ReleaseNewsServersDatabase();
}

namespace {

// The outline's rows as "level text", groups with {articles/unread} and a
// series with its total and the parts seen.
std::vector<std::string> DumpOutline(const CNewsOutline& outline)
{
    std::vector<std::string> out;
    // Row 0 belongs to the news source, so the dump starts at the first row below it.
    for (int i = 1; i < outline.Rows().GetCount(); ++i) {
        std::string s = std::to_string(outline.Rows().GetLevel(i)) + " " + outline.Rows().GetText(i).c_str();
        if (auto* g = DYNAMIC_DOWNCAST(CNewsArticleGroup, outline.GetRowObject(i))) {
            s += " {" + std::to_string(g->m_nArticles) + "/" + std::to_string(g->m_nUnread);
            if (g->m_bSeries)
                s += " series " + std::to_string(g->m_nTotalParts) + " " + std::to_string(g->m_nPartsSeen);
            s += "}";
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace

// The batch threaded_batch.py writes: 35 topics of five articles given out
// round by round, a five-part series and 20 lone articles.
TEST_F(InnTest, UpdatingAGroupOfThreadedArticlesBuildsTheOutline)
{
    RegisterVelnaroResources();
    // A group of its own lets this test check exact totals, which the posted article in
    // alt.velnaro would disturb.
    const std::string group = "alt.velnaro.threads";
    ASSERT_TRUE(s_server->NewGroup(group));
    QProcess python;
    python.start("python3", {QString::fromStdString(testpaths::SourceDir() + "/tests/news/threaded_batch.py"),
                             QString::fromStdString(group)});
    ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    ASSERT_TRUE(s_server->Feed(python.readAllStandardOutput().toStdString()));
    // The server files the batch on its own time.
    for (int i = 0; i < 100; ++i) {
        CNNTPNewsSource probe;
        probe.SetGroup(group.c_str());
        ITraceSink sink;
        RunOperation(sink, [&](TAsyncNntpSocket& s) { return s.UpdateGroup("127.0.0.1", &probe); });
        // 35 topics of 5, the series of 5 and the 20 lone articles make 175 + 5 + 20 = 200.
        // Starting the job earlier could find only part of the batch.
        if (probe.m_nLastAvailable >= 200)
            break;
        RunEventsFor(50);
    }

    CNNTPNewsSource source;
    source.SetName("Threads");
    source.SetLocation("127.0.0.1");
    source.SetGroup(group.c_str());
    CTestJobView view;
    view.outline.AddSourceRow(&source);
    // GROUP, then on a second connection GROUP and XOVER.
    view.StartJob({&source})->UpdateGroup("127.0.0.1", &source);
    // The first close only ends the group request; the headers are in when the second connection
    // has closed too.
    ASSERT_TRUE(RunEventsUntil([&] { return view.closed == 2 && view.connections.empty(); }, 60000));

    std::vector<std::string> expected;
    // Each topic gives six rows: the group at level 1 and its five articles below, with levels
    // that follow the replies. The first article is at 2, its two answers at 3, an answer to one
    // of those at 4, and a second article without a parent at 2 again.
    for (int k = 0; k < 35; ++k) {
        const std::string topic = "Topic " + std::to_string(k);
        expected.insert(expected.end(), {"1 Re: " + topic + " {5/5}", "2 " + topic, "3 Re: " + topic, "4 Re: " + topic,
                                         "3 Re: " + topic, "2 " + topic});
    }
    // The part marks are left out of the group's title, and {5/5 series 5 5} reads as five
    // articles, five unread, five parts in all and five seen.
    expected.push_back("1 Holiday lake.jpg {5/5 series 5 5}");
    for (int p = 1; p <= 5; ++p)
        expected.push_back("2 Holiday [" + std::to_string(p) + "/5] lake.jpg");
    for (int i = 0; i < 20; ++i)
        expected.push_back("1 Lone " + std::to_string(i));
    EXPECT_EQ(DumpOutline(view.outline), expected);
    EXPECT_EQ(source.GetArticleCount(), 200);
    EXPECT_EQ(source.m_nUnread, 200);
    EXPECT_EQ(source.m_nLastRetrieved, 200);
    // One step of progress for each article, and the busy count is back at 0.
    EXPECT_EQ(view.steps, 200);
    EXPECT_EQ(view.busy, 0);
    ASSERT_FALSE(view.status.empty());
    EXPECT_EQ(view.status.back(), "Finished retrieving article headers");
    // Row 1 is the group of Topic 0 and row 2 its first article, whose second column shows the
    // poster.
    EXPECT_STREQ(view.outline.Rows().GetText(2, 1), "Poster 1");
}
