// The edit control of the mail windows and of the HTML forms' text fields:
// an ordinary edit control whose right-button menu hands the selected text
// to the browser, the searches, the mail and the spelling checker.
#pragma once
#include "platform/ui/dialog.h"

class CCmdUI;
class CMenu;

class CXEdit : public CEdit {
public:
    CXEdit();
    ~CXEdit() override;

    // Drops blanks and other characters that are not letters or digits from
    // both ends; the first character is never dropped from the end.
    static void TrimToWord(CString& str);
    // The selection's text, trimmed to a word.
    CString GetSelectedWord() const;

protected:
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnEditUndo();
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnEditDelete();
    afx_msg void OnEditSelectAll();
    afx_msg void OnSpellCheck();
    afx_msg void OnOpenBrowser();
    afx_msg void OnComposeMail();
    afx_msg void OnSearchInternet();
    afx_msg void OnSearchDictionary();
    afx_msg void OnSearchEncyclopedia();
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNeedSelection(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
