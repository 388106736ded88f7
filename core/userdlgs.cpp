/*
 * Runs the dialog that lists the accounts and the one that edits a single account. The list dialog
 * works on owned copies that TransferUsers makes before DoModal; each copy points back at its
 * account, and each row carries the index of its copy. The copies go back to the users data only
 * after OK. The single-account dialog loads its members from one account, lets a new birth date
 * move the screening level, and writes back on OK. The list dialog opens it on a copy,
 * EditCurrentUser on the live account, and both entry functions then save the users file.
 */
#include "core/userdlgs.h"

#include "core/appservices.h"
#include "core/birthdate.h"
#include "core/listcontrol.h"
#include "core/rating.h"
#include "core/rights.h"
#include "core/safesurfdlg.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "platform/ui/app.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <algorithm>

namespace {

// The order has to match the headings given to SetColumns and the cells given to AddRow.
enum { kColumnAdministrator = 0, kColumnName = 1, kColumnRating = 2 };

// The screening names of the User Setup list, by level.
LPCTSTR SetupRatingName(LONG nLevel)
{
    static const LPCTSTR kNames[CRating::Count] = {
        "EC - Early Childhood (3+)",  "KA - Kids to Adults (6+)", "T -  Teens and Up (13+)",
        "M - Mature Audiences (17+)", "AO - Adults Only (21+)",
    };
    // A level outside the table shows as the adults-only one, so -1 and CRating::Count both give
    // the last name.
    return nLevel >= 0 && nLevel < CRating::Count ? kNames[nLevel] : kNames[CRating::AO];
}

UINT AdministratorPicture(const CUserInfo& user)
{
    if (user.m_bAdministrator)
        return user.m_bFilterOn ? IDB_USER_ADMIN_FILTERED : IDB_USER_ADMIN;
    return user.m_bFilterOn ? IDB_USER_FILTERED : IDB_USER_PLAIN;
}

}  // namespace

// ---- User Setup

BEGIN_MESSAGE_MAP(CUserSetupDlg, CDialog)
    ON_BN_CLICKED(IDC_USERSETUP_CREATE, OnCreateUser)
    ON_BN_CLICKED(IDC_USERSETUP_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_USERSETUP_REMOVE, OnRemove)
    ON_LBN_DBLCLK(IDC_USERSETUP_LIST, OnListDblClk)
END_MESSAGE_MAP()

CUserSetupDlg::CUserSetupDlg(CWnd* pParent) : CDialog(IDD_USER_SETUP, pParent)
{
    // Done in the constructor, so the class is registered before DoModal creates the controls.
    RegisterColumnListClass();
    m_pCurrentUser = UserSession().GetCurrentUser();
}

CUserSetupDlg::~CUserSetupDlg()
{
    // Entries of removed accounts are null here, and deleting null does nothing.
    for (int i = 0; i < m_users.GetSize(); ++i)
        delete static_cast<CUserInfo*>(m_users[i]);
}

void CUserSetupDlg::TransferUsers(CUsersData& users, int nDirection)
{
    if (nDirection != 1) {
        users.ApplyEditedUsers(m_users);
        return;
    }
    // Frees the copies of an earlier fill, since the array holds bare pointers and RemoveAll alone
    // would leak them.
    for (int i = 0; i < m_users.GetSize(); ++i)
        delete static_cast<CUserInfo*>(m_users[i]);
    m_users.RemoveAll();
    for (int i = 0; i < users.GetCount(); ++i) {
        const CUserInfo* pUser = users.GetAt(i);
        auto* pCopy = new CUserInfo;
        // Copy leaves out the two set-by-hand flags and the link to the account, so they are set
        // separately below.
        pCopy->Copy(*pUser);
        // Within one run the choices made by hand stay with the copy.
        pCopy->m_bScreeningSetByHand = pUser->m_bScreeningSetByHand;
        pCopy->m_bCautionSetByHand = pUser->m_bCautionSetByHand;
        // Ties the copy to its original; IsCurrentUser compares this pointer, not the name, so
        // renaming a copy does not hide whose it is.
        pCopy->m_pAccount = pUser;
        m_users.Add(pCopy);
    }
}

CColumnList* CUserSetupDlg::GetList() const { return dynamic_cast<CColumnList*>(GetDlgItem(IDC_USERSETUP_LIST)); }

CUserInfo* CUserSetupDlg::GetRowUser(int nRow) const
{
    CColumnList* pList = GetList();
    if (!pList || nRow < 0 || nRow >= pList->GetRowCount())
        return nullptr;
    // The row's data is an index into m_users, which differs from the row number once an account
    // was removed. With copies 0, 1 and 2, deleting row 1 leaves row 1 carrying index 2. A null
    // entry comes back as null, so callers test one result for a missing list, a bad row and a
    // removed account.
    const auto nIndex = INT_PTR(pList->GetRowData(nRow));
    return nIndex >= 0 && nIndex < m_users.GetSize() ? static_cast<CUserInfo*>(m_users[nIndex]) : nullptr;
}

BOOL CUserSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CColumnList* pList = GetList();
    if (!pList)
        return TRUE;
    pList->SetColumns({"Administrator", "Name", "Rating"});
    const int cx = ListWidth(*pList);
    // 5/32 and 16/32 of the list, the rest for the rating; the first column
    // at least wide enough for its heading, taken from the name's share.
    const int cxAdministrator = std::max(cx * 5 / 32, pList->GetHeadingWidth(kColumnAdministrator));
    // For a list 320 wide the columns get 50, 160 and 110. If the first heading needs 70, the name
    // shrinks to 140 and the rating keeps 110.
    const int cxName = std::max(cx * 21 / 32 - cxAdministrator, pList->GetHeadingWidth(kColumnName));
    pList->SetColumnWidth(kColumnAdministrator, cxAdministrator);
    pList->SetColumnWidth(kColumnName, cxName);
    // Two wide headings can use up a narrow list, so the remainder is held at zero or more.
    pList->SetColumnWidth(kColumnRating, std::max(0, cx - cxAdministrator - cxName));
    for (int i = 0; i < m_users.GetSize(); ++i)
        if (m_users[i])
            AddRow(i);
    if (pList->GetRowCount() > 0)
        pList->SelectRow(0);
    if (CWnd* pRemove = GetDlgItem(IDC_USERSETUP_REMOVE))
        pRemove->EnableWindow(pList->GetRowCount() > 0);
    return TRUE;
}

int CUserSetupDlg::AddRow(int nIndex)
{
    CColumnList* pList = GetList();
    if (!pList)
        return -1;
    // The copy must already be in m_users: the row starts blank, and ShowRow finds the copy again
    // through the index stored here.
    const int nRow = pList->AddRow({"", "", ""}, DWORD_PTR(nIndex));
    ShowRow(nRow);
    return nRow;
}

void CUserSetupDlg::ShowRow(int nRow)
{
    CColumnList* pList = GetList();
    const CUserInfo* pUser = GetRowUser(nRow);
    if (!pList || !pUser)
        return;
    pList->SetRowText(nRow, kColumnAdministrator, pUser->m_bAdministrator ? "Yes" : "No");
    pList->SetRowPicture(nRow, AdministratorPicture(*pUser));
    pList->SetRowText(nRow, kColumnName, pUser->GetName());
    pList->SetRowText(nRow, kColumnRating, SetupRatingName(pUser->m_nScreening));
}

BOOL CUserSetupDlg::IsCurrentUser(const CUserInfo& user) const
{
    // A new account stands for none yet, and nobody may be logged in.
    return m_pCurrentUser && user.m_pAccount == m_pCurrentUser;
}

void CUserSetupDlg::ToggleAdministrator(int nRow)
{
    CUserInfo* pUser = GetRowUser(nRow);
    if (!pUser)
        return;
    // The logged-in administrator cannot withdraw their own rights, so this dialog cannot leave
    // that account without them.
    if (IsCurrentUser(*pUser)) {
        MessageBeep(MB_ICONINFORMATION);
        AfxMessageBox("To change administrator rights for yourself, you must log in as another administrator.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    pUser->m_bAdministrator = !pUser->m_bAdministrator;
    // The flag is written directly here, not through a setter, so the change has to be marked by
    // hand.
    pUser->m_bModified = TRUE;
    ShowRow(nRow);
}

void CUserSetupDlg::OnCreateUser()
{
    auto* pUser = new CUserInfo;
    // A new CUserInfo is named "Administrator"; clearing the name opens the dialog with an empty
    // field and OK disabled.
    pUser->SetName("");
    pUser->m_bAdministrator = FALSE;
    // Zeros mean no date, which together with m_bNewUser makes the dialog start at the lowest
    // level with a blank date field.
    pUser->m_nBirthDay = pUser->m_nBirthMonth = pUser->m_nBirthYear = 0;
    CUserPropertiesDlg dlg(this);
    dlg.m_bNewUser = TRUE;
    if (dlg.EditUser(*pUser) != IDOK) {
        delete pUser;
        return;
    }
    // The array takes ownership only after OK; on any other result the account was deleted above
    // and no row was made.
    const int nRow = AddRow(int(m_users.Add(pUser)));
    if (CColumnList* pList = GetList())
        pList->SelectRow(nRow);
    if (CWnd* pRemove = GetDlgItem(IDC_USERSETUP_REMOVE))
        pRemove->EnableWindow(TRUE);
}

void CUserSetupDlg::OnProperties()
{
    CColumnList* pList = GetList();
    const int nRow = pList ? pList->GetSelectedRow() : -1;
    CUserInfo* pUser = GetRowUser(nRow);
    if (!pUser)
        return;
    // Edits the copy in place. EditUser leaves it untouched unless the result is IDOK, so a cancel
    // needs no undo here.
    CUserPropertiesDlg dlg(this);
    if (dlg.EditUser(*pUser) == IDOK)
        ShowRow(nRow);
}

void CUserSetupDlg::OnListDblClk()
{
    // A double click on the administrator column grants or withdraws the
    // rights; anywhere else on a row it opens the row's properties.
    CColumnList* pList = GetList();
    const int nRow = pList ? pList->GetSelectedRow() : -1;
    if (nRow < 0)
        return;
    if (pList->GetClickedColumn() == kColumnAdministrator)
        ToggleAdministrator(nRow);
    else
        OnProperties();
}

void CUserSetupDlg::OnRemove()
{
    CColumnList* pList = GetList();
    const int nRow = pList ? pList->GetSelectedRow() : -1;
    CUserInfo* pUser = GetRowUser(nRow);
    if (!pUser)
        return;
    // The last remaining row is refused as well, with the same message, so at least one account
    // stays in the list.
    if (IsCurrentUser(*pUser) || pList->GetRowCount() == 1) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("You cannot delete the current user. Please log in as another user if you wish to delete "
                      "this one.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (AfxMessageBox("Are you sure you want to permanently delete this user?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Read before DeleteRow, because the index is stored in the row and goes with it.
    const auto nIndex = INT_PTR(pList->GetRowData(nRow));
    pList->DeleteRow(nRow);
    delete pUser;
    // The slot is emptied, not taken out: removing it would shift the later copies and make the
    // indexes held by the other rows point at the wrong accounts.
    m_users.SetAt(nIndex, nullptr);
    const int nCount = pList->GetRowCount();
    // The selection stays at the same position, or moves up when the last row went: deleting row 2
    // of three leaves two rows and selects row 1.
    if (nCount > 0)
        pList->SelectRow(std::min(nRow, nCount - 1));
    if (CWnd* pRemove = GetDlgItem(IDC_USERSETUP_REMOVE))
        pRemove->EnableWindow(nCount > 0);
}

// ---- User Properties

const char CUserPropertiesDlg::kPasswordUnchanged[] = "\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f";

BEGIN_MESSAGE_MAP(CUserPropertiesDlg, CDialog)
    ON_EN_CHANGE(IDC_USERPROPS_NAME, OnChangeName)
    ON_EN_CHANGE(IDC_USERPROPS_DATE, OnChangeDate)
    ON_EN_KILLFOCUS(IDC_USERPROPS_DATE, OnChangeDate)
    ON_CBN_SELCHANGE(IDC_USERPROPS_SCREENING, OnSelChangeScreening)
    ON_BN_CLICKED(IDC_USERPROPS_FILTER, OnFilterClicked)
    ON_BN_CLICKED(IDC_USERPROPS_SAFESURF, OnSafeSurf)
END_MESSAGE_MAP()

CUserPropertiesDlg::CUserPropertiesDlg(CWnd* pParent) : CDialog(IDD_USER_PROPERTIES, pParent) {}

// The account is read before DoModal and written only after IDOK, so the dialog itself works
// purely on its members. A caller creating an account sets m_bNewUser first, since OnInitDialog
// and the data exchange depend on it.
INT_PTR CUserPropertiesDlg::EditUser(CUserInfo& user)
{
    m_nDay = user.m_nBirthDay;
    m_nMonth = user.m_nBirthMonth;
    m_nYear = user.m_nBirthYear;
    m_strName = user.GetName();
    // Only the presence of a password is shown. If the placeholder comes back unchanged,
    // SetPassword is skipped and the stored form survives; an emptied field sets an empty
    // password.
    m_strPassword = user.HasPassword() ? kPasswordUnchanged : "";
    m_nScreening = int(user.m_nScreening);
    m_bFilterOn = user.m_bFilterOn ? TRUE : FALSE;
    m_bScreeningSetByHand = user.m_bScreeningSetByHand;
    std::copy(user.m_nCaution, user.m_nCaution + CUserInfo::kCautionCount, m_nCaution);
    m_bCautionSetByHand = user.m_bCautionSetByHand;

    const INT_PTR nResult = DoModal();
    if (nResult != IDOK)
        return nResult;
    user.m_nBirthDay = m_nDay;
    user.m_nBirthMonth = m_nMonth;
    user.m_nBirthYear = m_nYear;
    user.SetName(m_strName);
    // The field holds the placeholder while the stored password stays.
    if (m_strPassword != kPasswordUnchanged)
        user.SetPassword(m_strPassword);
    user.m_nScreening = m_nScreening;
    user.m_bFilterOn = m_bFilterOn;
    user.m_bScreeningSetByHand = m_bScreeningSetByHand;
    std::copy(m_nCaution, m_nCaution + CUserInfo::kCautionCount, user.m_nCaution);
    user.m_bCautionSetByHand = m_bCautionSetByHand;
    user.m_bModified = TRUE;
    return nResult;
}

LONG CUserPropertiesDlg::GetDateRating() const { return GetRatingForBirthDate(m_nDay, m_nMonth, m_nYear); }

BOOL CUserPropertiesDlg::OnInitDialog()
{
    // A date with any part zero counts as none and leaves the field blank.
    const BOOL bDate = m_nDay != 0 && m_nMonth != 0 && m_nYear != 0;
    if (bDate)
        m_strDate.Format("%02d/%02d/%02d", int(m_nMonth), int(m_nDay), int(m_nYear));
    else
        m_strDate.Empty();
    // The users file does not keep whether the level was chosen by hand: a
    // stored level that differs from the date's was.
    if (!m_bScreeningSetByHand && bDate && m_nScreening != GetDateRating())
        m_bScreeningSetByHand = TRUE;
    // A stored account shows the level it has, with a date or without one;
    // a new one starts at the lowest until its date is typed.
    if (m_bNewUser && !bDate && !m_bScreeningSetByHand)
        m_nScreening = CRating::EC;
    // The level doubles as the combo box index, so a stored value outside the list is replaced by
    // the adults-only level.
    if (m_nScreening < 0 || m_nScreening >= CRating::Count)
        m_nScreening = CRating::AO;
    // The shown date starts equal to the stored one, so OnChangeDate does not take the field's
    // first text for a new date. The opened date is kept apart for DoDataExchange and does not
    // change while the dialog runs.
    m_nShownDay = m_nOpenedDay = m_nDay;
    m_nShownMonth = m_nOpenedMonth = m_nMonth;
    m_nShownYear = m_nOpenedYear = m_nYear;
    m_strOpenedDate = m_strDate;

    // Filled before the base class call, because that call runs the data exchange, which selects
    // m_nScreening by index and needs the entries to exist. Adding them in level order is meant to
    // keep index and level equal.
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_USERPROPS_SCREENING))) {
        pCombo->ResetContent();
        for (LONG n = 0; n < CRating::Count; ++n)
            pCombo->AddString(CRating::GetLongText(n));
    }
    CDialog::OnInitDialog();
    UpdateButtons();
    if (auto* pName = static_cast<CEdit*>(GetDlgItem(IDC_USERPROPS_NAME))) {
        pName->SetFocus();
        pName->SetSel(0, -1);
    }
    // Set last: filling the fields above sends change notices, and the name and date handlers
    // ignore them until this is set.
    m_bInitialized = TRUE;
    // FALSE tells the dialog manager that the focus was already placed, here on the name.
    return FALSE;
}

void CUserPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USERPROPS_NAME, m_strName);
    DDX_Text(pDX, IDC_USERPROPS_PASSWORD, m_strPassword);
    DDX_CBIndex(pDX, IDC_USERPROPS_SCREENING, m_nScreening);
    DDX_Check(pDX, IDC_USERPROPS_FILTER, m_bFilterOn);
    if (pDX->m_bSaveAndValidate && !m_bNewUser) {
        // A stored account's date field left as it opened keeps the stored
        // date as it is, none included.
        DDX_Text(pDX, IDC_USERPROPS_DATE, m_strDate);
        // The date members are restored, not just left alone, because an earlier exchange may have
        // changed them. If a date is typed into a blank field, the Safe Surf button is pressed and
        // the field is cleared again, the stored zeros come back.
        if (m_strDate == m_strOpenedDate) {
            m_nDay = m_nOpenedDay;
            m_nMonth = m_nOpenedMonth;
            m_nYear = m_nOpenedYear;
            return;
        }
    }
    DDX_BirthDate(pDX, IDC_USERPROPS_DATE, m_strDate, m_nMonth, m_nDay, m_nYear);
}

void CUserPropertiesDlg::UpdateButtons()
{
    // Reads the controls, not the members, so it works while a half-typed date would still make an
    // exchange fail.
    CString strName;
    GetDlgItemText(IDC_USERPROPS_NAME, strName);
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(!strName.IsEmpty());
    if (CWnd* pSafeSurf = GetDlgItem(IDC_USERPROPS_SAFESURF))
        pSafeSurf->EnableWindow(IsDlgButtonChecked(IDC_USERPROPS_FILTER) == BST_CHECKED);
}

void CUserPropertiesDlg::SelectScreening(int nLevel)
{
    // Member and combo box are set together, so code that reads the member before the next
    // exchange sees the new level.
    m_nScreening = nLevel;
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_USERPROPS_SCREENING)))
        pCombo->SetCurSel(nLevel);
}

void CUserPropertiesDlg::OnChangeName()
{
    if (m_bInitialized)
        UpdateButtons();
}

void CUserPropertiesDlg::OnChangeDate()
{
    if (!m_bInitialized)
        return;
    // Runs on keystrokes too, so text that does not parse yet is passed over without a message,
    // and the date members wait for the next exchange.
    CString strText;
    GetDlgItemText(IDC_USERPROPS_DATE, strText);
    LONG nMonth = 0, nDay = 0, nYear = 0;
    if (!ParseBirthDate(strText, nMonth, nDay, nYear))
        return;
    // Only a date other than the one the level last followed moves it: the
    // field's own refresh and its losing the focus keep a level chosen by
    // hand.
    if (nDay == m_nShownDay && nMonth == m_nShownMonth && nYear == m_nShownYear)
        return;
    m_nShownDay = nDay;
    m_nShownMonth = nMonth;
    m_nShownYear = nYear;
    // A new date overrides even a level picked by hand, and the flag is cleared to match.
    SelectScreening(int(GetRatingForBirthDate(nDay, nMonth, nYear)));
    m_bScreeningSetByHand = FALSE;
}

void CUserPropertiesDlg::OnSelChangeScreening()
{
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_USERPROPS_SCREENING)))
        m_nScreening = pCombo->GetCurSel();
    // GetDateRating below works from the date members, so the typed date has to be read and
    // accepted first.
    if (!UpdateData(TRUE))
        return;
    // Picking exactly the level the date gives counts as following the date, so the flag can also
    // go back to FALSE.
    m_bScreeningSetByHand = m_nScreening != GetDateRating();
}

void CUserPropertiesDlg::OnFilterClicked()
{
    UpdateData(TRUE);
    // Still correct when the exchange stopped at the date, since the check box is read directly.
    UpdateButtons();
}

void CUserPropertiesDlg::OnSafeSurf()
{
    if (!UpdateData(TRUE))
        return;
    CSafeSurfDlg dlg(this);
    // Levels are prepared from this dialog's members and copied back to them, so they reach the
    // account only if this dialog also ends with OK.
    dlg.m_levels.PrepareFromUser(m_nCaution, m_bCautionSetByHand, m_nScreening);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.m_levels.CopyTo(m_nCaution, m_bCautionSetByHand);
    UpdateData(FALSE);
}

void DDX_BirthDate(CDataExchange* pDX, int nIDC, CString& strText, LONG& nMonth, LONG& nDay, LONG& nYear)
{
    DDX_Text(pDX, nIDC, strText);
    if (!pDX->m_bSaveAndValidate)
        return;
    if (!ParseBirthDate(strText, nMonth, nDay, nYear)) {
        AfxMessageBox("Please format the date as mm/dd/yy.", MB_OK | MB_TASKMODAL | MB_ICONEXCLAMATION);
        // Fail throws, which ends the exchange and makes UpdateData return FALSE; fields exchanged
        // before the date keep their new values.
        pDX->Fail();
    }
}

INT_PTR EditCurrentUser(CWnd* pParent)
{
    // This is the session's own account, not a copy, so an accepted change takes effect even
    // before the file is saved.
    CUserInfo* pUser = UserSession().GetCurrentUser();
    if (!pUser)
        return IDCANCEL;
    CUserPropertiesDlg dlg(pParent);
    const INT_PTR nResult = dlg.EditUser(*pUser);
    if (nResult == IDOK)
        UserSession().SaveUsersFile();
    return nResult;
}

INT_PTR RunUserSetup(CWnd* pParent)
{
    if (!CanChangeInstallation())
        return IDCANCEL;
    CUsersData& users = UserSession().GetUsersData();
    CUserSetupDlg dlg(pParent);
    // The copies must exist before DoModal, because OnInitDialog builds the rows from them.
    dlg.TransferUsers(users, 1);
    const INT_PTR nResult = dlg.DoModal();
    if (nResult == IDOK) {
        // The users data takes over the edits before saving; the other way round the file would
        // get the old accounts.
        dlg.TransferUsers(users, 0);
        UserSession().SaveUsersFile();
    }
    return nResult;
}
