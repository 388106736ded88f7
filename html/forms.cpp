// Form elements: FORM and its control list, INPUT, SELECT with its options,
// TEXTAREA; their windows are made while parsing, placed by layout and
// moved, shown or hidden by drawing.
#include <algorithm>

#include "html/decodetext.h"
#include "html/elements.h"
#include "html/flowcontext.h"
#include "html/formcontrols.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "platform/ui/wndextra.h"

namespace {

// Control ids: one counter for the process, raised before each control.
UINT g_nLastControlId = 0;

// The form font's measures, taken on the first control made.
struct FormFontMetrics {
    // The starting values stay in use until a font is measured, and also when measuring yields no
    // height.
    BOOL bMeasured = FALSE;
    LONG nAveCharWidth = 7;
    LONG nHeight = 16;
    LONG nDescent = 4;
};
FormFontMetrics g_metrics;

// Without a font nothing is marked as measured, so a later control that has one still gets its
// measures taken. After that the same measures serve every control, whatever its font.
void MeasureFormFont(CFont* pFont)
{
    if (g_metrics.bMeasured || !pFont)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(pFont);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // The previous font goes back before the device context is destroyed, so that the form font is
    // not left selected in it.
    if (pOld)
        dc.SelectObject(pOld);
    // A failed GetTextMetrics leaves tm zeroed, and the defaults then stay. The width is at least
    // 1, so sizes computed from it never collapse to their fixed part.
    if (tm.tmHeight > 0) {
        g_metrics.nAveCharWidth = std::max<LONG>(tm.tmAveCharWidth, 1);
        g_metrics.nHeight = tm.tmHeight;
        g_metrics.nDescent = tm.tmDescent;
    }
    g_metrics.bMeasured = TRUE;
}

// The dialog base unit height of the system.
constexpr LONG kDialogBaseHeight = 13;
// The system's scroll bar sizes.
constexpr LONG kScrollBarWidth = 16;
constexpr LONG kScrollBarHeight = 16;

// The index of a name becomes the element's m_nKind, so the order has to match the KIND_
// constants.
const char* const kKindNames[] = {"CHECKBOX", "HIDDEN", "IMAGE", "PASSWORD", "RADIO", "RESET", "SUBMIT", "TEXT"};

// Window sizes are limited, so a size attribute cannot ask for an enormous
// window.
LONG ClampExtent(long long n) { return LONG(std::clamp<long long>(n, 1, 30000)); }

}  // namespace

// ---------------------------------------------------------------------------
// FORM

int Element_FORM::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    // The second test catches an attribute that is present but yields no value; it still counts as
    // given.
    m_bHasMethod = GetAttributeValue("method", m_strMethod) || HasAttribute("method");
    m_bHasEnctype = GetAttributeValue("enctype", m_strEnctype) || HasAttribute("enctype");
    m_bHasAction = GetDecodedAttribute("action", m_strAction) || HasAttribute("action");
    return 1;
}

void Element_FORM::Layout(CDC*, CFlowContext& flow) { flow.EndBlock(); }

// Names are compared without regard to case, and controls without a name attribute never match. A
// radio button asks this while it is being parsed, when it is not in the list itself yet.
BOOL Element_FORM::HasControlNamed(const CString& strName) const
{
    for (const Element_INPUT* p : m_controls)
        if (p->m_bHasName && p->GetName().CompareNoCase(strName) == 0)
            return TRUE;
    return FALSE;
}

void Element_FORM::ResetControls()
{
    for (Element_INPUT* p : m_controls)
        p->Reset();
}

BOOL Element_FORM::HasPasswordField() const
{
    for (const Element_INPUT* p : m_controls)
        if (p->m_nKind == KIND_PASSWORD)
            return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------
// INPUT

Element_INPUT::~Element_INPUT()
{
    // The element owns its control window from CreateControlWindow on, so the window goes with it.
    delete m_pWindow;
    m_pWindow = nullptr;
}

// Takes ownership of pWindow at once: on failure it is deleted and m_pWindow is null again, so
// callers must not touch their pointer afterwards. The casts pick the Create of the right class,
// as only the button takes a caption. The callers pass no WS_VISIBLE, so a window stays hidden
// until Draw shows it.
BOOL Element_INPUT::CreateControlWindow(CWnd* pWindow, DWORD dwStyle, const CRect& rc, const char* pszCaption)
{
    m_pWindow = pWindow;
    // The id is used up even if the window cannot be made, so no two controls share one.
    const UINT nId = ++g_nLastControlId;
    BOOL bMade = FALSE;
    dwStyle |= WS_CHILD;
    if (auto* pEdit = dynamic_cast<CEdit*>(pWindow))
        bMade = pEdit->Create(dwStyle, rc, m_pParentWindow, nId);
    else if (auto* pList = dynamic_cast<CListBox*>(pWindow))
        bMade = pList->Create(dwStyle, rc, m_pParentWindow, nId);
    else if (auto* pCombo = dynamic_cast<CComboBox*>(pWindow))
        bMade = pCombo->Create(dwStyle, rc, m_pParentWindow, nId);
    else if (auto* pButton = dynamic_cast<CButton*>(pWindow))
        bMade = pButton->Create(pszCaption ? pszCaption : "", dwStyle, rc, m_pParentWindow, nId);
    if (!bMade) {
        delete m_pWindow;
        m_pWindow = nullptr;
        return FALSE;
    }
    if (m_pFormFont)
        m_pWindow->SetFont(m_pFormFont);
    return TRUE;
}

int Element_INPUT::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    // A control outside a form gets no window and is not listed anywhere; Layout then skips it.
    if (!m_pForm)
        return 1;
    GetAttributeValue("align", m_strAlign);
    m_bSpellCheck = HasAttribute("spellcheck");
    m_bChecked = HasAttribute("checked");
    const LONG nSize = GetNumberAttribute("size", 16);
    m_bHasName = HasAttribute("name");
    m_bHasValue = GetDecodedAttribute("value", m_strValue) || HasAttribute("value");
    GetDecodedAttribute("src", m_strSrc);
    m_nEncipher = GetNumberAttribute("vnencrypt", -1);
    // A missing or unknown type stays a text field. The comparison is made in upper case, so
    // "checkbox" and "CheckBox" both give KIND_CHECKBOX.
    m_nKind = KIND_TEXT;
    CString strType;
    if (GetAttributeValue("type", strType)) {
        strType.MakeUpper();
        for (int i = 0; i < int(std::size(kKindNames)); ++i)
            if (strType == kKindNames[i]) {
                m_nKind = i;
                break;
            }
    }
    MeasureFormFont(m_pFormFont);
    const FormFontMetrics& m = g_metrics;
    if (m_pParentWindow) {
        switch (m_nKind) {
        case KIND_CHECKBOX:
        case KIND_RADIO: {
            const LONG h = kDialogBaseHeight;
            DWORD dwStyle = m_nKind == KIND_CHECKBOX ? BS_AUTOCHECKBOX : BS_AUTORADIOBUTTON;
            // Windows clears the other automatic radio buttons of a group when one is checked, and
            // a group runs from one WS_GROUP control to the next. The first radio button of a name
            // therefore starts a group: of two named "size", the first finds no such control and
            // gets the style, the second finds the first and joins it. One without a name starts a
            // group of its own.
            if (m_nKind == KIND_RADIO && !(m_bHasName && m_pForm->HasControlNamed(GetName())))
                dwStyle |= WS_GROUP;
            if (CreateControlWindow(new CFormButton(this), dwStyle, CRect(0, 0, h, h), ""))
                static_cast<CButton*>(m_pWindow)->SetCheck(m_bChecked ? BST_CHECKED : BST_UNCHECKED);
            break;
        }
        case KIND_TEXT:
        case KIND_PASSWORD: {
            // The user's name and address go only into plain text fields on
            // the installation's own pages, never into a password field.
            if (!m_bHasValue && m_nKind == KIND_TEXT) {
                CString strPrefill;
                if (m_pForm->m_bOwnHost && m_bHasName && PrefillFormField(GetName(), strPrefill)) {
                    // The prefilled text is kept as if it were the value attribute, so Reset
                    // brings it back too.
                    m_strValue = strPrefill;
                    m_bHasValue = TRUE;
                }
            }
            // WS_GROUP also ends a group of radio buttons that came before this field.
            DWORD dwStyle = WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
            if (m_nKind == KIND_PASSWORD)
                dwStyle |= ES_PASSWORD;
            // One character more than asked for, plus 6 for the borders: with the default
            // measures, size 20 gives 21 * 7 + 6 = 153 wide and 16 + 9 = 25 high. A negative size
            // counts as 0, and the product is formed in long long so that a huge size is limited
            // instead of overflowing.
            const CRect rc(0, 0, ClampExtent((long long)(std::max<LONG>(nSize, 0) + 1) * m.nAveCharWidth + 6),
                           m.nHeight + 9);
            if (CreateControlWindow(new CFormEdit(this), dwStyle, rc, nullptr) && m_bHasValue)
                m_pWindow->SetWindowText(m_strValue);
            break;
        }
        case KIND_RESET:
        case KIND_SUBMIT: {
            const CString strCaption = m_bHasValue ? m_strValue : CString(m_nKind == KIND_RESET ? "Reset" : "Submit");
            // Four characters of room around the caption: "Submit" gives (6 + 4) * 7 = 70 wide and
            // 2 * 16 + 3 = 35 high with the default measures.
            const CRect rc(0, 0, ClampExtent((long long)(strCaption.GetLength() + 4) * m.nAveCharWidth),
                           2 * m.nHeight + 3);
            CreateControlWindow(new CFormButton(this), BS_PUSHBUTTON | WS_TABSTOP, rc, strCaption);
            break;
        }
        default: break;
        }
    }
    if (m_nKind == KIND_IMAGE) {
        // The picture is an image element of its own; the parser puts it in
        // the page after this element.
        const std::string strTag = "<IMG SRC=\"" + m_strSrc.str() + "\">";
        auto* pImage = new Element_IMG;
        pImage->m_nType = TAG_IMGINPUT;
        // The cursor points into strTag, which has to live until the attributes are parsed.
        const char* p = strTag.c_str();
        pImage->ParseAttributes(p);
        // The two elements point at each other: the picture knows which control it stands for, and
        // this element, which has no window, knows its picture.
        pImage->m_pInput = this;
        m_pImage = pImage;
        m_dwFlags |= EF_CARRIESSECOND;
    }
    // Added last, because the radio button test above must not find the control itself. Hidden and
    // image inputs are listed too, and the list order is the one MoveFocus follows.
    m_pForm->AddControl(this);
    return 1;
}

// The blank space on each side of the window. Layout adds it twice to the width and Draw takes it
// off again, so both have to use the same value.
LONG Element_INPUT::GetHorizontalMargin() const
{
    switch (m_nKind) {
    case KIND_CHECKBOX:
    case KIND_RADIO: return 4;
    case KIND_PASSWORD:
    case KIND_RESET:
    case KIND_SUBMIT:
    case KIND_TEXT:
    case KIND_TEXTAREA: return 8;
    default: return 0;
    }
}

// Places the control in the line like a word: one box as wide as the window and its margins, with
// an ascent and a descent that set it on the text's baseline. The size comes from the window
// itself, which the parsing and the option texts have set.
void Element_INPUT::Layout(CDC*, CFlowContext& flow)
{
    flow.m_nContinuation = CONT_FINISHED;
    if (!m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    CRect rcWindow;
    m_pWindow->GetWindowRect(&rcWindow);
    const LONG nMargin = GetHorizontalMargin();
    const LONG w = rcWindow.Width() + 2 * nMargin;
    const LONG h = rcWindow.Height();
    if (flow.m_nPenX < flow.m_left.GetX())
        flow.m_nPenX = flow.m_left.GetX();
    // A control that does not fit goes to a new line, and CONT_RESTART asks for it to be laid out
    // again there. With the pen at 560, a width of 70 and a right margin at 600, 630 is too far.
    // At the left margin it is placed even if too wide, since another line would not help and the
    // restarts would not end.
    if (flow.m_nPenX > flow.m_left.GetX() && flow.m_nPenX + w > flow.m_right.GetX()) {
        flow.NewLine(2);
        flow.m_nContinuation = CONT_RESTART;
        return;
    }
    m_nOriginY = flow.m_nOrigin;
    // Boxes of an earlier layout go first, so the element keeps a single box however often it is
    // laid out.
    FreeLineBoxes();
    LONG nDescent = 0;
    // The height left when the font's ascent is taken off. A text field 25 high has 25 + 4 - 16 =
    // 13; less 4 that is a descent of 9 and an ascent of 16. A button 35 high has 23, and half of
    // it, 11, goes below the baseline.
    const LONG nFontPart = h + g_metrics.nDescent - g_metrics.nHeight;
    switch (m_nKind) {
    case KIND_CHECKBOX:
    case KIND_RADIO:
    case KIND_SELECT: nDescent = 3; break;
    case KIND_PASSWORD:
    case KIND_TEXT: nDescent = nFontPart - 4; break;
    case KIND_RESET:
    case KIND_SUBMIT: nDescent = nFontPart / 2; break;
    default: break;
    }
    // Keeps both parts of the height from going negative when the window is lower than the font.
    nDescent = std::clamp<LONG>(nDescent, 0, h);
    m_nDescent = nDescent;
    auto* pBox = new CLineBox;
    pBox->m_nLeft = flow.m_nPenX;
    pBox->m_nRight = flow.m_nPenX + w;
    pBox->m_nTop = flow.m_nLineTop;
    pBox->m_nBottom = flow.m_nLineTop + h;
    AddLineBox(pBox);
    flow.m_nItemX = pBox->m_nLeft;
    flow.m_nPenX = pBox->m_nRight;
    // Ascent and descent add up to the height of the window.
    flow.m_nElemAscent = h - nDescent;
    flow.m_nElemDescent = nDescent;
}

// The window is a child that paints itself, so drawing only puts it where its box now lies in the
// view. A printer has no child windows, so printing leaves them as they are.
void Element_INPUT::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    if (!m_pWindow || !m_pWindow->GetSafeHwnd() || pDC->IsPrinting())
        return;
    CRect rc = GetLineRect(2);
    if (m_pLineBoxes && IntersectsView(nScrollX, nScrollY, rcClip, rc)) {
        const LONG nMargin = GetHorizontalMargin();
        rc.left += nMargin;
        rc.right -= nMargin;
        // Moved without a repaint, then shown without being activated, so that drawing the page
        // does not take the focus from the control in use; Invalidate then asks for one repaint at
        // the new place.
        m_pWindow->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
        m_pWindow->ShowWindow(SW_SHOWNA);
        m_pWindow->Invalidate();
    } else {
        // A window outside the drawn part is hidden, or it would stay at its old place while the
        // page scrolls under it.
        m_pWindow->ShowWindow(SW_HIDE);
    }
}

void Element_INPUT::HideWindow()
{
    if (m_pWindow && m_pWindow->GetSafeHwnd())
        m_pWindow->ShowWindow(SW_HIDE);
}

// Gives an empty string when the control has no window.
CString Element_INPUT::GetWindowText() const
{
    CString str;
    if (m_pWindow && m_pWindow->GetSafeHwnd())
        m_pWindow->GetWindowText(str);
    return str;
}

// Goes back to what the tag said: the checked attribute for check boxes and radio buttons, the
// value for text. A text field without a value is emptied. Kinds without an editable state only
// lose their clicked mark.
void Element_INPUT::Reset()
{
    m_bClicked = FALSE;
    if (!m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    switch (m_nKind) {
    case KIND_CHECKBOX:
    case KIND_RADIO: static_cast<CButton*>(m_pWindow)->SetCheck(m_bChecked ? BST_CHECKED : BST_UNCHECKED); break;
    case KIND_TEXT:
    case KIND_PASSWORD:
    case KIND_TEXTAREA: m_pWindow->SetWindowText(m_bHasValue ? m_strValue.c_str() : ""); break;
    default: break;
    }
}

// The mark and the click position are set before the form is submitted, so they are in place while
// Submit runs.
void Element_INPUT::Click(int x, int y)
{
    m_bClicked = TRUE;
    switch (m_nKind) {
    case KIND_IMAGE:
        m_nClickX = x;
        m_nClickY = y;
        if (m_pForm)
            m_pForm->Submit();
        break;
    case KIND_RESET:
        // The button is in the form's list itself, so this also clears the clicked mark set above.
        if (m_pForm)
            m_pForm->ResetControls();
        break;
    case KIND_SUBMIT:
        if (m_pForm)
            m_pForm->Submit();
        break;
    default: break;
    }
}

// Looks through the form's list for the nearest control with a live window and WS_TABSTOP. The
// search does not wrap around: past either end of the list the focus stays where it is.
void Element_INPUT::MoveFocus(BOOL bBack)
{
    if (!m_pForm)
        return;
    std::vector<Element_INPUT*>& list = m_pForm->m_controls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    Element_INPUT* pNext = nullptr;
    if (bBack) {
        while (it != list.begin()) {
            --it;
            if ((*it)->m_pWindow && (*it)->m_pWindow->GetSafeHwnd() && ((*it)->m_pWindow->GetStyle() & WS_TABSTOP)) {
                pNext = *it;
                break;
            }
        }
    } else {
        // Starts behind this control, or it would find itself.
        for (++it; it != list.end(); ++it)
            if ((*it)->m_pWindow && (*it)->m_pWindow->GetSafeHwnd() && ((*it)->m_pWindow->GetStyle() & WS_TABSTOP)) {
                pNext = *it;
                break;
            }
    }
    if (!pNext)
        return;
    // A control above or below what the view shows is scrolled to the top.
    if (auto* pView = dynamic_cast<CScrollView*>(pNext->m_pParentWindow); pView && pNext->m_pLineBoxes) {
        CRect rcClient;
        pView->GetClientRect(&rcClient);
        const LONG nTop = pNext->GetLineBoxRect(2).top;
        const CPoint pos = pView->GetScrollPosition();
        // With the view scrolled to 500 and 400 high, tops from 500 to 899 are left alone; 499 or
        // 900 scrolls. Only the top edge is tested, so a control cut off at the bottom does not
        // scroll.
        if (nTop < pos.y || nTop >= pos.y + rcClient.Height()) {
            pView->ScrollToPosition(CPoint(pos.x, nTop));
            pView->Invalidate();
        }
    }
    // The focus is set after the scrolling, when the view already stands at the control.
    pNext->m_pWindow->SetFocus();
}

// ---------------------------------------------------------------------------
// SELECT and OPTION

int Element_SELECT::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    if (!m_pForm)
        return 1;
    const LONG nSize = GetNumberAttribute("size", 1, 0, 1000);
    m_bMultiple = HasAttribute("multiple");
    m_bHasName = HasAttribute("name");
    // Only a single choice with a size of 1 becomes a drop-down list; the other cases get a list
    // box. The casts in the methods below rely on this flag matching the class of the window made
    // here.
    m_bDropDown = !m_bMultiple && nSize == 1;
    MeasureFormFont(m_pFormFont);
    const FormFontMetrics& m = g_metrics;
    if (m_pParentWindow) {
        // Room for the scroll bar, three characters and the borders. With the default measures the
        // width is 16 + 21 + 10 = 47, and a size of 4 gives a height of 4 * 16 + 10 = 74. The
        // width grows as longer option texts arrive.
        const CRect rc(0, 0, kScrollBarWidth + 3 * m.nAveCharWidth + 6 + 4, nSize * m.nHeight + 6 + 4);
        const DWORD dwCommon = WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
        if (m_bDropDown)
            CreateControlWindow(new CFormComboBox(this), dwCommon | CBS_DROPDOWNLIST, rc, nullptr);
        else
            CreateControlWindow(new CFormListBox(this), dwCommon | (m_bMultiple ? LBS_MULTIPLESEL : 0), rc, nullptr);
    }
    // The text length the starting width is taken to cover; only characters beyond it widen the
    // window.
    m_nLongest = 2;
    m_pForm->AddControl(this);
    return 1;
}

// Appends an item for the option and notes its index in the option. The item's data points back to
// the option element without owning it. Selections made here are also recorded in m_initial, which
// is what Reset restores.
void Element_SELECT::AddOption(Element_OPTION* pOption, const CString& strText)
{
    if (!m_pWindow || !m_pWindow->GetSafeHwnd()) {
        // An index of -1 makes SetOptionText pass over this option later.
        pOption->m_nIndex = -1;
        return;
    }
    auto* pCombo = m_bDropDown ? static_cast<CComboBox*>(m_pWindow) : nullptr;
    auto* pList = m_bDropDown ? nullptr : static_cast<CListBox*>(m_pWindow);
    const int nIndex = pCombo ? pCombo->AddString(strText) : pList->AddString(strText);
    // Negative results are the control's error codes, not positions.
    if (nIndex < 0)
        return;
    pOption->m_nIndex = nIndex;
    if (pCombo)
        pCombo->SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pOption));
    else
        pList->SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pOption));
    CRect rc;
    m_pWindow->GetWindowRect(&rc);
    LONG w = rc.Width(), h = rc.Height();
    if (strText.GetLength() > m_nLongest) {
        w = ClampExtent(w + (long long)(strText.GetLength() - m_nLongest) * g_metrics.nAveCharWidth);
        m_nLongest = strText.GetLength();
        if (pCombo)
            h += std::min(pCombo->GetCount(), 10) * g_metrics.nHeight + 6;
        m_pWindow->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The first item is selected provisionally, so a list without a selected attribute still has a
    // choice. In a single-choice list a later selected option replaces the entry in m_initial, so
    // the last one wins.
    if (nIndex == 0 || pOption->m_bSelected) {
        if (pCombo) {
            pCombo->SetCurSel(nIndex);
            if (m_initial.empty())
                m_initial.push_back(WORD(nIndex));
            else
                m_initial[0] = WORD(nIndex);
        } else if (m_bMultiple) {
            ListBox_SetSel(pList->GetSafeHwnd(), TRUE, nIndex);
            m_initial.push_back(WORD(nIndex));
        } else {
            pList->SetCurSel(nIndex);
            if (m_initial.empty())
                m_initial.push_back(WORD(nIndex));
            else
                m_initial[0] = WORD(nIndex);
        }
    }
    // The provisional choice of item 0 is taken back once another option is marked as selected,
    // unless item 0 was marked itself. With A plain and B and C selected, m_initial goes from 0 to
    // 0, 1, then to 1, and C makes it 1, 2.
    if (nIndex > 0 && pOption->m_bSelected && m_bMultiple && pList) {
        auto* pFirst = reinterpret_cast<Element_OPTION*>(pList->GetItemData(0));
        if (pFirst && !pFirst->m_bSelected) {
            ListBox_SetSel(pList->GetSafeHwnd(), FALSE, 0);
            // Entries are added in index order, so item 0 can only stand at the front; once it is
            // gone, further selected options erase nothing.
            if (!m_initial.empty() && m_initial[0] == 0)
                m_initial.erase(m_initial.begin());
        }
    }
}

void Element_SELECT::SetOptionText(Element_OPTION* pOption, const CString& strText)
{
    // The item was listed with no text when its tag came; its text follows.
    if (!m_pWindow || !m_pWindow->GetSafeHwnd() || pOption->m_nIndex < 0)
        return;
    // These controls have no message to change an item's text, so the item is deleted and inserted
    // again at the same index. The indexes held by the other options therefore stay right.
    const int n = pOption->m_nIndex;
    if (m_bDropDown) {
        auto* pCombo = static_cast<CComboBox*>(m_pWindow);
        // Read before the deletion, which takes the selection away with the item.
        const BOOL bCurrent = pCombo->GetCurSel() == n;
        pCombo->DeleteString(UINT(n));
        pCombo->InsertString(n, strText);
        // The item data went with the old item and has to be set anew.
        pCombo->SetItemData(n, reinterpret_cast<DWORD_PTR>(pOption));
        if (bCurrent)
            pCombo->SetCurSel(n);
    } else {
        auto* pList = static_cast<CListBox*>(m_pWindow);
        const BOOL bSelected = ListBox_GetSel(pList->GetSafeHwnd(), n) > 0;
        const BOOL bCurrent = pList->GetCurSel() == n;
        pList->DeleteString(UINT(n));
        pList->InsertString(n, strText);
        pList->SetItemData(n, reinterpret_cast<DWORD_PTR>(pOption));
        // ListBox_SetSel works only on lists with multiple selection, SetCurSel only on those with
        // a single one.
        if (m_bMultiple)
            ListBox_SetSel(pList->GetSafeHwnd(), bSelected, n);
        else if (bCurrent)
            pList->SetCurSel(n);
    }
    // The window widens by the characters beyond the longest text so far. From a width of 47,
    // "Medium" adds (6 - 2) * 7 = 28 and makes it 75; shorter texts after it change nothing.
    if (strText.GetLength() > m_nLongest) {
        CRect rc;
        m_pWindow->GetWindowRect(&rc);
        const LONG w =
            ClampExtent(rc.Width() + (long long)(strText.GetLength() - m_nLongest) * g_metrics.nAveCharWidth);
        m_nLongest = strText.GetLength();
        m_pWindow->SetWindowPos(nullptr, 0, 0, w, rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Restores the choice recorded while the options were read. A list without recorded choices is
// left as it is.
void Element_SELECT::Reset()
{
    m_bClicked = FALSE;
    if (m_initial.empty() || !m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    if (m_bDropDown) {
        static_cast<CComboBox*>(m_pWindow)->SetCurSel(m_initial[0]);
    } else if (m_bMultiple) {
        const HWND h = m_pWindow->GetSafeHwnd();
        // An index of -1 addresses all items, so choices made by the user go first.
        ListBox_SetSel(h, FALSE, -1);
        // Goes backwards so that the first choice is selected last: selecting scrolls an item into
        // view, and the list then ends up showing that one.
        for (auto it = m_initial.rbegin(); it != m_initial.rend(); ++it)
            ListBox_SetSel(h, TRUE, *it);
    } else {
        static_cast<CListBox*>(m_pWindow)->SetCurSel(m_initial[0]);
    }
}

int Element_OPTION::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    m_bHasValue = GetDecodedAttribute("value", m_strValue) || HasAttribute("value");
    m_bSelected = HasAttribute("selected");
    // The item is listed as soon as the tag is read, so items keep the order of the tags and an
    // option without text still has its place. TakeContent fills in the text.
    if (m_pSelect)
        m_pSelect->AddOption(this, CString());
    return 1;
}

BOOL Element_OPTION::TakeContent(const char* pText, int nLength)
{
    if (nLength == 0)
        return TRUE;
    Take(pText, nLength);
    // Runs of blanks are collapsed and those at the ends dropped, so line breaks and indentation
    // in the page's source do not show in the list.
    const CString strText = DecodeText(m_strContent.c_str(), m_strContent.GetLength(),
                                       DECODE_COLLAPSE | DECODE_DROPLEADING | DECODE_DROPTRAILING);
    // Without a value attribute the visible text is the value.
    if (!m_bHasValue)
        m_strValue = strText;
    if (m_pSelect)
        m_pSelect->SetOptionText(this, strText);
    return TRUE;
}

// ---------------------------------------------------------------------------
// TEXTAREA

int Element_TEXTAREA::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    if (!m_pForm)
        return 1;
    m_bSpellCheck = HasAttribute("spellcheck");
    const LONG nRows = GetNumberAttribute("rows", 8, 0, 1000);
    const LONG nCols = GetNumberAttribute("cols", 40, 0, 1000);
    m_bHasName = HasAttribute("name");
    MeasureFormFont(m_pFormFont);
    const FormFontMetrics& m = g_metrics;
    if (m_pParentWindow) {
        // With the default measures, 40 columns and 8 rows give 40 * 7 + 16 + 6 = 302 by 8 * 16 +
        // 16 + 6 = 150, so the scroll bars take no room from the text.
        const CRect rc(0, 0, nCols * m.nAveCharWidth + kScrollBarWidth + 6, nRows * m.nHeight + kScrollBarHeight + 6);
        // ES_WANTRETURN is also what the key handling looks for: it lets Enter be typed here as a
        // new line.
        const DWORD dwStyle = WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_GROUP | WS_TABSTOP | ES_MULTILINE |
                              ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
        if (CreateControlWindow(new CFormEdit(this), dwStyle, rc, nullptr))
            m_pWindow->SetWindowText("");
    }
    m_pForm->AddControl(this);
    return 1;
}

BOOL Element_TEXTAREA::TakeContent(const char* pText, int nLength)
{
    if (nLength == 0)
        return TRUE;
    Take(pText, nLength);
    // No flags, so blanks and line breaks stay as written, unlike in an option.
    const CString strDecoded = DecodeText(m_strContent.c_str(), m_strContent.GetLength(), 0);
    // Every line feed is preceded by a carriage return, as edit controls
    // keep their lines.
    std::string value;
    const std::string text = strDecoded.str();
    for (size_t i = 0; i < text.size(); ++i) {
        // The test looks at the source text, so pairs already present are not doubled: "a\nb\r\nc"
        // becomes "a\r\nb\r\nc". A line feed at the very start gets its carriage return too.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            value += '\r';
        value += text[i];
    }
    // Kept as the value, so that Reset can bring back the text the page came with.
    m_strValue = CString(value);
    m_bHasValue = TRUE;
    if (m_pWindow && m_pWindow->GetSafeHwnd())
        m_pWindow->SetWindowText(m_strValue);
    return TRUE;
}
