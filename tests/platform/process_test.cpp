// Programs watched without waiting: their end arrives as a posted message
// with the outcome, and one that outlives its time is ended together with
// what it started. A message box opened by the handler of that message is a
// real window: painted, and answered by a click.
#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr UINT kDone = WM_USER + 5;

class CWatcher : public CWnd {
public:
    CWatcher() { CreateEx(0, AfxRegisterWndClass(0), "watcher", 0, 0, 0, 0, 0, nullptr, 0); }
    ~CWatcher() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDone)
            ends.push_back({UINT_PTR(wParam), WatchedProgramRun(lParam), WatchedProgramExitCode(lParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct End {
        UINT_PTR id;
        ProgramRun run;
        int nExitCode;
    };
    std::vector<End> ends;
};

TEST(WatchedProgram, TheOutcomeArrivesAsAMessage)
{
    TempDir dir;
    CWatcher watcher;
    const struct {
        const char* script;
        int nTimeout;
        ProgramRun run;
        int nExitCode;
    } cases[] = {
        {"exit 0", 10000, ProgramRun::Finished, 0},
        {"exit 7", 10000, ProgramRun::Finished, 7},
        {"kill -9 $$", 10000, ProgramRun::Finished, -1},
        {"sleep 30", 200, ProgramRun::TimedOut, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        watcher.ends.clear();
        const UINT_PTR id =
            StartWatchedProgram({"/bin/sh", "-c", c.script}, dir.path(), c.nTimeout, watcher.m_hWnd, kDone);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }));
        ASSERT_EQ(watcher.ends.size(), 1u);
        EXPECT_EQ(watcher.ends[0].id, id);
        EXPECT_EQ(watcher.ends[0].run, c.run);
        EXPECT_EQ(watcher.ends[0].nExitCode, c.nExitCode);
    }
    // A program that cannot be started posts nothing.
    EXPECT_EQ(StartWatchedProgram({dir / "no-such-program"}, dir.path(), 1000, watcher.m_hWnd, kDone), 0u);
}

// Whether the process can still run: it is not a zombie, and has not been
// killed (SIGKILL waits for it, or it is already on its way out, its
// command line gone with its memory).
bool CanStillRun(const std::filesystem::path& proc)
{
    std::FILE* f = std::fopen((proc / "status").c_str(), "rb");
    if (!f)
        return false;
    bool bRuns = true;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long mask = 0;
        char state = 0;
        if (std::sscanf(line, "State: %c", &state) == 1 && (state == 'Z' || state == 'X'))
            bRuns = false;
        if ((std::sscanf(line, "SigPnd: %llx", &mask) == 1 || std::sscanf(line, "ShdPnd: %llx", &mask) == 1) &&
            (mask & (1ull << (SIGKILL - 1))))
            bRuns = false;
    }
    std::fclose(f);
    return bRuns;
}

// The processes whose command line holds the word, of this user, that can
// still run; not the watcher, which may still reap what it killed. A
// program's outcome is told only once nothing it started can run any more:
// the processes of a case are found by its word as soon as it is told,
// however loaded the machine.
size_t ProcessesWith(const std::string& word)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || name[0] < '1' || name[0] > '9')
            continue;
        std::FILE* f = std::fopen((entry.path() / "cmdline").c_str(), "rb");
        if (!f)
            continue;
        std::string line(4096, '\0');
        line.resize(std::fread(line.data(), 1, line.size(), f));
        std::fclose(f);
        if (line.find(word) != std::string::npos && !line.starts_with(FindProgramPart("velnaro-watch") + '\0') &&
            CanStillRun(entry.path()))
            ++n;
    }
    return n;
}

// The word of one case: "sleep <word>" sleeps a minute, and finds the
// processes of that case by it.
std::string Sleeper(int nCase) { return "60." + std::to_string(::getpid()) + std::to_string(nCase); }

// Nothing found by the word still runs, and no second
// outcome is told in the time given after the first.
void ExpectEndedOnce(CWatcher& watcher, const std::string& word, int nMs)
{
    EXPECT_EQ(ProcessesWith(word), 0u);
    RunEventsFor(nMs);
    EXPECT_EQ(watcher.ends.size(), 1u);
}

// A script run by the shell with its own sleeper's word as $0, and what it
// does, for the messages.
struct ScriptCase {
    const char* how;
    const char* script;
};

// Each case started as a watched program with the timeout, and the events
// run until every outcome is told.
void RunUntilAllEnded(std::span<const ScriptCase> cases, const TempDir& dir, int nTimeout, CWatcher& watcher)
{
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_NE(StartWatchedProgram({"/bin/sh", "-c", cases[i].script, Sleeper(int(i))}, dir.path(), nTimeout,
                                      watcher.m_hWnd, kDone),
                  0u)
            << cases[i].how;
    ASSERT_TRUE(RunEventsUntil([&] { return watcher.ends.size() == cases.size(); }));
}

// Nothing any case started still runs.
void ExpectNothingLeft(std::span<const ScriptCase> cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ProcessesWith(Sleeper(int(i))), 0u) << cases[i].how;
}

// What the program started in the background is ended with it, so nothing
// it would still write turns up after the timeout.
TEST(WatchedProgram, ATimeoutEndsWhatTheProgramStarted)
{
    TempDir dir;
    CWatcher watcher;
    const std::string word = Sleeper(0);
    ASSERT_NE(
        StartWatchedProgram({"/bin/sh", "-c", "(sleep " + word + ") & wait"}, dir.path(), 200, watcher.m_hWnd, kDone),
        0u);
    ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }));
    EXPECT_EQ(watcher.ends[0].run, ProgramRun::TimedOut);
    ExpectEndedOnce(watcher, word, 200);
}

// Also what left the program's session, with or without its parent: the
// program runs under a reaper of its own, which ends every process below it.
TEST(WatchedProgram, ATimeoutEndsWhatLeftTheProgramsSession)
{
    TempDir dir;
    CWatcher watcher;
    const ScriptCase cases[] = {
        {"its child", "setsid sh -c 'sleep $0' $0 & wait"},
        {"its parent gone", "(setsid sh -c 'sleep $0' $0 &); sleep $0"},
        {"deeper down", "sh -c '(setsid sh -c \"sleep $0\" $0 &); sleep $0' $0 & wait"},
    };
    ASSERT_NO_FATAL_FAILURE(RunUntilAllEnded(cases, dir, 300, watcher));
    for (const CWatcher::End& end : watcher.ends)
        EXPECT_EQ(end.run, ProgramRun::TimedOut);
    ExpectNothingLeft(cases);
}

// Whatever the program does to its watcher (kills it, hangs it up, stops
// it), nothing it started runs on once the outcome is told, and the outcome
// is told once.
TEST(WatchedProgram, WhatTheProgramDoesToItsWatcherNeverKeepsItRunning)
{
    TempDir dir;
    CWatcher watcher;
    const struct {
        const char* how;
        const char* signal;
    } cases[] = {{"killed", "KILL"}, {"hung up", "HUP"}, {"stopped", "STOP"}, {"told to quit", "QUIT"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A child in the program's group and session, and one in a session
        // of its own.
        const std::string script =
            std::string("kill -") + cases[i].signal + " $PPID; (sleep $0) & setsid sh -c 'sleep $0' $0 & sleep $0";
        ASSERT_NE(
            StartWatchedProgram({"/bin/sh", "-c", script, Sleeper(int(i))}, dir.path(), 500, watcher.m_hWnd, kDone), 0u)
            << cases[i].how;
    }
    ASSERT_TRUE(RunEventsUntil([&] { return watcher.ends.size() == std::size(cases); }));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ProcessesWith(Sleeper(int(i))), 0u) << cases[i].how;
    RunEventsFor(500);
    EXPECT_EQ(watcher.ends.size(), std::size(cases));
}

// A signal the program sends its watcher, other than the two no process can
// hold off, changes nothing: the program goes on and finishes, and its own
// exit code is told.
TEST(WatchedProgram, WhatTheProgramSendsItsWatcherDoesNotEndIt)
{
    TempDir dir;
    CWatcher watcher;
    const char* const names[] = {"HUP", "INT", "QUIT", "USR1", "USR2", "PIPE", "ALRM", "CHLD", "WINCH", "TSTP"};
    std::vector<UINT_PTR> ids;
    for (const char* name : names) {
        const std::string script = std::string("kill -") + name + " $PPID; sleep 0.5; exit 3";
        ids.push_back(StartWatchedProgram({"/bin/sh", "-c", script}, dir.path(), 20000, watcher.m_hWnd, kDone));
        ASSERT_NE(ids.back(), 0u) << name;
    }
    ASSERT_TRUE(RunEventsUntil([&] { return watcher.ends.size() == std::size(names); }));
    RunEventsFor(200);
    ASSERT_EQ(watcher.ends.size(), std::size(names));
    for (const CWatcher::End& end : watcher.ends) {
        const auto it = std::find(ids.begin(), ids.end(), end.id);
        ASSERT_NE(it, ids.end());
        const char* name = names[it - ids.begin()];
        EXPECT_EQ(end.run, ProgramRun::Finished) << name;
        EXPECT_EQ(end.nExitCode, 3) << name;
    }
}

// The watcher's word that the program runs may come after the start has
// stopped waiting for it (a watcher starved of the processor): it is still
// read as that word, never as the program's end. A program that then kills
// its watcher is ended with what it started, once the watcher is gone.
TEST(WatchedProgram, AWordThatComesLateIsNeverTakenForTheEnd)
{
    TempDir dir;
    CWatcher watcher;
    const std::string word = Sleeper(0);
    const int nLimit = SetWatcherWordLimit(0);
    const UINT_PTR id =
        StartWatchedProgram({"/bin/sh", "-c", "(sleep $0) & sleep 0.5; kill -KILL $PPID; sleep $0", word}, dir.path(),
                            30000, watcher.m_hWnd, kDone);
    SetWatcherWordLimit(nLimit);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }));
    EXPECT_EQ(watcher.ends[0].run, ProgramRun::Finished);
    EXPECT_EQ(watcher.ends[0].nExitCode, -1) << "the watcher was killed";
    ExpectEndedOnce(watcher, word, 500);
}

// What left the program's session and lost its parent, so that the watcher
// took it, cannot get away by killing the watcher, nor when the program
// kills it: it comes to this process, the reaper of all it starts, and is
// ended with the rest.
TEST(WatchedProgram, WhatLeftItsSessionCannotGetAwayByKillingTheWatcher)
{
    TempDir dir;
    CWatcher watcher;
    const ScriptCase cases[] = {
        {"killed by what left", R"((setsid sh -c 'sleep 0.5; kill -KILL "$1"; sleep $0' $0 $PPID &); sleep $0)"},
        {"killed by the program", R"((setsid sh -c 'sleep $0' $0 &); sleep 0.5; kill -KILL $PPID; sleep $0)"},
        {"deeper down", R"((setsid sh -c '(sh -c "sleep $0" $0 &); sleep $0' $0 &); sleep 0.5; kill -KILL $PPID; )"
                        R"(sleep $0)"},
    };
    ASSERT_NO_FATAL_FAILURE(RunUntilAllEnded(cases, dir, 30000, watcher));
    for (const CWatcher::End& end : watcher.ends)
        EXPECT_EQ(end.nExitCode, -1);
    ExpectNothingLeft(cases);
    RunEventsFor(500);
    EXPECT_EQ(watcher.ends.size(), std::size(cases));
}

// A tree of many processes that ignore the order to end is ended whole by
// the timeout, each of them: shells nine levels deep, each starting a sleep
// and two shells of the next level, about 2,000 processes in all; each shell
// of the last level says it is there. When the outcome is told nothing may
// still run (what was killed may still be on its way out), whether or not
// the tree was whole when the time ran out; a machine so loaded that it was not
// gets a second try with three times the time, so the whole tree is ended.
TEST(WatchedProgram, ATimeoutEndsATreeOfManyProcessesThatIgnoreTheOrderToEnd)
{
    constexpr int kDepth = 9;
    TempDir dir;
    CWatcher watcher;
    const std::string word = "31.4159" + std::to_string(::getpid());
    const std::string level = "sleep " + word +
                              R"( & if [ $1 -gt 0 ]; then for i in 1 2; do sh -c "$s" "$0" $(($1 - 1)) & done; )"
                              R"(else touch "$0.$$"; fi; wait)";
    for (const int nTimeout : {15000, 45000}) {
        const std::string ready = dir / ("ready" + std::to_string(nTimeout));
        watcher.ends.clear();
        ASSERT_NE(StartWatchedProgram({"/bin/sh", "-c", R"(trap '' TERM; export s="$1"; sh -c "$s" "$0" $2)", ready,
                                       level, std::to_string(kDepth)},
                                      dir.path(), nTimeout, watcher.m_hWnd, kDone),
                  0u);
        ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }, 2 * nTimeout));
        EXPECT_EQ(watcher.ends[0].run, ProgramRun::TimedOut);
        EXPECT_EQ(ProcessesWith(word), 0u);
        size_t nLeaves = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            nLeaves += entry.path().filename().string().starts_with(ready.substr(ready.rfind('/') + 1) + ".");
        if (nLeaves == size_t(1) << kDepth)
            return;
    }
    FAIL() << "the tree was never whole before the time ran out";
}

// A started program gets each word as the file system's bytes, one argument
// each, whatever the word holds: letters outside ASCII, bytes that are not
// UTF-8, blanks, quotes, shell characters, a leading dash, nothing at all;
// its working directory likewise. Both ways of starting: watched, and left
// to run on its own.
TEST(StartedProgram, WordsArriveAsTheirBytes)
{
    TempDir dir;
    const std::string odd = dir / "caf\xE9 Gr\xC3\xBC\xC3\x9F"
                                  "e 'q' \"x\"";
    ASSERT_TRUE(std::filesystem::create_directory(odd));
    const ArgVector words = {"Gr\xC3\xBC\xC3\x9F"
                             "e/\xC3\xBC-eicar.com",
                             "caf\xE9.com",
                             "\xFF\xFE",
                             "a  b",
                             "\"q\" 'x'",
                             "-eicar.com",
                             "--",
                             "",
                             "$(touch x);*"};
    std::string expected;
    for (const std::string& w : words)
        expected += w + "\n";
    // The script writes its directory and each word on a line, under a
    // temporary name first, so a reader never sees half.
    const auto Script = [&](const std::string& out) {
        ArgVector argv = {"/bin/sh", "-c", "{ pwd -P; printf '%s\\n' \"$@\"; } > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                          out};
        argv.insert(argv.end(), words.begin(), words.end());
        return argv;
    };

    CWatcher watcher;
    const std::string watched = dir / "watched";
    ASSERT_NE(StartWatchedProgram(Script(watched), odd, 10000, watcher.m_hWnd, kDone), 0u);
    ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }));
    EXPECT_EQ(watcher.ends[0].nExitCode, 0);
    EXPECT_EQ(ReadAll(watched), odd + "\n" + expected);

    const std::string detached = dir / "detached";
    ASSERT_GT(StartProgram(Script(detached)), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(detached); }));
    const std::string here = std::filesystem::canonical(std::filesystem::current_path()).string();
    EXPECT_EQ(ReadAll(detached), here + "\n" + expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    EXPECT_FALSE(std::filesystem::exists(odd + "/x"));

    // A working directory that is not there: the program is not started.
    EXPECT_EQ(StartWatchedProgram(Script(watched), dir / "gone\xE9", 10000, watcher.m_hWnd, kDone), 0u);
}

// Notes every paint of a message box or of a widget inside one.
class CBoxPaints : public QObject {
public:
    CBoxPaints() { qApp->installEventFilter(this); }
    ~CBoxPaints() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && pObject->isWidgetType() &&
            qobject_cast<QMessageBox*>(static_cast<QWidget*>(pObject)->window()))
            ++count;
        return false;
    }
};

// The end of a watched program is told by a posted message; a message box
// its handler opens (the virus check's "not checked") shows its text and
// takes the user's click while the handler waits for the answer.
TEST(WatchedProgram, AMessageBoxFromItsEndIsPaintedAndAnswered)
{
    TempDir dir;
    CBoxPaints paints;
    struct CAsker : public CWnd {
        CAsker() { CreateEx(0, AfxRegisterWndClass(0), "asker", 0, 0, 0, 0, 0, nullptr, 0); }
        ~CAsker() override { DestroyWindow(); }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == kDone)
                nAnswer = ::MessageBox(nullptr, "The file was not checked for viruses.", "Velnaro",
                                       MB_OK | MB_ICONEXCLAMATION);
            return CWnd::WindowProc(message, wParam, lParam);
        }
        int nAnswer = 0;
    } asker;

    // Runs inside the box's own loop: once the box has been painted, its
    // picture is looked at and its OK button clicked.
    int nPaintsSeen = 0;
    bool bInked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || paints.count == 0)
            return;
        user.stop();
        nPaintsSeen = paints.count;
        const QImage image = pBox->grab().toImage();
        int nDark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                nDark += qGray(image.pixel(x, y)) < 80;
        bInked = nDark > 0 && nDark < image.width() * image.height() / 4;
        QTest::mouseClick(pBox->button(QMessageBox::Ok), Qt::LeftButton);
    });
    user.start(10);

    ASSERT_NE(StartWatchedProgram({"/bin/sh", "-c", "exit 0"}, dir.path(), 10000, asker.m_hWnd, kDone), 0u);
    ASSERT_TRUE(RunEventsUntil([&] { return asker.nAnswer != 0; }));
    EXPECT_GT(nPaintsSeen, 0);
    EXPECT_TRUE(bInked) << "the box shows its text on a light face";
    EXPECT_EQ(asker.nAnswer, IDOK);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
