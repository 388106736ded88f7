/*
 * Checks the message queue and the windows that receive from it: filtering and order, timers,
 * creation and destruction, idle work and nested loops. A recording window notes what reaches it,
 * and the tests compare its record with what they posted or sent. Some tests take messages out
 * themselves with PeekMessage, while others let the Qt event loop deliver them through the pump
 * helpers. The queue is shared between tests, so those that depend on its contents drain it first.
 */
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTimer>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records the messages it gets and answers them itself, without the base class's handling, apart
// from those of its creation and final teardown.
class CRecWnd : public CWnd {
public:
    std::vector<Seen> seen;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    LRESULT createResult = 0;
    // A parent must have been made already, since its handle is read here; without one the window
    // has no parent. The result is FALSE when WM_CREATE is refused through createResult.
    BOOL Make(CWnd* parent = nullptr)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "rec", 0, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CREATE)
            return createResult;
        if (message == WM_NCCREATE || message == WM_NCDESTROY)
            return CWnd::WindowProc(message, wParam, lParam);
        seen.push_back({m_hWnd, message, wParam, lParam});
        // Called after the message is recorded, so a handler that uses Count finds the current
        // message included.
        if (onMessage)
            onMessage(message, wParam, lParam);
        // Not zero for the messages used here, so an answer from this window differs from the 0
        // that a send to a dead handle gives.
        return LRESULT(message) + 1;
    }
    size_t Count(UINT message) const
    {
        size_t n = 0;
        for (const Seen& s : seen)
            n += s.message == message;
        return n;
    }
};

// Dispatches what it removes instead of dropping it. Handlers may post more meanwhile, and the
// loop goes on until the queue is empty.
void Drain()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

TEST(Messages, PeekFiltersByWindowAndRangeKeepingOrder)
{
    Drain();
    CRecWnd a, b;
    ASSERT_TRUE(a.Make());
    ASSERT_TRUE(b.Make());
    PostMessage(a.m_hWnd, WM_USER + 1, 1, 0);
    PostMessage(b.m_hWnd, WM_USER + 2, 2, 0);
    PostMessage(a.m_hWnd, WM_USER + 3, 3, 0);
    PostMessage(b.m_hWnd, WM_TIMER, 4, 0);

    MSG msg;
    // The queue holds 1 for a, 2 for b, 3 for a and 4 for b. Filtering by b skips the first, and
    // PM_NOREMOVE leaves all four in place.
    ASSERT_TRUE(PeekMessage(&msg, b.m_hWnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_EQ(GetQueuedMessageCount(), 4u);
    // Taken from the middle by its number alone; 1, 2 and 4 keep their order.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // The one WM_TIMER belongs to b, so both filters must hold at once for a message to match.
    EXPECT_FALSE(PeekMessage(&msg, a.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, b.m_hWnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
}

// The queue grows while messages taken from its middle still hold their
// slots and while its front has wrapped round: order, counts and the time
// stamps of posting are kept through every growth.
TEST(Messages, ALongQueueKeepsOrderThroughGrowthAndRemovalsInTheMiddle)
{
    Drain();
    CRecWnd a, b;
    ASSERT_TRUE(a.Make());
    ASSERT_TRUE(b.Make());
    const DWORD before = GetTickCount();
    MSG msg;
    std::vector<WPARAM> expectA;
    WPARAM next = 0;
    // The rounds post 300, 600, 900, 1200 and 1500 messages, 4500 in all, so the queue has to grow
    // several times over.
    for (int round = 0; round < 5; ++round) {
        // Take some from the front so the next growth finds it wrapped.
        for (int i = 0; i < 100 && !expectA.empty(); ++i) {
            ASSERT_TRUE(PeekMessage(&msg, a.m_hWnd, 0, 0, PM_REMOVE));
            EXPECT_EQ(msg.wParam, expectA.front());
            expectA.erase(expectA.begin());
        }
        for (int i = 0; i < 300 * (round + 1); ++i, ++next) {
            // One number in three goes to b, so its messages lie scattered among those of a.
            HWND to = next % 3 == 1 ? b.m_hWnd : a.m_hWnd;
            ASSERT_TRUE(PostMessage(to, WM_USER, next, 0));
            if (to == a.m_hWnd)
                expectA.push_back(next);
        }
        // Every message of b goes from the middle, leaving dead slots.
        while (PeekMessage(&msg, b.m_hWnd, 0, 0, PM_REMOVE))
            EXPECT_EQ(msg.wParam % 3, 1u);
        EXPECT_EQ(GetQueuedMessageCount(), expectA.size());
        EXPECT_EQ(GetQueuedMessageCount(b.m_hWnd), 0u);
        EXPECT_TRUE(IsMessageWaiting(a.m_hWnd, WM_USER, expectA.back(), 0));
        // Each round posts a multiple of 3, so next - 2 is the last number that went to b: after
        // the first round next is 300, and 298 % 3 is 1. It was removed just above and must not be
        // found.
        EXPECT_FALSE(IsMessageWaiting(b.m_hWnd, WM_USER, next - 2, 0));
    }
    const DWORD after = GetTickCount();
    size_t taken = 0;
    // Of the 3000 messages for a, 400 were taken from the front in the later rounds, so 2600 are
    // left to compare.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ASSERT_LT(taken, expectA.size());
        EXPECT_EQ(msg.hwnd, a.m_hWnd);
        EXPECT_EQ(msg.wParam, expectA[taken]);
        EXPECT_GE(msg.time, before);
        EXPECT_LE(msg.time, after);
        ++taken;
    }
    EXPECT_EQ(taken, expectA.size());
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
}

TEST(Messages, DestroyedWindowGetsNothingAndItsHandleIsNeverReused)
{
    Drain();
    auto* w = new CRecWnd;
    ASSERT_TRUE(w->Make());
    HWND old = w->m_hWnd;
    // Both the message and the timer are left pending on purpose, to be dropped along with the
    // window.
    PostMessage(old, WM_USER, 0, 0);
    w->SetTimer(7, 1);
    delete w;  // destroys the window with a message and a timer pending
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(SendMessage(old, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(old, WM_USER, 0, 0));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    RunEventsFor(20);  // the killed timer must not post either
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    CRecWnd next;
    ASSERT_TRUE(next.Make());
    EXPECT_NE(next.m_hWnd, old);
}

TEST(Messages, CreateAndDestroyFollowTheWindowsOrder)
{
    CRecWnd parent, child, grandchild, refused;
    ASSERT_TRUE(parent.Make());
    ASSERT_TRUE(child.Make(&parent));
    ASSERT_TRUE(grandchild.Make(&child));
    EXPECT_EQ(child.GetParent(), &parent);
    // An answer of -1 to WM_CREATE makes the creation fail.
    refused.createResult = -1;
    EXPECT_FALSE(refused.Make());
    EXPECT_EQ(refused.m_hWnd, nullptr);

    parent.SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE);
    EXPECT_EQ(child.Count(WM_IDLEUPDATECMDUI), 1u);
    EXPECT_EQ(grandchild.Count(WM_IDLEUPDATECMDUI), 1u);
    // Without the deep flag just the direct child is reached, so its count goes to 2 while the
    // grandchild stays at 1.
    parent.SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, FALSE);
    EXPECT_EQ(child.Count(WM_IDLEUPDATECMDUI), 2u);
    EXPECT_EQ(grandchild.Count(WM_IDLEUPDATECMDUI), 1u);

    size_t before = CountWindows();
    EXPECT_TRUE(parent.DestroyWindow());
    // Parent, child and grandchild go together; the refused window was gone before the count was
    // taken.
    EXPECT_EQ(CountWindows(), before - 3);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(grandchild.m_hWnd, nullptr);
    EXPECT_EQ(parent.Count(WM_DESTROY), 1u);
    EXPECT_EQ(grandchild.Count(WM_DESTROY), 1u);
}

TEST(Messages, EventLoopDispatchesPostedMessagesAndCoalescedTimers)
{
    Drain();
    CRecWnd w;
    ASSERT_TRUE(w.Make());
    for (int i = 0; i < 200; ++i)
        w.PostMessage(WM_USER, i, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(WM_USER) == 200; }));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(w.seen[i].wParam, WPARAM(i));

    // A timer that nobody serves posts one WM_TIMER, not one per period.
    w.SetTimer(3, 1);
    {
        // While this object lives the pump delivers nothing, so the timer's many periods in 30 ms
        // pile up against a single unserved message.
        CMessagePumpSuspension hold;
        RunEventsFor(30);
        EXPECT_EQ(GetQueuedMessageCount(w.m_hWnd), 1u);
    }
    ASSERT_TRUE(RunEventsUntil([&] { return w.Count(WM_TIMER) >= 3; }));
    EXPECT_EQ(w.seen.back().wParam, 3u);
    EXPECT_TRUE(w.KillTimer(3));
    EXPECT_FALSE(w.KillTimer(3));
}

// A window whose every message takes a while and posts the next (a socket
// whose data keeps coming) still leaves Qt its turn: a Qt timer fires after
// a few of its messages, not after a whole slice of them.
TEST(Messages, ASliceEndsAfterAFewMillisecondsOfMessages)
{
    Drain();
    CRecWnd w;
    ASSERT_TRUE(w.Make());
    int handled = 0;
    w.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message != WM_USER + 7)
            return;
        ++handled;
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 3)
            ;
        // The limit ends the chain after 200 messages, about 600 ms, even if Qt never got its
        // turn.
        if (handled < 200)
            PostMessage(w.m_hWnd, WM_USER + 7, 0, 0);
    };
    PostMessage(w.m_hWnd, WM_USER + 7, 0, 0);
    int handledAtTimer = -1;
    QTimer::singleShot(0, [&] { handledAtTimer = handled; });
    ASSERT_TRUE(RunEventsUntil([&] { return handledAtTimer >= 0; }, 5000));
    // Fewer than 16 messages of 3 ms each means the timer fired within roughly 48 ms of message
    // work.
    EXPECT_LT(handledAtTimer, 16);
    // Cleared before draining, so that the pending message posts no successor and Drain ends at
    // once.
    w.onMessage = nullptr;
    Drain();
}

TEST(Messages, IdleCountRisesUntilHandlerStopsAndMessagesResetIt)
{
    Drain();
    CRecWnd w;
    ASSERT_TRUE(w.Make());
    std::vector<LONG> counts;
    // TRUE asks for another call and FALSE stops the series, so the handler sees 0 to 4, five
    // calls.
    SetIdleHandler([&](LONG n) {
        counts.push_back(n);
        return n < 4 ? TRUE : FALSE;
    });
    ASSERT_TRUE(RunEventsUntil([&] { return counts.size() == 5; }));
    RunEventsFor(20);
    EXPECT_EQ(counts, (std::vector<LONG>{0, 1, 2, 3, 4}));  // stopped asking
    counts.clear();
    w.PostMessage(WM_USER, 0, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return counts.size() == 5; }));
    EXPECT_EQ(counts.front(), 0);
    // The handler refers to the local counts, so it has to be removed before the test returns.
    SetIdleHandler(nullptr);
}

TEST(Messages, ModalLoopServesMessagesAndTimersInANewLoop)
{
    Drain();
    CRecWnd w;
    ASSERT_TRUE(w.Make());
    LoopSerial outer = CurrentMessageLoop();
    LoopSerial inner = 0;
    int idleCalls = 0;
    // Asks for more each time, so a modal loop that ran idle work would surely raise the counter.
    SetIdleHandler([&](LONG) {
        ++idleCalls;
        return TRUE;
    });
    w.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message == WM_TIMER) {
            inner = CurrentMessageLoop();
            w.KillTimer(1);
        }
    };
    w.SetTimer(1, 1);
    w.PostMessage(WM_USER, 0, 0);
    idleCalls = 0;
    // The loop runs as long as the condition holds, here until the first WM_TIMER is recorded. The
    // message posted earlier is served on the way.
    RunModalLoop([&] { return w.Count(WM_TIMER) == 0; });
    SetIdleHandler(nullptr);
    EXPECT_EQ(w.Count(WM_USER), 1u);
    EXPECT_NE(inner, outer);
    EXPECT_FALSE(IsMessageLoopActive(inner));
    EXPECT_EQ(idleCalls, 0);  // the application's idle work waits for the main loop
}

TEST(Messages, NestedEventLoopInsideAHandlerGetsItsOwnSerial)
{
    Drain();
    CRecWnd w;
    ASSERT_TRUE(w.Make());
    std::vector<LoopSerial> serials;
    w.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
        if (message != WM_USER)
            return;
        serials.push_back(CurrentMessageLoop());
        // The first message posts the second and then blocks in a loop of its own, so the second
        // is handled inside the first one's handler.
        if (wParam == 0) {
            w.PostMessage(WM_USER, 1, 0);
            QEventLoop loop;  // a dialog's own loop, not ours
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            loop.exec();
        }
    };
    w.PostMessage(WM_USER, 0, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return serials.size() == 2; }));
    EXPECT_EQ(serials[0], 0u);
    // Had the second message waited for the outer loop, it would have recorded 0 as well.
    EXPECT_NE(serials[1], 0u);
}

}  // namespace
