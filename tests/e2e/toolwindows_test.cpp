// The tool windows of the started program with its tool layers registered
// (not the network's, whose set-up wizard a first start would run), as
// a new user first opens them and after they were sized: each lies wholly on
// the screen at a usable size, its title names no data file, and the size
// the user gave it comes back after a restart (the user's saved placements
// read again from their file).
#include <gtest/gtest.h>

#include "browser/navigate.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/usersession.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "e2e/startapp.h"
#include "ftp/ftpframe.h"
#include "mail/mailwiring.h"
#include "news/newswiring.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "scene/monitors.h"
#include "scene/scenewiring.h"
#include "support/pump.h"
#include "telnet/telnetframe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

namespace {

struct ToolWindows : ::testing::Test {
    QTemporaryDir home;
    CModalResponder unscripted;

    void SetUp() override
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        RegisterLayersButTheNetwork();
        ASSERT_TRUE(StartApp());
        ASSERT_NE(theApp.GetCurrentUser(), nullptr);
        // A mail account, without which the mail window asks for one.
        CMailData& mail = theApp.GetUserPreferences()->m_mail;
        mail.m_strFullName = "Ann Example";
        mail.SetReturnAddress("ann@example.com");
        mail.SetPassword("not-a-secret");
        mail.m_strMailServer = "127.0.0.1";
    }
    void TearDown() override
    {
        CModalResponder answers;
        for (int i = 0; i < 10; ++i)
            answers.Answer(IDYES);
        theApp.CloseToolWindows();
        for (CVelnaroApp::ToolSlot slot : {CVelnaroApp::toolTelnet, CVelnaroApp::toolNews})
            if (CFrameWnd* pFrame = theApp.GetToolFrame(slot))
                pFrame->DestroyWindow();
        if (g_pMainFrame)
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
    }

    struct Tool {
        const char* name;
        CVelnaroApp::ToolSlot slot;
    };
    static constexpr Tool kTools[] = {
        {"browser", CVelnaroApp::toolBrowser}, {"mail", CVelnaroApp::toolMail}, {"FTP", CVelnaroApp::toolFTP},
        {"Telnet", CVelnaroApp::toolTelnet},   {"news", CVelnaroApp::toolNews},
    };

    // Opens the tool as its scene item or menu command does.
    CFrameWnd* Open(CVelnaroApp::ToolSlot slot)
    {
        CFrameWnd* pFrame = nullptr;
        switch (slot) {
        case CVelnaroApp::toolBrowser: pFrame = theApp.OpenBrowserWindow(); break;
        case CVelnaroApp::toolMail: pFrame = theApp.OpenMailWindow(); break;
        case CVelnaroApp::toolFTP: pFrame = theApp.OpenFTPWindow(theApp.GetBaseDirectory() + "ftpsrvrs.dat"); break;
        case CVelnaroApp::toolTelnet:
            pFrame = theApp.OpenTelnetWindow(theApp.GetBaseDirectory() + "telnsrvr.dat");
            break;
        case CVelnaroApp::toolNews:
            OpenNewsMonitor(1);
            pFrame = theApp.GetToolFrame(CVelnaroApp::toolNews);
            break;
        default: break;
        }
        if (pFrame)
            pFrame->ActivateFrame();
        RunEventsFor(50);
        return pFrame;
    }

    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(ToolWindows, FirstPlacementIsOnTheScreenAtAUsableSizeAndNamesNoFile)
{
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        CFrameWnd* pFrame = Open(tool.slot);
        ASSERT_NE(pFrame, nullptr);
        const QRect rc = GetWidget(pFrame)->frameGeometry();
        EXPECT_TRUE(WorkArea().contains(rc)) << rc.x() << "," << rc.y() << " " << rc.width() << "x" << rc.height();
        EXPECT_GE(rc.width(), 400);
        EXPECT_GE(rc.height(), 300);
        const std::string title = pFrame->GetWindowTextPtr();
        EXPECT_EQ(title.find(".dat"), std::string::npos) << title;
        EXPECT_EQ(title.find(".mon"), std::string::npos) << title;
    }
}

TEST_F(ToolWindows, ASizedWindowKeepsItsSizeAfterARestart)
{
    const QRect sized(30, 40, 620, 430);
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        CFrameWnd* pFrame = Open(tool.slot);
        ASSERT_NE(pFrame, nullptr);
        pFrame->MoveWindow(sized.x(), sized.y(), sized.width(), sized.height());
        RunEventsFor(50);
        const QRect before = GetWidget(pFrame)->geometry();
        {
            CModalResponder answers;
            answers.Answer(IDYES);
            pFrame->SendMessage(WM_CLOSE);
        }
        RunEventsFor(50);
        ASSERT_EQ(theApp.GetToolFrame(tool.slot), nullptr);
        // As the next start reads them.
        UserSession().GetPlacements().LoadPlacements(theApp.GetUserDirectory());
        pFrame = Open(tool.slot);
        ASSERT_NE(pFrame, nullptr);
        EXPECT_EQ(GetWidget(pFrame)->geometry(), before);
    }
}

}  // namespace
