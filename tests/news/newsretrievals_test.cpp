// The news window's retrievals and its commands on the selected items,
// without a window: an outline, the two classes and a record of what they
// tell the window, against a scripted NNTP server on loopback.
#include "news/newsitemcommands.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "nntptest.h"
#include "support/testports.h"
#include "resources/resources.h"
#include "support/freshhome.h"
#include "support/openfilteruser.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the classes told the window.
class CRecordingView : public INewsItemsView {
public:
    // Kept as an ordered log rather than a counter, so comparing the whole list also catches a
    // second start or an end that comes too early.
    std::vector<std::string> busy;
    // The text is copied at the moment of the call, because the header's body can change later. A
    // null body is logged as an empty string.
    std::vector<std::string> shownBodies;
    // Not owned. It is kept to compare its address with the article the retrievals report as
    // shown.
    CMsgHeader* pShown = nullptr;
    int asked = 0;
    int modified = 0;

    void BusyStarted() override { busy.emplace_back("started"); }
    void BusyEnded() override { busy.emplace_back("ended"); }
    BOOL AskToAddNewsServer() override
    {
        ++asked;
        // Answers as a user who declines to add a server, so the retrieval has to end without one.
        return FALSE;
    }
    void ShowArticle(CMsgHeader* pHeader) override
    {
        pShown = pHeader;
        shownBodies.emplace_back(pHeader->GetBody() ? pHeader->GetBody() : "");
    }
    void SetModified() override { ++modified; }
};

// Wires the outline, the retrievals and the commands together around one group. The group's
// location is loopback, and a test that needs a server maps port 119 to its scripted one before it
// starts a retrieval.
class NewsRetrievalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_source.SetName("alt.test");
        m_source.SetGroup("alt.test");
        m_source.SetLocation("127.0.0.1");
        m_outline.AddSourceRow(&m_source);
    }
    // A port map outlives the test's server, so it is cleared here to keep a later test from being
    // sent to a port that has closed.
    void TearDown() override { ClearTestPortMaps(); }

    // Adds the article to the source first and then to the outline. The read state is set last and
    // through the outline, because it is addressed by row and FindItem needs the row to exist.
    CNNTPMsgHeader* AddArticle(LONG nNumber, const char* pszSubject, BOOL bRead)
    {
        auto* p = new CNNTPMsgHeader;
        p->SetField("Subject", pszSubject);
        p->SetField("From", "ann@example.com");
        p->SetField("Path", "127.0.0.1");
        // Number 3 gives <a3@x>, so ids differ as long as a test's article numbers do.
        const std::string id = "<a" + std::to_string(nNumber) + "@x>";
        p->SetField("Message-ID", id.c_str());
        p->m_strMessageId = id.c_str();
        p->m_strNewsgroup = "alt.test";
        p->m_nArticleNumber = nNumber;
        m_source.AddArticle(p);
        m_outline.InsertArticle(p, 0);
        if (bRead)
            m_outline.SetReadState(m_outline.FindItem(p), 1);
        return p;
    }
    void Select(std::initializer_list<const CObject*> objects)
    {
        // Drops the earlier selection first, so that afterwards just the given objects are
        // selected.
        m_outline.Rows().Select(-1, FALSE);
        for (const CObject* p : objects)
            m_outline.Rows().Select(m_outline.FindItem(p), TRUE);
    }
    // Runs events until no connection is left. It gives up after 10 seconds and returns false, so
    // callers assert on it before they look at results.
    bool Idle()
    {
        return RunEventsUntil([&] { return m_retrievals.GetConnectionCount() == 0; }, 10000);
    }

    CFreshHome m_home;
    // Showing an article asks the content filter about its group.
    COpenFilterUser m_user;
    CNNTPNewsSource m_source;  // outlives the outline
    CRecordingView m_view;
    CNewsOutline m_outline{&m_view};
    // Declaration order matters from here back to the source: each member is built from those
    // above it and destroyed before them.
    CNewsRetrievals m_retrievals{m_outline, &m_view};
    CNewsItemCommands m_items{m_outline, m_retrievals, &m_view};
};

}  // namespace

TEST_F(NewsRetrievalsTest, AGroupUpdateFillsTheOutlineOnASecondConnectionWithinOneBusyPeriod)
{
    CScriptedNntpServer server;
    // The numbers after 211 are the article count, the first and the last number, then the group:
    // three articles, 1 to 3, matching the three overview lines below.
    server.Answer("GROUP", "211 3 1 3 alt.test\r\n");
    server.Answer("XOVER", "224 overview follows\r\n"
                           "1\tFirst\tann@example.com\tTue, 15 Dec 2026\t<u1@x>\t\t10\t1\r\n"
                           "2\tRe: First\tbob@example.com\tTue, 15 Dec 2026\t<u2@x>\t<u1@x>\t10\t1\r\n"
                           "3\tSecond\tann@example.com\tTue, 15 Dec 2026\t<u3@x>\t\t10\t1\r\n.\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());

    m_retrievals.UpdateSource(&m_source);
    // Checked before events are run: the connection is counted as soon as the update is asked for.
    EXPECT_EQ(m_retrievals.GetConnectionCount(), 1);
    EXPECT_TRUE(m_retrievals.IsRetrieving(&m_source));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_source.GetArticleCount(), 3);
    for (int i = 0; i < m_source.GetArticleCount(); ++i)
        EXPECT_GE(m_outline.FindItem(m_source.GetArticle(i)), 0) << i;
    EXPECT_EQ(m_source.m_nUnread, 3);
    // One busy period for the headers, and the window told when it began and ended.
    EXPECT_EQ(m_view.busy, (std::vector<std::string>{"started", "ended"}));
    EXPECT_EQ(m_retrievals.GetBusyCount(), 0);
    EXPECT_GT(m_view.modified, 0);
    EXPECT_FALSE(m_retrievals.IsRetrieving(&m_source));
    const std::string received = server.Received();
    // Just the start of the range is checked; how the request writes its end is left open.
    EXPECT_NE(received.find("XOVER 1-"), std::string::npos) << received;
    EXPECT_EQ(m_view.asked, 0);
}

TEST_F(NewsRetrievalsTest, ASourceWithoutAServerAndNoneSetAsksTheWindowAndEndsItsJob)
{
    m_source.SetLocation("");
    m_retrievals.UpdateSource(&m_source);
    EXPECT_EQ(m_view.asked, 1);
    // No events are run here, so the job must already have ended when UpdateSource returns.
    EXPECT_EQ(m_retrievals.GetConnectionCount(), 0);
    EXPECT_TRUE(m_view.busy.empty());
}

TEST_F(NewsRetrievalsTest, ArticlesShownAsOneAreRetrievedInNumberOrderIntoACopyForSaveAs)
{
    CNNTPMsgHeader* p3 = AddArticle(3, "Snow", FALSE);
    AddArticle(2, "Rain", FALSE);
    CNNTPMsgHeader* p1 = AddArticle(1, "Hail", FALSE);
    CScriptedNntpServer server;
    server.Answer("GROUP", "211 3 1 3 alt.test\r\n");
    server.Answer("ARTICLE", "220 0 <x> article\r\nSubject: part\r\n\r\npart text\r\n.\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());

    // Selected as 3 then 1, so requesting them as 1 then 3 shows that the article number decides
    // the order. Article 2 stays unselected and must not be fetched.
    Select({p3, p1});
    ASSERT_EQ(m_items.ViewGroupAsOneArticle(), 1);
    // The window shows a copy of the lowest-numbered article while its text comes.
    ASSERT_NE(m_retrievals.GetShownArticle(), nullptr);
    EXPECT_EQ(m_view.pShown, m_retrievals.GetShownArticle());
    EXPECT_EQ(m_view.shownBodies, (std::vector<std::string>{kRetrievingBodyText}));
    EXPECT_STREQ(m_retrievals.GetShownArticle()->GetField("Subject"), "Hail");
    CMsgHeader early;
    // While the text is on its way the body is a placeholder, and the copy is refused so that this
    // can't be saved as the article.
    EXPECT_FALSE(m_retrievals.CopyShownArticle(early));

    ASSERT_TRUE(Idle());
    const std::string received = server.Received();
    // The line end is part of the search, so that ARTICLE 1 does not match a longer number such as
    // ARTICLE 10.
    const size_t nFirst = received.find("ARTICLE 1\r\n");
    const size_t nThird = received.find("ARTICLE 3\r\n");
    ASSERT_NE(nFirst, std::string::npos) << received;
    ASSERT_NE(nThird, std::string::npos) << received;
    EXPECT_LT(nFirst, nThird);
    EXPECT_EQ(received.find("ARTICLE 2\r\n"), std::string::npos) << "not selected";
    CMsgHeader copy;
    ASSERT_TRUE(m_retrievals.CopyShownArticle(copy));
    // The subject stays that of article 1, although the text the server sent carries its own
    // Subject line, "part".
    EXPECT_STREQ(copy.GetField("Subject"), "Hail");
    EXPECT_STREQ(copy.GetField("Newsgroups"), "alt.test");
    ASSERT_NE(copy.GetBody(), nullptr);
    EXPECT_NE(std::string(copy.GetBody()).find("part text"), std::string::npos) << copy.GetBody();
}

TEST_F(NewsRetrievalsTest, MarkingAndTheEnablingOfCommandsFollowTheSelectionAndTheRunningRetrievals)
{
    CNNTPMsgHeader* pRead = AddArticle(1, "Read one", TRUE);
    CNNTPMsgHeader* pUnread = AddArticle(2, "Unread one", FALSE);
    EXPECT_EQ(m_source.m_nUnread, 1);

    Select({pRead, pUnread});
    EXPECT_TRUE(m_items.HasSelectedInReadState(FALSE));
    EXPECT_TRUE(m_items.HasSelectedInReadState(TRUE));
    EXPECT_FALSE(m_items.CanDeleteSources()) << "articles are not sources";
    EXPECT_FALSE(m_items.CanReplyByPosting()) << "two rows";
    // The selection mixes a read and an unread article. Marking both read takes the unread count
    // from 1 to 0, so the read one is not counted off again.
    m_items.MarkSelection(1);
    EXPECT_TRUE(pUnread->m_bRead);
    EXPECT_EQ(m_source.m_nUnread, 0);
    EXPECT_FALSE(m_items.HasSelectedInReadState(FALSE));
    EXPECT_GT(m_view.modified, 0);

    Select({&m_source});
    EXPECT_TRUE(m_items.CanDeleteSources());
    EXPECT_TRUE(m_items.CanUpdateNow());
    // This server never answers the group: the update stays under way.
    CScriptedNntpServer server;
    SetTestPortMap(119, server.Port());
    m_retrievals.UpdateSource(&m_source);
    // Waits until GROUP has reached the server, so that the stop below hits a retrieval in
    // mid-conversation and not one still connecting.
    ASSERT_TRUE(RunEventsUntil([&] { return server.Received().find("GROUP") != std::string::npos; }, 10000));
    EXPECT_FALSE(m_items.CanDeleteSources());
    EXPECT_FALSE(m_items.CanUpdateNow());
    EXPECT_EQ(m_retrievals.StopRetrieval(), 1);
    // The count drops at once, with no events run, and that lets the commands be enabled again
    // straight away.
    EXPECT_EQ(m_retrievals.GetConnectionCount(), 0);
    EXPECT_TRUE(m_items.CanDeleteSources());
    EXPECT_TRUE(m_items.CanUpdateNow());
    // The server still gets its QUIT after the connection has left the count, but events must run
    // for it to be sent.
    EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }, 5000));
}
