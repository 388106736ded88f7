/*
 * Runs the address book window, a modal property sheet with one page per letter group, and the two
 * dialogs that edit an individual or a group. CDMAddrBook::ChooseEntries opens the sheet, and its
 * pages pass menu and toolbar commands to the book or to EditEntry. The pages share a single list
 * control owned by the sheet: the first page started creates and fills it, and the page being
 * shown takes it over. Each row carries a pointer to its entry, and book positions are worked out
 * from those pointers when needed. Edits go straight into the book in memory; the file is written
 * on Save, on OK, or after a Yes to the closing question.
 */
#include "mail/addrbookwnd.h"

#include "core/alerts.h"
#include "core/cmdtargets.h"
#include "core/velnaroapp.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndextra.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

const char kAlreadyOpen[] =
    "The address book is already open in another part of the program. Close the other address book to open it here.";

// The four columns and the placements their widths are kept under.
enum { columnName, columnCompany, columnEMail, columnPhone, columnCount };
// Each name keys a WINDOWPLACEMENT used as plain storage: rcNormalPosition.right holds the column
// width, and flags is 1 for the column the list is sorted by. SaveColumns writes this form and
// CBasePage::OnInitDialog reads it, so the two must change together.
const char* const kColumnPlacements[columnCount] = {"ABNameColumn", "ABCompanyColumn", "ABEmailColumn",
                                                    "ABPhoneColumn"};

// The letters each page looks for, in page order; the last is the page of
// digits and signs.
const char* const kPageLetters[] = {"abc", "def", "ghi", "jkl", "mno", "pqr", "stu", "vwx", "yz", "0123456789,-<"};
// Also the index of the digits and signs entry in kPageLetters, which follows the nine letter
// groups 0 to 8.
constexpr int kLetterPages = 9;

// The order must match the phone fields from fieldPhoneBusiness1 onwards, because an index here is
// passed as the location to GetPhoneAt and SetPhoneAt.
const char* const kLocations[CPersonalInfoDlg::locationCount] = {"Business 1", "Business 2", "Home 1", "Home 2",
                                                                 "Mobile",     "Modem",      "Fax",    "Pager"};

// The name a row shows: the nickname (a group's name), else the full name.
CString RowName(const CAddrEntry* pEntry)
{
    // GetFullName leaves the text alone for a group, so a group without a name gives an empty row
    // text.
    CString strName = pEntry->GetNickname();
    if (strName.IsEmpty())
        pEntry->GetFullName(strName);
    return strName;
}

// Trims both ends in place (end first); the new length.
int TrimField(CString& strText)
{
    strText.TrimRight();
    strText.TrimLeft();
    return strText.GetLength();
}

BOOL SameText(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

}  // namespace

// The sheet.
IMPLEMENT_DYNAMIC(CPSRolodex, CPropertySheet)

CPSRolodex::CPSRolodex(CDMAddrBook* pBook, CWnd* pParent, UINT nFirstPage, CWordArray* pSelection)
    : CPropertySheet(IDS_AB_TITLE, pParent, nFirstPage)
{
    // nFirstPage counts in this order, so 0 opens ABC and 9 the page of digits and signs.
    m_ownedPages = {new CRolodexABC(pBook), new CRolodexDEF(pBook), new CRolodexGHI(pBook), new CRolodexJKL(pBook),
                    new CRolodexMNO(pBook), new CRolodexPQR(pBook), new CRolodexSTU(pBook), new CRolodexVWX(pBook),
                    new CRolodexYZ(pBook),  new CRolodexMisc(pBook)};
    for (CBasePage* pPage : m_ownedPages) {
        // All pages get the same array, which the active page fills on OK. It belongs to the
        // caller and must outlive the sheet.
        pPage->m_pSelection = pSelection;
        AddPage(pPage);
    }
}

CPSRolodex::~CPSRolodex()
{
    // The windows go first, while the page objects attached to them still exist; the pages were
    // made with new and are deleted here.
    if (m_hWnd)
        DestroyWindow();
    for (CBasePage* pPage : m_ownedPages)
        delete pPage;
}

BOOL CPSRolodex::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    const std::vector<UINT>* pButtons = FindToolBarResource(IDR_ADDRBOOK);
    // Without its menu or toolbar the window cannot be used, so a failure in either ends the sheet
    // as a cancel, and ChooseEntries then answers 2.
    if (!m_menu.LoadMenu(IDR_ADDRBOOK) || !SetMenu(&m_menu) || !pButtons ||
        !m_toolBar.CreateEx(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    const BOOL bText = g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText;
    // The toolbar with captions needs larger pictures, 32 by 30, in buttons 6 pixels larger each
    // way. The sizes are set before the bitmap is loaded and the buttons are made.
    if (bText)
        m_toolBar.SetSizes(CSize(38, 36), CSize(32, 30));
    if (!m_toolBar.LoadBitmap(bText ? UINT(IDB_ADDRBOOK_TOOLBAR_TEXT) : UINT(IDR_ADDRBOOK)) ||
        !m_toolBar.SetButtons(pButtons->data(), int(pButtons->size()))) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    InstallAccelerators(this, LoadAccelerators(IDR_ADDRBOOK));
    return TRUE;
}

BOOL CPSRolodex::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active page gets each command before the sheet does. Naming CWnd's version runs the
    // page's own message map directly: a dialog's OnCmdMsg in MFC also asks its parent, which here
    // would lead back to this method.
    if (CPropertyPage* pPage = GetActivePage();
        pPage && pPage->m_hWnd && pPage->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The pages.
IMPLEMENT_DYNAMIC(CBasePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CBasePage, CPropertyPage)
    ON_COMMAND(ID_FILE_SAVE, OnSave)
    ON_COMMAND(ID_AB_NEW_INDIVIDUAL, OnNewIndividual)
    ON_COMMAND(ID_AB_NEW_GROUP, OnNewGroup)
    ON_COMMAND(ID_AB_PROPERTIES, OnProperties)
    ON_UPDATE_COMMAND_UI(ID_AB_PROPERTIES, OnUpdateProperties)
    ON_COMMAND(ID_AB_DELETE, OnDelete)
    ON_COMMAND(ID_AB_CLOSE, OnClose)
    ON_COMMAND(ID_AB_PREVIOUS, OnPreviousEntry)
    ON_COMMAND(ID_AB_NEXT, OnNextEntry)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_HELP, OnHelpTopics)
    ON_COMMAND(ID_AB_UNUSED_1, OnNothing)
    ON_COMMAND(ID_AB_UNUSED_2, OnNothing)
    ON_COMMAND(ID_AB_UNUSED_3, OnNothing)
    ON_COMMAND(ID_EDIT_UNDO, OnNothing)
    ON_COMMAND(ID_EDIT_CUT, OnNothing)
    ON_COMMAND(ID_EDIT_COPY, OnNothing)
    ON_COMMAND(ID_EDIT_PASTE, OnNothing)
    ON_LBN_DBLCLK(IDC_AB_LIST, OnListDoubleClick)
    ON_LBN_SELCHANGE(IDC_AB_LIST, OnListSelChange)
    ON_CONTROL(CLN_SORTCHANGE, IDC_AB_LIST, OnListSortChange)
END_MESSAGE_MAP()

CBasePage::CBasePage(UINT nIDCaption, CDMAddrBook* pBook) : CPropertyPage(IDD_ADDRBOOK_PAGE, nIDCaption), m_pBook(pBook)
{}

CPSRolodex* CBasePage::GetRolodex() const { return static_cast<CPSRolodex*>(GetSheet()); }

CColumnList* CBasePage::GetList() const
{
    CPSRolodex* pSheet = GetRolodex();
    // Null until the first page has created the list window, so callers have to test the result.
    return pSheet && pSheet->m_list.m_hWnd ? &pSheet->m_list : nullptr;
}

BOOL CBasePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The small buttons only give Alt+I and Alt+G.
    for (UINT nID : {UINT(ID_AB_NEW_INDIVIDUAL), UINT(ID_AB_NEW_GROUP)})
        if (CWnd* pButton = GetDlgItem(int(nID)))
            pButton->ShowWindow(SW_HIDE);
    CWnd* pPlace = GetDlgItem(IDC_AB_LIST);
    // The template's own list box only marks the place: its rectangle is used for the shared list,
    // and it stays hidden.
    if (pPlace)
        pPlace->ShowWindow(SW_HIDE);
    CPSRolodex* pSheet = GetRolodex();
    // Later pages stop here, as the list already exists; OnSetActive moves it to them.
    if (!pSheet || pSheet->m_list.m_hWnd)
        return TRUE;

    // The first page started makes the list for all of them.
    CRect rc(0, 0, 0, 0);
    if (pPlace) {
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    pSheet->m_rcList = rc;
    pSheet->m_bListPlaced = TRUE;
    CColumnList& list = pSheet->m_list;
    // The list takes the placeholder's control ID, which is the one the page's message map entries
    // for the list use.
    if (!list.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | CLS_MULTIPLESEL, rc, this, IDC_AB_LIST))
        return TRUE;
    std::vector<CString> headings;
    for (UINT nID = IDS_AB_COLUMN_NAME; nID <= IDS_AB_COLUMN_PHONE; ++nID) {
        CString s;
        s.LoadString(nID);
        headings.push_back(s);
    }
    list.SetColumns(headings);

    // Widths as last stored, else a sixth for the name, a third each for
    // company and address; the phone takes the rest. The row's picture
    // stands in the name column before the name: the name's sixth comes
    // beside it, not under it.
    const int cx = rc.Width() > 0 ? rc.Width() - 4 : list.GetClientWidth();
    constexpr int kPictureRoom = 16 + 8;
    // For a rectangle 604 wide, cx is 600: the name gets 100 + 24 = 124, company and e-mail 200
    // each, and the phone the remaining 76.
    const int defaults[columnPhone] = {cx / 6 + kPictureRoom, 2 * cx / 6, 2 * cx / 6};
    int nSortColumn = columnName;
    int nUsed = 0;
    for (int c = 0; c < columnPhone; ++c) {
        WINDOWPLACEMENT wp{};
        int width = defaults[c];
        if (g_pApp && g_pApp->GetSavedPlacement(kColumnPlacements[c], wp)) {
            // A stored width of zero or less counts as none, and the default stands.
            if (wp.rcNormalPosition.right > 0)
                width = int(wp.rcNormalPosition.right);
            if (wp.flags == 1)
                nSortColumn = c;
        }
        list.SetColumnWidth(c, width);
        nUsed += width;
    }
    // The phone column is stored with a width of -1, so only its sort mark is read back; its width
    // always follows from the other three.
    WINDOWPLACEMENT wp{};
    if (g_pApp && g_pApp->GetSavedPlacement(kColumnPlacements[columnPhone], wp) && wp.flags == 1)
        nSortColumn = columnPhone;
    // Stored widths may use up the whole list, so the phone column keeps at least 60 even if the
    // columns together become wider than the window.
    list.SetColumnWidth(columnPhone, std::max(cx - nUsed, 60));
    // Sorting the empty list sets the sort column; FillList then sorts the real rows by whatever
    // GetSortColumn answers.
    list.SortRows(nSortColumn);
    FillList();
    list.SetTopRow(0);
    return TRUE;
}

BOOL CBasePage::OnSetActive()
{
    CPropertyPage::OnSetActive();
    CColumnList* pList = GetList();
    if (!pList)
        return TRUE;
    // The one list moves into the page being shown.
    ::SetParent(pList->m_hWnd, m_hWnd);
    // The rectangle is in the client coordinates of the first page started. It suits the others
    // because they are all built from the same template.
    pList->MoveWindow(&GetRolodex()->m_rcList);
    pList->EnableWindow(TRUE);
    pList->ShowWindow(SW_SHOW);
    // Each change of page scrolls to that page's letters. The pages do not filter: every one of
    // them shows the whole book.
    const int nRow = FindLetterRow();
    if (nRow >= 0)
        pList->SetTopRow(nRow);
    return TRUE;
}

int CBasePage::FindLetterRow() const
{
    CColumnList* pList = GetList();
    // -1 is answered only when there is nothing to scroll; otherwise a row is always found, if
    // need be the first.
    if (!pList || pList->GetRowCount() == 0)
        return -1;
    const int nColumn = pList->GetSortColumn();
    const int nLetter = GetLetter();
    // Three letters make a page: 'D' gives (68 - 65) / 3 = 1, "def", and 'Y' gives 24 / 3 = 8,
    // "yz". A letter of 0 stands for the page of digits and signs.
    const int nPage = nLetter == 0 ? kLetterPages : (nLetter - 'A') / 3;
    // Tries the letters in the order given, in the column the list is sorted by. With no entry
    // under d but one under e, the DEF page opens at the e.
    auto find = [&](const char* letters) {
        for (const char* p = letters; *p; ++p) {
            const int nRow = pList->FindRowByPrefix(0, nColumn, CString(p, 1));
            if (nRow >= 0)
                return nRow;
        }
        return -1;
    };
    if (nPage >= kLetterPages || nPage < 0) {
        const int nRow = find(kPageLetters[kLetterPages]);
        // This page does not fall back through the letter pages; without a match it shows the top
        // of the list.
        return nRow >= 0 ? nRow : 0;
    }
    // The page's own letters, then those of the pages before it, back to ABC.
    for (int n = nPage; n >= 0; --n) {
        const int nRow = find(kPageLetters[n]);
        if (nRow >= 0)
            return nRow;
    }
    return 0;
}

// Adds the entry's row and answers its number, or -1 without a list or an entry. With bFind the
// list is sorted at once and the row's new number is looked up; without it the number holds only
// until the caller sorts, which suits adding many rows.
int CBasePage::AddEntryRow(CAddrEntry* pEntry, BOOL bFind)
{
    CColumnList* pList = GetList();
    if (!pList || !pEntry)
        return -1;
    // The row data is the entry's address, not its position, as deletions change positions. The
    // address is good only while the book holds the entry, so rows must go before their entries
    // are deleted.
    const int nRow = pList->AddRow({RowName(pEntry), pEntry->GetCompany(), pEntry->GetEMail(), pEntry->GetPhone()},
                                   reinterpret_cast<DWORD_PTR>(pEntry));
    pList->SetRowPicture(nRow, pEntry->IsGroup() ? IDB_AB_GROUP : IDB_AB_INDIVIDUAL);
    if (pEntry->IsGroup())
        pList->SetRowBold(nRow, TRUE);
    if (!bFind)
        return nRow;
    pList->SortRows(pList->GetSortColumn());
    // Sorting may have moved the row, so it is found again by its entry and not by its text, which
    // several entries may share.
    for (int i = 0; i < pList->GetRowCount(); ++i)
        if (pList->GetRowData(i) == reinterpret_cast<DWORD_PTR>(pEntry))
            return i;
    return -1;
}

// Adds a row for each entry and selects those named in m_pSelection. It does not empty the list
// first; RefillList does that.
void CBasePage::FillList()
{
    CColumnList* pList = GetList();
    if (!pList)
        return;
    std::unordered_set<int> chosen;
    if (m_pSelection)
        for (int i = 0; i < m_pSelection->GetSize(); ++i)
            chosen.insert(int(m_pSelection->GetAt(i)));
    for (int i = 0; i < m_pBook->GetCount(); ++i) {
        CAddrEntry* pEntry = m_pBook->GetEntryAt(i);
        // A damaged file can leave empty places in the book. They get no row, so row numbers and
        // book positions may differ even before sorting.
        if (!pEntry)
            continue;
        const int nRow = AddEntryRow(pEntry, FALSE);
        // Must come before the sort below, since nRow names this entry only until then.
        if (chosen.count(i))
            pList->SetRowSelected(nRow, TRUE);
    }
    pList->SortRows(pList->GetSortColumn());
}

void CBasePage::RefillList()
{
    if (CColumnList* pList = GetList(); pList && pList->GetRowCount() > 0)
        pList->DeleteAllRows();
    FillList();
}

// Turns the selected rows into book positions, in the order GetSelectedRows gives the rows. The
// positions hold only until the book is next changed by a deletion or by Save.
void CBasePage::SelectedPositions(std::vector<int>& positions) const
{
    positions.clear();
    CColumnList* pList = GetList();
    if (!pList)
        return;
    std::vector<int> rows;
    pList->GetSelectedRows(rows);
    if (rows.empty())
        return;
    // One table of entry address to position is built for all rows, in place of a search through
    // the book for each selected row.
    std::unordered_map<DWORD_PTR, int> at;
    for (int i = 0; i < m_pBook->GetCount(); ++i)
        if (CAddrEntry* pEntry = m_pBook->GetEntryAt(i))
            at.emplace(reinterpret_cast<DWORD_PTR>(pEntry), i);
    for (int nRow : rows)
        if (auto it = at.find(pList->GetRowData(nRow)); it != at.end())
            positions.push_back(it->second);
}

int CBasePage::GetSelection(CWordArray* pList)
{
    std::vector<int> positions;
    SelectedPositions(positions);
    // When handed the shared selection itself, only the count is answered and the array stays as
    // it is; OnOK is what fills it.
    if (pList && pList != m_pSelection) {
        pList->RemoveAll();
        for (int n : positions)
            pList->Add(WORD(n));
    }
    return int(positions.size());
}

void CBasePage::SaveColumns()
{
    CColumnList* pList = GetList();
    if (!pList || !g_pApp)
        return;
    for (int c = 0; c < columnCount; ++c) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(wp);
        wp.flags = pList->GetSortColumn() == c ? 1 : 0;
        // The phone column's width is whatever the others leave over, so -1 is stored to mark that
        // there is none to restore.
        wp.rcNormalPosition.right = c == columnPhone ? -1 : pList->GetColumnWidth(c);
        g_pApp->SavePlacement(kColumnPlacements[c], wp);
    }
}

void CBasePage::AskToSave()
{
    // The book's own question, whichever window has the focus (the sheet
    // may be ended from outside, by its window's close).
    if (m_pBook->m_bModified && AskInWindow(GetSheet(), IDS_AB_SAVE_CHANGES, MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_pBook->Save();
    // Cleared after a No as well, so the question is not put twice for the same changes. The edits
    // remain in the book in memory, and the next change sets the flag again.
    m_pBook->m_bModified = FALSE;
}

void CBasePage::SelectOnly(int nRow)
{
    CColumnList* pList = GetList();
    // A negative row, as AddEntryRow gives on failure, changes nothing.
    if (!pList || nRow < 0)
        return;
    pList->SelectRow(nRow);
    pList->SetTopRow(nRow);
}

void CBasePage::OnOK()
{
    // The sheet tells every page; the one shown does the work.
    if (GetSheet() && GetSheet()->GetActivePage() != this)
        return;
    SaveColumns();
    // Saving comes before the positions are read, because Save may remove empty places and
    // renumber. With entries at 0 and 2 and nothing at 1, the second entry is at 2 before Save and
    // at 1 after it, and the caller needs the latter.
    m_pBook->Save();
    std::vector<int> positions;
    SelectedPositions(positions);
    if (m_pSelection) {
        m_pSelection->RemoveAll();
        for (int n : positions)
            m_pSelection->Add(WORD(n));
    }
}

void CBasePage::OnCancel()
{
    if (GetSheet() && GetSheet()->GetActivePage() != this)
        return;
    // The caller's selection array is left untouched on a cancel.
    SaveColumns();
    AskToSave();
}

void CBasePage::OnSave()
{
    m_pBook->Save();
    m_pBook->m_bModified = FALSE;
}

void CBasePage::OnNewIndividual()
{
    // -1 asks EditEntry for a new individual. The answer is its position in the book, or -1 after
    // a cancel, when no row is added.
    const int nIndex = m_pBook->EditEntry(this, -1);
    if (nIndex >= 0)
        SelectOnly(AddEntryRow(m_pBook->GetEntryAt(nIndex), TRUE));
}

void CBasePage::OnNewGroup()
{
    // -2 asks for a new group.
    const int nIndex = m_pBook->EditEntry(this, -2);
    if (nIndex >= 0)
        SelectOnly(AddEntryRow(m_pBook->GetEntryAt(nIndex), TRUE));
}

void CBasePage::OnProperties()
{
    std::vector<int> positions;
    SelectedPositions(positions);
    // Only one entry can be edited at a time; none and several get different messages.
    if (positions.size() != 1) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(positions.empty() ? IDS_AB_SELECT_TO_VIEW : IDS_AB_SELECT_ONE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pBook->EditEntry(this, positions.front());
    // The rows show the edited texts; the same rows stay selected.
    CWordArray keep;
    keep.Add(WORD(positions.front()));
    CWordArray* pChosen = m_pSelection;
    // FillList selects what m_pSelection names, so for this one refill it points at the edited
    // entry. The position still fits, as editing changes entries in place or appends new ones. The
    // caller's array must be put back at once, because keep is a local.
    m_pSelection = &keep;
    RefillList();
    m_pSelection = pChosen;
    if (CColumnList* pList = GetList()) {
        std::vector<int> rows;
        pList->GetSelectedRows(rows);
        if (!rows.empty()) {
            pList->SetCurrentRow(rows.front());
            pList->SetTopRow(rows.front());
        }
    }
}

void CBasePage::OnUpdateProperties(CCmdUI* pCmdUI)
{
    CColumnList* pList = GetList();
    std::vector<int> rows;
    if (pList)
        pList->GetSelectedRows(rows);
    // Enabled for several rows too; OnProperties then tells the user to select one.
    pCmdUI->Enable(!rows.empty());
}

void CBasePage::OnDelete()
{
    CColumnList* pList = GetList();
    std::vector<int> rows;
    if (pList)
        pList->GetSelectedRows(rows);
    if (!pList || rows.empty()) {
        AfxMessageBox(IDS_AB_SELECT_TO_DELETE, MB_OK);
        return;
    }
    std::vector<int> positions;
    // Positions are read while the rows are still there, since SelectedPositions works from the
    // selected rows.
    SelectedPositions(positions);
    // One pass over the book and one over the list, however many go.
    std::vector<CAddrEntry*> kept;
    for (int i = 0; i < pList->GetRowCount(); ++i)
        if (!pList->IsRowSelected(i))
            kept.push_back(reinterpret_cast<CAddrEntry*>(pList->GetRowData(i)));
    // Remembered so that the view stays near the deletion: with rows 3 and 5 of 8 gone, 6 remain
    // and row 3 becomes the top one.
    const int nFirst = *std::min_element(rows.begin(), rows.end());
    // The list is emptied before the book deletes anything, so that no row points at a deleted
    // entry.
    pList->DeleteAllRows();
    m_pBook->DeleteEntries(positions);
    // The kept entries go back in the order they were shown, so the list needs no new sort.
    for (CAddrEntry* pEntry : kept)
        AddEntryRow(pEntry, FALSE);
    if (pList->GetRowCount() > 0)
        pList->SetTopRow(std::min(nFirst, pList->GetRowCount() - 1));
}

void CBasePage::OnClose()
{
    // This clears the modified flag, so if ending the sheet brings OnCancel as well, the user is
    // not asked again.
    AskToSave();
    if (GetSheet())
        GetSheet()->EndDialog(IDCANCEL);
}

void CBasePage::OnPreviousEntry()
{
    CColumnList* pList = GetList();
    const int nRow = pList ? pList->GetCurrentRow() : -1;
    // Covers both the first row and -1, no current row. Otherwise only the current row gives up
    // its selection; other selected rows keep theirs.
    if (nRow <= 0)
        return;
    pList->SetRowSelected(nRow, FALSE);
    pList->SetRowSelected(nRow - 1, TRUE);
    pList->SetCurrentRow(nRow - 1);
}

void CBasePage::OnNextEntry()
{
    CColumnList* pList = GetList();
    if (!pList)
        return;
    const int nRow = pList->GetCurrentRow();
    // In an empty list this compares -1 with -1 and returns. In a filled list without a current
    // row, -1 passes and the first row is selected below.
    if (nRow >= pList->GetRowCount() - 1)
        return;
    if (nRow >= 0)
        pList->SetRowSelected(nRow, FALSE);
    pList->SetRowSelected(nRow + 1, TRUE);
    pList->SetCurrentRow(nRow + 1);
}

void CBasePage::OnHelpTopics()
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS);
}

// Having a handler matters even though it is empty: MFC keeps a menu item enabled when one is
// found, and the command goes no further than the page.
void CBasePage::OnNothing() {}

void CBasePage::OnListDoubleClick() { OnProperties(); }

void CBasePage::OnListSelChange() { SaveColumns(); }

void CBasePage::OnListSortChange()
{
    if (CColumnList* pList = GetList()) {
        // The list already answers with the new sort column here; the rows are put in that order
        // and shown from the top.
        pList->SortRows(pList->GetSortColumn());
        pList->SetTopRow(0);
    }
}

// The book's window and editors.
int CDMAddrBook::ChooseEntries(CWnd* pParent, int nFirstPage, CWordArray* pPositions)
{
    // The book is shared within the program. A second window could delete entries that the first
    // one's rows still point at, so only one may be open.
    if (!m_bAvailable) {
        MessageBeep(MB_ICONASTERISK);
        AfxMessageBox(kAlreadyOpen, MB_OK | MB_ICONINFORMATION);
        return 2;
    }
    // Gives the pages an array to fill when the caller does not want the choice.
    CWordArray internal;
    CPSRolodex sheet(this, pParent, UINT(nFirstPage < 0 ? 0 : nFirstPage), pPositions ? pPositions : &internal);
    // The flag is FALSE just while the modal loop runs, and nothing may return between these
    // lines, or the book would stay locked.
    m_bAvailable = FALSE;
    const INT_PTR nResult = sheet.DoModal();
    m_bAvailable = TRUE;
    return nResult == IDOK ? 1 : 2;
}

int CDMAddrBook::EditEntry(CWnd* pParent, int nIndex)
{
    const CAddrEntry* pEntry = GetEntryAt(nIndex);
    if (nIndex == -2 || (pEntry && pEntry->IsGroup())) {
        CGroupPropertiesDlg dlg(this, nIndex, pParent);
        // The result is the position of a group added to the book; OK on an existing group gives
        // -1 as well.
        return dlg.DoModal() == IDOK ? dlg.m_nResult : -1;
    }
    // A position naming nothing (beyond the book, or a place a damaged file
    // left empty) has nothing to edit.
    if (nIndex != -1 && !pEntry)
        return -1;
    CPersonalInfoDlg dlg(this, pParent);
    dlg.m_nIndex = nIndex;
    return dlg.DoModal() == IDOK ? dlg.m_nResult : -1;
}

// Personal Information.
BEGIN_MESSAGE_MAP(CPersonalInfoDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_PI_LOCATION, OnLocationChange)
    ON_EN_KILLFOCUS(IDC_PI_FIRST_NAME, OnLeaveName)
    ON_EN_KILLFOCUS(IDC_PI_LAST_NAME, OnLeaveName)
    ON_EN_KILLFOCUS(IDC_PI_NICKNAME, OnLeaveName)
    ON_EN_KILLFOCUS(IDC_PI_EMAIL, OnLeaveEMail)
    ON_EN_CHANGE(IDC_PI_FIRST_NAME, OnFirstNameChange)
    ON_EN_CHANGE(IDC_PI_LAST_NAME, OnLastNameChange)
    ON_CONTROL(EN_SETFOCUS, IDC_PI_NICKNAME, OnEnterNickname)
    ON_MESSAGE(WM_PI_SELECT_NICKNAME, OnSelectNickname)
END_MESSAGE_MAP()

CPersonalInfoDlg::CPersonalInfoDlg(CDMAddrBook* pBook, CWnd* pParent)
    : CDialog(IDD_PERSONAL_INFO, pParent), m_pBook(pBook)
{}

void CPersonalInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // m_strNumber is the one number box's view of m_phones at the current location. It is taken
    // from the array before the transfer to the controls and put back after the transfer from
    // them, so the order around the DDX calls matters.
    if (!pDX->m_bSaveAndValidate)
        m_strNumber = m_nLocation >= 0 && m_nLocation < m_phones.GetSize() ? m_phones[m_nLocation] : CString();
    DDX_Text(pDX, IDC_PI_STREET, m_strStreet);
    DDX_Text(pDX, IDC_PI_CITY, m_strCity);
    DDX_Text(pDX, IDC_PI_COMPANY, m_strCompany);
    DDX_Text(pDX, IDC_PI_DEPARTMENT, m_strDepartment);
    DDX_Text(pDX, IDC_PI_NICKNAME, m_strNickname);
    DDX_Text(pDX, IDC_PI_EMAIL, m_strEMail);
    DDX_Text(pDX, IDC_PI_FIRST_NAME, m_strFirstName);
    DDX_Text(pDX, IDC_PI_LAST_NAME, m_strLastName);
    DDX_Text(pDX, IDC_PI_NUMBER, m_strNumber);
    DDX_Text(pDX, IDC_PI_STATE, m_strState);
    DDX_Text(pDX, IDC_PI_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_PI_ZIP, m_strZip);
    if (pDX->m_bSaveAndValidate && m_nLocation >= 0) {
        if (m_phones.GetSize() <= m_nLocation)
            m_phones.SetSize(m_nLocation + 1);
        m_phones[m_nLocation] = m_strNumber;
    }
}

void CPersonalInfoDlg::FillControls()
{
    // Setting the texts sends change notifications, and OnFirstNameChange and OnLastNameChange
    // would take them for typing. The earlier value is restored, not FALSE, so that a call made
    // during another filling does not end it early.
    const BOOL bWas = m_bFilling;
    m_bFilling = TRUE;
    UpdateData(FALSE);
    m_bFilling = bWas;
}

BOOL CPersonalInfoDlg::OnInitDialog()
{
    // The base class fills the controls through DoDataExchange, so the guard is needed here too.
    m_bFilling = TRUE;
    CDialog::OnInitDialog();
    m_bFilling = FALSE;
    auto* pLocations = static_cast<CComboBox*>(GetDlgItem(IDC_PI_LOCATION));
    // The item data holds the location number, so the code does not depend on the order in which
    // the combo box shows its rows.
    if (pLocations)
        for (int i = 0; i < locationCount; ++i)
            pLocations->SetItemData(pLocations->AddString(kLocations[i]), DWORD_PTR(i));
    m_phones.SetSize(locationCount);
    // For a new entry, with index -1, the texts stay as they are and the eight numbers are empty.
    if (const CAddrEntry* pEntry = m_pBook->GetEntryAt(m_nIndex); pEntry && m_nIndex >= 0) {
        m_strFirstName = pEntry->GetFirstName();
        m_strLastName = pEntry->GetLastName();
        m_strStreet = pEntry->GetStreet();
        m_strCity = pEntry->GetCity();
        m_strZip = pEntry->GetZip();
        m_strState = pEntry->GetState();
        m_strCompany = pEntry->GetCompany();
        m_strTitle = pEntry->GetTitle();
        m_strDepartment = pEntry->GetDepartment();
        m_strNickname = pEntry->GetNickname();
        m_strEMail = pEntry->GetEMail();
        for (int i = 0; i < locationCount; ++i)
            m_phones[i] = pEntry->GetPhoneAt(i);
    }
    m_nLocation = locationHome1;
    if (pLocations) {
        const int nRow = pLocations->FindStringExact(-1, kLocations[locationHome1]);
        pLocations->SetCurSel(nRow >= 0 ? nRow : 0);
    }
    FillControls();
    return TRUE;
}

void CPersonalInfoDlg::OnLocationChange()
{
    // Must run before m_nLocation changes, so that the number is stored under the location it was
    // typed for. A number typed under Mobile goes to m_phones[4] before Fax, location 6, is shown.
    UpdateData(TRUE);
    auto* pLocations = static_cast<CComboBox*>(GetDlgItem(IDC_PI_LOCATION));
    const int nRow = pLocations ? pLocations->GetCurSel() : -1;
    m_nLocation = nRow >= 0 ? int(pLocations->GetItemData(nRow)) : locationHome1;
    FillControls();
}

void CPersonalInfoDlg::OnLeaveName()
{
    if (m_bFilling || m_bEnded)
        return;
    UpdateData(TRUE);
    bool changed = false;
    for (CString* p : {&m_strFirstName, &m_strLastName, &m_strNickname}) {
        const int nBefore = p->GetLength();
        // Trimming can only shorten a text, so comparing lengths is enough. The controls are
        // rewritten only when something was cut.
        changed |= TrimField(*p) != nBefore;
    }
    if (changed)
        FillControls();
}

void CPersonalInfoDlg::OnEnterNickname()
{
    if (m_bFilling || m_bEnded)
        return;
    // A nickname the names filled in is selected whole when the box is
    // entered, by the mouse too, so that one typed replaces it. Posted: a
    // click places the caret after the box has taken the focus.
    UpdateData(TRUE);
    // Copies are trimmed, so the texts in the members and the boxes are not altered by this test.
    CString strFirst = m_strFirstName, strLast = m_strLastName, strNick = m_strNickname;
    TrimField(strFirst);
    TrimField(strLast);
    TrimField(strNick);
    CString strBoth = strFirst + " " + strLast;
    // With one name missing the joined text has a space at one end; trimming it leaves just the
    // other name.
    TrimField(strBoth);
    if (!strNick.IsEmpty() && (SameText(strNick, strFirst) || SameText(strNick, strLast) || SameText(strNick, strBoth)))
        PostMessage(WM_PI_SELECT_NICKNAME, 0, 0);
}

LRESULT CPersonalInfoDlg::OnSelectNickname(WPARAM, LPARAM)
{
    CWnd* pNick = GetDlgItem(IDC_PI_NICKNAME);
    // The message was posted, so the focus may have moved on by now; the text is selected only if
    // the box still has it. The range 0 to -1 means all of it.
    if (pNick && ::GetFocus() == pNick->m_hWnd)
        pNick->SendMessage(EM_SETSEL, 0, LPARAM(-1));
    return 0;
}

void CPersonalInfoDlg::OnLeaveEMail()
{
    // Closing the dialog takes the focus too: no question then.
    if (m_bFilling || m_bEnded)
        return;
    UpdateData(TRUE);
    const int nBefore = m_strEMail.GetLength();
    if (TrimField(m_strEMail) != nBefore)
        FillControls();
    // An empty address is accepted without a question, and the presence of an @ is the only test
    // made.
    if (m_strEMail.IsEmpty() || m_strEMail.Find('@') >= 0)
        return;
    CString strAsk;
    strAsk.LoadString(IDS_AB_NO_AT);
    // Answering No brings the user back to the box; Yes leaves the address as typed.
    if (VelnaroMessageBox(m_hWnd, strAsk, "", MB_YESNO | MB_TASKMODAL) == IDNO)
        if (CWnd* pEdit = GetDlgItem(IDC_PI_EMAIL))
            pEdit->SetFocus();
}

// Keeps the nickname in step with the first name while the user types, unless the nickname is one
// of the user's own. The members still hold the texts from before the keystroke, so the mode is
// chosen from them first and only then does UpdateData read the new ones.
void CPersonalInfoDlg::OnFirstNameChange()
{
    if (m_bFilling)
        return;
    enum { followFirst, replaceFirst, prefixFirst, keep };
    TrimField(m_strFirstName);
    TrimField(m_strLastName);
    TrimField(m_strNickname);
    const CString strOldFirst = m_strFirstName;
    const CString strOldNick = m_strNickname;
    int nMode = keep;
    if (strOldNick.IsEmpty() || SameText(strOldNick, strOldFirst)) {
        nMode = followFirst;
    } else if (strOldFirst.IsEmpty()) {
        // The nickname came from the last name alone, so the first name goes before it: nickname
        // "Lee" becomes "A Lee" when an A is typed.
        nMode = SameText(strOldNick, m_strLastName) ? prefixFirst : keep;
    } else if (const int nAt = strOldNick.Find(strOldFirst); nAt >= 0) {
        // True only when the nickname begins with the old first name. With "Ann" and "Jo Ann", nAt
        // is 3 and the left part is "Jo Ann", which differs, so the nickname is kept.
        nMode = SameText(strOldNick.Left(nAt + strOldFirst.GetLength()), strOldFirst) ? replaceFirst : keep;
    } else {
        nMode = SameText(strOldNick, m_strLastName) ? prefixFirst : keep;
    }

    UpdateData(TRUE);
    TrimField(m_strNickname);
    const int nLength = m_strFirstName.GetLength();
    if (nLength > 0 && m_strFirstName[nLength - 1] == ' ' && !m_bSpaceJump) {
        // A space after the first name goes on to the last name.
        m_strFirstName = m_strFirstName.Left(nLength - 1);
        // Lets the next change end in a space without another jump, so a user who comes back can
        // type a first name of two words.
        m_bSpaceJump = TRUE;
        FillControls();
        if (CWnd* pLast = GetDlgItem(IDC_PI_LAST_NAME)) {
            pLast->SetFocus();
            const int nEnd = pLast->GetWindowTextLength();
            // Puts the caret after any last name already there, so that typing adds to it and does
            // not replace it.
            pLast->SendMessage(EM_SETSEL, WPARAM(nEnd), LPARAM(nEnd));
        }
        return;
    }
    m_bSpaceJump = FALSE;
    switch (nMode) {
    case followFirst: m_strNickname = m_strFirstName; break;
    // Swaps the front part only: "Ann Lee" with the first name changed from "Ann" to "Anna"
    // becomes "Anna" + " Lee".
    case replaceFirst: m_strNickname = m_strFirstName + strOldNick.Mid(strOldFirst.GetLength()); break;
    case prefixFirst: m_strNickname = m_strFirstName + " " + strOldNick; break;
    default: return;
    }
    FillControls();
}

// The counterpart of OnFirstNameChange, with the same order: the mode comes from the texts before
// the keystroke, and UpdateData reads the new ones afterwards.
void CPersonalInfoDlg::OnLastNameChange()
{
    if (m_bFilling)
        return;
    enum { followLast, replaceLast, appendLast, keep };
    TrimField(m_strNickname);
    const CString strOldNick = m_strNickname;
    int nMode = keep;
    // The last word of the nickname is what gets compared with the old last name; -1 means the
    // nickname is a single word.
    const int nSpace = strOldNick.ReverseFind(' ');
    if (strOldNick.IsEmpty() || SameText(strOldNick, m_strLastName))
        nMode = followLast;
    else if (m_strLastName.IsEmpty())
        nMode = SameText(strOldNick, m_strFirstName) ? appendLast : keep;
    else if (nSpace >= 0)
        nMode = SameText(strOldNick.Mid(nSpace + 1), m_strLastName) ? replaceLast : keep;
    else
        nMode = SameText(strOldNick, m_strFirstName) ? appendLast : keep;

    UpdateData(TRUE);
    CString strLast = m_strLastName;
    TrimField(strLast);
    TrimField(m_strNickname);
    switch (nMode) {
    case followLast: m_strNickname = strLast; break;
    case replaceLast:
        // Everything up to the last space stays: "Ann Lee" with "Leeds" typed becomes "Ann" + " "
        // + "Leeds". The lower bound of 0 keeps Left from being given -1 when there is no space.
        m_strNickname = m_strNickname.Left(std::max(m_strNickname.ReverseFind(' '), 0)) + " " + strLast;
        break;
    // The nickname was the first name alone, so "Ann" becomes "Ann L" at the first letter of the
    // last name; from then on replaceLast applies.
    case appendLast: m_strNickname = m_strNickname + " " + strLast; break;
    default: return;
    }
    FillControls();
}

void CPersonalInfoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // An existing entry is edited in place, so pointers and group positions that name it stay
    // right. A new one belongs to this method until AddEntry hands it to the book.
    CAddrEntry* pEntry = m_nIndex == -1 ? new CDMAddrEntry : m_pBook->GetEntryAt(m_nIndex);
    if (!pEntry) {
        EndDialog(IDCANCEL);
        return;
    }
    pEntry->SetFirstName(m_strFirstName);
    pEntry->SetLastName(m_strLastName);
    pEntry->SetStreet(m_strStreet);
    pEntry->SetCity(m_strCity);
    pEntry->SetZip(m_strZip);
    pEntry->SetState(m_strState);
    pEntry->SetCompany(m_strCompany);
    pEntry->SetTitle(m_strTitle);
    pEntry->SetDepartment(m_strDepartment);
    pEntry->SetNickname(m_strNickname);
    pEntry->SetEMail(m_strEMail);
    for (int i = 0; i < locationCount; ++i)
        pEntry->SetPhoneAt(i, i < m_phones.GetSize() ? m_phones[i] : CString());
    // The number at the location shown when OK is pressed also becomes the entry's main phone, the
    // one in the window's Phone column. Choosing another location before OK therefore changes that
    // column.
    pEntry->SetPhone(m_nLocation >= 0 && m_nLocation < m_phones.GetSize() ? m_phones[m_nLocation] : CString());
    if (m_nIndex == -1)
        m_nResult = m_pBook->AddEntry(pEntry);
    else
        m_pBook->m_bModified = TRUE;
    EndDialog(IDOK);
}

// Group Properties.
BEGIN_MESSAGE_MAP(CGroupPropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_GP_ADD, OnAdd)
    ON_BN_CLICKED(IDC_GP_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_GP_NEW_ENTRY, OnNewEntry)
    ON_LBN_DBLCLK(IDC_GP_NONMEMBERS, OnAdd)
    ON_LBN_DBLCLK(IDC_GP_MEMBERS, OnRemove)
    ON_LBN_SELCHANGE(IDC_GP_NONMEMBERS, OnSelectionChange)
    ON_LBN_SELCHANGE(IDC_GP_MEMBERS, OnSelectionChange)
END_MESSAGE_MAP()

CGroupPropertiesDlg::CGroupPropertiesDlg(CDMAddrBook* pBook, int nIndex, CWnd* pParent)
    : CDialog(IDD_GROUP_PROPERTIES, pParent), m_pBook(pBook), m_nIndex(nIndex)
{
    // Any index that does not name an existing group starts a new one. m_pGroup then belongs to
    // the dialog until OK adds it to the book; otherwise it points into the book.
    CAddrEntry* pEntry = nIndex >= 0 ? pBook->GetEntryAt(nIndex) : nullptr;
    if (pEntry && pEntry->IsGroup()) {
        m_pGroup = static_cast<CDMAddrGroup*>(pEntry);
    } else {
        m_pGroup = new CDMAddrGroup;
        m_bNew = TRUE;
        m_nIndex = -2;
    }
    // Adding and removing members works on this copy, so a cancel leaves the group as it was.
    m_work.SetNickname(m_pGroup->GetNickname());
    for (int i = 0; i < m_pGroup->m_members.GetSize(); ++i)
        m_work.m_members.Add(m_pGroup->m_members.GetAt(i));
}

CGroupPropertiesDlg::~CGroupPropertiesDlg()
{
    // A new group the dialog did not add to the book is its own.
    if (m_bNew && m_nResult < 0)
        delete m_pGroup;
}

CListBox* CGroupPropertiesDlg::Members() const { return static_cast<CListBox*>(GetDlgItem(IDC_GP_MEMBERS)); }

CListBox* CGroupPropertiesDlg::NonMembers() const { return static_cast<CListBox*>(GetDlgItem(IDC_GP_NONMEMBERS)); }

void CGroupPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GP_NAME, m_strName);
}

BOOL CGroupPropertiesDlg::OnInitDialog()
{
    // Set before the base class call, which moves it into the name box.
    m_strName = m_pGroup->GetNickname();
    CDialog::OnInitDialog();
    FillLists();
    return TRUE;
}

// Splits the book between the two lists by the working copy's members, with each row's book
// position as its item data. A member named twice gets one row, and one whose place is empty gets
// none.
void CGroupPropertiesDlg::FillLists()
{
    CListBox* pMembers = Members();
    CListBox* pOthers = NonMembers();
    if (!pMembers || !pOthers)
        return;
    pMembers->ResetContent();
    pOthers->ResetContent();
    std::unordered_set<int> members;
    for (int i = 0; i < m_work.m_members.GetSize(); ++i)
        members.insert(int(m_work.m_members.GetAt(i)));
    for (int i = 0; i < m_pBook->GetCount(); ++i) {
        const CAddrEntry* pEntry = m_pBook->GetEntryAt(i);
        // The group itself is in neither list, so it cannot be made its own member. For a new
        // group m_nIndex is -2, which matches no position.
        if (!pEntry || i == m_nIndex)
            continue;
        CListBox* pList = members.count(i) ? pMembers : pOthers;
        pList->SetItemData(pList->AddString(RowName(pEntry)), DWORD_PTR(i));
    }
    UpdateButtons();
}

void CGroupPropertiesDlg::UpdateButtons()
{
    if (CWnd* pAdd = GetDlgItem(IDC_GP_ADD))
        pAdd->EnableWindow(NonMembers() && ListBox_GetSelCount(NonMembers()->m_hWnd) > 0);
    if (CWnd* pRemove = GetDlgItem(IDC_GP_REMOVE))
        pRemove->EnableWindow(Members() && ListBox_GetSelCount(Members()->m_hWnd) > 0);
}

namespace {
std::vector<int> SelectedRows(CListBox* pList)
{
    // The count is negative when the list box reports an error, which is taken as no selection.
    std::vector<int> rows(size_t(std::max(ListBox_GetSelCount(pList->m_hWnd), 0)));
    if (!rows.empty())
        rows.resize(size_t(ListBox_GetSelItems(pList->m_hWnd, int(rows.size()), rows.data())));
    return rows;
}

// Moves the rows (ascending) to the other list, deleting them from the end.
void MoveRows(CListBox* pFrom, CListBox* pTo, const std::vector<int>& rows)
{
    for (int nRow : rows) {
        CString strText;
        pFrom->GetText(nRow, strText);
        pTo->SetItemData(pTo->AddString(strText), pFrom->GetItemData(nRow));
    }
    // Deleting a row moves the later ones up, so going backwards keeps the remaining numbers
    // right: for rows 2 and 5, 5 goes first and 2 still names the same row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        pFrom->DeleteString(UINT(*it));
}
}  // namespace

void CGroupPropertiesDlg::OnAdd()
{
    CListBox* pOthers = NonMembers();
    const std::vector<int> rows = SelectedRows(pOthers);
    // The working copy follows every move, because FillLists rebuilds both lists from it after a
    // new entry. The positions are read before MoveRows deletes the rows that hold them.
    for (int nRow : rows)
        m_work.m_members.Add(WORD(pOthers->GetItemData(nRow)));
    MoveRows(pOthers, Members(), rows);
    UpdateButtons();
}

void CGroupPropertiesDlg::OnRemove()
{
    CListBox* pMembers = Members();
    const std::vector<int> rows = SelectedRows(pMembers);
    if (rows.empty())
        return;
    std::unordered_set<int> gone;
    for (int nRow : rows)
        gone.insert(int(pMembers->GetItemData(nRow)));
    CWordArray kept;
    // Filters by position, so every mention of a removed member goes, and the others keep their
    // order.
    for (int i = 0; i < m_work.m_members.GetSize(); ++i)
        if (!gone.count(int(m_work.m_members.GetAt(i))))
            kept.Add(m_work.m_members.GetAt(i));
    m_work.m_members.RemoveAll();
    for (int i = 0; i < kept.GetSize(); ++i)
        m_work.m_members.Add(kept.GetAt(i));
    MoveRows(pMembers, NonMembers(), rows);
    UpdateButtons();
}

void CGroupPropertiesDlg::OnSelectionChange() { UpdateButtons(); }

void CGroupPropertiesDlg::OnNewEntry()
{
    UpdateData(TRUE);
    CPersonalInfoDlg dlg(m_pBook, this);
    if (dlg.DoModal() == IDOK && dlg.m_nResult >= 0)
        FillLists();
}

void CGroupPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The dialog stays open and the group is unchanged until a name is given.
    if (m_strName.IsEmpty()) {
        MessageBeep(MB_ICONHAND);
        AfxMessageBox(IDS_AB_GROUP_NAME_NEEDED, MB_OK | MB_ICONERROR);
        return;
    }
    m_pGroup->SetNickname(m_strName);
    m_pGroup->m_members.RemoveAll();
    CListBox* pMembers = Members();
    // Members are stored in the order the list box shows them, not the order in which they were
    // added; recipients are later written in that order.
    for (int i = 0; pMembers && i < pMembers->GetCount(); ++i)
        m_pGroup->m_members.Add(WORD(pMembers->GetItemData(i)));
    m_pBook->m_bModified = TRUE;
    if (m_bNew)
        m_nResult = m_pBook->AddEntry(m_pGroup);
    EndDialog(IDOK);
}

// The Desk menu's command.
namespace {
class CAddressBookCommand : public CCmdTarget {
public:
    afx_msg void OnAddressBook()
    {
        CDMAddrBook* pBook = AcquireAddressBook();
        if (!pBook)
            return;
        pBook->ChooseEntries(AfxGetMainWnd(), 0, nullptr);
        // Balances AcquireAddressBook. The window is modal, so it has closed by the time the book
        // is released.
        g_pApp->ReleaseAddressBook(pBook);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAddressBookCommand, CCmdTarget)
    ON_COMMAND(ID_DESK_ADDRESS_BOOK, OnAddressBook)
END_MESSAGE_MAP()
}  // namespace

void RegisterAddressBookCommand()
{
    // Static because its address is registered and must stay valid after this function returns.
    static CAddressBookCommand s_command;
    RegisterCommandTarget(&s_command);
}
