// The mail window's transfers without the window: receive sessions that file
// each message into the folder store, the send queue that transmits Outbox
// messages one session each, the backup of received mail and its restore.
// The window shows what happens through IMailTransferView.
#pragma once
#include "mail/folderstore.h"
#include "mail/popsock.h"
#include "mail/sendrecord.h"
#include "platform/base/str.h"
#include "platform/ui/wnd.h"
#include "resources/messages.h"
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

// What the mail window does for a transfer.
class IMailTransferView {
public:
    virtual ~IMailTransferView() = default;
    virtual void SetStatusText(const CString& /*strText*/) {}
    // A task-modal box titled with the product name; nType holds the icon.
    virtual void ShowMessage(const CString& /*strText*/, UINT /*nType*/) {}
    // The same box over the mail compose window, brought forward first,
    // when one is open.
    virtual void ShowMessageOverComposer(const CString& strText, UINT nType) { ShowMessage(strText, nType); }
    virtual BOOL AskYesNo(const CString& /*strText*/) { return FALSE; }
    virtual void SetWaitCursor(BOOL /*bWait*/) {}
    virtual void Beep(UINT /*nType*/) {}
    // The message list shows the store again.
    virtual void RepaintMessageList() {}
    // One message left the folder (it is only compared: it may have been
    // freed; bUnread says whether it was unread) or came into it: the rows
    // that show it and the folder follow, nothing else is drawn again.
    virtual void ShowMessageLeft(const CMsgHeader* /*pMessage*/, CDMFolderEntry* /*pFolder*/, BOOL /*bUnread*/) {}
    virtual void ShowMessageCame(CMsgHeader* /*pMessage*/, CDMFolderEntry* /*pFolder*/) {}
    // The message list becomes the active view: the message commands work
    // on it, whichever pane was active while the session ran.
    virtual void ActivateMessageList() {}
    // The folders changed (the news window shows them as news sources).
    virtual void NotifyFoldersChanged() {}
    // The Outbox timer (kOutboxTimer) is not wanted any more.
    virtual void StopOutboxTimer() {}
};

// The mail settings a transfer uses.
struct CMailTransferSettings {
    CString strServer;
    CString strAccount;
    CString strPassword;
    CString strFullName;
    CString strReturnAddress;
    CString strMailboxDirectory;  // of the return address; holds the backup
    BOOL bRemoveFromServer = TRUE;
    BOOL bKeepBackup = TRUE;
    BOOL bNotifyNewMail = TRUE;
    BOOL bCheckAutomatically = FALSE;
    // A larger message is not retrieved (key "MaxMessageMB" of section
    // "mail" of udf.ini).
    uint64_t nMessageLimit = kDefaultMailMessageLimit;
};

class CMailTransfers;

// One connection's sink: it knows its connection and, for a send, the
// Outbox message it transmits.
class CMailSession : public TMailSink {
public:
    CMailSession(CMailTransfers& owner, int nMode) : m_owner(owner), m_nMode(nMode) {}
    BOOL Execute() override { return FALSE; }
    void OnStatus(int nStep) override;
    void OnServerReply(int nStep, const char* pszReply) override;
    void StateEnd(int nStep, int nError) override;
    int OnMessageReceived(int nMessage, uint64_t nBytes, LPCTSTR lpszFile) override;
    void OnMessageCount(int nCount) override;
    BOOL CommitReceivedMail() override;
    void OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving) override;
    BOOL BeginTransmission() override;

    CMailTransfers& m_owner;
    int m_nMode;
    std::unique_ptr<TAsyncPopSocket> m_pSocket;
    CMsgHeader* m_pOutgoing = nullptr;  // in the Outbox, owned by the store
    BOOL m_bReleased = FALSE;
};

class CMailTransfers : public CWnd, public IMsgHeaderHolder {
public:
    enum : LONG { stateIdle = 0, stateCheckPending = 666, stateBusy = 999 };
    static constexpr UINT kCheckTimer = kMailCheckTimer;
    static constexpr UINT kOutboxTimer = kMailOutboxTimer;

    CMailTransfers(CDMFolder& store, IMailTransferView& view, const CMailTransferSettings& settings);
    ~CMailTransfers() override;

    void SetSettings(const CMailTransferSettings& settings);
    // The Send/Receive command: idle, then a receive session starts.
    void OnSendReceiveNow();
    // A check the window asks for itself (at opening, after the
    // preferences): pending until the server answers, which the Outbox
    // timer watches. FALSE while a receive runs already.
    BOOL RequestCheck();
    void StartReceiveSession();
    // Puts a prepared message (header text, dot-stuffed body ending CR LF
    // "." CR LF) into the Outbox and sends it, now or after the running
    // send; TRUE while sending.
    BOOL QueueAndSend(const CMsgHeader& message);
    // Queues a message of the folder (found when not given) for sending.
    // An Outbox message stays there until it has been sent; any other goes
    // when its turn comes as a new Outbox message: one sent or received
    // before with its header made anew, a draft as written (the draft then
    // goes to Deleted). A message that has left its folder by then is not
    // sent. The index in the queue.
    int QueueMessage(CMsgHeader* pMessage);
    int QueueMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage);
    // Starts the first queued message; the number still waiting.
    int SendNextQueued();
    // Offers once to send the Outbox's unsent messages.
    void AskSendOutbox();
    // The window closes during a transfer: a receive's filed mail is saved,
    // and every connection ends at once, waiting for no answer (with QUIT
    // unless the server was told to delete mail that could not be saved).
    void CloseSessions();
    void OnTimer(UINT_PTR nIDEvent);
    // Files every message of the backup as a received one, a slice at a
    // time through posted messages (busy until it is over).
    void RestoreMail();
    BOOL IsRestoring() const { return m_pRestore != nullptr; }
    // Message n (from 1) of the backup into a scratch file; empty when none.
    CString ExtractBackupMessage(int n);

    // The session's steps, for CMailSession.
    void OnStatus(CMailSession& session, int nStep);
    void OnServerReply(CMailSession& session, int nStep, const char* pszReply);
    void StateEnd(CMailSession& session, int nStep, int nError);
    int OnMessageReceived(int nMessage, LPCTSTR lpszFile);
    void OnMessageCount(int nCount);
    BOOL CommitReceivedMail();
    void OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving);
    // The session's message is noted as on its way before any of it goes;
    // FALSE (the user told, the queue given up) when it cannot be.
    BOOL BeginTransmission(CMailSession& session);

    LONG GetState() const { return m_nState; }
    BOOL IsSending() const { return m_pSend != nullptr; }
    BOOL IsReceiving() const { return m_pReceive != nullptr; }
    int GetQueueLength() const { return int(m_queue.size()); }
    // The message on its way to the server, in the Outbox; null when none.
    const CMsgHeader* GetOutgoingMessage() const { return m_pSend ? m_pSend->m_pOutgoing : nullptr; }
    LONG GetFiledCount() const { return m_nFiled; }

    // An Outbox message the store frees leaves the queue and the session.
    void OnHeaderFreed(CMsgHeader* pHeader) override;

    // Process-wide switches, reset by a new mail window.
    static BOOL s_bFirstErrorDetails;
    static BOOL s_bNotConnectedShown;
    static BOOL s_bOutboxOffered;

protected:
    afx_msg LRESULT OnStartReceive(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMailSent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRelease(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRestoreStep(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CMailSession> NewSession(int nMode);
    // The view's boxes, counted while they are open (see OnStartReceive).
    void Tell(const CString& strText, UINT nType);
    BOOL Ask(const CString& strText);
    void BoxAnswered();
    void Release(CMailSession& session);
    void ReturnToIdle();
    // A step the connection broke in, told to the user.
    void TellBrokenStep(const CMailSession& session, int nStep, int nError);
    // Received messages the store could not take, told once the receive ends.
    void TellUnstoredMessages();
    // Received messages the backup could not take, told once the receive ends.
    void TellMissingFromBackup();
    // "There were ... retrieved." for the messages filed, and what was
    // passed over and why.
    CString RetrievedText() const;
    // Says which messages were left on the server for their size, once the
    // receive is over.
    void TellRefusedMessages();
    // The text transmitted for a queued message, by its state: sent or
    // received before, From, To, Date (now), Subject, cc and its text; a
    // draft, its fields and its text made ready as the compose window's Send
    // makes them; otherwise its fields as written and its stored body.
    // FALSE when the message cannot go (its text is no longer whole, or
    // the content filter refuses a recipient); the user has been told why.
    BOOL PrepareQueuedMessage(const CMsgHeader& original, CMsgHeader& out);
    BOOL PrepareMessageText(const CMsgHeader& original, CMsgHeader& out);
    // The session's message went out whole but its end is not known: it
    // stays in the Outbox marked so, leaves the queue, and the user is told.
    void KeepUnknownSend(CMailSession& session);
    // The queued messages from other folders become Outbox messages, so
    // every message to go is in the Outbox before the first goes.
    void MoveQueuedIntoOutbox(CDMFolderEntry* pOutbox);
    // Every queued message (and the one given) gets its token in the record
    // of the sending, and the store is saved with them, once for all; the
    // record begins when the sending does. FALSE (the user told) when the
    // store or the record could not be written: then nothing may go.
    BOOL BeginSendingOnDisk(CMsgHeader* pAlso);
    // A step of the message in the record, on the disk; FALSE when it could
    // not be written (a message that cannot be noted as going does not go;
    // the others leave the message in doubt at worst).
    BOOL NoteSend(SendStep step, const CMsgHeader* pMessage);
    void TellRecordNotWritten(const CString& strPath);
    // A send session's message that neither went nor may have gone waits
    // again: so the record says.
    void NoteSendBack(CMailSession& session);
    // The store saved with what the sending did (the sent messages in Sent,
    // the others waiting again), once, and its record gone; nothing when
    // nothing is due.
    void SaveSendingResult();
    // The same once nothing is being sent.
    void SaveIfSendingEnded();
    BOOL StartSend(CMsgHeader* pOutboxMessage, const CMsgHeader* pPrepared);

    struct CRestore {
        CBackupScanner scanner;
        BOOL bCounted = FALSE;
        LONG nNext = 0;  // the next message to file, from 0
    };

    CDMFolder& m_store;
    IMailTransferView& m_view;
    std::unique_ptr<CRestore> m_pRestore;
    CMailTransferSettings m_settings;
    std::unique_ptr<CMailSession> m_pReceive;
    std::unique_ptr<CMailSession> m_pSend;
    std::vector<std::unique_ptr<CMailSession>> m_released;
    struct CQueued {
        CMsgHeader* pMessage;  // owned by the store
        LONG nFolderId;        // its folder when it was queued
        // An Outbox copy made for a message of another folder: that message
        // and its folder (null once it is freed); the copy does not go when
        // the message left its folder while the copy waited.
        bool bCopy = false;
        CMsgHeader* pOriginal = nullptr;
        LONG nOriginalFolderId = 0;
    };
    // Whether a queued message is still to go; one that is not is taken out
    // of the queue, with the Outbox copy made for it.
    bool IsStillToSend(const CQueued& queued) const;
    void DropQueued(const CQueued& queued);
    std::deque<CQueued> m_queue;  // first to send at the front
    // The record of the sending under way, and the messages whose token the
    // saved store holds; and whether a send's result waits for the store's
    // save when the sending ends.
    std::unique_ptr<CSendRecord> m_pRecord;
    std::unordered_set<const CMsgHeader*> m_tokened;
    BOOL m_bSaveDue = FALSE;
    // The queue's messages are being made ready (a box about one that cannot
    // go lets a second Send in, which waits for this one).
    bool m_bMovingQueue = false;
    std::vector<CString> m_refused;  // messages left on the server for their size
    LONG m_nState = stateIdle;
    LONG m_nTotal = 0;
    LONG m_nPosition = 1;
    LONG m_nFiled = 0;
    LONG m_nUnstored = 0;     // received but not stored: left on the server
    LONG m_nNotBackedUp = 0;  // filed, but not in the backup
    LONG m_nDuplicates = 0;   // received again: the folder holds its Message-ID
    BOOL m_bSent = FALSE;
    BOOL m_bUnableToConnect = FALSE;
    BOOL m_bBackup = FALSE;
    int m_nBoxesUp = 0;
    BOOL m_bReceiveWaiting = FALSE;  // asked while a box was open
};
