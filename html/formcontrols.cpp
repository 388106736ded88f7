/*
 * Keyboard input of the control windows is filtered here before their base classes see it, and
 * button clicks are led back to the control elements. A key press goes to HandleFormControlKey
 * first and reaches the base class only when declined there. The character that follows goes
 * through IsHandledChar, which has to agree with the key handling, or Tab and Enter would act and
 * be typed as well. Clicks arrive separately, as command messages that HandleFormButtonCommand
 * matches to a CFormButton.
 */
#include "html/formcontrols.h"

#include "html/elements.h"
#include "platform/ui/afxres.h"
#include "platform/ui/keyboard.h"

BOOL HandleFormControlKey(Element_INPUT* pElement, CWnd* pWindow, UINT nChar)
{
    if (!pElement)
        return FALSE;
    if (nChar == VK_TAB) {
        // GetKeyState returns a negative value while the key is down, so Shift+Tab moves
        // backwards.
        pElement->MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    if (nChar != VK_RETURN)
        return FALSE;
    switch (pElement->m_nKind) {
    case KIND_TEXT:
    case KIND_PASSWORD:
        if (pWindow->GetStyle() & ES_WANTRETURN)
            return FALSE;
        // Enter is used up even when the field has no form to submit.
        if (pElement->m_pForm)
            pElement->m_pForm->Submit();
        return TRUE;
    case KIND_RESET:
    case KIND_SUBMIT:
    case KIND_CHECKBOX:
    // The position counts only for image inputs, so zeros serve here.
    case KIND_RADIO: pElement->Click(0, 0); return TRUE;
    default: return FALSE;
    }
}

namespace {
// Tab and Enter arrive as characters too: those the key handling took are
// not typed.
BOOL IsHandledChar(Element_INPUT* pElement, CWnd* pWindow, UINT nChar)
{
    if (nChar == '\t')
        return TRUE;
    if (nChar != '\r')
        return FALSE;
    // A carriage return is typed only in a text area whose window has ES_WANTRETURN.
    return !(pElement && pElement->m_nKind == KIND_TEXTAREA && (pWindow->GetStyle() & ES_WANTRETURN));
}
}  // namespace

BEGIN_MESSAGE_MAP(CFormEdit, CXEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
END_MESSAGE_MAP()

BOOL CFormEdit::PreCreateWindow(CREATESTRUCT& cs)
{
    // The style has to be set before the base class runs, as the window is made from cs
    // afterwards.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CXEdit::PreCreateWindow(cs);
}

void CFormEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!HandleFormControlKey(m_pElement, this, nChar))
        CXEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CFormEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsHandledChar(m_pElement, this, nChar))
        CXEdit::OnChar(nChar, nRepCnt, nFlags);
}

// The three classes differ only in their base class, so a change to the key handling here reaches
// all of them; CFormEdit has its own copy above because its message map also holds the edit
// commands.
#define VELNARO_FORM_CONTROL_KEYS(cls, base)                   \
    BEGIN_MESSAGE_MAP(cls, base)                               \
        ON_WM_KEYDOWN()                                        \
        ON_WM_CHAR()                                           \
    END_MESSAGE_MAP()                                          \
    BOOL cls::PreCreateWindow(CREATESTRUCT& cs)                \
    {                                                          \
        cs.dwExStyle |= WS_EX_CLIENTEDGE;                      \
        return base::PreCreateWindow(cs);                      \
    }                                                          \
    void cls::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) \
    {                                                          \
        if (!HandleFormControlKey(m_pElement, this, nChar))    \
            base::OnKeyDown(nChar, nRepCnt, nFlags);           \
    }                                                          \
    void cls::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)    \
    {                                                          \
        if (!IsHandledChar(m_pElement, this, nChar))           \
            base::OnChar(nChar, nRepCnt, nFlags);              \
    }
VELNARO_FORM_CONTROL_KEYS(CFormListBox, CListBox)
VELNARO_FORM_CONTROL_KEYS(CFormComboBox, CComboBox)
VELNARO_FORM_CONTROL_KEYS(CFormButton, CButton)
#undef VELNARO_FORM_CONTROL_KEYS

BOOL HandleFormButtonCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means a menu or accelerator command, which has no control window.
    if (HIWORD(wParam) != BN_CLICKED || !lParam)
        return FALSE;
    // A window of another class fails the cast and is left to the caller.
    auto* pButton = dynamic_cast<CFormButton*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
    if (!pButton || !pButton->GetElement())
        return FALSE;
    Element_INPUT* pElement = pButton->GetElement();
    // Check boxes and radio buttons change by themselves; a push button
    // clicks its control.
    if (pElement->m_nKind == KIND_RESET || pElement->m_nKind == KIND_SUBMIT)
        pElement->Click(0, 0);
    return TRUE;
}
