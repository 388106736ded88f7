// The folder pane of the mail window: the folder tree whose current row
// chooses what the message list shows (mail/folderpane.cpp), and the store
// work the pane does: marking messages deleted, the purge of old mail,
// compressing the body file, and deleting messages and folders.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "mail/foldertree.h"
#include "mail/mailwindow.h"
#include "mail/msgview.h"
#include "platform/ui/view.h"

class CDMFolder;
class CMsgView;

class CFolderView : public CView, public IMessageListFolders {
    DECLARE_DYNCREATE(CFolderView)
public:
    // The answers of private message WM_MAIL_DELETE (delete the selected messages).
    enum : int { deleteRefused = 0, deleteNextShown = 1, deleteNothingLeft = 2 };

    CFolderView() = default;

    // The shared store; the body and scratch files lie in its mailbox directory.
    void SetStore(CDMFolder* pStore) { m_pStore = pStore; }
    CDMFolder* GetStore() const { return m_pStore; }
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }
    IMailWindow& MailWindow();
    CString GetBodyPath() const;
    CString GetTempBodyPath() const;
    BOOL SaveFolders() override;
    CDMFolderEntry* FindFolder(int nId) const;

    // In Deleted the message is marked for the next compression; elsewhere
    // it is dated and moved into Deleted.
    void MarkDelete(CDMFolderEntry* pFolder, CMsgHeader* pMessage);

    // udf.ini [PurgeFolders]: the folder's own age in days, else "other"
    // for a folder that is not one of the four standard ones.
    int GetPurgeDays(LPCTSTR lpszFolderName);
    // Read mail (every message in Deleted) older than the folder's purge
    // age in calendar days goes to Deleted (out of Deleted for good).
    void PurgeFolder(int nId);
    void PurgeAllFolders();
    // The same as of a given day ("YYYYMMDD").
    void PurgeFolder(int nId, const CString& strToday);
    void PurgeAllFolders(const CString& strToday);

    // Drops the messages marked for deletion and rewrites the body file
    // without their bodies. With bCheckOnly only the disk is measured: the
    // megabytes missing for a compression, 0 when there is room. Otherwise
    // 0; a compression that fails leaves both store files as they were.
    LONG CompressBodies(BOOL bCheckOnly);

    // Marks every message of the folder and its sub-folders deleted and
    // removes the folders from the store.
    void DeleteFolder(CDMFolderEntry* pFolder);
    // The deletion that needs no free disk: in Deleted the message and its
    // body leave the store at once; elsewhere it moves into Deleted.
    void DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage);

    // Deletes the selected messages of the folder (in the order they were
    // selected), asking first in Deleted; the heart of message WM_MAIL_DELETE. The
    // next message to select is the one that took the place of the first
    // deleted row (the last row when that was last); with bStay FALSE it
    // is marked read and shown. Answers deleteRefused, deleteNextShown or
    // deleteNothingLeft; *ppNext gets the next message (null when none).
    int DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, BOOL bStay,
                       CMsgHeader** ppNext = nullptr);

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
    static LONG CountQueuedMessages(const CDMFolderEntry* pFolder);
    // Folders with unread mail bold (the top folder when it holds any).
    void PaintFolderRows() override;
    void RecountCurrentFolder() override { CountUnreadMessages(GetCurrentFolder(), TRUE); }
    CFolderTree* GetFolderTree() override { return &m_tree; }
    // From folder nFolder, message nMessage on, the first message holding
    // the text: its folder becomes current and the message is selected.
    // The folder index, -1 when none; nMatch gets the message's index.
    int FindNext(int nFolder, int nMessage, const CString& strText, int& nMatch);
    // A new folder under the parent (null: the top folder), saved.
    CDMFolderEntry* AddFolderToTree(CDMFolderEntry* pParent, const CString& strName);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTreeSelChange();
    afx_msg void OnTreeFocus();
    DECLARE_MESSAGE_MAP()

    // Free bytes on the volume of the mailbox directory.
    virtual uint64_t GetFreeDiskSpace() const;
    // Called after each step of a compression (1 new bodies written, 2 new
    // headers written, 3 bodies replaced, 4 headers replaced); FALSE stops
    // it there as a crash would, leaving the files as they are.
    virtual BOOL OnCompressionStep(int /*nStep*/) { return TRUE; }

private:
    // Dates the messages and moves them, in the given order, into Deleted.
    void MoveToDeleted(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages);
    // Marks what the purge age gives; TRUE when anything changed, and
    // bMarked tells whether messages wait for the compression.
    BOOL MarkPurged(CDMFolderEntry* pFolder, const CString& strToday, BOOL& bMarked);
    // Removes the messages of Deleted and their bodies without a copy of
    // the body file; the other messages' offsets follow.
    void RemoveMessagesInPlace(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages);
    void RemoveBodyRanges(std::vector<std::pair<LONG, LONG>> ranges);
    void Tell(const CString& strText, UINT nType);
    // The window title: the current folder and its message count.
    void ShowFolderTitle();
    BOOL Ask(const CString& strText);

    CDMFolder* m_pStore = nullptr;
    IMailWindow* m_pWindow = nullptr;
    CMsgView* m_pList = nullptr;
    CFolderTree m_tree;
    BOOL m_bLoaded = FALSE;
    CDMFolderEntry* m_pCurrent = nullptr;  // the folder of the marked row
};

// The calendar days from one "YYYYMMDD" stamp to another; FALSE when either
// is not a date.
BOOL DaysBetweenStamps(const CString& strFrom, const CString& strTo, LONG& nDays);
