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
#include "platform/ui/columnlist.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "support/vsftpd.h"

#include <QDir>
#include <QFile>
#include <string>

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
