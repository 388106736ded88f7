// Programs watched without waiting: their end arrives as a posted message
// with the outcome, and one that outlives its time is ended together with
// what it started.
#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// What the program started in the background is ended with it, so nothing
// it would still write turns up after the timeout.
TEST(WatchedProgram, ATimeoutEndsWhatTheProgramStarted)
{
    TempDir dir;
    CWatcher watcher;
    const std::string late = dir / "late";
    ASSERT_NE(StartWatchedProgram({"/bin/sh", "-c", "(sleep 1; touch '" + late + "') & wait"}, dir.path(), 200,
                                  watcher.m_hWnd, kDone),
              0u);
    ASSERT_TRUE(RunEventsUntil([&] { return !watcher.ends.empty(); }));
    EXPECT_EQ(watcher.ends[0].run, ProgramRun::TimedOut);
    RunEventsFor(1500);
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_EQ(watcher.ends.size(), 1u);
}

}  // namespace
