/*
 * Lets the user decide which folder of a CDMFolder store receives the mail of each address book
 * entry. FillAddressRows copies the entries into m_rows, and each list row carries its index
 * there, so sorting the list never loses the link to the address. The route and remove handlers
 * change the store's rules at once, then call ShowRows to look the folders up again and
 * UpdateButtons to match the buttons to the selection. OnOK saves the store and the column layout.
 */
#include "mail/routedlg.h"

#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "mail/addrbook.h"
#include "mail/folderstore.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

// Both lists report to one handler, because the Route button depends on the selection in each of
// them.
BEGIN_MESSAGE_MAP(CRouteAddressesDlg, CDialog)
    ON_BN_CLICKED(IDC_RA_ROUTE, OnRouteToFolder)
    ON_BN_CLICKED(IDC_RA_REMOVE, OnRemoveRouting)
    ON_BN_CLICKED(IDC_RA_ADD_ADDRESS, OnAddAddress)
    ON_BN_CLICKED(IDC_RA_ADD_FOLDER, OnAddFolder)
    ON_CONTROL(LBN_SELCHANGE, IDC_RA_ADDRESSES, OnTreeSelect)
    ON_CONTROL(TWN_SELCHANGE, IDC_RA_FOLDERS, OnTreeSelect)
END_MESSAGE_MAP()

CRouteAddressesDlg::CRouteAddressesDlg(CDMFolder* pFolders, CWnd* pOwner)
    : CDialog(IDD_ROUTE_ADDRESSES, pOwner), m_pFolders(pFolders)
{}

// A hidden control of the template marks the place. An area 304 wide gives 300; without an area
// the rectangle stays empty and the list is asked for its own width.
int CRouteAddressesDlg::PlaceList(CColumnList& list, UINT nAreaID, UINT nID, DWORD dwStyle)
{
    CRect rc(0, 0, 0, 0);
    if (CWnd* pArea = GetDlgItem(int(nAreaID))) {
        pArea->GetWindowRect(&rc);
        ScreenToClient(&rc);
        pArea->ShowWindow(SW_HIDE);
    }
    list.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | dwStyle, rc, this, nID);
    // A list not shown yet cannot tell its own width.
    return rc.Width() > 4 ? rc.Width() - 4 : list.GetClientWidth();
}

BOOL CRouteAddressesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_folders.CreateOver(this, IDC_RA_FOLDERS_AREA, IDC_RA_FOLDERS);
    m_nAddressWidth = PlaceList(m_addresses, IDC_RA_ADDRESSES_AREA, IDC_RA_ADDRESSES, CLS_MULTIPLESEL);
    CString strName, strAddress;
    strName.LoadString(IDS_AB_COLUMN_NAME);
    strAddress.LoadString(IDS_AB_COLUMN_EMAIL);
    // The columns must exist before FillAddressRows adds rows and sets widths, and m_nAddressWidth
    // must be known by then too.
    m_addresses.SetColumns({strName, strAddress, "Folder"});
    FillFolderTree();
    FillAddressRows();
    UpdateButtons();
    return TRUE;
}

void CRouteAddressesDlg::FillFolderTree() { m_folders.Fill(m_pFolders); }

// Rebuilds m_rows, so indices taken before this call no longer hold and the selection is lost.
// Without an address book the list ends up empty.
void CRouteAddressesDlg::FillAddressRows()
{
    m_rows.clear();
    if (CDMAddrBook* pBook = AcquireAddressBook()) {
        for (int i = 0; i < pBook->GetCount(); ++i) {
            const CAddrEntry* pEntry = pBook->GetEntryAt(i);
            if (!pEntry || pEntry->IsGroup())
                continue;
            Row row;
            // The name falls back from nickname to full name, and to the address when only blanks
            // are left.
            row.strName = pEntry->GetNickname();
            if (row.strName.IsEmpty())
                pEntry->GetFullName(row.strName);
            row.strAddress = pEntry->GetEMail();
            row.strAddress.MakeLower();
            CString strTrimmed = row.strName;
            strTrimmed.TrimLeft();
            strTrimmed.TrimRight();
            if (strTrimmed.IsEmpty())
                row.strName = row.strAddress;
            m_rows.push_back(row);
        }
        theApp.ReleaseAddressBook(pBook);
    }
    m_addresses.DeleteAllRows();
    // The folder column stays blank here; ShowRows fills it in at the end.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_addresses.AddRow({m_rows[i].strName, m_rows[i].strAddress, CString()}, DWORD_PTR(i));
    m_addresses.SortRows(0);

    // The last column takes what the division leaves over: a width of 305 gives w = 50 and columns
    // of 100, 150 and 55.
    const int w = m_nAddressWidth / 6;
    std::vector<LONG> widths = {2 * w, 3 * w, std::max(m_nAddressWidth - 5 * w, 20)};
    int nSorted = -1;
    UserSession().GetPlacements().RestoreTreeColumns(kColumnsName, widths, nSorted);
    for (int c = 0; c < 3; ++c)
        m_addresses.SetColumnWidth(c, widths[size_t(c)] > 0 ? int(widths[size_t(c)]) : 20);
    // Column 0 needs no second sort, and -1 means no column was restored.
    if (nSorted > 0 && nSorted < 3)
        m_addresses.SortRows(nSorted);
    ShowRows({});
}

// Takes indices into m_rows, not list positions. The order is read before the rows are deleted, so
// the current sorting survives: rows carrying 2, 0, 1 are added again as 2, 0, 1.
void CRouteAddressesDlg::ShowRows(const std::vector<int>& selected)
{
    std::vector<int> order;
    for (int r = 0; r < m_addresses.GetRowCount(); ++r)
        order.push_back(int(m_addresses.GetRowData(r)));
    m_addresses.DeleteAllRows();
    for (int nIndex : order) {
        const Row& row = m_rows[size_t(nIndex)];
        const CFolderRoute* pRule = row.strAddress.IsEmpty() ? nullptr : m_pFolders->FindRoute(row.strAddress);
        const int nRow = m_addresses.AddRow({row.strName, row.strAddress, pRule ? pRule->m_strFolderName : CString()},
                                            DWORD_PTR(nIndex));
        if (std::find(selected.begin(), selected.end(), nIndex) != selected.end())
            m_addresses.SetRowSelected(nRow, TRUE);
    }
}

// Turns list positions into m_rows indices, which stay valid while ShowRows rewrites the list.
std::vector<int> CRouteAddressesDlg::SelectedRows() const
{
    std::vector<int> rows, indices;
    m_addresses.GetSelectedRows(rows);
    for (int r : rows)
        indices.push_back(int(m_addresses.GetRowData(r)));
    return indices;
}

CDMFolderEntry* CRouteAddressesDlg::SelectedFolder() const { return m_folders.GetSelectedFolder(); }

void CRouteAddressesDlg::UpdateButtons()
{
    const std::vector<int> selected = SelectedRows();
    BOOL bAnyRouted = FALSE;
    for (int nIndex : selected) {
        const CString& strAddress = m_rows[size_t(nIndex)].strAddress;
        // A row can show a folder through its domain's rule and still not count here; one selected
        // address with its own rule is enough.
        if (!strAddress.IsEmpty() && m_pFolders->FindOwnRoute(strAddress))
            bAnyRouted = TRUE;
    }
    const CDMFolderEntry* pFolder = SelectedFolder();
    if (CWnd* pRemove = GetDlgItem(IDC_RA_REMOVE))
        pRemove->EnableWindow(bAnyRouted);
    if (CWnd* pRoute = GetDlgItem(IDC_RA_ROUTE))
        pRoute->EnableWindow(!selected.empty() && pFolder && pFolder->m_nFolderId != CDMFolder::idInbox);
}

void CRouteAddressesDlg::OnTreeSelect() { UpdateButtons(); }

void CRouteAddressesDlg::OnRouteToFolder()
{
    const CDMFolderEntry* pFolder = SelectedFolder();
    if (!pFolder)
        return;
    // Routing to the Inbox is having no rule.
    const CString strName = pFolder->m_nFolderId == CDMFolder::idInbox ? CString() : pFolder->m_strName;
    const std::vector<int> selected = SelectedRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const CString& strAddress = m_rows[size_t(*it)].strAddress;
        // A rule without an address would catch every message.
        if (strAddress.IsEmpty()) {
            MessageBeep(MB_OK);
            // Only this row is skipped; the rest of the selection is still routed.
            continue;
        }
        // The row's own rule: a rule of its domain stays the domain's.
        CFolderRoute* pRule = m_pFolders->FindOwnRoute(strAddress);
        if (!strName.IsEmpty()) {
            // An existing rule is redirected, name and id together, so the address does not get a
            // second one.
            if (pRule) {
                pRule->m_strFolderName = strName;
                pRule->m_nFolderId = pFolder->m_nFolderId;
            } else {
                m_pFolders->AddRoute(new CFolderRoute(pFolder->m_nFolderId, strName, strAddress));
            }
        } else if (pRule) {
            // The Inbox was chosen. A rule of the domain may still apply afterwards, so the folder
            // column need not turn blank.
            m_pFolders->RemoveRoute(pRule);
        }
    }
    ShowRows(selected);
    UpdateButtons();
}

// Selected rows without a rule of their own are passed over, so a mixed selection works.
void CRouteAddressesDlg::OnRemoveRouting()
{
    const std::vector<int> selected = SelectedRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const CString& strAddress = m_rows[size_t(*it)].strAddress;
        if (CFolderRoute* pRule = strAddress.IsEmpty() ? nullptr : m_pFolders->FindOwnRoute(strAddress))
            m_pFolders->RemoveRoute(pRule);
    }
    ShowRows(selected);
    UpdateButtons();
}

void CRouteAddressesDlg::OnAddAddress()
{
    if (CDMAddrBook* pBook = AcquireAddressBook()) {
        pBook->ChooseEntries(this, 0, nullptr);
        theApp.ReleaseAddressBook(pBook);
    }
    // Runs whatever the chooser did, and only after the book is released, since FillAddressRows
    // acquires it again.
    FillAddressRows();
    UpdateButtons();
}

void CRouteAddressesDlg::OnAddFolder()
{
    if (!m_pWindow)
        return;
    CDMFolderEntry* pParent = nullptr;
    CString strName;
    if (!m_pWindow->AskNewFolder(this, pParent, strName))
        return;
    CDMFolderEntry* pNew = m_pWindow->CreateFolder(pParent, strName);
    // The tree must be filled again before the new folder's row can be found and selected.
    FillFolderTree();
    if (pNew)
        m_folders.SelectRow(m_folders.FindFolderRow(pNew));
    UpdateButtons();
}

void CRouteAddressesDlg::OnOK()
{
    m_pFolders->Save();
    // Widths and sort column are read before the base class ends the dialog, and stored under the
    // key FillAddressRows restores from.
    std::vector<LONG> widths;
    for (int c = 0; c < 3; ++c)
        widths.push_back(m_addresses.GetColumnWidth(c));
    UserSession().GetPlacements().SaveTreeColumns(kColumnsName, widths, m_addresses.GetSortColumn(), FALSE);
    CDialog::OnOK();
}
