#include "net/asynctask.h"
#include "core/queuestep.h"
#include "platform/ui/messages.h"
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
bool g_queueGone = false;  // set once the queue itself is destroyed
int g_drainLimitMs = 10000;
}

struct TaskQueue {
    TAsyncTask* head = nullptr;
    TAsyncTask* tail = nullptr;
    int count = 0;
    int holdDepth = 0;  // steps and walks under way
    int cancelAllNesting = 0;
    std::unordered_map<LONG, int> heldByThread;  // held entries per thread ID
    std::vector<std::pair<ITaskDocument*, LONG>> deferredDocs;

    static TaskQueue& Get()
    {
        static TaskQueue q;
        // The idle handler and the frame's timers step the queue from the
        // core, which cannot see this folder.
        struct Step : ILiveObjectQueue {
            int StepNext() override { return PollNextTask(); }
        };
        static Step s_step;
        static const bool s_registered = (RegisterLiveObjectQueue(&s_step), true);
        (void)s_registered;
        return q;
    }

    ~TaskQueue()
    {
        // What is still queued at the very end is deleted once, from the head.
        while (TAsyncTask* t = head) {
            Unlink(t);
            if (!t->m_bWindowOwned)
                delete t;
        }
        g_queueGone = true;
    }

    void Append(TAsyncTask* t)
    {
        t->m_pPrev = tail;
        t->m_pNext = nullptr;
        (tail ? tail->m_pNext : head) = t;
        tail = t;
        t->m_bQueued = true;
        ++count;
    }

    void Unlink(TAsyncTask* t)
    {
        (t->m_pPrev ? t->m_pPrev->m_pNext : head) = t->m_pNext;
        (t->m_pNext ? t->m_pNext->m_pPrev : tail) = t->m_pPrev;
        t->m_pPrev = t->m_pNext = nullptr;
        t->m_bQueued = false;
        --count;
    }

    void Hold(TAsyncTask* t, TAsyncTask** slot)
    {
        t->m_ppHeld = slot;
        ++heldByThread[t->m_nThreadID];
    }

    void Release(TAsyncTask* t)
    {
        if (!t->m_ppHeld)
            return;
        *t->m_ppHeld = nullptr;
        t->m_ppHeld = nullptr;
        auto it = heldByThread.find(t->m_nThreadID);
        if (it != heldByThread.end() && --it->second == 0)
            heldByThread.erase(it);
    }

    int HeldOfThread(LONG id) const
    {
        auto it = heldByThread.find(id);
        return it == heldByThread.end() ? 0 : it->second;
    }

    static bool IsBuilt(TAsyncTask* t)
    {
        // Its constructor has returned when the loop it was born in has ended,
        // has run another slice since, or is the one stepping now. A step
        // from a loop nested inside the birth loop before that may come from
        // inside the constructor; the object waits.
        if (!t->m_bBuilt && (!IsMessageLoopActive(t->m_nBirthLoop) || CurrentMessageLoop() == t->m_nBirthLoop ||
                             GetLoopSliceStamp(t->m_nBirthLoop) > t->m_nBirthStamp))
            t->m_bBuilt = true;
        return t->m_bBuilt;
    }

    int CountOfThread(LONG id) const
    {
        int n = 0;
        for (TAsyncTask* t = head; t; t = t->m_pNext)
            n += t->m_nThreadID == id;
        return n;
    }

    void EndHold()
    {
        if (--holdDepth > 0)
            return;
        // Documents whose last task went while a walk still held others.
        while (!deferredDocs.empty() && holdDepth == 0) {
            auto [doc, id] = deferredDocs.back();
            deferredDocs.pop_back();
            if (CountOfThread(id) == 0 && HeldOfThread(id) == 0)
                delete doc;
        }
    }

    // Deletes a queued or held entry the queue owns; a window's own sink
    // only leaves.
    static void Dispose(TAsyncTask* t)
    {
        if (!t->m_bWindowOwned)
            delete t;
    }

    // Takes every queued entry out and holds it in one fixed block, so the
    // handlers may delete held entries: their slots turn null.
    std::vector<TAsyncTask*> TakeAll()
    {
        std::vector<TAsyncTask*> held;
        held.reserve(size_t(count));
        for (TAsyncTask* t = head; t; t = t->m_pNext)
            held.push_back(t);
        while (head)
            Unlink(head);
        for (TAsyncTask*& slot : held)
            Hold(slot, &slot);
        return held;
    }

    // Runs one call on a held entry; FALSE when the entry was deleted inside it.
    template <class F> bool CallHeld(TAsyncTask* t, F call, BOOL* result)
    {
        TAsyncTask* cur = t;
        Hold(t, &cur);
        *result = call(t);
        if (!cur)
            return false;
        Release(t);
        return true;
    }

    void Drain(bool (*left)(TAsyncTask*, const void*), const void* arg)
    {
        const DWORD start = GetTickCount();
        auto any = [&] {
            for (TAsyncTask* t = head; t; t = t->m_pNext)
                if (left(t, arg))
                    return true;
            return false;
        };
        while (any() && int64_t(DWORD(GetTickCount() - start)) < g_drainLimitMs) {
            for (int n = count; n > 0 && head; --n)
                PollNextTask();
            if (any())
                PumpWaitingMessages(5);  // socket data, look-ups and timers
        }
        // Whatever is left would step a dead document or outlive the program.
        ++holdDepth;
        std::vector<TAsyncTask*> leftOver;
        for (TAsyncTask* t = head; t; t = t->m_pNext)
            if (left(t, arg))
                leftOver.push_back(t);
        for (TAsyncTask* t : leftOver)
            Unlink(t);
        for (TAsyncTask*& slot : leftOver)
            Hold(slot, &slot);
        for (TAsyncTask*& slot : leftOver) {
            if (TAsyncTask* t = slot) {
                Release(t);
                Dispose(t);
            }
        }
        EndHold();
    }
};

TAsyncTask::TAsyncTask()
{
    m_nBirthLoop = CurrentMessageLoop();
    m_nBirthStamp = GetSliceStamp();
    if (!g_queueGone)
        TaskQueue::Get().Append(this);
}

TAsyncTask::~TAsyncTask()
{
    if (g_queueGone)
        return;
    TaskQueue& q = TaskQueue::Get();
    if (m_bQueued)
        q.Unlink(this);
    q.Release(this);  // a step or walk holding it must not touch it again
}

BOOL TAsyncTask::Cancel() { return TRUE; }

TDocumentTask::TDocumentTask(ITaskDocument* pDocument)
{
    SetDocument(pDocument);
    m_pConsumer = nullptr;
    m_nState = 0;
}

TDocumentTask::~TDocumentTask()
{
    delete m_pConsumer;
    m_pConsumer = nullptr;
    ITaskDocument* doc = m_pDocument;
    if (!doc || g_queueGone || !doc->DeletesWithLastTask())
        return;
    TaskQueue& q = TaskQueue::Get();
    // This task still counts itself while it is queued, and the document stays.
    if (q.CountOfThread(m_nThreadID) != 0)
        return;
    // Tasks a step or walk holds are out of the queue but still point here.
    int heldOthers = q.HeldOfThread(m_nThreadID) - (m_ppHeld ? 1 : 0);
    if (heldOthers > 0 || m_ppHeld) {
        for (auto& d : q.deferredDocs)
            if (d.first == doc)
                return;
        q.deferredDocs.emplace_back(doc, m_nThreadID);
        return;
    }
    for (size_t i = 0; i < q.deferredDocs.size(); ++i)
        if (q.deferredDocs[i].first == doc)
            q.deferredDocs.erase(q.deferredDocs.begin() + long(i));
    delete doc;
}

void TDocumentTask::SetDocument(ITaskDocument* pDocument)
{
    m_pDocument = pDocument;
    if (pDocument)
        m_nThreadID = pDocument->GetLoadNumber();
}

void TClientSink::OnStatus(int) {}
void TClientSink::OnServerReply(int, const char*) {}
void TClientSink::StateEnd(int, int) {}
void TClientSink::OnError(int, int) {}
void TClientSink::OnStatusText(const char*) {}

int PollNextTask()
{
    if (g_queueGone)
        return 0;
    TaskQueue& q = TaskQueue::Get();
    TAsyncTask* t = q.head;
    while (t && !TaskQueue::IsBuilt(t))
        t = t->m_pNext;
    if (!t)
        return 0;
    q.Unlink(t);
    ++q.holdDepth;
    BOOL done = FALSE;
    // Out of the queue while it runs: a nested step never reaches it.
    if (q.CallHeld(
            t, [](TAsyncTask* x) { return x->Execute(); }, &done)) {
        if (done)
            TaskQueue::Dispose(t);
        else
            q.Append(t);
    }
    q.EndHold();
    return 0;
}

int CountThreadTasks(int nThreadID) { return g_queueGone ? 0 : TaskQueue::Get().CountOfThread(nThreadID); }

int CountDocumentSinks(ITaskDocument* pDocument)
{
    if (g_queueGone)
        return 0;
    int n = 0;
    for (TAsyncTask* t = TaskQueue::Get().head; t; t = t->m_pNext) {
        auto* d = dynamic_cast<TDocumentTask*>(t);
        n += d && d->m_pDocument == pDocument;
    }
    return n;
}

int GetTaskCount() { return g_queueGone ? 0 : TaskQueue::Get().count; }

int CancelThreadTasks(int nThreadID)
{
    if (g_queueGone)
        return 0;
    TaskQueue& q = TaskQueue::Get();
    if (!q.head)
        return 0;
    ++q.holdDepth;
    // Handled from the last to the first, each out of the queue meanwhile;
    // those that stay end up in reverse order.
    std::vector<TAsyncTask*> held = q.TakeAll();
    int n = 0;
    for (size_t i = held.size(); i-- > 0;) {
        TAsyncTask* t = held[i];
        if (!t)
            continue;  // deleted while held
        q.Release(t);
        if (t->m_nThreadID != nThreadID || t->m_bWindowOwned) {
            q.Append(t);
            continue;
        }
        ++n;
        BOOL cancel = FALSE;
        if (!q.CallHeld(
                t, [](TAsyncTask* x) { return x->Cancel(); }, &cancel))
            continue;
        if (cancel)
            delete t;
        else
            q.Append(t);
    }
    q.EndHold();
    return n;
}

BOOL CancelAllTasks()
{
    if (g_queueGone)
        return TRUE;
    TaskQueue& q = TaskQueue::Get();
    ++q.cancelAllNesting;
    if (q.head) {
        ++q.holdDepth;
        std::vector<TAsyncTask*> held = q.TakeAll();
        for (size_t i = held.size(); i-- > 0;) {
            TAsyncTask* t = held[i];
            if (!t)
                continue;
            q.Release(t);
            if (t->m_bWindowOwned)
                continue;  // leaves the queue; its window deletes it
            BOOL cancel = FALSE;
            if (!q.CallHeld(
                    t, [](TAsyncTask* x) { return x->Cancel(); }, &cancel))
                continue;
            if (cancel)
                delete t;
            else
                q.Append(t);
        }
        q.EndHold();
    }
    if (--q.cancelAllNesting == 0)
        q.Drain([](TAsyncTask*, const void*) { return true; }, nullptr);
    return TRUE;
}

void PollDocumentSinksToEnd(ITaskDocument* pDocument)
{
    if (g_queueGone)
        return;
    TaskQueue::Get().Drain(
        [](TAsyncTask* t, const void* arg) {
            auto* d = dynamic_cast<TDocumentTask*>(t);
            return d && d->m_pDocument == arg;
        },
        pDocument);
}

void SetTaskDrainLimit(int nMilliseconds) { g_drainLimitMs = nMilliseconds; }
