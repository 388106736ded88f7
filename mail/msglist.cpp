// The message list pane: rows, sorting, selection, opening, marking read,
// the pop-up menu and dragging messages onto a folder.
#include "mail/msgview.h"

#include "mail/folderstore.h"
#include "mail/foldertree.h"
#include "mail/msgheader.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace {
// Index of the third heading set in SetColumns, and the highest sort column that SortList accepts.
constexpr int kDateColumn = 2;

// In these two folders the list shows whom a message went to, and OpenCurrentMessage opens its
// messages in a compose window.
bool IsAddresseeFolder(LONG nId) { return nId == CDMFolder::idOutbox || nId == CDMFolder::idSent; }

// Either of the two marks is enough, so a message that carries only the older field still counts
// as replied.
bool WasReplied(const CMsgHeader& h)
{
    return h.HasMark(CMsgHeader::kReplyStatusField) || h.HasMark(CMsgHeader::kOldReplyStatusField);
}
}  // namespace

IMPLEMENT_DYNCREATE(CMsgView, CView)

BEGIN_MESSAGE_MAP(CMsgView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_CONTROL(LBN_SELCHANGE, IDC_MAIL_PANE_LIST, OnListSelChange)
    ON_CONTROL(LBN_DBLCLK, IDC_MAIL_PANE_LIST, OnListDoubleClick)
    ON_CONTROL(LBN_SETFOCUS, IDC_MAIL_PANE_LIST, OnListFocus)
    ON_CONTROL(CLN_SORTCHANGE, IDC_MAIL_PANE_LIST, OnListSortChange)
    ON_CONTROL(CLN_BEGINDRAG, IDC_MAIL_PANE_LIST, OnBeginDrag)
    ON_CONTROL(CLN_DRAGMOVE, IDC_MAIL_PANE_LIST, OnDragMove)
    ON_CONTROL(CLN_DROP, IDC_MAIL_PANE_LIST, OnDrop)
END_MESSAGE_MAP()

int CMsgView::OnCreate(LPCREATESTRUCT lpcs)
{
    // Returning -1 from here makes the creation of the window fail, so the view does not exist
    // without its list.
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // The 10 by 10 rectangle only gets the list created; OnSize gives it the real size.
    if (!m_list.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CLS_MULTIPLESEL, CRect(0, 0, 10, 10), this,
                       IDC_MAIL_PANE_LIST))
        return -1;
    m_list.SetClipText(TRUE);
    SetColumns();
    return 0;
}

void CMsgView::OnSize(UINT, int cx, int cy)
{
    // A size message can come before the list has a window, so the handle is tested first.
    if (m_list.m_hWnd)
        m_list.MoveWindow(0, 0, cx, cy);
    SetColumns();
}

// Runs at creation, on each resize and on each change of folder. The headings follow m_nFolderId,
// so that must be set before the call.
void CMsgView::SetColumns()
{
    if (!m_list.m_hWnd)
        return;
    if (IsAddresseeFolder(m_nFolderId))
        m_list.SetColumns({"To", "Subject", "Sent"});
    else
        m_list.SetColumns({"From", "Subject", "Received"});
    CRect rc;
    GetClientRect(&rc);
    const int cx = std::max(int(rc.Width()), 60);
    m_list.SetColumnWidth(0, cx * 3 / 8);
    m_list.SetColumnWidth(1, cx * 3 / 8);
    // The last column takes what is left, so rounding loses no pixel: a width of 101 gives 37, 37
    // and 27. The floor of 60 gives 22, 22 and 16 in a very narrow pane.
    m_list.SetColumnWidth(2, cx - 2 * (cx * 3 / 8));
}

void CMsgView::ClearList() { m_list.DeleteAllRows(); }

// Appends a row without sorting, so callers run SortList afterwards. The row data holds the bare
// header pointer, which the other methods cast back; a row must therefore go when its message
// does.
void CMsgView::AddRowOf(CMsgHeader* pHeader)
{
    CString strWho;
    pHeader->GetDisplayAddress(IsAddresseeFolder(m_nFolderId) ? "To" : "From", strWho);
    const CString strSubject = pHeader->GetFieldForDisplay("Subject");
    LPCTSTR pszDate = pHeader->GetField("Date");
    const int nRow = m_list.AddRow({strWho, strSubject, FormatListDate(pszDate)}, reinterpret_cast<DWORD_PTR>(pHeader));
    // The date column sorts by this key, not by the formatted text shown in the cell.
    m_list.SetSortKey(nRow, kDateColumn, ListDateSortKey(pszDate));
    PaintRow(nRow);
}

void CMsgView::PaintRow(int nRow)
{
    auto* pHeader = reinterpret_cast<CMsgHeader*>(m_list.GetRowData(nRow));
    if (!pHeader)
        return;
    // One picture per row, the first match winning: a queued message with an attachment shows the
    // queued picture.
    if (pHeader->m_nState == CMsgHeader::stateQueued)
        m_list.SetRowPicture(nRow, IDB_MAIL_QUEUED);
    else if (pHeader->m_nState == CMsgHeader::stateSavedUnsent)
        m_list.SetRowPicture(nRow, IDB_MAIL_UNSENT);
    else if (pHeader->m_nAttachmentFlag)
        m_list.SetRowPicture(nRow, IDB_MAIL_ATTACHMENT);
    m_list.SetRowBold(nRow, pHeader->m_bRead == 0);
    m_list.SetRowColor(nRow, WasReplied(*pHeader) ? 0x0000FF : 0x000000);
}

void CMsgView::RepaintRows()
{
    for (int r = 0; r < m_list.GetRowCount(); ++r)
        PaintRow(r);
}

// The column is read from the folder, not from the list. With no folder, or a column outside 0 to
// 2, the rows stay in the order they have.
void CMsgView::SortList()
{
    const int nColumn = m_pFolder ? int(m_pFolder->m_nSortColumn) : -1;
    if (nColumn < 0 || nColumn > kDateColumn)
        return;
    // Dates newest first, by the instant they name.
    m_list.SortRows(nColumn, nColumn == kDateColumn);
}

void CMsgView::ShowFolder(CDMFolderEntry* pFolder)
{
    m_pFolder = pFolder;
    // Set before SetColumns and AddRowOf, which both choose between sender and addressee by it.
    m_nFolderId = pFolder ? pFolder->m_nFolderId : -1;
    m_list.DeleteAllRows();
    SetColumns();
    if (!pFolder)
        return;
    for (CMsgHeader* pHeader : pFolder->GetMessages())
        AddRowOf(pHeader);
    SortList();
    std::vector<int> rows;
    m_list.GetSelectedRows(rows);
    // If the refilled list reports a selection, its first row becomes the current one and is
    // announced like any other change of row.
    if (!rows.empty()) {
        m_list.SetCurrentRow(rows.front());
        OnCurrentRowChanged();
    }
}

// Sorting can move any row, so row numbers taken before this call no longer hold; FindRow gives
// the new ones.
void CMsgView::AddMessageRow(CMsgHeader* pHeader)
{
    AddRowOf(pHeader);
    SortList();
}

void CMsgView::DropRowsOf(const std::vector<CMsgHeader*>& gone)
{
    // Mostly they are the selected rows: those are looked at first.
    const std::unordered_set<const CMsgHeader*> leaving(gone.begin(), gone.end());
    std::vector<int> rows, found;
    m_list.GetSelectedRows(rows);
    for (int r : rows)
        if (leaving.count(reinterpret_cast<const CMsgHeader*>(m_list.GetRowData(r))))
            found.push_back(r);
    // The selection did not account for all of them: with three messages leaving and two found,
    // the whole list is searched. Clearing first keeps the two from being listed twice. The set
    // counts a message passed twice once.
    if (found.size() < leaving.size()) {
        found.clear();
        for (int r = 0; r < m_list.GetRowCount(); ++r)
            if (leaving.count(reinterpret_cast<const CMsgHeader*>(m_list.GetRowData(r))))
                found.push_back(r);
    }
    // Row numbers are collected first and handed over in one call, since deleting inside the loop
    // would shift the rows still to be looked at.
    m_list.DeleteRows(found);
}

void CMsgView::DropRowsOfMessagesGone()
{
    if (!m_pFolder) {
        ClearList();
        return;
    }
    // Only compared: a message gone may have been freed.
    const std::vector<CMsgHeader*> messages = m_pFolder->GetMessages();
    const std::unordered_set<const CMsgHeader*> still(messages.begin(), messages.end());
    std::vector<int> gone;
    for (int r = 0; r < m_list.GetRowCount(); ++r)
        if (!still.count(reinterpret_cast<const CMsgHeader*>(m_list.GetRowData(r))))
            gone.push_back(r);
    m_list.DeleteRows(gone);
}

// Falls back to the selected row when no row is current, and gives null when there is neither.
CMsgHeader* CMsgView::GetCurrentMessage() const
{
    int nRow = m_list.GetCurrentRow();
    if (nRow < 0)
        nRow = m_list.GetSelectedRow();
    return nRow >= 0 ? reinterpret_cast<CMsgHeader*>(m_list.GetRowData(nRow)) : nullptr;
}

int CMsgView::FindRow(const CMsgHeader* pHeader) const
{
    // Mostly the message asked for is the current one or next to it.
    const int nCurrent = m_list.GetCurrentRow();
    // Looks at up to two rows on each side: with row 10 current, rows 8 to 12. With no current
    // row, or a null message, this loop does nothing.
    for (int r = std::max(nCurrent - 2, 0); pHeader && nCurrent >= 0 && r <= nCurrent + 2 && r < m_list.GetRowCount();
         ++r)
        if (reinterpret_cast<const CMsgHeader*>(m_list.GetRowData(r)) == pHeader)
            return r;
    for (int r = 0; pHeader && r < m_list.GetRowCount(); ++r)
        if (reinterpret_cast<const CMsgHeader*>(m_list.GetRowData(r)) == pHeader)
            return r;
    return -1;
}

// Steps in the order shown, so "next" depends on the sorting: from row 4, a step of -1 gives row
// 3. Null when the message has no row or the step leaves the list; the selection is then
// untouched.
CMsgHeader* CMsgView::StepMessage(CMsgHeader* pHeader, int nStep, BOOL bSelect)
{
    const int nRow = FindRow(pHeader);
    if (nRow < 0)
        return nullptr;
    const int nTarget = nRow + nStep;
    if (nTarget < 0 || nTarget >= m_list.GetRowCount())
        return nullptr;
    if (bSelect) {
        m_list.SelectRow(nTarget);
        OnCurrentRowChanged();
    }
    return reinterpret_cast<CMsgHeader*>(m_list.GetRowData(nTarget));
}

std::vector<CMsgHeader*> CMsgView::GetSelectedMessages() const
{
    std::vector<int> rows;
    m_list.GetSelectedRows(rows);
    // Puts the messages in list order, top to bottom, whatever order the list reports its
    // selection in.
    std::sort(rows.begin(), rows.end());
    std::vector<CMsgHeader*> messages;
    messages.reserve(rows.size());
    for (int r : rows)
        messages.push_back(reinterpret_cast<CMsgHeader*>(m_list.GetRowData(r)));
    return messages;
}

BOOL CMsgView::SelectMessage(const CMsgHeader* pHeader)
{
    const int nRow = FindRow(pHeader);
    if (nRow < 0)
        return FALSE;
    m_list.SelectRow(nRow);
    // Leaves two rows of context above the message: row 7 puts row 5 on top, and row 1 puts row 0
    // there.
    m_list.SetTopRow(std::max(0, nRow - 2));
    OnCurrentRowChanged();
    return TRUE;
}

// Sets the read flag of all selected rows to 0 or 1 and ignores other values. Saving comes after
// the loop, once for the whole selection, through the folder pane if there is one and otherwise
// straight to the store.
void CMsgView::MarkSelection(int nFlag)
{
    if (nFlag != 0 && nFlag != 1)
        return;
    for (int r = 0; r < m_list.GetRowCount(); ++r)
        if (m_list.IsRowSelected(r))
            reinterpret_cast<CMsgHeader*>(m_list.GetRowData(r))->m_bRead = nFlag;
    MailWindow().NotifyFoldersChanged();
    if (m_pFolders) {
        m_pFolders->SaveFolders();
        m_pFolders->PaintFolderRows();
    } else if (m_pStore) {
        m_pStore->Save();
    }
    RepaintRows();
}

void CMsgView::OnCurrentRowChanged(BOOL bChosen)
{
    const int nRow = m_list.GetCurrentRow();
    auto* pHeader = nRow >= 0 ? reinterpret_cast<CMsgHeader*>(m_list.GetRowData(nRow)) : nullptr;
    // The folder keeps the position in its own message order, because a row number would change
    // meaning with the next sort.
    if (m_pFolder && pHeader)
        m_pFolder->m_nCurrentIndex = m_pFolder->IndexOfMessage(pHeader);
    // One pane shows a selection at a time; the folder keeps its open picture.
    if (bChosen && m_pFolders)
        if (CFolderTree* pTree = m_pFolders->GetFolderTree())
            pTree->ClearSelection();
    MailWindow().OnMessageSelected();
}

void CMsgView::OnListSelChange() { OnCurrentRowChanged(TRUE); }

void CMsgView::OnListFocus() { MailWindow().OnPaneFocus(this); }

void CMsgView::OnListDoubleClick() { OpenCurrentMessage(); }

void CMsgView::OpenCurrentMessage()
{
    if (m_list.GetRowCount() == 0)
        return;
    OnCurrentRowChanged();
    CMsgHeader* pHeader = GetCurrentMessage();
    if (!pHeader)
        return;
    // MarkSelection works on selected rows only, so the message being opened must be among them to
    // become read.
    if (!m_list.IsRowSelected(FindRow(pHeader)))
        m_list.SelectRow(FindRow(pHeader));
    MarkSelection(1);
    if (m_pFolders)
        m_pFolders->RecountCurrentFolder();
    const LONG nFolder = m_pFolder ? m_pFolder->m_nFolderId : -1;
    // Unsent drafts, and whatever lies in the Outbox or Sent folder, open as they are in a compose
    // window (mode 5, composeAsIs); the rest open for reading.
    if (pHeader->m_nState == CMsgHeader::stateSavedUnsent || IsAddresseeFolder(nFolder))
        MailWindow().ComposeMessage(pHeader, 5);
    else
        MailWindow().ShowMessage(pHeader);
}

void CMsgView::OnListSortChange()
{
    const int nColumn = m_list.GetSortColumn();
    // Stored before SortList runs, because that reads the column from the folder.
    if (m_pFolder)
        m_pFolder->m_nSortColumn = nColumn;
    SortList();
    OnCurrentRowChanged();
}

void CMsgView::OnBeginDrag()
{
    // Noted at the start of the drag and kept until the drop, where OnDrop and DropOnFolder reset
    // it.
    m_bDragWithCtrl = m_list.IsDragWithCtrl();
    m_list.SetDragCursor(LoadCursorResource(IDC_MAIL_DRAG_CURSOR));
}

void CMsgView::OnDragMove()
{
    BOOL bOverFolders = FALSE;
    if (CFolderTree* pTree = m_pFolders ? m_pFolders->GetFolderTree() : nullptr) {
        CRect rc;
        pTree->GetWindowRect(&rc);
        // The drop point is compared with a window rectangle, so both are in screen coordinates.
        bOverFolders = rc.PtInRect(m_list.GetDropPoint());
    }
    m_list.SetDragCursor(bOverFolders ? LoadCursorResource(IDC_MAIL_DRAG_CURSOR) : LoadStandardCursor(IDC_NO));
}

void CMsgView::OnDrop()
{
    CDMFolderEntry* pTarget = nullptr;
    if (CFolderTree* pTree = m_pFolders ? m_pFolders->GetFolderTree() : nullptr) {
        CFolderTree& tree = *pTree;
        CPoint at = m_list.GetDropPoint();
        CRect rc;
        tree.GetWindowRect(&rc);
        if (rc.PtInRect(at)) {
            // The hit test on the rectangle needs screen coordinates and RowFromPoint the tree's
            // own, hence the conversion between them.
            tree.ScreenToClient(&at);
            const int nRow = tree.RowFromPoint(at);
            pTarget = nRow >= 0 ? tree.GetFolderAt(nRow) : nullptr;
        }
    }
    if (pTarget)
        DropOnFolder(pTarget);
    m_bDragWithCtrl = FALSE;
}

// Does nothing when the target is the folder already shown. Otherwise the messages are moved one
// by one, with one save of the store at the end.
void CMsgView::DropOnFolder(CDMFolderEntry* pTarget)
{
    if (!pTarget || pTarget == m_pFolder || !m_pFolder) {
        m_bDragWithCtrl = FALSE;
        return;
    }
    // Messages are collected before the first move, and each row is looked up again by FindRow, so
    // the loop does not rely on row numbers that a move may change.
    std::vector<CMsgHeader*> selected = GetSelectedMessages();
    CDMFolderEntry* pSource = m_pFolder;
    m_bDeferSave = TRUE;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        m_list.SetCurrentRow(FindRow(*it));
        MoveWithRouting(*it, pTarget, pSource);
    }
    m_bDeferSave = FALSE;
    m_bDragWithCtrl = FALSE;
    if (m_pStore)
        m_pStore->Save();
    MailWindow().NotifyFoldersChanged();
    MailWindow().RefreshMessageList();
}

void CMsgView::OnContextMenu(CWnd*, CPoint point)
{
    OnCurrentRowChanged();
    CMenu menu;
    if (!menu.LoadMenu(IDR_MAIL_POPUP))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    CFrameWnd* pFrame = GetParentFrame();
    // Commands chosen from the menu go to the parent frame when there is one, and otherwise to
    // this view.
    if (pPopup)
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y,
                               pFrame ? static_cast<CWnd*>(pFrame) : this);
    SetFocus();
}
