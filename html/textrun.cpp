// Layout, drawing and selection of text runs.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"

namespace {

bool IsBlank(char c) { return c == ' '; }

long long g_nMeasures = 0;

CSize Measure(CDC* pDC, const char* p, int n)
{
    ++g_nMeasures;
    return pDC->GetTextExtent(p, n);
}

// The fonts runs are laid out in, each kept once by what it is and never
// freed, so that a run's kept lines name their font by its address; the font
// of styled runs is made once, when first selected: a page has few fonts, and
// its runs are measured and drawn again and again. Bounded: past the bound a
// run in a new font makes its own and keeps no lines.
struct CKeptFont {
    LOGFONT lf;
    std::unique_ptr<CFont> pMade;
};

const CKeptFont* KeepFont(const LOGFONT& lf)
{
    constexpr size_t kMaxKeptFonts = 4096;
    thread_local std::unordered_map<std::string_view, std::unique_ptr<CKeptFont>> s_fonts;
    thread_local CKeptFont* s_pLast = nullptr;
    if (s_pLast && std::memcmp(&s_pLast->lf, &lf, sizeof lf) == 0)
        return s_pLast;
    auto it = s_fonts.find(std::string_view(reinterpret_cast<const char*>(&lf), sizeof lf));
    if (it != s_fonts.end())
        return s_pLast = it->second.get();
    if (s_fonts.size() >= kMaxKeptFonts)
        return nullptr;
    auto pKept = std::make_unique<CKeptFont>(CKeptFont{lf, nullptr});
    const std::string_view key(reinterpret_cast<const char*>(&pKept->lf), sizeof lf);
    return s_pLast = s_fonts.emplace(key, std::move(pKept)).first->second.get();
}

// Selects the run's font for measuring and drawing; a style word other than
// 0 takes a font of its own. Restores on destruction.
class CRunFont {
public:
    CRunFont(CDC* pDC, const Element& run, BOOL bAlwaysSelect) : m_pDC(pDC)
    {
        LOGFONT lf;
        if (run.m_dwStyle) {
            run.MakeLogFont(lf);
            m_pKept = KeepFont(lf);
            CFont* pFont = m_pKept ? m_pKept->pMade.get() : nullptr;
            if (!pFont) {
                auto pMade = std::make_unique<CFont>();
                pMade->CreateFontIndirect(&lf);
                pFont = pMade.get();
                (m_pKept ? const_cast<CKeptFont*>(m_pKept)->pMade : m_pOwn) = std::move(pMade);
            }
            m_pOld = pDC->SelectObject(pFont);
        } else if (bAlwaysSelect && run.m_pFont) {
            m_pOld = pDC->SelectObject(run.m_pFont);
            run.m_pFont->GetLogFont(&lf);
            m_pKept = KeepFont(lf);
        }
    }
    // The font measured with, when this run chose it and it is kept.
    const CKeptFont* GetKept() const { return m_pKept; }
    ~CRunFont()
    {
        if (m_pOld)
            m_pDC->SelectObject(m_pOld);
    }
    CRunFont(const CRunFont&) = delete;
    CRunFont& operator=(const CRunFont&) = delete;

private:
    CDC* m_pDC;
    CFont* m_pOld = nullptr;
    const CKeptFont* m_pKept = nullptr;
    std::unique_ptr<CFont> m_pOwn;
};

LONG TextWidth(CDC* pDC, const char* p, int n) { return n > 0 ? Measure(pDC, p, n).cx : 0; }

// Where a line of a run ends for a start, a width and whether the pen is at
// the left margin (where a word wider than the line still goes).
struct CLineFit {
    int nFitEnd = 0, nPrevEnd = 0, nWords = 0;
    LONG nLastHeight = 0;
    CSize line;              // the extent of the fitted text, measured whole
    CSize prevLine{-1, -1};  // the same up to the word before, once asked for
    // Every word to the end fitted: the widths of the words, which any
    // line at least as wide takes the same way.
    BOOL bAll = FALSE;
    LONG nNeed = 0;
};

struct CLineKey {
    int nStart;
    LONG nAvail;
    bool bAtLeft;
    // The run's whole rest on one line, kept by its start alone: no line of
    // a given width is taken for it, whatever the width (one pixel past the
    // margin too).
    bool bWhole = false;
    bool operator==(const CLineKey&) const = default;
};

// Bounds what one run keeps: beyond it the memo starts over.
constexpr unsigned kMaxMemoLines = 4096;

}  // namespace

// The lines of a run, in a table of its own sized to them: most runs are laid
// out in one or two lines, and a page has hundreds of thousands of runs.
class CTextMemo {
public:
    // The lines for a font; those of another font are forgotten.
    void Use(const CKeptFont* pFont)
    {
        if (pFont != m_pFont) {
            m_pFont = pFont;
            Clear();
        }
    }
    CLineFit* Find(const CLineKey& key)
    {
        // The rest of the run on one line fits any width it fitted in.
        CLineFit* pWhole = Lookup(Whole(key.nStart));
        if (pWhole && pWhole->nNeed <= key.nAvail)
            return pWhole;
        return Lookup(key);
    }
    CLineFit* Add(const CLineKey& key, const CLineFit& fit)
    {
        if (m_nCount >= kMaxMemoLines)
            Clear();
        const CLineKey at = fit.bAll ? Whole(key.nStart) : key;
        if (CLineFit* p = Lookup(at))
            return &(*p = fit);
        if ((m_nCount + 1) * 4 > m_nCapacity * 3)
            Grow();
        Slot& slot = Probe(at);
        slot = Slot{at, true, fit};
        ++m_nCount;
        return &slot.fit;
    }

private:
    struct Slot {
        CLineKey key;
        bool bUsed;
        CLineFit fit;
    };
    static CLineKey Whole(int nStart) { return CLineKey{nStart, 0, false, true}; }
    static size_t Hash(const CLineKey& k)
    {
        const unsigned long long n = (static_cast<unsigned long long>(unsigned(k.nStart)) << 32) ^
                                     (static_cast<unsigned long long>(unsigned(k.nAvail)) << 2) ^
                                     (static_cast<unsigned long long>(k.bWhole) << 1) ^ k.bAtLeft;
        return size_t((n * 0x9E3779B97F4A7C15ULL) >> 32);
    }
    // The slot of a key, or the free slot where it goes; the table has one.
    Slot& Probe(const CLineKey& key) const
    {
        for (size_t i = Hash(key) & (m_nCapacity - 1);; i = (i + 1) & (m_nCapacity - 1))
            if (!m_pSlots[i].bUsed || m_pSlots[i].key == key)
                return m_pSlots[i];
    }
    CLineFit* Lookup(const CLineKey& key) const
    {
        if (m_nCount == 0)
            return nullptr;
        Slot& slot = Probe(key);
        return slot.bUsed ? &slot.fit : nullptr;
    }
    void Grow()
    {
        std::unique_ptr<Slot[]> pOld = std::move(m_pSlots);
        const unsigned nOld = m_nCapacity;
        m_nCapacity = nOld ? nOld * 2 : 2;
        m_pSlots = std::make_unique<Slot[]>(m_nCapacity);
        for (unsigned i = 0; i < nOld; ++i)
            if (pOld[i].bUsed)
                Probe(pOld[i].key) = pOld[i];
    }
    void Clear()
    {
        m_pSlots.reset();
        m_nCapacity = m_nCount = 0;
    }

    const CKeptFont* m_pFont = nullptr;
    std::unique_ptr<Slot[]> m_pSlots;
    unsigned m_nCapacity = 0;
    unsigned m_nCount = 0;
};

void CTextMemoDeleter::operator()(CTextMemo* p) const { delete p; }

long long Element_TEXT::GetMeasureCount() { return g_nMeasures; }

COLORREF Element_A::GetTextColor() const
{
    if (m_bHasHref && PageLinks().IsVisited(m_strResolved.IsEmpty() ? m_strHref : m_strResolved))
        return m_crVisited;
    return m_crLink;
}

int Element_TEXT::FindWordEnd(int nPos) const
{
    const CString& str = m_pBreakText ? *m_pBreakText : m_strText;
    const char* p = str;
    const int n = str.GetLength();
    int i = std::max(nPos, 0);
    while (i < n && IsBlank(p[i]))
        ++i;
    while (i < n && !IsBlank(p[i])) {
        if (p[i++] == '-')
            break;
    }
    return std::min(i, n);
}

namespace {

CLineFit FitLine(const Element_TEXT& run, CDC* pDC, int nStart, LONG nAvail, BOOL bUnlimited, BOOL bAtLeft,
                 LONG nHeight)
{
    const char* pText = run.GetText();
    const int nLength = run.GetText().GetLength();
    CLineFit fit;
    fit.nFitEnd = fit.nPrevEnd = nStart;
    fit.nLastHeight = nHeight;
    LONG nFitWidth = 0;
    fit.bAll = TRUE;
    for (int nPos = nStart; nPos < nLength;) {
        const int nEnd = run.FindWordEnd(nPos);
        if (nEnd <= nPos)
            break;
        const CSize size = Measure(pDC, pText + nPos, nEnd - nPos);
        fit.nLastHeight = size.cy;
        LONG nWidth = nFitWidth + size.cx;
        // Words round their widths each on its own: a line that seems too
        // wide by their sum is measured whole, as it is drawn, before the
        // word goes to the next line.
        if (!bUnlimited && nWidth > nAvail && fit.nWords > 0)
            nWidth = std::min(nWidth, Measure(pDC, pText + nStart, nEnd - nStart).cx);
        if (!bUnlimited && nWidth > nAvail) {
            fit.bAll = FALSE;
            if (fit.nWords == 0 && bAtLeft) {
                fit.nFitEnd = nEnd;
                fit.nWords = 1;
            }
            break;
        }
        fit.nPrevEnd = fit.nFitEnd;
        fit.nFitEnd = nEnd;
        nFitWidth = nWidth;
        ++fit.nWords;
        nPos = nEnd;
    }
    fit.nNeed = nFitWidth;
    if (fit.nWords > 0 && fit.nFitEnd < nLength) {
        int i = fit.nFitEnd;
        while (i < nLength && IsBlank(pText[i]))
            ++i;
        if (i == nLength)
            fit.nFitEnd = nLength;
    }
    // Measured whole, so the box matches what is drawn.
    if (fit.nWords > 0)
        fit.line = Measure(pDC, pText + nStart, fit.nFitEnd - nStart);
    return fit;
}

}  // namespace

void Element_TEXT::Layout(CDC* pDC, CFlowContext& flow)
{
    const BOOL bRetry = (flow.m_dwFlags & FLOW_RETRY) != 0;
    const BOOL bBreakEarlier = bRetry && flow.m_nBreakIndex == flow.m_nCurrentIndex;
    if (flow.m_nContinuation < 0) {
        m_nOriginY = flow.m_nOrigin;
        FreeLineBoxes();
    } else if (bRetry && m_pLineBoxes && m_pLineBoxes->m_nTop + m_nOriginY == flow.m_nOrigin + flow.m_nLineTop) {
        // The line is laid out again: its box goes.
        DropNewestLineBox();
    }
    m_crText = flow.m_crText;

    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    if (nLength == 1 && (pText[0] == '\t' || pText[0] == '\n' || pText[0] == '\r')) {
        flow.m_nContinuation = CONT_FINISHED;
        return;
    }

    CRunFont font(pDC, *this, TRUE);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    m_nDescent = tm.tmDescent;

    int nStart = flow.m_nContinuation >= 0 ? std::min(flow.m_nContinuation, nLength) : 0;
    // Blanks after a blank, or at the start of a line, are not shown.
    const BOOL bLineStart = flow.m_nPenX <= flow.m_left.GetX();
    const BOOL bLeadingBlank = nStart < nLength && IsBlank(pText[nStart]);
    if (((flow.m_dwFlags & FLOW_ENDEDBLANK) || bLineStart) && !(m_dwStyle & (SW_KEEPBLANKS | SW_PRE)))
        while (nStart < nLength && IsBlank(pText[nStart]))
            ++nStart;

    const BOOL bUnlimited = (m_dwStyle & SW_PRE) && !(m_dwStyle & SW_KEEPBLANKS);
    const LONG nAvail = flow.m_right.GetX() - flow.m_nPenX;

    // Word by word; each word is measured once, so a long unbroken run costs
    // no more than its length. A line found before is taken as it was.
    // A word that goes on from the text before it, with no place on the line
    // where the line could break, stays on the line however far it reaches,
    // as a word too wide for a line of its own does.
    const BOOL bNoBreakBefore =
        !(flow.m_dwFlags & FLOW_BREAKOK) && flow.m_nBreakIndex < 0 && nStart < nLength && !IsBlank(pText[nStart]);
    const CLineKey key{nStart, bUnlimited ? LONG(0x7FFFFFFF) : nAvail,
                       flow.m_nPenX <= flow.m_left.GetX() || bNoBreakBefore, false};
    CLineFit fit;
    CLineFit* pKnown = nullptr;
    const CKeptFont* pFont = font.GetKept();
    if (pFont) {
        if (!m_pMemo)
            m_pMemo.reset(new CTextMemo);
        m_pMemo->Use(pFont);
        pKnown = m_pMemo->Find(key);
    }
    if (!pKnown) {
        fit = FitLine(*this, pDC, nStart, nAvail, bUnlimited, key.bAtLeft, tm.tmHeight);
        pKnown = pFont ? m_pMemo->Add(key, fit) : &fit;
    }
    int nFitEnd = pKnown->nFitEnd;
    int nWords = pKnown->nWords;
    const LONG nLastHeight = pKnown->nLastHeight;
    CSize line = pKnown->line;
    if (bBreakEarlier && nWords > 1) {
        nFitEnd = pKnown->nPrevEnd;
        if (pKnown->prevLine.cx < 0)
            pKnown->prevLine = Measure(pDC, pText + nStart, nFitEnd - nStart);
        line = pKnown->prevLine;
    } else if (bBreakEarlier && bLeadingBlank && !bLineStart && nStart < nLength) {
        // The line breaks at the blank this run starts with: the whole run
        // goes to the next line.
        nWords = 0;
    }

    if (nWords == 0) {
        if (nStart < nLength) {
            flow.m_nContinuation = CONT_RESTART;
            flow.m_nLineBottom = std::max(nLastHeight, flow.m_nLineAscent);
            flow.NewLine(2);
        } else {
            flow.m_nContinuation = CONT_FINISHED;
        }
    } else {
        const LONG nHeight = line.cy;
        const LONG nFitWidth = line.cx;
        const LONG nTop = flow.m_nLineTop;
        const LONG nBottom = std::max(nTop + nHeight, flow.m_nLineAscent);
        // Boxes are kept relative to the run's own origin.
        const LONG nShift = flow.m_nOrigin - m_nOriginY;
        auto* pBox = new CLineBox;
        pBox->m_nLeft = flow.m_nPenX;
        pBox->m_nRight = flow.m_nPenX + nFitWidth;
        pBox->m_nTop = nTop + nShift;
        pBox->m_nBottom = nBottom + nShift;
        pBox->m_nTextStart = nStart;
        pBox->m_nTextLength = nFitEnd - nStart;
        AddLineBox(pBox);
        flow.m_nItemX = pBox->m_nLeft;
        flow.m_nPenX = pBox->m_nRight;
        flow.m_nLineTop = nTop;
        flow.m_nLineBottom = nBottom;
        flow.m_nElemAscent = nHeight - m_nDescent;
        flow.m_nElemDescent = m_nDescent;
        int nNext = nFitEnd;
        while (nNext < nLength && IsBlank(pText[nNext]))
            ++nNext;
        if (nNext < nLength) {
            flow.m_nContinuation = nNext;
            flow.NewLine(2);
        } else {
            flow.m_nContinuation = CONT_FINISHED;
            // Laid out again, the line ends at its break, not at the first
            // run that ends before it.
            if (bBreakEarlier)
                flow.NewLine(2);
        }
    }
    if (nLength > 0 && IsBlank(pText[nLength - 1]))
        flow.m_dwFlags |= FLOW_ENDEDBLANK;
    else
        flow.m_dwFlags &= ~DWORD(FLOW_ENDEDBLANK);
}

void Element_TEXT::DrawLineBox(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip, CLineBox* pBox)
{
    CRect rc(pBox->m_nLeft, pBox->m_nTop, pBox->m_nRight, pBox->m_nBottom);
    if (!IntersectsView(nScrollX, nScrollY, rcClip, rc))
        return;
    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    const int nStart = std::clamp(pBox->m_nTextStart, 0, nLength);
    const int nCount = std::clamp(pBox->m_nTextLength, 0, nLength - nStart);
    // The box's bottom is the bottom of the text cell.
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const LONG y = rc.bottom - tm.tmHeight;
    pDC->ExtTextOut(rc.left, y, 0, nullptr, pText + nStart, UINT(nCount), nullptr);
    const int nSelStart = std::clamp(pBox->m_nSelStart, nStart, nStart + nCount);
    const int nSelCount = std::clamp(pBox->m_nSelLength, 0, nStart + nCount - nSelStart);
    if (nSelCount > 0) {
        const LONG x = rc.left + TextWidth(pDC, pText + nStart, nSelStart - nStart);
        const COLORREF crOldText = pDC->SetTextColor(0xFFFFFF);
        const COLORREF crOldBk = pDC->SetBkColor(0xFF0000);
        const int nOldMode = pDC->SetBkMode(OPAQUE);
        pDC->ExtTextOut(x, y, 0, nullptr, pText + nSelStart, UINT(nSelCount), nullptr);
        pDC->SetBkMode(nOldMode);
        pDC->SetBkColor(crOldBk);
        pDC->SetTextColor(crOldText);
    }
}

void Element_TEXT::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    if (m_strText.IsEmpty())
        return;
    COLORREF cr = m_crText;
    if (m_dwStyle & SW_LINK) {
        for (const Element* p = m_pPrev; p; p = p->m_pPrev)
            if (p->GetType() == TAG_A) {
                cr = static_cast<const Element_A*>(p)->GetTextColor();
                break;
            }
    }
    // Without a style of its own the run draws in the view's running font.
    CRunFont font(pDC, *this, FALSE);
    const COLORREF crOldText = pDC->SetTextColor(cr);
    const COLORREF crOldBk = pDC->GetBkColor();
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    for (CLineBox* p = m_pLineBoxes; p; p = p->m_pNext)
        DrawLineBox(pDC, nScrollX, nScrollY, rcClip, p);
    pDC->SetBkMode(nOldMode);
    pDC->SetBkColor(crOldBk);
    pDC->SetTextColor(crOldText);
}

void Element_TEXT::SelectText(CDC* pDC, CPoint pt1, CPoint pt2, CString& strText, int nScrollX, int nScrollY,
                              ISelectionView* pView)
{
    // The earlier point in reading order first.
    if (pt2.y < pt1.y || (pt2.y == pt1.y && pt2.x < pt1.x))
        std::swap(pt1, pt2);
    strText.Empty();
    std::string out;
    CRunFont font(pDC, *this, TRUE);
    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    for (CLineBox* p = m_pLineBoxes; p; p = p->m_pNext) {
        const CRect rc(p->m_nLeft - nScrollX, p->m_nTop + m_nOriginY - nScrollY, p->m_nRight - nScrollX,
                       p->m_nBottom + m_nOriginY - nScrollY);
        const int nStart = std::clamp(p->m_nTextStart, 0, nLength);
        const int nCount = std::clamp(p->m_nTextLength, 0, nLength - nStart);
        const int nOldStart = p->m_nSelStart, nOldLength = p->m_nSelLength;
        auto inBox = [&](CPoint pt) { return pt.y >= rc.top && pt.y < rc.bottom; };
        const BOOL bIn1 = inBox(pt1), bIn2 = inBox(pt2);
        const BOOL bBetween = rc.top > pt1.y && rc.bottom <= pt2.y;
        const BOOL bBothInside = bIn1 && bIn2 && rc.left >= pt1.x && rc.right <= pt2.x;
        // A blank joins a box to what comes before it, but not inside a word
        // broken after its hyphen.
        const std::string join = nStart == 0 || IsBlank(pText[nStart - 1]) ? " " : "";
        if (bBetween || bBothInside) {
            out.insert(0, join + std::string(pText + nStart, size_t(nCount)));
            p->m_nSelStart = nStart;
            p->m_nSelLength = nCount;
        } else if (bIn1 || bIn2) {
            const LONG xFrom = bIn1 ? pt1.x : rc.left;
            const LONG xTo = bIn2 ? pt2.x : rc.right;
            // The character under the start x is included.
            int nFirst = 0;
            while (nFirst < nCount && rc.left + TextWidth(pDC, pText + nStart, nFirst + 1) <= xFrom)
                ++nFirst;
            const LONG xFirst = rc.left + TextWidth(pDC, pText + nStart, nFirst);
            int nSel = 0;
            // A character ending exactly at the end x is in: a selection
            // to the box's right edge takes its last character.
            while (nFirst + nSel < nCount && TextWidth(pDC, pText + nStart + nFirst, nSel + 1) <= xTo - xFirst)
                ++nSel;
            if (nSel == 0) {
                p->m_nSelStart = p->m_nSelLength = 0;
            } else {
                // A box the selection enters from an earlier line is a new
                // line of the copied text, as a wholly selected one is.
                out.insert(0, (bIn1 ? std::string() : join) + std::string(pText + nStart + nFirst, size_t(nSel)));
                p->m_nSelStart = nStart + nFirst;
                p->m_nSelLength = nSel;
            }
        } else {
            p->m_nSelStart = p->m_nSelLength = 0;
        }
        if (pView && (p->m_nSelStart != nOldStart || p->m_nSelLength != nOldLength)) {
            const CRect rcDoc(p->m_nLeft, p->m_nTop + m_nOriginY, p->m_nRight, p->m_nBottom + m_nOriginY);
            pView->EraseElementRect(pDC, rcDoc);
            DrawLineBox(pDC, nScrollX, nScrollY, CRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF), p);
        }
    }
    strText = CString(out.data(), int(out.size()));
}
