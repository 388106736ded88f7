// The FTP window's connection to one server: the control connection on port
// 21, the listening socket offered with PORT and the data connection the
// server opens back to it (active mode only). It logs in by itself from the
// greeting, works out the server type, and carries out one command at a time
// for its owner, which hears every result through TFtpClientSink.
#pragma once
#include "net/asyncsock.h"
#include "net/asynctask.h"
#include "net/replyreader.h"
#include "platform/base/file.h"
#include "platform/base/str.h"
#include "resources/messages.h"
#include <memory>
#include <string>

// Command codes: the argument of every notification and the awaited reply.
enum {
    FTP_CONNECT = 0,
    FTP_USER = 1,
    FTP_PASS = 2,
    FTP_ACCT = 3,
    FTP_HELP = 4,
    FTP_SYST = 5,
    FTP_CWD = 6,
    FTP_PWD = 7,
    FTP_LIST = 9,
    FTP_NONE = 11,
    FTP_TYPE = 13,
    FTP_PORT = 14,
    FTP_RETR = 15,
    FTP_MKD = 16,
    FTP_CDUP = 17,
    FTP_STOR = 18,
    FTP_DELE = 19,
    FTP_RNFR = 20,
    FTP_RNTO = 21,
    FTP_RMD = 22,
    FTP_ABOR = 23,
};

// Whether the text can go out as a command's argument: CR, LF or NUL in it
// would end the command early and let the rest reach the server as a
// command of its own.
BOOL IsFtpSendable(const CString& strText);

class TFtpClientSink : public TClientSink {
public:
    using TClientSink::OnError;
    using TClientSink::TClientSink;
    virtual void OnError(int nCommand, const char* pszText) { (void)nCommand, (void)pszText; }
    virtual void OnListData(int nCount) { (void)nCount; }
    virtual void OnReceiveData(const char* pData, long nTransferSize, long nReceived, int nCount)
    {
        (void)pData, (void)nTransferSize, (void)nReceived, (void)nCount;
    }
    virtual void OnSendProgress(const char* pszName, long nTransferSize, long nSent)
    {
        (void)pszName, (void)nTransferSize, (void)nSent;
    }
    virtual void OnTransferAborted() {}
    // The server said a file was sent, but fewer bytes came than it
    // announced; StateEnd reports the retrieval failed next.
    virtual void OnTransferIncomplete(long nReceived, long nAnnounced) { (void)nReceived, (void)nAnnounced; }
    virtual void OnSiteRefused(const char* pszHost) { (void)pszHost; }
    // The connection ended: the server closed it, or the connection did;
    // pszWhy says why in a sentence of its own (empty when the server only
    // closed).
    virtual void OnConnectionEnded(const char* pszHost, const char* pszWhy) { (void)pszHost, (void)pszWhy; }
    virtual void SetStatusText(const char* pszText) { (void)pszText; }
    // The connection is about to delete itself; the owner forgets it.
    virtual void OnClosed() {}
    virtual int IsFileOpen() { return 0; }
    virtual char* GetListBuffer() { return nullptr; }
    virtual int GetListBufferSpace() { return 0; }
};

class TFtpClientSocket : public TAsyncSocket {
public:
    TFtpClientSocket(CWnd* pOwner, TFtpClientSink* pSink);
    ~TFtpClientSocket() override;

    // 0 when the look-up (or, for a dotted address, the connection) has
    // started; else an error code. Log-in data holding CR, LF or NUL is
    // refused here, before anything reaches the server.
    int Connect(const CString& strHost, const CString& strUser, const CString& strPassword, const CString& strAccount,
                const CString& strInitialDirectory, int nServerType);
    int ListDirectory();
    int GetFile(const CString& strRemoteName, const CString& strLocalName);
    int PutFile(const CString& strLocalName);
    // Stores the file at strLocalPath under the name strRemoteName.
    int PutFile(const CString& strRemoteName, const CString& strLocalPath);
    int ChangeDirectory(const CString& strDirectory);
    int ChangeToParent();
    int PrintWorkingDirectory();
    int MakeDirectory(const CString& strDirectory);
    int RemoveDirectory(const CString& strDirectory);
    int DeleteFile(const CString& strName);
    int Rename(const CString& strOldName, const CString& strNewName);
    // Aborts the transfer; bThenAskDirectory sends PWD behind ABOR, whose
    // answer (OnServerReply for PWD) tells that the abort is over.
    int Abort(BOOL bThenAskDirectory = FALSE);
    // Closes every socket, reports OnClosed and deletes the object.
    int Close();
    CString GetHostName() const { return m_strHost; }

    // The largest reply read: far above what a sound server says, low enough
    // that one sending without end is stopped.
    static constexpr size_t kReplyLimit = 1024 * 1024;

    int m_bConnected = 0;
    long m_nTransferSize = 0;
    int m_nPort = 21;
    int m_nCurrentCommand = FTP_NONE;
    int m_nServerType = 0;
    int m_nPendingTransfer = FTP_NONE;
    long m_nByteCount = 0;
    TFtpClientSink* m_pSink = nullptr;
    CString m_strHost, m_strUser, m_strPassword, m_strAccount, m_strInitialDirectory;
    CString m_strPortCommand;
    CString m_strRemoteName;
    CString m_strSecondName;
    CString m_strLocalPath;  // the file an upload reads
    CFile m_localFile;
    SOCKET m_hListenSocket = INVALID_SOCKET;
    SOCKET m_hDataSocket = INVALID_SOCKET;
    int m_bMkdSupported = 0, m_bRmdSupported = 0, m_bRnfrSupported = 0, m_bDeleSupported = 0;
    int m_bAskSyst = 0;
    int m_nListCompletions = 0, m_nRetrieveCompletions = 0;

protected:
    afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnControlEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAcceptEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // Each returns FALSE when the connection has closed (the object goes
    // when its outermost handler returns).
    BOOL ReadReplies();
    BOOL HandleReply(const std::string& reply, int nClass);
    BOOL Fail(int nCommand, const char* pszText, int nResult = -1);
    BOOL SendCommand(int nCommand, const char* pszVerb, const CString& strArgument = CString(),
                     BOOL bHasArgument = FALSE);
    BOOL StartTransfer(int nTransfer);
    BOOL AfterLogInStep();
    void DetectFromHelp(const std::string& text);
    void DetectFromSyst(const std::string& text);
    BOOL PrepareDataPort();
    void CloseListenSocket();
    void CloseDataConnection();
    BOOL EndTransferEvent(int nTransfer);
    int ReceiveOnce();
    void SendUpload();
    void StartConnection();
    // The connection is made: the server's greeting is awaited, at most the
    // idle timeout of the network settings.
    void AwaitGreeting();
    void StartGreetingTimer();
    void StopGreetingWait();
    // Ends the connection with the reason told.
    void EndConnection(const CString& strWhy);
    // Closes every socket; then tells the end with its reason (when one is
    // given), reports OnClosed and deletes the object.
    void Finish(const CString* pWhy);
    CString HostText(const char* pszFormat) const;

    std::unique_ptr<char[]> m_pDataBuffer;
    CReplyReader m_reader;  // received control text not yet handled
    BOOL m_bControlBusy = FALSE;
    BOOL m_bDataBusy = FALSE;
    BOOL m_bClosing = FALSE;
    int m_nHandlerDepth = 0;
    // Seconds the greeting may take; set while it is awaited.
    int m_nGreetingSeconds = 0;
    BOOL m_bGreetingTimer = FALSE;
    // Where a refused data connection came from, while the server's own is
    // still awaited.
    CString m_strRefusedAddress;
    // PWD was sent behind ABOR: every reply up to its answer is the abort's.
    BOOL m_bDirectoryAfterAbort = FALSE;
    // A UNIX server is asked for the entries its plain listing hides (their
    // names begin with a dot) until it refuses the option; and whether the
    // listing under way asked for them.
    BOOL m_bListHidden = TRUE;
    BOOL m_bListingHidden = FALSE;
    class CHandlerScope;
};
