// Links of a page that lead out of the browser, clicked in the started
// program: a "mailto:" link opens a compose window addressed as the link
// says, a link marked for the FTP window connects that window to the site
// and folder of a real vsftpd; and a URL scene shows its page, from nginx,
// in the main window, until a scene of pictures comes back.
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "core/dirmanager.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "ftp/ftpview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "core/newsserversdata.h"
#include "news/innserver.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "platform/ui/dialog.h"
#include "resources/templates.h"
#include "platform/ui/columnlist.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "support/testports.h"
#include "support/vsftpd.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <string>
#include <vector>

namespace {

class PageLinks : public RealProgram {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
    }
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
    }

    void Publish(const QString& name, const QByteArray& html)
    {
        QFile f(m_web.path() + "/www/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }

    // The page in the browser window, as an address typed there opens it.
    CHtmlView* OpenInBrowser(const std::string& path)
    {
        theApp.OpenURL(m_nginx.Url(path).c_str());
        EXPECT_TRUE(WaitForPage());
        CFrameWnd* pFrame = theApp.GetToolFrame(CVelnaroApp::toolBrowser);
        auto* pView = pFrame ? dynamic_cast<CHtmlView*>(pFrame->GetActiveView()) : nullptr;
        if (pView)
            GetWidget(pFrame)->resize(640, 480);
        RunEventsFor(50);
        return pView;
    }

    // What was asked, for a failure's message.
    std::string AskedTexts() const
    {
        std::string texts;
        for (const ModalQuestion& q : m_responder.Asked())
            texts += q.text + " | ";
        return texts;
    }

    QTemporaryDir m_web;
    CNginxServer m_nginx;
    CModalResponder m_responder;
};

TEST_F(PageLinks, MailtoLinkOpensAComposeWindowAddressedAsTheLinkSays)
{
    Publish("mail.html", "<TITLE>Write</TITLE><P><A HREF=\"mailto:ann@example.com?subject=Hi\">Write to Ann</A>");
    CHtmlView* pView = OpenInBrowser("/mail.html");
    ASSERT_NE(pView, nullptr);
    ClickLink(pView, "mailto:ann@example.com?subject=Hi");
    CMailBodyFrame* pWindow = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(pWindow->m_hWnd));
    CString strTo;
    pWindow->GetMessageView()->GetDlgItemText(IDC_MSG_TO, strTo);
    EXPECT_EQ(std::string(strTo), "ann@example.com");
    EXPECT_NE(theApp.GetToolFrame(CVelnaroApp::toolMail), nullptr);
    // Nothing said the feature is missing, and the page stays.
    EXPECT_TRUE(m_responder.Asked().empty());
    EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_nginx.Url("/mail.html"));
}

TEST_F(PageLinks, FtpLinkOpensTheFtpWindowOnTheLinksSiteAndFolder)
{
    CVsftpd ftp;
    ASSERT_EQ(ftp.Start(), "");
    QDir().mkpath(ftp.Root("pub/tools"));
    QFile readme(ftp.Root("pub/tools/read me.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("hello\n");
    readme.close();
    // The test's vsftpd runs without a changed root: a folder's absolute
    // name on the server is its name on this machine.
    const std::string link = "ftp://127.0.0.1" + QDir(ftp.Root("pub/tools")).absolutePath().toStdString();
    Publish("ftp.html", QByteArray::fromStdString("<P><A HREF=\"" + link + "\" VN_FTP>Our tools</A>"));
    CHtmlView* pView = OpenInBrowser("/ftp.html");
    ASSERT_NE(pView, nullptr);
    m_responder.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    ClickLink(pView, link.c_str());
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pFtp = pFrame->GetFtpView();
    ASSERT_NE(pFtp, nullptr);
    ASSERT_TRUE(RunEventsUntil(
        [&] { return pFtp->GetDocument()->Transfer().IsConnected() && !pFtp->GetDocument()->Transfer().IsBusy(); },
        15000));
    ASSERT_TRUE(RunEventsUntil([&] { return pFtp->GetRemoteList()->GetRowCount() > 0; }, 5000));
    bool bListed = false;
    for (int i = 0; i < pFtp->GetRemoteList()->GetRowCount(); ++i)
        bListed = bListed || pFtp->GetRemoteList()->GetRowText(i, 0) == "read me.txt";
    EXPECT_TRUE(bListed);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "Open a File Transfer session to 127.0.0.1?");
    // The browser did not navigate.
    EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_nginx.Url("/ftp.html"));
    pFtp->GetDocument()->Transfer().Reset();
}

// A "news:" link with no news window open asks which news monitor to open
// it in (Cancel: nothing opens, nothing is said); the group joins that
// monitor. With the news window open, the next group joins it at once.
TEST_F(PageLinks, NewsLinkAsksForAMonitorOnlyWhileNoNewsWindowIsOpen)
{
    // The groups are updated at once, from the user's news server.
    inntest::InnServer news;
    std::string strWhy;
    ASSERT_TRUE(news.Start(strWhy) && news.NewGroup("alt.test") && news.NewGroup("comp.test")) << strWhy;
    SetTestPortMap(119, news.Port());
    {
        CNewsServersData servers;
        servers.Load();
        servers.m_servers.Add("127.0.0.1");
        servers.Save();
    }
    Publish("news.html", "<TITLE>Groups</TITLE><P><A HREF=\"news:alt.test\">Test group</A>"
                         "<P><A HREF=\"news:comp.test\">Another group</A>");
    CHtmlView* pView = OpenInBrowser("/news.html");
    ASSERT_NE(pView, nullptr);
    auto groups = [] {
        std::vector<std::string> names;
        auto* pDoc = dynamic_cast<CNewsDoc*>(theApp.GetToolDocument(CVelnaroApp::toolNews));
        for (int i = 0; pDoc && i < pDoc->GetSourceCount(); ++i)
            if (auto* pGroup = dynamic_cast<CNNTPNewsSource*>(pDoc->GetSource(i)); pGroup && pGroup->GetGroup())
                names.push_back(pGroup->GetGroup());
        return names;
    };

    // Cancelled: no news window, no word.
    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    ClickLink(pView, "news:alt.test");
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(m_responder.Asked()[0].id, UINT(IDD_SELECT_MONITOR));
    EXPECT_EQ(m_responder.Asked()[0].text, "Select News Monitor");
    EXPECT_EQ(theApp.GetNewsFrame(), nullptr);

    // The third monitor of the list, chosen as a user does.
    int nChosen = -1;
    m_responder.SetAnswerDelay(200);
    m_responder.AnswerDialog([&nChosen](CWnd* pDlg) {
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_SELECTMONITOR_LIST));
        ShowModalWindow(pDlg);
        if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QWidget* pWidget = GetWidget(pDlg);
            QWidget* pBrowser = GetWidget(theApp.GetToolFrame(CVelnaroApp::toolBrowser))->window();
            const QImage screen = pWidget->screen()->grabWindow(0).toImage();
            EXPECT_TRUE(screen.copy(pBrowser->frameGeometry().united(pWidget->frameGeometry()))
                            .save(QString(shots) + "/news-link-select-monitor.png"));
        }
        auto* pItems = qobject_cast<QListWidget*>(GetWidget(pList));
        EXPECT_NE(pItems, nullptr);
        if (!pItems || pItems->count() < 3)
            return IDCANCEL;
        EXPECT_FALSE(pDlg->GetDlgItem(IDOK)->IsWindowEnabled());
        ClickWidget(pItems->viewport(), pItems->visualItemRect(pItems->item(2)).center());
        EXPECT_EQ(pList->GetCurSel(), 2);
        nChosen = int(pList->GetItemData(2));
        ClickControl(pDlg, IDOK);
        return IDOK;
    });
    ClickLink(pView, "news:alt.test");
    ASSERT_TRUE(RunEventsUntil([] { return theApp.GetNewsFrame() != nullptr; }, 5000));
    m_responder.SetAnswerDelay(0);
    RunEventsFor(200);
    ASSERT_EQ(m_responder.Asked().size(), 2u) << AskedTexts();
    EXPECT_EQ(m_responder.Asked()[1].id, UINT(IDD_SELECT_MONITOR));
    CFrameWnd* pNews = theApp.GetNewsFrame();
    ASSERT_NE(pNews, nullptr);
    auto* pNewsFrame = dynamic_cast<CNewsFrame*>(pNews);
    ASSERT_NE(pNewsFrame, nullptr);
    EXPECT_EQ(pNewsFrame->GetMonitorIndex(), nChosen);
    EXPECT_EQ(groups(), std::vector<std::string>{"alt.test"});

    // The news window open: no question, the group joins it.
    ClickLink(pView, "news:comp.test");
    RunEventsFor(200);
    EXPECT_EQ(m_responder.Asked().size(), 2u) << AskedTexts();
    EXPECT_EQ(theApp.GetNewsFrame(), pNews);
    EXPECT_EQ(groups(), (std::vector<std::string>{"alt.test", "comp.test"}));
    // The page stays in the browser.
    EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_nginx.Url("/news.html"));
    theApp.CloseToolWindows();
    RunEventsFor(100);
    ClearTestPortMaps();
    news.Stop();
}

// A "news:" link that names an article rather than a group is refused with
// a word, before any news monitor is asked for, and nothing opens.
TEST_F(PageLinks, NewsLinkThatNamesNoGroupIsRefusedBeforeAMonitorIsAskedFor)
{
    Publish("notgroup.html", "<TITLE>Article</TITLE><P><A HREF=\"news:joe@example.com\">An article</A>");
    CHtmlView* pView = OpenInBrowser("/notgroup.html");
    ASSERT_NE(pView, nullptr);
    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    ClickLink(pView, "news:joe@example.com");
    RunEventsFor(100);
    ASSERT_EQ(m_responder.Asked().size(), 1u) << AskedTexts();
    EXPECT_EQ(m_responder.Asked()[0].kind, ModalQuestion::MessageBox);
    EXPECT_EQ(m_responder.Asked()[0].text, "This is not a valid link to a news group.");
    EXPECT_EQ(theApp.GetNewsFrame(), nullptr);
    EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_nginx.Url("/notgroup.html"));
}

TEST_F(PageLinks, UrlSceneShowsItsPageInTheMainWindowUntilADrawnSceneReturns)
{
    Publish("scene.html", "<TITLE>Scene page</TITLE><H1>Welcome</H1><P><A HREF=\"next.html\">Next</A>");
    Publish("next.html", "<TITLE>Next page</TITLE><P>Second");
    CAnimDoc scene;
    scene.m_nSceneType = SCENE_URL;
    scene.m_strName = "Web";
    scene.m_strRetrieval = m_nginx.Url("/scene.html").c_str();
    scene.m_nSceneIndex = -1;
    ASSERT_TRUE(scene.OnSaveDocument(theApp.GetDirManager()->GetRTResDirectory() + "web.ovx"));
    const int n = scene.m_nSceneIndex;
    ASSERT_GT(n, 0);

    g_pMainFrame->PostMessage(WM_COMMAND, ID_SCENE_FIRST + n);
    ASSERT_TRUE(RunEventsUntil([&] { return g_pMainFrame->GetViewKind() == 2; }));
    ASSERT_TRUE(WaitForPage());
    auto* pView = dynamic_cast<CHtmlView*>(g_pMainFrame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    auto* pDoc = dynamic_cast<CHtmlDocument*>(g_pMainFrame->GetActiveDocument());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetURL().GetText().str(), m_nginx.Url("/scene.html"));
    EXPECT_EQ(std::string(pDoc->GetPageTitle()), "Scene page");
    EXPECT_EQ(theApp.GetCurrentScene(), n);
    // No browser window was needed, and nothing was refused.
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolBrowser), nullptr);
    EXPECT_TRUE(m_responder.Asked().empty());

    // A link on it leads on in the main window.
    RunEventsFor(50);
    ClickLink(pView, "next.html");
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(pDoc->GetURL().GetText().str(), m_nginx.Url("/next.html"));
    EXPECT_EQ(g_pMainFrame->GetActiveDocument(), pDoc);

    // The desk again: the scene view and the main window's own menu.
    g_pMainFrame->PostMessage(WM_COMMAND, ID_SCENE_FIRST);
    ASSERT_TRUE(RunEventsUntil([&] { return theApp.GetCurrentScene() == 0 && SceneView() != nullptr; }));
    EXPECT_EQ(g_pMainFrame->GetViewKind(), 0);
    EXPECT_EQ(GetMainFrameDocument(), nullptr);
    EXPECT_NE(MenuItem(g_pMainFrame, ID_DESK_BROWSER), nullptr);
    EXPECT_NE(MenuItem(g_pMainFrame, ID_APP_EXIT), nullptr);
}

}  // namespace
