// The real application object started in a fresh VELNARO_HOME: the order of
// the start-up steps (their trace texts and the calls into the other layers)
// and of the exit, the first-start question, the closing rules.
#include <gtest/gtest.h>

#include "common/trace.h"
#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "e2e/standins.h"
#include "e2e/startapp.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"

#include <QAction>
#include <QTemporaryDir>
#include <QToolBar>
#include <string>
#include <vector>

namespace {
// Compared whole with the text of the message box, so a changed word or a moved line break fails
// the first-start test.
const char kQuestion[] =
    "Velnaro cannot detect dial-up networking or TCP/IP on your system. Please close Velnaro, install these "
    "components, and then run Velnaro again. If you want to see the instructions for installing these components, "
    "click Yes.\nIf you want to run Velnaro anyway, click No";

// Every layer of the program as a log of the calls the core makes into it;
// the browser and mail windows are stand-ins.
struct Startup : IUserServices,
                 INetworkServices,
                 ISceneServices,
                 IBrowserServices,
                 IMailServices,
                 INewsServices,
                 ITraceSink {
    // A directory of its own for each test, deleted only after the destructor's body has taken the
    // registrations back.
    QTemporaryDir home;
    // Trace texts and service calls go into this one list, so that comparing it also checks how
    // the two interleave.
    std::vector<std::string> log;
    // The answers given to the core, set by a test before the step that asks for them. The
    // defaults are a later start that goes well: users file there, login accepted, wizard
    // finished, mail windows willing to close.
    BOOL usersFile = TRUE;
    BOOL canBind = TRUE;
    BOOL loginResult = TRUE;
    int wizardResult = 1;
    int mailWindowsAnswer = 1;

    Startup()
    {
        // The environment has to be in place before Start, which works in this directory.
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        // The command true exits at once, so an editor run through EDITOR would not wait for
        // input. VISUAL by custom goes before EDITOR and is therefore removed.
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        RegisterVelnaroResources();
        RegisterTraceSink(this);
        RegisterUserServices(this);
        RegisterNetworkServices(this);
        RegisterSceneServices(this);
        RegisterBrowserServices(this);
        RegisterMailServices(this);
        RegisterNewsServices(this);
        RegisterToolStandIn(119);
        RegisterToolStandIn(221);
    }
    ~Startup() override
    {
        // The registrations point at this object, so each is set back to null before it goes; the
        // next test registers its own.
        RegisterTraceSink(nullptr);
        RegisterUserServices(nullptr);
        RegisterNetworkServices(nullptr);
        RegisterSceneServices(nullptr);
        RegisterBrowserServices(nullptr);
        RegisterMailServices(nullptr);
        RegisterNewsServices(nullptr);
        ForgetToolStandIn(119);
        ForgetToolStandIn(221);
    }

    // Calls are logged in square brackets and trace texts as they come, which keeps "DESTROY:
    // splash" apart from the call "[destroy splash]" that follows it.
    void Note(const std::string& what) { log.push_back(what); }
    void Trace(const char* text) override { log.push_back(text); }
    void LoadMailboxes() override { Note("[load mailboxes]"); }
    BOOL LoadUsersFile() override
    {
        Note("[load users]");
        // FALSE makes it a first start: the core then probes for dial-up networking and later runs
        // the wizard.
        return usersFile;
    }
    BOOL CanBindRemoteAccess() override
    {
        Note("[probe dial-up]");
        return canBind;
    }
    void DeleteUsersFile() override { Note("[delete users]"); }
    void CreateSplash() override { Note("[splash]"); }
    BOOL Login() override
    {
        Note("[login]");
        return loginResult;
    }
    void BuildPalettes() override { Note("[palettes]"); }
    void DestroySplash() override { Note("[destroy splash]"); }
    void LoadCacheIndex() override { Note("[load cache]"); }
    int ExecuteSetupWizard(CWnd* parent, int flags) override
    {
        // The parent is logged too, to show that the main frame exists by then: flags 2 under it
        // give "[wizard 2 main frame]", under another parent "[wizard 2]".
        Note("[wizard " + std::to_string(flags) + (parent == g_pMainFrame ? " main frame]" : "]"));
        return wizardResult;
    }
    void OpenURL(LPCTSTR text) override { Note(std::string("[open ") + text + "]"); }
    void CancelAllTasks() override { Note("[cancel tasks]"); }
    void SaveCacheIndex() override { Note("[save cache]"); }
    void SaveServers() override { Note("[save news servers]"); }
    void SaveHistory() override { Note("[save history]"); }
    BOOL SaveUsersFile() override
    {
        Note("[save users]");
        return TRUE;
    }
    void SaveMailboxes() override { Note("[save mailboxes]"); }
    int CloseMessageWindows() override
    {
        Note("[close mail windows]");
        return mailWindowsAnswer;
    }
    void SavePlacement(LPCTSTR name) override { Note(std::string("[save placement ") + name + "]"); }

    BOOL Start(std::vector<const char*> args = {}) { return StartApp(std::move(args)); }
};

// The steps up to the users file are the same for a first start, a later one, a refused one and a
// failed login, so every complete log expected below begins with them.
const std::vector<std::string> kUntilUsers = {
    "creating dir mgr",          "creating oem defaults",
    "loading dir mgr",           "dir stuff",
    "create dir stuff",          "tree init",
    "LOAD: mail box manager",    "[load mailboxes]",
    "INIT: preparing setup wiz", "[load users]",
};
// The rest of a start whose login succeeds. The splash stands from before the login until the main
// frame is made, and the disk cache is loaded only for a logged-in user.
const std::vector<std::string> kFromSplash = {
    "START: Splash",
    "[splash]",
    "INIT: try to logon as user (creates default)",
    "[login]",
    "LOAD: socket library",
    "std profile settings",
    "CONSTRUCT: doc templates",
    "reg doc types",
    "shell open",
    "check for edit mode",
    "INIT: default palettes and dither tables",
    "[palettes]",
    "LOAD: scenes and init main frame",
    "DESTROY: splash",
    "[destroy splash]",
    "INIT: user successfully logged",
    "INIT: disk cache",
    "[load cache]",
};
// The last three calls, history, users and mailboxes, are made only when somebody is logged in; a
// refused start stops after the news servers.
const std::vector<std::string> kExitLoggedIn = {
    "[cancel tasks]", "[save cache]", "[save news servers]", "[save history]", "[save users]", "[save mailboxes]",
};

// Puts the parts end to end in the order given, so a log is compared as one flat list: kUntilUsers
// with 10 entries and kFromSplash with 18 make 28.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
}

TEST(Startup, FirstStartAnsweredNoRunsTheWizardThenExitsInOrder)
{
    Startup s;
    // It takes both to bring up the question: the missing users file leads to the probe, and the
    // failed probe to the message box.
    s.usersFile = FALSE;
    s.canBind = FALSE;
    CModalResponder r;
    r.Answer(IDNO);
    ASSERT_TRUE(s.Start());
    // An assertion that ends the test, since the lines below read the first entry.
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].text, kQuestion);
    EXPECT_EQ(r.Asked()[0].caption, "Velnaro");
    EXPECT_EQ(r.Asked()[0].type, UINT(MB_YESNOCANCEL | MB_TASKMODAL));
    ASSERT_NE(g_pMainFrame, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, g_pMainFrame);
    EXPECT_TRUE(g_pMainFrame->IsWindowVisible());

    // The Exit command closes without the question, through the real loop.
    g_pMainFrame->PostMessage(WM_COMMAND, ID_APP_EXIT);
    // The command was posted, not sent, so it waits in the queue until this loop takes it out,
    // closes the window and returns.
    int rc = theApp.Run();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    // The need for the wizard is noted before the splash, but the wizard runs only after the main
    // frame is up and the user logged in. The window's placement is saved before the exit steps.
    EXPECT_EQ(s.log, Join({kUntilUsers,
                           {"[probe dial-up]", "SETUPWIZ: need usersetup page"},
                           kFromSplash,
                           {"SETUPWIZ: start setupwiz", "[wizard 2 main frame]",
                            "SETUPWIZ: execution finished, user hit finish", "DoStartNetProcessing: Start",
                            "[save placement CMainFrame]"},
                           kExitLoggedIn}));
}

// Yes (which also opens the installation notes) and Cancel both remove the
// new users file and end start-up before the splash.
class FirstStartRefused : public testing::TestWithParam<int> {};

TEST_P(FirstStartRefused, RemovesTheUsersFileAndEnds)
{
    Startup s;
    s.usersFile = FALSE;
    s.canBind = FALSE;
    CModalResponder r;
    r.Answer(GetParam());
    EXPECT_FALSE(s.Start());
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(g_pMainFrame, nullptr);
    // A start that returned FALSE never reaches the message loop, so the exit steps are called
    // directly.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    // Not logged in: no per-user file is written.
    EXPECT_EQ(s.log,
              Join({kUntilUsers,
                    {"[probe dial-up]", "[delete users]", "[cancel tasks]", "[save cache]", "[save news servers]"}}));
}

INSTANTIATE_TEST_SUITE_P(Startup, FirstStartRefused, testing::Values(IDYES, IDCANCEL),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names the two cases by their button, so that a failure is reported
                             // as ".../Yes" or ".../Cancel" instead of by index.
                             return info.param == IDYES ? "Yes" : "Cancel";
                         });

TEST(Startup, CommandLineWordsAndFileAddress)
{
    Startup s;
    CModalResponder r;
    ASSERT_TRUE(s.Start({"editmode", "loadscene=other.cbx"}));
    EXPECT_TRUE(theApp.IsEditMode());
    // The scene list's name is what follows the equals sign of the word.
    EXPECT_EQ(g_strSceneListName, "other.cbx");
    EXPECT_EQ(r.Asked().size(), 0u);
    // With a command line no network processing starts; the start-up words
    // name no file, so nothing is opened.
    EXPECT_EQ(s.log, Join({kUntilUsers, kFromSplash}));
    // The tool bar follows edit mode at creation.
    EXPECT_TRUE(g_pMainFrame->GetToolBar().GetStyle() & WS_VISIBLE);
    // Its eleven buttons as the window shows them: ids in order, 0 for a separator.
    auto* bar = qobject_cast<QToolBar*>(GetWidget(&g_pMainFrame->GetToolBar()));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Separators count as entries: nine command ids and two zeros make the eleven that GetCount
    // gives.
    std::vector<UINT> shown;
    for (QAction* a : bar->actions())
        shown.push_back(a->isSeparator() ? 0u : a->data().toUInt());
    EXPECT_EQ(shown, (std::vector<UINT>{57600, 57601, 57603, 0, 32771, 32773, 32776, 0, 32774, 32786, 33202}));
    EXPECT_EQ(g_pMainFrame->GetToolBar().GetCount(), 11);
    // A button sends its command to the frame: 33202 opens the release notes.
    bar->actions().last()->trigger();
    // The command may arrive only through the event loop, so events run until the call is logged.
    // Only the end of the address is matched, which leaves the base directory out of it.
    ASSERT_TRUE(RunEventsUntil([&] { return s.log.back().find("release.htm]") != std::string::npos; }));
    // Run is not called here, so the window is destroyed by hand while the services are still
    // registered.
    g_pMainFrame->DestroyWindow();
}

// What is left of the command line after the start-up words is the file.
TEST(Startup, CommandLineFileBesideTheWordsIsOpened)
{
    Startup s;
    CModalResponder r;
    ASSERT_TRUE(s.Start({"editmode", "/tmp/a", "page.htm", "loadscene=x.cbx"}));
    EXPECT_TRUE(theApp.IsEditMode());
    EXPECT_EQ(s.log.back(), "[open file:///tmp/a page.htm]");
    g_pMainFrame->DestroyWindow();
}

TEST(Startup, FailedLoginEndsBeforeAnyWindow)
{
    Startup s;
    s.loginResult = FALSE;
    EXPECT_FALSE(s.Start({"/tmp/page.htm"}));
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    // The splash was already up for the login, so it still has to be taken down, here without the
    // trace text that comes before it in a full start. The address given is not opened.
    EXPECT_EQ(s.log, Join({kUntilUsers,
                           {"START: Splash", "[splash]", "INIT: try to logon as user (creates default)", "[login]",
                            "[destroy splash]"}}));
}

TEST(Startup, CancelledFirstWizardEndsWithoutOpeningTheAddress)
{
    Startup s;
    s.usersFile = FALSE;
    // Dial-up can be bound here, so no question comes up and the start gets as far as the wizard,
    // where 0 means cancelled.
    s.wizardResult = 0;
    EXPECT_FALSE(s.Start({"/tmp/page.htm"}));
    // Only the end matters: "[delete users]" is the last entry, so no "[open ...]" came after the
    // cancelled wizard.
    std::vector<std::string> tail(s.log.end() - 3, s.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SETUPWIZ: start setupwiz", "[wizard 2 main frame]", "[delete users]"}));
    // The login before the wizard had succeeded; cancelling takes it back.
    EXPECT_FALSE(theApp.IsLoggedIn());
    if (theApp.m_pMainWnd)
        theApp.m_pMainWnd->DestroyWindow();
}

TEST(Startup, CloseBoxAsksAndAfterARefusedExitCloseAsksNoMore)
{
    Startup s;
    ASSERT_TRUE(s.Start());
    // The handle is kept because it can still be passed to IsWindow after the frame object is
    // gone.
    HWND main = g_pMainFrame->m_hWnd;
    CModalResponder r;
    r.Answer(IDNO);
    g_pMainFrame->SendMessage(WM_CLOSE);
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].text, "Are you sure you want to close Velnaro?");
    EXPECT_EQ(r.Asked()[0].type, UINT(MB_YESNO));
    EXPECT_TRUE(IsWindow(main));

    // Exit without the question, but the mail window refuses: the program
    // stays, and neither the close box nor a second Exit asks afterwards.
    g_pMainFrame->SendMessage(WM_COMMAND, 29100);
    // Without a mail window there would be nothing to refuse the exit.
    ASSERT_NE(theApp.GetToolFrame(CVelnaroApp::toolMail), nullptr);
    s.mailWindowsAnswer = 0;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    ASSERT_TRUE(RunEventsUntil([&] { return std::count(s.log.begin(), s.log.end(), "[close mail windows]") == 1; }));
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_TRUE(IsWindow(main));
    g_pMainFrame->SendMessage(WM_CLOSE);
    // Each attempt asks the mail windows again, so their count rises to 2, while the user's
    // question stays at the one from the first close.
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "[close mail windows]"), 2);
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_TRUE(IsWindow(main));
    // Once the mail windows agree, the same message destroys the main window before SendMessage
    // returns.
    s.mailWindowsAnswer = 1;
    g_pMainFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_FALSE(IsWindow(main));
}

TEST(Startup, EditModeSwitchAndSceneMenuCommands)
{
    Startup s;
    ASSERT_TRUE(s.Start());
    EXPECT_FALSE(theApp.IsEditMode());
    // One command switches both ways, so sending it twice ends where it began.
    g_pMainFrame->SendMessage(WM_COMMAND, 32787);
    EXPECT_TRUE(theApp.IsEditMode());
    g_pMainFrame->SendMessage(WM_COMMAND, 32787);
    EXPECT_FALSE(theApp.IsEditMode());
    // Standard addresses and the release notes go to the browser.
    g_pMainFrame->SendMessage(WM_COMMAND, 33202);
    EXPECT_EQ(s.log.back(), "[open file://" + std::string(theApp.GetBaseDirectory()) + "release.htm]");
    EXPECT_STREQ(g_pMainFrame->GetWindowTextPtr(), "Velnaro");
    g_pMainFrame->DestroyWindow();
}

TEST(Startup, AboutPageEscapesItsArguments)
{
    Startup s;
    // Takes the place of s as the user services, with a name and a directory full of characters
    // that HTML treats specially. The destructor of s clears this registration as well.
    struct CUser : IUserServices {
        CString GetCurrentUserName() override { return "<b>Tom & \"Jerry\"</b>"; }
        CString GetCurrentUserDirectory() override { return "/home/x/<U1>/"; }
    } user;
    RegisterUserServices(&user);
    CString page;
    ASSERT_TRUE(theApp.BuildInternalPage("velnaro:about", page));
    EXPECT_GE(page.Find("1.5 for Windows 3.1"), 0);
    // The ampersand must be escaped once only; escaping it after the angle brackets would turn
    // "&lt;" into "&amp;lt;".
    EXPECT_GE(page.Find("&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"), 0);
    EXPECT_GE(page.Find("/home/x/&lt;U1&gt;/"), 0);
    // Find gives -1 for a text that is absent, so less than 0 means that the raw tag did not get
    // into the page.
    EXPECT_LT(page.Find("<b>Tom"), 0);
    EXPECT_TRUE(theApp.BuildInternalPage("velnaro:credits", page));
    EXPECT_TRUE(theApp.BuildInternalPage("velnaro:license", page));
    // The "velnaro:" prefix alone is not enough: an unknown page name is reported as FALSE.
    EXPECT_FALSE(theApp.BuildInternalPage("velnaro:other", page));
}
