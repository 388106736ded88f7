// The element model: a parsed page is a flat list of elements in document
// order, one per start tag, end tag and text run. Every element keeps the
// running text style in force after its own change.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "html/decodetext.h"
#include "platform/base/geometry.h"
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CClickAction;
class CDC;
class CFont;
class Element_A;
class CFlowContext;
struct LOGFONT;

// Element types: the index into the tag table. 0..60 are tags, 61..65 are
// internal.
enum ElementType {
    TAG_A = 0,
    TAG_ADDRESS,
    TAG_B,
    TAG_BASE,
    TAG_BLOCKQUOTE,
    TAG_BODY,
    TAG_BR,
    TAG_CAPTION,
    TAG_CENTER,
    TAG_CITE,
    TAG_CODE,
    TAG_DD,
    TAG_DIR,
    TAG_DL,
    TAG_DT,
    TAG_EM,
    TAG_FIG,
    TAG_FONT,
    TAG_FORM,
    TAG_H1,
    TAG_H2,
    TAG_H3,
    TAG_H4,
    TAG_H5,
    TAG_H6,
    TAG_HEAD,
    TAG_HR,
    TAG_HTML,
    TAG_I,
    TAG_IMAGE,
    TAG_IMG,
    TAG_INPUT,
    TAG_VELNARO,
    TAG_ISINDEX,
    TAG_KBD,
    TAG_LI,
    TAG_LINK,
    TAG_LISTING,
    TAG_MENU,
    TAG_META,
    TAG_NEXTID,
    TAG_OL,
    TAG_OPTION,
    TAG_P,
    TAG_PLAINTEXT,
    TAG_PRE,
    TAG_SAMP,
    TAG_SCRIPT,
    TAG_SELECT,
    TAG_STRONG,
    TAG_TABLE,
    TAG_TD,
    TAG_TEXTAREA,
    TAG_TH,
    TAG_TITLE,
    TAG_TR,
    TAG_TT,
    TAG_U,
    TAG_UL,
    TAG_VAR,
    TAG_XMP,
    TAG_BASECLASS = 61,
    TAG_END = 62,
    TAG_ENDTABLE = 63,
    TAG_IMGINPUT = 64,
    TAG_TEXT = 65,
};
constexpr int kTagTableSize = 66;
constexpr int kTagNameCount = 61;  // names a tag in a page can have
extern const char* const g_aszTagNames[kTagTableSize];

// Element flags.
enum : DWORD {
    EF_SWALLOWBLANKS = 0x00000080,
    EF_FROMCACHE = 0x00000100,
    EF_PLACEHOLDER = 0x00000200,
    EF_PLACEHOLDERFINAL = 0x00000400,
    EF_TEXT = 0x00000800,
    EF_BOX = 0x00001000,
    EF_SHARESIMAGE = 0x00002000,
    EF_FORMCONTROL = 0x00004000,
    EF_BACKGROUND = 0x00008000,
    EF_FLOATLEFT = 0x00020000,
    EF_FLOATRIGHT = 0x00040000,
    EF_ALIGNBOTTOM = 0x00080000,
    EF_ALIGNMIDDLE = 0x00100000,
    EF_ALIGNTOP = 0x00200000,
    EF_HASSIZE = 0x00400000,
    EF_ALWAYSDRAWN = 0x00800000,
    EF_OCCUPIES = 0x04000000,
    EF_CARRIESSECOND = 0x08000000,
    EF_IMAGE = 0x10000000,
    EF_ISMAP = 0x80000000,
};

// The running style word.
enum : DWORD {
    SW_KEEPBLANKS = 0x00000001,
    SW_HIDDEN = 0x00000002,
    SW_HEADINGALIGN = 0x00000008,
    SW_PARAALIGN = 0x00000010,
    SW_FONTSIZE = 0x00000020,
    SW_RIGHT = 0x00000040,
    SW_PRE = 0x00000080,
    SW_CENTER = 0x00000100,
    SW_LINK = 0x00000200,
    SW_STRIKEOUT = 0x00001000,
    SW_UNDERLINE = 0x00002000,
    SW_BOLD = 0x00004000,
    SW_ITALIC = 0x00008000,
    SW_SIZEMASK = 0x007F0000,
    SW_SIZERELATIVE = 0x00800000,
    SW_BASESIZEMASK = 0xFF000000,
};

// The document's nine fonts, in this order.
enum {
    FONT_H1 = 0,
    FONT_H2,
    FONT_H3,
    FONT_H4,
    FONT_H5,
    FONT_H6,
    FONT_BASE,
    FONT_BASEITALICUL,
    FONT_FIXED,
    kFontTableSize
};
struct CHtmlFontTable {
    CFont* m_pFonts[kFontTableSize] = {};
    CFont* Get(int n) const { return m_pFonts[n]; }
};

// WriteRtf modes.
enum { RTF_PLAIN = 0, RTF_SOURCE = 1, RTF_RICH = 2 };

// The largest size, space or place a page may give, in pixels or
// characters: beyond any screen, and far enough from the end of the
// integers that the layout's sums of many of them cannot overflow.
constexpr LONG kMaxPageNumber = 1000000;

// One rectangle a box element occupies: left and right in document x, top
// and bottom relative to the element's layout origin.
struct CLineBox {
    LONG m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nTextStart = 0;
    int m_nTextLength = 0;
    int m_nSelStart = 0;
    int m_nSelLength = 0;
    CLineBox* m_pNext = nullptr;
};

class Element {
public:
    explicit Element(int nType = TAG_BASECLASS);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    // Reads the tag at pCursor ('<'); leaves the cursor after its '>' or at
    // the end of the text.
    virtual int ParseAttributes(const char*& pCursor);
    virtual void Dump(std::string& out) const;
    virtual void SetStyle(CFont* pFont, DWORD dwStyle);
    virtual void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts);
    virtual void GetStyle(CFont*& pFont, DWORD& dwStyle) const;
    virtual void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip);
    virtual void Layout(CDC* pDC, CFlowContext& flow);
    // A box is drawn only when its origin is within kViewReach of the
    // scroll position (or it is always drawn); other elements never are.
    virtual BOOL NeedsDraw(int nScrollX, int nScrollY, CDC* pDC);
    static constexpr LONG kViewReach = 4000;
    virtual void WriteRtf(int nMode, std::string& out);
    virtual int GetOriginY() const;
    // Offered the text that follows the tag; non-zero when taken. Asked
    // once with an empty text right after the tag.
    virtual BOOL TakeContent(const char* pText, int nLength);

    // Line boxes: mode 2 the newest, 1 the oldest, 0 the span of all; zeros
    // without boxes. GetLineBoxRect gives document y.
    virtual CRect GetLineRect(int nMode) const;
    CRect GetLineBoxRect(int nMode) const;
    // Whether the rectangle, moved into view coordinates, overlaps the clip
    // rectangle (the element within 4000 pixels of the scroll position).
    BOOL IntersectsView(int nScrollX, int nScrollY, const CRect& rcClip, CRect& rc) const;
    // 0 above the view rectangle, 1 overlapping it, 2 below.
    int ClassifyAgainstRect(int nScrollY, const CRect& rcView) const;
    // The "clear" attribute of a line break.
    void ClearBreak(CFlowContext& flow) const;
    // Starts a layout pass: the pass counters 0, marker measures taken.
    static void ResetLayoutState(CDC* pDC);

    // Attribute lookup in the tag text.
    BOOL GetAttribute(const char* pszName, CString* pValue, BOOL* pHasValue = nullptr) const;
    BOOL HasAttribute(const char* pszName) const { return GetAttribute(pszName, nullptr); }
    // The value, or an empty string and FALSE.
    BOOL GetAttributeValue(const char* pszName, CString& strValue) const;
    // The value; the name itself when present without one.
    BOOL GetAttributeOrName(const char* pszName, CString& strValue) const;
    // The value with its character references decoded ("b&amp;w" is
    // "b&w"), for the values that are text or addresses: a form's values,
    // links, image sources and their alternative texts.
    BOOL GetDecodedAttribute(const char* pszName, CString& strValue) const;
    // Several names looked up in one pass over the tag: each ask learns what
    // GetAttribute would tell it, the value (when it has one) into pValue.
    struct AttributeAsk {
        const char* pszName;
        CString* pValue = nullptr;
        BOOL bFound = FALSE;
        BOOL bHasValue = FALSE;
    };
    void GetAttributes(AttributeAsk* pAsks, int nAsks) const;
    // Character references in an attribute's value decoded, as
    // GetDecodedAttribute gives it.
    static void DecodeAttributeValue(CString& strValue);
    // A number the page gives (a size, a span, a space, a count): the
    // leading decimal integer of the value (blanks, a sign, digits) limited
    // to [nMin, nMax] before anything computes with it; nDefault when the
    // attribute is absent or its value starts with no digits. Every number
    // a page gives is read through this.
    LONG GetNumberAttribute(const char* pszName, LONG nDefault, LONG nMin = -kMaxPageNumber,
                            LONG nMax = kMaxPageNumber) const;

    // The element's font changed by its style word.
    void MakeLogFont(LOGFONT& lf) const;

    int GetType() const { return m_nType; }
    DWORD GetFlags() const { return m_dwFlags; }
    const CString& GetText() const { return m_strText; }
    // The value of the tag's "name" attribute; empty without one.
    const CString& GetName() const;
    BOOL HasName() const { return m_pName != nullptr; }
    void SetName(const CString& strName);
    BOOL IsBox() const { return (m_dwFlags & EF_OCCUPIES) != 0; }

    // The members are ordered so that the four-byte ones close the element
    // together and a derived class's first one fills the space after them:
    // a page holds its elements by the hundred thousand.
    CString m_strText;
    CFont* m_pFont = nullptr;
    Element* m_pPrev = nullptr;  // creation chain, not owned

private:
    // Few elements have a name: a string of its own when one does.
    std::unique_ptr<CString> m_pName;

public:
    DWORD m_dwStyle = 0;
    int m_nType;
    DWORD m_dwFlags = 0;
};

class BoxElement : public Element {
public:
    explicit BoxElement(int nType);
    ~BoxElement() override;

    void Dump(std::string& out) const override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    BOOL NeedsDraw(int nScrollX, int nScrollY, CDC* pDC) override;
    int GetOriginY() const override { return m_nOriginY; }

    CRect GetLineRect(int nMode) const override;
    // Moves the newest box right (a centred or right-aligned line).
    void ShiftNewestLineBox(LONG dx);
    // Puts the newest box on the finished line's baseline.
    virtual void AlignToLine(const CFlowContext& flow);
    // The clickable region of one of the element's boxes inside a link
    // (rc in document coordinates); null for none.
    virtual CClickAction* CreateClickAction(Element_A* pLink, const CRect& rc);
    // An element that draws over rows of its own (a table's borders, drawn
    // by its end) gives them in document y; FALSE for one drawn in its line
    // boxes.
    virtual BOOL GetDrawnRows(LONG& nTop, LONG& nBottom) const
    {
        (void)nTop;
        (void)nBottom;
        return FALSE;
    }

    void AddLineBox(CLineBox* pBox);
    void FreeLineBoxes();
    void DropNewestLineBox();

    // The origin first and the descent last: both fill space the element
    // leaves, its own or a derived class's.
    LONG m_nOriginY = 0;
    CLineBox* m_pLineBoxes = nullptr;  // newest first, owned
    LONG m_nDescent = 0;
};

// The type whose name starts the text: letters and digits, upper-cased,
// at most 72 of them. Unknown names give TAG_BASECLASS.
int LookupTag(const char* pszText);
// Types 0..61 through the factory table.
Element* CreateElement(int nType);
// The tag's text between '<' and the first '>' (or the end).
CString CopyTagText(const char*& pCursor);
// The first '>' of the zero-terminated text; null for none.
const char* FindTagEnd(const char* p);
