/*
 * Tests the software timers of CTimerTable and the idle processing, with small windows that record
 * what reaches them. Tick counts the timers down and delivers WM_TIMER to their windows;
 * OnFrameTimer connects this to the frame's system timers and steps the live object queue. Some
 * tests call these functions by hand for exact counts, others let the real event loop do it.
 * CountingQueue adds its steps to the global g_steps, so a test that uses it first sets that to
 * zero.
 */
#include "core/idle.h"
#include "core/queuestep.h"
#include "core/timertable.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// Records the timer ids in order of arrival in fired. When a test supplies tickNow, atTick gets
// the value it points to at the same moments, so the two lists run in parallel.
class CTimerWnd : public CWnd {
public:
    std::vector<WPARAM> fired;
    std::vector<int> atTick;
    int* tickNow = nullptr;
    size_t idleUpdates = 0;
    // Several windows can share one list, which then shows the order in which they were updated.
    std::vector<CTimerWnd*>* order = nullptr;
    std::function<void(WPARAM)> onTimer;
    explicit CTimerWnd(CWnd* parent = nullptr)
    {
        CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            // In Windows this parameter can carry the address of a callback; the timers tested
            // here have none.
            EXPECT_EQ(lParam, 0);
            fired.push_back(wParam);
            if (tickNow)
                atTick.push_back(*tickNow);
            // Called after the firing is recorded, so a handler can look at fired and act on the
            // first firing only.
            if (onTimer)
                onTimer(wParam);
            return 0;
        }
        if (message == WM_IDLEUPDATECMDUI) {
            EXPECT_EQ(wParam, 1u);
            ++idleUpdates;
            if (order)
                order->push_back(this);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

int g_steps = 0;
// Counts the steps the idle handler and the timers ask of the queue, while
// it is alive.
struct CountingQueue : ILiveObjectQueue {
    CountingQueue() { RegisterLiveObjectQueue(this); }
    // Null is registered whichever queue was set, so a test should keep only one of these alive at
    // a time.
    ~CountingQueue() override { RegisterLiveObjectQueue(nullptr); }
    int StepNext() override
    {
        ++g_steps;
        return 0;
    }
};

TEST(TimerTable, FiringFollowsTheTickCount)
{
    CTimerTable table;
    CTimerWnd oneShot, every10, zero, negative;
    int tick = 0;
    for (CTimerWnd* w : {&oneShot, &every10, &zero, &negative})
        w->tickNow = &tick;
    EXPECT_EQ(table.AddTimer(&oneShot, 5, 3, TRUE), 5u);
    table.AddTimer(&every10, 6, 10, FALSE);
    table.AddTimer(&zero, 7, 0, FALSE);
    table.AddTimer(&negative, 8, -4, FALSE);
    // The loop variable is the one tickNow points to, so atTick holds the number of the running
    // tick. In 25 ticks the one-shot of interval 3 fires at 3, and the interval of 10 fires at 10
    // and 20; 30 is never reached.
    for (tick = 1; tick <= 25; ++tick)
        table.Tick();
    EXPECT_EQ(oneShot.atTick, std::vector<int>{3});
    EXPECT_EQ(oneShot.fired, std::vector<WPARAM>{5});
    EXPECT_EQ(every10.atTick, (std::vector<int>{10, 20}));
    EXPECT_EQ(zero.fired.size(), 25u);  // 0 or less behaves like 1
    EXPECT_EQ(negative.fired.size(), 25u);
    EXPECT_EQ(table.GetCount(), 3);  // the one-shot is gone
}

TEST(TimerTable, RemovalMarksEveryMatchAndIsDeletedByATick)
{
    CTimerTable table;
    CTimerWnd a, b;
    table.AddTimer(&a, 1, 1, FALSE);
    table.AddTimer(&a, 1, 1, FALSE);
    table.AddTimer(&a, 2, 1, FALSE);
    table.AddTimer(&b, 1, 1, FALSE);
    table.AddTimer(nullptr, 9, 1, FALSE);  // handle 0: removed at once
    table.Tick();
    EXPECT_EQ(table.GetCount(), 4);
    // The entries of a were added as 1, 1, 2, so the backward walk gives 2 first. Both equal
    // entries fire: adding the same window and id again does not replace the earlier one.
    EXPECT_EQ(a.fired, (std::vector<WPARAM>{2, 1, 1}));  // walked from the last
    table.RemoveTimer(&a, 1);
    table.RemoveTimer(&a, 77);  // unknown: nothing
    // Removal only marks the entries, so the count is still 4. The next tick deletes the two with
    // id 1 of window a and leaves its id 2 and the timer of b.
    EXPECT_EQ(table.GetCount(), 4);
    table.Tick();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(a.fired, (std::vector<WPARAM>{2, 1, 1, 2}));
    EXPECT_EQ(b.fired.size(), 2u);
}

TEST(TimerTable, RemovalInsideItsOwnHandlerStopsIt)
{
    CTimerTable table;
    CTimerWnd w, later;
    w.onTimer = [&](WPARAM id) { table.RemoveTimer(&w, UINT(id)); };
    table.AddTimer(&w, 3, 2, FALSE);
    table.AddTimer(&later, 4, 1, FALSE);
    // With interval 2, w fires on the second tick and removes itself; without the removal it would
    // fire again on 4 and 6. Its neighbour with interval 1 has to fire on all six, untouched by
    // the removal.
    for (int i = 0; i < 6; ++i)
        table.Tick();
    EXPECT_EQ(w.fired.size(), 1u);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(later.fired.size(), 6u);
}

TEST(TimerTable, HandlersAddingTimersWaitForTheNextTick)
{
    CTimerTable table;
    CTimerWnd w, added;
    w.onTimer = [&](WPARAM) {
        // Without this check the second tick would add another entry.
        if (w.fired.size() == 1)
            table.AddTimer(&added, 1, 1, FALSE);
    };
    table.AddTimer(&w, 1, 1, FALSE);
    table.Tick();
    // The new timer has an interval of 1, yet the tick in which it was added does not count for
    // it.
    EXPECT_TRUE(added.fired.empty());
    table.Tick();
    EXPECT_EQ(added.fired.size(), 1u);
}

TEST(TimerTable, NestedTickFromAHandlerKeepsTheWalkWhole)
{
    // The first handler runs a nested loop in which the table ticks twice
    // more, removing and finishing entries the outer walk still has to reach.
    CTimerTable table;
    CTimerWnd first, oneShot, victim, steady;
    bool nested = false;
    first.onTimer = [&](WPARAM) {
        // Keeps the handler from nesting again when the last tick of the test fires it a second
        // time.
        if (nested)
            return;
        nested = true;
        table.RemoveTimer(&victim, 1);
        table.Tick();
        table.Tick();
    };
    table.AddTimer(&oneShot, 1, 1, TRUE);
    table.AddTimer(&victim, 1, 1, FALSE);
    table.AddTimer(&steady, 1, 1, FALSE);
    table.AddTimer(&first, 1, 1, FALSE);  // last: walked first
    // The walk starts with first, whose handler removes victim and ticks twice. Those nested ticks
    // fire oneShot once and steady twice; the outer walk then goes on and fires steady a third
    // time, but neither the finished oneShot nor the removed victim. Only first and steady remain,
    // hence the count of 2.
    table.Tick();
    EXPECT_EQ(first.fired.size(), 1u);  // not re-entered while its handler runs
    EXPECT_EQ(oneShot.fired.size(), 1u);
    EXPECT_TRUE(victim.fired.empty());
    EXPECT_EQ(steady.fired.size(), 3u);
    EXPECT_EQ(table.GetCount(), 2);
    table.Tick();
    EXPECT_EQ(first.fired.size(), 2u);
    EXPECT_EQ(oneShot.fired.size(), 1u);
}

TEST(TimerTable, FrameTimerOneTicksAndEveryTimerStepsTheQueue)
{
    CountingQueue queue;
    g_steps = 0;
    CTimerTable table;
    CTimerWnd w;
    table.AddTimer(&w, 1, 1, FALSE);
    // The queue timer steps the queue and leaves the table alone; the tick timer below does both,
    // so the steps reach 2 while w has fired once.
    OnFrameTimer(table, kFrameQueueTimer);
    EXPECT_TRUE(w.fired.empty());
    EXPECT_EQ(g_steps, 1);
    OnFrameTimer(table, kFrameTickTimer);
    EXPECT_EQ(w.fired.size(), 1u);
    EXPECT_EQ(g_steps, 2);
}

// A main frame as small as the timers need: two system timers of 50 ms.
class CMiniFrame : public CWnd {
public:
    CTimerTable table;
    CMiniFrame()
    {
        CreateEx(0, AfxRegisterWndClass(0), "Velnaro", 0, 0, 0, 0, 0, nullptr, 0);
        StartFrameTimers(this, table);
        SetFrameTimerTable(&table);
    }
    ~CMiniFrame() override
    {
        // The table is a member and goes with the frame, so it is unregistered first.
        // DestroyWindow has to be called here, while the object is still a CMiniFrame: in a base
        // destructor WM_DESTROY would no longer reach the override below, which stops the system
        // timers.
        SetFrameTimerTable(nullptr);
        DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            OnFrameTimer(table, wParam);
            return 0;
        }
        if (message == WM_DESTROY)
            StopFrameTimers(this);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(TimerTable, SoftwareTimersRunFromTheFramesSystemTimer)
{
    CountingQueue queue;
    g_steps = 0;
    CMiniFrame frame;
    CTimerWnd w;
    ASSERT_EQ(GetFrameTimerTable(), &frame.table);
    frame.table.AddTimer(&w, 42, 2, TRUE);
    // Both conditions need real timer events: the one-shot is due after two ticks of the table,
    // and four steps show that the frame's timers go on stepping the queue.
    ASSERT_TRUE(RunEventsUntil([&] { return !w.fired.empty() && g_steps >= 4; }));
    EXPECT_EQ(w.fired, std::vector<WPARAM>{42});
}

TEST(Idle, UpdatesFramesInOrderStepsTheQueueAndStopsAtForty)
{
    CountingQueue queue;
    g_steps = 0;
    std::vector<CTimerWnd*> order;
    CTimerWnd main, child(&main), grandchild(&child);
    CTimerWnd browser, mail, ftp;
    CTimerWnd closed;
    // The object stays in the array without a window, to show that it is passed over like the null
    // entries.
    closed.DestroyWindow();
    for (CTimerWnd* w : {&main, &child, &grandchild, &browser, &mail, &ftp, &closed})
        w->order = &order;
    CWnd* tools[9] = {&browser, &mail, nullptr, nullptr, nullptr, nullptr, &ftp, &closed, nullptr};
    EXPECT_TRUE(RunIdleProcessing(0, &main, tools, 9));
    // The main window comes first, then its descendants from the top down, then the other frames
    // in array order. This is compared before the further calls below, which append to the same
    // list.
    EXPECT_EQ(order, (std::vector<CTimerWnd*>{&main, &child, &grandchild, &browser, &mail, &ftp}));
    EXPECT_EQ(g_steps, 1);
    // 39 and 40 lie on either side of the limit. The queue is stepped at 40 too, although the
    // result is then false, which makes three steps in all.
    EXPECT_TRUE(RunIdleProcessing(39, &main, tools, 9));
    EXPECT_FALSE(RunIdleProcessing(40, &main, tools, 9));
    EXPECT_EQ(g_steps, 3);
}

// The application object's idle hook, as small as the idle work needs.
struct CMiniApp {
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_frames[9] = {};
    std::vector<LONG> calls;
    BOOL OnIdle(LONG lCount)
    {
        calls.push_back(lCount);
        return RunIdleProcessing(lCount, m_pMainWnd, m_frames, 9);
    }
};

TEST(Idle, TheEventLoopCallsTheHandlerUntilItHasHadForty)
{
    CountingQueue queue;
    g_steps = 0;
    CMiniApp app;
    CTimerWnd main;
    app.m_pMainWnd = &main;
    SetIdleHandler([&](LONG n) { return app.OnIdle(n); });
    // The counts run from 0 to 40, which makes 41 calls; the last one returns false and so asks
    // for no more.
    ASSERT_TRUE(RunEventsUntil([&] { return app.calls.size() == 41; }));
    // The loop runs on for a while so that a call too many would show in the counts below.
    RunEventsFor(20);
    // The handler refers to app, a local object, and so must be removed before the test returns.
    SetIdleHandler(nullptr);
    ASSERT_EQ(app.calls.size(), 41u);
    EXPECT_EQ(app.calls.back(), 40);
    EXPECT_EQ(g_steps, 41);
    EXPECT_EQ(main.idleUpdates, 41u);
}

}  // namespace
