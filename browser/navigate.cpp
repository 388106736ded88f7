#include "browser/navigate.h"

#include "browser/browserprefs.h"

#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/download.h"
#include "browser/helperspage.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/httpcatch.h"
#include "browser/macropage.h"
#include "browser/retrievers.h"
#include "browser/searchdlgs.h"
#include "browser/toollinks.h"
#include "common/trace.h"
#include "common/url.h"
#include "browser/virusscan.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/contentfilter.h"
#include "core/login.h"
#include "core/mainfrm.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "html/elements.h"
#include "html/htmlparser.h"
#include "scene/clickaction.h"
#include "scene/monitordlgs.h"
#include "scene/monitors.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

#include <string_view>

namespace {

// The recipients as the URL reads them, the very text the content filter
// judged.
void OpenMailLink(const URL& url) { MailLinkTool().ComposeMailTo(url.m_host.GetText()); }

// The group joins the open news window; with none open, the user first
// picks the monitor to open it in.
void OpenNewsLink(const URL& url)
{
    // The dialog runs the event loop: the group is the link's own copy.
    const CString strGroup = url.m_host.GetText();
    if (NewsLinkTool().AddNewsGroup(strGroup) != INewsLinkTool::NoNewsWindow)
        return;
    // Over the window whose link it was: the browser's, or the main window
    // showing a page of its own.
    CSelectMonitorDlg dlg(CWnd::GetActiveWindow());
    if (dlg.DoModal() != IDOK || dlg.m_nMonitor < 1)
        return;
    OpenNewsMonitor(-dlg.m_nMonitor);
    if (NewsLinkTool().AddNewsGroup(strGroup) == INewsLinkTool::NoNewsWindow)
        AfxMessageBox(IDS_NO_NEWS_MONITOR);
}

void OpenTelnetLink(const URL& url, const CString& text)
{
    TraceFormat("Here we can call TELNET with %s\r\n", text);
    // The host and port the content filter judged; a user name before "@"
    // is no part of the host, and no port given is 23.
    TelnetLinkTool().OpenTelnetLink(url.m_host.GetText(), url.m_nPort ? int(url.m_nPort) : 23);
}

void OpenFtpLink(const URL& url, const CString& text)
{
    TraceFormat("Here we call FTP with %s\r\n", text);
    FtpLinkTool().OpenFtpLink(url.m_host.GetText(), url.m_nPort ? int(url.m_nPort) : 21, "");
}

// A link a page marks for the FTP window: its site opens there in the
// link's folder, and the browser stays on its page.
void OpenFtpLinkOfPage(const CString& strHref)
{
    URL url(strHref, GetEmptyURL());
    // The folder is a name on the server: its escapes are decoded, and one
    // that would hold a line break goes nowhere.
    if (!url.IsSendable() || !url.DecodePath())
        return;
    FtpLinkTool().OpenFtpLink(url.m_host.GetText(), url.m_nPort ? int(url.m_nPort) : 21, url.m_path.GetText());
}

// A page still held in memory is shown again as it was left, without the
// network, at its old scroll position: going back and forth and revisits.
// A form sent anew always reaches its server; moving back to its answer
// does not send it again. A move through the history resets the forms.
BOOL ShowCachedPage(const URL& url, int nFlags)
{
    if (!IsCachingEnabled())
        return FALSE;
    if (!(nFlags & kNavHistoryMove) && url.GetMethodIndex() == METHOD_POST)
        return FALSE;
    CHtmlDocument* pDocument = GetCurrentBrowserDocument();
    // The page shown asked for again is fetched again (through the disk
    // cache's check): a copy kept from before it would be older.
    const int nSlot = pDocument && !pDocument->GetURL().IsSameRequest(url) ? FindCachedPage(url) : 0;
    if (!nSlot)
        return FALSE;
    TraceFormat("DispatchURL: %s from the page cache\r\n", url.GetText());
    // A page still loading, or one not to be kept, makes way; a finished
    // one takes the shown page's place in the cache.
    if (pDocument->CancelTasks() > 0 || (pDocument->GetPageFlags() & PAGE_NOTSHOWN))
        RestoreCachedPage(nSlot, pDocument);
    else
        ExchangeCachedPage(nSlot, pDocument);
    SetCurrentURL(&pDocument->GetPageState().m_url);
    if (nFlags & kNavHistoryMove)
        for (Element* p : pDocument->GetElementList())
            if (p->GetType() == TAG_FORM)
                static_cast<Element_FORM*>(p)->ResetControls();
    IHtmlPageView* pView = pDocument->GetPageView();
    const CPoint pt = pView ? pView->GetScrollPosition() : CPoint();
    pDocument->UpdateViews(FALSE, FALSE, nullptr);
    if (pView) {
        pView->SetScrollPosition(pt.x, pt.y);
        pView->InvalidateView();
    }
    return TRUE;
}

}  // namespace

// Until the tool's layer registers, its window is not in this version.

int CBrowserNavigator::RetrieveAndShowDocument(LPCTSTR pszText, int nFlags, int bAddToHistory)
{
    std::string_view text = pszText ? pszText : "";
    TraceFormat("RetrieveAndShowDocument(\"%s\")\r\n", pszText ? pszText : "");
    if (!text.empty() && text[0] == '#') {
        // A jump within the page shown: nothing is retrieved.
        CurrentURL().m_fragment = CSharedString(pszText + 1);
        return 2;
    }
    if (StartsWithNoCase1252(text, "velnaro:"))
        return g_pApp ? g_pApp->ShowInternalPage(pszText) : 0;
    // A link on a page reached by a form is fetched with GET.
    URL url = CurrentURL();
    url.m_method = CSharedString("GET");
    url.ResolveAgainstCurrent(pszText);
    return DispatchURL(url, nFlags, bAddToHistory);
}

int CBrowserNavigator::DispatchURL(const URL& url, int nFlags, int bAddToHistory)
{
    // The address never holds what a POST sends.
    const CString text = url.GetText();
    const CString& shown = text;
    if (ContentFilter().IsURLCensored(url, 0) == 1) {
        AfxMessageBox(FormatDocumentRefusal(shown));
        return 0;
    }
    // A line break or NUL in an address never reaches a server or a tool;
    // a port that is none is told, as wherever a port is typed.
    if (!url.IsSendable()) {
        TraceFormat("DispatchURL: refused %s\r\n", text);
        if (!url.m_badPort.IsEmpty())
            AfxMessageBox(PortRefusalText(url.m_badPort.GetText()), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The address box names the page shown: an address handed to another
    // tool (mail, news, Telnet, the FTP window) leaves the page and its
    // address as they are.
    if (ShowCachedPage(url, nFlags)) {
        SetBrowserLocationText(shown);
        if (bAddToHistory)
            AddToHistory(url);
        return 1;
    }
    if (TBrowserCatch* pCatch = NewRetriever(url)) {
        SetBrowserLocationText(shown);
        if (bAddToHistory)
            AddToHistory(url);
        StartBrowserAnimation();
        pCatch->m_dwFlags |= CATCH_TOPLEVEL;
        if (bAddToHistory)
            pCatch->m_dwFlags |= CATCH_VISIT;
        if (nFlags & kNavFromPage)
            pCatch->m_strReferer = MakeRefererText(CurrentURL());
        pCatch->Start(url);
        return 1;
    }
    switch (url.m_nScheme) {
    case SCHEME_FTP: OpenFtpLink(url, text); break;
    case SCHEME_MAILTO: OpenMailLink(url); break;
    case SCHEME_NEWS: OpenNewsLink(url); break;
    case SCHEME_TELNET: OpenTelnetLink(url, text); break;
    default: break;
    }
    return 0;
}

void CBrowserNavigator::OpenURL(LPCTSTR pszText)
{
    // A typed internal address is the program's own page, as from a link
    // or a menu: no host name to complete.
    CString strTyped = pszText ? pszText : "";
    strTyped.TrimLeft();
    strTyped.TrimRight();
    if (StartsWithNoCase1252(strTyped.view(), "velnaro:")) {
        if (g_pApp)
            g_pApp->ShowInternalPage(strTyped);
        return;
    }
    URL url;
    url.CompleteFromInput(pszText);
    DispatchURL(url, 1, 1);
}

CBrowserNavigator& BrowserNavigator()
{
    static CBrowserNavigator s_navigator;
    return s_navigator;
}

void SubmitInBackground(LPCTSTR pszText)
{
    URL url;
    url.ResolveAgainstCurrent(pszText);
    if (url.m_nScheme != SCHEME_HTTP || !url.IsSendable())
        return;
    auto* pDocument = new CHiddenHtmlDocument;
    pDocument->SetPageFlags(PAGE_HIDDEN | PAGE_BACKGROUNDSUBMIT);
    // Straight to the server: every submission must reach it.
    auto* pCatch = new TBrowserHttpCatch;
    pCatch->BindDocument(pDocument);
    pCatch->m_dwFlags |= CATCH_TOPLEVEL;
    pCatch->Start(url);
}

namespace {
// What the application core asks of the browser so far: typed addresses and
// background submissions.
class CNavigationServices : public IBrowserServices {
public:
    void OpenURL(LPCTSTR pszText) override { BrowserNavigator().OpenURL(pszText); }
    void ShowHomePage() override
    {
        if (g_pApp)
            BrowserNavigator().RetrieveAndShowDocument(g_pApp->GetUserPreferences()->m_browser.m_strHomePage, 1, 1);
    }
    // The page becomes the browser's as one block of received text.
    void ShowHtmlPage(LPCTSTR pszAddress, LPCTSTR pszPage) override
    {
        CFrameWnd* pFrame = g_pApp ? g_pApp->OpenBrowserWindow() : nullptr;
        if (!pFrame)
            return;
        CHtmlDocument* pDocument = GetBrowserDocument(URL(pszAddress, GetEmptyURL()));
        pDocument->CancelTasks();
        CHtmlParser parser(pDocument);
        parser.Begin();
        parser.ProcessString(pszPage ? pszPage : "");
        parser.End();
        SetBrowserLocationText(pszAddress);
        pDocument->UpdateViews(TRUE, TRUE, nullptr);
        // The page is parsed: the status says so, or the busy animation
        // does once what the page loads besides has come.
        if (CountThreadTasks(pDocument->GetLoadNumber()) > 0)
            StartBrowserAnimation();
        else
            pDocument->SetStatusText("Document Finished");
        pFrame->ActivateFrame(-1);
    }
    // The main window's browser view (a URL scene) shows the address; its
    // links then lead on in it while no browser window is open.
    void BrowseInMainFrame(CMainFrame* pFrame, LPCTSTR lpszAddress) override
    {
        auto* pDocument = pFrame ? dynamic_cast<CHtmlDocument*>(pFrame->GetActiveDocument()) : nullptr;
        if (!pDocument)
            return;
        SetMainFrameDocument(pDocument);
        CNavigationTarget target(pDocument);
        BrowserNavigator().RetrieveAndShowDocument(lpszAddress, 1, 1);
    }
    int ShowHistoryEntry(int nStep) override { return ::ShowHistoryEntry(nStep); }
    void LoadCacheIndex() override { ::LoadCacheIndex(); }
    void SaveCacheIndex() override { ::SaveCacheIndex(); }
    void SaveHistory() override
    {
        if (g_pApp && !g_pApp->GetUserDirectory().IsEmpty())
            ::SaveHistory(g_pApp->GetUserDirectory() + kHistoryFileName);
    }
    void SubmitInBackground(LPCTSTR pszText) override { ::SubmitInBackground(pszText); }
    int DoInternetSearch(CWnd* pParent, int nKind, CString& rText) override
    {
        return ::DoInternetSearch(rText, pParent, nKind);
    }
    void DoReferenceSearch(CWnd* pParent, int nKind, LPCTSTR pszText) override
    {
        ::DoReferenceSearch(pParent, nKind != 0, pszText);
    }
    int ScanForViruses(LPCTSTR pszPath, HWND hNotify, UINT nNotifyMsg) override
    {
        return ::ScanForViruses(pszPath, PostWhenChecked(hNotify, nNotifyMsg));
    }
    int ScanFilesForViruses(const std::vector<CString>& files, HWND hNotify, UINT nNotifyMsg) override
    {
        return ::ScanFilesForViruses(files, PostWhenChecked(hNotify, nNotifyMsg));
    }

private:
    static VirusCheckDone PostWhenChecked(HWND hNotify, UINT nNotifyMsg)
    {
        return [hNotify, nNotifyMsg] {
            if (hNotify)
                PostMessage(hNotify, nNotifyMsg, 0, 0);
        };
    }
};

// The pages' links and image maps.
class CLinkNavigator : public IPageNavigator {
public:
    int RetrieveAndShowDocument(LPCTSTR pszText, int nFlags, int bAddToHistory) override
    {
        return BrowserNavigator().RetrieveAndShowDocument(pszText, nFlags, bAddToHistory);
    }
};
}  // namespace

namespace {
// Links are resolved against the page they are on as it is parsed.
CString ResolveAgainstPage(const CString& strHref)
{
    URL url;
    url.ResolveAgainstCurrent(strHref);
    return url.GetText();
}
}  // namespace

namespace {
// A form goes to its action resolved against the current address, with its
// method as written and its data. An empty action (an index page's search
// field) means the page itself, not the root its empty path would give.
void SubmitForm(const CString* pAction, const CString* pMethod, const CString& strData, BOOL bAddToHistory)
{
    // A form without a method is a GET, also on a page a POST brought.
    URL url = CurrentURL();
    url.m_method = CSharedString("GET");
    if (pAction && pAction->IsEmpty()) {
        url.m_query = CSharedString();
        url.m_fragment = CSharedString();
    } else if (pAction) {
        url.Resolve(*pAction, CurrentURL());
    }
    if (pMethod)
        url.m_method = CSharedString(pMethod->c_str());
    // Only this form's fields: never what a form posted for the page shown.
    url.m_formData = CSharedString(strData.c_str());
    BrowserNavigator().DispatchURL(url, kNavFromPage, bAddToHistory);
}
}  // namespace

namespace {
// The pages' links and forms.
class CPageLinks : public IPageLinks {
public:
    CString ResolveAddress(const CString& strHref) override { return ResolveAgainstPage(strHref); }
    void OpenFtpLink(const CString& strHref) override { OpenFtpLinkOfPage(strHref); }
    BOOL IsVisited(const CString& strAddress) override { return IsVisitedAddress(strAddress); }
    void SubmitForm(const CString* pAction, const CString* pMethod, const CString& strData, BOOL bAddToHistory) override
    {
        ::SubmitForm(pAction, pMethod, strData, bAddToHistory);
    }
};
}  // namespace

void RegisterBrowserNavigation()
{
    static CPageLinks s_links;
    RegisterPageLinks(&s_links);
    static CLinkNavigator s_navigator;
    RegisterPageNavigator(&s_navigator);
    static CNavigationServices s_services;
    RegisterBrowserServices(&s_services);
}
