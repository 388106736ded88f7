// The message list pane of the mail window: one row per message of the
// folder shown, sorted by a column, with its marks, bold unread and red
// replied rows (mail/msglist.cpp); and the moves and copies it asks of the
// mail store (the mail document's), with the routing rule it offers when a
// message is moved into a folder.
#pragma once
#include "mail/mailwindow.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/view.h"

#include <vector>

class CDMFolder;
class CFolderRoute;
class CFolderTree;
class CMailStore;

// What the message list asks of the folder pane beside it (CFolderView,
// mail/folderview.h, which drives the list): the store saved and the folder
// rows repainted after the list marked messages, the current folder's
// unread count taken again, and the folder tree a drag ends over.
class IMessageListFolders {
public:
    virtual ~IMessageListFolders() = default;
    virtual BOOL SaveFolders() { return FALSE; }
    virtual void PaintFolderRows() {}
    virtual void RecountCurrentFolder() {}
    virtual CFolderTree* GetFolderTree() { return nullptr; }
};

// The date cell of a "Date" field: "%.2d %.3s, %.4d  %s" (day, month
// name, year, time) padded with blanks to 130 characters, then the key
// "%.4d%.2d%.2d%s" (year, month, day, time), padded to 150.
CString FormatListDate(LPCTSTR lpszDate);
// The instant the field names (its zone applied) as a key that sorts in
// time order; a field without a date counts as the start of 2000.
CString ListDateSortKey(LPCTSTR lpszDate);

class CMsgView : public CView {
    DECLARE_DYNCREATE(CMsgView)
public:
    CMsgView() = default;

    void SetStore(CDMFolder* pStore) { m_pStore = pStore; }
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }

    // Moving and copying are the mail store's (the document's); the list
    // saves after each unless m_bDeferSave, and shows its folder again.
    // Moves the message from its folder into the target (with no target it
    // leaves the store) and saves; the message in the target, or null.
    CMsgHeader* MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource);
    // A copy with a copy of the body goes into the target; the store is saved.
    CMsgHeader* CopyMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget);
    // Moves the message and offers to route its sender to the target (see
    // the drag flag); the message in the target, or the message itself when
    // it was dropped on its own folder.
    CMsgHeader* MoveWithRouting(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource);
    // The routing question: kind 1 routes the address there, kind 3 adds it
    // to a folder that has rules; bChanging when the address has a rule.
    BOOL AskRouting(int nKind, BOOL bChanging, const CString& strAddress, const CString& strFolder);

    void OnDraw(CDC*) override {}

    // ---- the list ----
    void SetFolderView(IMessageListFolders* pFolders) { m_pFolders = pFolders; }
    CColumnList& GetList() { return m_list; }
    CDMFolderEntry* GetListFolder() const { return m_pFolder; }
    // Takes out the rows of messages that are no longer in the list's folder
    // (moved, deleted, freed); the other rows stay as they are.
    void DropRowsOfMessagesGone();
    // The same for messages known to have left the folder (the others stay
    // as they are); they are compared only, and may have been freed.
    void DropRowsOf(const std::vector<CMsgHeader*>& gone);
    // Titles "From", "Subject", "Received" ("To", "Subject", "Sent" in the
    // Outbox and Sent), widths 3/8, 3/8 and the rest.
    void SetColumns();
    // The folder's messages, sorted by its sort column (newest first by date).
    void ShowFolder(CDMFolderEntry* pFolder);
    // A row for a message that came into the folder shown, where the order
    // puts it; the other rows stay as they are.
    void AddMessageRow(CMsgHeader* pHeader);
    void ClearList();
    // The rows' marks, fonts and colours again from their messages.
    void RepaintRows();
    CMsgHeader* GetCurrentMessage() const;
    int FindRow(const CMsgHeader* pHeader) const;
    // The message nStep rows from pHeader's; null when it has no row or
    // the row lies outside. With bSelect the new row alone is selected.
    CMsgHeader* StepMessage(CMsgHeader* pHeader, int nStep, BOOL bSelect);
    // The selected messages, in row order.
    std::vector<CMsgHeader*> GetSelectedMessages() const;
    // Makes the message's row current and alone selected.
    BOOL SelectMessage(const CMsgHeader* pHeader);
    // The read flag of every selected message (0 or 1; other values do
    // nothing); the store saved.
    void MarkSelection(int nFlag);
    // The double click: marks the selection read; drafts and the messages
    // of Outbox and Sent open in a compose window, others in a reading one.
    void OpenCurrentMessage();
    // The selected messages (last to first) moved onto the folder, each
    // offered for a routing rule; nothing when it is the folder shown.
    void DropOnFolder(CDMFolderEntry* pTarget);

    // 1 while a message dragged with Ctrl held is on its way; 0 otherwise.
    BOOL m_bDragWithCtrl = FALSE;
    // While set, moves and copies leave saving the store and refreshing the
    // list to the caller, who does both once for many messages.
    BOOL m_bDeferSave = FALSE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnListSelChange();
    afx_msg void OnListDoubleClick();
    afx_msg void OnListSortChange();
    afx_msg void OnListFocus();
    afx_msg void OnBeginDrag();
    // The drag cursor over the folder tree, the "no" cursor elsewhere.
    afx_msg void OnDragMove();
    afx_msg void OnDrop();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    IMailWindow& MailWindow();
    // The mail document's store; null outside a mail document.
    CMailStore* GetMailStore() const;
    void SaveUnlessDeferred();
    void AddRowOf(CMsgHeader* pHeader);
    void PaintRow(int nRow);
    void SortList();
    // bChosen: the user chose the row in the list (not a refill, a find or
    // a step from the reading window), and the folder tree's selection goes
    // while its folder stays current.
    void OnCurrentRowChanged(BOOL bChosen = FALSE);

    CDMFolder* m_pStore = nullptr;
    IMailWindow* m_pWindow = nullptr;
    IMessageListFolders* m_pFolders = nullptr;
    CColumnList m_list;
    CDMFolderEntry* m_pFolder = nullptr;
    LONG m_nFolderId = -1;
};
