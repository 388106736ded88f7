/*
 * Runs an anonymous FTP retrieval as a conversation driven by window messages. TBrowserFtpCatch
 * checks the address, chooses the sink and hands the request to its TAsyncFtpSocket; from there a
 * control reply goes through NextFtpState to EnterState, which sends the next command. The data
 * come over a second connection, which the server opens to a listening socket here, and go into
 * the catcher's sink. Success needs the final reply and the close of the data connection, in
 * either order, and CheckFinished waits for both. m_bBusy keeps the handlers from running inside
 * one another, and m_bDeleteLater puts off deletion until a handler is done.
 */
#include "browser/ftpcatch.h"

#include "browser/ftplisting.h"
#include "browser/htmldocument.h"
#include "common/trace.h"
#include "core/helperdata.h"
#include "resources/messages.h"
#include "resources/strings.h"

#include <cstring>
#include <string_view>

const char* const kFtpAnonymousPassword = "anonymous@";

namespace {
constexpr long kDataEvents = FD_READ | FD_CLOSE;
// After a data connection from elsewhere was refused, how long the server's
// own is still awaited.
constexpr UINT kDataWaitMs = 5000;

}  // namespace

// The state tells which command awaits its reply, so a row lists what may follow that command.
// After USER (state 1) a 331 gives kNext[1][2] = 2, where PASS is sent, while a 230 gives
// kNext[1][1] = 4, logged in without a password. A state that leads to itself means "keep
// waiting"; 11 and 12 end the conversation.
int NextFtpState(int nState, int nClass)
{
    // Rows: the state; columns: reply classes 1 to 5. A refused HELP (class
    // 5 in state 4) goes on to SYST like a HELP that names no family.
    static const int kNext[13][5] = {
        {0, 1, 0, 12, 12},    {1, 4, 2, 12, 12},    {2, 4, 3, 12, 12},    {3, 4, 12, 12, 12}, {4, 5, 12, 12, 5},
        {5, 6, 12, 12, 6},    {6, 7, 12, 12, 11},   {7, 8, 12, 12, 11},   {8, 9, 12, 12, 11}, {10, 10, 12, 12, 11},
        {10, 12, 12, 12, 11}, {11, 12, 12, 12, 12}, {12, 12, 12, 12, 12},
    };
    // Out of range values leave the state as it was, which EnterState takes as nothing to do.
    if (nState < 0 || nState > 12 || nClass < 1 || nClass > 5)
        return nState;
    return kNext[nState][nClass - 1];
}

// ---------------------------------------------------------------------------
// TAsyncFtpSocket

BEGIN_MESSAGE_MAP(TAsyncFtpSocket, TAsyncUrlSocket)
    ON_WM_TIMER()
    ON_MESSAGE(WM_URLSOCKET_EVENT, OnControlEvent)
    ON_MESSAGE(WM_FTPDATA_EVENT, OnDataEvent)
END_MESSAGE_MAP()

TAsyncFtpSocket::TAsyncFtpSocket(TBrowserCatch* pOwner)
    : TAsyncUrlSocket(pOwner), m_reader(ELineEnd::Lf, kMaxReplyBytes, kMaxReplyBytes)
{
    m_nDefaultPort = 21;
    // The server type is shared by the whole process, so a new conversation first clears what an
    // earlier one found.
    SetFtpServerType(FTPSERVER_NONE);
}

TAsyncFtpSocket::~TAsyncFtpSocket() { CloseDataSockets(); }

void TAsyncFtpSocket::OnConnected()
{
    // A final "/" alone decides between LIST and RETR; TBrowserFtpCatch::Start adds it when it
    // chooses the listing page.
    m_bDirectoryMode =
        m_request.m_path.GetLength() > 0 && m_request.m_path.GetText()[m_request.m_path.GetLength() - 1] == '/';
    m_reader.Clear();
}

CString TAsyncFtpSocket::RemotePath() const
{
    // Commands carry the plain name, so a copy is decoded ("/my%20dir/" becomes "/my dir/") and
    // m_request keeps its escapes.
    URL decoded = m_request;
    decoded.DecodePath();
    return CString(decoded.m_path.GetText());
}

void TAsyncFtpSocket::SendCommand(const CString& strCommand)
{
    // ReportError(0, 0) means success here, so a failed send without an error code is given one.
    if (SendLine(strCommand) < 0)
        ReportError(0, WSAGetLastError() ? WSAGetLastError() : WSAENOTCONN);
}

LRESULT TAsyncFtpSocket::OnControlEvent(WPARAM wParam, LPARAM lParam)
{
    const WORD wEvent = WSAGETSELECTEVENT(lParam);
    // Errors and the connection itself are handled as for every retrieval.
    if (WSAGETSELECTERROR(lParam) != 0 || wEvent == FD_CONNECT)
        return OnSocketEvent(wParam, lParam);
    // Messages can still be queued for a socket that has since been replaced, hence the comparison
    // with the current handle.
    if (m_bBusy || SOCKET(wParam) != m_hSocket)
        return 0;
    m_bBusy = TRUE;
    if (wEvent == FD_READ) {
        ReadReplies();
    } else if (wEvent == FD_CLOSE) {
        // What the server said before it closed is taken first.
        while (m_bActive && !m_bControlClosed && ReadReplies())
            ;
        // Without the final reply the retrieval has failed; with it the
        // listing or file may still be arriving.
        m_bControlClosed = TRUE;
        CheckFinished();
    }
    m_bBusy = FALSE;
    // The object may be asked to go while its own handler is on the stack; it is deleted only
    // here, and no member may be touched afterwards.
    if (m_bDeleteLater)
        delete this;
    return 0;
}

BOOL TAsyncFtpSocket::ReadReplies()
{
    // The result says whether bytes arrived, not whether a reply was complete; the loop in
    // OnControlEvent drains a closed connection by it.
    if (!m_bActive || !m_pCatch)
        return FALSE;
    // A failed receive is ignored: the state stays.
    const BOOL bReceived = m_reader.Receive(m_hSocket, 4096) > 0;
    for (;;) {
        // One read can complete several replies, and handling one may end the retrieval, so this
        // is tested again before the next is taken.
        if (!m_bActive || m_bDeleteLater)
            return bReceived;
        std::string reply;
        const int nClass = TakeFtpReply(m_reader, reply);
        if (nClass == 0)
            break;
        // A negative class means that the reply outgrew the reader's limit; no later reply could
        // be told apart reliably, so the retrieval ends.
        if (nClass < 0) {
            CloseDataSockets();
            ReportError(0, WSAEMSGSIZE);
            return bReceived;
        }
        // Replies of a class above 5 are no answer of this conversation.
        if (nClass <= 5)
            OnReply(nClass, CString(std::move(reply)));
    }
    return bReceived;
}

void TAsyncFtpSocket::OnReply(int nClass, const CString& strReply)
{
    TraceFormat("TAsyncFtpSocket::ParseReply() returns %d\r\n%s\r\n", nClass, strReply.c_str());
    if (m_pCatch)
        m_pCatch->OnServerReply(0, strReply);
    if (IsFtpClosingReply(strReply.view()) && !m_bTransferDone) {
        // Whatever was asked last, the server is going: the user is told
        // so, in its words, and nothing more is sent to it.
        m_nState = StateFinished;
        EndWithText(FormatFtpConnectionEnded(CString(m_request.m_host.GetText()), FormatFtpClosingReply(strReply)));
        return;
    }
    const int nPrevious = m_nState;
    EnterState(NextFtpState(nPrevious, nClass), nPrevious, nClass, strReply);
}

void TAsyncFtpSocket::EnterState(int nState, int nPrevious, int nClass, const CString& strReply)
{
    // Stored before the switch, because some cases below move the state on again when they skip a
    // step.
    m_nState = nState;
    if (nState == nPrevious)
        return;  // a preliminary reply, or one after the end
    switch (nState) {
    case StateUser: SendCommand("USER anonymous"); break;
    case StatePass: SendCommand(CString("PASS ") + kFtpAnonymousPassword); break;
    case StateAcct: SendCommand("ACCT none"); break;
    case StateLoggedIn:
        if (m_bDirectoryMode) {
            SendCommand("HELP");
        } else {
            SendCommand("TYPE I");
            m_nState = StateCwd;
        }
        break;
    case StateHelp:
        // A server that refuses HELP is taken for a UNIX one until the reply to SYST says
        // otherwise.
        if (nClass == 5) {
            m_bNeedsSyst = TRUE;
            SetFtpServerType(FTPSERVER_UNIX);
        } else {
            SetFtpServerType(FtpServerTypeFromHelp(strReply, m_bNeedsSyst));
        }
        // Without SYST the state is moved on by hand to StateSyst, where the reply to CWD is
        // awaited. Otherwise that reply would be taken for the one to SYST and CWD would be sent
        // twice.
        if (m_bNeedsSyst) {
            m_bSystSent = TRUE;
            SendCommand("SYST");
        } else {
            m_nState = StateSyst;
            SendCommand("CWD " + RemotePath());
        }
        break;
    case StateSyst:
        if (m_bSystSent)
            SetFtpServerType(FtpServerTypeFromSyst(strReply, GetFtpServerType()));
        SendCommand("CWD " + RemotePath());
        break;
    case StateCwd:
        // The reply to CWD is searched for the server family too, with the type found so far
        // passed along.
        SetFtpServerType(FtpServerTypeFromSyst(strReply, GetFtpServerType()));
        SendCommand("TYPE A");
        break;
    case StateType: {
        CString strPort;
        // The port must be listening before the command that names it is sent, as the server may
        // connect as soon as it has read LIST or RETR.
        if (OpenDataPort(strPort)) {
            SendCommand(strPort);
        } else {
            m_nState = StateFinished;
            const int nError = WSAGetLastError();
            ReportError(0, nError ? nError : WSAEADDRNOTAVAIL);
        }
        break;
    }
    case StatePort: SendCommand(m_bDirectoryMode ? CString("LIST") : "RETR " + RemotePath()); break;
    case StateTransfer: break;  // the data connection is taken when it comes
    case StateFailed:
        // QUIT goes out first because EndWithReply makes the retrieval inactive, after which
        // replies are no longer read.
        SendCommand("QUIT");
        EndWithReply(strReply);
        break;
    case StateFinished:
        // Only a 2xx that follows StateTransfer is a success; other ways into this state end the
        // retrieval with the server's words, unless it has ended already.
        if (nPrevious == StateTransfer && nClass == 2) {
            // The file or listing counts only now, and once its data
            // connection has closed.
            m_bTransferDone = TRUE;
            CheckFinished();
        } else if (m_bActive) {
            EndWithReply(strReply);
        }
        break;
    default: break;
    }
}

BOOL TAsyncFtpSocket::OpenDataPort(CString& strCommand)
{
    CloseDataSockets();
    // Clears an older error, so that the caller reports one that belongs to this attempt or falls
    // back to WSAEADDRNOTAVAIL.
    WSASetLastError(0);
    m_hListen = OpenFtpDataListener(m_hSocket, 1, strCommand);
    if (m_hListen == INVALID_SOCKET)
        return FALSE;
    WSAAsyncSelect(m_hListen, m_hWnd, WM_FTPDATA_EVENT, FD_ACCEPT);
    return TRUE;
}

void TAsyncFtpSocket::CloseDataSockets()
{
    // A non-empty address means that the wait timer is running; the two are set and cleared
    // together.
    if (!m_strRefusedAddress.IsEmpty()) {
        if (m_hWnd)
            KillTimer(kFtpCatchDataWaitTimer);
        m_strRefusedAddress.Empty();
    }
    for (SOCKET* p : {&m_hListen, &m_hData}) {
        if (*p == INVALID_SOCKET)
            continue;
        // Notifications are cancelled before the handle is closed. Resetting the handle below
        // makes a second call harmless and lets OnDataEvent pass over messages already queued.
        if (m_hWnd)
            WSAAsyncSelect(*p, m_hWnd, 0, 0);
        closesocket(*p);
        *p = INVALID_SOCKET;
    }
}

LRESULT TAsyncFtpSocket::OnDataEvent(WPARAM wParam, LPARAM lParam)
{
    if (m_bBusy || !m_bActive)
        return 0;
    const SOCKET hSocket = SOCKET(wParam);
    const WORD wEvent = WSAGETSELECTEVENT(lParam);
    const int nError = WSAGETSELECTERROR(lParam);
    m_bBusy = TRUE;
    if (hSocket == m_hListen && hSocket != INVALID_SOCKET && wEvent == FD_ACCEPT && nError == 0) {
        sockaddr_in from{};
        int nLength = sizeof from;
        const SOCKET hData = winsock::accept(m_hListen, reinterpret_cast<sockaddr*>(&from), &nLength);
        if (hData != INVALID_SOCKET) {
            // Only the server may connect. Anyone else who finds the port is
            // turned away; the server's own connection, which normally
            // follows at once, is awaited a little longer, and then the
            // retrieval ends and says why.
            if (from.sin_addr.s_addr != m_peerAddr.sin_addr.s_addr) {
                // The listening socket stays open, and SetTimer with the same id starts the wait
                // afresh if another stranger connects.
                TraceFormat("TAsyncFtpSocket: data connection from another host refused\r\n");
                closesocket(hData);
                m_strRefusedAddress = winsock::inet_ntoa(from.sin_addr);
                SetTimer(kFtpCatchDataWaitTimer, kDataWaitMs);
            } else {
                if (!m_strRefusedAddress.IsEmpty()) {
                    KillTimer(kFtpCatchDataWaitTimer);
                    m_strRefusedAddress.Empty();
                }
                // One data connection is all a retrieval needs, so the port is closed as soon as
                // the server is on it.
                WSAAsyncSelect(m_hListen, m_hWnd, 0, 0);
                closesocket(m_hListen);
                m_hListen = INVALID_SOCKET;
                m_hData = hData;
                // An accepted socket inherits the listener's message selection, which was for
                // FD_ACCEPT; it needs its own for reading and closing.
                WSAAsyncSelect(m_hData, m_hWnd, WM_FTPDATA_EVENT, kDataEvents);
            }
        }
    } else if (hSocket == m_hData && hSocket != INVALID_SOCKET) {
        if (nError != 0) {
            CloseDataSockets();
            ReportError(0, nError);
        } else if (wEvent == FD_READ) {
            ReadData();
        } else if (wEvent == FD_CLOSE) {
            OnDataClosed();
        }
    }
    m_bBusy = FALSE;
    if (m_bDeleteLater)
        delete this;
    return 0;
}

void TAsyncFtpSocket::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kFtpCatchDataWaitTimer) {
        TAsyncUrlSocket::OnTimer(nIDEvent);
        return;
    }
    if (m_bBusy)
        return;  // the timer comes again
    // A window timer repeats, so it is stopped by hand. The test below covers a connection that
    // came, or a retrieval that ended, in the meantime.
    KillTimer(kFtpCatchDataWaitTimer);
    if (m_strRefusedAddress.IsEmpty() || m_hListen == INVALID_SOCKET || m_hData != INVALID_SOCKET || !m_bActive)
        return;
    CString strReason;
    strReason.Format("A data connection from %s was refused: only the server may open it.",
                     (const char*)m_strRefusedAddress);
    m_strRefusedAddress.Empty();
    // Marked busy like the event handlers, so that a deletion asked for while ending waits until
    // the last lines here.
    m_bBusy = TRUE;
    m_nState = StateFinished;
    SendCommand("QUIT");
    EndWithReason(strReason);
    m_bBusy = FALSE;
    if (m_bDeleteLater)
        delete this;
}

void TAsyncFtpSocket::ReadData()
{
    // Takes one buffer at most. Winsock posts FD_READ again after a recv if more is waiting, so no
    // loop is needed while the connection is open.
    if (!m_bActive || !m_pCatch || m_hData == INVALID_SOCKET)
        return;
    const int nSpace = m_pCatch->GetBufferSpace();
    if (nSpace <= 0)
        return;
    const int n = winsock::recv(m_hData, reinterpret_cast<char*>(m_pCatch->GetBuffer()), nSpace, 0);
    if (n > 0) {
        m_nBytesRead += DWORD(n);
        m_pCatch->Process(n);
    } else if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        // Saved first, since closing the sockets may overwrite the last error.
        const int nError = WSAGetLastError();
        CloseDataSockets();
        ReportError(0, nError);
    }
}

void TAsyncFtpSocket::OnDataClosed()
{
    // What the server sent before it closed is read to the end.
    while (m_bActive && m_pCatch && !m_bDeleteLater && m_hData != INVALID_SOCKET) {
        // ReadData returns nothing, so an unchanged byte count is the sign that the connection is
        // drained or has failed.
        const DWORD nBefore = m_nBytesRead;
        ReadData();
        if (m_nBytesRead == nBefore)
            break;
    }
    CloseDataSockets();
    m_bDataClosed = TRUE;
    CheckFinished();
}

void TAsyncFtpSocket::CheckFinished()
{
    if (!m_bActive)
        return;
    // If the 226 comes first, m_bTransferDone is set and nothing happens until the data connection
    // closes; if the data end first, the reply completes the pair. A control connection lost after
    // the final reply does no harm, but one lost before it fails the retrieval.
    if (m_bTransferDone && m_bDataClosed) {
        ReportError(0, 0);
    } else if (m_bControlClosed && !m_bTransferDone) {
        CloseDataSockets();
        ReportError(0, WSAECONNRESET);
    }
}

void TAsyncFtpSocket::EndWithReply(const CString& strReply) { EndWithReason(GetFtpReplyReason(strReply)); }

void TAsyncFtpSocket::EndWithReason(const CString& strReason)
{
    CString strText;
    strText.Format(IDS_RETRIEVE_FAILED, strReason.c_str());
    EndWithText(strText);
}

void TAsyncFtpSocket::EndWithText(const CString& strText)
{
    if (!m_pCatch || !m_bActive)
        return;
    CloseDataSockets();
    // Cleared before the catcher is told, so that a second ending started from there returns at
    // the test above.
    m_bActive = FALSE;
    // Catcher and document are fetched before StateEnd, so the calls after it do not depend on
    // what the ending does to m_pCatch.
    TBrowserCatch* pCatch = m_pCatch;
    CHtmlDocument* pDocument = pCatch->GetDocument();
    pCatch->StateEnd(0, 1);
    pCatch->OnStatusText(strText);
    if ((pCatch->m_dwFlags & CATCH_TOPLEVEL) && pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT)) {
        CString strCaption;
        strCaption.LoadString(IDS_RETRIEVE_ERROR_CAPTION);
        pCatch->SetErrorBox(strText, strCaption);
    }
}

// ---------------------------------------------------------------------------
// TBrowserFtpCatch

TBrowserFtpCatch::TBrowserFtpCatch()
{
    m_pSocket = new TAsyncFtpSocket(this);
    m_pSocket->InstallBlockingHook();
}

TBrowserFtpCatch::~TBrowserFtpCatch() { DropSocket(); }

void TBrowserFtpCatch::DropSocket()
{
    // The member is cleared first, so a call that comes back into the catcher finds no socket and
    // a second drop does nothing.
    if (TAsyncFtpSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Detach();
        pSocket->Abort();
    }
}

BOOL TBrowserFtpCatch::Cancel()
{
    if (TAsyncFtpSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Abort();
    }
    return FALSE;
}

BOOL TBrowserFtpCatch::Start(const URL& url)
{
    OnStatusText("Retrieving Ftp document...");
    m_url = url;
    m_nState = CATCH_RUNNING;
    // A line break in a name never reaches a command.
    if (!url.IsSendable() || url.m_nScheme != SCHEME_FTP) {
        TraceFormat("TBrowserFtpCatch::Start: refused %s\n", url.GetText().c_str());
        DropSocket();
        m_nState = CATCH_FINISHED;
        return TRUE;
    }
    CHtmlDocument* pDocument = GetDocument();
    if (!pDocument) {
        pDocument = GetBrowserDocument(url);
        if (!pDocument) {
            DropSocket();
            m_nState = CATCH_FINISHED;
            return TRUE;
        }
        BindDocument(pDocument);
    }
    if (!m_pSink) {
        const std::string_view path(m_url.m_path.GetText(), size_t(m_url.m_path.GetLength()));
        // The part after the last "/" decides: "/pub/readme.txt" has the extension "txt" and gets
        // the sink for it, while "/pub/linux" and "/pub/v1.2/" have no dot there and are read as
        // directories.
        const std::string_view last = path.substr(path.find_last_of('/') + 1);
        if (last.find('.') != std::string_view::npos) {
            const CString strExtension(last.substr(last.find_last_of('.') + 1));
            if (CParser* pSink = CreateParser(m_url, DocumentTypes().FindByExtension(strExtension)))
                SetSink(pSink);
        } else {
            // The path view points into the old text, so the new path is built in a string of its
            // own and the view is not used after the assignment.
            if (path.empty() || path.back() != '/')
                m_url.m_path = CSharedString((std::string(path) + "/").c_str());
            SetSink(new CFtpParser(pDocument, m_url));
        }
    }
    // The sink can still be missing here, when no parser could be made for the file's type.
    if (pDocument && m_pSink && m_pSocket && m_nState != CATCH_FINISHED)
        m_pSocket->Retrieve(m_url);
    else {
        DropSocket();
        m_nState = CATCH_FINISHED;
    }
    return TRUE;
}

void TBrowserFtpCatch::OnStatus(int) { BeginSinkOnce(); }

void TBrowserFtpCatch::StateEnd(int, int nError)
{
    EndRetrieval("TBrowserFtpCatch", nError, "Retrieving FTP directory succeeded");
}

BOOL TBrowserFtpCatch::Poll()
{
    // The socket is dropped only once the state says finished, and before FinishEnded completes
    // the retrieval.
    if (m_nState != CATCH_FINISHED)
        return FALSE;
    DropSocket();
    FinishEnded();
    return TRUE;
}
