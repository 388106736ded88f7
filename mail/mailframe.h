// The main mail window: a tool bar, a status bar and a splitter with the
// folder pane on the left and the message list on the right; it runs the
// transfers, answers the message windows' private messages and carries the
// mail commands (mail/mailcmds.cpp).
#pragma once
#include "mail/folderstore.h"
#include "mail/mailtransfers.h"
#include "mail/mailwindow.h"
#include "mail/msgowner.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/frame.h"
#include "platform/ui/splitter.h"
#include "resources/messages.h"

#include <memory>
#include <vector>

class CFindReplaceDialog;
class CFolderView;
class CMailDoc;
class CMsgView;

// A new individual of the shared address book with the name and address,
// unless an entry has that address; its index, or -1.
int AddToAddressBook(const CString& strName, const CString& strAddress);
// The addresses of the message's "Sender" and "From" fields, each with its
// display name; how many were new (0 to 2), the last one's name and address.
int AddSendersToAddressBook(const CMsgHeader& message, CString& strName, CString& strAddress);

class CMailFrame : public CFrameWnd,
                   public IMailWindow,
                   public IMailTransferView,
                   public IMsgHeaderHolder,
                   public IMessageWindowOwner {
    DECLARE_DYNCREATE(CMailFrame)
public:
    CMailFrame();
    ~CMailFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void ActivateFrame(int nCmdShow = -1) override;
    BOOL DestroyWindow() override;
    // The application forgets the window with its last message.
    void PostNcDestroy() override;
    // The title names the folder shown and its message count instead.
    void OnUpdateFrameTitle(BOOL) override {}

    CFolderView* GetFolderView() const { return m_pFolders; }
    CMsgView* GetMsgView() const { return m_pList; }
    CDMFolder* GetStore() const { return m_pStore; }
    CMailTransfers* GetTransfers() const { return m_pTransfers.get(); }
    CString GetStatusText() const;
    CToolBar& GetToolBar() { return m_wndToolBar; }
    // A send or receive runs, or a check waits for its connection.
    BOOL IsTransferring() const;
    // The message commands are enabled unless the folder pane is active.
    BOOL IsFolderPaneActive() const;

    // The message windows (reading and compose) this window opens; the
    // compose window gets pHeader in nMode. 1 when shown.
    virtual int OpenComposer(CMsgHeader* pHeader, int nMode);
    virtual int OpenReader(CMsgHeader* pHeader);
    // The message the reading window shows; null when none is open.
    virtual CMsgHeader* GetReaderMessage();
    virtual void CloseReader();
    // 0 when a message window refused to close.
    virtual int CloseMessageWindows();
    // The news window's mail-folder rows marked those messages of the
    // folder (0 or 1), each the row's own message whatever its Message-Id:
    // the list and the folder pane show it and the store is saved, once.
    // FALSE when the folder holds none of them.
    BOOL MarkMessagesRead(LONG nFolderId, const std::vector<CMsgHeader*>& headers, int nRead);

    // What the message windows ask (their private messages, WM_MAIL_DELETE on).
    BOOL CarriesOut(UINT nRequest) override;
    LRESULT OnDeleteMessages(BOOL bStay, CMsgHeader* pHeader) override;
    LRESULT OnMoveMessage(CMsgHeader* pHeader) override;
    // The neighbour of the message in its folder's list, the list showing
    // that folder; 0 when none.
    LRESULT HasPreviousMessage(CMsgHeader* pHeader) override;
    LRESULT HasNextMessage(CMsgHeader* pHeader) override;
    LRESULT OnOpenPrevious(CMsgHeader* pHeader) override;
    LRESULT OnOpenNext(CMsgHeader* pHeader) override;
    LRESULT OnComposeReply(CMsgHeader* pHeader) override { return ComposeWithMode(pHeader, 2); }
    LRESULT OnComposeReplyAll(CMsgHeader* pHeader) override { return ComposeWithMode(pHeader, 3); }
    LRESULT OnComposeForward(CMsgHeader* pHeader) override { return ComposeWithMode(pHeader, 4); }
    // bSend: pMessage (taken) into the Outbox and the send queue; else a
    // copy of pMessage as a draft in the top folder. A stored draft pSource
    // was opened from goes: one copy stays.
    LRESULT OnFileComposed(BOOL bSend, CMsgHeader* pMessage, CMsgHeader* pSource) override;
    CString GetMessageBodyPath() override { return m_pStore ? m_pStore->GetBodyPath() : CString(); }
    // Takes pHeader.
    LRESULT OnComposeOpen(CMsgHeader* pHeader) override;
    LRESULT OnSaveMessageToFile(CMsgHeader* pHeader) override;
    LRESULT OnOpenMailFile(CString strPath) override;

    // Find: the search position and the text; FindNextMatch is a find
    // dialog's Find Next.
    void FindNextMatch(const CString& strText);
    int m_nFindFolder = 0;
    int m_nFindMessage = 0;
    CString m_strFindText;
    CFindReplaceDialog* m_pFindDialog = nullptr;

    // IMailWindow
    BOOL AskNewFolder(CWnd* pParent, CDMFolderEntry*& pParentFolder, CString& strName) override;
    CDMFolderEntry* CreateFolder(CDMFolderEntry* pParent, const CString& strName) override;
    void NotifyFoldersChanged() override;
    void RefreshMessageList() override;
    void ShowMessage(CMsgHeader* pHeader) override;
    void ComposeMessage(CMsgHeader* pHeader, int nMode) override;
    void SetStatusText(const CString& strText) override;
    void SetWindowTitle(const CString& strTitle) override;
    void OnPaneFocus(CWnd* pPane) override;
    // IMailTransferView
    void ShowMessage(const CString& strText, UINT nType) override;
    void ShowMessageOverComposer(const CString& strText, UINT nType) override;
    BOOL AskYesNo(const CString& strText) override;
    void SetWaitCursor(BOOL bWait) override;
    void Beep(UINT nType) override;
    void RepaintMessageList() override;
    void ShowMessageLeft(const CMsgHeader* pMessage, CDMFolderEntry* pFolder, BOOL bUnread) override;
    void ShowMessageCame(CMsgHeader* pMessage, CDMFolderEntry* pFolder) override;
    void ActivateMessageList() override;
    // IMsgHeaderHolder: the find state lets go of a freed message.
    void OnHeaderFreed(CMsgHeader* pHeader) override;

    // The settings the transfers use, from the user's mail settings.
    static CMailTransferSettings ReadTransferSettings();

protected:
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMoveOneMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasPreviousMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenPreviousMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasNextMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenNextMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReplyMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReplyAllMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnForwardMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileComposedMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnComposeOpenMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSaveToFileMsg(WPARAM wParam, LPARAM lParam);
    // lParam: a CString made with new, freed here.
    afx_msg LRESULT OnOpenFileMsg(WPARAM wParam, LPARAM lParam);

    // Commands (mail/mailcmds.cpp).
    afx_msg void OnMoveMessages();
    afx_msg void OnCopyMessages();
    afx_msg void OnNewFolder();
    afx_msg void OnRouteMail();
    afx_msg void OnPreferences();
    afx_msg void OnFileClose();
    afx_msg void OnDelete();
    afx_msg void OnMarkRead();
    afx_msg void OnMarkUnread();
    afx_msg void OnSendReceiveNow();
    afx_msg void OnCompose();
    afx_msg void OnReplyToSender();
    afx_msg void OnReplyAll();
    afx_msg void OnForward();
    afx_msg void OnSendSelected();
    afx_msg void OnAddressBook();
    afx_msg void OnViewMail();
    afx_msg void OnRateSender();
    afx_msg void OnHelpTopics();
    afx_msg void OnFind();
    afx_msg void OnQuickRead();
    afx_msg void OnSaveAs();
    afx_msg void OnSaveAttachments();
    afx_msg void OnSenderAddresses();
    afx_msg void OnReloadBackup();
    afx_msg void OnNothing();
    afx_msg void OnUpdateMessageCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRateSender(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // After the news window's marks: the folder pane and the list show them,
    // and the store is saved.
    void ShowNewsMarks(CDMFolderEntry* pFolder);
    LRESULT ComposeWithMode(CMsgHeader* pHeader, int nMode);
    // A compose window on a header this window made or was handed; kept
    // until the next one.
    void ComposeOwned(CMsgHeader* pHeader, int nMode);
    // One frame timer, armed again from now or taken off; the flag says
    // whether it is in the table.
    void ArmTimer(UINT nIDEvent, int nTicks, BOOL& bArmed);
    void DisarmTimer(UINT nIDEvent, BOOL& bArmed);
    void StartCheckTimer(int nMinutes);
    void StopCheckTimer();
    // The watchdog of a check the window asked for: it warns when no server
    // answered, or offers the Outbox once the check is over.
    void StartOutboxTimer();
    void StopOutboxTimer() override;
    // A check now, watched by the Outbox timer.
    void RequestCheck();
    void ReplyWithMode(int nMode);
    void SendSendersToAddressBook();
    void ShowRoutedAddresses();
    // Move or copy the selected messages into a folder the user chooses.
    void MoveOrCopySelection(BOOL bCopy);

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CSplitterWnd m_wndSplitter;
    CMailDoc* m_pDoc = nullptr;  // the store's upkeep
    CFolderView* m_pFolders = nullptr;
    CMsgView* m_pList = nullptr;
    CDMFolder* m_pStore = nullptr;
    std::unique_ptr<CMailTransfers> m_pTransfers;
    std::unique_ptr<CMsgHeader> m_pComposed;
    BOOL m_bCheckTimer = FALSE;
    BOOL m_bOutboxTimer = FALSE;
    BOOL m_bClientMade = FALSE;
};
