// The restart command of an update page, across real processes: the program
// (this test executable run as a child, with the registrations of the
// program's main) runs the command, which closes it and starts the real
// program again; the new program takes the same data folder only once the
// old process has ended, and this test ends it.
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
const char kClosed[] = "closed";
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
    // The program started again is the real one, not this test.
    SetNamedProgram("restart.exe", {program});
    {
        auto doc = ParsePage("<VELNARO restart>", 17);
        CMacroMachine machine(doc->m_elements);
        doc.reset();
        for (int i = 0; i < 10 && !machine.Execute(); ++i) {
        }
    }
    // The main window closes as the command asked; then the program ends.
    RunEventsUntil([&] { return !IsWindow(hMain); }, 30000);
    theApp.ExitInstance();
    for (const ModalQuestion& q : responder.Asked())
        out << "ask\t" << q.text << "\n";
    out << (IsWindow(hMain) ? "open" : kClosed) << "\n";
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

// The running processes whose parent is this one and whose program is the file.
std::vector<pid_t> ChildrenRunning(const std::string& program)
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
        if (ppid == long(::getpid()) && state != "Z" && n > 0 && std::string(exe, size_t(n)) == real)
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

}  // namespace

TEST(ProgramRestart, RestartCommandStartsTheProgramAgainOnceTheOldOneHasEnded)
{
    const std::string self = SelfPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ends what runs in the folder before the folder goes.
    Reaper reaper;
    reaper.program = self.substr(0, self.rfind('/')) + "/../app/velnaro";
    ASSERT_EQ(::access(reaper.program.c_str(), X_OK), 0) << reaper.program;
    const std::string home = dir.path().toStdString() + "/home";
    const std::string report = dir.path().toStdString() + "/report";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home)));
    {
        // One account, the administrator's, whom update pages may restart.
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
    const CString base = BaseDirectoryOf(home);

    const pid_t old =
        StartChildTest("RestartChild.DISABLED_Run", home, {{kProgramVar, reaper.program}, {kReportVar, report}});
    ASSERT_GT(old, 0);
    reaper.old = old;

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
    reaper.old = 0;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadAll(report);
    const std::string said = ReadAll(report);
    EXPECT_NE(said.find("ask\tYour files have been updated, click OK to reload and activate the new version.\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(std::string(kClosed) + "\n"), std::string::npos) << said;
    EXPECT_FALSE(bAnsweredEarly);

    // The program comes back in the same data folder.
    EXPECT_TRUE(RunEventsUntil([&] { return ProgramAnswers(base); }, 60000));
    const std::vector<pid_t> again = ChildrenRunning(reaper.program);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], old);
}
