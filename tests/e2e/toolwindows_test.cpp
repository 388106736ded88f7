// The tool windows of the started program with its tool layers registered
// (not the network's, whose set-up wizard a first start would run), as
// a new user first opens them and after they were sized: each lies wholly on
// the screen at a usable size, its title names no data file, and the size
// the user gave it comes back after a restart (the user's saved placements
// read again from their file).
#include <gtest/gtest.h>

#include "browser/navigate.h"
#include "core/appservices.h"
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
#include "resources/commands.h"
#include "resources/resources.h"
#include "scene/monitors.h"
#include "scene/scenewiring.h"
#include "support/loopback.h"
#include "support/pump.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <string>
#include <unistd.h>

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

// A change of user closes the Telnet window too, so the next user never
// gets the last one's live session: a connected window asks first, as
// closing it by hand does, and one kept open keeps every window and the user.
TEST_F(ToolWindows, AChangeOfUserClosesTheTelnetWindowAskingFirst)
{
    unsigned short nPort = 0;
    const int nListener = ListenOnLoopback(4, nPort);
    ASSERT_GE(nListener, 0);
    auto* pTelnet = dynamic_cast<CTelnetFrame*>(Open(CVelnaroApp::toolTelnet));
    ASSERT_NE(pTelnet, nullptr);
    CFrameWnd* pBrowser = Open(CVelnaroApp::toolBrowser);
    ASSERT_NE(pBrowser, nullptr);
    auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    ASSERT_NE(pDoc, nullptr);
    auto* pHost = new CTelnetConnection("peer", "127.0.0.1", "", 0, 0, 0, 0, 0, CTelnetConnection::DefaultFont(),
                                        0xFFFFFF, nPort);
    pDoc->AddConnection(pHost);
    pTelnet->m_pView->OpenConnection(pHost);
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->IsSessionOpen(); }, 5000));

    // Kept: nothing closes and the user stays.
    {
        CModalResponder answers;
        answers.Answer(IDNO);
        // What "Login as different user" does.
        EXPECT_FALSE(UserServices().Login());
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "You are still connected. Disconnect?");
    }
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolTelnet), pTelnet);
    EXPECT_TRUE(pDoc->IsSessionOpen());
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolBrowser), pBrowser);

    // Disconnected: the Telnet window goes with the others.
    {
        CModalResponder answers;
        answers.Answer(IDYES);
        EXPECT_EQ(theApp.CloseToolWindows(), 1);
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    EXPECT_TRUE(RunEventsUntil([] { return !theApp.GetToolFrame(CVelnaroApp::toolTelnet); }, 5000))
        << "the Telnet window never closed";
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolTelnet), nullptr);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolBrowser), nullptr);
    ::close(nListener);
}

// A close that comes while the Telnet window's own question is up answers
// nothing: a change of user asked meanwhile is refused, the question waits
// for the user, and the user's No keeps the window and its session.
TEST_F(ToolWindows, AChangeOfUserWhileTheTelnetQuestionIsUpLeavesTheAnswerToTheUser)
{
    unsigned short nPort = 0;
    const int nListener = ListenOnLoopback(4, nPort);
    ASSERT_GE(nListener, 0);
    auto* pTelnet = dynamic_cast<CTelnetFrame*>(Open(CVelnaroApp::toolTelnet));
    ASSERT_NE(pTelnet, nullptr);
    auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    ASSERT_NE(pDoc, nullptr);
    auto* pHost = new CTelnetConnection("peer", "127.0.0.1", "", 0, 0, 0, 0, 0, CTelnetConnection::DefaultFont(),
                                        0xFFFFFF, nPort);
    pDoc->AddConnection(pHost);
    pTelnet->m_pView->OpenConnection(pHost);
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->IsSessionOpen(); }, 5000));

    {
        CModalResponder answers;
        answers.SetAnswerDelay(200);
        answers.Answer(IDNO);
        int nLogin = -1;
        // "Login as different user" while the window asks.
        QTimer::singleShot(50, [&] { nLogin = UserServices().Login(); });
        pTelnet->SendMessage(WM_COMMAND, ID_TELNET_CLOSE);
        RunEventsFor(100);
        EXPECT_EQ(nLogin, FALSE);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "You are still connected. Disconnect?");
    }
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolTelnet), pTelnet);
    EXPECT_TRUE(pDoc->IsSessionOpen());
    ::close(nListener);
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
