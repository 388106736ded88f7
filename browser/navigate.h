// Every request to show an address goes through the navigation entry
// (links, the address box, menus, the scene, mail, news, history moves,
// redirects), which handles jumps within the page and the internal pages,
// and the dispatcher, which applies the content filter and then shows the
// address or hands it to the tool that serves its scheme.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class URL;

class CBrowserNavigator {
public:
    // 2 for a jump within the page ("#name"), the internal page's result
    // for "velnaro:" addresses, else the dispatcher's.
    int RetrieveAndShowDocument(LPCTSTR pszText, int nFlags, int bAddToHistory);
    // 1 when the page is shown or its retrieval started, else 0 (refused,
    // handed to another tool, or nothing to show it with).
    int DispatchURL(const URL& url, int nFlags, int bAddToHistory);
    // What other windows open: typed text completed, the visit recorded.
    void OpenURL(LPCTSTR pszText);
};

CBrowserNavigator& BrowserNavigator();

// Fetches a web address into a hidden document that goes with its retrieval:
// nothing is shown, no error is reported and the disk cache is not asked.
void SubmitInBackground(LPCTSTR pszText);

// Hooks the navigation into the layers below at start-up.
void RegisterBrowserNavigation();
