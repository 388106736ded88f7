#include "news/nntpsock.h"

#include "news/newssource.h"
#include "news/nntpheader.h"
#include "platform/base/wintime.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kReplyBufferSize = 32767;
constexpr int kReadSize = kReplyBufferSize - 1;
// Overview lines handed over per turn before the reader lets other messages in.
constexpr int kXoverBatch = 256;
const char kTerminator[] = "\r\n.\r\n";

CNntpNewsHost g_defaultHost;
CNntpNewsHost* g_pHost = &g_defaultHost;

}  // namespace

void SetNntpNewsHost(CNntpNewsHost* pHost) { g_pHost = pHost ? pHost : &g_defaultHost; }

BEGIN_MESSAGE_MAP(TAsyncNntpSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
    ON_MESSAGE(WM_NNTP_GREETING, OnGreeting)
    ON_MESSAGE(WM_NNTP_BODYREPLY, OnBodyReply)
    ON_MESSAGE(WM_NNTP_GROUPREPLY, OnGroupReply)
    ON_MESSAGE(WM_NNTP_LISTREPLY, OnListReply)
    ON_MESSAGE(WM_NNTP_NEWGROUPSREPLY, OnNewGroupsReply)
    ON_MESSAGE(WM_NNTP_POSTREPLY, OnPostReply)
    ON_MESSAGE(WM_NNTP_XOVERREPLY, OnXoverReply)
    ON_MESSAGE(WM_NNTP_XOVERMORE, OnXoverMore)
END_MESSAGE_MAP()

TAsyncNntpSocket::TAsyncNntpSocket(CWnd*, TNntpSink* pSink, int bSelfDeleting)
    : TAsyncSocket(pSink), m_pSink(pSink), m_pReplyBuffer(new char[kReplyBufferSize]), m_bSelfDeleting(bSelfDeleting)
{
    m_pReplyBuffer[0] = '\0';
}

TAsyncNntpSocket::~TAsyncNntpSocket()
{
    if (m_pArticlePage) {
        m_pArticlePage->Complete();
        m_pArticlePage = nullptr;
    }
    if (m_pSink)
        m_pSink->OnSocketClosed(this);
}

// ---- starting an operation

int TAsyncNntpSocket::UpdateGroup(const char* pszServer, CNNTPNewsSource* pGroup)
{
    if (!pszServer || !*pszServer)
        return -1;
    m_pGroup = pGroup;
    m_nOperation = NntpGroupUpdate;
    m_strServer = pszServer;
    Connect();
    return 0;
}

int TAsyncNntpSocket::RetrieveOverview(const char* pszServer, LONG nFirst, LONG nLast, CNNTPNewsSource* pGroup)
{
    if (!pszServer || !*pszServer)
        return -1;
    m_pGroup = pGroup;
    m_nFirstArticle = nFirst;
    m_nLastArticle = nLast;
    m_nOperation = NntpOverview;
    m_strServer = pszServer;
    if (m_pSink)
        m_pSink->OnStatus(NntpOverview);
    Connect();
    return 0;
}

int TAsyncNntpSocket::ListGroups(const char* pszServer)
{
    if (!pszServer || !*pszServer)
        return -1;
    m_nOperation = NntpListGroups;
    m_strServer = pszServer;
    if (m_pSink)
        m_pSink->OnStatus(NntpListGroups);
    Connect();
    return 0;
}

int TAsyncNntpSocket::ListNewGroups(const char* pszServer)
{
    if (!pszServer || !*pszServer)
        return -1;
    m_nOperation = NntpNewGroups;
    m_strServer = pszServer;
    if (m_pSink)
        m_pSink->OnStatus(NntpNewGroups);
    Connect();
    return 0;
}

int TAsyncNntpSocket::RetrieveBody(const char* pszServer, LONG nArticle, CNNTPNewsSource* pGroup)
{
    if (!pszServer || !*pszServer)
        return -1;
    m_pGroup = pGroup;
    m_nFirstArticle = m_nLastArticle = nArticle;
    m_nOperation = NntpArticleBody;
    m_strServer = pszServer;
    Connect();
    return 0;
}

int TAsyncNntpSocket::PostArticle(const char* pszServer, const CMsgHeader* pArticle)
{
    if (!pszServer || !*pszServer || !pArticle)
        return -1;
    const auto* pNews = dynamic_cast<const CNNTPMsgHeader*>(pArticle);
    if (!pNews)
        return -1;
    m_pGroup = nullptr;
    m_pArticleToPost = std::make_unique<CNNTPMsgHeader>(*pNews);
    m_nOperation = NntpPost;
    m_strServer = pszServer;
    if (m_pSink)
        m_pSink->OnStatus(NntpPost);
    Connect();
    return 0;
}

int TAsyncNntpSocket::Connect()
{
    ResetReply();
    m_bContinuation = 0;
    m_bPostStarted = FALSE;
    m_strPostText.clear();
    m_nPostSent = 0;
    if (m_pSink)
        m_pSink->OnStatus(NntpConnect);
    // A dialog's socket is started again for each operation: a new connection each time.
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_hLookup) {
        WSACancelAsyncRequest(m_hLookup);
        m_hLookup = nullptr;
    }
    DiscardWindowMessages(this);
    m_bConnected = FALSE;
    m_bDirectAddress = FALSE;
    std::memset(&m_peerAddr, 0, sizeof m_peerAddr);
    m_peerAddr.sin_family = AF_INET;
    m_peerAddr.sin_port = htons(119);

    m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
    if (m_hSocket == INVALID_SOCKET)
        return WSAGetLastError();
    if (IsDottedAddress(m_strServer) && !m_strServer.IsEmpty()) {
        // A dotted address is the server itself: no look-up, but the same
        // asynchronous path, so the sink hears of it after this returns.
        const u_long addr = winsock::inet_addr(m_strServer);
        if (addr != INADDR_NONE) {
            m_peerAddr.sin_addr.s_addr = in_addr_t(addr);
            m_bDirectAddress = TRUE;
            PostMessage(WM_SOCKET_HOSTRESOLVED, 0, 0);
            return 0;
        }
        WSASetLastError(WSAHOST_NOT_FOUND);
        PostMessage(WM_SOCKET_HOSTRESOLVED, 0, WSAMAKEASYNCREPLY(0, WSAHOST_NOT_FOUND));
        return WSAHOST_NOT_FOUND;
    }
    m_hLookup = WSAAsyncGetHostByName(m_hWnd, WM_SOCKET_HOSTRESOLVED, m_strServer, m_pReplyBuffer.get(), 1024);
    return m_hLookup ? 0 : WSAGetLastError();
}

LRESULT TAsyncNntpSocket::OnHostResolved(WPARAM, LPARAM lParam)
{
    if (!IsWindow(m_hWnd))
        return 0;
    if (!m_bDirectAddress) {
        m_hLookup = nullptr;
        const auto* pEntry = reinterpret_cast<const hostent*>(m_pReplyBuffer.get());
        int nError = WSAGETASYNCERROR(lParam);
        if (nError == 0 && (pEntry->h_length != 4 || !pEntry->h_addr_list || !pEntry->h_addr_list[0]))
            nError = WSANO_DATA;
        if (nError != 0) {
            if (m_pSink)
                m_pSink->StateEnd(NntpConnect, nError);
            if (m_bSelfDeleting)
                delete this;
            return 0;
        }
        std::memcpy(&m_peerAddr.sin_addr, pEntry->h_addr_list[0], 4);
    } else if (WSAGETASYNCERROR(lParam) != 0) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, WSAGETASYNCERROR(lParam));
        if (m_bSelfDeleting)
            delete this;
        return 0;
    }
    if (!g_bCoreStack) {
        u_long on = 1;
        ioctlsocket(m_hSocket, FIONBIO, &on);
    }
    const int nResult = winsock::connect(m_hSocket, reinterpret_cast<sockaddr*>(&m_peerAddr), sizeof m_peerAddr);
    const int nError = nResult == 0 ? 0 : WSAGetLastError();
    WSAAsyncSelect(m_hSocket, m_hWnd, WM_NNTP_GREETING, FD_READ);
    if (nError != 0 && nError != WSAEWOULDBLOCK) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, nError);
        if (m_bSelfDeleting)
            delete this;
    }
    return 0;
}

// ---- helpers

void TAsyncNntpSocket::ResetReply()
{
    m_strReply.clear();
    m_nReplyPos = 0;
    m_nScanned = 0;
}

int TAsyncNntpSocket::GetReplyCode(const char* pszText)
{
    if (!pszText)
        return -1;
    char code[4] = {};
    for (int i = 0; i < 3 && pszText[i]; ++i)
        code[i] = pszText[i];
    return std::atoi(code);
}

int TAsyncNntpSocket::ReadReply()
{
    const int n = Receive(m_pReplyBuffer.get(), kReadSize);
    if (n < 0)
        return -1;
    m_pReplyBuffer[n] = '\0';
    return n;
}

BOOL TAsyncNntpSocket::EnterHandler(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(m_hWnd))
        return FALSE;
    if (m_bBusy) {
        // A handler further up is still running: this one waits its turn.
        PostMessage(nMessage, wParam, lParam);
        return FALSE;
    }
    m_bBusy = 1;
    if (m_hSocket != INVALID_SOCKET)
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    DiscardWindowMessages(this);
    return TRUE;
}

int TAsyncNntpSocket::ReadEvent(LPARAM lParam)
{
    if (WSAGETSELECTERROR(lParam) != 0 || WSAGETSELECTEVENT(lParam) != FD_READ)
        return -1;
    const int n = ReadReply();
    return n > 0 ? n : -1;
}

int TAsyncNntpSocket::Arm(UINT nMessage, long lEvents)
{
    if (m_hSocket == INVALID_SOCKET)
        return WSAENOTSOCK;
    return WSAAsyncSelect(m_hSocket, m_hWnd, nMessage, lEvents) == 0 ? 0 : WSAGetLastError();
}

int TAsyncNntpSocket::SendCommand(const CString& strLine, UINT nReply)
{
    std::string line(strLine.view());
    line += "\r\n";
    size_t nSent = 0;
    while (nSent < line.size()) {
        const int n = winsock::send(m_hSocket, line.data() + nSent, int(line.size() - nSent), 0);
        if (n == SOCKET_ERROR || n == 0) {
            const int nError = n == 0 ? WSAENOBUFS : WSAGetLastError();
            if (m_pSink)
                m_pSink->StateEnd(m_nOperation, nError);
            return nError;
        }
        nSent += size_t(n);
    }
    return Arm(nReply);
}

BOOL TAsyncNntpSocket::AfterCommand(int nError)
{
    if (nError == 0)
        return TRUE;
    // The reply will never come: the failure has been reported; the operation is over.
    return EndOperation();
}

BOOL TAsyncNntpSocket::EndOperation()
{
    ResetReply();
    m_bContinuation = 0;
    if (m_bSelfDeleting) {
        delete this;
        return FALSE;
    }
    m_bBusy = 0;
    return TRUE;
}

size_t TAsyncNntpSocket::StatusLineEnd() const { return m_strReply.find('\n', m_nReplyPos); }

std::string TAsyncNntpSocket::StatusLine() const
{
    size_t e = StatusLineEnd();
    if (e == std::string::npos)
        return m_strReply.substr(m_nReplyPos);
    return m_strReply.substr(m_nReplyPos, e + 1 - m_nReplyPos);
}

size_t TAsyncNntpSocket::FindTerminator()
{
    const size_t nFrom = m_nScanned > 4 ? m_nScanned - 4 : 0;
    const size_t nAt = m_strReply.find(kTerminator, nFrom);
    m_nScanned = m_strReply.size();
    return nAt;
}

void TAsyncNntpSocket::ReportFrame(UINT nMessage, LPARAM lParam, const char* pszText)
{
    HWND hFrame = g_pHost->GetNewsFrame();
    if (!hFrame || !IsWindow(hFrame))
        return;
    ::SendMessage(hFrame, nMessage, 0, pszText ? reinterpret_cast<LPARAM>(pszText) : lParam);
}

std::string UnstuffNntpLines(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        const bool bLineStart = i == 0 || strText[i - 1] == '\n';
        if (bLineStart && strText[i] == '.')
            continue;
        out += strText[i];
    }
    return out;
}

std::string BuildNntpPostText(const CMsgHeader& article)
{
    // The Path field only remembers the server's name here; the server writes its own.
    CMsgHeader fields;
    for (int i = 0; i < article.GetFieldCount(); ++i)
        if (article.GetFieldName(i).CompareNoCase("Path") != 0)
            fields.AddField(article.GetFieldName(i), article.GetFieldValue(i));
    std::string out(fields.BuildHeaderText().view());
    if (out.empty())
        out = "\r\n";
    const char* pszBody = article.GetBody();
    const std::string body = pszBody ? pszBody : "";
    bool bLineStart = true;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            bLineStart = true;
            continue;
        }
        if (bLineStart && c == '.')
            out += '.';
        out += c;
        bLineStart = false;
    }
    if (!bLineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}

// ---- command senders

void TAsyncNntpSocket::SendQuit()
{
    if (m_pSink)
        m_pSink->StateEnd(NntpQuit, 0);
    if (m_hSocket == INVALID_SOCKET)
        return;
    static const char quit[] = "QUIT\r\n";
    winsock::send(m_hSocket, quit, int(sizeof quit - 1), 0);
    Arm(WM_NNTP_QUITREPLY);
}

int TAsyncNntpSocket::SendGroup()
{
    if (!m_bConnected) {
        if (m_pSink)
            m_pSink->StateEnd(NntpGroupUpdate, NNTP_ERR_NOT_CONNECTED);
        return NNTP_ERR_NOT_CONNECTED;
    }
    const char* pszName = m_pGroup ? m_pGroup->GetGroup() : nullptr;
    if (!pszName)
        return -1;
    // A name with a blank or a line break would put another command on the line.
    if (!IsValidGroupName(pszName)) {
        if (m_pSink)
            m_pSink->StateEnd(m_nOperation, -1);
        return -1;
    }
    CString strLine("GROUP ");
    strLine += pszName;
    return SendCommand(strLine, WM_NNTP_GROUPREPLY);
}

int TAsyncNntpSocket::SendBody()
{
    if (!m_bConnected)
        return NNTP_ERR_NOT_CONNECTED;
    CString strLine;
    strLine.Format("%s %ld", "BODY", m_nFirstArticle);
    return SendCommand(strLine, WM_NNTP_BODYREPLY);
}

int TAsyncNntpSocket::SendList()
{
    if (!m_bConnected) {
        if (m_pSink)
            m_pSink->StateEnd(NntpListGroups, NNTP_ERR_NOT_CONNECTED);
        return NNTP_ERR_NOT_CONNECTED;
    }
    ResetReply();
    return SendCommand("LIST", WM_NNTP_LISTREPLY);
}

int TAsyncNntpSocket::SendNewGroups()
{
    if (!m_bConnected)
        return NNTP_ERR_NOT_CONNECTED;
    // A server never checked before is asked for every group since the epoch.
    int64_t nSince = 0;
    if (!g_pHost->GetLastCheckTime(m_strServer, nSince))
        nSince = 0;
    // Sent in universal time, so the server need not guess the zone.
    CString strLine;
    strLine.Format("%s %s GMT", "NEWGROUPS", (const char*)CTime(nSince).FormatGmt("%y%m%d %H%M%S"));
    return SendCommand(strLine, WM_NNTP_NEWGROUPSREPLY);
}

int TAsyncNntpSocket::SendPost()
{
    if (!m_bConnected)
        return NNTP_ERR_NOT_CONNECTED;
    return SendCommand("POST", WM_NNTP_POSTREPLY);
}

int TAsyncNntpSocket::SendXover()
{
    if (!m_bConnected)
        return NNTP_ERR_NOT_CONNECTED;
    CString strLine;
    strLine.Format("%s %ld-%ld", "XOVER", m_nFirstArticle, m_nLastArticle);
    return SendCommand(strLine, WM_NNTP_XOVERREPLY);
}

// ---- greeting

LRESULT TAsyncNntpSocket::OnGreeting(WPARAM, LPARAM lParam)
{
    if (!IsWindow(m_hWnd))
        return 0;
    WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    const int nEventError = WSAGETSELECTERROR(lParam);
    if (nEventError != 0 && nEventError != WSAEISCONN) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, nEventError);
        if (m_bSelfDeleting)
            delete this;
        return 0;
    }
    m_bBusy = 0;
    const int n = ReadReply();
    if (n <= 0) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, n == 0 ? WSAECONNRESET : WSAGetLastError());
        if (m_bSelfDeleting)
            delete this;
        return 0;
    }
    DoGreeting(m_pReplyBuffer.get(), n);
    return 0;
}

BOOL TAsyncNntpSocket::DoGreeting(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (StatusLineEnd() == std::string::npos) {
        Arm(WM_NNTP_GREETING);
        return TRUE;
    }
    const std::string line = StatusLine();
    const int nCode = GetReplyCode(line.c_str());
    ResetReply();
    if (nCode != 200 && nCode != 201 && nCode != 211) {
        if (m_pSink)
            m_pSink->OnServerReply(NntpConnect, line.c_str());
        // Refused: the server is told so, and the operation is over.
        if (m_hSocket != INVALID_SOCKET) {
            static const char quit[] = "QUIT\r\n";
            winsock::send(m_hSocket, quit, int(sizeof quit - 1), 0);
        }
        return EndOperation();
    }
    m_bConnected = TRUE;
    if (m_pSink)
        m_pSink->StateEnd(NntpConnect, 0);
    int nError = 0;
    switch (m_nOperation) {
    case NntpArticleBody: nError = m_pGroup ? SendGroup() : SendBody(); break;
    case NntpGroupUpdate: nError = SendGroup(); break;
    case NntpListGroups:
        if (m_pSink)
            m_pSink->OnStatus(NntpListGroups);
        nError = SendList();
        break;
    case NntpNewGroups: nError = SendNewGroups(); break;
    case NntpPost: nError = SendPost(); break;
    case NntpOverview: nError = m_pGroup ? SendGroup() : SendXover(); break;
    default:
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, 0);
        break;
    }
    return AfterCommand(nError);
}

// ---- reply handlers

LRESULT TAsyncNntpSocket::OnGroupReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_GROUPREPLY, wParam, lParam))
        return 0;
    const int n = ReadEvent(lParam);
    if (n < 0) {
        if (m_pSink)
            m_pSink->OnServerReply(NntpGroupUpdate, m_pReplyBuffer.get());
        EndOperation();
        return 0;
    }
    if (DoGroupReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoGroupReply(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (StatusLineEnd() == std::string::npos) {
        // The status line goes on in the next read.
        m_bContinuation = 1;
        Arm(WM_NNTP_GROUPREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    const std::string line = StatusLine();
    if (GetReplyCode(line.c_str()) != 211 || !m_pGroup) {
        if (m_pSink)
            m_pSink->OnServerReply(NntpGroupUpdate, line.c_str());
        return EndOperation();
    }
    // "211 count first last name": the three numbers go to the group.
    const char* p = line.c_str() + 3;
    LONG numbers[3] = {};
    for (LONG& v : numbers) {
        while (*p == ' ')
            ++p;
        v = LONG(std::atol(p));
        while (*p && *p != ' ' && *p != '\r' && *p != '\n')
            ++p;
    }
    m_pGroup->m_nEstimatedCount = numbers[0];
    m_pGroup->m_nFirstAvailable = numbers[1];
    m_pGroup->m_nLastAvailable = numbers[2];
    m_pGroup->m_bModified = 1;
    m_pGroup->StampUpdate();
    ResetReply();

    switch (m_nOperation) {
    case NntpGroupUpdate:
        if (m_pSink) {
            m_pSink->OnGroupInfo(m_pGroup);
            m_pSink->StateEnd(NntpGroupUpdate, 0);
        }
        return EndOperation();
    case NntpArticleBody: return AfterCommand(SendBody());
    case NntpOverview:
        if (m_nFirstArticle == 0)
            m_nFirstArticle = m_pGroup->m_nFirstAvailable;
        if (m_nLastArticle == 0)
            m_nLastArticle = m_pGroup->m_nLastAvailable;
        ReportFrame(WM_NEWS_STATUSTEXT, 0, "Retrieving news article headers");
        ReportFrame(WM_NEWS_PROGRESSRANGE, 0);
        ReportFrame(WM_NEWS_PROGRESSRANGE,
                    LPARAM(m_pGroup->m_nFirstRetrieved + m_pGroup->m_nEstimatedCount - m_pGroup->m_nLastRetrieved));
        return AfterCommand(SendXover());
    default: return TRUE;
    }
}

LRESULT TAsyncNntpSocket::OnXoverReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_XOVERREPLY, wParam, lParam))
        return 0;
    const int n = ReadEvent(lParam);
    if (n < 0) {
        m_bBusy = 0;
        return 0;
    }
    if (DoXoverReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

LRESULT TAsyncNntpSocket::OnXoverMore(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_XOVERMORE, wParam, lParam))
        return 0;
    if (DoXoverLines())
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoXoverReply(const char* pData, int nLength)
{
    if (m_nReplyPos > 0) {
        m_strReply.erase(0, m_nReplyPos);
        m_nReplyPos = 0;
    }
    m_strReply.append(pData, size_t(nLength));
    if (!m_bContinuation) {
        // The status code counts only once its line is whole.
        const size_t nEnd = StatusLineEnd();
        if (nEnd == std::string::npos) {
            Arm(WM_NNTP_XOVERREPLY);
            return TRUE;
        }
        if (GetReplyCode(m_strReply.c_str()) != 224) {
            if (m_pSink)
                m_pSink->OnServerReply(NntpOverview, StatusLine().c_str());
            return EndOperation();
        }
        m_bContinuation = 1;
        m_nReplyPos = nEnd + 1;
    }
    return DoXoverLines();
}

BOOL TAsyncNntpSocket::DoXoverLines()
{
    for (int nLines = 0;; ++nLines) {
        const size_t nEnd = m_strReply.find('\n', m_nReplyPos);
        if (nEnd == std::string::npos) {
            Arm(WM_NNTP_XOVERREPLY);
            return TRUE;
        }
        if (nLines == kXoverBatch) {
            // Other messages get their turn; the window is gone if the user's
            // Stop destroyed the socket meanwhile, and the message with it.
            PostMessage(WM_NNTP_XOVERMORE, 0, 0);
            return TRUE;
        }
        size_t nLineEnd = nEnd;
        if (nLineEnd > m_nReplyPos && m_strReply[nLineEnd - 1] == '\r')
            --nLineEnd;
        size_t nStart = m_nReplyPos;
        m_nReplyPos = nEnd + 1;
        if (nLineEnd - nStart == 1 && m_strReply[nStart] == '.') {
            if (m_pSink)
                m_pSink->StateEnd(NntpOverview, 0);
            return EndOperation();
        }
        if (nLineEnd > nStart && m_strReply[nStart] == '.')
            ++nStart;  // a doubled leading dot
        const std::string line = m_strReply.substr(nStart, nLineEnd - nStart);
        if (m_pSink)
            m_pSink->OnOverviewLine(line.c_str());
    }
}

LRESULT TAsyncNntpSocket::OnBodyReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_BODYREPLY, wParam, lParam))
        return 0;
    const int n = ReadEvent(lParam);
    if (n < 0) {
        m_bBusy = 0;
        return 0;
    }
    if (DoBodyReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoBodyReply(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (!m_bContinuation) {
        const size_t nEnd = StatusLineEnd();
        if (nEnd == std::string::npos) {
            Arm(WM_NNTP_BODYREPLY);
            return TRUE;
        }
        const std::string line = StatusLine();
        const int nCode = GetReplyCode(line.c_str());
        if (nCode != 222) {
            // Only 222 carries the article: anything else is a refusal, and
            // the header stays as it was.
            if (m_pSink) {
                m_pSink->OnError(nCode, 0);
                m_pSink->OnServerReply(NntpArticleBody, line.c_str());
            }
            return EndOperation();
        }
        m_bContinuation = 1;
        // The status line's own CR LF stays, so an empty body's "." line is found.
        m_nReplyPos = nEnd > 0 && m_strReply[nEnd - 1] == '\r' ? nEnd - 1 : nEnd;
        if (m_strReply[m_nReplyPos] == '\n') {
            m_strReply.insert(m_nReplyPos, 1, '\r');
        }
        m_nScanned = m_nReplyPos;
    }
    const size_t nAt = FindTerminator();
    if (nAt == std::string::npos) {
        Arm(WM_NNTP_BODYREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    // The body's lines, each with its CR LF, without the status line and the "." line.
    const size_t nBodyStart = m_nReplyPos + 2;
    std::string body = nAt + 2 > nBodyStart ? m_strReply.substr(nBodyStart, nAt + 2 - nBodyStart) : std::string();
    CString strBody(UnstuffNntpLines(body));
    // The cut lines apply to the article as a whole, never to a read's piece of it.
    g_pHost->ApplyCutLines(strBody);
    ResetReply();
    // An empty header block in front, so the page reads it as an article.
    CString strText("\r\n\r\n");
    strText += strBody;

    CNntpArticleJob* pJob = dynamic_cast<CNntpArticleJob*>(m_pSink);
    if (!m_pArticlePage)
        m_pArticlePage = g_pHost->CreateArticlePage();
    if (m_pArticlePage)
        m_pArticlePage->Append(strText, strText.GetLength());
    CMsgHeader* pHeader = pJob ? pJob->GetCurrentHeader() : nullptr;
    if (pHeader)
        pHeader->AppendBody(strBody);
    if (m_pSink) {
        m_pSink->OnArticleText(strText);
        m_pSink->StateEnd(NntpArticleBody, 0);
    }
    LONG nNext = 0;
    if (pJob && pJob->AdvanceItem(nNext)) {
        m_nFirstArticle = m_nLastArticle = nNext;
        return AfterCommand(SendBody());
    }
    if (m_pSink)
        m_pSink->OnArticleBody(pHeader ? pHeader->GetBody() : nullptr);
    if (m_pArticlePage) {
        m_pArticlePage->Complete();
        m_pArticlePage = nullptr;
    }
    return EndOperation();
}

LRESULT TAsyncNntpSocket::OnListReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_LISTREPLY, wParam, lParam))
        return 0;
    const int n = ReadEvent(lParam);
    if (n < 0) {
        m_bBusy = 0;
        return 0;
    }
    if (DoListReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoListReply(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (!m_bContinuation) {
        const size_t nEnd = StatusLineEnd();
        if (nEnd == std::string::npos) {
            Arm(WM_NNTP_LISTREPLY);
            return TRUE;
        }
        if (GetReplyCode(m_strReply.c_str()) != 215) {
            // A one-line refusal: no list follows.
            if (m_pSink)
                m_pSink->OnServerReply(NntpListGroups, m_strReply.c_str());
            return EndOperation();
        }
        m_bContinuation = 1;
        m_nScanned = nEnd >= 1 ? nEnd - 1 : 0;
    }
    if (FindTerminator() == std::string::npos) {
        int nLines = 0;
        for (int i = 0; i < nLength; ++i)
            nLines += pData[i] == '\n';
        if (nLines && m_pSink)
            m_pSink->OnListProgress(nLines);
        Arm(WM_NNTP_LISTREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    if (m_pSink) {
        m_pSink->OnGroupList(m_strReply.c_str());
        m_pSink->StateEnd(NntpListGroups, 0);
    }
    return EndOperation();
}

LRESULT TAsyncNntpSocket::OnNewGroupsReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_NEWGROUPSREPLY, wParam, lParam))
        return 0;
    const int n = ReadEvent(lParam);
    if (n < 0) {
        m_bBusy = 0;
        return 0;
    }
    if (DoNewGroupsReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoNewGroupsReply(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (!m_bContinuation) {
        const size_t nEnd = StatusLineEnd();
        if (nEnd == std::string::npos) {
            Arm(WM_NNTP_NEWGROUPSREPLY);
            return TRUE;
        }
        if (GetReplyCode(m_strReply.c_str()) != 231) {
            const std::string line = StatusLine();
            if (m_pSink) {
                m_pSink->OnNewGroups(nullptr);
                m_pSink->OnServerReply(NntpNewGroups, line.c_str());
            }
            return EndOperation();
        }
        m_bContinuation = 1;
        m_nScanned = nEnd >= 1 ? nEnd - 1 : 0;
    }
    if (FindTerminator() == std::string::npos) {
        Arm(WM_NNTP_NEWGROUPSREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    if (m_pSink) {
        m_pSink->OnNewGroups(m_strReply.c_str());
        m_pSink->StateEnd(NntpNewGroups, 0);
    }
    return EndOperation();
}

LRESULT TAsyncNntpSocket::OnPostReply(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_POSTREPLY, wParam, lParam))
        return 0;
    if (WSAGETSELECTERROR(lParam) == 0 && WSAGETSELECTEVENT(lParam) == FD_WRITE) {
        if (DoPostWrite())
            m_bBusy = 0;
        return 0;
    }
    const int n = ReadEvent(lParam);
    if (n < 0) {
        m_bBusy = 0;
        return 0;
    }
    if (DoPostReply(m_pReplyBuffer.get(), n))
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoPostWrite()
{
    while (m_nPostSent < m_strPostText.size()) {
        const int n =
            winsock::send(m_hSocket, m_strPostText.data() + m_nPostSent, int(m_strPostText.size() - m_nPostSent), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            if (m_pSink)
                m_pSink->StateEnd(NntpPost, WSAGetLastError());
            return EndOperation();
        }
        if (n <= 0) {
            // The rest goes when the socket can take more.
            Arm(WM_NNTP_POSTREPLY, FD_READ | FD_WRITE);
            return TRUE;
        }
        m_nPostSent += size_t(n);
    }
    Arm(WM_NNTP_POSTREPLY);
    return TRUE;
}

BOOL TAsyncNntpSocket::DoPostReply(const char* pData, int nLength)
{
    m_strReply.append(pData, size_t(nLength));
    if (StatusLineEnd() == std::string::npos) {
        Arm(WM_NNTP_POSTREPLY, m_nPostSent < m_strPostText.size() ? FD_READ | FD_WRITE : FD_READ);
        return TRUE;
    }
    const std::string line = StatusLine();
    ResetReply();
    const int nCode = GetReplyCode(line.c_str());
    if (nCode == 340 && !m_bPostStarted && m_pArticleToPost) {
        m_bPostStarted = TRUE;
        m_strPostText = BuildNntpPostText(*m_pArticleToPost);
        m_nPostSent = 0;
        return DoPostWrite();
    }
    switch (nCode) {
    case 240:
        if (m_pSink) {
            m_pSink->OnPostResult(240, nullptr);
            m_pSink->StateEnd(NntpPost, 0);
        }
        break;
    case 440:
        if (m_pSink) {
            m_pSink->OnPostResult(440, nullptr);
            m_pSink->OnServerReply(NntpPost, line.c_str());
        }
        break;
    case 441:
        // The server turned the article down: an error, not a success.
        if (m_pSink) {
            m_pSink->OnPostResult(441, line.c_str());
            m_pSink->StateEnd(NntpPost, 441);
        }
        break;
    default:
        // 480 (authentication wanted), 500 and the rest end the posting as refused.
        if (m_pSink)
            m_pSink->OnServerReply(NntpPost, line.c_str());
        break;
    }
    return EndOperation();
}

void TAsyncNntpSocket::ProcessReply(UINT nMessage, const char* pData, int nLength)
{
    if (m_bBusy || nLength < 0)
        return;
    const int n = nLength > kReadSize ? kReadSize : nLength;
    std::memcpy(m_pReplyBuffer.get(), pData, size_t(n));
    m_pReplyBuffer[n] = '\0';
    m_bBusy = 1;
    BOOL bAlive = TRUE;
    switch (nMessage) {
    case WM_NNTP_GREETING:
        m_bBusy = 0;
        bAlive = DoGreeting(m_pReplyBuffer.get(), n);
        break;
    case WM_NNTP_GROUPREPLY: bAlive = DoGroupReply(m_pReplyBuffer.get(), n); break;
    case WM_NNTP_XOVERREPLY: bAlive = DoXoverReply(m_pReplyBuffer.get(), n); break;
    case WM_NNTP_XOVERMORE: bAlive = DoXoverLines(); break;
    case WM_NNTP_BODYREPLY: bAlive = DoBodyReply(m_pReplyBuffer.get(), n); break;
    case WM_NNTP_LISTREPLY: bAlive = DoListReply(m_pReplyBuffer.get(), n); break;
    case WM_NNTP_NEWGROUPSREPLY: bAlive = DoNewGroupsReply(m_pReplyBuffer.get(), n); break;
    case WM_NNTP_POSTREPLY: bAlive = DoPostReply(m_pReplyBuffer.get(), n); break;
    default: break;
    }
    if (bAlive)
        m_bBusy = 0;
}
