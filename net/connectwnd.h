// The window of the Connect dialog "Connect to the Internet" (template
// 1588): the logic of CConnectDlg over the template's buttons and the
// connection list "ConnectionList".
#pragma once
#include "net/connectdlg.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"

#include <memory>

class CFont;

// Acts both as the dialog window and as the view its own logic talks to, so m_logic and this
// object call each other and share one lifetime.
class CConnectWnd : public CDialog, public IConnectView {
public:
    explicit CConnectWnd(CWnd* pParent);
    ~CConnectWnd() override;

    CColumnList& GetList() { return m_list; }

    // IConnectView
    HWND GetWindow() override { return m_hWnd; }
    void EnableControl(UINT nID, BOOL bEnable) override;
    int GetListClientWidth() override { return m_list.GetClientWidth(); }
    void SetColumnWidths(int nConnection, int nPhoneNumber, int nStatus) override;
    // Drops the rows but not the entries they point to, which belong to the logic's manager.
    void ResetList() override { m_list.DeleteAllRows(); }
    int AddRow(const CString& strName, const CString& strPhone, const CString& strStatus,
               CRasEntryRec* pEntry) override;
    int GetRowCount() override { return m_list.GetRowCount(); }
    int GetSelectedRow() override { return m_list.GetSelectedRow(); }
    void SelectRow(int nRow) override { m_list.SelectRow(nRow); }
    // Column 2 is the status, the third text that AddRow passes.
    CString GetRowStatus(int nRow) override { return m_list.GetRowText(nRow, 2); }
    CRasEntryRec* GetRowData(int nRow) override;
    void ShowWarning(const CString& strText) override;
    // The class qualifier matters: an unqualified call would find this override and recurse
    // without end.
    void EndDialog(int nResult) override { CDialog::EndDialog(nResult); }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnDial();
    afx_msg void OnDisconnect();
    afx_msg void OnCreateEntry();
    afx_msg void OnDeleteEntry();
    afx_msg void OnProperties();
    afx_msg void OnSelectionChange();

    // Built with a pointer to this window before m_list exists, which works because the logic's
    // constructor stores the pointer without calling through it.
    CConnectDlg m_logic;
    CColumnList m_list;
    std::unique_ptr<CFont> m_pListFont;
    DECLARE_MESSAGE_MAP()
};

// Runs the Connect dialog modally.
INT_PTR RunConnectWindow(CWnd* pParent);
