// The status lines of the started program's windows: a text longer than its
// pane (a long link address, a cut listing's message, a long file name) is
// cut where the pane ends, and the window keeps its width.
#include "e2e/realprogram.h"

#include "browser/htmlframe.h"
#include "browser/htmlview.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "news/newsframe.h"
#include "platform/ui/ctrlbar.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "scene/monitors.h"
#include "telnet/telnetdoc.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>
#include <string>

namespace {

struct StatusLines : RealProgram {};

// The status bar of the frame, when it has one.
CStatusBar* StatusBarOf(CFrameWnd* pFrame)
{
    return DYNAMIC_DOWNCAST(CStatusBar, pFrame->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE));
}

TEST_F(StatusLines, ATextLongerThanItsPaneIsCutAndNeverWidensItsWindow)
{
    // A link address of 250 characters, as a page's link gives it.
    const std::string address = "http://www.example.com/" + std::string(227, 'a');
    ASSERT_EQ(address.size(), 250u);
    CMailFrame* pMail = nullptr;
    struct Window {
        const char* name;
        std::function<CFrameWnd*()> open;
        // Shows the text as the window shows its own.
        std::function<void(CFrameWnd*, const CString&)> tell;
    };
    const Window windows[] = {
        {"main", [] { return static_cast<CFrameWnd*>(g_pMainFrame); },
         [](CFrameWnd* p, const CString& s) { static_cast<CMainFrame*>(p)->SetStatusText(s); }},
        {"browser", [] { return theApp.OpenBrowserWindow(); },
         // What the mouse resting on a link does.
         [](CFrameWnd* p, const CString& s) {
             auto* pView = DYNAMIC_DOWNCAST(CHtmlView, p->GetActiveView());
             ASSERT_NE(pView, nullptr);
             pView->SetStatusText(s);
         }},
        {"mail",
         [&] {
             pMail = dynamic_cast<CMailFrame*>(theApp.OpenMailWindow());
             return pMail;
         },
         [](CFrameWnd* p, const CString& s) { static_cast<CMailFrame*>(p)->SetStatusText(s); }},
        {"message window",
         [&]() -> CFrameWnd* {
             if (!pMail)
                 return nullptr;
             return ComposeMail(pMail);
         },
         // A menu item's prompt.
         [](CFrameWnd* p, const CString& s) { p->SetMessageText(s); }},
        {"news",
         [] {
             OpenNewsMonitor(1);
             return theApp.GetToolFrame(CVelnaroApp::toolNews);
         },
         [](CFrameWnd* p, const CString& s) {
             p->SendMessage(WM_NEWS_STATUSTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(s)));
         }},
        {"FTP", [] { return theApp.OpenFTPWindow(theApp.GetBaseDirectory() + "ftpsrvrs.dat"); },
         [](CFrameWnd* p, const CString& s) { static_cast<CFTPFrame*>(p)->SetStatusText(s); }},
        {"Telnet", [] { return theApp.OpenTelnetWindow(theApp.GetBaseDirectory() + "telnsrvr.dat"); },
         [](CFrameWnd* p, const CString& s) {
             auto* pDoc = dynamic_cast<CTelnetDoc*>(p->GetActiveDocument());
             ASSERT_NE(pDoc, nullptr);
             pDoc->OnStatusMessage(s);
         }},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        CFrameWnd* pFrame = window.open();
        ASSERT_NE(pFrame, nullptr);
        pFrame->ActivateFrame();
        RunEventsFor(50);
        QWidget* pWidget = GetWidget(pFrame);
        const int nWidth = pWidget->frameGeometry().width();
        for (const CString& strText : {CString(address.c_str()),
                                       CString("The server 127.0.0.1 listed more than 100000 entries for one page, the "
                                               "most a menu or directory shown as a page may have, so the retrieval "
                                               "was stopped there; what arrived is shown."),
                                       CString(("Receiving " + std::string(206, 'f') + " (1.0k of 2.0k)").c_str())}) {
            window.tell(pFrame, strText);
            RunEventsFor(50);
            EXPECT_EQ(pWidget->frameGeometry().width(), nWidth) << strText.GetLength() << " characters";
            // Cut only where it is painted: the pane holds the whole text.
            if (CStatusBar* pBar = StatusBarOf(pFrame))
                EXPECT_EQ(std::string(pBar->GetPaneText(0)), std::string(strText));
        }
        // Under a display, for the screenshots: the window with the link's
        // address in its status line.
        if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty() && StatusBarOf(pFrame)) {
            window.tell(pFrame, CString(address.c_str()));
            RunEventsFor(300);
            QString name = QString("status-long-%1.png").arg(QString(window.name).toLower());
            EXPECT_TRUE(pWidget->grab().save(QString(shots) + "/" + name));
        }
    }
}

}  // namespace
