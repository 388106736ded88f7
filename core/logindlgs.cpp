/*
 * Puts the login's two questions to the user as modal dialogs and turns their results into the
 * codes and indexes CLogin expects. The name list is sorted, so a row number says nothing about
 * the account: each row carries its account's index, which OnInitDialog stores and OnOK reads
 * back.
 */
#include "core/logindlgs.h"

#include "core/userinfo.h"
#include "core/usersdata.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

BEGIN_MESSAGE_MAP(CChooseUserDlg, CDialog)
    ON_LBN_DBLCLK(IDC_USERLIST, OnDblClkList)
END_MESSAGE_MAP()

CChooseUserDlg::CChooseUserDlg(const CUsersData& users, const CUserInfo* pSelect, CWnd* pParent)
    : CDialog(IDD_CHOOSEUSER, pParent), m_users(users), m_pSelect(pSelect)
{}

BOOL CChooseUserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_USERLIST));
    if (!pList)
        return TRUE;
    // The list box sorts the names; each entry keeps its account's index.
    for (int i = 0; i < m_users.GetCount(); ++i) {
        const int nEntry = pList->AddString(m_users.GetAt(i)->GetName());
        // With Tom as account 0 and Ann as account 1, row 0 shows Ann and holds 1, row 1 shows Tom
        // and holds 0.
        if (nEntry >= 0)
            pList->SetItemData(nEntry, DWORD_PTR(i));
    }
    const int nSelectIndex = m_pSelect ? m_users.IndexOf(m_pSelect) : -1;
    // The first row stays selected when no account was given or its row is not found.
    int nSelect = 0;
    for (int nEntry = 0; nSelectIndex >= 0 && nEntry < pList->GetCount(); ++nEntry)
        if (int(pList->GetItemData(nEntry)) == nSelectIndex)
            nSelect = nEntry;
    pList->SetCurSel(nSelect);
    return TRUE;
}

void CChooseUserDlg::OnOK()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_USERLIST));
    const int nEntry = pList ? pList->GetCurSel() : LB_ERR;
    const int nIndex = nEntry == LB_ERR ? -1 : int(pList->GetItemData(nEntry));
    if (nIndex < 0 || nIndex >= m_users.GetCount()) {
        // No name selected: nothing to take yet.
        MessageBeep(MB_ICONEXCLAMATION);
        // Returning without the base call keeps the dialog open.
        return;
    }
    // Set before the dialog closes, since CDialogLoginPrompt reads it after DoModal returns.
    m_pChosen = m_users.GetAt(nIndex);
    CDialog::OnOK();
}

// Goes through the same check as the button, so a double click with no name selected only beeps.
void CChooseUserDlg::OnDblClkList() { OnOK(); }

CEnterPasswordDlg::CEnterPasswordDlg(CWnd* pParent) : CDialog(IDD_ENTERPASSWORD, pParent) {}

void CEnterPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Works in both directions: it fills the box when the dialog opens and fetches the typed text
    // when OK is pressed.
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

int CDialogLoginPrompt::ChooseUser(const CUsersData& users, int nSelect, int& nChosen)
{
    // An index outside the list becomes null, which selects the first row.
    CChooseUserDlg dlg(users, nSelect >= 0 && nSelect < users.GetCount() ? users.GetAt(nSelect) : nullptr);
    if (dlg.DoModal() != IDOK || !dlg.m_pChosen)
        return IDCANCEL;
    // Written only on success; after a cancel the caller's nChosen is unchanged.
    nChosen = users.IndexOf(dlg.m_pChosen);
    return IDOK;
}

int CDialogLoginPrompt::EnterPassword(CString& strText)
{
    CEnterPasswordDlg dlg;
    dlg.m_strPassword = strText;
    const int nResult = int(dlg.DoModal());
    // A cancelled dialog leaves the caller's text as it was.
    if (nResult == IDOK)
        strText = dlg.m_strPassword;
    return nResult;
}

void CDialogLoginPrompt::Beep(UINT nType) { MessageBeep(nType); }

int CDialogLoginPrompt::MessageBox(LPCTSTR pszText, UINT nType) { return AfxMessageBox(pszText, nType); }
