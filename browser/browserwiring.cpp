/*
 * Connects the browser's parts to the interfaces through which other code reaches them. A page
 * calls IPageServices, and the one implementation here forwards each call to the function or
 * navigator that does the work, adding no state or logic of its own. RegisterBrowserLayer hands
 * that object over and then lets each part register itself, ending with the cache and history used
 * at login.
 */
#include "browser/browserwiring.h"

#include "browser/browserprefs.h"
#include "browser/diskcache.h"
#include "browser/download.h"
#include "browser/helperspage.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/imageload.h"
#include "browser/macropage.h"
#include "browser/macrotools.h"
#include "browser/navigate.h"
#include "browser/searchdlgs.h"
#include "core/login.h"

namespace {

// The parts a page reaches: each one's own functions.
class CBrowserPageServices : public IPageServices {
public:
    // The macro machine gets the document together with its element list; both are passed by the
    // caller and nothing is kept here.
    void StartMacroMachine(CHtmlDocument* pDocument, CElementList& elements) override
    {
        CreateMacroMachineForPage(pDocument, elements);
    }
    void SetPageTitle(const CString& strAddress, const CString& strTitle) override
    {
        SetHistoryTitle(strAddress, strTitle);
    }
    // The leading :: is needed in the methods that share a name with the function they call.
    // Without it the name would resolve to the method itself and recurse without end.
    BOOL LookupCacheFile(const URL& url, CString& strPath) override { return ::LookupCacheFile(url, strPath); }
    void StartImageLoading(CHtmlDocument* pDocument) override { ::StartImageLoading(pDocument); }
    BOOL GetCachedImage(Element_IMG* pElement, CHtmlDocument* pDocument) override
    {
        return ::GetCachedImage(pElement, pDocument);
    }
    BOOL FetchImage(Element_IMG* pElement, CHtmlDocument* pDocument) override { return GetImage(pElement, pDocument); }
    void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType) override
    {
        ::StartDownload(url, nKind, pType);
    }
    CParser* ContinueAsDownload(TBrowserCatch* pCatch, const URL& url, int nKind, const CMimeTypeInfo* pType,
                                int nHeld) override
    {
        return ::ContinueAsDownload(pCatch, url, nKind, pType, nHeld);
    }
    // Navigation goes through the object BrowserNavigator() returns, asked for on each call
    // instead of being stored; the result is handed back unchanged.
    int RetrieveAndShowDocument(LPCTSTR pszText, int nFlags, int bAddToHistory) override
    {
        return BrowserNavigator().RetrieveAndShowDocument(pszText, nFlags, bAddToHistory);
    }
    int DispatchURL(const URL& url, int nFlags, int bAddToHistory) override
    {
        return BrowserNavigator().DispatchURL(url, nFlags, bAddToHistory);
    }
};

}  // namespace

void RegisterBrowserLayer()
{
    // Static because only its address is registered: the object has to outlive this function, as
    // does the macro tools object below.
    static CBrowserPageServices s_pages;
    RegisterPageServices(&s_pages);
    RegisterBrowserNavigation();
    RegisterDiskCache();
    RegisterBrowserHistory();
    RegisterBrowserFrame();
    RegisterSearchCommands();
    RegisterDownloads();
    RegisterHelpersPage();
    static CBrowserMacroTools s_macros;
    RegisterMacroTools(&s_macros);
    RegisterBrowserPreferencePage();
    // Passes the addresses of what LoginCache() and LoginHistory() return, so those must be
    // lasting objects and not temporaries.
    RegisterUserCache(&LoginCache());
    RegisterUserHistory(&LoginHistory());
}
