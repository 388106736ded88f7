// The User Setup dialog (every account, on copies applied after OK) and the
// User Properties dialog (one account: name, password, date of birth,
// screening level and the content filter).
#pragma once
#include "platform/base/collections.h"
#include "platform/ui/dialog.h"

class CColumnList;
class CUserInfo;
class CUsersData;

class CUserSetupDlg : public CDialog {
public:
    explicit CUserSetupDlg(CWnd* pParent = nullptr);
    ~CUserSetupDlg() override;

    // 1 fills the copies from the list; anything else makes the list match
    // the copies (accounts created, changed and deleted).
    void TransferUsers(CUsersData& users, int nDirection);

    BOOL OnInitDialog() override;

    // Owned copies; an entry is null once its account was removed.
    CObArray m_users;
    // The logged-in account: it keeps its rights and cannot be removed.
    // Taken from the session when the dialog is made.
    const CUserInfo* m_pCurrentUser = nullptr;

protected:
    CColumnList* GetList() const;
    CUserInfo* GetRowUser(int nRow) const;
    int AddRow(int nIndex);
    void ShowRow(int nRow);
    BOOL IsCurrentUser(const CUserInfo& user) const;
    void ToggleAdministrator(int nRow);

    afx_msg void OnCreateUser();
    afx_msg void OnProperties();
    afx_msg void OnRemove();
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()
};

class CUserPropertiesDlg : public CDialog {
public:
    explicit CUserPropertiesDlg(CWnd* pParent = nullptr);

    // Loads the members from the account, runs the dialog and on OK writes
    // them back (the label threshold is left alone).
    INT_PTR EditUser(CUserInfo& user);

    BOOL OnInitDialog() override;

    CString m_strName;
    CString m_strPassword;  // kPasswordUnchanged while the password stays
    int m_nScreening = 0;
    int m_bFilterOn = FALSE;
    CString m_strDate;
    LONG m_nDay = 0;
    LONG m_nMonth = 0;
    LONG m_nYear = 0;
    BOOL m_bScreeningSetByHand = FALSE;
    LONG m_nCaution[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    BOOL m_bCautionSetByHand = FALSE;
    // An account being created: it starts at the lowest level and needs a
    // date of birth before OK. A stored account opens with the level and
    // date it has, and keeps them while they are left alone.
    BOOL m_bNewUser = FALSE;

    // What the password field shows for a stored password: the stored form
    // is a one-way hash, so the field can only say that one is there.
    static const char kPasswordUnchanged[];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LONG GetDateRating() const;
    void SelectScreening(int nLevel);
    void UpdateButtons();

    afx_msg void OnChangeName();
    afx_msg void OnChangeDate();
    afx_msg void OnSelChangeScreening();
    afx_msg void OnFilterClicked();
    afx_msg void OnSafeSurf();
    DECLARE_MESSAGE_MAP()

private:
    // The date the screening last followed: only a new date moves it.
    LONG m_nShownDay = 0, m_nShownMonth = 0, m_nShownYear = 0;
    // The date as the dialog opened with it, and its text.
    LONG m_nOpenedDay = 0, m_nOpenedMonth = 0, m_nOpenedYear = 0;
    CString m_strOpenedDate;
    BOOL m_bInitialized = FALSE;
};

// The date field's exchange: on reading, a date that does not parse is
// refused with a message and the focus goes back to the field.
void DDX_BirthDate(CDataExchange* pDX, int nIDC, CString& strText, LONG& nMonth, LONG& nDay, LONG& nYear);

// The logged-in account in the User Properties dialog; after OK the users
// file is saved at once. IDCANCEL when nobody is logged in.
INT_PTR EditCurrentUser(CWnd* pParent);

// The main frame's and the set-up wizard's User Setup: the dialog on copies
// of the accounts; after OK the list takes the copies and the users file is
// saved. IDCANCEL, with nothing shown, for a user who may not
// (CanChangeInstallation).
INT_PTR RunUserSetup(CWnd* pParent);
