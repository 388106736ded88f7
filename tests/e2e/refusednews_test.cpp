// What the content filter refuses, in the started program's news window:
// the articles of a group rated after the user took them from INN (they are
// kept in the monitor), reached by a double click on an article, View group
// as one article, and the public and private replies; and a mail message of
// a mail-folder source whose sender is rated, reached by a double click and
// the private reply. The Administrator gets each; a child of rating KA gets
// the filter's refusal each way, with his filter switch off as on, and
// nothing is fetched from the server for him.
#include "e2e/realprogram.h"
#include "e2e/screenedaccounts.h"
#include "e2e/userstore.h"

#include "core/filtertexts.h"
#include "core/newsserversdata.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgwindows.h"
#include "mail/readview.h"
#include "news/innserver.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "news/nntpheader.h"
#include "platform/ui/treewnd.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/testports.h"

#include <QAbstractScrollArea>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kGroup[] = "alt.velnaro.rated";
// A group nobody rates whose second article is by the rated sender.
const char kAuthorsGroup[] = "alt.velnaro.authors";

class RefusedNews : public RealProgram, public ::testing::WithParamInterface<Screened> {
protected:
    static void SetUpTestSuite()
    {
        s_server = new inntest::InnServer;
        s_ready = s_server->Start(s_why) && s_server->NewGroup(kGroup);
        std::string batch;
        for (int i = 1; s_ready && i <= 3; ++i) {
            const std::string a = inntest::Article("r" + std::to_string(i) + "@velnaro.test", kGroup,
                                                   "Rated article " + std::to_string(i), "The rated text.\n");
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        }
        s_ready = s_ready && s_server->NewGroup(kAuthorsGroup);
        const std::string allowed = inntest::Article("a1@velnaro.test", kAuthorsGroup, "Hello", "The allowed text.\n");
        std::string rated = inntest::Article("a2@velnaro.test", kAuthorsGroup, "Offer", "The rated text.\n");
        rated.replace(rated.find("Tester <tester@example.com>"), 27, "Spam <spam@bad.com>");
        for (const std::string& a : {allowed, rated})
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        s_ready = s_ready && s_server->Feed(batch);
    }
    static void TearDownTestSuite()
    {
        s_server->Stop();
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_why;
        RealProgram::SetUp();
        if (HasFatalFailure())
            return;
        SetTestPortMap(119, s_server->Port());
        CNewsServersData servers;
        servers.Load();
        servers.m_servers.Add("127.0.0.1");
        servers.Save();
        LogInScreened(GetParam(), {{CRating::AO, "mailto:spam@bad.com"}});
    }
    void TearDown() override
    {
        if (m_pStore)
            Mailboxes().ReleaseFolders();
        RealProgram::TearDown();
        ClearTestPortMaps();
    }

    // A source of the group on the monitor, its articles fetched by Update
    // Now while nobody rates it, its row opened: the source, or null with
    // the step that failed told.
    CNNTPNewsSource* FetchGroup(CNewsView* pView, const char* pszGroup, int nArticles)
    {
        AddNNTPNewsSource(pszGroup, nullptr, 0);
        RunEventsFor(50);
        CNewsDoc* pDoc = pView->GetDocument();
        auto* pSource = pDoc->GetSourceCount() == 1 ? DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(0)) : nullptr;
        if (!pSource) {
            ADD_FAILURE() << "the source of " << pszGroup << " was not made";
            return nullptr;
        }
        CNewsOutline& outline = pDoc->GetOutline();
        CTreeWnd& tree = pView->GetTree();
        const int nSourceRow = outline.FindItem(pSource);
        ClickRow(tree, nSourceRow, FALSE);
        ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_UPDATE_NOW);
        if (!RunEventsUntil([&] { return pDoc->Retrievals().GetConnectionCount() == 0; }, 20000) ||
            pSource->GetArticleCount() != nArticles) {
            ADD_FAILURE() << pszGroup << ": " << pSource->GetArticleCount() << " articles, not " << nArticles;
            return nullptr;
        }
        ClickRow(tree, nSourceRow, TRUE);
        if (!outline.Rows().IsExpanded(nSourceRow)) {
            ADD_FAILURE() << "the row of " << pszGroup << " did not open";
            return nullptr;
        }
        return pSource;
    }

    // The newsroom's first monitor (its News Wizard cancelled), made larger.
    CNewsView* OpenMonitor()
    {
        ClickSceneItem(ID_SCENE_FIRST + 2);
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        auto* pFrame = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
        if (!pFrame)
            return nullptr;
        GetWidget(pFrame)->resize(800, 500);
        return pFrame->GetNewsView();
    }

    static void ClickRow(CTreeWnd& tree, int nRow, BOOL bDouble)
    {
        CRect rc;
        ASSERT_TRUE(tree.GetRowRect(nRow, rc)) << nRow;
        auto* pArea = qobject_cast<QAbstractScrollArea*>(GetWidget(&tree));
        ASSERT_NE(pArea, nullptr);
        QWidget* pViewport = pArea->viewport();
        ClickWidget(pViewport, pViewport->mapFrom(pArea, QPoint(rc.left + 60, (rc.top + rc.bottom) / 2)), bDouble);
    }

    // What a way to the text gave: the refusals (their texts), the windows
    // it opened, whether one of them holds the rated text, and the
    // connections it started.
    struct Outcome {
        std::vector<std::string> refusals;
        std::vector<std::string> opened;
        bool bTextShown = false;
        int nConnections = 0;
    };
    Outcome Take(CNewsView* pView, const std::function<void()>& way)
    {
        Outcome o;
        const size_t nBefore = m_responder.Asked().size();
        way();
        RunEventsFor(50);
        CNewsDoc* pDoc = pView->GetDocument();
        o.nConnections = pDoc->Retrievals().GetConnectionCount();
        EXPECT_TRUE(RunEventsUntil([&] { return pDoc->Retrievals().GetConnectionCount() == 0; }, 20000))
            << "the news window's connections never ended";
        for (size_t i = nBefore; i < m_responder.Asked().size(); ++i)
            if (m_responder.Asked()[i].kind == ModalQuestion::MessageBox)
                o.refusals.push_back(m_responder.Asked()[i].text);
        const struct {
            BOOL bCompose;
            int nKind;
            const char* pszName;
        } windows[] = {{FALSE, messageKindNews, "news reader"},
                       {FALSE, messageKindMail, "mail reader"},
                       {TRUE, messageKindNews, "news compose"},
                       {TRUE, messageKindMail, "mail compose"}};
        for (const auto& w : windows)
            if (CMailBodyFrame* pFrame = FindMessageFrame(w.bCompose, w.nKind)) {
                CString strBody;
                pFrame->GetMessageView()->GetDlgItemText(IDC_MSG_BODY, strBody);
                o.opened.push_back(w.pszName);
                o.bTextShown = o.bTextShown || strBody.Find("rated text") >= 0;
                pFrame->DestroyWindow();
            }
        RunEventsFor(20);
        return o;
    }

    CModalResponder m_responder;
    CDMFolder* m_pStore = nullptr;

    static inntest::InnServer* s_server;
    static bool s_ready;
    static std::string s_why;
};
inntest::InnServer* RefusedNews::s_server = nullptr;
bool RefusedNews::s_ready = false;
std::string RefusedNews::s_why;

}  // namespace

// The group's articles come while nobody rates it; then the group is rated
// Adult Only. Each way to an article's text asks the filter about its group
// before anything is fetched.
TEST_P(RefusedNews, TheArticlesOfARatedGroupAreRefusedEveryWay)
{
    CNewsView* pView = OpenMonitor();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = FetchGroup(pView, kGroup, 3);
    ASSERT_NE(pSource, nullptr);
    CNewsOutline& outline = pView->GetDocument()->GetOutline();
    CTreeWnd& tree = pView->GetTree();

    ContentFilter().GetPrivateList()->Add(CRating::AO, (std::string("news:") + kGroup).c_str(), 0);
    const int nFirst = outline.FindItem(pSource->GetArticle(0));
    const int nSecond = outline.FindItem(pSource->GetArticle(1));
    ASSERT_GE(nFirst, 0);
    ASSERT_GE(nSecond, 0);
    CWnd* pFrame = pView->GetParentFrame();
    struct Way {
        const char* pszName;
        std::function<void()> take;
        const char* pszOpens;
        bool bShowsText;
    };
    const Way ways[] = {
        {"double click", [&] { ClickRow(tree, nFirst, TRUE); }, "news reader", true},
        {"View group as one article",
         [&] {
             ClickRow(tree, nFirst, FALSE);
             outline.Rows().Select(nSecond, TRUE);
             theApp.OnIdle(0);
             ChooseMenuItem(pFrame, ID_NEWS_VIEW_AS_ONE);
         },
         "news reader", true},
        {"Public Posting Reply",
         [&] {
             ClickRow(tree, nFirst, FALSE);
             theApp.OnIdle(0);
             ChooseMenuItem(pFrame, ID_NEWS_REPLY_POSTING);
         },
         "news compose", false},
        {"Private E-mail Reply",
         [&] {
             ClickRow(tree, nFirst, FALSE);
             theApp.OnIdle(0);
             ChooseMenuItem(pFrame, ID_NEWS_REPLY_MAIL);
         },
         "mail compose", false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszName);
        const Outcome o = Take(pView, way.take);
        if (IsChild(GetParam())) {
            EXPECT_EQ(o.refusals, std::vector<std::string>{filtertexts::kNewsCensored});
            EXPECT_EQ(o.opened, std::vector<std::string>());
            EXPECT_EQ(o.nConnections, 0);
        } else {
            EXPECT_EQ(o.refusals, std::vector<std::string>());
            EXPECT_EQ(o.opened, std::vector<std::string>{way.pszOpens});
            if (way.bShowsText)
                EXPECT_TRUE(o.bTextShown);
        }
    }
}

// Articles shown as one show every article's text: each one's author is
// asked about, not only the first one's, before anything is fetched.
TEST_P(RefusedNews, ArticlesShownAsOneAskAboutEveryAuthor)
{
    CNewsView* pView = OpenMonitor();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = FetchGroup(pView, kAuthorsGroup, 2);
    ASSERT_NE(pSource, nullptr);
    CNewsOutline& outline = pView->GetDocument()->GetOutline();
    CTreeWnd& tree = pView->GetTree();
    int nAllowed = -1, nRated = -1;
    for (int i = 0; i < 2; ++i) {
        const int nRow = outline.FindItem(pSource->GetArticle(i));
        auto* pArticle = DYNAMIC_DOWNCAST(CMsgHeader, outline.GetRowObject(nRow));
        ASSERT_NE(pArticle, nullptr);
        (CString(pArticle->GetField("From")).Find("bad.com") >= 0 ? nRated : nAllowed) = nRow;
    }
    ASSERT_GE(nAllowed, 0);
    ASSERT_GE(nRated, 0);
    const Outcome o = Take(pView, [&] {
        ClickRow(tree, nAllowed, FALSE);
        outline.Rows().Select(nRated, TRUE);
        theApp.OnIdle(0);
        ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_VIEW_AS_ONE);
    });
    if (IsChild(GetParam())) {
        EXPECT_EQ(o.refusals, std::vector<std::string>{filtertexts::kMailCensored});
        EXPECT_EQ(o.opened, std::vector<std::string>());
        EXPECT_EQ(o.nConnections, 0);
    } else {
        EXPECT_EQ(o.refusals, std::vector<std::string>());
        EXPECT_EQ(o.opened, std::vector<std::string>{"news reader"});
        EXPECT_TRUE(o.bTextShown);
    }
}

// A mail folder shown as a news source: its message from the rated sender
// is refused by the double click as by the private reply.
TEST_P(RefusedNews, AMessageOfAMailFolderSourceIsRefusedEveryWay)
{
    m_pStore = OpenUserStore();
    auto* pOffer = new CMsgHeader;
    pOffer->AddField("From", "Spam <spam@bad.com>");
    pOffer->AddField("To", "joe@example.com");
    pOffer->AddField("Subject", "Offer");
    pOffer->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
    pOffer->AddField("Message-Id", "<offer@bad.com>");
    pOffer->m_nState = CMsgHeader::stateNormal;
    m_pStore->StoreBody(*pOffer, "Buy now, the rated text.\r\n");
    m_pStore->FindFolder(CDMFolder::idInbox)->AddMessage(pOffer);
    m_pStore->Save();

    CNewsView* pView = OpenMonitor();
    ASSERT_NE(pView, nullptr);
    AddFolderNewsSource(CDMFolder::idInbox, "Inbox", "Mailing list", 0);
    RunEventsFor(50);
    CNewsDoc* pDoc = pView->GetDocument();
    ASSERT_EQ(pDoc->GetSourceCount(), 1);
    CNewsOutline& outline = pDoc->GetOutline();
    CTreeWnd& tree = pView->GetTree();
    const int nSourceRow = outline.FindItem(pDoc->GetSource(0));
    ClickRow(tree, nSourceRow, TRUE);
    if (!outline.Rows().IsExpanded(nSourceRow))
        ClickRow(tree, nSourceRow, TRUE);
    int nRow = -1;
    for (int r = 0; r < outline.Rows().GetCount(); ++r)
        if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, outline.GetRowObject(r)); pInfo && pInfo->m_pHeader == pOffer)
            nRow = r;
    ASSERT_GE(nRow, 0);
    struct Way {
        const char* pszName;
        std::function<void()> take;
        const char* pszOpens;
    };
    const Way ways[] = {
        {"double click", [&] { ClickRow(tree, nRow, TRUE); }, "mail reader"},
        {"Private E-mail Reply",
         [&] {
             ClickRow(tree, nRow, FALSE);
             ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_REPLY_MAIL);
         },
         "mail compose"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszName);
        const Outcome o = Take(pView, way.take);
        if (IsChild(GetParam())) {
            EXPECT_EQ(o.refusals, std::vector<std::string>{filtertexts::kMailCensored});
            EXPECT_EQ(o.opened, std::vector<std::string>());
        } else {
            EXPECT_EQ(o.refusals, std::vector<std::string>());
            EXPECT_EQ(o.opened, std::vector<std::string>{way.pszOpens});
            EXPECT_TRUE(o.bTextShown);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, RefusedNews,
                         ::testing::Values(Screened::administrator, Screened::childFilterOff, Screened::childFilterOn),
                         [](const ::testing::TestParamInfo<Screened>& info) { return ScreenedName(info.param); });
