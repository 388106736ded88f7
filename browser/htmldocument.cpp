#include "browser/htmldocument.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <string>

#include "core/browserdata.h"
#include "core/velnaroapp.h"
#include "core/userprefs.h"
#include "html/elements.h"
#include "html/layoutpass.h"
#include "net/asynctask.h"
#include "net/parser.h"
#include "browser/httpheader.h"
#include "platform/base/file.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "scene/imagedecoder.h"
#include "resources/strings.h"

namespace {

// Raised for every page a document starts; work carrying an older value is
// dropped by its receivers.
int g_nLastThreadID = 0;

COLORREF g_crDefaultText = 0x000000;
COLORREF g_crDefaultLink = 0xFF0000;
// As the browser settings store it when nothing else was chosen.
COLORREF g_crDefaultVisited = CBrowserStyleInfo().m_crVisitedLink;

CHtmlDocument* g_pBrowserDocument = nullptr;
CHtmlDocument* g_pMainFrameDocument = nullptr;
CHtmlDocument* g_pTargetDocument = nullptr;

struct CCacheSlot {
    int nAge = 0;
    CPageState state;
};
CCacheSlot g_cache[kPageCacheSlots];
BOOL g_bCacheEnabled = TRUE;

CCacheSlot& Slot(int nSlot) { return g_cache[std::clamp(nSlot, 1, kPageCacheSlots) - 1]; }

const CBrowserStyleInfo* CurrentBrowserStyles()
{
    return g_pApp ? &g_pApp->GetUserPreferences()->m_browser.m_styles : nullptr;
}

char AsciiUpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

CPageLayoutTurn g_layoutTurn;

}  // namespace

CPageLayoutTurn SetPageLayoutTurn(CPageLayoutTurn turn)
{
    std::swap(turn, g_layoutTurn);
    return turn;
}

IPageServices& PageServices() { return RegisteredOrDefault<IPageServices>(); }
void RegisterPageServices(IPageServices* pServices) { Registered<IPageServices>() = pServices; }

void RegisterBrowserLocation(IBrowserLocation* pLocation) { Registered<IBrowserLocation>() = pLocation; }
void SetBrowserLocationText(LPCTSTR pszText) { RegisteredOrDefault<IBrowserLocation>().SetLocationText(pszText); }

// Lays out the rest of a page in the program's turns while the document has
// more parsed than laid out; the page counts as loading until it is done.
class CPageLayoutTask : public TDocumentTask {
public:
    explicit CPageLayoutTask(CHtmlDocument* pDocument) : TDocumentTask(pDocument) {}
    ~CPageLayoutTask() override
    {
        if (CHtmlDocument* p = Document(); p && p->m_pLayoutTask == this)
            p->m_pLayoutTask = nullptr;
    }
    BOOL Execute() override
    {
        CHtmlDocument* p = Document();
        return !p || p->m_pLayoutTask != this || p->ContinueLayout();
    }
    // A page the user stopped is still laid out as far as it came; a page
    // that goes lets go of this first.
    BOOL Cancel() override
    {
        CHtmlDocument* p = Document();
        return !p || p->m_pLayoutTask != this;
    }

private:
    CHtmlDocument* Document() const { return static_cast<CHtmlDocument*>(m_pDocument); }
};

int IHtmlPageView::LayoutSome(int nFrom, int nTo, CLayoutBudget&)
{
    LayoutRange(nFrom, nTo, TRUE, nullptr);
    return nTo;
}

COLORREF GetDefaultLinkColor() { return g_crDefaultLink; }
COLORREF GetDefaultVisitedLinkColor() { return g_crDefaultVisited; }

// ---------------------------------------------------------------------------

void CPageState::Clear()
{
    m_elements.RemoveAll();
    m_images.clear();
    m_controls.clear();
    m_strURL.Empty();
    m_pBackground.reset();
    m_crBackground = m_crText = m_crLink = m_crVisitedLink = m_crActiveLink = COLORREF(-1);
    m_url = URL();
    m_source = std::string();
    m_bSourceEndsInCR = FALSE;
    m_dwFlags = 0;
}

void CPageState::Swap(CPageState& other)
{
    m_elements.Swap(other.m_elements);
    m_images.swap(other.m_images);
    m_controls.swap(other.m_controls);
    std::swap(m_strURL, other.m_strURL);
    std::swap(m_crBackground, other.m_crBackground);
    std::swap(m_crText, other.m_crText);
    std::swap(m_crLink, other.m_crLink);
    std::swap(m_crVisitedLink, other.m_crVisitedLink);
    std::swap(m_crActiveLink, other.m_crActiveLink);
    m_pBackground.swap(other.m_pBackground);
    std::swap(m_dwFlags, other.m_dwFlags);
    std::swap(m_url, other.m_url);
    std::swap(m_source, other.m_source);
    std::swap(m_bSourceEndsInCR, other.m_bSourceEndsInCR);
}

// ---------------------------------------------------------------------------

LONG CHtmlStyleTable::PointsToPixels(LONG nPoints)
{
    const long long n = (long long)nPoints * 96;
    return LONG(n >= 0 ? (n + 36) / 72 : (n - 36) / 72);
}

CHtmlStyleTable::CHtmlStyleTable(const CBrowserStyleInfo* pStyles)
{
    auto make = [this](int n, LONG nHeight, LONG nWeight, BYTE bItalic, BYTE bUnderline, BYTE bStrikeOut, BYTE nCharSet,
                       BYTE nPitch, const char* pszFace) {
        m_fonts[n].CreateFont(nHeight, 0, 0, 0, nWeight, bItalic, bUnderline, bStrikeOut, nCharSet, 0, 0, 0, nPitch,
                              pszFace);
        m_table.m_pFonts[n] = &m_fonts[n];
    };
    if (!pStyles) {
        static const LONG kHeadings[6] = {-26, -24, -22, -18, -14, -12};
        for (int i = 0; i < 6; ++i)
            make(FONT_H1 + i, kHeadings[i], 800, 0, 0, 0, 0, 0, "Times New Roman");
        make(FONT_BASE, -14, 400, 0, 0, 0, 0, 0, "Times New Roman");
        make(FONT_BASEITALICUL, -14, 400, 1, 1, 0, 0, 0, "Times New Roman");
        make(FONT_FIXED, -14, 400, 0, 0, 0, 0, 1 /* fixed pitch */, "Courier");
        return;
    }
    auto makeFrom = [&](int n, const CFontInfo& f, LONG nHeight, BOOL bEmphasis) {
        make(n, nHeight, f.m_nWeight, bEmphasis ? 1 : f.m_bItalic, bEmphasis ? 1 : f.m_bUnderline, f.m_bStrikeOut,
             f.m_nCharSet, f.m_nPitchAndFamily, f.m_strFaceName);
    };
    static const LONG kHeadingSteps[6] = {0, 2, 4, 6, 10, 12};
    const LONG nHeader = PointsToPixels(pStyles->m_fontHeader.m_nSize);
    for (int i = 0; i < 6; ++i)
        makeFrom(FONT_H1 + i, pStyles->m_fontHeader, -nHeader + kHeadingSteps[i], FALSE);
    const LONG nBody = PointsToPixels(pStyles->m_fontProportional.m_nSize);
    makeFrom(FONT_BASE, pStyles->m_fontProportional, -nBody, FALSE);
    makeFrom(FONT_BASEITALICUL, pStyles->m_fontProportional, -nBody, TRUE);
    // A positive height: the cell, not the character.
    makeFrom(FONT_FIXED, pStyles->m_fontFixed, PointsToPixels(pStyles->m_fontFixed.m_nSize), FALSE);
    g_crDefaultLink = pStyles->m_crUnvisitedLink;
    g_crDefaultVisited = pStyles->m_crVisitedLink;
    ApplyImageRendering(pStyles->m_nImageRendering);
}

void ApplyImageRendering(LONG nMode)
{
    Element_IMG::SetLoadImages(nMode != CBrowserStyleInfo::renderNone);
    SetImageRenderMode(nMode == CBrowserStyleInfo::renderDither ? IMAGE_RENDER_DITHER : IMAGE_RENDER_SOLID);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CHtmlDocument, CDocument)

CHtmlDocument::CHtmlDocument() : m_pStyles(std::make_unique<CHtmlStyleTable>(CurrentBrowserStyles()))
{
    m_nThreadID = ++g_nLastThreadID;
}

CHtmlDocument::~CHtmlDocument()
{
    // The view is not told about a document that goes.
    m_pView = nullptr;
    if (g_pBrowserDocument == this)
        g_pBrowserDocument = nullptr;
    if (g_pMainFrameDocument == this)
        g_pMainFrameDocument = nullptr;
    if (g_pTargetDocument == this)
        g_pTargetDocument = nullptr;
    if (&CurrentURL() == &m_page.m_url)
        SetCurrentURL(nullptr);
    DeleteContents();
    // Sinks still bound to this document finish before it goes.
    PollDocumentSinksToEnd(this);
}

BOOL CHtmlDocument::HasFinishedLoading() const { return CountThreadTasks(m_nThreadID) == 0; }

void CHtmlDocument::SetURL(const URL& url)
{
    m_page.m_url = url;
    m_page.m_strURL = url.GetText();
}

void CHtmlDocument::MarkPageRefused() { m_page.m_dwFlags |= PAGE_NOTSHOWN | PAGE_KEEPPREVIOUS | PAGE_REFUSED; }

void CHtmlDocument::RefusePage()
{
    MarkPageRefused();
    // Nothing more of it is received: the retrievals end (their end action
    // puts the page shown before back), and the status line and the bar
    // keep nothing of it.
    CancelTasks();
    SetStatusText("Document Finished");
    if (m_pView)
        m_pView->SetProgress(0, 0);
}

void CHtmlDocument::SetResponseHeader(CHeader* pHeader)
{
    if (m_pHeader && m_pHeader != pHeader)
        HeaderDisposer().DeleteHeader(m_pHeader);
    m_pHeader = pHeader;
}

std::string CHtmlDocument::GetResponseContentType() const
{
    const char* pszType = m_pHeader ? m_pHeader->Find("Content-Type") : nullptr;
    return pszType ? std::string(pszType) : std::string();
}

void CHtmlDocument::OnParseBegin()
{
    SetStatusText("Parsing document...");
    ResetLayoutState();
    if (m_pView)
        m_pView->ResetLayout(TRUE);
}

void CHtmlDocument::ResetLayoutState()
{
    m_nLaidOut = m_nLayoutPos = 0;
    m_layoutEnds.clear();
    m_nNextEnd = 0;
    m_bFinishPending = FALSE;
    // A task still queued finds itself let go and ends.
    m_pLayoutTask = nullptr;
    EndRelayout();
}

void CHtmlDocument::Process(int nElements, BOOL bTableOpen)
{
    // A table is shown once it is complete: the lines up to where no table
    // is open are laid out, in turns.
    const int nFrom = m_layoutEnds.empty() ? m_nLaidOut : m_layoutEnds.back();
    if (!bTableOpen && nFrom >= 0 && nElements > nFrom)
        m_layoutEnds.push_back(nElements);
    if (!m_layoutEnds.empty())
        ContinueLayout();
}

BOOL CHtmlDocument::ContinueLayout()
{
    if (!m_pView) {
        // Nothing shows the page: there is nothing to lay out.
        if (!m_layoutEnds.empty())
            m_nLaidOut = m_nLayoutPos = m_layoutEnds.back();
        m_layoutEnds.clear();
        m_nNextEnd = 0;
    } else {
        CLayoutBudget budget{g_layoutTurn.nLayouts, GetTickCount() + g_layoutTurn.dwMs};
        while (m_nNextEnd < m_layoutEnds.size()) {
            if (budget.nMinLayouts <= 0 && LONG(GetTickCount() - budget.dwUntil) >= 0) {
                // The first turn of a layout again goes on until what the
                // window shows is there.
                if (!m_bCoverView || m_pView->IsViewLaidOut())
                    break;
                budget = CLayoutBudget{g_layoutTurn.nLayouts, GetTickCount()};
            }
            const int nTo = m_layoutEnds[m_nNextEnd];
            const int nFrom = m_nLayoutPos;
            m_nLayoutPos = m_pView->LayoutSome(m_nLayoutPos, nTo, budget);
            if (m_nLayoutPos < nTo) {
                if (m_bCoverView && m_nLayoutPos != nFrom && !m_pView->IsViewLaidOut())
                    continue;
                break;
            }
            m_nLaidOut = nTo;
            ++m_nNextEnd;
        }
        if (m_nNextEnd == m_layoutEnds.size()) {
            m_layoutEnds.clear();
            m_nNextEnd = 0;
        }
        if (m_bCoverView && (m_layoutEnds.empty() || m_pView->IsViewLaidOut())) {
            // The reader's place (or the fragment) and the window's title,
            // as after a layout in one go.
            m_bCoverView = FALSE;
            m_pView->AfterLayout(m_pRelayoutElement);
        }
    }
    if (m_layoutEnds.empty())
        EndRelayout();
    if (!m_layoutEnds.empty()) {
        // The view's next turn goes on; while the page's own layout is not
        // done, the task keeps the page loading and goes on when nothing
        // else asks. Laying a loaded page out again leaves it loaded.
        if (!m_pLayoutTask && (m_bFinishPending || m_layoutEnds.back() > m_nRelayoutEnd))
            m_pLayoutTask = new CPageLayoutTask(this);
        if (m_pView)
            m_pView->RequestLayoutTurn();
        return FALSE;
    }
    if (m_bFinishPending) {
        m_bFinishPending = FALSE;
        FinishParse();
    }
    return TRUE;
}

void CHtmlDocument::EndRelayout()
{
    if (m_nRelayoutEnd == 0 && !m_bCoverView)
        return;
    m_nRelayoutEnd = 0;
    m_bCoverView = FALSE;
    m_pRelayoutElement = nullptr;
    if (m_pView)
        m_pView->KeepScrollExtent(FALSE);
}

void CHtmlDocument::SettleLayout(BOOL bLayOut)
{
    // Laying a page out again that has had its layout is not worth the
    // wait: whoever shows it again lays it out.
    if (m_nRelayoutEnd > 0 && !m_bFinishPending && (m_layoutEnds.empty() || m_layoutEnds.back() <= m_nRelayoutEnd))
        bLayOut = FALSE;
    if (bLayOut && m_pView)
        for (; m_nNextEnd < m_layoutEnds.size(); ++m_nNextEnd) {
            m_pView->LayoutRange(m_nLayoutPos, m_layoutEnds[m_nNextEnd], TRUE, nullptr);
            m_nLaidOut = m_nLayoutPos = m_layoutEnds[m_nNextEnd];
        }
    if (!m_layoutEnds.empty())
        m_nLaidOut = m_nLayoutPos = m_layoutEnds.back();
    m_layoutEnds.clear();
    m_nNextEnd = 0;
    m_pLayoutTask = nullptr;
    EndRelayout();
    if (m_bFinishPending) {
        m_bFinishPending = FALSE;
        if (bLayOut)
            FinishParse();
    }
}

void CHtmlDocument::OnParseComplete()
{
    // The page is finished once what was parsed is laid out.
    m_bFinishPending = TRUE;
    ContinueLayout();
}

void CHtmlDocument::FinishParse()
{
    const int nCount = m_page.m_elements.GetCount();
    if (m_pView)
        m_pView->LayoutRange(nCount, nCount, TRUE, nullptr);
    const CString strTitle = GetPageTitle();
    if (!strTitle.IsEmpty())
        PageServices().SetPageTitle(m_page.m_strURL, strTitle);

    if (m_pView)
        m_pView->AfterLayout(nullptr);
    if (m_page.m_dwFlags & PAGE_MACRO) {
        m_page.m_dwFlags &= ~DWORD(PAGE_MACRO);
        CreateMacroMachine();
    }
    if (!(m_page.m_dwFlags & PAGE_IMAGETASK))
        PageServices().StartImageLoading(this);
}

void CHtmlDocument::CreateMacroMachine() { PageServices().StartMacroMachine(this, m_page.m_elements); }

void CHtmlDocument::AppendSourceText(const char* pText, int nLength)
{
    if (!pText || nLength <= 0)
        return;
    std::string& source = m_page.m_source;
    const char* p = pText;
    const char* const pEnd = pText + nLength;
    if (source.empty()) {
        // The announced length, as far as it is believable, with room for
        // line ends that become two bytes: the text is not copied as it grows.
        constexpr int64_t kMostReserved = 16 << 20;
        const size_t n = size_t(std::min<int64_t>(std::max<int64_t>(nLength, m_nExpected), kMostReserved));
        source.reserve(n + n / 16);
    }
    if (m_page.m_bSourceEndsInCR) {
        m_page.m_bSourceEndsInCR = FALSE;
        if (*p == '\n')
            ++p;
    }
    const size_t nOld = source.size();
    // The next CR and the next LF at or after p; pEnd for none. Each byte is
    // searched once for each.
    const char* pCR = nullptr;
    const char* pLF = nullptr;
    auto Next = [&](const char*& pFound, char c) {
        if (!pFound || pFound < p) {
            const void* pHit = std::memchr(p, c, size_t(pEnd - p));
            pFound = pHit ? static_cast<const char*>(pHit) : pEnd;
        }
        return pFound;
    };
    while (p < pEnd) {
        const char* pBreak = std::min(Next(pCR, '\r'), Next(pLF, '\n'));
        source.append(p, size_t(pBreak - p));
        if (pBreak == pEnd)
            break;
        source += "\r\n";
        p = pBreak + 1;
        if (*pBreak == '\r') {
            if (p == pEnd)
                m_page.m_bSourceEndsInCR = TRUE;
            else if (*p == '\n')
                ++p;
        }
    }
    // A NUL byte is shown as a blank anyway.
    char* const pSourceEnd = source.data() + source.size();
    for (char* q = source.data() + nOld; (q = static_cast<char*>(std::memchr(q, 0, size_t(pSourceEnd - q))));)
        *q++ = ' ';
}

void CHtmlDocument::SetBodyColors(Element_BODY* pBody)
{
    // A colour the page does not give keeps the program's default.
    if (!pBody)
        return;
    m_page.m_crBackground = pBody->m_crBackground;
    m_page.m_crText = pBody->m_crText;
    m_page.m_crLink = pBody->m_crLink;
    m_page.m_crVisitedLink = pBody->m_crVisited;
    m_page.m_crActiveLink = pBody->m_crActive;
}

void CHtmlDocument::AdoptBackground(Element_IMG* pElement) { m_page.m_pBackground.reset(pElement); }

void CHtmlDocument::SetBackground(CImageElement*) { InvalidateView(); }

void CHtmlDocument::RepaintImageRows(CImageElement* pElement, int, int)
{
    auto* p = dynamic_cast<Element_IMG*>(pElement);
    if (!p)
        return;
    // The page was laid out when the image's size came, before its picture
    // existed: the box of that size shows the picture now, not the
    // placeholder it was drawn as.
    if (p->m_bPlaceholder && p->m_pImage && p->HasSize() && !(p->m_dwFlags & EF_PLACEHOLDERFINAL))
        p->m_bPlaceholder = FALSE;
    RedrawElement(p);
}

void CHtmlDocument::OnImageLoaded(CImageElement* pElement)
{
    auto* p = dynamic_cast<Element_IMG*>(pElement);
    if (!p)
        return;
    p->m_dwFlags |= EF_HASSIZE;
    p->UpdateLinkedImages();
    // A table released here shows for the first time: all of it is painted.
    const BOOL bTable = ReleasePendingTables(p);
    RelayoutInTurns(FALSE, p);
    if (bTable)
        InvalidateView();
}

BOOL CHtmlDocument::ReleasePendingTables(Element_IMG* pElement)
{
    BOOL bReleased = FALSE;
    for (Element_IMG* e = pElement; e; e = e->GetNextShared())
        if (Element_TABLE* pTable = e->m_pPendingTable) {
            ReleasePending(pTable, e);
            bReleased = TRUE;
        }
    return bReleased;
}

void CHtmlDocument::OnImageEnded(CImageElement* pElement)
{
    auto* p = dynamic_cast<Element_IMG*>(pElement);
    if (!p)
        return;
    // Whatever the end, the tables that waited for this image's size are
    // laid out with what it has (a placeholder when it failed).
    for (Element_IMG* e = p; e; e = e->GetNextShared())
        e->m_bRetrievalEnded = TRUE;
    if (ReleasePendingTables(p)) {
        RelayoutInTurns(FALSE, nullptr);
        InvalidateView();
    }
}

void CHtmlDocument::UpdateViews(BOOL bDraw, BOOL bErase, Element* pElement)
{
    if (!m_pView || m_page.m_elements.GetCount() == 0)
        return;
    EndRelayout();
    m_pView->ResetLayout(bErase);
    const int nCount = m_page.m_elements.GetCount();
    m_pView->LayoutRange(0, nCount, bDraw, pElement);
    // What waited to be laid out is laid out now; more of the page goes on
    // from there.
    const BOOL bWaited = !m_layoutEnds.empty();
    m_layoutEnds.clear();
    m_nNextEnd = 0;
    m_pLayoutTask = nullptr;
    m_nLaidOut = m_nLayoutPos = nCount;
    m_pView->AfterLayout(pElement);
    if (bWaited && m_bFinishPending) {
        m_bFinishPending = FALSE;
        FinishParse();
    }
}

void CHtmlDocument::RelayoutInTurns(BOOL bErase, Element* pElement)
{
    const int nCount = m_page.m_elements.GetCount();
    if (!m_pView || nCount == 0)
        return;
    if (!m_pView->CanLayOutInTurns()) {
        UpdateViews(FALSE, bErase, pElement);
        return;
    }
    // Everything parsed is laid out from the start; what the parse adds
    // meanwhile goes on from there, and the page's end (when it waits)
    // follows as it would have.
    m_pView->KeepScrollExtent(TRUE);
    m_pView->ResetLayout(bErase);
    m_layoutEnds.assign(1, nCount);
    m_nNextEnd = 0;
    m_nLaidOut = m_nLayoutPos = 0;
    m_nRelayoutEnd = nCount;
    m_pRelayoutElement = pElement;
    m_bCoverView = TRUE;
    ContinueLayout();
}

void CHtmlDocument::RedrawElement(Element* pElement)
{
    if (pElement && !(pElement->m_dwStyle & SW_HIDDEN) && m_pView)
        m_pView->RedrawElement(pElement);
}

void CHtmlDocument::InvalidateView()
{
    if (m_pView)
        m_pView->InvalidateView();
}

void CHtmlDocument::SetStatusText(LPCTSTR pszText)
{
    if (m_pView)
        m_pView->SetStatusText(pszText);
}

void CHtmlDocument::SetFinishedText(LPCTSTR pszText)
{
    m_strFinishedText = pszText ? pszText : "";
    SetStatusText(m_strFinishedText);
}

CString CHtmlDocument::TakeFinishedText()
{
    CString strText = m_strFinishedText.IsEmpty() ? CString("Document Finished") : m_strFinishedText;
    m_strFinishedText.Empty();
    return strText;
}

void CHtmlDocument::SwapPageState(CPageState& state)
{
    // The page goes away whole: laid out and finished.
    SettleLayout(TRUE);
    if (m_pView)
        for (Element* p : m_page.m_controls)
            m_pView->HideControl(p);
    m_page.Swap(state);
    if (m_pView) {
        const CPoint pt = m_pView->GetScrollPosition();
        std::swap(state.m_nScrollX, m_page.m_nScrollX);
        std::swap(state.m_nScrollY, m_page.m_nScrollY);
        state.m_nScrollX = pt.x;
        state.m_nScrollY = pt.y;
        m_pView->SetScrollPosition(m_page.m_nScrollX, m_page.m_nScrollY);
    }
}

CString CHtmlDocument::GetPageTitle() const
{
    // The first TITLE holds the title as its own text.
    for (Element* p : m_page.m_elements)
        if (p->GetType() == TAG_TITLE)
            return static_cast<Element_TITLE*>(p)->m_strTitle;
    return CString();
}

COLORREF CHtmlDocument::GetTextColor() const
{
    return m_page.m_crText == COLORREF(-1) ? g_crDefaultText : m_page.m_crText;
}
COLORREF CHtmlDocument::GetLinkColor() const
{
    return m_page.m_crLink == COLORREF(-1) ? g_crDefaultLink : m_page.m_crLink;
}
COLORREF CHtmlDocument::GetVisitedLinkColor() const
{
    return m_page.m_crVisitedLink == COLORREF(-1) ? g_crDefaultVisited : m_page.m_crVisitedLink;
}
COLORREF CHtmlDocument::GetActiveLinkColor() const
{
    return m_page.m_crActiveLink == COLORREF(-1) ? COLORREF(0xFF0000) : m_page.m_crActiveLink;
}
COLORREF CHtmlDocument::GetBackgroundColor() const
{
    return m_page.m_crBackground == COLORREF(-1) ? COLORREF(0xC0C0C0) : m_page.m_crBackground;
}

CDIB* CHtmlDocument::GetBackgroundImage() const
{
    return m_page.m_pBackground ? m_page.m_pBackground->m_pImage : nullptr;
}

void CHtmlDocument::GetText(int nMode, std::string& out)
{
    if (nMode == RTF_SOURCE) {
        out = m_page.m_source;
        return;
    }
    for (Element* p : m_page.m_elements)
        p->WriteRtf(nMode, out);
}

namespace {
// A sum of a peer's numbers that cannot overflow: each is at most 2^62.
int64_t AddBytes(int64_t nSum, int64_t n)
{
    constexpr int64_t kMost = int64_t(1) << 62;
    return std::min(nSum + std::clamp<int64_t>(n, 0, kMost), kMost);
}
}  // namespace

void CHtmlDocument::AddReceivedBytes(int64_t n)
{
    m_nReceived = AddBytes(m_nReceived, n);
    if (m_pView)
        m_pView->SetProgress(m_nExpected, m_nReceived);
}

void CHtmlDocument::AddExpectedBytes(int64_t n)
{
    m_nExpected = AddBytes(m_nExpected, n);
    if (m_pView)
        m_pView->SetProgress(m_nExpected, m_nReceived);
}

void CHtmlDocument::ResetProgress()
{
    m_nReceived = m_nExpected = 0;
    if (m_pView)
        m_pView->SetProgress(0, 0);
}

int CHtmlDocument::StopLoading()
{
    m_page.m_dwFlags |= PAGE_STOPPED;
    SetStatusText("Document Finished");
    if (m_pView)
        m_pView->SetProgress(0, 0);
    return CancelTasks();
}

int CHtmlDocument::CancelTasks() { return CancelThreadTasks(m_nThreadID); }

void CHtmlDocument::DeleteContents()
{
    SettleLayout(FALSE);
    CancelTasks();
    m_nThreadID = ++g_nLastThreadID;
    m_page.Clear();
    if (m_pHeader) {
        HeaderDisposer().DeleteHeader(m_pHeader);
        m_pHeader = nullptr;
    }
    ResetLayoutState();
    ResetProgress();
    ResetFind();
}

BOOL CHtmlDocument::OnNewDocument()
{
    CWebDocument::OnNewDocument();
    return TRUE;
}

BOOL CHtmlDocument::OnOpenDocument(LPCTSTR pszPath)
{
    if (!CWebDocument::OnOpenDocument(pszPath))
        return FALSE;
    PageServices().RetrieveAndShowDocument(CString("file://") + pszPath, 0, 1);
    return TRUE;
}

BOOL CHtmlDocument::FindText(LPCTSTR pszText, BOOL bContinue, BOOL bMatchCase, BOOL bWholeWord)
{
    if (!bContinue)
        ResetFind();
    std::string pattern = pszText ? pszText : "";
    if (!bMatchCase)
        std::transform(pattern.begin(), pattern.end(), pattern.begin(), AsciiUpperChar);
    const int nCount = m_page.m_elements.GetCount();
    if (!pattern.empty()) {
        for (; m_nFindElement < nCount; ++m_nFindElement, m_nFindOffset = 0) {
            Element* p = m_page.m_elements.GetAt(m_nFindElement);
            if (p->GetType() != TAG_TEXT)
                continue;
            const CString& strText = p->GetText();
            if (m_nFindOffset != 0 && m_nFindOffset >= strText.GetLength())
                continue;
            std::string candidate(LPCTSTR(strText) + m_nFindOffset, size_t(strText.GetLength() - m_nFindOffset));
            if (!bMatchCase)
                std::transform(candidate.begin(), candidate.end(), candidate.begin(), AsciiUpperChar);
            size_t nAt = candidate.find(pattern);
            while (nAt != std::string::npos && bWholeWord) {
                const bool bStarts = nAt == 0 || candidate[nAt - 1] == ' ';
                const size_t nAfter = nAt + pattern.size();
                const bool bEnds = nAfter == candidate.size() || candidate[nAfter] == ' ';
                if (bStarts && bEnds)
                    break;
                nAt = candidate.find(pattern, nAt + 1);
            }
            if (nAt == std::string::npos)
                continue;
            m_nFindOffset += int(nAt);
            LONG y = p->GetOriginY();
            if (const auto* pBox = dynamic_cast<const BoxElement*>(p)) {
                for (const CLineBox* b = pBox->m_pLineBoxes; b; b = b->m_pNext)
                    if (b->m_nTextStart <= m_nFindOffset) {
                        y += b->m_nTop;
                        break;
                    }
            }
            if (m_pView)
                m_pView->SetScrollPosition(0, y);
            m_nFindOffset += 1;
            return TRUE;
        }
    }
    AfxMessageBox(IDS_SEARCH_NOT_FOUND);
    ResetFind();
    return FALSE;
}

void CHtmlDocument::GetCachedImage(Element_IMG* pElement) { PageServices().GetCachedImage(pElement, this); }

int CHtmlDocument::GetLocalCopyPath(CString& strPath, LPCTSTR pszAddress) const
{
    const URL url(pszAddress ? pszAddress : LPCTSTR(m_page.m_strURL), m_page.m_url);
    strPath.Empty();
    if (!PageServices().LookupCacheFile(url, strPath) && url.m_nScheme == SCHEME_FILE) {
        URL decoded = url;
        if (decoded.DecodePath())
            strPath = decoded.m_path.GetText();
    }
    return strPath.GetLength();
}

BOOL CHtmlDocument::OnSaveDocument(LPCTSTR pszPath)
{
    CString strFrom;
    if (!GetLocalCopyPath(strFrom))
        return FALSE;
    // Read whole, then written through the safe writer.
    CFile file;
    if (!file.Open(strFrom, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    std::string whole;
    for (;;) {
        char buffer[16384];
        const UINT n = file.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        whole.append(buffer, n);
    }
    file.Close();
    return WriteFileSafely(pszPath, whole, CSafeFile::userChosen);
}

// ---------------------------------------------------------------------------

void SetBrowserDocument(CHtmlDocument* pDocument) { g_pBrowserDocument = pDocument; }
void SetMainFrameDocument(CHtmlDocument* pDocument) { g_pMainFrameDocument = pDocument; }
CHtmlDocument* GetMainFrameDocument() { return g_pMainFrameDocument; }
CHtmlDocument* GetCurrentBrowserDocument()
{
    if (g_pTargetDocument)
        return g_pTargetDocument;
    return g_pBrowserDocument ? g_pBrowserDocument : g_pMainFrameDocument;
}

CNavigationTarget::CNavigationTarget(CHtmlDocument* pDocument) : m_pPrevious(g_pTargetDocument)
{
    g_pTargetDocument = pDocument;
}
CNavigationTarget::~CNavigationTarget() { g_pTargetDocument = m_pPrevious; }

CHtmlDocument* GetBrowserDocument(const URL& url)
{
    CHtmlDocument* pDocument = GetCurrentBrowserDocument();
    if (pDocument) {
        // A page that had finished loading is kept for going back.
        if (pDocument->CancelTasks() == 0 && !pDocument->GetURLText().IsEmpty())
            StorePageInCache(pDocument);
        pDocument->DeleteContents();
    } else {
        pDocument = new CHtmlDocument;
        g_pBrowserDocument = pDocument;
    }
    pDocument->SetURL(url);
    SetCurrentURL(&pDocument->GetPageState().m_url);
    return pDocument;
}

void EnablePageCache(BOOL bEnable) { g_bCacheEnabled = bEnable; }

int FindOldestCachedPage()
{
    int nOldest = 1;
    for (int i = 2; i <= kPageCacheSlots; ++i)
        if (Slot(i).nAge > Slot(nOldest).nAge)
            nOldest = i;
    return nOldest;
}

void TouchCachedPage(int nSlot)
{
    for (CCacheSlot& s : g_cache)
        ++s.nAge;
    Slot(nSlot).nAge = 0;
}

int GetCachedPageAge(int nSlot) { return Slot(nSlot).nAge; }
CPageState& GetCachedPage(int nSlot) { return Slot(nSlot).state; }

void ExchangeCachedPage(int nSlot, CHtmlDocument* pDocument)
{
    if (!g_bCacheEnabled || !pDocument)
        return;
    pDocument->SwapPageState(Slot(nSlot).state);
    TouchCachedPage(nSlot);
}

namespace {
// The slot that holds the answer to the request (a posted answer is found
// by what was posted, never by its bare address); with bWholeOnly, a page
// that did not come whole is passed over.
int FindPageSlot(const URL& url, bool bWholeOnly)
{
    if (!g_bCacheEnabled)
        return 0;
    const CString strText = url.GetText();
    for (int i = 1; i <= kPageCacheSlots; ++i) {
        const CPageState& s = Slot(i).state;
        if (s.m_strURL == strText && !strText.IsEmpty() && s.m_url.IsSameRequest(url) &&
            !(bWholeOnly && (s.m_dwFlags & PAGE_CUT)))
            return i;
    }
    return 0;
}
}  // namespace

void StorePageInCache(CHtmlDocument* pDocument)
{
    // A newer copy of an address replaces the one kept, so that going back
    // never shows an older one.
    const int nSame = pDocument ? FindPageSlot(pDocument->GetURL(), false) : 0;
    ExchangeCachedPage(nSame ? nSame : FindOldestCachedPage(), pDocument);
}

// A page that did not come whole stays for going back after a failure (it is
// what was shown), but a visit to its address asks the server again.
int FindCachedPage(const URL& url) { return FindPageSlot(url, true); }

void RestoreCachedPage(int nSlot, CHtmlDocument* pDocument)
{
    if (!g_bCacheEnabled || !pDocument)
        return;
    pDocument->DeleteContents();
    pDocument->SwapPageState(Slot(nSlot).state);
    Slot(nSlot).nAge = 0x3FFF;
}

void ClearPageCache()
{
    for (CCacheSlot& s : g_cache)
        s.state.Clear();
}
