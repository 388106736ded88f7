// Work that would hold the user-interface thread (a large file's final sync
// to the disk) done on a thread of its own; that it is over is told on the
// user-interface thread, at a later turn of the event loop. And work whose
// caller needs its result at once, done on a thread of its own while the
// caller waits with the window repainting.
#pragma once
#include "platform/base/wintypes.h"
#include <functional>
#include <memory>

class CBackgroundWork {
public:
    CBackgroundWork();
    // Waits for work still running; its end is then never told.
    ~CBackgroundWork();
    CBackgroundWork(const CBackgroundWork&) = delete;
    CBackgroundWork& operator=(const CBackgroundWork&) = delete;

    // Runs work on its own thread, then done on the user-interface thread.
    // Work already running is waited for first, and its end is not told.
    // FALSE, with nothing started, when no application runs or no thread
    // can start: the caller then does the work itself.
    BOOL Start(std::function<void()> work, std::function<void()> done);
    // Started and its end not yet told.
    BOOL IsRunning() const;
    // Waits for the work, and forgets its end.
    void Cancel();

    struct Shared;

private:
    struct Runner;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Runner> m_pRunner;
};

// Runs the work on a thread of its own and returns when it has ended,
// throwing what it threw. Meanwhile the window system's events are served
// (windows repaint, the event loop turns) but neither the user's input nor
// the program's queued messages and timers: those wait until the work is
// done, so nothing the work relies on changes under it, as if the caller had
// done the work itself under the wait cursor. Without a running application
// (or a thread to be had) the work runs in the caller.
void RunWhileRepainting(const std::function<void()>& work);
