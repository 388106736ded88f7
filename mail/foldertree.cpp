/*
 * Shows a store's folders as rows of a tree window. Fill rebuilds the rows from a store and
 * AddFolder puts in a single one; both keep the folder pointer as the row's data, through which
 * lookups, selection and bold marks reach the folder. The folders themselves are not owned here.
 * Create gives the base window pointers to the row list and fonts held in this object, and the
 * window asks back for each row's font through GetRowAttributes.
 */
#include "mail/foldertree.h"

#include "mail/folderstore.h"
#include "resources/bitmaps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// Compares byte by byte, so case counts: "Zoo" comes before "apple", as 'Z' is 90 and 'a' is 97.
// Fill and SortedPosition share this order for child rows.
int CompareNames(const CString& a, const CString& b)
{
    const int n = std::strcmp(a, b);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}
}  // namespace

CFolderTree::CFolderTree() = default;

CFolderTree::~CFolderTree()
{
    // The window goes while the rows and fonts it points to still exist; members are destroyed
    // only after this body has run.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFolderTree::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, const char* pszTitle)
{
    if (!CTreeWnd::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The window keeps using this object's own row list and painter, so the object must stay at
    // its address while the window lives.
    SetRows(&m_rows);
    SetRowPainter(this);
    SetStatePictures(IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN, IDB_FOLDER_CLOSED);
    SetColumns({TREECOLUMN{-1, pszTitle}});
    SetFace("Arial", -12);
    return TRUE;
}

// Makes both fonts anew in place, differing only in weight. Before the window exists they are only
// made; afterwards they are also handed to it.
void CFolderTree::SetFace(const char* pszFace, int nHeight)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", pszFace);
    m_fontNormal.DeleteObject();
    m_fontNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.DeleteObject();
    m_fontBold.CreateFontIndirect(&lf);
    if (m_hWnd) {
        SetTreeFont(&m_fontNormal);
        SetTitleFont(&m_fontNormal);
    }
}

// The font height is rounded to the nearest pixel: 8 * 96 + 36 is 804, which divided by 72 gives
// 11, passed as -11.
BOOL CFolderTree::CreateOver(CWnd* pDialog, UINT nAreaID, UINT nID)
{
    // If the dialog lacks the area control, the rectangle stays empty and the tree is still
    // created.
    CRect rc(0, 0, 0, 0);
    if (CWnd* pArea = pDialog->GetDlgItem(int(nAreaID))) {
        pArea->GetWindowRect(&rc);
        // A child window is placed in its parent's client coordinates, while GetWindowRect gives
        // screen coordinates.
        pDialog->ScreenToClient(&rc);
        pArea->ShowWindow(SW_HIDE);
    }
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rc, pDialog, nID))
        return FALSE;
    // 8 points at 96 dots per inch.
    SetFace("MS Sans Serif", -(8 * 96 + 36) / 72);
    return TRUE;
}

void CFolderTree::Fill(CDMFolder* pStore)
{
    // Closed rows are remembered by folder id: the entries may be gone.
    std::unordered_set<LONG> closed;
    // A closed row without children is not noted, so it counts as open if the refill gives it
    // children.
    for (int r = 0; r < m_rows.GetCount(); ++r)
        if (!m_rows.IsExpanded(r) && m_rows.GetFirstChild(r) >= 0)
            if (const CDMFolderEntry* pEntry = GetFolderAt(r))
                closed.insert(pEntry->m_nFolderId);
    // Put back at the end, so a caller who had already turned drawing off keeps it off.
    const BOOL bRedraw = GetRedraw();
    if (m_hWnd)
        SetRedraw(FALSE);
    m_rows.DeleteAllRows();
    // Bold marks do not outlive a refill; the caller has to set them again.
    m_bold.clear();
    if (pStore) {
        std::unordered_map<LONG, std::vector<CDMFolderEntry*>> children;
        std::vector<CDMFolderEntry*> tops, all;
        for (int i = 0; i < pStore->GetFolderCount(); ++i) {
            CDMFolderEntry* pEntry = pStore->GetFolderAt(i);
            if (!pEntry)
                continue;
            all.push_back(pEntry);
            // A folder whose parent id is negative, its own or unknown to the store starts at the
            // top level, so an orphan still shows.
            if (pEntry->m_nParentId < 0 || pEntry->m_nParentId == pEntry->m_nFolderId ||
                !pStore->FindFolder(int(pEntry->m_nParentId)))
                tops.push_back(pEntry);
            else
                children[pEntry->m_nParentId].push_back(pEntry);
        }
        const auto byName = [](const CDMFolderEntry* a, const CDMFolderEntry* b) {
            return CompareNames(a->m_strName, b->m_strName) < 0;
        };
        std::unordered_set<const CDMFolderEntry*> listed;
        // Works depth first, so a folder's row is followed directly by its descendants. Levels
        // stop growing at kMaxLevel, and deeper folders all share that level.
        std::function<void(CDMFolderEntry*, int)> add = [&](CDMFolderEntry* pEntry, int nLevel) {
            const int nRow = m_rows.AddRow(pEntry->m_strName, std::min(nLevel, CTreeRowList::kMaxLevel));
            m_rows.SetData(nRow, pEntry);
            listed.insert(pEntry);
            auto it = children.find(pEntry->m_nFolderId);
            if (it == children.end())
                return;
            std::vector<CDMFolderEntry*> sisters = std::move(it->second);
            children.erase(it);  // a folder is listed once, whatever its ids say
            // Being stable, the sort leaves equal names in the store's order.
            std::stable_sort(sisters.begin(), sisters.end(), byName);
            for (CDMFolderEntry* pChild : sisters)
                add(pChild, nLevel + 1);
        };
        for (CDMFolderEntry* pTop : tops)
            add(pTop, 0);
        // Folders whose parents only lead round in a circle are shown at the top.
        for (CDMFolderEntry* pEntry : all)
            if (!listed.count(pEntry))
                add(pEntry, 0);
        // Every row was given its folder above, hence no null test.
        for (int r = 0; r < m_rows.GetCount(); ++r)
            if (!closed.count(GetFolderAt(r)->m_nFolderId))
                m_rows.Expand(r, TRUE);
    }
    if (m_hWnd) {
        SetRows(&m_rows);
        SetRedraw(bRedraw);
    }
}

// Stops at the first sister whose name sorts after strName; an equal name is passed, so the new
// row follows it. Example: under row 0 lie "Archive" at row 1 with a child at row 2, and a
// childless "Sent" at row 3. "Drafts" gets 3 and "Trash" gets 4.
int CFolderTree::SortedPosition(int nParent, const CString& strName) const
{
    int nChild = nParent >= 0 ? m_rows.GetFirstChild(nParent) : (m_rows.GetCount() > 0 ? 0 : -1);
    int nLast = -1;
    for (; nChild >= 0; nChild = m_rows.GetNextSibling(nChild)) {
        if (CompareNames(strName, m_rows.GetText(nChild, 0)) < 0)
            return nChild;
        nLast = nChild;
    }
    // Goes past the last sister's whole subtree, or the new row would part that sister from its
    // children.
    if (nLast >= 0)
        return m_rows.GetLastDescendant(nLast) + 1;
    // Without sisters the row goes right below its parent, or to row 0 of an empty tree.
    return nParent >= 0 ? nParent + 1 : m_rows.GetCount();
}

int CFolderTree::AddFolder(CDMFolderEntry* pEntry)
{
    if (!pEntry)
        return -1;
    // A parent that has no row leaves the new folder at level 0.
    const int nParent = FindFolderItem(pEntry);
    const int nLevel = nParent >= 0 ? std::min(m_rows.GetLevel(nParent) + 1, CTreeRowList::kMaxLevel) : 0;
    const int nRow = m_rows.InsertRow(SortedPosition(nParent, pEntry->m_strName), pEntry->m_strName, nLevel);
    m_rows.SetData(nRow, pEntry);
    m_rows.Expand(nRow, TRUE);
    RepaintTree();
    return nRow;
}

// A match on the entry's own row also gives -1: a folder that is its own parent belongs at the top
// level, as in Fill.
int CFolderTree::FindFolderItem(const CDMFolderEntry* pEntry) const
{
    if (!pEntry || pEntry->m_nParentId == -1)
        return -1;
    for (int r = 0; r < m_rows.GetCount(); ++r)
        if (const CDMFolderEntry* pRow = GetFolderAt(r); pRow && pRow->m_nFolderId == pEntry->m_nParentId)
            return pRow == pEntry ? -1 : r;
    return -1;
}

// Compares pointers without reading the entry, so even a folder already freed can be looked up.
int CFolderTree::FindFolderRow(const CDMFolderEntry* pEntry) const
{
    for (int r = 0; pEntry && r < m_rows.GetCount(); ++r)
        if (GetFolderAt(r) == pEntry)
            return r;
    return -1;
}

CDMFolderEntry* CFolderTree::GetFolderAt(int nRow) const { return static_cast<CDMFolderEntry*>(m_rows.GetData(nRow)); }

CDMFolderEntry* CFolderTree::GetSelectedFolder() const
{
    const int nRow = GetSelectedRow();
    return nRow >= 0 ? GetFolderAt(nRow) : nullptr;
}

// Any row out of range, not just -1, only clears the selection.
void CFolderTree::SelectRow(int nRow)
{
    m_rows.Select(-1, FALSE);
    if (nRow >= 0 && nRow < m_rows.GetCount()) {
        m_rows.Select(nRow, TRUE);
        SetCaretRow(nRow);
        EnsureVisible(nRow);
    }
    RepaintTree();
}

void CFolderTree::ClearSelection()
{
    m_rows.Select(-1, FALSE);
    RepaintTree();
}

int CFolderTree::GetSelectedRow() const
{
    std::vector<int> rows;
    m_rows.GetSelectedRows(rows);
    return rows.empty() ? -1 : rows.front();
}

void CFolderTree::SetRowPicture(int nRow, UINT nPicture)
{
    m_rows.SetPicture(nRow, nPicture);
    RepaintRow(nRow);
}

// The mark is kept by folder, so it stays with the right row when an insertion shifts row numbers.
void CFolderTree::SetRowBold(int nRow, BOOL bBold)
{
    const CDMFolderEntry* pEntry = GetFolderAt(nRow);
    if (!pEntry)
        return;
    if (bBold)
        m_bold.insert(pEntry);
    else
        m_bold.erase(pEntry);
    RepaintRow(nRow);
}

BOOL CFolderTree::IsRowBold(int nRow) const
{
    const CDMFolderEntry* pEntry = GetFolderAt(nRow);
    return pEntry && m_bold.count(pEntry);
}

// With bAllLevels the rows below take this row's new state, not the opposite of their own.
void CFolderTree::ToggleRow(int nRow, BOOL bAllLevels)
{
    if (nRow < 0 || nRow >= m_rows.GetCount())
        return;
    m_rows.Expand(nRow, !m_rows.IsExpanded(nRow), bAllLevels);
    RepaintTree();
}

void CFolderTree::OnTreeNotify(UINT nCode)
{
    // The rows are kept in name order as they come, so a toggle needs no sort.
    if (nCode == TWN_DBLCLK || nCode == TWN_EXPANDBUTTON)
        ToggleRow(GetCaretRow(), (GetNotifyFlags() & MK_CONTROL) != 0);
}

// Sets only the font; the other attributes stay as the window passed them.
void CFolderTree::GetRowAttributes(int nRow, TREEROWATTR& attr)
{
    attr.pFont = IsRowBold(nRow) ? &m_fontBold : &m_fontNormal;
}
