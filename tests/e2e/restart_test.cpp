// The restart command of an update page, across real processes: the program
// (this test executable run as a child, with the registrations of the
// program's main) runs the command, which closes it and starts the real
// program again; the new program takes the same data folder only once the
// old process has ended, and this test ends it. When the user refuses the
// close, nothing is started, then or at a later quit. The real program told
// to wait for a process that never ends (its own, the system's first)
// starts at once.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/childtest.h"
#include "e2e/startapp.h"
#include "html/htmltestdoc.h"
#include "html/macrotag.h"
#include "platform/base/file.h"
#include "platform/system/process.h"
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/instance.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kProgramVar[] = "VELNARO_RESTART_PROGRAM";
const char kReportVar[] = "VELNARO_RESTART_REPORT";
const char kRefuseVar[] = "VELNARO_RESTART_REFUSE";
const char kClosed[] = "closed";
const char kOpen[] = "open";
// How long the old process stays after it has written and closed its files.
constexpr auto kLingering = std::chrono::seconds(3);

// ---- the child: the program that runs the command -------------------------

int AnswerDialog(CWnd* dlg)
{
    if (dynamic_cast<CPropertySheet*>(dlg))
        return ID_WIZFINISH;
    return IDCANCEL;
}

}  // namespace

TEST(RestartChild, DISABLED_Run)
{
    const char* program = std::getenv(kProgramVar);
    const char* report = std::getenv(kReportVar);
    if (!program || !report)
        GTEST_SKIP() << "run by the restart test";
    RegisterVelnaroLayers();
    CModalResponder responder;
    responder.SetDefaultDialogScript(AnswerDialog);
    const BOOL started = StartApp();
    std::ofstream out(report, std::ios::trunc);
    if (!started || !g_pMainFrame) {
        out << "refused\n";
        for (const ModalQuestion& q : responder.Asked())
            out << "ask\t" << q.text << "\n";
        out.close();
        std::_Exit(1);
    }
    RunEventsFor(100);
    const HWND hMain = g_pMainFrame->m_hWnd;
    // The user is asked before the program closes; the test says No when
    // told to refuse, after the OK of the command's own message.
    theApp.GetUserPreferences()->m_general.m_bConfirmExit = 1;
    const bool bRefuse = std::getenv(kRefuseVar) != nullptr;
    if (bRefuse) {
        responder.Answer(IDOK);
        responder.Answer(IDNO);
    }
    // The program started again is the real one, not this test.
    SetNamedProgram("restart.exe", {program});
    {
        auto doc = ParsePage("<VELNARO restart>", 17);
        CMacroMachine machine(doc->m_elements);
        doc.reset();
        for (int i = 0; i < 10 && !machine.Execute(); ++i) {
        }
    }
    if (bRefuse) {
        // The close is refused: the window stays. The parent looks for a
        // program waiting to start while this one lingers; then the user
        // quits, without the question.
        RunEventsUntil([&] { return responder.Asked().size() >= 2; }, 30000);
        RunEventsFor(300);
        out << (IsWindow(hMain) ? kOpen : kClosed) << "\n" << std::flush;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (IsWindow(hMain))
            g_pMainFrame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    }
    // The main window closes as the command asked; then the program ends.
    RunEventsUntil([&] { return !IsWindow(hMain); }, 30000);
    theApp.ExitInstance();
    for (const ModalQuestion& q : responder.Asked())
        out << "ask\t" << q.text << "\n";
    out << (IsWindow(hMain) ? kOpen : kClosed) << "\n";
    out.close();
    std::this_thread::sleep_for(kLingering);
    std::_Exit(0);
}

// ---- the parent ------------------------------------------------------------

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The running processes of the program file whose parent is this one or
// one of the others.
std::vector<pid_t> ChildrenRunning(const std::string& program, const std::vector<pid_t>& others = {})
{
    std::vector<pid_t> found;
    char real[4096];
    if (!::realpath(program.c_str(), real))
        return found;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        const pid_t pid = pid_t(std::atol(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
        const size_t end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(end + 2));
        std::string state;
        long ppid = 0;
        fields >> state >> ppid;
        char exe[4096];
        const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
        const bool bOurs =
            ppid == long(::getpid()) || std::find(others.begin(), others.end(), pid_t(ppid)) != others.end();
        if (bOurs && state != "Z" && n > 0 && std::string(exe, size_t(n)) == real)
            found.push_back(pid);
    }
    ::closedir(dir);
    return found;
}

// Whatever the test leaves running ends with it: the old process and the
// program started again, which this process inherits as their reaper.
struct Reaper {
    std::string program;
    pid_t old = 0;
    Reaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Reaper()
    {
        if (old > 0) {
            ::kill(old, SIGKILL);
            ::waitpid(old, nullptr, 0);
        }
        for (pid_t pid : ChildrenRunning(program)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
};

// The key under which the program started in home listens for later starts.
CString BaseDirectoryOf(const std::string& home)
{
    const char* old = std::getenv("VELNARO_HOME");
    const std::string saved = old ? old : "";
    ::setenv("VELNARO_HOME", home.c_str(), 1);
    const CString base = GetDataBaseDirectory();
    if (old)
        ::setenv("VELNARO_HOME", saved.c_str(), 1);
    else
        ::unsetenv("VELNARO_HOME");
    return base;
}

bool ProgramAnswers(const CString& base)
{
    CInstanceChannel channel(base);
    return channel.SendToRunning("");
}

// A data folder with one account, the administrator's, whom update pages
// may restart.
void MakeHome(const std::string& home)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home)));
    CModalResponder quiet;
    CUsersData users;
    users.SetDirectories((home + "/").c_str(), (home + "/users/").c_str());
    ASSERT_TRUE(users.CreateUsersDirectory());
    CUserInfo account;
    account.SetName("Pat");
    account.m_bAdministrator = TRUE;
    ASSERT_GE(users.CreateUser(account), 0);
    ASSERT_TRUE(users.Save());
}

// The real program beside this test's folder.
std::string RealProgram()
{
    const std::string self = SelfPath();
    return self.substr(0, self.rfind('/')) + "/../app/velnaro";
}

// The start time the system gives the process (the 22nd field of its stat).
std::string StartTimeOf(long pid)
{
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
    }
    return field;
}

// Each test's own folder, and the real program to start in it; what runs
// there ends before the folder goes.
struct ProgramRestart : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_reaper.program = RealProgram();
        ASSERT_EQ(::access(m_reaper.program.c_str(), X_OK), 0) << m_reaper.program;
    }
    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    QTemporaryDir m_dir;
    Reaper m_reaper;
};

}  // namespace

TEST_F(ProgramRestart, RestartCommandStartsTheProgramAgainOnceTheOldOneHasEnded)
{
    const std::string home = Path("home");
    const std::string report = Path("report");
    MakeHome(home);
    const CString base = BaseDirectoryOf(home);

    const pid_t old =
        StartChildTest("RestartChild.DISABLED_Run", home, {{kProgramVar, m_reaper.program}, {kReportVar, report}});
    ASSERT_GT(old, 0);
    m_reaper.old = old;

    // Once the old program has closed its files it lingers a while: no
    // program may take the data folder until it has ended.
    bool bAnsweredEarly = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (::waitpid(old, &status, WNOHANG) == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the old program did not end";
        if (ReadAll(report).find(kClosed) != std::string::npos && ProgramAnswers(base))
            bAnsweredEarly = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_reaper.old = 0;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadAll(report);
    const std::string said = ReadAll(report);
    EXPECT_NE(said.find("ask\tYour files have been updated, click OK to reload and activate the new version.\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(std::string(kClosed) + "\n"), std::string::npos) << said;
    EXPECT_FALSE(bAnsweredEarly);

    // The program comes back in the same data folder.
    EXPECT_TRUE(RunEventsUntil([&] { return ProgramAnswers(base); }, 60000));
    const std::vector<pid_t> again = ChildrenRunning(m_reaper.program);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], old);
}

// The user says No to closing: the program stays, nothing waits to start it
// again, and when the user quits later it does not come back by itself.
TEST_F(ProgramRestart, ARefusedCloseStartsNothingThenOrAtALaterQuit)
{
    const std::string home = Path("home");
    const std::string report = Path("report");
    MakeHome(home);
    const CString base = BaseDirectoryOf(home);

    const pid_t old = StartChildTest("RestartChild.DISABLED_Run", home,
                                     {{kProgramVar, m_reaper.program}, {kReportVar, report}, {kRefuseVar, "1"}});
    ASSERT_GT(old, 0);
    m_reaper.old = old;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (ReadAll(report).find(std::string(kOpen) + "\n") == std::string::npos) {
        ASSERT_EQ(::waitpid(old, &status, WNOHANG), 0) << ReadAll(report);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the close was not refused";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ChildrenRunning(m_reaper.program, {old}).size(), 0u) << "a program waits to start";

    while (::waitpid(old, &status, WNOHANG) == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the old program did not end";
        EXPECT_EQ(ChildrenRunning(m_reaper.program, {old}).size(), 0u) << "a program waits to start";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_reaper.old = 0;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadAll(report);
    const std::string said = ReadAll(report);
    EXPECT_NE(said.find("ask\tAre you sure you want to close Velnaro?\n"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(kClosed) + "\n"), std::string::npos) << said;

    // Nothing comes back by itself.
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < quiet) {
        ASSERT_EQ(ChildrenRunning(m_reaper.program).size(), 0u) << "the program came back";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(ProgramAnswers(base));
}

// The real program told to wait for a process that never ends before it
// (the system's first, or itself) does not wait for it: its window comes,
// long before any bound of the wait.
TEST_F(ProgramRestart, AProgramToldToWaitForItselfOrTheSystemsFirstStartsAtOnce)
{
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> words;
    } cases[] = {
        {"the system's first", m_reaper.program, {"--restart-after=1:" + StartTimeOf(1)}},
        // The shell becomes the program, under its own process id.
        {"itself",
         "/bin/sh",
         {"-c", "set -- $(sed 's/.*) //' /proc/$$/stat); exec \"$0\" \"--restart-after=$$:${20}\"", m_reaper.program}},
    };
    int nHome = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = Path("home" + std::to_string(++nHome));
        MakeHome(home);
        const CString base = BaseDirectoryOf(home);
        const pid_t pid = StartChildProgram(c.program, c.words, home, {});
        ASSERT_GT(pid, 0);
        // Well within the program's own 30 seconds of waiting for the
        // process: a program that waited them out answers only after them.
        EXPECT_TRUE(RunEventsWithin([&] { return ProgramAnswers(base); }, 22000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}
