#include "platform/system/process.h"

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/ui/messages.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::map<std::string, ArgVector>& Table()
{
    static std::map<std::string, ArgVector> table;
    return table;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// "notepad.exe" and "C:\WINDOWS\NOTEPAD.EXE" both name notepad.
std::string BareName(const std::string& name)
{
    std::string n = name;
    size_t slash = n.find_last_of("\\/");
    if (slash != std::string::npos)
        n = n.substr(slash + 1);
    n = Lower(n);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0)
        n.resize(n.size() - 4);
    return n;
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// This program's own file. When it was replaced while the program ran (an
// installed update), the system names the old one with " (deleted)" after
// it; the program installed under its name now is the one to start.
std::string OwnProgramFile()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, size_t(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (::access(path.c_str(), F_OK) != 0 && EndsWith(path, kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path;
}

// The start time of a process (clock ticks after boot, the 22nd field of its
// stat), which tells it from a later process given the same id; 0 when there
// is no such process.
unsigned long long ProcessStartTime(long pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    // The name in parentheses may hold anything; the fields follow its end.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return 0;
    // Fields 3 to 21 come before the start time.
    for (int field = 3; field <= 22; ++field) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
        if (!*p)
            return 0;
    }
    return std::strtoull(p, nullptr, 10);
}

constexpr std::string_view kRestartWord = "--restart-after=";

// The word that names this process to the program that restarts it.
std::string RestartWord()
{
    const long pid = long(::getpid());
    return std::string(kRestartWord) + std::to_string(pid) + ":" + std::to_string(ProcessStartTime(pid));
}

// Waits until the process with the id and start time has ended. A process
// that has ended is not waited for, and neither is a later one that has
// its id.
void WaitForProcessEnd(long pid, unsigned long long start)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0 && errno != ENOSYS)
        return;
    // Whatever process the handle names, it is the old one while the id
    // still has the old one's start time.
    if (ProcessStartTime(pid) != start) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    if (fd < 0) {
        // Without process handles: look again until the process is gone.
        while (ProcessStartTime(pid) == start)
            ::usleep(50000);
        return;
    }
    // The handle turns readable once the whole process has ended.
    pollfd pfd{fd, POLLIN, 0};
    while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}
}

ArgVector SplitCommandLine(const std::string& line)
{
    ArgVector words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

void SetNamedProgram(const std::string& name, const ArgVector& command) { Table()[BareName(name)] = command; }

void ClearNamedPrograms() { Table().clear(); }

ArgVector MapNamedProgram(const std::string& name)
{
    std::string bare = BareName(name);
    auto it = Table().find(bare);
    if (bare == "restart") {
        ArgVector cmd = it != Table().end() ? it->second : ArgVector{OwnProgramFile()};
        if (cmd.empty() || cmd[0].empty())
            return {};
        cmd.push_back(RestartWord());
        return cmd;
    }
    if (it != Table().end())
        return it->second;
    if (bare == "notepad") {
        for (const char* var : {"VISUAL", "EDITOR"}) {
            QByteArray v = qgetenv(var).trimmed();
            if (!v.isEmpty()) {
                ArgVector cmd = SplitCommandLine(v.toStdString());
                if (!cmd.empty())
                    return cmd;
            }
        }
        return {"xdg-open"};
    }
    // A real path to a program on this system may be started as it is.
    QFileInfo info(QString::fromStdString(name));
    if (name.find('/') != std::string::npos && info.isFile() && info.isExecutable())
        return {name};
    return {};
}

namespace {
// The file a command's first word names: as it is when it names a folder,
// else found on the PATH; empty when not found.
QString ProgramFile(const ArgVector& cmd)
{
    if (cmd.empty())
        return {};
    const QString program = QString::fromStdString(cmd[0]);
    return program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
}
}  // namespace

std::string FindNamedProgram(const std::string& name)
{
    const QString program = ProgramFile(MapNamedProgram(name));
    const QFileInfo info(program);
    return !program.isEmpty() && info.isFile() && info.isExecutable() ? program.toStdString() : std::string();
}

bool WaitForRestartedProcess(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.substr(0, kRestartWord.size()) != kRestartWord)
            continue;
        const std::string value(word.substr(kRestartWord.size()));
        char* end = nullptr;
        const long pid = std::strtol(value.c_str(), &end, 10);
        const unsigned long long start = *end == ':' ? std::strtoull(end + 1, nullptr, 10) : 0;
        // The word is the restart's, not a file to open.
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        if (pid > 0 && start > 0)
            WaitForProcessEnd(pid, start);
        return true;
    }
    return false;
}

long long StartProgram(const ArgVector& argv)
{
    if (argv.empty())
        return 0;
    ArgVector cmd = MapNamedProgram(argv[0]);
    const QString program = ProgramFile(cmd);
    if (program.isEmpty())
        return 0;
    QStringList args;
    for (size_t i = 1; i < cmd.size(); ++i)
        args << QString::fromStdString(cmd[i]);
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromLocal8Bit(argv[i].c_str());
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, QString(), &pid))
        return 0;
    return pid ? pid : 1;
}

namespace {
// Prepares the process for argv (argv[0] mapped as a named program), quiet
// and in its own process group; FALSE when there is no such program.
bool PrepareProcess(QProcess& process, const ArgVector& argv, const std::string& directory)
{
    if (argv.empty())
        return false;
    ArgVector cmd = MapNamedProgram(argv[0]);
    const QString program = ProgramFile(cmd);
    if (program.isEmpty())
        return false;
    QStringList args;
    for (size_t i = 1; i < cmd.size(); ++i)
        args << QString::fromStdString(cmd[i]);
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromLocal8Bit(argv[i].c_str());
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromLocal8Bit(directory.c_str()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that ending it ends what it started too.
    process.setChildProcessModifier([] { ::setsid(); });
    return true;
}

void KillProcessGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

struct WatchedProgram {
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QTimer> timer;
    HWND hWnd = nullptr;
    UINT nMsg = 0;
};

// Never destroyed: a program still running when the application ends must
// not be waited for by a destructor that runs after Qt has gone.
std::map<UINT_PTR, WatchedProgram>& Watched()
{
    static auto* watched = new std::map<UINT_PTR, WatchedProgram>;
    return *watched;
}

// Forgets the program; its objects go once control is back in the event
// loop, as their own signal may be what called here.
void ReleaseWatched(UINT_PTR id)
{
    auto it = Watched().find(id);
    if (it == Watched().end())
        return;
    QObject::disconnect(it->second.process.get(), nullptr, nullptr, nullptr);
    it->second.timer->stop();
    it->second.process.release()->deleteLater();
    it->second.timer.release()->deleteLater();
    Watched().erase(it);
}

void PostOutcome(UINT_PTR id, ProgramRun run, int nExitCode)
{
    auto it = Watched().find(id);
    if (it == Watched().end())
        return;
    const HWND hWnd = it->second.hWnd;
    const UINT nMsg = it->second.nMsg;
    ReleaseWatched(id);
    PostMessage(hWnd, nMsg, WPARAM(id), MAKELPARAM(WORD(run), WORD(nExitCode)));
}
}  // namespace

UINT_PTR StartWatchedProgram(const ArgVector& argv, const std::string& directory, int nTimeoutMs, HWND hWnd, UINT nMsg)
{
    static UINT_PTR s_nLastId = 0;
    auto pProcess = std::make_unique<QProcess>();
    if (!PrepareProcess(*pProcess, argv, directory))
        return 0;
    pProcess->start();
    if (!pProcess->waitForStarted(5000))
        return 0;
    const UINT_PTR id = ++s_nLastId;
    WatchedProgram& watched = Watched()[id];
    watched.process = std::move(pProcess);
    watched.timer = std::make_unique<QTimer>();
    watched.hWnd = hWnd;
    watched.nMsg = nMsg;
    QProcess* pWatched = watched.process.get();
    QObject::connect(pWatched, &QProcess::finished, [id](int nExitCode, QProcess::ExitStatus status) {
        PostOutcome(id, ProgramRun::Finished, status == QProcess::NormalExit ? nExitCode : -1);
    });
    watched.timer->setSingleShot(true);
    QObject::connect(watched.timer.get(), &QTimer::timeout, [id, pWatched] {
        QObject::disconnect(pWatched, &QProcess::finished, nullptr, nullptr);
        KillProcessGroup(*pWatched);
        PostOutcome(id, ProgramRun::TimedOut, -1);
    });
    watched.timer->start(std::max(0, nTimeoutMs));
    return id;
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (!commandLine)
        return 2;
    return StartProgram(SplitCommandLine(commandLine)) ? 33 : 2;
}

DWORD GetModuleFileName(HINSTANCE__* hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || !lpFilename || nSize == 0)
        return 0;
    const CString strName = FromUtf8(std::string_view(exe, size_t(n)));
    const DWORD cb = DWORD(std::min<size_t>(strName.GetLength(), nSize - 1));
    std::memcpy(lpFilename, static_cast<const char*>(strName), cb);
    lpFilename[cb] = 0;
    return cb;
}

size_t GetProgramArgumentSpace()
{
    long nMax = ::sysconf(_SC_ARG_MAX);
    // The least any POSIX system allows.
    if (nMax <= 0)
        nMax = _POSIX_ARG_MAX;
    size_t nEnvironment = sizeof(char*);
    for (char** p = environ; p && *p; ++p)
        nEnvironment += std::strlen(*p) + 1 + sizeof(char*);
    return size_t(nMax) > nEnvironment ? size_t(nMax) - nEnvironment : 0;
}
