// Waits for the browser's retrievals, running the task queue as the
// application's idle time would; false when the bound ran out.
#pragma once
#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/navigate.h"
#include "net/asynctask.h"
#include "support/pump.h"

#include <string>

// Until every retrieval catcher has ended.
inline bool WaitForCatchers(int boundMs = 15000)
{
    return RunEventsUntil(
        [] {
            PollNextTask();
            return TBrowserCatch::GetLiveCount() == 0;
        },
        boundMs);
}

// Until the browser document's page is whole. No live catcher is not
// enough: the page's images are asked for by a task of the queue at later
// turns, a few at a time, so the wait also lasts while the document still
// has a task queued.
inline bool WaitForPage(int boundMs = 15000)
{
    return RunEventsUntil(
        [] {
            PollNextTask();
            CHtmlDocument* pDocument = GetCurrentBrowserDocument();
            return TBrowserCatch::GetLiveCount() == 0 && (!pDocument || CountDocumentSinks(pDocument) == 0);
        },
        boundMs);
}

// Opens the address as the user's navigation does (into the history) and
// waits until its page is whole.
inline bool ShowPageAndWait(const std::string& address, int boundMs = 15000)
{
    BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
    return WaitForPage(boundMs);
}
