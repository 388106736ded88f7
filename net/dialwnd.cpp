/*
 * Connects the dial dialog's logic to real controls. Window messages, including the registered RAS
 * progress message, are unpacked and handed to m_logic, which reads and writes the controls
 * through the IDialView methods. A flag held while the fields are written keeps the program's own
 * changes from being taken for typing. RunDialWindow runs it modally and converts the outcome to
 * an error code.
 */
#include "net/dialwnd.h"

#include "net/netbase.h"
#include "net/rasmanager.h"
#include "platform/ui/msgbox.h"

BEGIN_MESSAGE_MAP(CDialWnd, CDialog)
    ON_REGISTERED_MESSAGE(WM_RASDIALEVENT_REG, OnRasDialEvent)
    ON_CBN_SELCHANGE(IDC_DIAL_LOCATION, OnLocationChange)
    ON_EN_CHANGE(IDC_DIAL_PHONENUMBER, OnPhoneNumberChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialWnd::CDialWnd(CRasEntryRec* pEntry, CWnd* pParent) : CDialog(IDD_DIAL, pParent), m_logic(pEntry, this) {}

CDialWnd::~CDialWnd()
{
    // The logic lets go of the notification window before the window goes.
    m_logic.OnDestroy();
}

BOOL CDialWnd::OnInitDialog()
{
    // The base call comes first so that the controls exist before the logic fills them.
    CDialog::OnInitDialog();
    return m_logic.OnInitDialog();
}

// The base handler would close the dialog at once; here it must stay open while the call
// progresses.
void CDialWnd::OnOK() { m_logic.OnOK(); }

void CDialWnd::OnCancel() { m_logic.OnCancel(); }

LRESULT CDialWnd::OnRasDialEvent(WPARAM wParam, LPARAM lParam)
{
    // The message carries the connection state in wParam and the error code in lParam.
    m_logic.OnRasDialEvent(DWORD(wParam), DWORD(lParam));
    return 0;
}

void CDialWnd::OnLocationChange() { m_logic.OnLocationChange(); }

void CDialWnd::OnPhoneNumberChange()
{
    // Setting the text raises a change notice before the setter returns, so the flag is still up
    // for the program's own writes and just the user's edits get through.
    if (!m_bWritingFields)
        m_logic.OnPhoneNumberChange();
}

void CDialWnd::OnDestroy()
{
    // The logic lets go of the window handle while it is still valid.
    m_logic.OnDestroy();
    CDialog::OnDestroy();
}

void CDialWnd::SetTitle(const CString& strTitle) { SetWindowText(strTitle); }

void CDialWnd::EnableControl(UINT nID, BOOL bEnable)
{
    if (CWnd* pCtl = GetDlgItem(int(nID)))
        pCtl->EnableWindow(bEnable);
}

void CDialWnd::SetCheck(UINT nID, BOOL bChecked) { CheckDlgButton(int(nID), bChecked ? 1 : 0); }

BOOL CDialWnd::GetCheck(UINT nID) { return IsDlgButtonChecked(int(nID)) != 0; }

void CDialWnd::SetText(UINT nID, const CString& strText) { SetDlgItemText(int(nID), strText); }

void CDialWnd::ExchangeFields(CString& strPassword, CString& strUserName, CString& strPhoneNumber,
                              BOOL bSaveAndValidate)
{
    // TRUE reads the controls into the strings, FALSE writes the strings to the controls.
    if (bSaveAndValidate) {
        GetDlgItemText(IDC_DIAL_PASSWORD, strPassword);
        GetDlgItemText(IDC_DIAL_USERNAME, strUserName);
        GetDlgItemText(IDC_DIAL_PHONENUMBER, strPhoneNumber);
        return;
    }
    m_bWritingFields = TRUE;
    SetDlgItemText(IDC_DIAL_PASSWORD, strPassword);
    SetDlgItemText(IDC_DIAL_USERNAME, strUserName);
    SetDlgItemText(IDC_DIAL_PHONENUMBER, strPhoneNumber);
    m_bWritingFields = FALSE;
}

void CDialWnd::AddLocation(const CString& strName, DWORD dwID)
{
    if (auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_DIAL_LOCATION))) {
        // The ID is attached to the index the box returns, which holds even if the box sorts its
        // items. A negative index means the string was not added.
        const int n = pList->AddString(strName);
        if (n >= 0)
            pList->SetItemData(n, dwID);
    }
}

void CDialWnd::SelectLocation(const CString& strName)
{
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_DIAL_LOCATION));
    if (!pList || pList->GetCount() == 0)
        return;
    int n = -1;
    for (int i = 0; i < pList->GetCount() && n < 0; ++i) {
        CString str;
        pList->GetLBText(i, str);
        if (str == strName)
            n = i;
    }
    // Falls back to the first item when no name matches. SetCurSel raises no selection notice, so
    // this does not trigger OnLocationChange.
    pList->SetCurSel(n < 0 ? 0 : n);
}

BOOL CDialWnd::GetSelectedLocation(CString& strName, DWORD& dwID)
{
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_DIAL_LOCATION));
    // A missing box is treated like an empty selection, and the output arguments are left
    // untouched when FALSE is returned.
    const int n = pList ? pList->GetCurSel() : -1;
    if (n < 0)
        return FALSE;
    pList->GetLBText(n, strName);
    dwID = DWORD(pList->GetItemData(n));
    return TRUE;
}

void CDialWnd::ShowWarning(const CString& strText)
{
    MessageBeep(MB_ICONEXCLAMATION);
    NetMessageBox(strText, MB_TASKMODAL | MB_OK | MB_ICONEXCLAMATION);
}

DWORD RunDialWindow(CRasEntryRec* pEntry, CWnd* pParent)
{
    CDialWnd dlg(pEntry, pParent);
    // DoModal gives -1 on failure, which as a DWORD would read as 4294967295, so negative results
    // are replaced before the conversion.
    const INT_PTR nResult = dlg.DoModal();
    // A dialog that could not be made dialed nothing.
    return nResult < 0 ? ERROR_UNKNOWN : DWORD(nResult);
}
