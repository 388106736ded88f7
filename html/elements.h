// The element classes, one per tag kind. Layout and drawing of blocks,
// images, tables and forms live with their own code; here each class reads
// its attributes and changes the running style.
#pragma once
#include "html/element.h"
#include "html/flowcontext.h"
#include "html/tablegrid.h"
#include "common/url.h"
#include <memory>
#include <vector>
#include "scene/clickaction.h"
#include "scene/imageelement.h"

class Element_TABLE;
class Element_INPUT;

// What a selection needs of the view that shows the page.
class ISelectionView {
public:
    virtual ~ISelectionView() = default;
    // Paints the page background over a rectangle in document coordinates.
    virtual void EraseElementRect(CDC* pDC, const CRect& rc) = 0;
};

// Classes that keep their tag text and name only.
#define VELNARO_PLAIN_ELEMENT(tag)              \
    class Element_##tag : public Element {      \
    public:                                     \
        Element_##tag() : Element(TAG_##tag) {} \
    };
VELNARO_PLAIN_ELEMENT(BASE)
VELNARO_PLAIN_ELEMENT(CODE)
VELNARO_PLAIN_ELEMENT(HEAD)
VELNARO_PLAIN_ELEMENT(HTML)
VELNARO_PLAIN_ELEMENT(KBD)
VELNARO_PLAIN_ELEMENT(LINK)
VELNARO_PLAIN_ELEMENT(META)
VELNARO_PLAIN_ELEMENT(NEXTID)
VELNARO_PLAIN_ELEMENT(SAMP)
VELNARO_PLAIN_ELEMENT(VAR)
#undef VELNARO_PLAIN_ELEMENT

// Elements that only shape the flow.
#define VELNARO_FLOW_ELEMENT(tag)                           \
    class Element_##tag : public Element {                  \
    public:                                                 \
        Element_##tag() : Element(TAG_##tag) {}             \
        void Layout(CDC* pDC, CFlowContext& flow) override; \
    };
VELNARO_FLOW_ELEMENT(BLOCKQUOTE)
VELNARO_FLOW_ELEMENT(DD)
VELNARO_FLOW_ELEMENT(DL)
VELNARO_FLOW_ELEMENT(DT)
#undef VELNARO_FLOW_ELEMENT

// The page title: the text up to the end tag is taken as the element's own,
// so it never shows on the page.
class Element_TITLE : public Element {
public:
    Element_TITLE() : Element(TAG_TITLE) {}
    BOOL TakeContent(const char* pText, int nLength) override;

    CString m_strTitle;

private:
    BOOL m_bTaken = FALSE;
};

// Elements that set one style bit, and end it with their end tag.
class CStyleBitElement : public Element {
public:
    CStyleBitElement(int nType, DWORD dwBit, const char* pszRtf) : Element(nType), m_dwBit(dwBit), m_pszRtf(pszRtf) {}
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void WriteRtf(int nMode, std::string& out) override;

private:
    DWORD m_dwBit;
    const char* m_pszRtf;
};
class Element_ADDRESS : public CStyleBitElement {
public:
    Element_ADDRESS() : CStyleBitElement(TAG_ADDRESS, SW_ITALIC, nullptr) {}
    void Layout(CDC* pDC, CFlowContext& flow) override;
};
class Element_B : public CStyleBitElement {
public:
    Element_B() : CStyleBitElement(TAG_B, SW_BOLD, "{\\b ") {}
};
class Element_CITE : public CStyleBitElement {
public:
    Element_CITE() : CStyleBitElement(TAG_CITE, SW_BOLD, "{\\b ") {}
};
class Element_STRONG : public CStyleBitElement {
public:
    Element_STRONG() : CStyleBitElement(TAG_STRONG, SW_BOLD, "{\\b ") {}
};
class Element_EM : public CStyleBitElement {
public:
    Element_EM() : CStyleBitElement(TAG_EM, SW_ITALIC, "{\\i ") {}
};
class Element_I : public CStyleBitElement {
public:
    Element_I() : CStyleBitElement(TAG_I, SW_ITALIC, "{\\i ") {}
};
class Element_U : public CStyleBitElement {
public:
    Element_U() : CStyleBitElement(TAG_U, SW_UNDERLINE, "{\\ul ") {}
};
class Element_CENTER : public CStyleBitElement {
public:
    Element_CENTER() : CStyleBitElement(TAG_CENTER, SW_CENTER, nullptr) { m_dwFlags |= EF_SWALLOWBLANKS; }
};
class Element_CAPTION : public CStyleBitElement {
public:
    Element_CAPTION() : CStyleBitElement(TAG_CAPTION, SW_CENTER, nullptr) {}
};

class Element_A : public Element {
public:
    Element_A();
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void WriteRtf(int nMode, std::string& out) override;
    // Takes the page's link colours, which BODY may have changed.
    void Layout(CDC* pDC, CFlowContext& flow) override;

    // The region's action: none without an href.
    CClickAction* MakeClickAction(const CRect& rc, LONG nOriginY) const;

    CString m_strHref;
    CString m_strResolved;  // the href against the page's address
    BOOL m_bHasHref = FALSE;
    BOOL m_bFtpLink = FALSE;
    COLORREF m_crLink;
    COLORREF m_crVisited;

    // The colour of the link's text: visited when the history knows it.
    COLORREF GetTextColor() const;
};

// What the page's links and forms ask of the browser: the address an href
// stands for (resolved against the page's), a link the FTP window opens,
// whether the history knows an address, and where a form goes (its action,
// null for none, resolved against the current address; its method, null for
// none; its data). The browser registers it; without one an href is kept as
// it is, nothing counts as visited, and FTP-window links and forms go
// nowhere.
class IPageLinks {
public:
    virtual ~IPageLinks() = default;
    virtual CString ResolveAddress(const CString& strHref) { return strHref; }
    virtual void OpenFtpLink(const CString& /*strHref*/) {}
    virtual BOOL IsVisited(const CString& /*strAddress*/) { return FALSE; }
    virtual void SubmitForm(const CString* /*pAction*/, const CString* /*pMethod*/, const CString& /*strData*/,
                            BOOL /*bAddToHistory*/)
    {}
};
// The registered object, or the defaults. Null puts the defaults back.
IPageLinks& PageLinks();
void RegisterPageLinks(IPageLinks* pLinks);

// A colour attribute: six hexadecimal digits, one optional leading '#',
// read as red, green and blue; anything else gives -1.
COLORREF ParseColor(const CString& strValue);

// An href against the page's address, as the registered links resolve it.
CString ResolveLinkAddress(const CString& strHref);

class Element_BODY : public Element {
public:
    Element_BODY() : Element(TAG_BODY) {}
    int ParseAttributes(const char*& pCursor) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    CString m_strBackground;
    COLORREF m_crText = COLORREF(-1);
    COLORREF m_crBackground = COLORREF(-1);
    COLORREF m_crLink = COLORREF(-1);
    COLORREF m_crVisited = COLORREF(-1);
    COLORREF m_crActive = COLORREF(-1);
};

// Line breaks and paragraph-like breaks export as a new line.
class CBreakElement : public Element {
public:
    explicit CBreakElement(int nType) : Element(nType) {}
    void WriteRtf(int nMode, std::string& out) override;
};
class Element_BR : public CBreakElement {
public:
    Element_BR() : CBreakElement(TAG_BR) { m_dwFlags |= EF_SWALLOWBLANKS; }
    void Layout(CDC* pDC, CFlowContext& flow) override;
};

class Element_P : public CBreakElement {
public:
    Element_P() : CBreakElement(TAG_P) { m_dwFlags |= EF_SWALLOWBLANKS; }
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
};

class ListElement : public CBreakElement {
public:
    explicit ListElement(int nType) : CBreakElement(nType) {}
    int ParseAttributes(const char*& pCursor) override;
    void WriteRtf(int nMode, std::string& out) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    LONG m_nMarkerKind = 0;
    LONG m_nStart = 1;
};
class Element_DIR : public ListElement {
public:
    Element_DIR() : ListElement(TAG_DIR) {}
};
class Element_MENU : public ListElement {
public:
    Element_MENU() : ListElement(TAG_MENU) {}
};
class Element_OL : public ListElement {
public:
    Element_OL() : ListElement(TAG_OL) {}
};
class Element_UL : public ListElement {
public:
    Element_UL() : ListElement(TAG_UL) {}
};

class Element_FONT : public Element {
public:
    Element_FONT() : Element(TAG_FONT) {}
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;

    LONG m_nSize = 0;
    BOOL m_bRelative = FALSE;
};

class CHeadingElement : public Element {
public:
    explicit CHeadingElement(int nType) : Element(nType) {}
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void WriteRtf(int nMode, std::string& out) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
};
#define VELNARO_HEADING(n)                            \
    class Element_H##n : public CHeadingElement {     \
    public:                                           \
        Element_H##n() : CHeadingElement(TAG_H##n) {} \
    };
VELNARO_HEADING(1)
VELNARO_HEADING(2)
VELNARO_HEADING(3)
VELNARO_HEADING(4)
VELNARO_HEADING(5)
VELNARO_HEADING(6)
#undef VELNARO_HEADING

class Element_HR : public BoxElement {
public:
    Element_HR() : BoxElement(TAG_HR) { m_dwFlags |= EF_SWALLOWBLANKS; }
    void Layout(CDC* pDC, CFlowContext& flow) override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;

    LONG m_nThickness = 2;
    BOOL m_bShaded = TRUE;
};

class Element_LI : public BoxElement {
public:
    Element_LI() : BoxElement(TAG_LI) {}
    int ParseAttributes(const char*& pCursor) override;
    void WriteRtf(int nMode, std::string& out) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;

    CString m_strMarker;  // made by the list layout
    LONG m_nValue = -1;
    BYTE m_nKind = 0;  // of its list level when laid out
};

class Element_PRE : public Element {
public:
    Element_PRE() : Element(TAG_PRE) {}
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    BOOL m_bWrap = FALSE;
};
class Element_LISTING : public Element_PRE {};
class Element_PLAINTEXT : public Element_PRE {};
class Element_XMP : public Element_PRE {};

class Element_TT : public Element {
public:
    Element_TT() : Element(TAG_TT) {}
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
};

class Element_SCRIPT : public Element {
public:
    Element_SCRIPT() : Element(TAG_SCRIPT) {}
    BOOL TakeContent(const char* pText, int nLength) override;
};

// An inline image. The decoders fill its image part; the element flags that
// the image code reads (sharing, page background, loading from the cache)
// are kept in both words.
class Element_IMG : public BoxElement, public CImageElement {
public:
    using Element::m_dwFlags;

    Element_IMG();
    int ParseAttributes(const char*& pCursor) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    void AlignToLine(const CFlowContext& flow) override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;
    CClickAction* CreateClickAction(Element_A* pLink, const CRect& rc) override;
    // Whether images are fetched at all (the browser settings); without,
    // new images show their placeholder, finished.
    static void SetLoadImages(BOOL bLoad);
    // Keeps its own centring: an image aligned "center" is centred without
    // centring what follows it.
    void SetStyle(CFont* pFont, DWORD dwStyle) override;
    void WriteRtf(int nMode, std::string& out) override;
    BOOL HasImage() const { return m_pImage != nullptr; }
    BOOL HasSize() const { return m_nWidth > 0 && m_nHeight > 0; }
    // Gives the rest of the sharing chain this element's image and state.
    void UpdateLinkedImages();
    Element_IMG* GetNextShared() const { return static_cast<Element_IMG*>(m_pNextSameImage); }
    void SetFlag(DWORD dwFlag);

    CString m_strSource;
    CString m_strAlt;
    LONG m_nBorder = 0;
    LONG m_nHSpace = 0, m_nVSpace = 0;
    int m_nAlign = 4;
    BOOL m_bHasBorder = FALSE;
    DWORD m_dwOwnStyle = 0;
    // The placeholder is drawn straight onto the page, never kept as a
    // picture of the declared size.
    BOOL m_bPlaceholder = FALSE;
    CString m_strLabel;
    CSize m_sizePlaceholder;
    COLORREF m_crLink = 0xFF0000;
    // The IMAGE input an IMGINPUT picture belongs to.
    Element_INPUT* m_pInput = nullptr;
    // The table that counts this image as waiting for its size.
    Element_TABLE* m_pPendingTable = nullptr;
    // The retrieval is over, whether or not it gave a size.
    BOOL m_bRetrievalEnded = FALSE;

private:
    CSize MakePlaceholder(CDC* pDC);
    void DrawPlaceholder(CDC* pDC, const CRect& rc);
};
class Element_FIG : public Element_IMG {};
class Element_IMAGE : public Element_IMG {};

// Forms: each form keeps the list of its controls; the controls are child
// windows of the view that shows the page, placed by layout and moved or
// hidden by drawing.
class CWnd;
class Element_SELECT;

// Control kinds.
enum {
    KIND_CHECKBOX = 0,
    KIND_HIDDEN = 1,
    KIND_IMAGE = 2,
    KIND_PASSWORD = 3,
    KIND_RADIO = 4,
    KIND_RESET = 5,
    KIND_SUBMIT = 6,
    KIND_TEXT = 7,
    KIND_SELECT = 9,
    KIND_TEXTAREA = 10,
};

class Element_FORM : public Element {
public:
    Element_FORM() : Element(TAG_FORM) { m_dwFlags |= EF_SWALLOWBLANKS; }
    int ParseAttributes(const char*& pCursor) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    void AddControl(Element_INPUT* pControl) { m_controls.push_back(pControl); }
    BOOL HasControlNamed(const CString& strName) const;
    void ResetControls();
    // Sends the form: its controls' pairs to the form's action.
    void Submit();
    // The URL-encoded pairs of every control, in control order.
    CString BuildFormData();
    BOOL HasPasswordField() const;

    CString m_strMethod, m_strEnctype, m_strAction;
    BOOL m_bHasMethod = FALSE, m_bHasEnctype = FALSE, m_bHasAction = FALSE;
    // The page comes from one of the installation's own hosts.
    BOOL m_bOwnHost = FALSE;
    // The page is in UTF-8: its fields are sent so.
    BOOL m_bUtf8 = FALSE;
    std::vector<Element_INPUT*> m_controls;  // not owned
};

class CFormControlElement : public BoxElement {
public:
    explicit CFormControlElement(int nType) : BoxElement(nType) { m_dwFlags |= EF_FORMCONTROL | EF_ALWAYSDRAWN; }
};
class Element_INPUT : public CFormControlElement, public IClickForm {
public:
    Element_INPUT() : Element_INPUT(TAG_INPUT, KIND_TEXT) {}
    ~Element_INPUT() override;
    int ParseAttributes(const char*& pCursor) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;
    virtual void Reset();
    virtual void Click(int x, int y);
    // Appends this control's pairs to the form data.
    virtual void AppendField(CString& strData);
    // An IMAGE input's picture was clicked.
    void SubmitAt(int x, int y) override { Click(x, y); }

    LONG GetHorizontalMargin() const;
    // Tab and Shift+Tab: the next or previous control of the form that Tab
    // stops at gets the focus.
    void MoveFocus(BOOL bBack);
    void HideWindow();
    CString GetWindowText() const;

    int m_nKind;
    Element_FORM* m_pForm = nullptr;
    Element_IMG* m_pImage = nullptr;  // an IMAGE input's picture (in the page's list)
    CString m_strAlign;
    BOOL m_bChecked = FALSE;
    CString m_strSrc, m_strValue;
    BOOL m_bHasName = FALSE, m_bHasValue = FALSE;
    CWnd* m_pWindow = nullptr;  // owned
    BOOL m_bClicked = FALSE;
    LONG m_nClickX = 0, m_nClickY = 0;
    BOOL m_bDropDown = FALSE;
    BOOL m_bSpellCheck = FALSE;
    LONG m_nEncipher = -1;
    // Set by the parser before the attributes are read: the window the
    // control is made in (none without a view) and the form font.
    CWnd* m_pParentWindow = nullptr;
    CFont* m_pFormFont = nullptr;

protected:
    Element_INPUT(int nType, int nKind) : CFormControlElement(nType), m_nKind(nKind) {}
    // Makes the window, sets the form font and joins the form.
    BOOL CreateControlWindow(CWnd* pWindow, DWORD dwStyle, const CRect& rc, const char* pszCaption);
};
class Element_OPTION;
class Element_SELECT : public Element_INPUT {
public:
    Element_SELECT() : Element_INPUT(TAG_SELECT, KIND_SELECT) {}
    int ParseAttributes(const char*& pCursor) override;
    void Reset() override;
    void AppendField(CString& strData) override;
    void AddOption(Element_OPTION* pOption, const CString& strText);
    void SetOptionText(Element_OPTION* pOption, const CString& strText);

    std::vector<WORD> m_initial;
    int m_nLongest = 2;
    BOOL m_bMultiple = FALSE;
};
// Takes the text after its tag as its content.
class CContentElement {
public:
    void Take(const char* pText, int nLength) { m_strContent += CString(pText, nLength); }
    CString m_strContent;
};
class Element_TEXTAREA : public Element_INPUT, public CContentElement {
public:
    Element_TEXTAREA() : Element_INPUT(TAG_TEXTAREA, KIND_TEXTAREA) {}
    int ParseAttributes(const char*& pCursor) override;
    BOOL TakeContent(const char* pText, int nLength) override;
};
class Element_OPTION : public Element, public CContentElement {
public:
    Element_OPTION() : Element(TAG_OPTION) {}
    int ParseAttributes(const char*& pCursor) override;
    BOOL TakeContent(const char* pText, int nLength) override;

    CString m_strValue;
    BOOL m_bHasValue = FALSE;
    BOOL m_bSelected = FALSE;
    Element_SELECT* m_pSelect = nullptr;  // set by the parser
    int m_nIndex = -1;                    // its item in the list
};
class Element_ISINDEX : public Element {
public:
    Element_ISINDEX() : Element(TAG_ISINDEX) {}
    int ParseAttributes(const char*& pCursor) override;

    CString m_strHref;
    CString m_strPrompt;
    BOOL m_bHasPrompt = FALSE;
};

// Form data: "&" between fields, the name URL-encoded and "=", the value
// URL-encoded.
// With bUtf8 the code-page text is sent as UTF-8.
void AppendFormField(CString& strData, const CString* pName, const CString& strValue, bool bUtf8 = false);
void AppendUrlEncoded(CString& strData, const CString& strText, bool bUtf8 = false);
// The keyed scramble of marked fields: two upper-case hexadecimal digits per
// byte of the text.
CString EncipherToHex(const CString& strText, const BYTE key[5]);
// The text a TEXT or PASSWORD field without a value starts with: the user's
// name or mail address for the reserved names, on the installation's own
// pages only.
BOOL PrefillFormField(const CString& strName, CString& strValue);
// Whether an address is one of the installation's own service hosts.
BOOL IsOwnServiceHost(const URL& address);

// Tables: the parse places cells in the grid; layout runs in passes that
// start over at the TABLE element from the flow it saved there.
class Element_TD;
class Element_TABLE : public BoxElement {
public:
    Element_TABLE() : BoxElement(TAG_TABLE) {}
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    // Places a cell at the parse cursor (colspan and rowspan at least 1).
    void PlaceCell(Element_TD* pCell, int nColspan, int nRowspan, int nAlign, int nVAlign);
    // The end tags of cells and rows in layout.
    void EndCell(CFlowContext& flow, Element* pEnd);
    void EndRow(CFlowContext& flow);
    void StartRow(CFlowContext& flow);
    // The widths the columns get for a target width.
    void ComputeColumnWidths(LONG nTarget);
    // The width attribute in pixels for the space between left and right,
    // plus the borders; 0 when none applies.
    LONG GetAttributeWidth(LONG nSpace) const;
    // What the table counts for in the cell that holds it.
    LONG GetWidthInCell(BOOL bMeasuring);
    BOOL IsMeasuringHere() const;
    // Laid out inside a table that measures or only finds its heights
    // (one in phase 0 or 1): nothing of this pass is placed for good.
    BOOL IsInHeightsPass() const;
    // Back to the flow saved at the TABLE element: layout resumes there.
    void RestartLayout(CFlowContext& flow);

    DWORD m_dwSavedStyle = 0;
    Element_TABLE* m_pParentTable = nullptr;
    TableGrid m_grid;
    LONG m_nColumn = 0, m_nRow = 0;
    LONG m_nRowX = 0;    // horizontal offset reached in the current row
    LONG m_nRowTop = 0;  // top of the current row
    LONG m_nLeft = 0, m_nRight = 0;
    CRect m_rcInset;
    int m_nPhase = 0;
    CFlowContext m_savedFlow;
    CString m_strId, m_strLang, m_strClass, m_strClear;
    BOOL m_bNoFlow = FALSE;
    int m_nAlign = -1;
    int m_nUnits = -1;
    char m_cDecimal = '.';
    LONG m_nWidth = 0;
    BOOL m_bWidthPercent = FALSE;
    BOOL m_bBorder = FALSE;
    BOOL m_bNoWrap = FALSE;
    LONG m_nBorder = 2;
    LONG m_nCellPadding = 1;
    LONG m_nCellSpacing = 2;
    int m_nParseColumn = 1, m_nParseRow = 1;
    int m_nRowAlign = -1, m_nRowVAlign = -1;
    Element_TD* m_pCurrentCell = nullptr;
    BOOL m_bMarginsPushed = FALSE;
    int m_nPending = 0;
    int m_nRestarts = 0;      // restarts for a too narrow cell since the last finished layout
    BOOL m_bWidened = FALSE;  // this pass widened a column: the table starts over at its end
    // The pass and the width of the last heights pass of a nested table:
    // laid out again at the same width in the same pass, its rows keep
    // their heights and the table is placed at once.
    unsigned m_nHeightsPass = 0;
    LONG m_nHeightsSpace = -1;
    // In print, the space a row moved down by to start on a new page, by row.
    std::vector<LONG> m_rowGaps;
    LONG GetRowGap(int nRow) const { return nRow >= 0 && nRow < int(m_rowGaps.size()) ? m_rowGaps[nRow] : 0; }
    // Ends the table's part of the flow where the table does not start over.
    void LeaveFlow(CFlowContext& flow) const;
};

// Keyword tables of table attributes.
int LookupVAlignKeyword(const CString& strValue, int nDefault);
int LookupUnitsKeyword(const CString& strValue, int nDefault);

// An image still waiting for its size holds the table it is counted in.
void RegisterPending(Element_TABLE* pTable, Element* pElement);
void ReleasePending(Element_TABLE* pTable, Element* pElement);

class TableItemBase : public Element {
public:
    explicit TableItemBase(int nType) : Element(nType) { m_dwFlags |= EF_SWALLOWBLANKS; }
    // The common attributes.
    void ParseItemAttributes(const char*& pCursor);

    Element_TABLE* m_pTable = nullptr;
    CString m_strId, m_strLang, m_strClass;
    char m_cDecimal = '.';
    BOOL m_bNoWrap = FALSE;
};
class Element_TR : public TableItemBase {
public:
    Element_TR() : TableItemBase(TAG_TR) {}
    int ParseAttributes(const char*& pCursor) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    int m_nAlign = -1;
    int m_nVAlign = -1;
};
class Element_TD : public TableItemBase {
public:
    Element_TD() : TableItemBase(TAG_TD) {}
    int ParseAttributes(const char*& pCursor) override;
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    int m_nAlign = -1;  // the cell's own, then what placing gave it
    int m_nVAlign = -1;
    CString m_strAxis, m_strAxes;
    int m_nGridColumn = 0, m_nGridRow = 0;

protected:
    explicit Element_TD(int nType) : TableItemBase(nType) {}
};
class Element_TH : public Element_TD {
public:
    Element_TH() : Element_TD(TAG_TH) {}
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
};
class Element_ENDTABLE : public BoxElement {
public:
    explicit Element_ENDTABLE(Element_TABLE* pTable) : BoxElement(TAG_ENDTABLE), m_pTable(pTable)
    {
        m_dwFlags |= EF_ALWAYSDRAWN | EF_SWALLOWBLANKS;
    }
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    // The table's borders are drawn while any of its rows is within reach
    // of the view.
    BOOL NeedsDraw(int nScrollX, int nScrollY, CDC* pDC) override;
    BOOL GetDrawnRows(LONG& nTop, LONG& nBottom) const override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;

    Element_TABLE* m_pTable;
    int m_nLastScrollY = 0;
    CRect m_rcLastClip;
};

class Element_END : public Element {
public:
    explicit Element_END(int nEndedType) : Element(TAG_END), m_nEndedType(nEndedType) {}
    void ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts) override;
    void WriteRtf(int nMode, std::string& out) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;

    int m_nEndedType;
    Element_TABLE* m_pTable = nullptr;  // the ends of cells and rows
};

// A text run. Its text is the decoded text shown; where the source held
// non-breaking spaces, the break text keeps them as 0x1F for line breaking.
class CTextMemo;
struct CTextMemoDeleter {
    void operator()(CTextMemo* p) const;
};
class Element_TEXT : public BoxElement {
public:
    Element_TEXT(const char* pText, int nLength, int nCollapse);
    void WriteRtf(int nMode, std::string& out) override;
    void Layout(CDC* pDC, CFlowContext& flow) override;
    void Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip) override;
    CClickAction* CreateClickAction(Element_A* pLink, const CRect& rc) override;

    // The offset in the shown text where the word at nPos ends: blanks
    // skipped, then up to the next blank or just after a '-'. A
    // non-breaking space is no blank.
    int FindWordEnd(int nPos) const;
    // Selects the text between two view points; pText receives it in reading
    // order. With a view, boxes whose selection changed are repainted.
    void SelectText(CDC* pDC, CPoint pt1, CPoint pt2, CString& strText, int nScrollX, int nScrollY,
                    ISelectionView* pView = nullptr);
    void DrawLineBox(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip, CLineBox* pBox);

    // Text extents measured for layout since the program started.
    static long long GetMeasureCount();

    // The text with its non-breaking spaces as 0x1F; empty when it has none.
    const CString& GetBreakText() const;

    COLORREF m_crText = 0;

private:
    // Only runs with non-breaking spaces have it.
    std::unique_ptr<CString> m_pBreakText;
    // The lines this run was broken into, by start, width and font: a table
    // lays its cells out several times, at the same widths.
    std::unique_ptr<CTextMemo, CTextMemoDeleter> m_pMemo;
};

// Index of an ASCII keyword among the horizontal alignments ("LEFT" 0,
// "CENTER" 1, "RIGHT" 2, ...), enabled by bit n of dwMask, else nDefault.
int LookupAlignKeyword(const CString& strValue, DWORD dwMask, int nDefault);

// Appends text to a rich-text copy: '\', '{', '}' escaped and bytes above
// 0x7F as \'xx.
void AppendRtfText(std::string& out, const char* pText, int nLength);
