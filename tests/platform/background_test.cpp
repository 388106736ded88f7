// Work done on a thread of its own, its end told on the user-interface thread
// at a later turn of the event loop, and never once its object is gone.
#include "platform/ui/background.h"
#include "platform/base/exceptions.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

TEST(BackgroundWork, TheEndIsToldLaterOnTheCallersThread)
{
    CBackgroundWork work;
    std::atomic<std::thread::id> worker{};
    std::thread::id told{};
    int nTold = 0;
    ASSERT_TRUE(work.Start([&] { worker = std::this_thread::get_id(); },
                           [&] {
                               told = std::this_thread::get_id();
                               ++nTold;
                           }));
    // Not from inside Start, even when the work is over at once.
    EXPECT_EQ(nTold, 0);
    EXPECT_TRUE(work.IsRunning());
    ASSERT_TRUE(RunEventsUntil([&] { return nTold == 1; }));
    EXPECT_NE(worker.load(), std::this_thread::get_id());
    EXPECT_EQ(told, std::this_thread::get_id());
    EXPECT_FALSE(work.IsRunning());

    // The object starts the next work after the first.
    ASSERT_TRUE(work.Start([] {}, [&] { ++nTold; }));
    ASSERT_TRUE(RunEventsUntil([&] { return nTold == 2; }));
    RunEventsFor(50);
    EXPECT_EQ(nTold, 2);
}

TEST(BackgroundWork, ItsObjectGoneTheWorkEndsButIsNotTold)
{
    std::atomic<bool> bFinished{false};
    int nTold = 0;
    {
        CBackgroundWork work;
        ASSERT_TRUE(work.Start(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                bFinished = true;
            },
            [&] { ++nTold; }));
    }
    // The object waited for its work.
    EXPECT_TRUE(bFinished);
    RunEventsFor(100);
    EXPECT_EQ(nTold, 0);

    // Cancel does the same, for work whose end is already on its way.
    CBackgroundWork work;
    ASSERT_TRUE(work.Start([] {}, [&] { ++nTold; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    work.Cancel();
    EXPECT_FALSE(work.IsRunning());
    RunEventsFor(100);
    EXPECT_EQ(nTold, 0);
}

// The caller waits for the work with the event loop turning: Qt's timers
// run, but the program's posted messages wait until the work is over, and
// what the work throws comes out of the call.
TEST(RunWhileRepainting, TheLoopTurnsWhileMessagesWait)
{
    class CRecWnd : public CWnd {
    public:
        int nSeen = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_USER + 7)
                ++nSeen;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "rec", 0, 0, 0, 0, 0, nullptr, 0));
    PumpWaitingMessages();
    ASSERT_TRUE(PostMessage(wnd.m_hWnd, WM_USER + 7, 0, 0));
    int nTicks = 0, nSeenWhileWorking = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++nTicks;
        nSeenWhileWorking += wnd.nSeen;
    });
    tick.start(5);
    std::thread::id worker{};
    RunWhileRepainting([&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_GE(nTicks, 5);
    EXPECT_EQ(nSeenWhileWorking, 0);
    EXPECT_EQ(wnd.nSeen, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return wnd.nSeen == 1; }));

    EXPECT_THROW(RunWhileRepainting([] { throw CFileException(CFileException::diskFull); }), CFileException);
    wnd.DestroyWindow();
}

}  // namespace
