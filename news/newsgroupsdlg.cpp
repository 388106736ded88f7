/*
 * Turns a flat list of newsgroup names into a tree of folders and groups and lets the user search
 * it and choose one group. The caller fills the name array before the dialog opens; at start it is
 * sorted in place, built into rows and shown collapsed. The free functions work on the row list
 * alone, and the dialog adds the window, the caret and the repainting. A row's data pointer tells
 * groups from folders, and searching, painting and OK all depend on it.
 */
#include "news/newsgroupsdlg.h"

#include "news/newsservers.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Only a non-null mark that is never dereferenced; hierarchy rows keep a null data pointer.
void* const kGroupRow = reinterpret_cast<void*>(1);

// The text up to the first dot, and the one between the first and second.
std::string_view FirstPart(std::string_view name, size_t nDot) { return name.substr(0, nDot); }

// nDot must be the position of the first dot. For "alt.binaries.pictures" nDot is 3, nStart 4 and
// nNext 12, so the 8 characters "binaries" are returned; without a second dot the rest of the name
// is.
std::string_view SecondPart(std::string_view name, size_t nDot)
{
    const size_t nStart = nDot + 1;
    const size_t nNext = name.find('.', nStart);
    return name.substr(nStart, nNext == std::string_view::npos ? std::string_view::npos : nNext - nStart);
}

// Lower-cased in the Windows-1252 code page, as the search compares.
CString Lowered(const CString& str)
{
    CString strLower = str;
    strLower.MakeLower();
    return strLower;
}

}  // namespace

// The starting gap grows with the count: for 100 names the limit is 100 / 9 = 11, so it goes from
// 1 to 4 and stops, as 13 is too large. The passes then use 4 and 1, and the last one leaves the
// array fully ordered. Empty and one-name arrays pass through unchanged.
void SortNewsgroupNames(CStringArray& names)
{
    const int nCount = names.GetSize();
    int nGap = 1;
    while (3 * nGap + 1 <= nCount / 9)
        nGap = 3 * nGap + 1;
    for (; nGap > 0; nGap /= 3) {
        for (int i = nGap; i < nCount; ++i) {
            CString strValue = std::move(names[i]);
            int j = i;
            // Stops at an equal name, so duplicates are kept and not moved past each other.
            while (j >= nGap && std::strcmp(names[j - nGap], strValue) > 0) {
                names[j] = std::move(names[j - nGap]);
                j -= nGap;
            }
            names[j] = std::move(strValue);
        }
    }
}

// Appends to rows without clearing them. The names must be sorted, because a part is compared only
// with the one remembered before it. "alt.binaries.a" and "alt.binaries.b" give "alt" at level 0,
// "binaries" at level 1 and both full names at level 2. The remembered parts are views into the
// array's strings, so the array must not change meanwhile.
void BuildNewsgroupRows(const CStringArray& sortedNames, CTreeRowList& rows)
{
    std::string_view previousFirst;
    std::string_view previousSecond;
    BOOL bHaveFirst = FALSE;
    BOOL bHaveSecond = FALSE;
    for (int i = 0; i < sortedNames.GetSize(); ++i) {
        const CString& strName = sortedNames.GetData()[i];
        const std::string_view name = strName.view();
        const size_t nDot = name.find('.');
        int nLevel = 0;
        if (nDot != std::string_view::npos) {
            nLevel = 1;
            const std::string_view first = FirstPart(name, nDot);
            if (!bHaveFirst || !EqualNoCase1252(first, previousFirst)) {
                const int nRow = rows.AddRow(CString(first), 0);
                rows.SetPicture(nRow, IDB_FOLDER_CLOSED);
                previousFirst = first;
                bHaveFirst = TRUE;
            }
            if (name.find('.', nDot + 1) != std::string_view::npos) {
                nLevel = 2;
                const std::string_view second = SecondPart(name, nDot);
                if (!bHaveSecond || !EqualNoCase1252(second, previousSecond)) {
                    const int nRow = rows.AddRow(CString(second), 1);
                    rows.SetPicture(nRow, IDB_FOLDER_CLOSED);
                    previousSecond = second;
                    bHaveSecond = TRUE;
                }
            } else {
                // A name with one dot is itself a level-1 row, and a level-2 row added next would
                // hang under it. Clearing the flag makes the next longer name add its own level-1
                // row first.
                bHaveSecond = FALSE;
            }
        }
        const int nRow = rows.AddRow(strName, nLevel);
        rows.SetData(nRow, kGroupRow);
        rows.SetPicture(nRow, IDB_NEWSGROUP);
    }
}

// Visits each row once, the caret row last, so a sole match under the caret is found again. With 5
// rows and the caret on 3 the order is 4, 0, 1, 2, 3; a caret on the last row starts at 0.
int FindNewsgroupRow(const CTreeRowList& rows, int nCaret, const char* pszText, int nMode)
{
    const int nCount = rows.GetCount();
    if (nCount == 0)
        return -1;
    int nStart = nCaret + 1;
    if (nStart >= nCount || nStart < 0)
        nStart = 0;
    const CString strText(pszText ? pszText : "");
    // This mode can also stop on a hierarchy row, which OK then declines to choose.
    if (nMode == kFindContains) {
        const CString strLower = Lowered(strText);
        for (int i = 0; i < nCount; ++i) {
            const int nRow = (nStart + i) % nCount;
            if (Lowered(rows.GetText(nRow)).Find(strLower) >= 0)
                return nRow;
        }
        return -1;
    }
    // Starts with: hierarchy rows whose text begins so are passed over.
    for (int i = 0; i < nCount; ++i) {
        const int nRow = (nStart + i) % nCount;
        if (StartsWithNoCase1252(rows.GetText(nRow).view(), strText.view()) && IsNewsgroupRow(rows, nRow))
            return nRow;
    }
    return -1;
}

void ExpandNewsgroupRows(CTreeRowList& rows, BOOL bExpand)
{
    // Leading rows with nothing below them are skipped; a list without any hierarchy is left as it
    // is.
    int nRow = 0;
    while (nRow < rows.GetCount() && rows.GetDescendantCount(nRow, FALSE) == 0)
        ++nRow;
    if (nRow >= rows.GetCount())
        return;
    // Every level: a second-level hierarchy left shut would hide its groups
    // behind an Expand All.
    for (; nRow >= 0; nRow = rows.GetNextSibling(nRow))
        rows.Expand(nRow, bExpand, TRUE);
}

BEGIN_MESSAGE_MAP(CNewsgroupsDlg, CDialog)
    ON_BN_CLICKED(IDC_NG_COLLAPSE_ALL, OnCollapseAll)
    ON_BN_CLICKED(IDC_NG_EXPAND_ALL, OnExpandAll)
    ON_BN_CLICKED(IDC_NG_FIND_NEXT, OnFindNext)
    ON_CONTROL(TWN_DBLCLK, IDC_NG_TREE, OnTreeOpen)
    ON_CONTROL(TWN_EXPANDBUTTON, IDC_NG_TREE, OnTreeToggle)
END_MESSAGE_MAP()

CNewsgroupsDlg::CNewsgroupsDlg(CWnd* pParent) : CDialog(IDD_NEWSGROUPS, pParent) {}

BOOL CNewsgroupsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc(0, 0, 0, 0);
    // The template's control only marks the place: the tree takes over its rectangle, turned from
    // screen to client coordinates, and its ID, so it is destroyed first.
    if (CWnd* pArea = GetDlgItem(IDC_NG_TREE)) {
        pArea->GetWindowRect(&rc);
        ScreenToClient(&rc);
        pArea->DestroyWindow();
    }
    m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rc, this, IDC_NG_TREE);
    m_tree.SetColumns({TREECOLUMN{}});
    m_tree.SetRowPainter(this);
    m_tree.SetRedraw(FALSE);
    SortNewsgroupNames(m_groups);
    m_rows.DeleteAllRows();
    BuildNewsgroupRows(m_groups, m_rows);
    // The tree shows m_rows itself, so later changes to the list need only a repaint.
    m_tree.SetRows(&m_rows);
    ExpandNewsgroupRows(m_rows, FALSE);
    m_tree.SetRedraw(TRUE);
    return TRUE;
}

void CNewsgroupsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The value is the button's index within its radio group, so the order of the buttons must
    // match kFindContains and kFindStartsWith.
    DDX_Radio(pDX, IDC_NG_FIND_CONTAINS, m_nSearchMode);
    DDX_Text(pDX, IDC_NG_SEARCH_TEXT, m_strSearchText);
}

// The open folder is chosen at painting time, so expanding a row never has to change its stored
// picture.
void CNewsgroupsDlg::GetRowAttributes(int nRow, TREEROWATTR& attr)
{
    if (!IsNewsgroupRow(m_rows, nRow) && m_rows.IsExpanded(nRow))
        attr.nPicture = IDB_FOLDER_OPEN;
}

void CNewsgroupsDlg::CollapseAll()
{
    m_tree.SetRedraw(FALSE);
    ExpandNewsgroupRows(m_rows, FALSE);
    m_tree.SetRedraw(TRUE);
}

void CNewsgroupsDlg::ExpandAll()
{
    m_tree.SetRedraw(FALSE);
    ExpandNewsgroupRows(m_rows, TRUE);
    m_tree.SetRedraw(TRUE);
}

void CNewsgroupsDlg::Toggle(int nRow)
{
    if (nRow < 0)
        return;
    m_rows.Expand(nRow, !m_rows.IsExpanded(nRow));
    m_tree.RepaintTree();
}

void CNewsgroupsDlg::OnTreeOpen()
{
    const int nRow = m_tree.GetCaretRow();
    if (nRow < 0)
        return;
    // A row with nothing below it is taken as the choice, as if OK were pressed; a hierarchy row
    // opens or shuts instead.
    if (m_rows.GetDescendantCount(nRow, FALSE) == 0)
        OnOK();
    else
        Toggle(nRow);
}

void CNewsgroupsDlg::OnTreeToggle() { Toggle(m_tree.GetCaretRow()); }

void CNewsgroupsDlg::OnOK()
{
    UpdateData(TRUE);
    const int nRow = m_tree.GetCaretRow();
    // Also rejects a caret of -1. On a hierarchy row the dialog stays open with a message, and
    // m_strChosen is not touched.
    if (IsNewsgroupRow(m_rows, nRow)) {
        m_strChosen = m_rows.GetText(nRow);
        EndDialog(IDOK);
        return;
    }
    MessageBeep(MB_ICONINFORMATION);
    AfxMessageBox(StringText(IDS_NEWS_SELECT_GROUP), MB_ICONINFORMATION);
}

void CNewsgroupsDlg::FindNext()
{
    CWaitCursor wait;
    UpdateData(TRUE);
    // Starts from the caret, which moves only on a match: repeated presses step through the
    // matches, and a miss leaves the next search starting from the same place.
    const int nRow = FindNewsgroupRow(m_rows, m_tree.GetCaretRow(), m_strSearchText, m_nSearchMode);
    m_rows.Select(-1, FALSE);
    if (nRow < 0) {
        m_tree.RepaintTree();
        wait.Restore();
        MessageBeep(MB_ICONINFORMATION);
        AfxMessageBox(StringText(IDS_NEWS_SEARCH_NOT_FOUND), MB_ICONINFORMATION);
        return;
    }
    m_rows.Select(nRow, TRUE);
    m_tree.EnsureVisible(nRow);
    m_tree.SetCaretRow(nRow);
    m_tree.RepaintTree();
}
