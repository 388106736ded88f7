// Waits until every retrieval catcher has ended, running the task queue as
// the application's idle time would; false when the bound ran out.
#pragma once
#include "browser/catch.h"
#include "browser/navigate.h"
#include "net/asynctask.h"
#include "support/pump.h"

#include <string>

inline bool WaitForCatchers(int boundMs = 15000)
{
    return RunEventsUntil(
        [] {
            PollNextTask();
            return TBrowserCatch::GetLiveCount() == 0;
        },
        boundMs);
}

// Opens the address as the user's navigation does (into the history) and
// waits for its retrievals.
inline bool ShowPageAndWait(const std::string& address)
{
    GetBrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
    return WaitForCatchers();
}
