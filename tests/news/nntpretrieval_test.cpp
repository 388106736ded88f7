// The news view's NNTP job: overview lines into headers and rows, the status
// texts, the error and posting boxes, and article bodies, first called
// directly and then through a scripted server.
#include "news/nntpheader.h"
#include "newsjobview.h"
#include "nntptest.h"
#include "support/testports.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a view whose outline already holds one news source in row 0, so the first
// article goes to row 1. The jobs are made by the tests, which call the handlers directly or let a
// socket do it.
class NntpRetrievalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_source.SetName("Test");
        m_source.SetLocation("news.test");
        m_source.SetGroup("alt.test");
        // The status texts quote this number as the last article to come.
        m_source.m_nLastAvailable = 20;
        m_view.outline.AddSourceRow(&m_source);
    }
    CNNTPNewsSource m_source;  // outlives the view's outline
    CTestJobView m_view;
};

}  // namespace

TEST_F(NntpRetrievalTest, OverviewLinesBecomeHeadersUnlessTheAuthorIsBlocked)
{
    // One entry in lower case, one in upper case and one without an at sign, for the three ways
    // the author is compared in the cases below.
    m_view.neverDownload.Add("first@spam.test");
    m_view.neverDownload.Add("BOB@spam.test");
    m_view.neverDownload.Add("nobody");
    const std::string longSubject(3000, 's');
    struct Case {
        std::string line;
        bool added;
        LONG number;
        std::string subject, references, lastReference, author;
    } cases[] = {
        {"5\tHello\tAnn Smith <ann@ok.test>\tDate 5\t<a5@x>\t<r1@x> <r2@x>\t1234\t10", true, 5, "Hello",
         "<r1@x> <r2@x>", "<r2@x>", "Ann Smith"},
        // Empty references stay empty: the byte count is not taken for them.
        {"6\tNo references\tann@ok.test\tDate 6\t<a6@x>\t\t999\t5", true, 6, "No references", "", "", "ann@ok.test"},
        // Compared by the address in the angle brackets, case ignored.
        {"7\tSpam\tBob <bob@spam.test>\tDate\t<a7@x>\t\t1\t1", false, 0, "", "", "", ""},
        // The list's first entry counts too.
        {"8\tFirst\tfirst@spam.test (First Spammer)\tDate\t<a8@x>\t\t1\t1", false, 0, "", "", "", ""},
        // Without an at sign the whole text is compared.
        {"9\tWhole\tnobody\tDate\t<a9@x>\t\t1\t1", false, 0, "", "", "", ""},
        {"10\tNear miss\tnobody here <x@ok.test>\tDate\t<a10@x>\t\t1\t1", true, 10, "Near miss", "", "", "nobody here"},
        // Blanks at the start of a field are skipped.
        {"  11\t   Leading blanks\tann@ok.test\tDate\t <a11@x>\t\t1\t1", true, 11, "Leading blanks", "", "",
         "ann@ok.test"},
        // A field of any length is kept whole.
        {"12\t" + longSubject + "\tann@ok.test\tDate\t<a12@x>", true, 12, longSubject, "", "", "ann@ok.test"},
    };
    // No socket is started: the test plays its part by calling the handlers, and deletes the job
    // itself.
    auto* pJob = new TNntpRetrieval(&m_view, {&m_source});
    int nAdded = 0;
    for (const Case& c : cases) {
        pJob->OnOverviewLine(c.line.c_str());
        // The count may rise by one for an accepted line and must stand still for a blocked one. A
        // mismatch stops the test, since the later checks build on nAdded.
        ASSERT_EQ(m_source.GetArticleCount(), nAdded + (c.added ? 1 : 0)) << c.line.substr(0, 60);
        if (!c.added)
            continue;
        ++nAdded;
        EXPECT_EQ(m_source.m_nLastRetrieved, c.number);
        // Each accepted subject is different, so no article joins a thread and the newest is the
        // last row.
        const int nRow = m_view.outline.Rows().GetCount() - 1;
        auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_view.outline.GetRowObject(nRow));
        ASSERT_TRUE(pHeader);
        EXPECT_EQ(pHeader->m_nArticleNumber, c.number);
        EXPECT_EQ(std::string(pHeader->GetField("Subject")), c.subject);
        EXPECT_EQ(std::string(pHeader->GetField("References")), c.references);
        EXPECT_EQ(std::string(pHeader->m_strLastReference), c.lastReference);
        // Path and Newsgroups are not in the overview line; they are filled in from the source.
        EXPECT_STREQ(pHeader->GetField("Path"), "news.test");
        EXPECT_STREQ(pHeader->GetField("Newsgroups"), "alt.test");
        EXPECT_STREQ(pHeader->m_strNewsgroup, "alt.test");
        EXPECT_EQ(pHeader->m_bRead, 0);
        // Column 1 shows the name where the author has one, such as Ann Smith, and otherwise the
        // address.
        EXPECT_EQ(std::string(m_view.outline.Rows().GetText(nRow, 1)), c.author);
    }
    EXPECT_EQ(m_source.m_nFirstRetrieved, 5);
    EXPECT_EQ(m_source.m_nUnread, nAdded);
    // The first article is told at once, the last when the overview ends;
    // the progress bar has a step for every article.
    EXPECT_EQ(m_view.status.front(), "Article 5 added, last article will be 20.");
    // The end of the overview brings out the article text still held back and then adds the
    // closing text, so the last article's text is the one before the last.
    pJob->StateEnd(NntpOverview, 0);
    EXPECT_EQ(m_view.steps, nAdded);
    EXPECT_EQ(m_view.status[m_view.status.size() - 2], "Article 12 added, last article will be 20.");
    delete pJob;
}

// Lines that do not begin with an article number a group can keep are no
// overview lines: refused, nothing added, and the count told at the end.
TEST_F(NntpRetrievalTest, LinesWithoutAnArticleNumberAreRefused)
{
    // The job answers nonzero for a refused line but leaves the counting to its caller.
    auto* pJob = new TNntpRetrieval(&m_view, {&m_source});
    const char* const refused[] = {
        "\tNo number\ta@b\tDate\t<n1@x>",
        "abc\tLetters\ta@b\tDate\t<n2@x>",
        "0\tZero\ta@b\tDate\t<n3@x>",
        "-5\tNegative\ta@b\tDate\t<n4@x>",
        "2147483648\tToo big\ta@b\tDate\t<n5@x>",
        "18446744073709551616\tWay too big\ta@b\tDate\t<n6@x>",
        "7x\tTrailing\ta@b\tDate\t<n7@x>",
        "",
    };
    for (const char* line : refused)
        EXPECT_NE(pJob->OnOverviewLine(line), 0) << line;
    // 2147483646 is the highest number accepted, one below the largest LONG; 2147483648 in the
    // list above is already refused.
    EXPECT_EQ(pJob->OnOverviewLine("2147483646\tLargest\ta@b\tDate\t<n8@x>"), 0);
    EXPECT_EQ(m_source.GetArticleCount(), 1);
    EXPECT_EQ(m_source.m_nLastRetrieved, 2147483646);
    // The count has to arrive before StateEnd, which puts it into the closing text.
    pJob->OnRefusedLines(NntpOverview, int(std::size(refused)));
    pJob->StateEnd(NntpOverview, 0);
    EXPECT_EQ(m_view.status.back(), "Finished retrieving article headers; 8 lines the server sent could not be read "
                                    "or named no article asked for, and were left out.");
    delete pJob;
}

// The status line follows a long overview a few times a second, not at
// every line; the progress bar still gets every step.
TEST_F(NntpRetrievalTest, StatusTextAtMostAFewTimesASecond)
{
    // The same number as the loop's last article, so the final text reads 20000 of 20000.
    m_source.m_nLastAvailable = 20000;
    auto* pJob = new TNntpRetrieval(&m_view, {&m_source});
    // The bound on the texts comes from the time really spent, so a slow machine is allowed more
    // of them. If the loop takes two intervals and a bit, 3 + 2 = 5 texts are the most that may
    // appear.
    const DWORD dwStart = GetTickCount();
    for (int i = 1; i <= 20000; ++i) {
        const std::string line = std::to_string(i) + "\tSubject " + std::to_string(i) + "\ta@b\tDate\t<" +
                                 std::to_string(i) + "@x>\t\t10\t1";
        pJob->OnOverviewLine(line.c_str());
    }
    // Unsigned subtraction gives the right span even if the tick counter wraps during the loop.
    const DWORD dwElapsed = GetTickCount() - dwStart;
    pJob->StateEnd(NntpOverview, 0);
    EXPECT_EQ(m_view.steps, 20000);
    // One text at the start, one per interval, the last one and the end.
    EXPECT_LE(m_view.status.size(), 3 + dwElapsed / TNntpRetrieval::kStatusIntervalMs);
    // The closing text comes last, so the last article's text stands just before it, however many
    // were skipped.
    EXPECT_EQ(m_view.status[m_view.status.size() - 2], "Article 20000 added, last article will be 20000.");
    delete pJob;
}

TEST_F(NntpRetrievalTest, StatusTextsOfTheSteps)
{
    auto* pJob = new TNntpRetrieval(&m_view, {&m_source});
    // Every step begins under the wait cursor; only connecting has a text.
    for (int nStep :
         {NntpArticleBody, NntpGroupUpdate, NntpListGroups, NntpNewGroups, NntpPost, NntpOverview, NntpConnect}) {
        // Set back to the arrow each time; otherwise a step that leaves the cursor alone would
        // pass on the wait cursor of the step before.
        SetCursor(LoadStandardCursor(IDC_ARROW));
        pJob->OnStatus(nStep);
        EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_WAIT)) << nStep;
    }
    // The second argument is the result: 0 reports the connection as made, anything else as
    // failed.
    pJob->StateEnd(NntpConnect, 0);
    pJob->StateEnd(NntpConnect, 10061);
    // Set by hand so that the end of the overview has something to clear.
    m_view.busy = 1;
    pJob->StateEnd(NntpOverview, 0);
    EXPECT_EQ(m_view.status,
              (std::vector<std::string>{"Connecting to news.test news server...", "Connected to news server.",
                                        "Unable to connect to news server.", "Finished retrieving article headers"}));
    EXPECT_EQ(m_view.busy, 0);
    EXPECT_EQ(m_view.ranges, (std::vector<int>{0}));
    delete pJob;
}

TEST_F(NntpRetrievalTest, TheErrorBoxNamesTheServerAndTheStep)
{
    // The header needs a row in the outline before the replies come, because the box appears only
    // for an item that has one. It is handed to the outline and not deleted here.
    CNNTPMsgHeader* pHeader = new CNNTPMsgHeader;
    pHeader->SetField("Subject", "An article");
    pHeader->SetField("Message-ID", "<a@x>");
    pHeader->m_strMessageId = "<a@x>";
    pHeader->SetField("Path", "news.test");
    pHeader->m_strNewsgroup = "alt.test";
    ASSERT_EQ(m_view.outline.InsertArticle(pHeader, 1), 1);
    // Pairs an operation with the words the box uses for it. NntpOverview and NntpPost share one
    // wording.
    struct Case {
        int operation;
        const char* during;
    } cases[] = {
        {NntpConnect, "connection"},           {NntpArticleBody, "retieval of the message body"},
        {NntpGroupUpdate, "the group update"}, {NntpListGroups, "newsgroup listing"},
        {NntpQuit, "the quit process"},        {NntpOverview, "data transfer"},
        {NntpPost, "data transfer"},
    };
    // Collects the boxes that would otherwise wait for a user, so it has to exist before the first
    // reply.
    CModalResponder responder;
    auto* pJob = new TNntpRetrieval(&m_view, {pHeader});
    for (const Case& c : cases)
        pJob->OnServerReply(c.operation, "423 No such article\r\nthe rest");
    ASSERT_EQ(responder.Asked().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ModalQuestion& q = responder.Asked()[i];
        EXPECT_EQ(q.text, std::string("The following error was reported by the news server news.test during ") +
                              cases[i].during + ".\n\"423 No such article\"");
        EXPECT_EQ(q.caption, "Velnaro");
        EXPECT_EQ(q.type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    }
    delete pJob;

    // Nothing is shown for a job without items or one whose item has no row.
    auto* pPosting = new TNntpRetrieval(&m_view, {});
    pPosting->OnServerReply(NntpPost, "440 no");
    delete pPosting;
    // Lives on the stack and is never inserted, so the job has an item but finds no row for it.
    CNNTPMsgHeader stray;
    auto* pStray = new TNntpRetrieval(&m_view, {&stray});
    pStray->OnServerReply(NntpArticleBody, "423 no");
    delete pStray;
    // Still the seven boxes from the loop: neither of the two jobs added one.
    EXPECT_EQ(responder.Asked().size(), std::size(cases));
}

TEST_F(NntpRetrievalTest, PostingBoxes)
{
    CModalResponder responder;
    // The posting job has no items, yet OnPostResult shows its boxes all the same, unlike
    // OnServerReply.
    auto* pJob = new TNntpRetrieval(&m_view, {});
    // 240 is success and 440 a refusal before anything was sent; both have fixed texts and need no
    // server line. Other codes, such as 441, quote the line handed over.
    pJob->OnPostResult(240, nullptr);
    pJob->OnPostResult(440, nullptr);
    pJob->OnPostResult(441, "441 437 No colon-space in \"Subject\" header");
    delete pJob;
    ASSERT_EQ(responder.Asked().size(), 3u);
    EXPECT_EQ(responder.Asked()[0].text, "Your article has been posted successfully.");
    EXPECT_EQ(responder.Asked()[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(responder.Asked()[1].text, "Server will not allow posting in this news group.");
    EXPECT_EQ(responder.Asked()[1].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(responder.Asked()[2].text, "There was an error posting your news article to the news server.\n"
                                         "Server response code: 441 437 No colon-space in \"Subject\" header");
    EXPECT_EQ(responder.Asked()[2].type & MB_ICONMASK, UINT(MB_ICONERROR));
    for (const ModalQuestion& q : responder.Asked())
        EXPECT_EQ(q.caption, "Velnaro");
}

TEST_F(NntpRetrievalTest, AnArticleBodyIsStoredAndReadOnce)
{
    auto* pSourceJob = new TNntpRetrieval(&m_view, {&m_source});
    // The second article answers the first, so both are put under one group, which takes row 1
    // below the source.
    pSourceJob->OnOverviewLine("3\tWeather\tann@ok.test\tDate\t<w3@x>\t\t1\t1");
    pSourceJob->OnOverviewLine("4\tRe: Weather\tann@ok.test\tDate\t<w4@x>\t<w3@x>\t1\t1");
    delete pSourceJob;
    ASSERT_EQ(m_source.m_nUnread, 2);
    CNNTPMsgHeader* pHeader = m_source.FindArticle("<w4@x>");
    auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, m_view.outline.GetRowObject(1));
    ASSERT_TRUE(pHeader && pGroup);
    auto* pJob = new TNntpRetrieval(&m_view, {pHeader});
    // The text starts with two line ends, the form in which the socket hands over an article. They
    // are dropped, but the indentation of the first real line must survive.
    pJob->OnArticleText("\r\n\r\n  Indented first line\r\nsecond\r\n");
    EXPECT_STREQ(pHeader->GetBody(), "  Indented first line\r\nsecond\r\n");
    // 23 bytes for the indented line with its line end and 8 for the second.
    EXPECT_EQ(pHeader->m_nBodyLength, 31);
    EXPECT_EQ(pHeader->m_bRead, 1);
    // Reading one of the two articles lowers the source's counter and the group's counter from 2
    // to 1.
    EXPECT_EQ(m_source.m_nUnread, 1);
    EXPECT_EQ(pGroup->m_nUnread, 1);
    // Fetched again: the counters do not fall twice.
    pJob->OnArticleText("\r\n\r\nagain\r\n");
    EXPECT_EQ(m_source.m_nUnread, 1);
    EXPECT_EQ(pGroup->m_nUnread, 1);
    // The text is replaced, even though the counters stay where they are.
    EXPECT_STREQ(pHeader->GetBody(), "again\r\n");
    delete pJob;
}

TEST_F(NntpRetrievalTest, ARefusedBodyAndARefusedPostingThroughAServer)
{
    CScriptedNntpServer server;
    // The script covers the whole exchange: the group is accepted, and then the article and later
    // the posting are refused.
    server.Answer("GROUP", "211 4 1 4 alt.test\r\n");
    server.Answer("ARTICLE", "423 No such article number in this group\r\n");
    server.Answer("POST", "440 posting not permitted\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    // The job connects to port 119 as usual; the map leads it to the port the scripted server
    // really listens on.
    SetTestPortMap(119, server.Port());
    // The source, the header's Path and the server passed to RetrieveBody all have to name the
    // same host here.
    m_source.SetLocation("127.0.0.1");
    auto* pHeader = new CNNTPMsgHeader;
    pHeader->SetField("Subject", "Missing");
    pHeader->SetField("Path", "127.0.0.1");
    pHeader->m_strNewsgroup = "alt.test";
    pHeader->m_strMessageId = "<m@x>";
    pHeader->m_nArticleNumber = 3;
    ASSERT_GE(m_view.outline.InsertArticle(pHeader, 1), 0);

    CModalResponder responder;
    m_view.StartJob({pHeader})->RetrieveBody("127.0.0.1", 3, &m_source);
    // The list of connections empties when the job is over, so the boxes and the header can be
    // checked after this.
    ASSERT_TRUE(RunEventsUntil([&] { return m_view.connections.empty(); }));
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "The following error was reported by the news server 127.0.0.1 during "
                                         "retieval of the message body.\n\"423 No such article number in this group\"");
    // A refused body leaves the article unread and without text, so it can be fetched again.
    EXPECT_EQ(pHeader->m_bRead, 0);
    EXPECT_EQ(pHeader->GetBody(), nullptr);

    // A refused posting shows the posting box alone.
    CNNTPMsgHeader article;
    article.AddField("From", "Poster <poster@example.com>");
    article.AddField("Newsgroups", "alt.test");
    article.AddField("Subject", "Hello");
    article.SetBody("text\r\n");
    // The socket reports a 440 twice, through OnPostResult and through OnServerReply. This job has
    // no items, so the second report shows nothing and one box is left.
    m_view.StartJob({})->PostArticle("127.0.0.1", &article);
    ASSERT_TRUE(RunEventsUntil([&] { return m_view.connections.empty(); }));
    // The responder keeps the box from the article above, so the posting box is the second.
    ASSERT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(responder.Asked()[1].text, "Server will not allow posting in this news group.");
    ClearTestPortMaps();
}
