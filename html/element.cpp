// Element and BoxElement: the tag table, attribute lookup, the font a style
// word makes, the dump and the base export.
#include "html/element.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "html/decodetext.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"

// The position in this table is the element's type number: H1, for instance, is 19. Dump reads
// names by that number and LookupTag answers with it, so the order has to agree with the TAG_
// constants. LookupTag also sorts the first kTagNameCount names by first letter and length, so
// those must begin with a capital and have at most 10 characters.
const char* const g_aszTagNames[kTagTableSize] = {
    "A",      "ADDRESS",    "B",        "BASE",     "BLOCKQUOTE", "BODY", "BR",   "CAPTION", "CENTER", "CITE",
    "CODE",   "DD",         "DIR",      "DL",       "DT",         "EM",   "FIG",  "FONT",    "FORM",   "H1",
    "H2",     "H3",         "H4",       "H5",       "H6",         "HEAD", "HR",   "HTML",    "I",      "IMAGE",
    "IMG",    "INPUT",      "VELNARO",  "ISINDEX",  "KBD",        "LI",   "LINK", "LISTING", "MENU",   "META",
    "NEXTID", "OL",         "OPTION",   "P",        "PLAINTEXT",  "PRE",  "SAMP", "SCRIPT",  "SELECT", "STRONG",
    "TABLE",  "TD",         "TEXTAREA", "TH",       "TITLE",      "TR",   "TT",   "U",       "UL",     "VAR",
    "XMP",    "base class", "END",      "ENDTABLE", "IMGINPUT",   "TEXT",
};

Element::Element(int nType) : m_nType(nType) {}

Element::~Element() = default;

// Answers null when the text ends before a '>'. Quotes aren't considered, so a '>' inside a quoted
// value ends the tag too.
const char* FindTagEnd(const char* p)
{
    // Most tags are short: the first bytes are looked at here.
    for (int i = 0; i < 16; ++i, ++p) {
        if (*p == '>')
            return p;
        if (!*p)
            return nullptr;
    }
    // The first sixteen bytes are known to hold neither '>' nor the end, so the search goes on
    // behind them.
    return std::strchr(p, '>');
}

// Returns the tag's text without its brackets and moves the cursor behind it: "<br clear=all>x"
// gives "br clear=all" and leaves the cursor at the x. A tag never closed takes all the remaining
// text, and the cursor stops at the terminating null.
CString CopyTagText(const char*& pCursor)
{
    const char* p = pCursor;
    if (*p == '<')
        ++p;
    if (const char* pEnd = FindTagEnd(p)) {
        pCursor = pEnd + 1;
        return CString(p, int(pEnd - p));
    }
    pCursor = p + std::strlen(p);
    return CString(p, int(pCursor - p));
}

int Element::ParseAttributes(const char*& pCursor)
{
    // Every attribute lookup searches m_strText, so it is filled before anything else. Overriding
    // methods call this one first for the same reason.
    m_strText = CopyTagText(pCursor);
    CString strName;
    GetAttributeValue("name", strName);
    SetName(strName);
    return 1;
}

const CString& Element::GetName() const
{
    // The result is a reference, so an element without a name needs a string that outlives the
    // call.
    static const CString strNone;
    return m_pName ? *m_pName : strNone;
}

void Element::SetName(const CString& strName)
{
    // An empty name is stored as no string at all, so nameless elements hold just a null pointer.
    if (strName.IsEmpty())
        m_pName.reset();
    else if (m_pName)
        *m_pName = strName;
    else
        m_pName = std::make_unique<CString>(strName);
}

void Element::Dump(std::string& out) const
{
    out += "===========================\n";
    out += "class Element_";
    // The type is used as an index without a check, so it has to lie within the tag table.
    out += g_aszTagNames[m_nType];
    out += '\n';
    if (!m_strText.IsEmpty()) {
        out += "pText = ";
        out += m_strText.str();
        out += '\n';
    }
}

// The font is kept as a pointer and isn't deleted with the element, so it has to live as long as
// the element uses it.
void Element::SetStyle(CFont* pFont, DWORD dwStyle)
{
    m_pFont = pFont;
    m_dwStyle = dwStyle;
}

void Element::ApplyStyle(CFont*&, DWORD&, const CHtmlFontTable&) {}

void Element::GetStyle(CFont*& pFont, DWORD& dwStyle) const
{
    pFont = m_pFont;
    dwStyle = m_dwStyle;
}

void Element::Draw(CDC*, int, int, const CRect&) {}

void Element::Layout(CDC*, CFlowContext&) {}

BOOL Element::NeedsDraw(int, int, CDC*) { return FALSE; }

void Element::WriteRtf(int nMode, std::string& out)
{
    // The base version exports only the tag's own text, and only in source mode.
    if (nMode == RTF_SOURCE)
        out += m_strText.str();
}

int Element::GetOriginY() const { return 0; }

CRect Element::GetLineRect(int) const { return CRect(0, 0, 0, 0); }

// Line rectangles are relative to the element's origin; adding the origin here makes them
// positions on the page. Only the vertical sides need it.
CRect Element::GetLineBoxRect(int nMode) const
{
    CRect rc = GetLineRect(nMode);
    rc.top += GetOriginY();
    rc.bottom += GetOriginY();
    return rc;
}

// Besides answering, this moves rc from the element's coordinates into the view's, even when the
// answer is FALSE, and the Draw methods go on with the moved rectangle. A top of 10 with origin
// 1000 and scroll position 900 becomes 110.
BOOL Element::IntersectsView(int nScrollX, int nScrollY, const CRect& rcClip, CRect& rc) const
{
    const LONG nOrigin = GetOriginY();
    rc.OffsetRect(-nScrollX, nOrigin - nScrollY);
    // An element whose origin lies more than kViewReach from the scroll position is ruled out by
    // that alone.
    if (nOrigin < nScrollY - kViewReach || nOrigin > nScrollY + kViewReach)
        return FALSE;
    return rc.left < rcClip.right && rc.right > rcClip.left && rc.top < rcClip.bottom && rc.bottom > rcClip.top;
}

// Answers 0 for an element above the view, 1 for one that meets it and 2 for one below it. Only
// the vertical position counts.
int Element::ClassifyAgainstRect(int nScrollY, const CRect& rcView) const
{
    const LONG nOrigin = GetOriginY();
    if (nOrigin < nScrollY - kViewReach)
        return 0;
    if (nOrigin > nScrollY + kViewReach)
        return 2;
    const auto* pBox = dynamic_cast<const BoxElement*>(this);
    // An element without line boxes has no place on the page yet and is classed as below the view.
    if (!pBox || !pBox->m_pLineBoxes)
        return 2;
    // Boxes are chained newest first, so mode 1 gives the first one laid out and mode 2 the last.
    // The last one's bottom decides "above", the first one's top "below".
    const CRect rcFirst = GetLineRect(1);
    const CRect rcLast = GetLineRect(2);
    if (rcLast.bottom + nOrigin - nScrollY <= rcView.top)
        return 0;
    if (rcFirst.top + nOrigin - nScrollY >= rcView.bottom)
        return 2;
    return 1;
}

void Element::ClearBreak(CFlowContext& flow) const
{
    CString strValue;
    // GetAttribute is asked, not GetAttributeValue, so that a bare "clear" counts too: it leaves
    // strValue empty and ends in ClearFloats(0). Without the attribute nothing happens.
    if (!GetAttribute("clear", &strValue))
        return;
    if (strValue.CompareNoCase("left") == 0)
        flow.ClearFloats(1);
    else if (strValue.CompareNoCase("right") == 0)
        flow.ClearFloats(2);
    else if (strValue.CompareNoCase("all") == 0)
        flow.ClearFloats(3);
    else
        flow.ClearFloats(0);
}

// Sets the nesting counts that all elements share back to zero and counts a new pass. The marker
// sizes are kept from pass to pass.
void Element::ResetLayoutState(CDC* pDC)
{
    CLayoutCounters& c = LayoutCounters();
    c.nBlockquoteDepth = c.nAddressDepth = c.nDefListDepth = c.nDefIndentDepth = 0;
    ++c.nPass;
    // Without a device context the flag stays unset, so a later call can still measure.
    if (!c.bMarkersMeasured && pDC) {
        CGdiObject* pOld = pDC->SelectStockObject(ANSI_VAR_FONT);
        // The samples fix the room for markers: three digits, a dot and a little space for
        // numbers, two underscores for bullets. Each list item uses these widths, so the items of
        // a list line up.
        c.sizeNumberMarker = pDC->GetTextExtent("123._", 5);
        c.sizeBulletMarker = pDC->GetTextExtent("__", 2);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        c.nMarkerDescent = tm.tmDescent;
        // The former font goes back in, as the caller's context must come out unchanged.
        if (pOld)
            pDC->SelectObject(pOld);
        c.bMarkersMeasured = TRUE;
    }
}

BOOL Element::TakeContent(const char*, int) { return FALSE; }

namespace {

bool IsAttrNameByte(unsigned char c) { return IsHtmlLetter(c) || IsHtmlDigit(c) || c == '-' || c == '.' || c == '_'; }

unsigned char AsciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

namespace {

// The name in the tag isn't null-terminated, so its length is passed along. Both must end
// together: the loop refuses a pszName that is shorter, and the last line one that is longer. Case
// doesn't matter.
bool SameAttributeName(const unsigned char* pName, size_t nName, const char* pszName)
{
    for (size_t i = 0; i < nName; ++i)
        if (!pszName[i] || AsciiUpper(pName[i]) != AsciiUpper(static_cast<unsigned char>(pszName[i])))
            return false;
    return !pszName[nName];
}

// Calls f(pName, nName, pValue0, pValue1, bQuoted) for the tag's attributes
// in order, pValue0 null for one without '=', until f answers true.
template <class F> void WalkAttributes(const CString& strTag, F&& f)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strTag.c_str());
    // Steps over the tag's own name, with the slash of an end tag, so that it isn't taken for an
    // attribute.
    if (*p == '/')
        ++p;
    while (IsHtmlLetter(*p) || IsHtmlDigit(*p))
        ++p;
    for (;;) {
        // Whatever can't begin a name, such as blanks, digits or stray quotes, is skipped. A name
        // therefore has at least one letter, and each round moves forward.
        while (*p && !IsHtmlLetter(*p))
            ++p;
        if (!*p)
            return;
        const unsigned char* pNameStart = p;
        while (IsAttrNameByte(*p))
            ++p;
        const size_t nName = size_t(p - pNameStart);
        // Blanks are allowed on both sides of '='. If no '=' follows them, p already stands at the
        // next name.
        while (IsHtmlBlank(*p))
            ++p;
        if (*p != '=') {
            if (f(pNameStart, nName, nullptr, nullptr, false))
                return;
            continue;
        }
        ++p;
        while (IsHtmlBlank(*p))
            ++p;
        const unsigned char* pValue0;
        const unsigned char* pValue1;
        bool bQuoted = false;
        if (*p == '"' || *p == '\'') {
            const unsigned char q = *p++;
            bQuoted = true;
            pValue0 = p;
            // A quote that is never closed takes the rest of the tag as its value; the test after
            // the loop then keeps p from passing the terminating null.
            while (*p && *p != q)
                ++p;
            pValue1 = p;
            if (*p)
                ++p;
        } else {
            pValue0 = p;
            // An unquoted value ends only at a blank, so slashes and '=' inside an address stay
            // part of it.
            while (*p && !IsHtmlBlank(*p))
                ++p;
            pValue1 = p;
        }
        if (f(pNameStart, nName, pValue0, pValue1, bQuoted))
            return;
    }
}

// What one attribute tells an ask whose name it has.
void TakeAttribute(const unsigned char* pValue0, const unsigned char* pValue1, bool bQuoted, CString* pValue,
                   BOOL* pHasValue)
{
    // An empty value counts only when it was quoted: alt="" has one, while alt= followed by a
    // blank has none. In the second case *pValue is left as it was.
    if (pValue0 && (pValue1 > pValue0 || bQuoted)) {
        if (pValue)
            *pValue = CString(reinterpret_cast<const char*>(pValue0), int(pValue1 - pValue0));
        if (pHasValue)
            *pHasValue = TRUE;
    }
}

}  // namespace

// TRUE means that the name is present, with or without a value; pHasValue tells the two apart. If
// a tag repeats a name, the first one counts.
BOOL Element::GetAttribute(const char* pszName, CString* pValue, BOOL* pHasValue) const
{
    if (pHasValue)
        *pHasValue = FALSE;
    if (!pszName || !*pszName || m_strText.IsEmpty())
        return FALSE;
    BOOL bFound = FALSE;
    WalkAttributes(m_strText, [&](const unsigned char* pName, size_t nName, const unsigned char* pValue0,
                                  const unsigned char* pValue1, bool bQuoted) {
        if (!SameAttributeName(pName, nName, pszName))
            return false;
        bFound = TRUE;
        TakeAttribute(pValue0, pValue1, bQuoted, pValue, pHasValue);
        return true;
    });
    return bFound;
}

// Answers several lookups in one walk over the tag, by the same rules as GetAttribute. The value
// strings aren't emptied beforehand, so an ask that finds nothing leaves its string as the caller
// set it.
void Element::GetAttributes(AttributeAsk* pAsks, int nAsks) const
{
    // Counts the asks still unanswered, so the walk can stop as soon as the last one is met. Asks
    // without a name are left out, since they never match and would keep the count above zero.
    int nOpen = 0;
    for (int i = 0; i < nAsks; ++i) {
        pAsks[i].bFound = pAsks[i].bHasValue = FALSE;
        if (pAsks[i].pszName && *pAsks[i].pszName)
            ++nOpen;
    }
    if (nOpen == 0 || m_strText.IsEmpty())
        return;
    WalkAttributes(m_strText, [&](const unsigned char* pName, size_t nName, const unsigned char* pValue0,
                                  const unsigned char* pValue1, bool bQuoted) {
        // The loop doesn't stop at a match, so two asks for the same name are both answered by the
        // one attribute.
        for (int i = 0; i < nAsks; ++i) {
            AttributeAsk& a = pAsks[i];
            if (a.bFound || !a.pszName || !SameAttributeName(pName, nName, a.pszName))
                continue;
            a.bFound = TRUE;
            TakeAttribute(pValue0, pValue1, bQuoted, a.pValue, &a.bHasValue);
            --nOpen;
        }
        return nOpen == 0;
    });
}

BOOL Element::GetAttributeValue(const char* pszName, CString& strValue) const
{
    BOOL bHasValue = FALSE;
    // Emptied first, so the caller never sees an old value when the answer is FALSE.
    strValue.Empty();
    return GetAttribute(pszName, &strValue, &bHasValue) && bHasValue;
}

BOOL Element::GetDecodedAttribute(const char* pszName, CString& strValue) const
{
    if (!GetAttributeValue(pszName, strValue))
        return FALSE;
    DecodeAttributeValue(strValue);
    return TRUE;
}

void Element::DecodeAttributeValue(CString& strValue)
{
    // Most values hold no '&', and those are left untouched without a decoding pass.
    if (strValue.Find('&') >= 0) {
        strValue = DecodeText(strValue.c_str(), strValue.GetLength(), DECODE_ATTRIBUTE);
        // The text runs' mark for a no-break space is a no-break space here.
        strValue.Replace(char(kNonBreakingSpace), '\xA0');
    }
}

// Reads a leading whole number and ignores what follows it, so "50%" gives 50. A missing
// attribute, or a value without a digit after the optional sign, gives nDefault, which isn't held
// to the limits. A number that was read is: "-5" with a minimum of 0 gives 0.
LONG Element::GetNumberAttribute(const char* pszName, LONG nDefault, LONG nMin, LONG nMax) const
{
    CString str;
    if (!GetAttributeValue(pszName, str))
        return nDefault;
    const char* p = str.c_str();
    while (IsHtmlBlank(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    if (!IsHtmlDigit(static_cast<unsigned char>(*p)))
        return nDefault;
    // Digits beyond the limits only keep the value past them.
    long long n = 0;
    for (; IsHtmlDigit(static_cast<unsigned char>(*p)); ++p)
        if (n <= 0x7FFFFFFF)
            n = n * 10 + (*p - '0');
    return LONG(std::clamp<long long>(bNegative ? -n : n, nMin, nMax));
}

BOOL Element::GetAttributeOrName(const char* pszName, CString& strValue) const
{
    BOOL bHasValue = FALSE;
    strValue.Empty();
    if (!GetAttribute(pszName, &strValue, &bHasValue))
        return FALSE;
    if (!bHasValue)
        strValue = pszName;
    return TRUE;
}

void Element::MakeLogFont(LOGFONT& lf) const
{
    if (m_pFont)
        m_pFont->GetLogFont(&lf);
    else
        lf = LOGFONT();
    // The style bits are laid over the element's font and only add to it: a font that is already
    // italic or bold stays so when the bit is clear. Links are underlined like underlined text.
    const DWORD s = m_dwStyle;
    if (s & SW_ITALIC)
        lf.lfItalic = 1;
    if (s & (SW_UNDERLINE | SW_LINK))
        lf.lfUnderline = 1;
    if (s & SW_STRIKEOUT)
        lf.lfStrikeOut = 1;
    if (s & SW_BOLD)
        lf.lfWeight = 800;
    if (s & SW_FONTSIZE) {
        // The top byte holds the base size that relative sizes count from; 0 means that none was
        // set, and the usual 3 is used.
        int nBase = int(s >> 24);
        if (nBase == 0)
            nBase = 3;
        // Bits 16-22 hold a signed 7-bit size.
        int nSize = int((s & SW_SIZEMASK) >> 16);
        // Bit 6 is the sign: 0x7F is 127 - 128 = -1, which on base 3 gives step 2.
        if (nSize & 0x40)
            nSize -= 0x80;
        int nStep;
        if (s & SW_SIZERELATIVE)
            nStep = nBase + nSize;
        else
            nStep = nSize ? nSize : 3;
        if (nStep < 1)
            nStep = 1;
        if (nStep > 7)
            nStep = 7;
        static const int kGrow[7] = {4, 2, 0, -2, -6, -12, -30};
        // Step 3 leaves the height as it is. With the negative character heights of a LOGFONT,
        // subtracting enlarges: -16 at step 5 becomes -22, and at step 1 it becomes -12.
        lf.lfHeight += kGrow[nStep - 1];
    }
}

BoxElement::BoxElement(int nType) : Element(nType) { m_dwFlags |= EF_BOX | EF_OCCUPIES; }

// The element owns its chain of line boxes, so it frees them here.
BoxElement::~BoxElement() { FreeLineBoxes(); }

void BoxElement::Dump(std::string&) const {}

void BoxElement::Layout(CDC*, CFlowContext&)
{
    // Line boxes are relative to the flow's origin at layout time; the flow
    // context that carries it comes with the text layout.
}

BOOL BoxElement::NeedsDraw(int, int nScrollY, CDC*)
{
    if (m_dwFlags & EF_ALWAYSDRAWN)
        return TRUE;
    // Any window is shorter than the reach; Draw clips box by box.
    return ClassifyAgainstRect(nScrollY, CRect(-0x3FFFFFFF, 0, 0x3FFFFFFF, kViewReach)) == 1;
}

CClickAction* BoxElement::CreateClickAction(Element_A*, const CRect&) { return nullptr; }

// Mode 2 gives the newest box, the head of the chain; mode 1 the oldest, at its tail; other modes
// the smallest rectangle around them all. Without boxes it is empty.
CRect BoxElement::GetLineRect(int nMode) const
{
    if (!m_pLineBoxes)
        return CRect(0, 0, 0, 0);
    auto rectOf = [](const CLineBox* p) { return CRect(p->m_nLeft, p->m_nTop, p->m_nRight, p->m_nBottom); };
    if (nMode == 2)
        return rectOf(m_pLineBoxes);
    const CLineBox* p = m_pLineBoxes;
    if (nMode == 1) {
        while (p->m_pNext)
            p = p->m_pNext;
        return rectOf(p);
    }
    CRect rc = rectOf(p);
    for (p = p->m_pNext; p; p = p->m_pNext) {
        rc.left = std::min(rc.left, p->m_nLeft);
        rc.top = std::min(rc.top, p->m_nTop);
        rc.right = std::max(rc.right, p->m_nRight);
        rc.bottom = std::max(rc.bottom, p->m_nBottom);
    }
    return rc;
}

void BoxElement::ShiftNewestLineBox(LONG dx)
{
    if (m_pLineBoxes) {
        m_pLineBoxes->m_nLeft += dx;
        m_pLineBoxes->m_nRight += dx;
    }
}

// Moves the newest box up or down once the line's ascent is known, keeping its height. The line is
// measured from the flow's origin and the box from the element's, so the difference goes in:
// origin 500, ascent 40, element origin 480 and descent 3 put the bottom at 63.
void BoxElement::AlignToLine(const CFlowContext& flow)
{
    CLineBox* p = m_pLineBoxes;
    if (!p)
        return;
    const LONG nHeight = p->m_nBottom - p->m_nTop;
    p->m_nBottom = flow.m_nOrigin + flow.m_nLineAscent - m_nOriginY + m_nDescent;
    p->m_nTop = p->m_nBottom - nHeight;
}

void BoxElement::DropNewestLineBox()
{
    if (CLineBox* p = m_pLineBoxes) {
        m_pLineBoxes = p->m_pNext;
        delete p;
    }
}

// Takes ownership of the box and puts it at the front. GetLineRect and the methods for the newest
// box depend on this order.
void BoxElement::AddLineBox(CLineBox* pBox)
{
    pBox->m_pNext = m_pLineBoxes;
    m_pLineBoxes = pBox;
}

void BoxElement::FreeLineBoxes()
{
    // The head ends up null, so a second call does nothing and a new layout can start adding at
    // once.
    while (CLineBox* p = m_pLineBoxes) {
        m_pLineBoxes = p->m_pNext;
        delete p;
    }
}

// Reads the letters and digits at pszText as a tag name in any case, and answers TAG_BASECLASS for
// one that isn't in the table. The text has to start at the name itself: a leading '<' or '/'
// makes the name empty.
int LookupTag(const char* pszText)
{
    char szName[73];
    int n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    while (n < 72 && (IsHtmlLetter(p[n]) || IsHtmlDigit(p[n]))) {
        szName[n] = char(AsciiUpper(p[n]));
        ++n;
    }
    szName[n] = 0;
    // Every tag of a page is looked up here: the names are grouped by first
    // letter and length, and a group holds a few names at most.
    constexpr int kLongest = 10;
    struct NameGroups {
        unsigned char aFirst[26][kLongest + 2];  // group (letter, length) starts at aFirst[letter][length]
        unsigned char aOrder[kTagNameCount];
    };
    // Built once, on the first call, by a counting sort: count the names of each letter and
    // length, turn the counts into start positions, then put each name's index into its group.
    static const NameGroups groups = [] {
        NameGroups g{};
        int aCount[26][kLongest + 1] = {};
        for (int i = 0; i < kTagNameCount; ++i)
            ++aCount[g_aszTagNames[i][0] - 'A'][std::strlen(g_aszTagNames[i])];
        int nStart = 0;
        for (int c = 0; c < 26; ++c)
            for (int len = 0; len <= kLongest; ++len) {
                g.aFirst[c][len] = (unsigned char)nStart;
                nStart += aCount[c][len];
            }
        for (int c = 0; c < 26; ++c)
            g.aFirst[c][kLongest + 1] = (unsigned char)(c + 1 < 26 ? g.aFirst[c + 1][0] : nStart);
        int aNext[26][kLongest + 1];
        for (int c = 0; c < 26; ++c)
            for (int len = 0; len <= kLongest; ++len)
                aNext[c][len] = g.aFirst[c][len];
        for (int i = 0; i < kTagNameCount; ++i)
            g.aOrder[aNext[g_aszTagNames[i][0] - 'A'][std::strlen(g_aszTagNames[i])]++] = (unsigned char)i;
        return g;
    }();
    // Must come before the index below: a digit in first place would give a negative row, and a
    // longer name a column outside the table.
    if (n == 0 || n > kLongest || !IsHtmlLetter(static_cast<unsigned char>(szName[0])))
        return TAG_BASECLASS;
    const int c = szName[0] - 'A';
    // "TR" is compared only with TD, TH and TR, the T names of length two up to the match. First
    // letter and length already agree within a group, so the comparison starts at the second
    // character.
    for (int k = groups.aFirst[c][n]; k < groups.aFirst[c][n + 1]; ++k) {
        const int i = groups.aOrder[k];
        const char* pszTag = g_aszTagNames[i];
        int j = 1;
        while (j < n && pszTag[j] == szName[j])
            ++j;
        if (j == n)
            return i;
    }
    return TAG_BASECLASS;
}
