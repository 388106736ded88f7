// The message layer: posted messages and window timers wait in our own queue,
// which Qt's event loop drains; idle processing runs when the queue is empty.
// Everything here runs on the user-interface thread.
#pragma once
#include "platform/base/msgdefs.h"
#include <functional>

// hWnd 0 posts a message for no window (it is dropped at dispatch). A
// WM_CLOSE is posted as a release (below).
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A release: a posted message whose handler deletes something (a window that
// closes, a connection that ended). It is dispatched only once control is
// back in the message loop that was running when it was posted, or in one
// outside it; a box or dialog shown meanwhile runs a loop of its own, which
// leaves the release waiting. So a handler that posts a release and then
// shows a box (or shows a box while a release posted before it waits) finds
// its objects still there when the box returns: they go after it returned.
BOOL PostReleaseMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's handler at once; 0 for a handle that is not a window.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Filters as Windows has them: hWnd 0 = any window, a range of 0..0 = any
// message. Messages of windows that are gone are dropped on the way.
BOOL PeekMessage(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessage(const MSG* pMsg);
// Number of messages waiting, for one window or (0) all.
size_t GetQueuedMessageCount(HWND hWnd = nullptr);
// Whether a message with exactly these values waits in the queue.
BOOL IsMessageWaiting(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetTickCount();

// Window timers: WM_TIMER (id, 0) is posted at most once until it is taken
// from the queue, as Windows coalesces them. Setting an id again restarts it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void* lpTimerFunc = nullptr);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);
void KillWindowTimers(HWND hWnd);

// The application's idle handler, called with the count of consecutive idle
// calls (reset by every message but WM_PAINT and WM_SYSTIMER) while it
// returns TRUE and nothing waits. Not called inside modal loops.
void SetIdleHandler(std::function<BOOL(LONG)> handler);

// Nested message loops. Each one gets a serial; code that must know whether
// it runs inside a loop that was started after some point (the live-object
// queue) compares serials. 0 is the outermost level.
using LoopSerial = uint64_t;
LoopSerial CurrentMessageLoop();
bool IsMessageLoopActive(LoopSerial serial);
// Slices of the event loop are stamped in order; a loop's stamp is that of
// the last slice that ran directly in it (a slice inside a nested loop does
// not count for the outer one). A stamp past some point shows the loop got
// control back since then.
uint64_t GetSliceStamp();
uint64_t GetLoopSliceStamp(LoopSerial serial);
class CMessageLoopScope {
public:
    CMessageLoopScope();
    ~CMessageLoopScope();
    CMessageLoopScope(const CMessageLoopScope&) = delete;
    CMessageLoopScope& operator=(const CMessageLoopScope&) = delete;
};

// A wait that runs the event loop for a caller who goes on when it ends (a
// blocking socket call, work waited for on another thread, a sound played
// to its end, a popup menu): releases posted inside it wait for its end, as
// with a box, and so does the close of any window asked meanwhile (from the
// window system or the program), which is posted again as a release of the
// loop the wait began in. So nothing the caller uses is deleted under it.
class CNestedWait {
public:
    CNestedWait();
    ~CNestedWait();
    CNestedWait(const CNestedWait&) = delete;
    CNestedWait& operator=(const CNestedWait&) = delete;

private:
    CMessageLoopScope m_scope;
};

// A modal loop: serves posted messages, timers and sockets until the
// condition turns false. Dialogs and message boxes run through it, with the
// top-level window they belong to as hOwner; a message box is a question. A
// dialog gives its own Cancel (what the user's Cancel runs, which may ask
// and keep the dialog), by which a close of its window ends it.
void RunModalLoop(const std::function<bool()>& keepRunning, HWND hOwner = nullptr, BOOL bQuestion = FALSE,
                  const std::function<void()>& cancel = {});

// What a close asked for a window comes to while boxes, dialogs or nested
// waits run: DeferCloseUnderModal decides, and the caller learns which.
enum class CloseDecision {
    now,      // nothing of the window waits: the close goes on at once
    refused,  // nothing changes, nothing is posted
    posted,   // the same close is posted again, to come once they are gone
};
// A window does not finish closing under its own box: a close of the owner
// of a running modal loop (or of a window holding it) is refused while a
// question runs there (the question stays open, and its answer stays the
// user's). Otherwise its dialogs are ended through their own Cancel,
// innermost first: one that stays refuses the close, and when all have gone
// the same message (a WM_CLOSE or a close of the window's own) is posted
// again as a release of the loop they were shown from. Inside a CNestedWait
// every other close is posted again as a release of the loop the outermost
// such wait began in. The window layer asks this for every WM_CLOSE.
CloseDecision DeferCloseUnderModal(HWND hWnd, UINT message = WM_CLOSE, WPARAM wParam = 0, LPARAM lParam = 0);
// Whether a close of the window asked now goes on at once: no box or dialog
// of the window (or of a window it holds) is open and no nested wait runs.
BOOL CanCloseAtOnce(HWND hWnd);
// For a caller who goes on only once the window has gone (the tool windows
// closed for an exit or a change of user): the window closes as its close
// box closes it when CanCloseAtOnce allows, and may still ask and stay;
// otherwise the close is refused whole, nothing ended or posted. TRUE when
// the window is gone.
BOOL CloseWindowAtOnce(HWND hWnd);
// Serves what is waiting now (Qt events, then queued messages); when nothing
// was waiting, first waits up to waitMs for something to arrive.
void PumpWaitingMessages(int waitMs = 0);

// While suspended (a blocking socket call waits), queued messages are not
// dispatched by the event loop; a modal loop started meanwhile lifts it.
class CMessagePumpSuspension {
public:
    CMessagePumpSuspension();
    ~CMessagePumpSuspension();
    CMessagePumpSuspension(const CMessagePumpSuspension&) = delete;
    CMessagePumpSuspension& operator=(const CMessagePumpSuspension&) = delete;
};
