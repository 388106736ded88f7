// The window of the dial dialog "Internet Connection" (template 448): the
// dial logic of CDialDlg over the template's controls.
#pragma once
#include "net/dialdlg.h"
#include "platform/ui/dialog.h"

class CDialWnd : public CDialog, public IDialView {
public:
    CDialWnd(CRasEntryRec* pEntry, CWnd* pParent);
    ~CDialWnd() override;

    // IDialView
    HWND GetNotifyWindow() override { return m_hWnd; }
    void SetTitle(const CString& strTitle) override;
    void EnableControl(UINT nID, BOOL bEnable) override;
    void SetCheck(UINT nID, BOOL bChecked) override;
    BOOL GetCheck(UINT nID) override;
    void SetText(UINT nID, const CString& strText) override;
    void ExchangeFields(CString& strPassword, CString& strUserName, CString& strPhoneNumber,
                        BOOL bSaveAndValidate) override;
    void AddLocation(const CString& strName, DWORD dwID) override;
    void SelectLocation(const CString& strName) override;
    BOOL GetSelectedLocation(CString& strName, DWORD& dwID) override;
    void EndDialog(int nResult) override { CDialog::EndDialog(nResult); }
    BOOL IsEnded() override { return CDialog::IsEnded(); }
    void ShowWarning(const CString& strText) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg LRESULT OnRasDialEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLocationChange();
    afx_msg void OnPhoneNumberChange();
    afx_msg void OnDestroy();

    CDialDlg m_logic;
    BOOL m_bWritingFields = FALSE;  // our own writes are no edits of the number
    DECLARE_MESSAGE_MAP()
};

// The dial dialog as the dial-up manager runs it (IDialServices).
DWORD RunDialWindow(CRasEntryRec* pEntry, CWnd* pParent);
