// The child windows of form controls: an edit field, a list box, a
// drop-down list and a button that know their control element, move the
// focus on Tab and submit or click on Enter.
#pragma once
#include "core/xedit.h"
#include "platform/ui/dialog.h"

class Element_INPUT;

// Tab, Shift+Tab and Enter in a control's window: TRUE when handled.
BOOL HandleFormControlKey(Element_INPUT* pElement, CWnd* pWindow, UINT nChar);

class CFormEdit : public CXEdit {
public:
    explicit CFormEdit(Element_INPUT* pElement) : m_pElement(pElement) {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnEditCut() { Cut(); }
    afx_msg void OnEditCopy() { Copy(); }
    afx_msg void OnEditPaste() { Paste(); }
    DECLARE_MESSAGE_MAP()

private:
    Element_INPUT* m_pElement;
};

class CFormListBox : public CListBox {
public:
    explicit CFormListBox(Element_INPUT* pElement) : m_pElement(pElement) {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    Element_INPUT* m_pElement;
};

class CFormComboBox : public CComboBox {
public:
    explicit CFormComboBox(Element_INPUT* pElement) : m_pElement(pElement) {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    Element_INPUT* m_pElement;
};

class CFormButton : public CButton {
public:
    explicit CFormButton(Element_INPUT* pElement) : m_pElement(pElement) {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    Element_INPUT* GetElement() const { return m_pElement; }

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    Element_INPUT* m_pElement;
};

// A click notification from a child window of the page's view: TRUE when
// it was a form button, which is then clicked.
BOOL HandleFormButtonCommand(WPARAM wParam, LPARAM lParam);
