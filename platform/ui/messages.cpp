#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// A posted message as it waits: a MSG without the point (always 0, 0 when
// posted), with room for the live flag in what would be padding.
struct QueuedMsg {
    HWND hwnd;
    UINT message;
    bool live;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // A release: 1 + the loop depth it was posted at (0: an ordinary message).
    uint32_t release;

    MSG Msg() const { return MSG{hwnd, message, wParam, lParam, time, {0, 0}}; }
};

// The queue is a ring of slots that doubles when full and keeps its size, so
// posting and taking messages allocate nothing once it has grown. Removed
// messages stay as dead slots until they reach the front, so a removal in the
// middle costs nothing and order is kept. No reference to a slot is held
// across a post (a post may move the slots).
class CMessageRing {
public:
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count == m_capacity; }
    size_t size() const { return m_count; }
    QueuedMsg& front() { return m_slots[m_head]; }
    QueuedMsg& operator[](size_t i) { return m_slots[(m_head + i) & m_mask]; }
    void push_back(const QueuedMsg& q)
    {
        if (full())
            Grow();
        m_slots[(m_head + m_count) & m_mask] = q;
        ++m_count;
    }
    void pop_front()
    {
        m_head = (m_head + 1) & m_mask;
        --m_count;
    }

private:
    [[gnu::noinline]] void Grow()
    {
        std::vector<QueuedMsg> grown(m_slots.empty() ? 256 : m_slots.size() * 2);
        for (size_t i = 0; i < m_count; ++i)
            grown[i] = (*this)[i];
        m_slots.swap(grown);
        m_capacity = m_slots.size();
        m_mask = m_capacity - 1;
        m_head = 0;
    }

    std::vector<QueuedMsg> m_slots;
    size_t m_capacity = 0;
    size_t m_mask = 0;
    size_t m_head = 0;
    size_t m_count = 0;
};

CMessageRing g_queue;
size_t g_live = 0;
size_t g_liveReleases = 0;  // of g_live

struct TimerRec {
    int qtId = 0;
    bool pending = false;  // a WM_TIMER for it waits in the queue
};
using TimerKey = std::pair<uintptr_t, UINT_PTR>;
std::map<TimerKey, TimerRec> g_timers;
std::unordered_map<int, TimerKey> g_timerByQtId;

std::function<BOOL(LONG)> g_idleHandler;
bool g_idle = true;
LONG g_idleCount = 0;

int g_suspended = 0;
int g_pumpDepth = 0;
// The loops open when the slice dispatching now started.
size_t g_sliceLoops = 0;
int g_modalDepth = 0;

std::vector<LoopSerial> g_loops;

// The modal loops that run for a window (its box or dialog), innermost last,
// with the loop depth each was started from.
struct ModalOwner {
    HWND hOwner;
    size_t nDepth;
    bool bQuestion;  // a message box: only the user answers it
    // A dialog's: whether it still runs, and its own Cancel (none: a close
    // of its window cannot end it).
    const std::function<bool()>* pKeepRunning;
    const std::function<void()>* pCancel;
};
std::vector<ModalOwner> g_modalOwners;
// The loop depths the running nested waits began in, outermost first.
std::vector<size_t> g_nestedWaits;
LoopSerial g_nextLoop = 1;
uint64_t g_sliceStamp = 0;
std::unordered_map<LoopSerial, uint64_t> g_loopStamps;

constexpr int kSliceMessages = 64;
// A slice also ends once it has run this long: messages that keep posting
// more (a socket whose data keeps coming) leave Qt its turn for the user's
// input and for painting in between.
constexpr DWORD kSliceMs = 8;

// A slice event waits to be delivered (there is one pump).
bool g_kicked = false;

// The count last read from the clock. A message posted to an empty queue
// reads the clock; one posted behind others takes this count, read at the
// latest when the slice started or before the message it dispatches now (or
// by any GetTickCount), so a burst of posts costs one clock read, not one each.
DWORD g_lastTick = 0;

// GetTickCount counts from the program's start.
const uint64_t g_tickStart = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}();

// The pump works in slices, each started by a posted event: posted events
// are delivered inside nested event loops too (a timer would not be while its
// own handler runs), and Qt serves sockets and timers between two slices.
const QEvent::Type kSliceEvent = QEvent::Type(QEvent::User + 0x5C1);

class CMessagePump : public QObject {
public:
    void Kick()
    {
        if (!g_kicked) {
            g_kicked = true;
            QCoreApplication::postEvent(this, new QEvent(kSliceEvent));
        }
    }
    int StartTimer(UINT ms) { return startTimer(std::chrono::milliseconds(ms)); }
    void StopTimer(int id) { killTimer(id); }

protected:
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void RunSlice();
};

QPointer<CMessagePump> g_pump;

CMessagePump* Pump()
{
    if (!g_pump && QCoreApplication::instance())
        g_pump = new CMessagePump;  // lives until the program ends
    return g_pump;
}

[[gnu::noinline]] void KickPump()
{
    if (CMessagePump* p = Pump())
        p->Kick();
}

void Kick()
{
    // Every posted message kicks: one waiting slice is enough.
    if (g_suspended == 0 && !g_kicked)
        KickPump();
}

// Twice in every take from the queue: inline, or the call costs more than
// the check.
[[gnu::always_inline]] inline void PopDeadFront()
{
    while (!g_queue.empty() && !g_queue.front().live)
        g_queue.pop_front();
}

// A timer's message taken from the queue: the next tick may post another.
[[gnu::noinline]] void TimerMessageTaken(const QueuedMsg& q)
{
    auto it = g_timers.find({reinterpret_cast<uintptr_t>(q.hwnd), q.wParam});
    if (it != g_timers.end())
        it->second.pending = false;
}

void TakeOut(QueuedMsg& q)
{
    q.live = false;
    --g_live;
    if (q.release)
        --g_liveReleases;
    if (q.message == WM_TIMER)
        TimerMessageTaken(q);
}

bool Matches(const QueuedMsg& m, HWND hWnd, UINT lo, UINT hi)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

// A release waits while the loop it was posted in runs a nested loop: it is
// taken only at that loop's depth or outside it.
bool IsHeldRelease(const QueuedMsg& q) { return q.release != 0 && g_loops.size() > size_t(q.release - 1); }

bool IsIdleMessage(const MSG& m) { return m.message != WM_PAINT && m.message != WM_SYSTIMER; }

void FireWindowTimer(int qtId)
{
    auto it = g_timerByQtId.find(qtId);
    if (it == g_timerByQtId.end())
        return;
    TimerKey key = it->second;
    HWND hWnd = reinterpret_cast<HWND>(key.first);
    if (!IsWindow(hWnd)) {
        KillTimer(hWnd, key.second);
        return;
    }
    TimerRec& rec = g_timers[key];
    if (rec.pending)
        return;
    rec.pending = true;
    PostMessage(hWnd, WM_TIMER, key.second, 0);
}

bool CMessagePump::event(QEvent* e)
{
    if (e->type() != kSliceEvent)
        return QObject::event(e);
    g_kicked = false;
    RunSlice();
    return true;
}

void CMessagePump::timerEvent(QTimerEvent* e) { FireWindowTimer(e->timerId()); }

void CMessagePump::RunSlice()
{
    if (g_suspended > 0)
        return;  // lifting the suspension kicks again
    // A slice that starts while another one dispatches runs in a nested event
    // loop (a dialog's or message box's own loop): give it its own serial,
    // unless that loop took one itself (RunModalLoop and the like).
    struct Depth {
        Depth() : savedBase(g_sliceLoops) { ++g_pumpDepth; }
        ~Depth()
        {
            --g_pumpDepth;
            g_sliceLoops = savedBase;
        }
        size_t savedBase;
    } depth;
    std::optional<CMessageLoopScope> nested;
    if (g_pumpDepth > 1 && g_loops.size() <= g_sliceLoops)
        nested.emplace();
    g_sliceLoops = g_loops.size();
    g_loopStamps[CurrentMessageLoop()] = ++g_sliceStamp;

    MSG msg;
    const DWORD dwStart = GetTickCount();
    // Nothing left that this loop may take (releases held for an outer loop
    // wait for it, which its end kicks).
    bool bDrained = g_live == 0;
    for (int i = 0; i < kSliceMessages && g_suspended == 0; ++i) {
        if (i > 0 && GetTickCount() - dwStart >= kSliceMs)
            break;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            bDrained = true;
            break;
        }
        DispatchMessage(&msg);
        if (IsIdleMessage(msg)) {
            g_idle = true;
            g_idleCount = 0;
        }
    }
    if (g_suspended > 0)
        return;
    bool idleWanted = g_idle && g_idleHandler && g_modalDepth == 0;
    // Idle work waits for a slice of its own once this one has run its
    // time: Qt serves the user's input and paints in between.
    const bool bTimeLeft = GetTickCount() - dwStart < kSliceMs;
    bDrained = bDrained || g_live == 0;
    if (bDrained && idleWanted && bTimeLeft) {
        auto handler = g_idleHandler;  // it may replace itself
        if (!handler(g_idleCount++))
            g_idle = false;
    }
    idleWanted = g_idle && g_idleHandler && g_modalDepth == 0;
    if ((g_live > 0 && !bDrained) || idleWanted)
        Kick();
}

}  // namespace

namespace {
[[gnu::noinline]] BOOL PostAnyMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t release = 0)
{
    if (hWnd && !IsWindow(hWnd))
        return FALSE;
    g_queue.push_back({hWnd, message, true, wParam, lParam, g_live == 0 ? GetTickCount() : g_lastTick, release});
    ++g_live;
    if (release)
        ++g_liveReleases;
    Kick();
    return TRUE;
}

BOOL PostReleaseAt(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, size_t nDepth)
{
    return PostAnyMessage(hWnd, message, wParam, lParam, uint32_t(nDepth + 1));
}
}  // namespace

BOOL PostReleaseMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostReleaseAt(hWnd, message, wParam, lParam, g_loops.size());
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return PostReleaseMessage(hWnd, message, wParam, lParam);
    // Most often a message goes behind others, to the window of the message
    // before, with the queue's room to spare and the pump already kicked:
    // no call. Anything else goes the long way.
    if ((hWnd && hWnd != wndtable::lastHandle) || g_live == 0 || g_queue.full() || (g_suspended == 0 && !g_kicked))
        return PostAnyMessage(hWnd, message, wParam, lParam);
    g_queue.push_back({hWnd, message, true, wParam, lParam, g_lastTick, 0});
    ++g_live;
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = WindowFromHandle(hWnd);
    if (!pWnd)
        return 0;
    return pWnd->WindowProc(message, wParam, lParam);
}

namespace {
// A message for the given window and range (any window, any message when
// 0), found by going through the queue; messages for windows gone are
// dropped on the way.
[[gnu::noinline]] BOOL FindMessage(MSG* pMsg, HWND hWnd, UINT lo, UINT hi, UINT remove)
{
    PopDeadFront();
    for (size_t i = 0; i < g_queue.size(); ++i) {
        QueuedMsg& q = g_queue[i];
        if (!q.live)
            continue;
        if (q.hwnd && !IsWindow(q.hwnd)) {
            TakeOut(q);
            continue;
        }
        if (!Matches(q, hWnd, lo, hi) || IsHeldRelease(q))
            continue;
        *pMsg = q.Msg();
        if (remove & PM_REMOVE) {
            TakeOut(q);
            PopDeadFront();
        }
        return TRUE;
    }
    PopDeadFront();
    return FALSE;
}
}  // namespace

BOOL PeekMessage(MSG* pMsg, HWND hWnd, UINT lo, UINT hi, UINT remove)
{
    // Most often the first message is wanted and taken, for the window of
    // the message before: no search, no call (a timer's message goes the
    // long way, which also marks its timer free to post again). The dead
    // slots behind it are left for the next take to pass over.
    if (!g_queue.empty() && !hWnd && lo == 0 && hi == 0) {
        const QueuedMsg& q = g_queue.front();
        if (q.live && (!q.hwnd || q.hwnd == wndtable::lastHandle) && q.message != WM_TIMER && !q.release) {
            *pMsg = q.Msg();
            if (remove & PM_REMOVE) {
                g_queue.pop_front();
                --g_live;
            }
            return TRUE;
        }
    }
    return FindMessage(pMsg, hWnd, lo, hi, remove);
}

BOOL TranslateMessage(const MSG*)
{
    // Keys reach Qt widgets natively; nothing to translate here.
    return FALSE;
}

LRESULT DispatchMessage(const MSG* pMsg)
{
    CWnd* pWnd = WindowFromHandle(pMsg->hwnd);
    return pWnd ? pWnd->WindowProc(pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
}

size_t GetQueuedMessageCount(HWND hWnd)
{
    if (!hWnd)
        return g_live;
    size_t n = 0;
    for (size_t i = 0; i < g_queue.size(); ++i)
        if (g_queue[i].live && g_queue[i].hwnd == hWnd)
            ++n;
    return n;
}

BOOL IsMessageWaiting(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = g_queue.size(); i-- > 0;) {
        const QueuedMsg& q = g_queue[i];
        if (q.live && q.hwnd == hWnd && q.message == message && q.wParam == wParam && q.lParam == lParam)
            return TRUE;
    }
    return FALSE;
}

DWORD GetTickCount()
{
    // The coarse clock is as fine as the system tick the count was always
    // made of, and cheaper than the precise one.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    g_lastTick = DWORD(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000 - g_tickStart);
    return g_lastTick;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void*)
{
    CMessagePump* pump = Pump();
    if (!hWnd || !IsWindow(hWnd) || !pump)
        return 0;
    TimerKey key{reinterpret_cast<uintptr_t>(hWnd), nIDEvent};
    auto it = g_timers.find(key);
    if (it != g_timers.end()) {
        pump->StopTimer(it->second.qtId);
        g_timerByQtId.erase(it->second.qtId);
    }
    TimerRec& rec = g_timers[key];
    rec.qtId = pump->StartTimer(uElapse ? uElapse : 1);
    g_timerByQtId[rec.qtId] = key;
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    auto it = g_timers.find({reinterpret_cast<uintptr_t>(hWnd), nIDEvent});
    if (it == g_timers.end())
        return FALSE;
    if (g_pump)
        g_pump->StopTimer(it->second.qtId);
    g_timerByQtId.erase(it->second.qtId);
    g_timers.erase(it);
    return TRUE;
}

void KillWindowTimers(HWND hWnd)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(hWnd);
    auto it = g_timers.lower_bound({key, 0});
    while (it != g_timers.end() && it->first.first == key) {
        if (g_pump)
            g_pump->StopTimer(it->second.qtId);
        g_timerByQtId.erase(it->second.qtId);
        it = g_timers.erase(it);
    }
}

void SetIdleHandler(std::function<BOOL(LONG)> handler)
{
    g_idleHandler = std::move(handler);
    g_idle = true;
    g_idleCount = 0;
    Kick();
}

LoopSerial CurrentMessageLoop() { return g_loops.empty() ? 0 : g_loops.back(); }

bool IsMessageLoopActive(LoopSerial serial)
{
    if (serial == 0)
        return true;
    return std::find(g_loops.begin(), g_loops.end(), serial) != g_loops.end();
}

CMessageLoopScope::CMessageLoopScope() { g_loops.push_back(g_nextLoop++); }

CMessageLoopScope::~CMessageLoopScope()
{
    g_loopStamps.erase(g_loops.back());
    g_loops.pop_back();
    // Releases this loop held back may go now.
    if (g_liveReleases > 0)
        for (size_t i = 0; i < g_queue.size(); ++i)
            if (g_queue[i].live && g_queue[i].release != 0 && !IsHeldRelease(g_queue[i])) {
                Kick();
                break;
            }
}

uint64_t GetSliceStamp() { return g_sliceStamp; }

uint64_t GetLoopSliceStamp(LoopSerial serial)
{
    auto it = g_loopStamps.find(serial);
    return it == g_loopStamps.end() ? 0 : it->second;
}

void RunModalLoop(const std::function<bool()>& keepRunning, HWND hOwner, BOOL bQuestion,
                  const std::function<void()>& cancel)
{
    struct Owner {
        Owner(HWND h, bool bQuestion, const std::function<bool()>* pKeep, const std::function<void()>* pCancel)
            : bOwned(h != nullptr)
        {
            if (bOwned)
                g_modalOwners.push_back({h, g_loops.size(), bQuestion, pKeep, pCancel});
        }
        ~Owner()
        {
            if (bOwned)
                g_modalOwners.pop_back();
        }
        bool bOwned;
    } owner(hOwner, bQuestion != FALSE, &keepRunning, cancel ? &cancel : nullptr);
    CMessageLoopScope scope;
    int saved = g_suspended;
    g_suspended = 0;
    ++g_modalDepth;
    Kick();
    while (keepRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --g_modalDepth;
    g_suspended = saved;
    if (g_suspended == 0)
        Kick();
}

void PumpWaitingMessages(int waitMs)
{
    CNestedWait scope;
    Kick();
    bool waiting = g_live > 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (waitMs > 0 && !waiting && g_live == 0) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(waitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Dispatch what the events posted, unless a blocking call holds the queue.
    MSG msg;
    for (int i = 0; i < kSliceMessages && g_suspended == 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessage(&msg);
}

CNestedWait::CNestedWait() { g_nestedWaits.push_back(g_loops.size() - 1); }

CNestedWait::~CNestedWait() { g_nestedWaits.pop_back(); }

namespace {
// The first modal loop that runs for the window or a window it holds.
size_t FirstModalOf(HWND hWnd)
{
    for (size_t i = 0; i < g_modalOwners.size(); ++i)
        for (HWND h = g_modalOwners[i].hOwner; h; h = GetParent(h))
            if (h == hWnd)
                return i;
    return SIZE_MAX;
}
}  // namespace

CloseDecision DeferCloseUnderModal(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A close asked inside a nested wait waits for its end as well.
    const size_t nWaitDepth = g_nestedWaits.empty() ? SIZE_MAX : g_nestedWaits.front();
    const size_t nFirst = FirstModalOf(hWnd);
    if (nFirst == SIZE_MAX) {
        if (nWaitDepth == SIZE_MAX)
            return CloseDecision::now;
        PostReleaseAt(hWnd, message, wParam, lParam, nWaitDepth);
        return CloseDecision::posted;
    }
    // A question of the window (or one asked inside its dialog) is the
    // user's to answer: the close that came meanwhile is refused, and the
    // window's own close asks again should the user want it.
    for (size_t j = nFirst; j < g_modalOwners.size(); ++j)
        if (g_modalOwners[j].bQuestion)
            return CloseDecision::refused;
    // Its dialogs end as the user's Cancel ends them, the innermost first:
    // they may ask (that question is the dialog's), and one that stays keeps
    // the window. The loops above the first stay where they are meanwhile:
    // what is ended is only left when control gets back to them.
    const size_t nDepth = g_modalOwners[nFirst].nDepth;
    for (size_t j = g_modalOwners.size(); j-- > nFirst;) {
        const ModalOwner dialog = g_modalOwners[j];
        if (!dialog.pCancel)
            return CloseDecision::refused;
        (*dialog.pCancel)();
        if (!IsWindow(hWnd) || (*dialog.pKeepRunning)())
            return CloseDecision::refused;
    }
    Kick();
    PostReleaseAt(hWnd, message, wParam, lParam, std::min(nDepth, nWaitDepth));
    return CloseDecision::posted;
}

BOOL CanCloseAtOnce(HWND hWnd) { return g_nestedWaits.empty() && FirstModalOf(hWnd) == SIZE_MAX; }

BOOL CloseWindowAtOnce(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return TRUE;
    if (!CanCloseAtOnce(hWnd))
        return FALSE;
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    return !IsWindow(hWnd);
}

CMessagePumpSuspension::CMessagePumpSuspension() { ++g_suspended; }

CMessagePumpSuspension::~CMessagePumpSuspension()
{
    if (--g_suspended == 0)
        Kick();
}
