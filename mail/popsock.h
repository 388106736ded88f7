// The POP3 connection: one hidden socket window runs one session, receiving
// (USER, PASS, STAT, RETR n down to 1 with DELE when asked, QUIT) or sending
// one message with the "XTND XMIT" extension. Each command arms the socket
// with a message of its own, so every reply reaches the handler of its step.
// The owner hears of every step through TMailSink.
#pragma once
#include "net/asyncsock.h"
#include "net/asynctask.h"
#include "net/replyreader.h"
#include "platform/base/str.h"
#include "resources/messages.h"
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFile;
class CMsgHeader;

// Reply codes of TAsyncPopSocket::ReadReply.
constexpr int POP_REPLY_OK = 20000;
constexpr int POP_REPLY_ERR = 20001;
constexpr int POP_REPLY_OTHER = 20002;
constexpr int POP_REPLY_FAILED = -1;
// No whole line has arrived yet; the step waits for more.
constexpr int POP_REPLY_INCOMPLETE = 0;

// Result codes.
constexpr int POPSOCKET_NOTCONNECTED = -20001;
constexpr int POPSOCKET_NOTAUTHORIZED = -21003;
constexpr int POPSOCKET_SERVERERROR = -21004;
constexpr int POPSOCKET_MISCERROR = -21005;
// The received mail could not be stored: the session was dropped without
// QUIT, so the server deletes nothing.
constexpr int POPSOCKET_MAILNOTSTORED = -21010;
// The server sent a reply line longer than TAsyncPopSocket::kReplyLineLimit
// (or a LIST reply beyond its bound): the connection was dropped.
constexpr int POPSOCKET_REPLYTOOLONG = -21011;
// A message went on beyond the size bound while it arrived (the server gave
// no size for it, or a smaller one): the connection was dropped, so the
// server keeps every message.
constexpr int POPSOCKET_MESSAGETOOLARGE = -21012;
// The server gave a message count beyond what a mailbox can hold
// (kMostMailboxMessages): nothing was retrieved, and without QUIT the server
// deletes nothing.
constexpr int POPSOCKET_COUNTTOOLARGE = -21013;
// The LIST reply went on beyond TAsyncPopSocket::kListReplyLimit: the
// connection was dropped, nothing was retrieved.
constexpr int POPSOCKET_LISTTOOLONG = -21014;
// The server refused a message it had counted but not listed (LIST was
// refused): the receive stopped there (GetLastReply holds the answer).
constexpr int POPSOCKET_RETRREFUSED = -21015;
// The whole message went out, its terminating line with it, but the
// connection ended (or stood still for the idle time) before the server
// answered: whether the server took the message is not known.
constexpr int POPSOCKET_SENDUNKNOWN = -21016;

// The bound on one received message unless the mail settings give another:
// far above what mail systems pass (a few tens of megabytes).
constexpr uint64_t kDefaultMailMessageLimit = uint64_t(100) * 1024 * 1024;
// The most messages one receive takes from a mailbox: far above any real
// mailbox (a folder of the mail store holds its whole list in memory). A
// server that counts more is not believed.
constexpr uint64_t kMostMailboxMessages = 1000000;

// Step numbers of OnStatus, OnServerReply and StateEnd.
enum PopStep : int {
    popConnect = 0,
    popUser = 1,
    popPass = 2,
    popAuthorize = 3,
    popRetrieve = 4,
    popQuit = 5,
    popSend = 6,
};

class TMailSink : public TClientSink {
public:
    using TClientSink::TClientSink;
    // A message has arrived whole in the file (without the server's status
    // line; the terminating line is there); nBytes are the bytes written,
    // the terminating line's included, whatever LIST said. Answers the filing result: at least 0 when the
    // message is kept (filed or already held), -1 when it could not be
    // stored, which keeps it on the server.
    virtual int OnMessageReceived(int nMessage, uint64_t nBytes, LPCTSTR lpszFile);
    // The number of messages the receive takes: STAT's count, bounded by
    // what LIST listed.
    virtual void OnMessageCount(int nCount);
    // Asked once the last message is in, before QUIT makes the server's
    // deletions final: FALSE when the mail could not be saved.
    virtual BOOL CommitReceivedMail();
    // Message n is larger than the bound: it is not retrieved and stays on
    // the server. nSize is the size the server gave for it or, when
    // bWhileArriving, what had arrived when the bound was passed (the
    // session then ends with POPSOCKET_MESSAGETOOLARGE).
    virtual void OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving);
    // Asked once logged in, before XTND XMIT: FALSE ends the session with
    // QUIT and nothing is transmitted.
    virtual BOOL BeginTransmission();
};

// What a result code of the POP3 socket means, for the user; empty for
// codes that have no text of their own here. pszReply is the server's last
// answer, for the codes that name it.
CString DescribePopResult(int nResult, const char* pszReply = nullptr);

class TAsyncPopSocket : public TAsyncSocket {
public:
    static constexpr int kReplySize = 1024;
    static constexpr int kBlockSize = 10000;
    // A reply line may be this long (the standard allows 512 octets).
    static constexpr size_t kReplyLineLimit = 4096;
    // The LIST reply: a line of two numbers per message.
    static constexpr size_t kListReplyLimit = 16 * 1024 * 1024;

    TAsyncPopSocket(CWnd* pOwner, TMailSink* pSink);
    ~TAsyncPopSocket() override;

    // Both start the host look-up; 0 or the socket library's error.
    int StartReceive(const CString& strServer, const CString& strUser, const CString& strPassword,
                     BOOL bRemoveFromServer);
    // The socket keeps its own copy of the message: its header text and its
    // prepared body (dot-stuffed, ending CR LF "." CR LF) are transmitted.
    int StartSend(const CString& strServer, const CString& strUser, const CString& strPassword,
                  const CMsgHeader& message);
    int Connect(const CString& strHost);
    // The bound on one received message (kDefaultMailMessageLimit unless
    // set); a larger message stays on the server.
    void SetMessageLimit(uint64_t nLimit) { m_nMessageLimit = nLimit; }

    int SendUser();
    int SendStat();
    int SendList();
    int SendXtndXmit();
    int RetrieveNext();
    int DeleteOrNext();
    // QUIT when logged in, else POPSOCKET_NOTAUTHORIZED.
    int Disconnect();
    // StateEnd(5, 0) first; then QUIT. Its reply is waited for by no one:
    // it closes the connection when it comes, and the socket window may go
    // at once (a deleted socket closes the connection itself).
    int Quit();
    // Ends the session now, without waiting for anything: with QUIT unless
    // messages were marked for deletion since the received mail was last
    // saved and bMailSaved does not say it is saved now (then the server,
    // which deletes only at QUIT, keeps them). The socket tells its owner
    // nothing more.
    void LetGo(BOOL bMailSaved);
    // Messages were marked for deletion (DELE) that no commit has saved yet.
    BOOL HasUnsavedDeletions() const { return m_bUnsavedDeletions; }
    // The server's last reply line.
    const CString& GetLastReply() const { return m_strReply; }
    // Seconds in which nothing moves after which the session ends as a
    // broken one (0: never); from the network settings. A byte from the
    // server moves, and so, while a message goes out, does a byte the
    // connection takes or the server acknowledges.
    int GetIdleSeconds() const { return m_nIdleSeconds; }

    // Takes the next reply line from what has arrived, receiving while none
    // is whole yet and more is waiting; what follows it stays for the next
    // step. Classified by its first characters. A line longer than
    // kReplyLineLimit fails the read (POPSOCKET_REPLYTOOLONG).
    int ReadReply();
    BOOL IsLoggedIn() const { return m_bLoggedIn; }
    CMsgHeader* GetMessage() const { return m_pMessage.get(); }
    // Body blocks handed to the socket during the last transmission.
    int GetBodyBlocksSent() const { return m_nBodyBlocks; }
    // The server took XTND XMIT and the message went out (a refusal after
    // this is of the message, not of the command).
    BOOL HasTransmitted() const { return m_bTransmitting; }
    // Every byte of the message, its terminating line too, was handed to
    // the connection and the server's answer has not been read: from here
    // on the server may hold the message whatever becomes of the connection.
    BOOL IsAwaitingSendVerdict() const { return m_bHandedOver && m_nArmed == WM_POP_XMITDONE; }
    TMailSink* GetSink() const { return m_pSink; }

    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
    int m_nMode = 0;  // 0 none, 1 receive, 2 send

protected:
    afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGreeting(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUserReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPassReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStatReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRetrReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRetrData(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnXmitReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSendReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnXmitDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQuitReply(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // Readiness off; FALSE when the message is not the step now armed (a
    // stale notification of an earlier step), which is then ignored.
    BOOL TakeStep(UINT nMessage);
    // Arms the step; when bytes of the next reply are already here, the
    // step is told at once (no readiness will come for them).
    int Arm(UINT nMessage, long lEvents);
    int SendCommand(const CString& strLine);
    // One receive into the reader: TRUE when bytes came; FALSE when none
    // wait (m_nReadError 0) or the connection failed (m_nReadError set).
    BOOL Fill(int nMax = kReplySize);
    // Writes what has arrived of the message up to its terminating line:
    // 1 when the message is complete (what follows stays for the next
    // step), 0 while more is to come, -1 when it passed the size bound.
    int TakeMessageBytes();
    // The message being received went on beyond the bound.
    void RefuseArrivingMessage();
    // The size LIST gave for message n; 0 when unknown.
    uint64_t GetListedSize(int nMessage) const;
    // Reports the count and asks for the messages, the last first.
    void BeginRetrieval(uint64_t nCount);
    // The retrieval of this step failed: reported, and the connection goes
    // without QUIT.
    void FailRetrieval(int nError);
    void FinishMessage();
    // Sends body bytes until all are out or the socket is full.
    void PushBody();
    // The whole message was handed over, but no answer will come: the
    // owner hears that the end is not known.
    void EndUnknownSend();
    // Commits what arrived and sends QUIT; the owner hears the end, or with
    // nStopError why the receive stopped before the last message.
    void EndReceive(int nStopError = 0);
    // QUIT sent and its reply armed, the owner told nothing.
    int SendQuit();
    // The server sent nothing for the idle time: the step armed ends as a
    // broken connection would, with WSAETIMEDOUT.
    void EndIdleStep();
    void StartIdleTimer();
    void StopIdleTimer();
    void DropConnection();
    void CloseReceiveFile();

    TMailSink* m_pSink = nullptr;
    BOOL m_bLoggedIn = FALSE;
    BOOL m_bRemoveFromServer = FALSE;
    CReplyReader m_reader{ELineEnd::Lf, kReplyLineLimit};
    CString m_strReply;
    // Why the last read failed: a socket error, WSAECONNRESET when the
    // server closed, or POPSOCKET_REPLYTOOLONG.
    int m_nReadError = 0;
    uint64_t m_nMessageLimit = kDefaultMailMessageLimit;
    // From LIST: the messages it listed and their sizes, by number (only
    // what it listed, so what a count claims sizes nothing).
    std::vector<std::pair<uint32_t, uint64_t>> m_sizes;
    BOOL m_bListStatus = FALSE;  // LIST's status line is taken
    uint64_t m_nMailboxSize = 0;
    uint64_t m_nMessageCount = 0;
    int m_nRemaining = 0;
    UINT m_nArmed = 0;
    // Sending.
    std::unique_ptr<CMsgHeader> m_pMessage;
    std::string m_outgoing;  // header text and body
    size_t m_nSendOffset = 0;
    size_t m_nPending = 0;
    int m_nBodyBlocks = 0;
    BOOL m_bTransmitting = FALSE;
    BOOL m_bHandedOver = FALSE;  // the last byte of the message went to the connection
    // Bytes the server had not acknowledged at the last look: while they go
    // down the upload moves, however long the server takes to read.
    size_t m_nUnacknowledged = 0;
    // Receiving.
    std::unique_ptr<CFile> m_pReceiveFile;
    CString m_strReceivePath;
    uint64_t m_nMessageBytes = 0;  // written of the message being received
    int m_nFilingResult = 0;
    BOOL m_bInData = FALSE;
    BOOL m_bClosing = FALSE;
    // LIST was refused: the count is the server's word alone, and the first
    // message it refuses ends the receive.
    BOOL m_bCountUnlisted = FALSE;
    BOOL m_bUnsavedDeletions = FALSE;
    // Idle time: the setting, whether the timer runs, the last byte's tick.
    int m_nIdleSeconds = 0;
    BOOL m_bIdleTimer = FALSE;
    DWORD m_dwLastActivity = 0;
};
