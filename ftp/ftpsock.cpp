#include "ftp/ftpsock.h"
#include "common/url.h"
#include "core/contentfilter.h"
#include "net/ftpreply.h"
#include "net/netsettings.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "resources/messages.h"
#include <algorithm>
#include <cstring>

namespace {

// Data moves in large blocks: one system call per block each way, and one
// progress report.
constexpr int kDataBufferSize = 256 * 1024;
constexpr int kUploadBlock = kDataBufferSize;
// An upload turn ends after this many bytes even while the socket takes
// more, so the user's input and the painting get their turn; a posted write
// event goes on.
constexpr long kUploadTurn = 16L * kUploadBlock;
// After a data connection from elsewhere was refused, how long the server's
// own is still awaited.
constexpr UINT kDataWaitMs = 5000;
bool IsSendable(const CString& s) { return IsFtpSendable(s); }

const char kLineBreakRefused[] = "A name holding a line break cannot be sent to the server.";
// The longest greeting wait a timer can count, in seconds (a day).
constexpr int kLongestGreetingWait = 24 * 60 * 60;

}  // namespace

BOOL IsFtpSendable(const CString& strText)
{
    const char* p = strText;
    const size_t n = size_t(strText.GetLength());
    return std::memchr(p, '\r', n) == nullptr && std::memchr(p, '\n', n) == nullptr && std::strlen(p) == n;
}

// Marks a running handler: a Close inside it (also from a report the owner
// acts on) closes at once but deletes the object only when the outermost
// handler is done with it.
class TFtpClientSocket::CHandlerScope {
public:
    explicit CHandlerScope(TFtpClientSocket* p) : m_p(p) { ++m_p->m_nHandlerDepth; }
    ~CHandlerScope()
    {
        if (--m_p->m_nHandlerDepth == 0 && m_p->m_bClosing)
            delete m_p;
    }
    CHandlerScope(const CHandlerScope&) = delete;
    CHandlerScope& operator=(const CHandlerScope&) = delete;

private:
    TFtpClientSocket* m_p;
};

BEGIN_MESSAGE_MAP(TFtpClientSocket, TAsyncSocket)
    ON_WM_TIMER()
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
    ON_MESSAGE(WM_FTP_CONTROLEVENT, OnControlEvent)
    ON_MESSAGE(WM_FTP_DATAEVENT, OnDataEvent)
    ON_MESSAGE(WM_FTP_ACCEPTEVENT, OnAcceptEvent)
END_MESSAGE_MAP()

TFtpClientSocket::TFtpClientSocket(CWnd* pOwner, TFtpClientSink* pSink)
    : TAsyncSocket(pOwner),
      m_pSink(pSink),
      m_pDataBuffer(new char[kDataBufferSize]),
      m_reader(ELineEnd::Lf, CReplyReader::kDefaultLineLimit, kReplyLimit)
{}

TFtpClientSocket::~TFtpClientSocket()
{
    if (m_hListenSocket != INVALID_SOCKET)
        closesocket(m_hListenSocket);
    if (m_hDataSocket != INVALID_SOCKET)
        closesocket(m_hDataSocket);
    if (m_localFile.IsOpen())
        m_localFile.Abort();
}

CString TFtpClientSocket::HostText(const char* pszFormat) const
{
    CString s;
    s.Format(pszFormat, (const char*)m_strHost);
    return s;
}

int TFtpClientSocket::Connect(const CString& strHost, const CString& strUser, const CString& strPassword,
                              const CString& strAccount, const CString& strInitialDirectory, int nServerType)
{
    m_strHost = strHost;
    m_strUser = strUser;
    m_strPassword = strPassword;
    m_strAccount = strAccount;
    m_strInitialDirectory = strInitialDirectory;
    m_nServerType = nServerType;
    m_nCurrentCommand = FTP_CONNECT;
    m_nListCompletions = m_nRetrieveCompletions = 0;
    m_reader.Clear();
    m_pSink->OnStatus(FTP_CONNECT);
    if (!IsSendable(strHost) || !IsSendable(strUser) || !IsSendable(strPassword) || !IsSendable(strAccount) ||
        !IsSendable(strInitialDirectory)) {
        m_pSink->SetStatusText(HostText("Could not connect to %s"));
        return WSAEINVAL;
    }

    m_pSink->SetStatusText(HostText("Looking for %s"));
    if (const int nError = StartConnect(m_strHost, m_nPort)) {
        m_pSink->SetStatusText(m_hSocket == INVALID_SOCKET ? CString("Socket Error") : HostText("Could not find %s"));
        return nError;
    }
    return 0;
}

LRESULT TFtpClientSocket::OnHostResolved(WPARAM wParam, LPARAM lParam)
{
    CHandlerScope scope(this);
    const int nResult = TakeHostLookup(wParam, lParam);
    if (nResult == kLookupStale)
        return 0;
    if (nResult != 0) {
        m_pSink->SetStatusText(HostText("Could not find %s"));
        return 0;
    }
    StartConnection();
    return 0;
}

void TFtpClientSocket::StartConnection()
{
    // The filter judges the directory as the user reads it.
    const CString strDirectory = FromUtf8OrCodePage(m_strInitialDirectory.view());
    CString strAddress = "ftp://" + m_strHost;
    if (!strDirectory.IsEmpty() && strDirectory[0] != '/')
        strAddress += "/";
    strAddress += strDirectory;
    URL url(strAddress, URL());
    if (ContentFilter().IsURLCensored(url, DWORD(m_peerAddr.sin_addr.s_addr)) == 1) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
        m_pSink->OnSiteRefused(m_strHost);
        return;
    }
    const int nError = ConnectPeer(WM_FTP_CONTROLEVENT, FD_CONNECT | FD_CLOSE);
    if (nError == WSAEISCONN)
        AwaitGreeting();
    else if (nError != 0)
        m_pSink->SetStatusText(HostText("Could not connect to %s"));
}

void TFtpClientSocket::AwaitGreeting()
{
    if (m_nCurrentCommand != FTP_CONNECT || m_bClosing)
        return;
    // The host was found and has answered: what is awaited now is the
    // server's first reply.
    m_pSink->SetStatusText(HostText("Connected to %s, waiting for the server's greeting..."));
    m_nGreetingSeconds = std::min(GetIdleTimeoutSeconds(), kLongestGreetingWait);
    StartGreetingTimer();
}

void TFtpClientSocket::StartGreetingTimer()
{
    // The whole greeting has the time, however slowly its bytes come.
    if (m_nGreetingSeconds > 0)
        m_bGreetingTimer = SetTimer(kFtpGreetingTimer, UINT(m_nGreetingSeconds) * 1000) != 0;
}

void TFtpClientSocket::StopGreetingWait()
{
    if (!m_bGreetingTimer)
        return;
    m_bGreetingTimer = FALSE;
    if (m_hWnd)
        KillTimer(kFtpGreetingTimer);
}

void TFtpClientSocket::EndConnection(const CString& strWhy) { Finish(&strWhy); }

LRESULT TFtpClientSocket::OnControlEvent(WPARAM wParam, LPARAM lParam)
{
    // A handler already running (it pumps messages in a blocking call) is not
    // entered again; the event waits its turn instead of being lost.
    if (m_bControlBusy) {
        PostMessage(WM_FTP_CONTROLEVENT, wParam, lParam);
        return 0;
    }
    CHandlerScope scope(this);
    const int nError = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
        if (nError != 0 && nError != WSAEISCONN) {
            m_pSink->SetStatusText(HostText("Could not connect to %s"));
            Close();
            return 0;
        }
        WSAAsyncSelect(m_hSocket, m_hWnd, WM_FTP_CONTROLEVENT, FD_READ | FD_CLOSE);
        AwaitGreeting();
        break;
    case FD_READ:
        m_bControlBusy = TRUE;
        ReadReplies();
        m_bControlBusy = FALSE;
        break;
    case FD_CLOSE:
        // A last reply sent before the close (421 and the like) is still handled.
        m_bControlBusy = TRUE;
        ReadReplies();
        m_bControlBusy = FALSE;
        if (!m_bClosing)
            EndConnection(CString());
        break;
    default: break;
    }
    return 0;
}

BOOL TFtpClientSocket::ReadReplies()
{
    // Each read's replies are handled before the next read, so what is held
    // stays within the reader's bounds.
    for (BOOL bMore = TRUE; bMore && !m_bClosing;) {
        bMore = m_reader.Receive(m_hSocket) > 0;
        std::string reply;
        for (;;) {
            const int nClass = TakeFtpReply(m_reader, reply);
            if (nClass == 0)
                break;
            if (nClass < 0) {
                // A server that says more than any reply holds is not heard
                // further: the connection ends, and says why.
                CString strWhy;
                if (nClass == replyLineTooLong)
                    strWhy.Format("A line of the server's reply went on beyond %d KB, more than any reply line has, "
                                  "so the reply was not read further.",
                                  int(CReplyReader::kDefaultLineLimit / 1024));
                else
                    strWhy.Format("The server's reply went on beyond %d KB, more than any reply has, so it was not "
                                  "read further.",
                                  int(kReplyLimit / 1024));
                EndConnection(strWhy);
                return FALSE;
            }
            if (m_bConnected && IsFtpClosingReply(reply)) {
                // Whatever was asked last, the server is going: that is what
                // the user is told, in the server's words.
                EndConnection(FormatFtpClosingReply(reply.c_str()));
                return FALSE;
            }
            HandleReply(reply, nClass);
            if (m_bClosing)
                return FALSE;
        }
    }
    return !m_bClosing;
}

BOOL TFtpClientSocket::Fail(int nCommand, const char* pszText, int nResult)
{
    m_pSink->OnError(nCommand, pszText);
    m_pSink->StateEnd(nCommand, nResult);
    return TRUE;
}

BOOL TFtpClientSocket::SendCommand(int nCommand, const char* pszVerb, const CString& strArgument, BOOL bHasArgument)
{
    CString strLine = pszVerb;
    if (bHasArgument) {
        if (!IsSendable(strArgument))
            return Fail(nCommand, kLineBreakRefused);
        strLine += " ";
        strLine += strArgument;
    }
    m_nCurrentCommand = nCommand;
    SendLine(strLine);
    return TRUE;
}

BOOL TFtpClientSocket::AfterLogInStep()
{
    if (!m_strInitialDirectory.IsEmpty()) {
        m_pSink->OnStatus(FTP_CWD);
        return SendCommand(FTP_CWD, "CWD", m_strInitialDirectory, TRUE);
    }
    m_pSink->OnStatus(FTP_PWD);
    return SendCommand(FTP_PWD, "PWD");
}

void TFtpClientSocket::DetectFromHelp(const std::string& text)
{
    m_bMkdSupported = text.find("MKD") != std::string::npos;
    m_bRmdSupported = text.find("RMD") != std::string::npos;
    m_bRnfrSupported = text.find("RNFR") != std::string::npos;
    m_bDeleSupported = text.find("DELE") != std::string::npos;
    if (m_nServerType != FTPSERVER_NONE)
        return;
    BOOL bNeedsSyst = FALSE;
    const LONG nType = FtpServerTypeFromHelp(text.c_str(), bNeedsSyst);
    // This window has no NCSA listing form: such a server stays unknown and
    // its listings are read as UNIX ones.
    if (nType != FTPSERVER_NCSA)
        m_nServerType = int(nType);
    if (bNeedsSyst)
        m_bAskSyst = 1;
}

void TFtpClientSocket::DetectFromSyst(const std::string& text)
{
    m_nServerType = int(FtpServerTypeFromSyst(text.c_str(), m_nServerType));
}

BOOL TFtpClientSocket::HandleReply(const std::string& reply, int nClass)
{
    TFtpClientSink* pSink = m_pSink;
    const char* text = reply.c_str();
    const int cmd = m_nCurrentCommand;
    auto close = [this] {
        Close();
        return FALSE;
    };
    // The commands whose refusal is only reported: the connection goes on.
    auto simple = [&](int nSuccess) {
        if (nClass == 2) {
            pSink->StateEnd(cmd, nSuccess);
            return TRUE;
        }
        if (nClass >= 6)
            return close();
        return Fail(cmd, text);
    };
    switch (cmd) {
    case FTP_CONNECT:
        StopGreetingWait();
        if (nClass == 1) {
            // "120 ready in a while": the 220 follows, and has the time anew.
            StartGreetingTimer();
            return TRUE;
        }
        if (nClass == 2) {
            pSink->StateEnd(FTP_CONNECT, 2);
            m_bConnected = 1;
            pSink->OnStatus(FTP_USER);
            return SendCommand(FTP_USER, "USER", m_strUser, TRUE);
        }
        if (nClass <= 5)
            Fail(FTP_CONNECT, HostText("Unable to connect to %s"), nClass);
        return close();
    case FTP_USER:
    case FTP_PASS:
    case FTP_ACCT: {
        if (nClass == 2) {
            pSink->StateEnd(cmd, 2);
            pSink->OnStatus(FTP_HELP);
            return SendCommand(FTP_HELP, "HELP");
        }
        if (nClass == 3 && cmd != FTP_ACCT) {
            pSink->StateEnd(cmd, 3);
            pSink->OnStatus(cmd + 1);
            return cmd == FTP_USER ? SendCommand(FTP_PASS, "PASS", m_strPassword, TRUE)
                                   : SendCommand(FTP_ACCT, "ACCT", m_strAccount, TRUE);
        }
        if (nClass == 4 || nClass == 5)
            Fail(cmd, HostText(cmd == FTP_USER   ? "Unable to log on to %s"
                               : cmd == FTP_PASS ? "Invalid password for %s"
                                                 : "Invalid account for %s"));
        return close();
    }
    case FTP_HELP:
        if (nClass == 1 || nClass >= 6)
            return close();
        if (nClass == 2) {
            pSink->StateEnd(FTP_HELP, 2);
            DetectFromHelp(reply);
        } else {
            // A server without HELP still gets its type asked and the log-in
            // goes on; it only offers none of the optional commands.
            pSink->StateEnd(FTP_HELP, -1);
            m_bMkdSupported = m_bRmdSupported = m_bRnfrSupported = m_bDeleSupported = 0;
            if (m_nServerType == FTPSERVER_NONE) {
                m_nServerType = FTPSERVER_UNIX;
                m_bAskSyst = 1;
            }
        }
        if (m_bAskSyst) {
            pSink->OnStatus(FTP_SYST);
            return SendCommand(FTP_SYST, "SYST");
        }
        return AfterLogInStep();
    case FTP_SYST:
        if (nClass == 2) {
            pSink->StateEnd(FTP_SYST, 2);
            if (m_bAskSyst)
                DetectFromSyst(reply);
            return AfterLogInStep();
        }
        if (nClass == 5)
            return AfterLogInStep();
        if (nClass == 3 || nClass == 4)
            Fail(FTP_SYST, text);
        return close();
    case FTP_CWD:
    case FTP_MKD:
    case FTP_CDUP:
    case FTP_DELE:
    case FTP_RNTO:
    case FTP_RMD: return simple(0);
    case FTP_PWD:
        if (nClass == 2) {
            pSink->OnServerReply(FTP_PWD, text);
            return TRUE;
        }
        if (nClass >= 6)
            return close();
        Fail(FTP_PWD, text);
        return nClass == 1 || nClass == 3 ? close() : TRUE;
    case FTP_RNFR:
        if (nClass == 3)
            return SendCommand(FTP_RNTO, "RNTO", m_strSecondName, TRUE);
        if (nClass >= 6)
            return close();
        return Fail(FTP_RNFR, text);
    case FTP_TYPE:
        if (nClass == 2) {
            pSink->StateEnd(FTP_TYPE, 2);
            pSink->OnStatus(FTP_PORT);
            m_nCurrentCommand = FTP_PORT;
            SendLine(m_strPortCommand);
            return TRUE;
        }
        if (nClass >= 3 && nClass <= 5) {
            Fail(FTP_TYPE, text);
            return close();
        }
        return TRUE;
    case FTP_PORT:
        if (nClass == 2)
            return StartTransfer(m_nPendingTransfer);
        if (nClass >= 3 && nClass <= 5) {
            Fail(FTP_PORT, text);
            return close();
        }
        CloseDataConnection();
        return TRUE;
    case FTP_LIST:
    case FTP_RETR:
        if (nClass == 1) {
            m_nTransferSize = GetFtpTransferSize(reply);
            return TRUE;
        }
        if (nClass == 2)
            return EndTransferEvent(cmd);
        if (nClass >= 3 && nClass <= 5) {
            // The server refused: no data connection will come.
            CloseDataConnection();
            CloseListenSocket();
            if (cmd == FTP_LIST && m_bListingHidden && nClass == 5) {
                // A server that takes no option: the plain listing, now and
                // from now on.
                m_bListHidden = FALSE;
                return StartTransfer(FTP_LIST);
            }
            if (cmd == FTP_LIST)
                return Fail(FTP_LIST, text);
            // The refusal's words, for the owner to tell why the file did
            // not come; then the end of the transfer.
            pSink->OnServerReply(FTP_RETR, text);
            pSink->StateEnd(FTP_RETR, -1);
        }
        return TRUE;
    case FTP_STOR:
        if (nClass == 2) {
            pSink->StateEnd(FTP_STOR, 0);
        } else if (nClass >= 3 && nClass <= 5) {
            CloseDataConnection();
            CloseListenSocket();
            // As for RETR: why the file was not taken, then the end.
            pSink->OnServerReply(FTP_STOR, text);
            pSink->StateEnd(FTP_STOR, -1);
        }
        return TRUE;
    case FTP_ABOR:
        // Only PWD answers 257 here: the transfer and ABOR have answered.
        if (m_bDirectoryAfterAbort && nClass == 2 && reply.compare(0, 3, "257") == 0) {
            m_bDirectoryAfterAbort = FALSE;
            m_nCurrentCommand = FTP_PWD;
            pSink->OnServerReply(FTP_PWD, text);
            return TRUE;
        }
        pSink->OnTransferAborted();
        return TRUE;
    default: return TRUE;
    }
}

BOOL TFtpClientSocket::PrepareDataPort()
{
    CloseListenSocket();
    m_hListenSocket = OpenFtpDataListener(m_hSocket, 5, m_strPortCommand);
    if (m_hListenSocket == INVALID_SOCKET)
        return FALSE;
    WSAAsyncSelect(m_hListenSocket, m_hWnd, WM_FTP_ACCEPTEVENT, FD_ACCEPT);
    return TRUE;
}

void TFtpClientSocket::CloseListenSocket()
{
    if (!m_strRefusedAddress.IsEmpty()) {
        KillTimer(kFtpDataWaitTimer);
        m_strRefusedAddress.Empty();
    }
    if (m_hListenSocket == INVALID_SOCKET)
        return;
    WSAAsyncSelect(m_hListenSocket, m_hWnd, 0, 0);
    closesocket(m_hListenSocket);
    m_hListenSocket = INVALID_SOCKET;
}

void TFtpClientSocket::CloseDataConnection()
{
    if (m_hDataSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hDataSocket, m_hWnd, 0, 0);
        winsock::shutdown(m_hDataSocket, SHUT_WR);
        closesocket(m_hDataSocket);
        m_hDataSocket = INVALID_SOCKET;
    }
    if (m_localFile.IsOpen())
        m_localFile.Abort();
}

// Sets up a transfer: a data port, TYPE, then PORT from the TYPE reply, and
// the transfer itself from the PORT reply.
BOOL TFtpClientSocket::StartTransfer(int nTransfer)
{
    if (m_nCurrentCommand == FTP_PORT) {
        m_nCurrentCommand = nTransfer;
        if (nTransfer == FTP_LIST) {
            m_pSink->OnStatus(FTP_LIST);
            // A copy or a delete of a tree must see all of it: a UNIX
            // server's plain listing leaves out the names beginning with a dot.
            m_bListingHidden = m_bListHidden && m_nServerType == FTPSERVER_UNIX;
            return m_bListingHidden ? SendCommand(FTP_LIST, "LIST", "-a", TRUE) : SendCommand(FTP_LIST, "LIST");
        }
        if (nTransfer == FTP_RETR) {
            m_pSink->OnStatus(FTP_RETR);
            if (m_pSink->IsFileOpen())
                return SendCommand(FTP_RETR, "RETR", m_strRemoteName, TRUE);
            Abort();
            return TRUE;
        }
        m_pSink->OnStatus(FTP_STOR);
        return SendCommand(FTP_STOR, "STOR", m_strSecondName, TRUE);
    }
    if (!PrepareDataPort()) {
        if (m_localFile.IsOpen())
            m_localFile.Abort();
        return Fail(nTransfer, "Socket Error");
    }
    m_nByteCount = 0;
    m_nTransferSize = 0;
    m_nListCompletions = m_nRetrieveCompletions = 0;
    m_nPendingTransfer = nTransfer;
    m_nCurrentCommand = FTP_TYPE;
    SendLine(nTransfer == FTP_LIST ? "TYPE A" : "TYPE I");
    return TRUE;
}

int TFtpClientSocket::ListDirectory()
{
    if (!m_bConnected)
        return -1;
    m_pSink->OnStatus(FTP_TYPE);
    StartTransfer(FTP_LIST);
    return 0;
}

int TFtpClientSocket::GetFile(const CString& strRemoteName, const CString&)
{
    if (!m_bConnected)
        return 0;
    if (!IsSendable(strRemoteName)) {
        Fail(FTP_RETR, kLineBreakRefused);
        return 0;
    }
    m_strRemoteName = strRemoteName;
    StartTransfer(FTP_RETR);
    return 0;
}

int TFtpClientSocket::PutFile(const CString& strLocalName) { return PutFile(strLocalName, strLocalName); }

int TFtpClientSocket::PutFile(const CString& strRemoteName, const CString& strLocalPath)
{
    if (!m_bConnected)
        return 0;
    if (!IsSendable(strRemoteName)) {
        Fail(FTP_STOR, kLineBreakRefused);
        return 0;
    }
    m_strSecondName = strRemoteName;
    m_strLocalPath = strLocalPath;
    // The file is opened before anything goes to the server: one that cannot
    // be read leaves no empty file there, and no ABOR crosses the command
    // the window sends next.
    if (m_localFile.IsOpen())
        m_localFile.Abort();
    CFileException error;
    if (!m_localFile.Open(m_strLocalPath, CFile::modeRead | CFile::shareExclusive, &error)) {
        CString strText;
        // Only a sharing violation means another program holds the file;
        // a file this user may not read, or no file at all (a directory, a
        // pipe), is simply one that cannot be opened.
        strText.Format(error.m_cause == CFileException::sharingViolation ? "%s is already open by another application."
                                                                         : "Error opening %s",
                       (const char*)FromUtf8OrCodePage(m_strSecondName.view()));
        Fail(FTP_STOR, strText);
        return 0;
    }
    StartTransfer(FTP_STOR);
    return 0;
}

int TFtpClientSocket::ChangeDirectory(const CString& strDirectory)
{
    if (!m_bConnected)
        return -1;
    m_pSink->OnStatus(FTP_CWD);
    SendCommand(FTP_CWD, "CWD", strDirectory, TRUE);
    return 0;
}

int TFtpClientSocket::ChangeToParent()
{
    if (!m_bConnected)
        return -1;
    m_pSink->OnStatus(FTP_CDUP);
    SendCommand(FTP_CDUP, "CDUP");
    return 0;
}

int TFtpClientSocket::PrintWorkingDirectory()
{
    if (!m_bConnected)
        return -1;
    m_pSink->OnStatus(FTP_PWD);
    SendCommand(FTP_PWD, "PWD");
    return 0;
}

int TFtpClientSocket::MakeDirectory(const CString& strDirectory)
{
    if (!m_bConnected)
        return -1;
    SendCommand(FTP_MKD, "MKD", strDirectory, TRUE);
    return 0;
}

int TFtpClientSocket::RemoveDirectory(const CString& strDirectory)
{
    if (!m_bConnected)
        return -1;
    SendCommand(FTP_RMD, "RMD", strDirectory, TRUE);
    return 0;
}

int TFtpClientSocket::DeleteFile(const CString& strName)
{
    if (!m_bConnected)
        return -1;
    m_pSink->OnStatus(FTP_DELE);
    SendCommand(FTP_DELE, "DELE", strName, TRUE);
    return 0;
}

int TFtpClientSocket::Rename(const CString& strOldName, const CString& strNewName)
{
    if (!m_bConnected)
        return -1;
    // Both names are checked first: RNFR must not go out when RNTO cannot.
    if (!IsSendable(strNewName)) {
        Fail(FTP_RNFR, kLineBreakRefused);
        return 0;
    }
    m_strSecondName = strNewName;
    SendCommand(FTP_RNFR, "RNFR", strOldName, TRUE);
    return 0;
}

int TFtpClientSocket::Abort(BOOL bThenAskDirectory)
{
    if (!m_bConnected)
        return 0;
    CloseDataConnection();
    CloseListenSocket();
    m_nCurrentCommand = FTP_ABOR;
    SendLine("ABOR");
    m_bDirectoryAfterAbort = bThenAskDirectory;
    if (bThenAskDirectory)
        SendLine("PWD");
    return 0;
}

int TFtpClientSocket::Close()
{
    Finish(nullptr);
    return 0;
}

void TFtpClientSocket::Finish(const CString* pWhy)
{
    if (m_bClosing)
        return;
    m_bClosing = TRUE;
    StopGreetingWait();
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    CloseListenSocket();
    CloseDataConnection();
    DiscardWindowMessages(this);
    // The connection is closed before its end is told: the server has seen
    // it end while the user reads that it did.
    if (pWhy)
        m_pSink->OnConnectionEnded(m_strHost, *pWhy);
    m_pSink->OnClosed();
    if (m_nHandlerDepth == 0)
        delete this;
}

LRESULT TFtpClientSocket::OnAcceptEvent(WPARAM, LPARAM lParam)
{
    if (WSAGETSELECTEVENT(lParam) != FD_ACCEPT || m_hListenSocket == INVALID_SOCKET || m_bClosing)
        return 0;
    CHandlerScope scope(this);
    sockaddr_in from{};
    int len = sizeof from;
    const SOCKET hData = winsock::accept(m_hListenSocket, reinterpret_cast<sockaddr*>(&from), &len);
    if (hData == INVALID_SOCKET)
        return 0;
    // Only the server may connect. Anyone else who finds the port is turned
    // away; the server's own connection, which normally follows at once, is
    // awaited a little longer, and then the transfer ends and says why.
    if (from.sin_addr.s_addr != m_peerAddr.sin_addr.s_addr) {
        closesocket(hData);
        m_strRefusedAddress = winsock::inet_ntoa(from.sin_addr);
        SetTimer(kFtpDataWaitTimer, kDataWaitMs);
        return 0;
    }
    CloseListenSocket();
    m_hDataSocket = hData;
    WSAAsyncSelect(m_hDataSocket, m_hWnd, WM_FTP_DATAEVENT, FD_READ | FD_WRITE | FD_CLOSE);
    WSAAsyncSelect(m_hSocket, m_hWnd, WM_FTP_CONTROLEVENT, FD_READ | FD_CLOSE);
    if (m_nPendingTransfer == FTP_STOR && m_localFile.IsOpen()) {
        m_nTransferSize = long(m_localFile.GetLength());
        m_pSink->OnStatus(FTP_STOR);
        // The new socket can take data now; later blocks follow FD_WRITE.
        m_bDataBusy = TRUE;
        SendUpload();
        m_bDataBusy = FALSE;
    }
    return 0;
}

void TFtpClientSocket::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kFtpGreetingTimer) {
        StopGreetingWait();
        if (m_bClosing || m_nCurrentCommand != FTP_CONNECT)
            return;
        CHandlerScope scope(this);
        CString strWhy;
        strWhy.Format("The server did not finish its greeting within %d seconds.", m_nGreetingSeconds);
        EndConnection(strWhy);
        return;
    }
    if (nIDEvent != kFtpDataWaitTimer) {
        TAsyncSocket::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kFtpDataWaitTimer);
    // Still nothing but the refused connection: the server's will not come.
    if (m_bClosing || m_strRefusedAddress.IsEmpty() || m_hListenSocket == INVALID_SOCKET ||
        m_hDataSocket != INVALID_SOCKET)
        return;
    CHandlerScope scope(this);
    CString strText;
    strText.Format("A data connection from %s was refused: only the server may open it. The transfer was stopped.",
                   (const char*)m_strRefusedAddress);
    const int nTransfer = m_nPendingTransfer;
    // ABOR's replies then end the operation as Stop's do.
    Abort();
    m_pSink->OnError(nTransfer, strText);
}

int TFtpClientSocket::ReceiveOnce()
{
    char* pTarget = m_pDataBuffer.get();
    int nSpace = kDataBufferSize;
    const BOOL bList = m_nPendingTransfer == FTP_LIST;
    if (bList) {
        char* pList = m_pSink->GetListBuffer();
        const int nListSpace = m_pSink->GetListBufferSpace();
        if (pList && nListSpace > 0) {
            pTarget = pList;
            nSpace = nListSpace;
        }
    }
    const int n = winsock::recv(m_hDataSocket, pTarget, nSpace, 0);
    if (n <= 0)
        return n;
    m_nByteCount += n;
    if (bList && pTarget != m_pDataBuffer.get())
        m_pSink->OnListData(n);
    else if (m_nPendingTransfer == FTP_RETR)
        m_pSink->OnReceiveData(pTarget, m_nTransferSize, m_nByteCount, n);
    return n;
}

void TFtpClientSocket::SendUpload()
{
    for (long nTurn = 0; !m_bClosing && m_localFile.IsOpen() && m_hDataSocket != INVALID_SOCKET;) {
        if (nTurn >= kUploadTurn) {
            PostMessage(WM_FTP_DATAEVENT, WPARAM(m_hDataSocket), WSAMAKESELECTREPLY(FD_WRITE, 0));
            return;
        }
        const UINT nRead = m_localFile.Read(m_pDataBuffer.get(), kUploadBlock);
        if (nRead == 0) {
            CloseDataConnection();
            return;
        }
        const int nSent = winsock::send(m_hDataSocket, m_pDataBuffer.get(), int(nRead), 0);
        const int nTaken = nSent == SOCKET_ERROR ? 0 : nSent;
        if (UINT(nTaken) < nRead)
            m_localFile.Seek(-LONG(nRead - UINT(nTaken)), CFile::current);
        m_nByteCount += nTaken;
        nTurn += nTaken;
        if (nTaken > 0)
            m_pSink->OnSendProgress(m_strSecondName, m_nTransferSize, m_nByteCount);
        if (UINT(nTaken) < nRead)
            return;  // the next FD_WRITE goes on
    }
}

BOOL TFtpClientSocket::EndTransferEvent(int nTransfer)
{
    int& nCount = nTransfer == FTP_LIST ? m_nListCompletions : m_nRetrieveCompletions;
    if (++nCount < 2)
        return TRUE;
    nCount = 0;
    // A file is whole only with every byte the server announced for it.
    if (nTransfer == FTP_RETR && m_nTransferSize > 0 && m_nByteCount < m_nTransferSize) {
        m_pSink->OnTransferIncomplete(m_nByteCount, m_nTransferSize);
        m_pSink->StateEnd(FTP_RETR, -1);
        return TRUE;
    }
    m_pSink->StateEnd(nTransfer, 0);
    return TRUE;
}

LRESULT TFtpClientSocket::OnDataEvent(WPARAM wParam, LPARAM lParam)
{
    if (m_bDataBusy) {
        PostMessage(WM_FTP_DATAEVENT, wParam, lParam);
        return 0;
    }
    if (m_hDataSocket == INVALID_SOCKET || m_bClosing)
        return 0;
    CHandlerScope scope(this);
    m_bDataBusy = TRUE;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        if (WSAGETSELECTERROR(lParam) == 0)
            ReceiveOnce();
        break;
    case FD_WRITE:
        if (m_nPendingTransfer == FTP_STOR && WSAGETSELECTERROR(lParam) == 0)
            SendUpload();
        break;
    case FD_CLOSE: {
        // The data connection is read to its end before it is closed.
        while (!m_bClosing && m_hDataSocket != INVALID_SOCKET && ReceiveOnce() > 0)
            ;
        CloseDataConnection();
        if (m_nPendingTransfer == FTP_LIST || m_nPendingTransfer == FTP_RETR) {
            const int nTransfer = m_nPendingTransfer;
            // Only the transfer still awaiting its end counts the close.
            if (m_nCurrentCommand == nTransfer)
                EndTransferEvent(nTransfer);
        }
        break;
    }
    default: break;
    }
    m_bDataBusy = FALSE;
    return 0;
}
