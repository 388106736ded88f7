// A follow-up written in the news compose window, end to end: the news
// window (made as the application makes it, registered as the program's news
// window) answers an article of a private INN server, the compose window
// sends the answer through the registered follow-up poster, and the next
// update of the group brings it back, threaded under the article it answers,
// with its text.
#include "mail/composeview.h"
#include "mail/msgbody.h"
#include "mail/msgframe.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "news/newswiring.h"
#include "news/nntpheader.h"

#include "core/contentfilter.h"
#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "support/testports.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "innserver.h"
#include "nntptest.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include "support/freshhome.h"
#include "support/toolframe.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

namespace {

const char kGroup[] = "alt.velnaro.followup";

class NewsFollowUp : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterVelnaroResources();
        s_server = new inntest::InnServer;
        s_ready = s_server->Start(s_why) && s_server->NewGroup(kGroup);
        std::string batch;
        for (int i = 1; s_ready && i <= 3; ++i) {
            const std::string a = inntest::Article("f" + std::to_string(i) + "@velnaro.test", kGroup,
                                                   "Modems " + std::to_string(i), "Which modem works at 28.8?\n");
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        }
        if (s_ready)
            s_ready = s_server->Feed(batch);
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
        ASSERT_TRUE(m_home.isValid());
        RegisterMessageWindows();
        RegisterNewsLayer();
        m_pDoc = new CNewsDoc;
        m_pFrame = new CNewsFrame;
        ASSERT_TRUE(LoadToolFrame(m_pFrame, m_pDoc, RUNTIME_CLASS(CNewsView), IDR_NEWS));
        m_pView = m_pFrame->GetNewsView();
        ASSERT_NE(m_pView, nullptr);
        GetWidget(m_pFrame)->resize(800, 600);
        // The follow-up poster finds the news window where the application keeps it.
        g_pApp->SetToolWindow(CVelnaroApp::toolNews, m_pDoc, m_pFrame);
        // Made after the frame: making it starts the user session, which
        // connects the filter to its own login.
        ContentFilter().DeleteLists();
        m_user.Register();
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        m_strNameBefore = mail.m_strFullName;
        m_strAddressBefore = mail.m_strReturnAddress;
        mail.m_strFullName = "Fern Poster";
        mail.m_strReturnAddress = "fern@example.com";
        SetTestPortMap(119, s_server->Port());
        RunEventsFor(50);
    }

    // Compose on the source's row: the Post Article dialog comes preset with
    // its group and server, and OK opens the news compose window, whose view
    // this is.
    CMailComposeView* ComposeOn(CNNTPNewsSource* pSource, CModalResponder& questions)
    {
        m_pDoc->GetOutline().Rows().Select(-1, FALSE);
        m_pDoc->GetOutline().Rows().Select(m_pDoc->GetOutline().FindItem(pSource), TRUE);
        questions.AnswerDialog([](CWnd*) { return IDOK; });
        m_pView->SendMessage(WM_COMMAND, ID_NEWS_COMPOSE, 0);
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindNews);
        return pCompose ? dynamic_cast<CMailComposeView*>(pCompose->GetMessageView()) : nullptr;
    }

    void TearDown() override
    {
        if (CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews))
            pReader->DestroyWindow();
        if (CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindNews))
            pCompose->DestroyWindow();
        if (m_pDoc)
            m_pDoc->SetModifiedFlag(FALSE);
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        g_pApp->SetToolWindow(CVelnaroApp::toolNews, nullptr, nullptr);
        delete m_pDoc;
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_strFullName = m_strNameBefore;
        mail.m_strReturnAddress = m_strAddressBefore;
        RegisterNewsFollowUpPoster(nullptr);
        ClearTestPortMaps();
        m_user.Unregister();
    }

    bool Idle()
    {
        return RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 20000);
    }

    CNNTPNewsSource* AddGroup(const char* pszServer)
    {
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName(kGroup);
        pSource->SetGroup(kGroup);
        pSource->SetLocation(pszServer);
        EXPECT_GE(m_pDoc->AddSource(pSource), 0);
        return pSource;
    }

    // The first article of the source that answers the message id, after
    // updates until the server has filed it.
    CNNTPMsgHeader* WaitForAnswerTo(CNNTPNewsSource* pSource, const CString& strId)
    {
        for (int i = 0; i < 100; ++i) {
            m_pDoc->Retrievals().UpdateSource(pSource);
            if (!Idle())
                return nullptr;
            for (int n = 0; n < pSource->GetArticleCount(); ++n)
                if (pSource->GetArticle(n)->m_strLastReference == strId)
                    return pSource->GetArticle(n);
            RunEventsFor(50);
        }
        return nullptr;
    }

    static inntest::InnServer* s_server;
    static bool s_ready;
    static std::string s_why;

    // An empty monitor asks for the News Wizard at its first paint: Cancel.
    CModalResponder m_wizardAnswers;
    CFreshHome m_home;
    COpenFilterUser m_user{COpenFilterUser::Later};
    CNewsDoc* m_pDoc = nullptr;
    CNewsFrame* m_pFrame = nullptr;
    CNewsView* m_pView = nullptr;
    CString m_strNameBefore, m_strAddressBefore;
};
inntest::InnServer* NewsFollowUp::s_server = nullptr;
bool NewsFollowUp::s_ready = false;
std::string NewsFollowUp::s_why;

}  // namespace

TEST_F(NewsFollowUp, AnAnswerWrittenInTheComposeWindowIsPostedAndReadBackUnderItsArticle)
{
    CNNTPNewsSource* pSource = AddGroup("127.0.0.1");
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(Idle());
    const int nBefore = pSource->GetArticleCount();
    ASSERT_GE(nBefore, 1);
    CNNTPMsgHeader* pOriginal = pSource->GetArticle(0);
    const CString strOriginalId = pOriginal->m_strMessageId;
    const std::string subject(pOriginal->GetField("Subject"));

    // The article is read, then answered from the reading window: Public
    // Posting Reply opens the news compose window on the quoted text.
    ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({m_pDoc->GetOutline().FindItem(pOriginal)}), 1);
    ASSERT_TRUE(Idle());
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pReader, nullptr);
    pReader->GetMessageView()->SendMessage(WM_COMMAND, ID_MSG_PUBLIC_REPLY, 0);
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindNews);
    ASSERT_NE(pCompose, nullptr);
    auto* pComposeView = dynamic_cast<CMailComposeView*>(pCompose->GetMessageView());
    ASSERT_NE(pComposeView, nullptr);
    CString strQuoted;
    pComposeView->GetDlgItemText(IDC_MSG_BODY, strQuoted);
    EXPECT_NE(strQuoted.Find("> Which modem works at 28.8?"), -1) << strQuoted;
    // Lines that begin with dots go through the server's dot-stuffing.
    const std::string written = "The Fern 28.8 works here.\r\n.dotted line\r\n..two dots\r\n";
    pComposeView->SetDlgItemText(IDC_MSG_BODY, CString(written.c_str()) + strQuoted);
    CModalResponder questions;
    pComposeView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
    // Sending posts through a connection of the view; the compose window
    // closes once the server took the article.
    ASSERT_TRUE(Idle());
    ASSERT_EQ(questions.Asked().size(), 1u);
    EXPECT_EQ(questions.Asked()[0].text, "Your article has been posted successfully.");
    EXPECT_TRUE(RunEventsUntil([] { return FindMessageFrame(TRUE, messageKindNews) == nullptr; }, 5000));

    CNNTPMsgHeader* pAnswer = WaitForAnswerTo(pSource, strOriginalId);
    ASSERT_NE(pAnswer, nullptr);
    EXPECT_EQ(pSource->GetArticleCount(), nBefore + 1);
    EXPECT_EQ(std::string(pAnswer->GetField("Subject")), "RE:" + subject);
    EXPECT_EQ(std::string(pAnswer->GetField("From")), "Fern Poster <fern@example.com>");
    EXPECT_NE(pAnswer->m_strMessageId, strOriginalId);
    // Threaded as the answer of the article it follows up.
    const int nAnswerRow = m_pDoc->GetOutline().FindItem(pAnswer);
    ASSERT_GE(nAnswerRow, 0);
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetParent(nAnswerRow), m_pDoc->GetOutline().FindItem(pOriginal));

    // Its text, as the server gives it back, in the news reading window.
    ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({nAnswerRow}), 1);
    ASSERT_TRUE(Idle());
    const CNNTPMsgHeader* pShown = m_pDoc->Retrievals().GetShownArticle();
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(pShown->m_strMessageId, pAnswer->m_strMessageId);
    const std::string body = TextOfStoredBody(pShown->GetBody());
    EXPECT_EQ(body.find(written), 0u) << body;
    EXPECT_NE(body.find("> Which modem works at 28.8?"), std::string::npos) << body;
    // The reading window shows every dot that was written.
    CMailBodyFrame* pShownReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pShownReader, nullptr);
    CString strShown;
    pShownReader->GetMessageView()->GetDlgItemText(IDC_MSG_BODY, strShown);
    EXPECT_EQ(strShown.str().find(written), 0u) << strShown.str();
    EXPECT_EQ(questions.Asked().size(), 1u);
}

TEST_F(NewsFollowUp, ANewArticleComposedForTheGroupStartsAThreadOfItsOwn)
{
    CNNTPNewsSource* pSource = AddGroup("127.0.0.1");
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(Idle());
    const int nBefore = pSource->GetArticleCount();

    CModalResponder questions;
    CMailComposeView* pComposeView = ComposeOn(pSource, questions);
    ASSERT_NE(pComposeView, nullptr);
    pComposeView->SetDlgItemText(IDC_MSG_SUBJECT, "Fax modems");
    pComposeView->SetDlgItemText(IDC_MSG_BODY, "Does anyone fax with a 14.4?\r\n");
    pComposeView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(questions.Asked().size(), 2u);
    EXPECT_EQ(questions.Asked()[1].text, "Your article has been posted successfully.");

    CNNTPMsgHeader* pNew = nullptr;
    for (int i = 0; i < 100 && !pNew; ++i) {
        m_pDoc->Retrievals().UpdateSource(pSource);
        ASSERT_TRUE(Idle());
        for (int n = 0; n < pSource->GetArticleCount(); ++n)
            if (std::string(pSource->GetArticle(n)->GetField("Subject")) == "Fax modems")
                pNew = pSource->GetArticle(n);
        if (!pNew)
            RunEventsFor(50);
    }
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pSource->GetArticleCount(), nBefore + 1);
    EXPECT_TRUE(pNew->m_strLastReference.IsEmpty()) << pNew->m_strLastReference;
    // A thread of its own: straight under the source's row.
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetParent(m_pDoc->GetOutline().FindItem(pNew)),
              m_pDoc->GetOutline().FindItem(pSource));
}

// A new article the server will not take, at each point a server can refuse
// it: the user reads the server's own words with the server and the step
// named, then the compose window says it kept the article. A refusal to
// post in the group has its own box only; a server that goes says that.
TEST_F(NewsFollowUp, ARefusedPostingShowsTheServersReplyAndKeepsTheArticle)
{
    const std::string strKept = "Your article was not posted.";
    const struct Case {
        const char* pszName;
        const char* pszGreeting;
        const char* pszPostReply;     // the reply to POST; null: none, the server goes
        const char* pszArticleReply;  // the reply to the article after 340
        std::string box;              // the box before the compose window's own
        const char* pszStatus;        // how the status line begins at the end
    } cases[] = {
        {"refused at the greeting", "502 no permission for you\r\n", nullptr, nullptr,
         "The following error was reported by the news server 127.0.0.1 during connection.\n"
         "\"502 no permission for you\"",
         "Connecting to 127.0.0.1 news server..."},
        {"480 to POST", "200 ready\r\n", "480 authentication required\r\n", nullptr,
         "The following error was reported by the news server 127.0.0.1 during data transfer.\n"
         "\"480 authentication required\"",
         ""},
        {"500 to POST", "200 ready\r\n", "500 command not recognized\r\n", nullptr,
         "The following error was reported by the news server 127.0.0.1 during data transfer.\n"
         "\"500 command not recognized\"",
         ""},
        {"480 after the article", "200 ready\r\n", "340 send it\r\n", "480 authentication required\r\n",
         "The following error was reported by the news server 127.0.0.1 during data transfer.\n"
         "\"480 authentication required\"",
         ""},
        {"440 to POST", "200 ready\r\n", "440 posting not permitted\r\n", nullptr,
         "Server will not allow posting in this news group.", ""},
        {"the server goes after POST", "200 ready\r\n", nullptr, nullptr,
         "The following error occurred with the news server 127.0.0.1 during data transfer.\n"
         "The connection to the news server ended before the reply was complete.",
         "The following error occurred with the news server 127.0.0.1 during data transfer. The connection"},
    };
    CNNTPNewsSource* pSource = AddGroup("127.0.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScriptedNntpServer server(c.pszGreeting);
        if (c.pszPostReply)
            server.Answer("POST", c.pszPostReply);
        else
            server.m_closeAfter = "POST";
        if (c.pszArticleReply)
            server.m_postAnswer = c.pszArticleReply;
        server.Answer("QUIT", "205 bye\r\n");
        SetTestPortMap(119, server.Port());

        CModalResponder questions;
        CMailComposeView* pComposeView = ComposeOn(pSource, questions);
        ASSERT_NE(pComposeView, nullptr);
        pComposeView->SetDlgItemText(IDC_MSG_SUBJECT, "Refused");
        pComposeView->SetDlgItemText(IDC_MSG_BODY, "Will it go?\r\n");
        pComposeView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
        ASSERT_TRUE(Idle());
        ASSERT_TRUE(RunEventsUntil([&] { return questions.Asked().size() >= 3; }, 5000));
        RunEventsFor(50);
        // The Post Article dialog, the refusal, the article kept.
        ASSERT_EQ(questions.Asked().size(), 3u);
        EXPECT_EQ(questions.Asked()[1].text.rfind(c.box, 0), 0u) << questions.Asked()[1].text;
        EXPECT_EQ(questions.Asked()[2].text.rfind(strKept, 0), 0u) << questions.Asked()[2].text;
        const std::string strStatus(m_pFrame->GetStatusText());
        EXPECT_EQ(strStatus.rfind(c.pszStatus, 0), 0u) << strStatus;
        if (!*c.pszStatus) {
            EXPECT_EQ(strStatus, "");
        }
        EXPECT_NE(FindMessageFrame(TRUE, messageKindNews), nullptr) << "the article stays in its window";
        if (CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindNews))
            pCompose->DestroyWindow();
        RunEventsFor(20);
        ClearTestPortMaps();
    }
}
