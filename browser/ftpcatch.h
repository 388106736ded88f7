// Browser FTP retrieval: anonymous FTP in active mode. The control
// conversation is a state machine over the reply classes; a listing goes to
// the listing page, a file to the sink its type chooses.
#pragma once
#include "browser/httpcatch.h"
#include "net/ftpreply.h"
#include "net/replyreader.h"
#include "resources/messages.h"

#include <string>

// The control state a reply of the class leads to.
int NextFtpState(int nState, int nClass);

// What is sent as the anonymous password.
extern const char* const kFtpAnonymousPassword;

class TAsyncFtpSocket : public TAsyncUrlSocket {
public:
    enum {
        StateConnected = 0,
        StateUser = 1,
        StatePass = 2,
        StateAcct = 3,
        StateLoggedIn = 4,
        StateHelp = 5,
        StateSyst = 6,
        StateCwd = 7,
        StateType = 8,
        StatePort = 9,
        StateTransfer = 10,
        StateFailed = 11,
        StateFinished = 12,
    };
    // A control reply (or line) longer than this ends the retrieval.
    static constexpr int kMaxReplyBytes = 0x7FFF;

    explicit TAsyncFtpSocket(TBrowserCatch* pOwner);
    ~TAsyncFtpSocket() override;

    void OnConnected() override;
    int GetState() const { return m_nState; }

protected:
    afx_msg LRESULT OnControlEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // One read and the replies it completes; FALSE when nothing came.
    BOOL ReadReplies();
    void OnReply(int nClass, const CString& strReply);
    void EnterState(int nState, int nPrevious, int nClass, const CString& strReply);
    void SendCommand(const CString& strCommand);
    BOOL OpenDataPort(CString& strCommand);
    void CloseDataSockets();
    void ReadData();
    void OnDataClosed();
    void CheckFinished();
    // Ends the retrieval as a failed command, with the server's words.
    void EndWithReply(const CString& strReply);
    void EndWithReason(const CString& strReason);
    // Ends the retrieval as failed, with the text the user is told.
    void EndWithText(const CString& strText);
    CString RemotePath() const;

    CReplyReader m_reader;  // control bytes not yet taken as a reply
    int m_nState = StateConnected;
    SOCKET m_hListen = INVALID_SOCKET;
    SOCKET m_hData = INVALID_SOCKET;
    BOOL m_bNeedsSyst = FALSE;
    BOOL m_bSystSent = FALSE;
    BOOL m_bDirectoryMode = FALSE;
    BOOL m_bDataClosed = FALSE;
    BOOL m_bTransferDone = FALSE;  // the final reply to LIST or RETR came
    BOOL m_bControlClosed = FALSE;
    // Where a refused data connection came from, while the server's own is
    // still awaited.
    CString m_strRefusedAddress;
};

class TBrowserFtpCatch : public TBrowserCatch {
public:
    TBrowserFtpCatch();
    ~TBrowserFtpCatch() override;

    BOOL Execute() override { return Poll(); }
    BOOL Poll();
    BOOL Cancel() override;
    void OnStatus(int nStep) override;
    void StateEnd(int nOperation, int nError) override;
    BOOL Start(const URL& url) override;
    // A listing page is bounded as every page is.
    void Process(int nCount) override { ProcessWithinPageLimit(nCount, m_url); }

private:
    void DropSocket() override;

    TAsyncFtpSocket* m_pSocket = nullptr;
    URL m_url;
};
