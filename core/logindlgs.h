// The login's dialogs: the list of user names and the password, and the
// prompt that runs them for the login.
#pragma once
#include "core/login.h"
#include "platform/ui/dialog.h"
#include "resources/controls.h"
#include "resources/templates.h"

class CUserInfo;

class CChooseUserDlg : public CDialog {
public:
    // The entry of pSelect is selected at first; the first entry when null.
    CChooseUserDlg(const CUsersData& users, const CUserInfo* pSelect, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The account of the entry chosen with OK; null until then.
    CUserInfo* m_pChosen = nullptr;

protected:
    afx_msg void OnDblClkList();

    const CUsersData& m_users;
    const CUserInfo* m_pSelect;
    DECLARE_MESSAGE_MAP()
};

class CEnterPasswordDlg : public CDialog {
public:
    explicit CEnterPasswordDlg(CWnd* pParent = nullptr);

    CString m_strPassword;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The login's questions as the program asks them: the two dialogs, the
// exclamation beep and a message box with the caption "Velnaro".
class CDialogLoginPrompt : public ILoginPrompt {
public:
    int ChooseUser(const CUsersData& users, int nSelect, int& nChosen) override;
    int EnterPassword(CString& strText) override;
    void Beep(UINT nType) override;
    int MessageBox(LPCTSTR pszText, UINT nType) override;
};
