#include "net/asynctask.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
std::set<const void*> g_alive;

class CDoc : public ITaskDocument {
public:
    LONG load;
    BOOL hidden;
    int* deleted;
    CDoc(LONG l, BOOL h, int* d) : load(l), hidden(h), deleted(d) {}
    ~CDoc() override;
    LONG GetLoadNumber() const override { return load; }
    BOOL DeletesWithLastTask() const override { return hidden; }
};

class CConsumer : public ITaskConsumer {
public:
    int* deleted;
    explicit CConsumer(int* d) : deleted(d) {}
    ~CConsumer() override { ++*deleted; }
};

class TTask : public TClientSink {
public:
    std::string name;
    int steps;  // Execute answers TRUE on this step; 0 = never
    BOOL cancelAnswer = TRUE;
    int executes = 0;
    std::function<void()> onExecute, onCancel, onDelete;
    TTask(std::string n, int s, ITaskDocument* doc = nullptr) : TClientSink(doc), name(std::move(n)), steps(s)
    {
        g_alive.insert(this);
    }
    ~TTask() override
    {
        EXPECT_TRUE(g_alive.erase(this)) << name << " deleted twice";
        g_log.push_back("delete " + name);
        if (onDelete)
            onDelete();
    }
    BOOL Execute() override
    {
        EXPECT_TRUE(g_alive.count(this)) << name << " stepped after deletion";
        ++executes;
        g_log.push_back(name);
        if (onExecute)
            onExecute();
        return steps > 0 && executes >= steps;
    }
    BOOL Cancel() override
    {
        EXPECT_TRUE(g_alive.count(this)) << name << " cancelled after deletion";
        g_log.push_back("cancel " + name);
        if (onCancel)
            onCancel();
        return cancelAnswer;
    }
    void OwnedByWindow() { MarkOwnedByWindow(); }
};

CDoc::~CDoc()
{
    // No task may still point at a document that goes.
    for (const void* p : g_alive)
        EXPECT_NE(static_cast<const TDocumentTask*>(p)->m_pDocument, this);
    ++*deleted;
    g_log.push_back("delete doc");
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_EQ(GetTaskCount(), 0);
    }
    void TearDown() override
    {
        SetTaskDrainLimit(10000);
        for (const void* p : std::set<const void*>(g_alive))
            delete static_cast<const TDocumentTask*>(p);
        EXPECT_EQ(GetTaskCount(), 0);
    }
    static std::vector<std::string> Steps(int n)
    {
        g_log.clear();
        for (int i = 0; i < n; ++i)
            PollNextTask();
        return g_log;
    }
};

using V = std::vector<std::string>;

TEST_F(Queue, StepsInTurnAndDeletesTheFinished)
{
    auto* a = new TTask("a", 2);
    new TTask("b", 0);
    new TTask("c", 1);
    EXPECT_EQ(GetTaskCount(), 3);
    EXPECT_EQ(Steps(5), (V{"a", "b", "c", "delete c", "a", "delete a", "b"}));
    EXPECT_EQ(GetTaskCount(), 1);
    (void)a;
    g_log.clear();
    EXPECT_EQ(PollNextTask(), 0);
}

TEST_F(Queue, TaskMadeDuringAStepJoinsTheTail)
{
    auto* a = new TTask("a", 1);
    new TTask("b", 1);
    a->onExecute = [] { new TTask("new", 1); };
    EXPECT_EQ(Steps(3), (V{"a", "delete a", "b", "delete b", "new", "delete new"}));
}

TEST_F(Queue, OwnerDeletingAQueuedTaskTakesItOut)
{
    new TTask("a", 0);
    auto* b = new TTask("b", 0);
    new TTask("c", 0);
    delete b;
    EXPECT_EQ(GetTaskCount(), 2);
    EXPECT_EQ(Steps(4), (V{"a", "c", "a", "c"}));
}

TEST_F(Queue, CountsByThreadAndDocument)
{
    int deleted = 0;
    CDoc doc(7, FALSE, &deleted);
    auto* a = new TTask("a", 0, &doc);
    new TTask("b", 0, &doc);
    auto* c = new TTask("c", 0);
    c->m_nThreadID = 7;  // same thread, no document
    new TTask("d", 0);
    EXPECT_EQ(a->m_nThreadID, 7);
    EXPECT_EQ(CountThreadTasks(7), 3);
    EXPECT_EQ(CountThreadTasks(0), 1);
    EXPECT_EQ(CountDocumentSinks(&doc), 2);
    a->SetDocument(nullptr);  // keeps the thread ID
    EXPECT_EQ(a->m_nThreadID, 7);
    EXPECT_EQ(CountDocumentSinks(&doc), 1);
    for (const void* p : std::set<const void*>(g_alive))
        delete static_cast<const TDocumentTask*>(p);
    EXPECT_EQ(deleted, 0);  // not a hidden document
}

TEST_F(Queue, CancelThreadTasksWalksFromTheLastAndReversesWhatStays)
{
    auto* a = new TTask("a", 0);
    auto* b = new TTask("b", 0);
    auto* c = new TTask("c", 0);
    a->m_nThreadID = b->m_nThreadID = c->m_nThreadID = 3;
    EXPECT_EQ(CancelThreadTasks(99), 0);
    EXPECT_EQ(Steps(3), (V{"c", "b", "a"}));  // all stay, reversed

    b->cancelAnswer = FALSE;
    g_log.clear();
    EXPECT_EQ(CancelThreadTasks(3), 3);  // the refusing one counts
    EXPECT_EQ(g_log, (V{"cancel a", "delete a", "cancel b", "cancel c", "delete c"}));
    EXPECT_EQ(GetTaskCount(), 1);
    EXPECT_EQ(CancelThreadTasks(3), 1);
}

TEST_F(Queue, ConsumerGoesWithTheTask)
{
    int consumers = 0;
    auto* a = new TTask("a", 1);
    a->m_pConsumer = new CConsumer(&consumers);
    PollNextTask();
    EXPECT_EQ(consumers, 1);
}

TEST_F(Queue, HiddenDocumentGoesWithItsLastFinishedTask)
{
    int deleted = 0;
    auto* doc = new CDoc(5, TRUE, &deleted);
    new TTask("a", 1, doc);
    new TTask("b", 2, doc);
    PollNextTask();  // a finishes, b still queued
    EXPECT_EQ(deleted, 0);
    PollNextTask();
    PollNextTask();  // b finishes: the last one
    EXPECT_EQ(deleted, 1);

    // Deleted by its owner while queued, the task counts itself: the
    // document stays.
    auto* kept = new CDoc(6, TRUE, &deleted);
    delete new TTask("c", 1, kept);
    EXPECT_EQ(deleted, 1);
    delete kept;
}

TEST_F(Queue, CancelAllWaitsForTheRefusingTaskToFinish)
{
    auto* a = new TTask("a", 3);
    a->cancelAnswer = FALSE;
    new TTask("b", 0);
    EXPECT_TRUE(CancelAllTasks());
    EXPECT_EQ(g_log, (V{"cancel b", "delete b", "cancel a", "a", "a", "a", "delete a"}));
    EXPECT_EQ(GetTaskCount(), 0);
}

TEST_F(Queue, CancelAllGivesUpAfterTheLimitAndDeletesWhatIsLeft)
{
    SetTaskDrainLimit(50);
    auto* stuck = new TTask("stuck", 0);  // waits for data that never comes
    stuck->cancelAnswer = FALSE;
    EXPECT_TRUE(CancelAllTasks());
    EXPECT_EQ(GetTaskCount(), 0);
    EXPECT_TRUE(g_alive.empty());
    EXPECT_EQ(g_log.back(), "delete stuck");
}

TEST_F(Queue, CancelAllServesEventsWhileTasksFinish)
{
    // The task finishes only when a posted message has been handled, as a
    // retrieval does when its socket data arrives.
    struct CFlagWnd : CWnd {
        bool got = false;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_USER)
                got = true;
            return CWnd::WindowProc(m, w, l);
        }
    } wnd;
    wnd.CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, nullptr, 0);
    auto* t = new TTask("t", 0);
    t->cancelAnswer = FALSE;
    t->onExecute = [&] {
        if (wnd.got)
            t->steps = t->executes;
    };
    wnd.PostMessage(WM_USER);
    EXPECT_TRUE(CancelAllTasks());
    EXPECT_TRUE(wnd.got);
    EXPECT_EQ(g_log.back(), "delete t");
}

TEST_F(Queue, WindowSinksLeaveOnCancelAllButAreNotDeleted)
{
    auto* view = new TTask("view", 0);
    view->OwnedByWindow();
    new TTask("job", 0);
    EXPECT_TRUE(CancelAllTasks());
    EXPECT_EQ(g_log, (V{"cancel job", "delete job"}));
    EXPECT_EQ(GetTaskCount(), 0);
    EXPECT_TRUE(g_alive.count(view));
    EXPECT_EQ(CancelThreadTasks(0), 0);
    delete view;  // its window's turn
}

TEST_F(Queue, CancelInsideAWalkMayDeleteHeldEntries)
{
    // Walking from the last: c's cancel deletes a, which the walk still holds.
    auto* a = new TTask("a", 0);
    new TTask("b", 0);
    auto* c = new TTask("c", 0);
    c->onCancel = [&] { delete a; };
    EXPECT_TRUE(CancelAllTasks());
    EXPECT_EQ(g_log, (V{"cancel c", "delete a", "delete c", "cancel b", "delete b"}));
    EXPECT_TRUE(g_alive.empty());
}

TEST_F(Queue, HiddenDocumentOutlivesTheWalkThatHoldsItsTasks)
{
    // Queue: t1 (doc), other, t2 (doc). The walk deletes t2 first while it
    // still holds t1: the document must wait for t1.
    int deleted = 0;
    auto* doc = new CDoc(5, TRUE, &deleted);
    auto* t1 = new TTask("t1", 2, doc);
    new TTask("other", 0);
    new TTask("t2", 0, doc);
    t1->onCancel = [&] { EXPECT_EQ(deleted, 0); };
    t1->cancelAnswer = FALSE;
    EXPECT_EQ(CancelThreadTasks(5), 2);
    EXPECT_EQ(deleted, 0);  // t1 is queued again
    EXPECT_EQ(Steps(4), (V{"other", "t1", "other", "t1", "delete t1", "delete doc"}));
    EXPECT_EQ(deleted, 1);

    // And when every task of it is cancelled, it goes once, after the walk.
    auto* doc2 = new CDoc(6, TRUE, &deleted);
    new TTask("u1", 0, doc2);
    new TTask("u2", 0, doc2);
    EXPECT_EQ(CancelThreadTasks(6), 2);
    EXPECT_EQ(deleted, 2);
}

// A task whose step lets its owner delete it and touches nothing afterwards.
class TOwned : public TDocumentTask {
public:
    std::function<void()> during;
    explicit TOwned(ITaskDocument* doc) : TDocumentTask(doc) { g_alive.insert(this); }
    ~TOwned() override { g_alive.erase(this); }
    BOOL Execute() override
    {
        auto f = during;
        f();
        return FALSE;
    }
};

TEST_F(Queue, RunningTaskDeletedByItsOwnerIsNotTouchedAgain)
{
    int deleted = 0;
    auto* doc = new CDoc(9, TRUE, &deleted);
    auto* a = new TOwned(doc);
    auto* b = new TOwned(doc);
    a->during = [&] {
        delete b;  // a, running, is out of the queue but still points at doc
        EXPECT_EQ(deleted, 0);
        delete a;
    };
    PollNextTask();
    EXPECT_EQ(deleted, 1);  // after the step, not inside it
    EXPECT_EQ(GetTaskCount(), 0);
}

TEST_F(Queue, ThousandsOfTasksWalkWithoutRecursion)
{
    const int n = 40000;
    std::vector<TTask*> tasks;
    for (int i = 0; i < n; ++i) {
        auto* t = new TTask("t", 0);
        t->m_nThreadID = i % 2;
        t->cancelAnswer = i % 4 == 0 ? FALSE : TRUE;
        tasks.push_back(t);
    }
    g_log.reserve(size_t(n) * 3);
    EXPECT_EQ(CancelThreadTasks(0), n / 2);
    EXPECT_EQ(GetTaskCount(), n / 2 + n / 4);
    g_log.clear();
    int i = 0;
    for (TTask* t : std::vector<TTask*>(tasks.rbegin(), tasks.rend())) {
        if (!g_alive.count(t))
            continue;
        t->steps = 1;
        ++i;
    }
    EXPECT_EQ(i, n / 2 + n / 4);
    // What stayed is in reverse order: the last task comes first.
    TTask* last = tasks.back();
    EXPECT_TRUE(g_alive.count(last));
    last->onExecute = [&] { EXPECT_EQ(last->executes, 1); };
    PollNextTask();
    EXPECT_FALSE(g_alive.count(last));
    for (const void* p : std::set<const void*>(g_alive))
        delete static_cast<const TDocumentTask*>(p);
}

// A window whose timer runs queue steps, as the main frame's does.
class CStepWnd : public CWnd {
public:
    int steps = 0;
    CStepWnd()
    {
        CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, nullptr, 0);
        SetTimer(1, 1);
    }
    ~CStepWnd() override { DestroyWindow(); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_TIMER) {
            ++steps;
            PollNextTask();
            return 0;
        }
        return CWnd::WindowProc(m, w, l);
    }
};

void LetTheLoopRun()
{
    // The outer loop runs a slice, as it does between the creation of a task
    // and any later modal loop.
    CWnd w;
    w.CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, nullptr, 0);
    w.PostMessage(WM_USER);
    ASSERT_TRUE(RunEventsUntil([&] { return GetQueuedMessageCount() == 0; })) << "the loop never served its slice";
}

TEST_F(Queue, NestedStepFromAModalLoopNeverStepsTheRunningTask)
{
    auto* a = new TTask("a", 1);
    auto* b = new TTask("b", 0);
    LetTheLoopRun();
    {
        CStepWnd frame;
        a->onExecute = [&] { RunModalLoop([&] { return b->executes < 3; }); };
        PollNextTask();
    }
    EXPECT_FALSE(g_alive.count(a));  // finished after its one step
    EXPECT_EQ(b->executes, 3);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a"), 1);
}

class THalfMade : public TTask {
public:
    int extra;
    explicit THalfMade(bool runLoop) : TTask("half", 1)
    {
        // A constructor that runs a message loop (a message box) before the
        // rest of the object exists.
        if (runLoop) {
            CStepWnd frame;
            RunModalLoop([&] { return frame.steps < 5; });
        }
        extra = 42;
    }
    BOOL Execute() override
    {
        EXPECT_EQ(extra, 42);
        return TTask::Execute();
    }
};

TEST_F(Queue, LoopInsideAConstructorDoesNotStepTheHalfMadeObject)
{
    auto* other = new TTask("other", 0);
    LetTheLoopRun();
    auto* half = new THalfMade(true);
    EXPECT_EQ(half->executes, 0);
    EXPECT_GE(other->executes, 4);  // the loop did step the others
    g_log.clear();
    PollNextTask();  // the outer level: now it is whole
    PollNextTask();
    EXPECT_EQ(g_log, (V{"half", "delete half", "other"}));  // it kept its place
}

TEST(QueueEnd, TasksLeftAtProgramEndAreDeletedOnce)
{
    EXPECT_EXIT(
        {
            struct TLeft : TAsyncTask {
                BOOL Execute() override { return FALSE; }
                ~TLeft() override { std::fprintf(stderr, "left deleted\n"); }
            };
            new TLeft;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^left deleted\n$");
}

}  // namespace
