// The folder pane of the mail window: the folder tree whose current row
// chooses what the message list shows (mail/folderpane.cpp). The store's
// upkeep is the mail document's (mail/mailstore.h); the pane hands it the
// commands and follows its hints.
#pragma once
#include <vector>
#include "mail/folderstore.h"
#include "mail/foldertree.h"
#include "mail/mailwindow.h"
#include "mail/msgview.h"
#include "platform/ui/view.h"

class CDMFolder;
class CMessagesGone;
class CMsgView;

class CFolderView : public CView, public IMessageListFolders, public IFolderStoreView {
    DECLARE_DYNCREATE(CFolderView)
public:
    CFolderView() = default;
    ~CFolderView() override;

    // The shared store, whose view the pane is; the body and scratch files
    // lie in its mailbox directory.
    void SetStore(CDMFolder* pStore);
    CDMFolder* GetStore() const { return m_pStore; }
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }
    IMailWindow& MailWindow();
    BOOL SaveFolders() override;

    // The deletion that needs no free disk (the mail store's): in Deleted
    // the message and its body leave the store at once; elsewhere it moves
    // into Deleted.
    void DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage);

    // The mail document's hints: rows of messages that went leave the list,
    // and the tree follows folders that went.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC*) override {}

    // ---- the pane ----
    void SetMessageList(CMsgView* pList) { m_pList = pList; }
    CFolderTree& GetTree() { return m_tree; }
    // Loads the store into the tree and shows the Inbox; 0 when the store
    // was found damaged (then it was moved aside and made anew).
    int ShowFolders();
    BOOL IsLoaded() const { return m_bLoaded; }
    // The folder of the tree's current row.
    CDMFolderEntry* GetCurrentFolder() const;
    int FindFolderRow(const CDMFolderEntry* pEntry) const { return m_tree.FindFolderRow(pEntry); }
    // Makes the folder's row current and shows the folder in the list.
    void SelectFolderRow(CDMFolderEntry* pEntry);
    // The list shows the current row's folder again, with its unread count
    // in the status bar unless bStatus is FALSE (the status then keeps what
    // a transfer said there).
    void RefreshCurrentFolder(BOOL bStatus = TRUE);
    // The tree's rows again (after a folder came or went), the current
    // folder kept when it still exists.
    void RefillTree();
    // Unread messages of the folder; with bDisplay the status bar and the
    // window title say how many.
    LONG CountUnreadMessages(CDMFolderEntry* pFolder, BOOL bDisplay);
    // Messages of the folder that wait to be sent (CMsgHeader::IsWaitingToSend).
    static LONG CountQueuedMessages(const CDMFolderEntry* pFolder);
    // Folders with unread mail bold (the top folder when it holds any).
    void PaintFolderRows() override;
    // One message left the folder (only compared: it may have been freed)
    // or came into it: its row in the list when the list shows the folder,
    // the folder's row and the title follow, and nothing else is drawn
    // again, so a transfer of many messages costs each message the same.
    void FollowMessageLeft(const CMsgHeader* pMessage, CDMFolderEntry* pFolder, BOOL bUnread);
    void FollowMessageCame(CMsgHeader* pMessage, CDMFolderEntry* pFolder);
    void RecountCurrentFolder() override { CountUnreadMessages(GetCurrentFolder(), TRUE); }
    CFolderTree* GetFolderTree() override { return &m_tree; }
    // From folder nFolder, message nMessage on, the first message holding
    // the text: its folder becomes current and the message is selected.
    // The folder index, -1 when none; nMatch gets the message's index.
    int FindNext(int nFolder, int nMessage, const CString& strText, int& nMatch);
    // A folder made in the store, by whatever command: its row joins the
    // tree once the tree shows the store.
    void OnFolderMade(CDMFolderEntry* pFolder) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTreeSelChange();
    afx_msg void OnTreeFocus();
    DECLARE_MESSAGE_MAP()

private:
    void FollowMessagesGone(const CMessagesGone& gone);
    // The pane hears no more of the store's new folders.
    void StopViewing();
    // The window title: the current folder and its message count.
    void ShowFolderTitle();

    CDMFolder* m_pStore = nullptr;
    IMailWindow* m_pWindow = nullptr;
    CMsgView* m_pList = nullptr;
    CFolderTree m_tree;
    BOOL m_bLoaded = FALSE;
    BOOL m_bViewing = FALSE;               // one of the store's views
    CDMFolderEntry* m_pCurrent = nullptr;  // the folder of the marked row
};
