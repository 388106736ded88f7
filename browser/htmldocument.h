// The browser document: one page while it is fetched, parsed, laid out and
// shown. It drives its view as elements arrive and keeps nine recently shown
// pages in memory so that going back and forth does not fetch them again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/url.h"
#include "common/sharedstring.h"
#include "html/elements.h"
#include "html/htmlpage.h"
#include "net/asynctask.h"
#include "platform/draw/dc.h"
#include "platform/ui/doc.h"
#include "scene/imageelement.h"

class CBrowserStyleInfo;
class CDIB;
class CMimeTypeInfo;
class CParser;
class TBrowserCatch;
class Element_IMG;
class CPageLayoutTask;
struct CLayoutBudget;

// Page flags.
enum : DWORD {
    PAGE_FORMDATA = 0x02,
    PAGE_NOTSHOWN = 0x10,
    PAGE_KEEPPREVIOUS = 0x20,
    PAGE_HIDDEN = 0x40,
    PAGE_STOPPED = 0x80,
    PAGE_IMAGETASK = 0x100,
    PAGE_BACKGROUNDSUBMIT = 0x200,
    PAGE_MACRO = 0x400,
    // Not all of the page came (the server went silent or closed before the
    // length it announced, the user stopped it, it was cut at its bound):
    // what arrived is shown, but never again in place of the page.
    PAGE_CUT = 0x800,
    // The content filter refused the page (its label, or its host's address
    // after the look-up): it is no visit, and the page shown before stays
    // with its address.
    PAGE_REFUSED = 0x1000,
};

// Everything that describes the page being shown; exchanged as a whole with
// the page cache.
class CPageState {
public:
    CPageState() = default;
    CPageState(const CPageState&) = delete;
    CPageState& operator=(const CPageState&) = delete;

    // Deletes the elements and the background; everything back to empty.
    void Clear();
    // Exchanges everything but the saved scroll position.
    void Swap(CPageState& other);

    DWORD m_dwFlags = 0;
    CElementList m_elements;
    std::vector<Element_IMG*> m_images;  // not owned
    std::vector<Element*> m_controls;    // not owned
    CString m_strURL;
    std::unique_ptr<Element_IMG> m_pBackground;
    COLORREF m_crBackground = COLORREF(-1);
    COLORREF m_crText = COLORREF(-1);
    COLORREF m_crLink = COLORREF(-1);
    COLORREF m_crVisitedLink = COLORREF(-1);
    COLORREF m_crActiveLink = COLORREF(-1);
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    URL m_url;
    // The received text as the source view shows it (NUL bytes as blanks,
    // every line break as CR LF), made so block by block as it arrives.
    std::string m_source;
    // The source's last block ended in CR: a LF starting the next is its pair.
    BOOL m_bSourceEndsInCR = FALSE;
};

// The nine fonts of a page, from the browser settings.
class CHtmlStyleTable {
public:
    // Without settings the fixed defaults are used.
    explicit CHtmlStyleTable(const CBrowserStyleInfo* pStyles);
    CHtmlStyleTable(const CHtmlStyleTable&) = delete;
    CHtmlStyleTable& operator=(const CHtmlStyleTable&) = delete;

    // Font sizes are kept in points; pages are laid out at 96 pixels per
    // inch.
    static LONG PointsToPixels(LONG nPoints);

    const CHtmlFontTable& GetTable() const { return m_table; }
    CFont* GetFont(int n) { return &m_fonts[n]; }

private:
    CFont m_fonts[kFontTableSize];
    CHtmlFontTable m_table;
};

// The image rendering of the browser settings takes effect for the pages
// parsed from now on: none shows every image as its placeholder and fetches
// none; the others choose how decoders bring colours to a palette display.
void ApplyImageRendering(LONG nMode);

// One turn of laying out a page, as it arrives or again: at least nLayouts
// element layouts (a short page is laid out in one go), then until dwMs
// milliseconds have passed; then the user's input and the window's painting
// come first. Without the time a turn's size does not depend on the
// machine's speed. Gives the turn that was set.
struct CPageLayoutTurn {
    long long nLayouts = 300;
    DWORD dwMs = 8;
};
CPageLayoutTurn SetPageLayoutTurn(CPageLayoutTurn turn);

// The view side the document drives; the browser view registers itself.
class IHtmlPageView {
public:
    virtual ~IHtmlPageView() = default;
    // Starts a layout pass over the page.
    virtual void ResetLayout(BOOL bErase) = 0;
    // Lays out (and draws) elements nFrom..nTo-1; pElement is redrawn alone
    // at the end.
    virtual void LayoutRange(int nFrom, int nTo, BOOL bDraw, Element* pElement) = 0;
    // The same as far as the budget allows; the element the next call goes
    // on from (nTo when the range is done).
    virtual int LayoutSome(int nFrom, int nTo, CLayoutBudget& budget);
    // Asks for the document's ContinueLayout at the view's next turn.
    virtual void RequestLayoutTurn() {}
    // Whether a layout of the whole page may run in turns (a window shows
    // it, and no printout has the layout).
    virtual BOOL CanLayOutInTurns() const { return FALSE; }
    // While the page is laid out again, the scroll extent stays at least
    // what it was, so that the reader's place is still there.
    virtual void KeepScrollExtent(BOOL /*bKeep*/) {}
    // Whether what the window shows (the place kept, or the address's
    // fragment) is laid out.
    virtual BOOL IsViewLaidOut() { return TRUE; }
    // Scroll sizes, the jump to the address's fragment, the window title.
    virtual void AfterLayout(Element* pElement) = 0;
    virtual CPoint GetScrollPosition() const = 0;
    virtual void SetScrollPosition(int x, int y) = 0;
    virtual void RedrawElement(Element* pElement) = 0;
    virtual void InvalidateView() = 0;
    virtual void SetStatusText(LPCTSTR /*pszText*/) {}
    virtual void SetProgress(int64_t /*nExpected*/, int64_t /*nReceived*/) {}
    // The child windows of form controls of a page that is put away.
    virtual void HideControl(Element* /*pControl*/) {}
    // The window form controls are made in; none when the view has no
    // window.
    virtual CWnd* GetControlParent() { return nullptr; }
};

// What the browser's documents add to the class library's document.
class CWebDocument : public CDocument {
public:
    virtual void OnParseBegin() {}
    virtual void Process(int, BOOL) {}
    virtual void OnParseComplete() {}
    virtual void SetStatusText(LPCTSTR) {}
};

class CHtmlDocument : public CWebDocument, public IHtmlDocument, public IImageDocument, public ITaskDocument {
    DECLARE_DYNCREATE(CHtmlDocument)
public:
    CHtmlDocument();
    ~CHtmlDocument() override;

    // IHtmlDocument
    CElementList& GetElementList() override { return m_page.m_elements; }
    const CHtmlFontTable& GetFontTable() override { return m_pStyles->GetTable(); }
    void OnParseBegin() override;
    void Process(int nElements, BOOL bTableOpen) override;
    void OnParseComplete() override;
    void AppendSourceText(const char* pText, int nLength) override;
    void SetResponseHeader(CHeader* pHeader) override;
    std::string GetResponseContentType() const override;
    // The filter refused the page: marked so, and its retrievals end.
    void RefusePage() override;
    // Only the mark, for a retrieval the filter ended itself.
    void MarkPageRefused();
    void MarkMacroPage() override { m_page.m_dwFlags |= PAGE_MACRO; }
    void SetBodyColors(Element_BODY* pBody) override;
    void AddImage(Element_IMG* pElement) override { m_page.m_images.push_back(pElement); }
    void GetCachedImage(Element_IMG* pElement) override;
    void AddFormControl(Element* pElement) override { m_page.m_controls.push_back(pElement); }
    CWnd* GetControlParent() override { return m_pView ? m_pView->GetControlParent() : nullptr; }
    void AdoptBackground(Element_IMG* pElement) override;
    IImageDocument* GetImageDocument() override { return this; }

    // IImageDocument, ITaskDocument
    LONG GetLoadNumber() const override { return m_nThreadID; }
    BOOL DeletesWithLastTask() const override { return (m_page.m_dwFlags & PAGE_HIDDEN) != 0; }
    BOOL HasFinishedLoading() const override;
    void OnImageLoaded(CImageElement* pElement) override;
    void OnImageEnded(CImageElement* pElement) override;
    void SetBackground(CImageElement* pElement) override;
    void RepaintImageRows(CImageElement* pElement, int nFirst, int nCount) override;

    // CDocument
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR pszPath) override;
    BOOL OnSaveDocument(LPCTSTR pszPath) override;

    void SetStatusText(LPCTSTR pszText) override;
    // Why the load ended without its page, shown now and kept for the
    // status line when the load is over (instead of "Document Finished").
    void SetFinishedText(LPCTSTR pszText);
    // What the status line says when the load is over; forgotten then.
    CString TakeFinishedText();
    virtual void SwapPageState(CPageState& state);
    virtual void UpdateViews(BOOL bDraw, BOOL bErase, Element* pElement);
    // The same in the program's turns: the part of the page in view at
    // once, the rest while the user is served; the page stays loaded. A
    // call while one runs starts it over.
    void RelayoutInTurns(BOOL bErase, Element* pElement);

    void SetPageView(IHtmlPageView* pView) { m_pView = pView; }
    IHtmlPageView* GetPageView() const { return m_pView; }
    void RedrawElement(Element* pElement);
    void InvalidateView();

    void SetURL(const URL& url);
    const URL& GetURL() const override { return m_page.m_url; }
    // The page's address, as the address box, the caption and the history
    // show it (never what a POST sent); empty with no page.
    const CString& GetURLText() const { return m_page.m_strURL; }
    CString GetPageTitle() const;
    COLORREF GetTextColor() const;
    COLORREF GetLinkColor() const;
    COLORREF GetVisitedLinkColor() const;
    COLORREF GetActiveLinkColor() const;
    COLORREF GetBackgroundColor() const;
    CDIB* GetBackgroundImage() const;
    // Mode 1 the received text; others each element's export in that mode.
    void GetText(int nMode, std::string& out);
    const std::string& GetSourceText() const { return m_page.m_source; }
    Element_IMG* GetImage(int n) const { return m_page.m_images[size_t(n)]; }
    int GetImageCount() const { return int(m_page.m_images.size()); }

    // The page's bytes and those its retrievals announce (a peer's numbers:
    // 64-bit, negative ones count nothing).
    void AddReceivedBytes(int64_t n);
    void AddExpectedBytes(int64_t n);
    void ResetProgress();
    int StopLoading();
    int CancelTasks();

    void ResetFind() { m_nFindElement = m_nFindOffset = 0; }
    // TRUE when found; at the end the user is told and the search starts
    // over next time.
    BOOL FindText(LPCTSTR pszText, BOOL bContinue, BOOL bMatchCase, BOOL bWholeWord);
    // The length of the path of a local copy of the address (the page's own
    // without one): its disk-cache file, or the file of a "file" address.
    int GetLocalCopyPath(CString& strPath, LPCTSTR pszAddress = nullptr) const;

    DWORD GetPageFlags() const { return m_page.m_dwFlags; }
    void SetPageFlags(DWORD dw) { m_page.m_dwFlags |= dw; }
    int GetLaidOutCount() const { return m_nLaidOut; }
    // Lays out what was parsed and not laid out yet, as far as one turn of
    // the program allows (the rest waits for the next turn), and finishes
    // the page once all of it is laid out after its end was parsed. TRUE
    // when nothing is left to do.
    BOOL ContinueLayout();
    // Drops what waits to be laid out (the page goes), or lays it all out
    // and finishes the page at once (bLayOut).
    void SettleLayout(BOOL bLayOut);
    int64_t GetReceivedBytes() const { return m_nReceived; }
    int64_t GetExpectedBytes() const { return m_nExpected; }
    CPageState& GetPageState() { return m_page; }

protected:
    // Made when a parsed page holds the macro tag; the macro machine
    // registers this at start-up.
    void CreateMacroMachine();
    // Releases the tables that count the image's chain as waiting; TRUE
    // when there were any.
    BOOL ReleasePendingTables(Element_IMG* pElement);

    std::unique_ptr<CHtmlStyleTable> m_pStyles;
    CPageState m_page;
    int m_nThreadID = 0;
    CHeader* m_pHeader = nullptr;  // deleted through the header disposer
    // What the view still has to lay out: the lines up to each point where
    // no table is open, in turn; and what the parse's end left to do once
    // they are laid out.
    void FinishParse();
    void ResetLayoutState();
    int m_nLaidOut = 0;
    int m_nLayoutPos = 0;
    std::vector<int> m_layoutEnds;
    size_t m_nNextEnd = 0;
    BOOL m_bFinishPending = FALSE;
    CPageLayoutTask* m_pLayoutTask = nullptr;
    friend class CPageLayoutTask;
    // A layout of the whole page again: the elements it covers (0 for
    // none), the element it was for, and whether the part in view is still
    // to be laid out.
    void EndRelayout();
    int m_nRelayoutEnd = 0;
    Element* m_pRelayoutElement = nullptr;
    BOOL m_bCoverView = FALSE;
    int64_t m_nReceived = 0;
    int64_t m_nExpected = 0;
    int m_nFindElement = 0;
    int m_nFindOffset = 0;
    IHtmlPageView* m_pView = nullptr;
    CString m_strFinishedText;
};

// A document that receives a page nobody sees (a background submission).
class CHiddenHtmlDocument : public CHtmlDocument {
public:
    void OnParseBegin() override {}
    void Process(int, BOOL) override {}
    void OnParseComplete() override {}
};

// Navigation flags: a move through the history (Next, Previous), and a link
// or form followed from the page shown (links pass 3, forms 2; the scene and
// menus 1, which changes nothing): its request names that page as the
// Referer.
constexpr int kNavHistoryMove = 4;
constexpr int kNavFromPage = 2;

// What a page asks of the browser's parts that are built on the document:
// the macro machine, the history, the disk cache, the image loading, the
// downloads and the navigation. The browser's registration gives them at start-up;
// without them a page is shown as parsed: no commands run, no title is kept,
// nothing comes from the cache, no image is loaded, nothing is downloaded or
// dispatched.
class IPageServices {
public:
    virtual ~IPageServices() = default;
    // Starts the macro commands of a parsed page.
    virtual void StartMacroMachine(CHtmlDocument* /*pDocument*/, CElementList& /*elements*/) {}
    // Where a page's title goes in the history.
    virtual void SetPageTitle(const CString& /*strAddress*/, const CString& /*strTitle*/) {}
    // The disk cache's file for an address; FALSE when it has none.
    virtual BOOL LookupCacheFile(const URL& /*url*/, CString& /*strPath*/) { return FALSE; }
    // Starts loading the page's images.
    virtual void StartImageLoading(CHtmlDocument* /*pDocument*/) {}
    // Shows an image from what is already here (the cache, a file); FALSE
    // when it must be fetched.
    virtual BOOL GetCachedImage(Element_IMG* /*pElement*/, CHtmlDocument* /*pDocument*/) { return FALSE; }
    // Starts the retrieval of an inline image (again, after a redirect or
    // a newer copy); FALSE when none was started.
    virtual BOOL FetchImage(Element_IMG* /*pElement*/, CHtmlDocument* /*pDocument*/) { return FALSE; }
    // Starts a separate retrieval of an address into a file (downloads, and
    // sounds saved and then played): nKind 0 for a download, 8 for a sound.
    virtual void StartDownload(const URL& /*url*/, int /*nKind*/, const CMimeTypeInfo* /*pType*/) {}
    // The same file made of the rest of the catcher's own retrieval, which
    // holds nHeld bytes of it (the answer to a posted form, never sent
    // twice): the sink that writes it, the catcher bound to the download;
    // null when no file is written.
    virtual CParser* ContinueAsDownload(TBrowserCatch* /*pCatch*/, const URL& /*url*/, int /*nKind*/,
                                        const CMimeTypeInfo* /*pType*/, int /*nHeld*/)
    {
        return nullptr;
    }
    // The navigation: typed or given text (jumps within the page, internal
    // pages, then the dispatcher), and a parsed address that is shown or
    // handed to its tool; as CBrowserNavigator answers.
    virtual int RetrieveAndShowDocument(LPCTSTR /*pszText*/, int /*nFlags*/, int /*bAddToHistory*/) { return 0; }
    virtual int DispatchURL(const URL& /*url*/, int /*nFlags*/, int /*bAddToHistory*/) { return 0; }
};
// The registered services, or the defaults. Null puts the defaults back.
IPageServices& PageServices();
void RegisterPageServices(IPageServices* pServices);

// The browser window's address box; the browser frame registers it while it
// exists. Without one the text goes nowhere.
class IBrowserLocation {
public:
    virtual ~IBrowserLocation() = default;
    virtual void SetLocationText(LPCTSTR /*pszText*/) {}
};
// Null puts the default back.
void RegisterBrowserLocation(IBrowserLocation* pLocation);
void SetBrowserLocationText(LPCTSTR pszText);

// The program-wide colours a page without its own uses.
COLORREF GetDefaultLinkColor();
COLORREF GetDefaultVisitedLinkColor();

// The browser window's document, registered by the browser frame while it
// exists (null when it goes).
void SetBrowserDocument(CHtmlDocument* pDocument);
// The page the main window shows in place of its scene (a URL scene), while
// it shows one; it goes with its document.
void SetMainFrameDocument(CHtmlDocument* pDocument);
CHtmlDocument* GetMainFrameDocument();
// The document navigations fill: the browser window's while it is open,
// else the main window's page, else none.
CHtmlDocument* GetCurrentBrowserDocument();
// While it lives, navigations fill the given document instead (the first
// page of the main window's, which opens also while a browser window is
// open).
class CNavigationTarget {
public:
    explicit CNavigationTarget(CHtmlDocument* pDocument);
    ~CNavigationTarget();
    CNavigationTarget(const CNavigationTarget&) = delete;
    CNavigationTarget& operator=(const CNavigationTarget&) = delete;

private:
    CHtmlDocument* m_pPrevious;
};
// The document a navigation shows its page in: the browser's own, its
// finished page put into the page cache and its content dropped, or a new
// one (which the caller's frame takes) when there is none. It takes the
// address, which becomes the program's current address.
CHtmlDocument* GetBrowserDocument(const URL& url);

// The in-memory page cache: slots 1..9.
constexpr int kPageCacheSlots = 9;
void EnablePageCache(BOOL bEnable);
int FindOldestCachedPage();
void TouchCachedPage(int nSlot);
int GetCachedPageAge(int nSlot);
CPageState& GetCachedPage(int nSlot);
void ExchangeCachedPage(int nSlot, CHtmlDocument* pDocument);
void StorePageInCache(CHtmlDocument* pDocument);
int FindCachedPage(const URL& url);
void RestoreCachedPage(int nSlot, CHtmlDocument* pDocument);
void ClearPageCache();
