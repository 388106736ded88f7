// The FTP window in the program started with its own registrations: an ftp
// address from a page opens the window and logs in as "Anonymous", and the
// window's rating command opens Rate URL for the site and the folder shown.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "browser/toollinks.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/ftpscript.h"
#include "support/pump.h"

#include <QTemporaryDir>
#include <string>

namespace {

TEST(FtpWindowInTheProgram, APageLinkConnectsAnonymouslyAndTheSiteIsRated)
{
    QTemporaryDir home;
    qputenv("VELNARO_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    // One account without a password: the start logs it in and asks nothing.
    const std::string base = home.path().toStdString() + "/";
    CUsersData users;
    users.SetDirectories(base.c_str(), (base + "users/").c_str());
    ASSERT_TRUE(users.CreateUsersDirectory());
    CUserInfo account;
    account.SetName("Pat");
    ASSERT_GE(users.CreateUser(account), 0);
    ASSERT_TRUE(users.Save());
    CModalResponder responder;  // the tip of the day
    RegisterVelnaroLayers();
    ASSERT_TRUE(StartApp());
    // The tip of the day is asked and answered first.
    RunEventsFor(500);

    CScriptedServer server([](CScriptedPeer& p) {
        p.Send("220 ready\r\n");
        p.Answer("331 send password\r\n");
        p.Answer("230 in\r\n");
        p.Answer("214 Help OK.\r\n");
        p.Answer("215 UNIX Type: L8\r\n");
        p.Answer("257 \"/pub\" is the current directory\r\n");
        p.Answer("200 type set\r\n");
        p.Answer("200 port ok\r\n");
        p.Read();  // LIST
        if (p.OpenData()) {
            p.Send("150 here it comes\r\n");
            p.CloseData();
            p.Send("226 done\r\n");
        }
        p.WaitForClose();
    });
    responder.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    FtpLinkTool().OpenFtpLink("127.0.0.1", 21, "");
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pView = pFrame->GetFtpView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(RunEventsUntil(
        [&] { return pView->GetDocument()->Transfer().IsConnected() && !pView->GetDocument()->Transfer().IsBusy(); }));

    CString strLocation;
    responder.AnswerDialog([&](CWnd* pDlg) {
        pDlg->GetDlgItemText(IDC_RATEURL_LOCATION, strLocation);
        return IDCANCEL;
    });
    pFrame->SendMessage(WM_COMMAND, ID_RATE_SITE);
    EXPECT_EQ(std::string(strLocation), "ftp://127.0.0.1/pub");

    pView->GetDocument()->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(server.received.rfind("USER Anonymous\nPASS anonymous@\n", 0), 0u) << server.received;
    if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
}

}  // namespace
