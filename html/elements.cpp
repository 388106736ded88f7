// Element classes: attributes, style changes, the factory and the export.
#include "html/elements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "html/decodetext.h"
#include "html/macrotag.h"
#include "scene/dib.h"

namespace {

// Each start tag becomes an element whose class CreateElement picks from the factory table.
// ParseAttributes then reads the tag's text into members, and ApplyStyle folds the element's
// effect into a running font and style word. An Element_END undoes that effect for the type it
// ends. The style word holds bits and not a stack, so an end tag clears its bit or goes back to
// the base font instead of restoring what was there before. WriteRtf exports the same elements as
// plain text, source or RTF, where a group opened by a start element is closed by the end element.
const char* const kAlignKeywords[] = {"LEFT", "CENTER", "RIGHT", "JUSTIFY", "BLEEDLEFT", "BLEEDRIGHT", "DECIMAL"};

}  // namespace

// Returns the position of strValue in kAlignKeywords, ignoring case. Bit i of dwMask admits
// keyword i, so 0x7F admits all seven. A word that is unknown or masked out gives nDefault.
// Callers test the number itself (1 is CENTER), so the order of the table is part of the contract.
int LookupAlignKeyword(const CString& strValue, DWORD dwMask, int nDefault)
{
    for (int i = 0; i < int(std::size(kAlignKeywords)); ++i)
        if ((dwMask & (1u << i)) && CompareNoCase1252(strValue.str(), kAlignKeywords[i]) == 0)
            return i;
    return nDefault;
}

// Escapes the three characters RTF treats as syntax and writes bytes above 0x7F as \' and two hex
// digits: 0xE9 becomes \'e9. Other bytes, control characters included, pass unchanged.
void AppendRtfText(std::string& out, const char* pText, int nLength)
{
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < nLength; ++i) {
        // Where char is signed, a byte above 0x7F would be negative: it would miss the hex branch
        // below and index kHex out of range.
        const unsigned char c = static_cast<unsigned char>(pText[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c > 0x7F) {
            out += "\\'";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
}

// Only sets the bit. However many start tags set it, one matching end tag in Element_END clears
// it.
void CStyleBitElement::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&) { dwStyle |= m_dwBit; }

void CStyleBitElement::WriteRtf(int nMode, std::string& out)
{
    // m_pszRtf may be null, and then the rich copy gets nothing for this tag.
    if (nMode == RTF_RICH) {
        if (m_pszRtf)
            out += m_pszRtf;
    } else {
        Element::WriteRtf(nMode, out);
    }
}

// The tag text has to be copied first, because GetAttributes searches m_strText. The asks are read
// back by position: 0 is name, 1 is href, 2 is vn_ftp.
int Element_A::ParseAttributes(const char*& pCursor)
{
    // Every link of a page comes here: its three names in one pass.
    m_strText = CopyTagText(pCursor);
    CString strName;
    m_strHref.Empty();
    AttributeAsk asks[] = {{"name", &strName}, {"href", &m_strHref}, {"vn_ftp"}};
    GetAttributes(asks, int(std::size(asks)));
    SetName(asks[0].bHasValue ? strName : CString());
    // An href without a value does not count as a link. vn_ftp is a bare switch, so its presence
    // is enough.
    m_bHasHref = asks[1].bHasValue;
    if (m_bHasHref)
        DecodeAttributeValue(m_strHref);
    else
        m_strHref.Empty();
    m_bFtpLink = asks[2].bFound;
    // Runs after the decoding above, so that the address is resolved from its real characters:
    // "a?b&amp;c" goes in as "a?b&c".
    if (m_bHasHref)
        m_strResolved = ResolveLinkAddress(m_strHref);
    return 1;
}

// An anchor without an href value, such as a mere jump target, leaves the running style alone.
void Element_A::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    if (m_bHasHref)
        dwStyle |= SW_LINK;
}

void Element_A::WriteRtf(int nMode, std::string& out)
{
    if (nMode == RTF_RICH) {
        if (m_bHasHref)
            out += "{\\i\\f4\\fs24\\ul ";
    } else {
        Element::WriteRtf(nMode, out);
    }
}

void CBreakElement::WriteRtf(int nMode, std::string& out)
{
    if (nMode == RTF_PLAIN)
        out += "\r\n";
    else if (nMode == RTF_RICH)
        out += "{\\par}";
    else
        Element::WriteRtf(nMode, out);
}

// Only "center" has an effect; other keywords are recognised but set nothing. SW_PARAALIGN is set
// along with SW_CENTER to record that the centring came from a paragraph.
int Element_P::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    CString strAlign;
    if (GetAttributeValue("align", strAlign) && LookupAlignKeyword(strAlign, 0x7F, -1) == 1)
        m_dwStyle |= SW_PARAALIGN | SW_CENTER;
    return 1;
}

void Element_P::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    // The previous paragraph's centring goes first, since a new paragraph may start without an end
    // tag. Centring without the SW_PARAALIGN mark, as from a CENTER tag, stays. Clearing after the
    // next line would wipe this paragraph's own alignment.
    if (dwStyle & SW_PARAALIGN)
        dwStyle &= ~(SW_PARAALIGN | SW_CENTER);
    dwStyle |= m_dwStyle & (SW_PARAALIGN | SW_CENTER);
}

int ListElement::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    CString strType;
    // The marker kind is the first character of "type" with its case kept, so "a" and "A" stay
    // distinct; 0 means none was given.
    m_nMarkerKind = GetAttributeValue("type", strType) ? static_cast<unsigned char>(strType.c_str()[0]) : 0;
    m_nStart = GetNumberAttribute("start", 1);
    return 1;
}

void ListElement::WriteRtf(int nMode, std::string& out)
{
    // Only ordered and unordered lists break the copied text.
    if (m_nType == TAG_OL || m_nType == TAG_UL)
        CBreakElement::WriteRtf(nMode, out);
    else
        Element::WriteRtf(nMode, out);
}

int Element_FONT::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    CString strSize;
    if (GetAttributeValue("size", strSize)) {
        // The style word holds a signed 7-bit size; anything beyond is
        // clamped later to the seven steps anyway.
        m_nSize = GetNumberAttribute("size", 0, -64, 63);
        // The sign is taken from the text because the number alone cannot tell "+2" (two steps up)
        // from "2" (size two).
        m_bRelative = strSize.c_str()[0] == '+' || strSize.c_str()[0] == '-';
    }
    return 1;
}

// Stores the size in bits 16 to 22 as 7-bit two's complement. Size "+2" gives 0x00020000 with
// SW_SIZERELATIVE, and "-1" gives 0x007F0000.
void Element_FONT::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    dwStyle |= SW_FONTSIZE;
    // The old size must be masked out before the new one goes in: 3 merged into 4 would read as 7.
    dwStyle = (dwStyle & ~SW_SIZEMASK) | ((DWORD(m_nSize) & 0x7F) << 16);
    if (m_bRelative)
        dwStyle |= SW_SIZERELATIVE;
    else
        dwStyle &= ~SW_SIZERELATIVE;
}

// Works as for a paragraph, but with a mark of its own, so that the end of a paragraph does not
// cancel a heading's centring.
int CHeadingElement::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    CString strAlign;
    if (GetAttributeValue("align", strAlign) && LookupAlignKeyword(strAlign, 0x7F, -1) == 1)
        m_dwStyle |= SW_HEADINGALIGN | SW_CENTER;
    return 1;
}

void CHeadingElement::ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts)
{
    // Relies on the six heading tags and the six heading fonts being consecutive and in the same
    // order: for H3, 21 - 19 = 2, which is FONT_H3.
    pFont = fonts.Get(FONT_H1 + (m_nType - TAG_H1));
    if (dwStyle & SW_HEADINGALIGN)
        dwStyle &= ~(SW_HEADINGALIGN | SW_CENTER);
    dwStyle |= m_dwStyle & (SW_HEADINGALIGN | SW_CENTER);
}

void CHeadingElement::WriteRtf(int nMode, std::string& out)
{
    // The space ends the control word, so a heading that starts with a
    // digit does not change the size.
    static const char* const kRtf[6] = {"{\\par\\b\\f4\\fs52 ", "{\\par\\b\\f4\\fs48 ", "{\\par\\b\\f4\\fs44 ",
                                        "{\\par\\b\\f4\\fs36 ", "{\\par\\b\\f4\\fs28 ", "{\\par\\b\\f4\\fs24 "};
    // The group opened here stays open over the heading's text; Element_END writes "\par\fs24}" to
    // close it.
    if (nMode == RTF_RICH)
        out += kRtf[m_nType - TAG_H1];
    else
        Element::WriteRtf(nMode, out);
}

void Element_LI::WriteRtf(int nMode, std::string& out)
{
    if (nMode == RTF_PLAIN) {
        out += "\r\n";
        // The marker's place: its line box, once laid out.
        const CLineBox* pFirst = m_pLineBoxes;
        // Boxes are linked newest first, so the item's first box is at the end of the chain. An
        // item without boxes has no indent.
        while (pFirst && pFirst->m_pNext)
            pFirst = pFirst->m_pNext;
        // One space stands for five pixels, so a left edge of 40 gives 8 spaces. The test for a
        // positive edge also keeps a negative one from turning into a huge count in size_t.
        if (pFirst && pFirst->m_nLeft > 0)
            out.append(size_t(pFirst->m_nLeft / 5), ' ');
        out += m_strMarker.str();
        out += ' ';
    } else if (nMode == RTF_RICH) {
        out += "{\\par}";
    } else {
        Element::WriteRtf(nMode, out);
    }
}

int Element_PRE::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    m_bWrap = HasAttribute("wrap");
    return 1;
}

void Element_PRE::ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts)
{
    // The running SW_KEEPBLANKS is dropped before this block's own "wrap" decides it, so a setting
    // from an enclosing block does not carry over.
    pFont = fonts.Get(FONT_FIXED);
    // Preformatted lines run on past the right margin, as their author set
    // them; "wrap" asks for them to be broken there.
    dwStyle = (dwStyle & ~DWORD(SW_KEEPBLANKS)) | SW_PRE | (m_bWrap ? DWORD(SW_KEEPBLANKS) : 0);
}

// Changes only the font; the style bits stay as they are.
void Element_TT::ApplyStyle(CFont*& pFont, DWORD&, const CHtmlFontTable& fonts) { pFont = fonts.Get(FONT_FIXED); }

// Accepts whatever follows the tag, the first empty offer included, and stores none of it.
BOOL Element_SCRIPT::TakeContent(const char*, int) { return TRUE; }

int Element_ISINDEX::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    GetAttributeValue("href", m_strHref);
    m_bHasPrompt = GetAttributeValue("prompt", m_strPrompt);
    return 1;
}

int Element_IMG::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    // The first of the three attributes found wins, and the later ones are not looked up. Without
    // any of them the source is the word "missing".
    if (!GetDecodedAttribute("x-altsrc", m_strSource) && !GetDecodedAttribute("altsrc", m_strSource) &&
        !GetDecodedAttribute("src", m_strSource))
        m_strSource = "missing";
    if (HasAttribute("ismap"))
        m_dwFlags |= EF_ISMAP;
    m_nWidth = GetNumberAttribute("width", 0);
    m_nHeight = GetNumberAttribute("height", 0);
    // A size counts only when both sides are positive. With width 100 and no height, both become 0
    // and EF_HASSIZE stays unset.
    if (m_nWidth > 0 && m_nHeight > 0) {
        m_dwFlags |= EF_HASSIZE;
    } else {
        m_nWidth = 0;
        m_nHeight = 0;
    }
    // Kept apart from the width so that border="0" can be told from no border attribute at all.
    m_bHasBorder = HasAttribute("border");
    m_nBorder = GetNumberAttribute("border", 0, 0);
    CString strAlign;
    if (GetAttributeValue("align", strAlign)) {
        strAlign.MakeLower();
        static const struct {
            const char* pszName;
            int nCode;
        } kAligns[] = {{"middle", 3}, {"absmiddle", 3}, {"bottom", 4}, {"absbottom", 4}, {"baseline", 4},
                       {"right", 1},  {"left", 0},      {"top", 2},    {"texttop", 2}};
        for (const auto& a : kAligns)
            if (strAlign.Compare(a.pszName) == 0) {
                m_nAlign = a.nCode;
                break;
            }
        // "center" is no alignment code: it centres the image through its own style bits and
        // leaves m_nAlign alone.
        if (strAlign.Compare("center") == 0)
            m_dwOwnStyle |= SW_CENTER;
    }
    // Must follow the alignment lookup: codes 0 and 1 (left and right) get 3 pixels of space by
    // default, the others none. A negative hspace or vspace is raised to 0.
    const LONG nSpace = m_nAlign <= 1 ? 3 : 0;
    m_nHSpace = GetNumberAttribute("hspace", nSpace, 0);
    m_nVSpace = GetNumberAttribute("vspace", nSpace, 0);
    GetDecodedAttribute("alt", m_strAlt);
    return 1;
}

// The image's centring goes into the style stored for this element only. dwStyle is a copy, so the
// caller's running style is not centred with it.
void Element_IMG::SetStyle(CFont* pFont, DWORD dwStyle) { Element::SetStyle(pFont, dwStyle | m_dwOwnStyle); }

// An image has two flag words, the element's and that of its CImageElement part. The two flags
// named here must be in both; others go to the element's word alone.
void Element_IMG::SetFlag(DWORD dwFlag)
{
    m_dwFlags |= dwFlag;
    if (dwFlag & (EF_SHARESIMAGE | EF_BACKGROUND))
        CImageElement::m_dwFlags |= dwFlag & (EF_SHARESIMAGE | EF_BACKGROUND);
}

// Hands this image's picture, palette and load state to each element after it in the shared chain.
// They point to the same picture, so a later change here reaches them only with another call.
void Element_IMG::UpdateLinkedImages()
{
    for (Element_IMG* e = GetNextShared(); e; e = e->GetNextShared()) {
        e->m_dwFlags |= EF_HASSIZE;
        e->CImageElement::m_dwFlags |= CImageElement::SharesImage;
        e->m_pImage = m_pImage;
        e->m_pPalette = m_pPalette;
        e->m_nLoadState = m_nLoadState;
        if (!e->HasSize()) {
            e->m_nWidth = m_nWidth;
            e->m_nHeight = m_nHeight;
        }
    }
}

void Element_IMG::WriteRtf(int nMode, std::string& out)
{
    if (nMode == RTF_SOURCE) {
        Element::WriteRtf(nMode, out);
        return;
    }
    if (nMode == RTF_RICH && m_pImage && !m_bPlaceholder) {
        // The picture itself, as a packed device-independent bitmap.
        const LONG w = m_pImage->GetWidth(), h = m_pImage->GetHeight();
        char sz[160];
        // The bitmap is written as 8 bits per pixel in one plane. Its rows are padded to a
        // multiple of four bytes, so a width of 101 gives 104 bytes.
        std::snprintf(sz, sizeof sz,
                      "{\\pict\\picw%ld\\pich%ld\\dibitmap0\\wbmbitspixel%d\\wbmplanes%d\\wbmwidthbytes%ld\r\n",
                      long(w), long(h), 8, 1, long((w + 3) & ~3L));
        out += sz;
        CString hex;
        m_pImage->AppendHex(hex);
        out += hex.str();
        out += "}";
        return;
    }
    // Without a picture both copies name the image.
    const std::string strLabel = "[embedded image " + m_strSource.str() + "]";
    // The source comes from the page and may hold braces or backslashes, which would break the RTF
    // unless escaped.
    if (nMode == RTF_RICH)
        AppendRtfText(out, strLabel.data(), int(strLabel.size()));
    else
        out += strLabel;
}

void Element_END::ApplyStyle(CFont*& pFont, DWORD& s, const CHtmlFontTable& fonts)
{
    switch (m_nEndedType) {
    case TAG_A: s &= ~SW_LINK; break;
    case TAG_ADDRESS:
    case TAG_BLOCKQUOTE:
    case TAG_EM:
    case TAG_I: s &= ~SW_ITALIC; break;
    case TAG_B:
    case TAG_CITE:
    case TAG_STRONG: s &= ~SW_BOLD; break;
    case TAG_CENTER: s &= ~SW_CENTER; break;
    // The size bits stay in the word; the next FONT tag overwrites them.
    case TAG_FONT: s &= ~SW_FONTSIZE; break;
    case TAG_U: s &= ~SW_UNDERLINE; break;
    case TAG_H1:
    case TAG_H2:
    case TAG_H3:
    case TAG_H4:
    case TAG_H5:
    case TAG_H6:
        pFont = fonts.Get(FONT_BASE);
        // Centring is removed only if a heading put it there, so an enclosing CENTER outlives a
        // plain heading.
        if (s & SW_HEADINGALIGN)
            s &= ~(SW_HEADINGALIGN | SW_CENTER);
        break;
    case TAG_LISTING:
    case TAG_PLAINTEXT:
    case TAG_PRE:
    case TAG_XMP:
        pFont = fonts.Get(FONT_BASE);
        // Blanks are kept only inside the block: the end takes both bits.
        s &= ~(SW_PRE | SW_KEEPBLANKS);
        break;
    case TAG_P:
        if (s & SW_PARAALIGN)
            s &= ~(SW_PARAALIGN | SW_CENTER);
        break;
    case TAG_TT: pFont = fonts.Get(FONT_BASE); break;
    default: break;
    }
}

void Element_END::WriteRtf(int nMode, std::string& out)
{
    switch (m_nEndedType) {
    case TAG_A:
    case TAG_B:
    case TAG_CITE:
    case TAG_EM:
    case TAG_I:
    case TAG_STRONG:
    case TAG_U:
        if (nMode == RTF_PLAIN)
            out += "\r\n";
        else if (nMode == RTF_RICH)
            out += "}";
        break;
    case TAG_H1:
    case TAG_H2:
    case TAG_H3:
    case TAG_H4:
    case TAG_H5:
    case TAG_H6:
        if (nMode == RTF_PLAIN)
            out += "\r\n";
        else if (nMode == RTF_RICH)
            out += "\\par\\fs24}";
        break;
    default: Element::WriteRtf(nMode, out); break;
    }
}

// Builds the run's text, collapsing blanks and decoding character references unless the fast path
// shows there is nothing to do.
Element_TEXT::Element_TEXT(const char* pText, int nLength, int nCollapse) : BoxElement(TAG_TEXT)
{
    m_dwFlags |= EF_TEXT;
    if (nCollapse == DECODE_COLLAPSE && IsPlainCollapsedText(pText, nLength)) {
        // Most runs: nothing to collapse or decode, no non-breaking space.
        m_strText = CString(pText, nLength);
        return;
    }
    const char* p = pText;
    const char* pEnd = pText + nLength;
    // Trims the raw text before decoding, so a blank written as a character reference is not seen
    // here. "  a  " becomes " a ", and a run of blanks alone shrinks to one, since the loops stop
    // at one character.
    if (nCollapse && nLength > 0) {
        // At most one blank at either end survives.
        while (pEnd - p > 1 && IsHtmlBlank(static_cast<unsigned char>(p[0])) &&
               IsHtmlBlank(static_cast<unsigned char>(p[1])))
            ++p;
        while (pEnd - p > 1 && IsHtmlBlank(static_cast<unsigned char>(pEnd[-1])) &&
               IsHtmlBlank(static_cast<unsigned char>(pEnd[-2])))
            --pEnd;
    }
    m_strText = DecodeText(p, int(pEnd - p), nCollapse);
    if (m_strText.Find(kNonBreakingSpace) >= 0) {
        // The copy must be taken before the replacement, which loses the difference between the
        // two kinds of space. Each replacement is one character for one, so offsets agree in both
        // strings. Runs without such a space pay only for a null pointer.
        m_pBreakText = std::make_unique<CString>(m_strText);
        m_strText.Replace(kNonBreakingSpace, ' ');
    }
}

// An empty result means the run has no non-breaking space and its ordinary text serves. The
// reference to the run's own string lasts only as long as the element.
const CString& Element_TEXT::GetBreakText() const
{
    static const CString strNone;
    return m_pBreakText ? *m_pBreakText : strNone;
}

void Element_TEXT::WriteRtf(int nMode, std::string& out)
{
    if (nMode == RTF_RICH)
        AppendRtfText(out, m_strText.c_str(), m_strText.GetLength());
    else
        out += m_strText.str();
}

namespace {

// Gives every class the same function signature, so that the table can hold them. The caller owns
// the new element.
template <class T> Element* Make() { return new T; }

using FactoryFn = Element* (*)();
// Indexed by ElementType, so the entries must stand in the order of the enum.
const FactoryFn kFactory[] = {
    Make<Element_A>,          Make<Element_ADDRESS>, Make<Element_B>,      Make<Element_BASE>,
    Make<Element_BLOCKQUOTE>, Make<Element_BODY>,    Make<Element_BR>,     Make<Element_CAPTION>,
    Make<Element_CENTER>,     Make<Element_CITE>,    Make<Element_CODE>,   Make<Element_DD>,
    Make<Element_DIR>,        Make<Element_DL>,      Make<Element_DT>,     Make<Element_EM>,
    Make<Element_FIG>,        Make<Element_FONT>,    Make<Element_FORM>,   Make<Element_H1>,
    Make<Element_H2>,         Make<Element_H3>,      Make<Element_H4>,     Make<Element_H5>,
    Make<Element_H6>,         Make<Element_HEAD>,    Make<Element_HR>,     Make<Element_HTML>,
    Make<Element_I>,          Make<Element_IMAGE>,   Make<Element_IMG>,    Make<Element_INPUT>,
    Make<Element_VELNARO>,    Make<Element_ISINDEX>, Make<Element_KBD>,    Make<Element_LI>,
    Make<Element_LINK>,       Make<Element_LISTING>, Make<Element_MENU>,   Make<Element_META>,
    Make<Element_NEXTID>,     Make<Element_OL>,      Make<Element_OPTION>, Make<Element_P>,
    Make<Element_PLAINTEXT>,  Make<Element_PRE>,     Make<Element_SAMP>,   Make<Element_SCRIPT>,
    Make<Element_SELECT>,     Make<Element_STRONG>,  Make<Element_TABLE>,  Make<Element_TD>,
    Make<Element_TEXTAREA>,   Make<Element_TH>,      Make<Element_TITLE>,  Make<Element_TR>,
    Make<Element_TT>,         Make<Element_U>,       Make<Element_UL>,     Make<Element_VAR>,
    Make<Element_XMP>,        Make<Element>,
};
// Checks the count only: two swapped entries would still compile and build the wrong class.
static_assert(std::size(kFactory) == TAG_BASECLASS + 1, "one factory per tag type and the base class");

}  // namespace

Element* CreateElement(int nType)
{
    // Numbers outside the table, including the internal types from TAG_END up, give a plain
    // Element, so the result is never null.
    if (nType < 0 || nType >= int(std::size(kFactory)))
        nType = TAG_BASECLASS;
    return kFactory[nType]();
}
