// The folder pane's tree: loading the store into it, the current folder
// that the message list shows, the unread counts, new folders and the
// search through every folder.
#include "mail/folderview.h"

#include "mail/folderstore.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"

#include <algorithm>

namespace {}  // namespace

IMPLEMENT_DYNCREATE(CFolderView, CView)

BEGIN_MESSAGE_MAP(CFolderView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_CONTROL(TWN_SELCHANGE, IDC_MAIL_PANE_LIST, OnTreeSelChange)
    ON_CONTROL(TWN_SETFOCUS, IDC_MAIL_PANE_LIST, OnTreeFocus)
END_MESSAGE_MAP()

int CFolderView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_MAIL_PANE_LIST, "Folders"))
        return -1;
    // Only the current folder shows open; the others are closed, whatever their rows.
    m_tree.SetStatePictures(IDB_FOLDER_CLOSED, IDB_FOLDER_CLOSED, IDB_FOLDER_CLOSED);
    return 0;
}

CFolderView::~CFolderView() { StopViewing(); }

void CFolderView::SetStore(CDMFolder* pStore)
{
    // Leaves the old store first; otherwise it would go on calling a view that now shows another
    // store.
    StopViewing();
    m_pStore = pStore;
    if (m_pStore) {
        m_pStore->AddView(this);
        m_bViewing = TRUE;
    }
}

// Runs from SetStore, OnDestroy and the destructor, so it may come twice for one store. m_bViewing
// makes the second call do nothing, which matters when the store is gone by then.
void CFolderView::StopViewing()
{
    if (m_bViewing && m_pStore)
        m_pStore->RemoveView(this);
    m_bViewing = FALSE;
}

void CFolderView::OnDestroy()
{
    // The window that owns the store may let it go before this object is
    // freed.
    StopViewing();
    CView::OnDestroy();
}

void CFolderView::OnSize(UINT, int cx, int cy)
{
    // A size message can come before OnCreate has made the tree.
    if (!m_tree.m_hWnd)
        return;
    m_tree.MoveWindow(0, 0, cx, cy);
    m_tree.SetColumns({TREECOLUMN{-1, "Folders"}});
}

// Returns 0 with the tree untouched when there is no store or its loading failed, else 1.
// SelectFolderRow fills the message list, so the list's first row can be selected only after it.
int CFolderView::ShowFolders()
{
    if (!m_pStore || !m_pStore->Load(FALSE))
        return 0;
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i)
        if (CDMFolderEntry* pEntry = m_pStore->GetFolderAt(i))
            pEntry->m_nFlag = 2;  // listed
    m_tree.Fill(m_pStore);
    m_bLoaded = TRUE;
    CDMFolderEntry* pInbox = m_pStore->FindFolder(CDMFolder::idInbox);
    SelectFolderRow(pInbox);
    if (m_pList && m_pList->GetList().GetRowCount() > 0) {
        m_pList->GetList().SelectRow(0);
        m_pList->GetList().SetCurrentRow(0);
    }
    PaintFolderRows();
    return 1;
}

CDMFolderEntry* CFolderView::GetCurrentFolder() const { return m_pCurrent; }

// Makes pEntry the current folder; a folder without a row changes nothing. The old row gets its
// closed picture while m_pCurrent still names it. m_pCurrent changes before SelectRow, so a change
// notice raised by that selection finds the folder current already and OnTreeSelChange returns.
void CFolderView::SelectFolderRow(CDMFolderEntry* pEntry)
{
    const int nRow = m_tree.FindFolderRow(pEntry);
    if (nRow < 0)
        return;
    if (const int nOld = m_pCurrent ? m_tree.FindFolderRow(m_pCurrent) : -1; nOld >= 0)
        m_tree.SetRowPicture(nOld, 0);  // the closed folder again
    m_pCurrent = pEntry;
    m_tree.SelectRow(nRow);
    m_tree.SetRowPicture(nRow, IDB_FOLDER_OPEN);
    RefreshCurrentFolder();
}

void CFolderView::OnTreeSelChange()
{
    const int nRow = m_tree.GetSelectedRow();
    CDMFolderEntry* pEntry = nRow >= 0 ? m_tree.GetFolderAt(nRow) : nullptr;
    if (!pEntry || pEntry == m_pCurrent)
        return;
    SelectFolderRow(pEntry);
    if (m_pList && m_pList->GetList().GetRowCount() > 0)
        m_pList->GetList().SelectRow(0);
}

void CFolderView::OnTreeFocus() { MailWindow().OnPaneFocus(this); }

void CFolderView::RefreshCurrentFolder(BOOL bStatus)
{
    CWaitCursor wait;
    // The list is filled first, because the title shows its row count. CountUnreadMessages sets
    // the title along with the status text, so ShowFolderTitle is called here only when that text
    // is to stay.
    if (m_pList) {
        m_pList->ShowFolder(m_pCurrent);
    }
    if (bStatus)
        CountUnreadMessages(m_pCurrent, TRUE);
    else
        ShowFolderTitle();
    PaintFolderRows();
}

void CFolderView::RefillTree()
{
    // The current folder may be gone: it is only compared, never read.
    CDMFolderEntry* pKeep = nullptr;
    for (int i = 0; m_pStore && i < m_pStore->GetFolderCount(); ++i)
        if (m_pStore->GetFolderAt(i) == m_pCurrent)
            pKeep = m_pCurrent;
    m_tree.Fill(m_pStore);
    // Cleared before the selection, or SelectFolderRow would look for the row of a folder that may
    // be gone.
    m_pCurrent = nullptr;
    SelectFolderRow(pKeep ? pKeep : (m_pStore ? m_pStore->FindFolder(CDMFolder::idInbox) : nullptr));
}

LONG CFolderView::CountUnreadMessages(CDMFolderEntry* pFolder, BOOL bDisplay)
{
    LONG nUnread = 0;
    if (pFolder)
        for (const CMsgHeader* pHeader : pFolder->GetMessages())
            if (pHeader->m_bRead == 0)
                ++nUnread;
    if (bDisplay && m_pWindow) {
        CString strText;
        if (nUnread == 1)
            strText.Format("There is %ld unread mail message.", long(nUnread));
        else if (nUnread > 1)
            strText.Format("There are %ld unread mail messages.", long(nUnread));
        else
            strText = "There are no unread mail messages.";
        m_pWindow->SetStatusText(strText);
        ShowFolderTitle();
    }
    return nUnread;
}

void CFolderView::ShowFolderTitle()
{
    if (!m_pWindow)
        return;
    CString strTitle;
    // Counts the rows the list shows, not the folder's messages, and gives 0 while there is no
    // list.
    strTitle.Format("%s (%ld messages)", m_pCurrent ? static_cast<LPCTSTR>(m_pCurrent->m_strName) : "",
                    long(m_pList ? m_pList->GetList().GetRowCount() : 0));
    m_pWindow->SetWindowTitle(strTitle);
}

LONG CFolderView::CountQueuedMessages(const CDMFolderEntry* pFolder)
{
    LONG n = 0;
    if (pFolder)
        for (const CMsgHeader* pHeader : pFolder->GetMessages())
            if (pHeader->IsWaitingToSend())
                ++n;
    return n;
}

namespace {
// The top folder is bold while it holds any message, read or not; another folder needs an unread
// one. With three read messages each, the top folder is bold and the Inbox is not.
BOOL IsFolderBold(const CDMFolderEntry* pEntry)
{
    if (pEntry && pEntry->m_nFolderId == CDMFolder::idRoot)
        return pEntry->GetMessageCount() > 0;
    for (int i = 0; pEntry && i < pEntry->GetMessageCount(); ++i)
        if (pEntry->GetHeaderAt(i)->m_bRead == 0)
            return TRUE;
    return FALSE;
}
}  // namespace

void CFolderView::PaintFolderRows()
{
    for (int r = 0; r < m_tree.GetRowCount(); ++r)
        m_tree.SetRowBold(r, IsFolderBold(m_tree.GetFolderAt(r)));
}

// pMessage must have left pFolder already, because IsFolderBold looks through what the folder
// holds now. A folder with two unread messages that loses one stays bold; losing the second makes
// it plain.
void CFolderView::FollowMessageLeft(const CMsgHeader* pMessage, CDMFolderEntry* pFolder, BOOL bUnread)
{
    if (!pFolder)
        return;
    if (m_pList && pFolder == m_pList->GetListFolder()) {
        m_pList->DropRowsOf({const_cast<CMsgHeader*>(pMessage)});
        ShowFolderTitle();
    }
    // A read message that leaves takes no boldness with it; the top folder
    // is bold while it holds anything.
    if (bUnread || pFolder->m_nFolderId == CDMFolder::idRoot)
        if (const int nRow = m_tree.FindFolderRow(pFolder); nRow >= 0)
            m_tree.SetRowBold(nRow, IsFolderBold(pFolder));
}

// The new message alone decides: an unread one makes its folder bold without a look at the others,
// and a read one does so only for the top folder.
void CFolderView::FollowMessageCame(CMsgHeader* pMessage, CDMFolderEntry* pFolder)
{
    if (!pFolder || !pMessage)
        return;
    if (m_pList && pFolder == m_pList->GetListFolder()) {
        m_pList->AddMessageRow(pMessage);
        ShowFolderTitle();
    }
    if (pMessage->m_bRead == 0 || pFolder->m_nFolderId == CDMFolder::idRoot)
        if (const int nRow = m_tree.FindFolderRow(pFolder); nRow >= 0)
            m_tree.SetRowBold(nRow, TRUE);
}

// Searches from the given message, itself included, to the end of the store and does not start
// over at the top. From folder 2, message 5, it tries folder 2 from 5 on, then folder 3 from 0.
// Returns the folder's index with nMatch set, or -1 for both, also for an empty text.
int CFolderView::FindNext(int nFolder, int nMessage, const CString& strText, int& nMatch)
{
    nMatch = -1;
    if (!m_pStore || strText.IsEmpty())
        return -1;
    const CString strBody = m_pStore->GetBodyPath();
    for (int f = std::max(nFolder, 0); f < m_pStore->GetFolderCount(); ++f) {
        CDMFolderEntry* pFolder = m_pStore->GetFolderAt(f);
        if (!pFolder)
            continue;
        for (int m = f == nFolder ? std::max(nMessage, 0) : 0; m < pFolder->GetMessageCount(); ++m) {
            CMsgHeader* pHeader = pFolder->GetHeaderAt(m);
            if (pHeader->ContainsText(strText, strBody) != 1)
                continue;
            // The list must show the folder before a message in it can be selected.
            if (pFolder != m_pCurrent)
                SelectFolderRow(pFolder);
            if (m_pList)
                m_pList->SelectMessage(pHeader);
            pFolder->m_nCurrentIndex = m;
            nMatch = m;
            return f;
        }
    }
    return -1;
}

void CFolderView::OnFolderMade(CDMFolderEntry* pFolder)
{
    // Before ShowFolders has filled the tree, a new folder needs no row here: the fill takes it
    // from the store. A folder listed already is not added twice.
    if (!m_bLoaded || !m_tree.m_hWnd || m_tree.FindFolderRow(pFolder) >= 0)
        return;
    pFolder->m_nFlag = 2;  // listed
    m_tree.AddFolder(pFolder);
    PaintFolderRows();
}
