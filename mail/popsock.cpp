#include "mail/popsock.h"
#include "core/sharedstring.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {
constexpr long kReadEvents = FD_READ | FD_CLOSE;
constexpr char kTerminator[] = "\r\n.\r\n";

// The first number of the text and what follows it.
LONG ParseNumber(const char*& p)
{
    while (*p == ' ')
        ++p;
    LONG n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < 100000000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}
}  // namespace

int TMailSink::OnMessageReceived(int, int, LPCTSTR) { return 0; }
void TMailSink::OnMessageCount(int) {}
BOOL TMailSink::CommitReceivedMail() { return TRUE; }

BEGIN_MESSAGE_MAP(TAsyncPopSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
    ON_MESSAGE(WM_POP_CANCEL, OnCancel)
    ON_MESSAGE(WM_POP_GREETING, OnGreeting)
    ON_MESSAGE(WM_POP_USERREPLY, OnUserReply)
    ON_MESSAGE(WM_POP_PASSREPLY, OnPassReply)
    ON_MESSAGE(WM_POP_STATREPLY, OnStatReply)
    ON_MESSAGE(WM_POP_RETRREPLY, OnRetrReply)
    ON_MESSAGE(WM_POP_RETRDATA, OnRetrData)
    ON_MESSAGE(WM_POP_DELEREPLY, OnDeleReply)
    ON_MESSAGE(WM_POP_XMITREPLY, OnXmitReply)
    ON_MESSAGE(WM_POP_SENDREADY, OnSendReady)
    ON_MESSAGE(WM_POP_XMITDONE, OnXmitDone)
END_MESSAGE_MAP()

TAsyncPopSocket::TAsyncPopSocket(CWnd* pOwner, TMailSink* pSink)
    : TAsyncSocket(pOwner), m_pSink(pSink), m_pBuffer(new char[kBlockSize])
{}

TAsyncPopSocket::~TAsyncPopSocket()
{
    // The owner deleting the socket hears nothing more from it.
    m_bClosing = TRUE;
    Disconnect();
    CloseReceiveFile();
}

int TAsyncPopSocket::StartReceive(const CString& strServer, const CString& strUser, const CString& strPassword,
                                  BOOL bRemoveFromServer)
{
    m_strServer = strServer;
    m_strUser = strUser;
    m_strPassword = strPassword;
    m_bRemoveFromServer = bRemoveFromServer;
    m_nMode = 1;
    return Connect(strServer);
}

int TAsyncPopSocket::StartSend(const CString& strServer, const CString& strUser, const CString& strPassword,
                               const CMsgHeader& message)
{
    m_strServer = strServer;
    m_strUser = strUser;
    m_strPassword = strPassword;
    m_pMessage = std::make_unique<CMsgHeader>();
    m_pMessage->Clone(message);
    m_nMode = 2;
    return Connect(strServer);
}

int TAsyncPopSocket::Connect(const CString& strHost)
{
    m_pSink->OnStatus(popConnect);
    std::memset(&m_peerAddr, 0, sizeof m_peerAddr);
    m_peerAddr.sin_family = AF_INET;
    m_peerAddr.sin_port = htons(110);
    m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
    if (m_hSocket == INVALID_SOCKET)
        return WSAGetLastError();
    m_hLookup = WSAAsyncGetHostByName(m_hWnd, WM_SOCKET_HOSTRESOLVED, strHost, m_pBuffer.get(), kReplySize);
    return m_hLookup ? 0 : WSAGetLastError();
}

LRESULT TAsyncPopSocket::OnHostResolved(WPARAM, LPARAM lParam)
{
    m_hLookup = nullptr;
    const hostent* pEntry = reinterpret_cast<const hostent*>(m_pBuffer.get());
    if (WSAGETASYNCERROR(lParam) != 0 || pEntry->h_length != 4 || !pEntry->h_addr_list || !pEntry->h_addr_list[0]) {
        m_strReply.Format("%s",
                          GetWinsockErrorName(WSAGETASYNCERROR(lParam) ? WSAGETASYNCERROR(lParam) : WSAHOST_NOT_FOUND));
        m_pSink->OnServerReply(popConnect, m_strReply);
        return 0;
    }
    std::memcpy(&m_peerAddr.sin_addr, pEntry->h_addr_list[0], 4);
    if (!g_bCoreStack) {
        u_long on = 1;
        ioctlsocket(m_hSocket, FIONBIO, &on);
    }
    int nResult = winsock::connect(m_hSocket, reinterpret_cast<sockaddr*>(&m_peerAddr), sizeof m_peerAddr);
    int nError = nResult == 0 ? 0 : WSAGetLastError();
    Arm(WM_POP_GREETING, kReadEvents);
    if (nError == WSAEISCONN) {
        m_pSink->StateEnd(popConnect, 0);
    } else if (nError != 0 && nError != WSAEWOULDBLOCK) {
        m_strReply = GetWinsockErrorName(nError);
        m_pSink->OnServerReply(popConnect, m_strReply);
    }
    return 0;
}

LRESULT TAsyncPopSocket::OnCancel(WPARAM, LPARAM)
{
    TakeStep(m_nArmed);
    return 0;
}

BOOL TAsyncPopSocket::TakeStep(UINT nMessage)
{
    if (nMessage != m_nArmed || nMessage == 0)
        return FALSE;
    m_nArmed = 0;
    if (m_hSocket != INVALID_SOCKET)
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    return TRUE;
}

int TAsyncPopSocket::Arm(UINT nMessage, long lEvents)
{
    m_nArmed = nMessage;
    if (WSAAsyncSelect(m_hSocket, m_hWnd, nMessage, lEvents) != 0)
        return WSAGetLastError();
    if ((lEvents & FD_READ) && !m_pending.empty())
        PostMessage(nMessage, WPARAM(m_hSocket), WSAMAKESELECTREPLY(FD_READ, 0));
    return 0;
}

int TAsyncPopSocket::SendCommand(const CString& strLine)
{
    CString strOut = strLine + "\r\n";
    int n = winsock::send(m_hSocket, strOut, strOut.GetLength(), 0);
    return n == strOut.GetLength() ? 0 : (n == SOCKET_ERROR ? WSAGetLastError() : WSAENOBUFS);
}

int TAsyncPopSocket::ReadReply()
{
    // A step reads what has arrived; QUIT's blocking read waits for the line.
    for (;;) {
        size_t eol = m_pending.find("\r\n");
        if (eol == std::string::npos && m_pending.size() >= size_t(kReplySize))
            eol = size_t(kReplySize);  // an overlong line is taken in pieces
        if (eol != std::string::npos) {
            m_strReply = CString(m_pending.data(), int(eol));
            m_pending.erase(0, std::min(m_pending.size(), eol + (eol < m_pending.size() ? 2 : 0)));
            // The status word counts wherever it stands in the line: some
            // servers put a tag before it; "+OK" wins over "-ERR".
            const CSharedString reply(m_strReply);
            if (reply.Contains("+OK"))
                return POP_REPLY_OK;
            if (reply.Contains("-ERR"))
                return POP_REPLY_ERR;
            return POP_REPLY_OTHER;
        }
        int n = winsock::recv(m_hSocket, m_pBuffer.get(), kReplySize, 0);
        if (n > 0) {
            m_pending.append(m_pBuffer.get(), size_t(n));
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return POP_REPLY_INCOMPLETE;
        return POP_REPLY_FAILED;
    }
}

LRESULT TAsyncPopSocket::OnGreeting(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_GREETING))
        return 0;
    int nReply = WSAGETSELECTERROR(lParam) ? POP_REPLY_FAILED : ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_GREETING, kReadEvents);
        return 0;
    }
    if (nReply != POP_REPLY_OK) {
        if (WSAGETSELECTERROR(lParam))
            m_strReply = GetWinsockErrorName(WSAGETSELECTERROR(lParam));
        m_pSink->OnServerReply(popConnect, m_strReply);
        return 0;
    }
    m_bConnected = TRUE;
    m_pSink->StateEnd(popConnect, 0);
    SendUser();
    return 0;
}

int TAsyncPopSocket::SendUser()
{
    m_pSink->OnStatus(popUser);
    if (!m_bConnected) {
        m_pSink->OnServerReply(popUser, m_strReply);
        return POPSOCKET_NOTCONNECTED;
    }
    if (int nError = SendCommand("USER " + m_strUser))
        return nError;
    return Arm(WM_POP_USERREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnUserReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_USERREPLY))
        return 0;
    if (int nError = WSAGETSELECTERROR(lParam)) {
        m_pSink->StateEnd(popUser, nError);
        return 0;
    }
    int nReply = ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_USERREPLY, kReadEvents);
    } else if (nReply == POP_REPLY_OK) {
        m_pSink->StateEnd(popUser, 0);
        m_pSink->OnStatus(popPass);
        if (SendCommand("PASS " + m_strPassword) == 0)
            Arm(WM_POP_PASSREPLY, kReadEvents);
    } else {
        m_pSink->OnServerReply(popUser, m_strReply);
    }
    return 0;
}

LRESULT TAsyncPopSocket::OnPassReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_PASSREPLY))
        return 0;
    if (int nError = WSAGETSELECTERROR(lParam)) {
        m_pSink->StateEnd(popPass, nError);
        return 0;
    }
    int nReply = ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_PASSREPLY, kReadEvents);
    } else if (nReply == POP_REPLY_OK) {
        m_bLoggedIn = TRUE;
        m_pSink->StateEnd(popPass, 0);
        if (m_nMode == 1) {
            m_pSink->OnStatus(popRetrieve);
            SendStat();
        } else if (m_nMode == 2) {
            m_pSink->OnStatus(popSend);
            SendXtndXmit();
        }
    } else {
        m_pSink->OnServerReply(popPass, m_strReply);
    }
    return 0;
}

int TAsyncPopSocket::SendStat()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    if (int nError = SendCommand("STAT "))
        return nError;
    return Arm(WM_POP_STATREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnStatReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_STATREPLY))
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    int nReply = nError ? POP_REPLY_FAILED : ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_STATREPLY, kReadEvents);
        return 0;
    }
    if (nReply != POP_REPLY_OK) {
        // Reported like every other step; the session still ends with QUIT
        // so the window returns to idle and later checks go on.
        if (nReply == POP_REPLY_FAILED) {
            m_pSink->StateEnd(popRetrieve, nError ? nError : WSAECONNRESET);
            DropConnection();
            return 0;
        }
        m_pSink->OnServerReply(popRetrieve, m_strReply);
        m_pSink->OnStatus(popQuit);
        EndReceive();
        return 0;
    }
    // "+OK count size": the count first, then the mailbox size.
    int nLength = 0;
    const int nAt = CSharedString(m_strReply).Index("+OK", nLength);
    const char* p = static_cast<const char*>(m_strReply) + std::max(nAt, 0) + nLength;
    m_nMessageCount = ParseNumber(p);
    m_nMailboxSize = ParseNumber(p);
    m_pSink->OnMessageCount(int(m_nMessageCount));
    if (m_nMode == 1) {
        m_nRemaining = int(m_nMessageCount);
        RetrieveNext();
    }
    return 0;
}

int TAsyncPopSocket::RetrieveNext()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    if (m_nRemaining <= 0) {
        m_pSink->StateEnd(popRetrieve, 0);
        m_pSink->OnStatus(popQuit);
        EndReceive();
        return 0;
    }
    CString strLine;
    strLine.Format("RETR %d", m_nRemaining);
    --m_nRemaining;
    if (int nError = SendCommand(strLine))
        return nError;
    return Arm(WM_POP_RETRREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnRetrReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_RETRREPLY))
        return 0;
    if (WSAGETSELECTERROR(lParam) != 0) {
        // The message stays on the server; the next one is asked for.
        RetrieveNext();
        return 0;
    }
    int nReply = ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_RETRREPLY, kReadEvents);
        return 0;
    }
    if (nReply == POP_REPLY_FAILED) {
        m_pSink->StateEnd(popRetrieve, WSAECONNRESET);
        DropConnection();
        return 0;
    }
    if (nReply != POP_REPLY_OK) {
        // Refused: nothing follows, nothing is filed or deleted.
        RetrieveNext();
        return 0;
    }
    // The status line is the server's, not the message's: the file starts
    // with the message itself.
    CloseReceiveFile();
    m_strReceivePath = CreateMailScratchFile("tempmail");
    if (!m_strReceivePath.IsEmpty())
        m_pReceiveFile = std::fopen(m_strReceivePath, "wb");
    m_tail = "\r\n";
    m_nLastBlock = 0;
    m_bInData = TRUE;
    if (!m_pending.empty()) {
        std::string taken;
        taken.swap(m_pending);
        if (TakeMessageBytes(taken.data(), int(taken.size()))) {
            FinishMessage();
            return 0;
        }
    }
    Arm(WM_POP_RETRDATA, kReadEvents);
    return 0;
}

BOOL TAsyncPopSocket::TakeMessageBytes(const char* pData, int nLength)
{
    m_nLastBlock = nLength;
    std::string window = m_tail;
    window.append(pData, size_t(nLength));
    size_t pos = window.find(kTerminator);
    size_t nUse = size_t(nLength);
    if (pos != std::string::npos)
        nUse = pos + 5 - m_tail.size();
    if (m_pReceiveFile && nUse > 0 && std::fwrite(pData, 1, nUse, m_pReceiveFile) != nUse) {
        std::fclose(m_pReceiveFile);
        m_pReceiveFile = nullptr;  // the message is read to its end, then kept on the server
    }
    if (pos != std::string::npos) {
        m_pending.insert(0, pData + nUse, size_t(nLength) - nUse);
        return TRUE;
    }
    m_tail = window.substr(window.size() > 4 ? window.size() - 4 : 0);
    return FALSE;
}

LRESULT TAsyncPopSocket::OnRetrData(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_RETRDATA))
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    int n = nError ? SOCKET_ERROR : winsock::recv(m_hSocket, m_pBuffer.get(), kBlockSize, 0);
    if (n == SOCKET_ERROR && !nError && WSAGetLastError() == WSAEWOULDBLOCK) {
        Arm(WM_POP_RETRDATA, kReadEvents);
        return 0;
    }
    if (n <= 0) {
        // The connection broke inside a message: it is neither filed nor
        // deleted, and no QUIT can make earlier deletions final.
        m_bInData = FALSE;
        CloseReceiveFile();
        m_pSink->StateEnd(popRetrieve, nError ? nError : WSAECONNRESET);
        DropConnection();
        return 0;
    }
    if (TakeMessageBytes(m_pBuffer.get(), n))
        FinishMessage();
    else
        Arm(WM_POP_RETRDATA, kReadEvents);
    return 0;
}

void TAsyncPopSocket::FinishMessage()
{
    m_bInData = FALSE;
    BOOL bWritten = m_pReceiveFile != nullptr;
    if (m_pReceiveFile) {
        bWritten = std::fflush(m_pReceiveFile) == 0;
        bWritten = std::fclose(m_pReceiveFile) == 0 && bWritten;
        m_pReceiveFile = nullptr;
    }
    m_nFilingResult = bWritten ? m_pSink->OnMessageReceived(m_nRemaining + 1, m_nLastBlock, m_strReceivePath) : -1;
    CloseReceiveFile();
    if (m_nMode == 1)
        DeleteOrNext();
}

int TAsyncPopSocket::DeleteOrNext()
{
    // Only a message the store has taken may go from the server.
    if (!m_bRemoveFromServer || m_nFilingResult < 0)
        return RetrieveNext();
    CString strLine;
    strLine.Format("DELE %d", m_nRemaining + 1);
    if (int nError = SendCommand(strLine))
        return nError;
    return Arm(WM_POP_DELEREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnDeleReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_DELEREPLY))
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    int nReply = nError ? POP_REPLY_FAILED : ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_DELEREPLY, kReadEvents);
    } else if (nReply == POP_REPLY_OK) {
        RetrieveNext();
    } else if (nReply == POP_REPLY_FAILED) {
        m_pSink->StateEnd(popRetrieve, nError ? nError : WSAECONNRESET);
        DropConnection();
    } else {
        m_pSink->OnServerReply(popRetrieve, m_strReply);
        m_pSink->OnStatus(popQuit);
        EndReceive();
    }
    return 0;
}

void TAsyncPopSocket::EndReceive()
{
    if (!m_pSink->CommitReceivedMail()) {
        // Without QUIT the server keeps every message.
        DropConnection();
        m_pSink->StateEnd(popQuit, POPSOCKET_MAILNOTSTORED);
        return;
    }
    Quit();
}

int TAsyncPopSocket::SendXtndXmit()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    if (int nError = SendCommand("XTND XMIT"))
        return nError;
    return Arm(WM_POP_XMITREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnXmitReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_XMITREPLY))
        return 0;
    if (int nError = WSAGETSELECTERROR(lParam)) {
        m_pSink->StateEnd(popSend, nError);
        m_pSink->OnStatus(popQuit);
        Quit();
        return 0;
    }
    int nReply = ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_XMITREPLY, kReadEvents);
        return 0;
    }
    if (nReply != POP_REPLY_OK || !m_pMessage) {
        m_pSink->OnServerReply(popSend, m_strReply);
        m_pSink->OnStatus(popQuit);
        Quit();
        return 0;
    }
    const CString& strHead = m_pMessage->m_strHeaderText;
    if (!strHead.IsEmpty())
        m_outgoing.assign(static_cast<const char*>(strHead), size_t(strHead.GetLength()));
    m_nSendOffset = 0;
    m_nPending = size_t(m_pMessage->m_strBodyText.GetLength());
    m_nBodyBlocks = 0;
    PushBody();
    return 0;
}

void TAsyncPopSocket::PushBody()
{
    // The header text first, then the body in blocks of at most 10000
    // bytes; a socket that takes less goes on at its next write readiness.
    for (;;) {
        const char* pData;
        size_t nChunk;
        bool bHead = !m_outgoing.empty();
        if (bHead) {
            pData = m_outgoing.data();
            nChunk = m_outgoing.size();
        } else if (m_nPending > 0) {
            pData = static_cast<const char*>(m_pMessage->m_strBodyText) + m_nSendOffset;
            nChunk = std::min(m_nPending, size_t(kBlockSize));
        } else {
            break;
        }
        int n = winsock::send(m_hSocket, pData, int(nChunk), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            int nError = WSAGetLastError();
            m_outgoing.clear();
            m_pSink->StateEnd(popSend, nError);
            m_pSink->OnStatus(popQuit);
            Quit();
            return;
        }
        size_t nTaken = n == SOCKET_ERROR ? 0 : size_t(n);
        if (bHead) {
            m_outgoing.erase(0, nTaken);
        } else {
            if (nTaken > 0)
                ++m_nBodyBlocks;
            m_nSendOffset += nTaken;
            m_nPending -= nTaken;
        }
        if (nTaken < nChunk) {
            if (Arm(WM_POP_SENDREADY, FD_WRITE | FD_CLOSE) != 0) {
                m_pSink->OnServerReply(popSend, m_strReply);
                m_pSink->OnStatus(popQuit);
                Quit();
            }
            return;
        }
    }
    // Everything is out: the server's answer tells whether it took it.
    Arm(WM_POP_XMITDONE, kReadEvents);
}

LRESULT TAsyncPopSocket::OnSendReady(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_SENDREADY))
        return 0;
    int nError = WSAGETSELECTERROR(lParam);
    if (!nError && WSAGETSELECTEVENT(lParam) == FD_CLOSE)
        nError = WSAECONNRESET;
    if (nError) {
        m_pSink->StateEnd(popSend, nError);
        m_pSink->OnStatus(popQuit);
        Quit();
        return 0;
    }
    PushBody();
    return 0;
}

LRESULT TAsyncPopSocket::OnXmitDone(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_XMITDONE))
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    int nReply = nError ? POP_REPLY_FAILED : ReadReply();
    if (nReply == POP_REPLY_INCOMPLETE) {
        Arm(WM_POP_XMITDONE, kReadEvents);
        return 0;
    }
    if (nReply == POP_REPLY_OK) {
        m_pSink->StateEnd(popSend, 0);
    } else if (nReply == POP_REPLY_FAILED) {
        m_pSink->StateEnd(popSend, nError ? nError : WSAECONNRESET);
        DropConnection();
        m_pSink->StateEnd(popQuit, 0);
        return 0;
    } else {
        m_pSink->OnServerReply(popSend, m_strReply);
    }
    m_pSink->OnStatus(popQuit);
    Quit();
    return 0;
}

int TAsyncPopSocket::Disconnect()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    return Quit();
}

int TAsyncPopSocket::Quit()
{
    if (!m_bClosing)
        m_pSink->StateEnd(popQuit, 0);
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    m_bLoggedIn = FALSE;
    m_nArmed = 0;
    if (m_hSocket == INVALID_SOCKET)
        return POPSOCKET_MISCERROR;
    WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    if (int nError = SendCommand("QUIT"))
        return nError;
    // The reply is read at once; the blocking hook serves the user meanwhile
    // and the watchdog ends a wait that lasts too long.
    u_long off = 0;
    ioctlsocket(m_hSocket, FIONBIO, &off);
    int nReply = ReadReply();
    if (nReply == POP_REPLY_OK)
        return 0;
    return nReply == POP_REPLY_ERR ? POPSOCKET_SERVERERROR : POPSOCKET_MISCERROR;
}

void TAsyncPopSocket::DropConnection()
{
    m_bLoggedIn = FALSE;
    m_nArmed = 0;
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

void TAsyncPopSocket::CloseReceiveFile()
{
    if (m_pReceiveFile) {
        std::fclose(m_pReceiveFile);
        m_pReceiveFile = nullptr;
    }
    if (!m_strReceivePath.IsEmpty()) {
        ::unlink(m_strReceivePath);
        m_strReceivePath.Empty();
    }
}
