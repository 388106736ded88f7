// Waits until every retrieval catcher has ended, running the task queue as
// the application's idle time would; false when the bound ran out.
#pragma once
#include "browser/catch.h"
#include "net/asynctask.h"
#include "support/pump.h"

inline bool WaitForCatchers(int boundMs = 15000)
{
    return RunEventsUntil([] {
        PollNextTask();
        return TBrowserCatch::GetLiveCount() == 0;
    }, boundMs);
}
