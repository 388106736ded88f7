// Browser FTP retrieval: anonymous FTP in active mode. The control
// conversation is a state machine over the reply classes; a listing goes to
// the listing page, a file to the sink its type chooses.
#pragma once
#include "browser/httpcatch.h"

#include <string>

// Readiness of the data connection (accept, read, close).
constexpr UINT WM_FTPDATA_EVENT = 0xC5C;

// Server families, told apart by the HELP and SYST replies; the listing page
// reads the lines of a listing by them.
enum : LONG {
    FTPSERVER_NONE = 0,
    FTPSERVER_NCSA = 6,
    FTPSERVER_UNIX = 10,
    FTPSERVER_MULTINET = 11,
    FTPSERVER_VMS = 12,
    FTPSERVER_PC = 13,
    FTPSERVER_WINNT = 14,
    FTPSERVER_WINNT_L8 = 16,
    FTPSERVER_PC_L8 = 17,
};
LONG GetFtpServerType();
void SetFtpServerType(LONG nType);
// The family a HELP reply names; bNeedsSyst is set when SYST must tell.
LONG FtpServerTypeFromHelp(const char* pszReply, BOOL& bNeedsSyst);
// The family a SYST (or CWD) reply names; nCurrent when it names none.
LONG FtpServerTypeFromSyst(const char* pszReply, LONG nCurrent);

// The first complete reply of the bytes, framed as RFC 959 frames replies
// (one line "xyz text", or "xyz-" lines up to the line that begins "xyz ");
// lines before it that begin with no code are passed over. Returns its class
// (1 to 5) with the bytes it took and its text, or 0 when no reply is
// complete yet.
int TakeFtpReply(const char* pData, int nLength, int& nUsed, CString& strReply);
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
    // Held control text beyond this without a complete reply ends the
    // retrieval.
    static constexpr int kMaxReplyBytes = 0x7FFF;

    explicit TAsyncFtpSocket(TBrowserCatch* pOwner);
    ~TAsyncFtpSocket() override;

    void OnConnected() override;
    int GetState() const { return m_nState; }
    BOOL IsDirectoryMode() const { return m_bDirectoryMode; }

protected:
    afx_msg LRESULT OnControlEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    void ReadReplies();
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
    CString RemotePath() const;

    std::string m_held;  // control bytes not yet taken as a reply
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

    const URL& GetRequest() const { return m_url; }

private:
    void DropSocket();

    TAsyncFtpSocket* m_pSocket = nullptr;
    URL m_url;
};
