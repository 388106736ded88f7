// Two processes: this test is the running program; the real program started
// a second time hands its command line over and ends.
#include <gtest/gtest.h>

#include "core/appservices.h"
#include "core/corewiring.h"
#include "e2e/standins.h"
#include "core/dirmanager.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "support/pump.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// The running instance, with a stand-in browser that records what it opens.
struct Running : IBrowserServices {
    QTemporaryDir home;
    std::vector<std::string> opened;
    CModalResponder answers;  // the tip of the day the start posts
    Running()
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        RegisterVelnaroResources();
        RegisterCoreLayer();
        RegisterBrowserServices(this);
        RegisterToolStandIn(119);
        char name[] = "velnaro";
        char* argv[] = {name};
        theApp.SetCommandLine(1, argv);
    }
    ~Running() override
    {
        RegisterBrowserServices(nullptr);
        ForgetToolStandIn(119);
    }
    void OpenURL(LPCTSTR text) override { opened.push_back(text); }

    // Starts the real program with the arguments and serves events until it ends.
    int SecondStart(const QStringList& args)
    {
        QProcess second;
        second.setProgram(QCoreApplication::applicationDirPath() + "/../app/velnaro");
        second.setArguments(args);
        second.start();
        if (!second.waitForStarted(10000))
            return -1;
        bool done = RunEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 60000);
        return done && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }
};
}

TEST(HandOff, EmptyCommandLineOnlyRaisesTheRunningInstance)
{
    Running first;
    ASSERT_TRUE(theApp.InitInstance());
    ASSERT_TRUE(theApp.m_bMainClassRegistered);
    g_pMainFrame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(g_pMainFrame->IsIconic());
    EXPECT_EQ(first.SecondStart({}), 0);
    ASSERT_TRUE(RunEventsUntil([] { return !g_pMainFrame->IsIconic(); }));
    RunEventsFor(100);
    EXPECT_TRUE(first.opened.empty());
    g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
}

TEST(HandOff, PathOpensAsFileAddressWithoutLengthLimit)
{
    Running first;
    ASSERT_TRUE(theApp.InitInstance());
    CString tempFile = theApp.GetDirManager()->GetTempDirectory() + "download.$$$";
    FILE* f = std::fopen(tempFile, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    QString shortPath = "/tmp/read me.htm";
    QString longPath = "/tmp/" + QString(600, 'x') + ".htm";
    EXPECT_EQ(first.SecondStart({shortPath}), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return first.opened.size() == 1; }));
    EXPECT_EQ(first.opened[0], "file://" + shortPath.toStdString());
    EXPECT_EQ(first.SecondStart({longPath}), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return first.opened.size() == 2; }));
    EXPECT_EQ(first.opened[1], "file://" + longPath.toStdString());
    // The running instance's temporary files survive the second start.
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(tempFile.c_str())));
    EXPECT_TRUE(IsWindow(g_pMainFrame->m_hWnd));
    g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
}
