#include "news/nntpsock.h"

#include "mail/msgbody.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "platform/base/registered.h"
#include "platform/base/wintime.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// One read takes at most this much.
constexpr int kReadSize = 32766;

// A count as text with its thousands set apart ("100,000").
std::string WithThousands(int n)
{
    std::string text = std::to_string(n);
    for (int i = int(text.size()) - 3; i > 0; i -= 3)
        text.insert(size_t(i), ",");
    return text;
}
// Overview lines handed over per turn before the reader lets other messages in.
constexpr int kXoverBatch = 256;

// Where an article's body begins: after the empty line that ends its
// header; the text's end when there is none.
size_t ArticleBodyStart(std::string_view text)
{
    for (size_t nPos = 0; nPos < text.size();) {
        const size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos)
            break;
        if (nEnd == nPos || (nEnd == nPos + 1 && text[nPos] == '\r'))
            return nEnd + 1;
        nPos = nEnd + 1;
    }
    return text.size();
}

// The fields of an article's header that say how its body is written (MIME
// version, type with its character set, transfer encoding), as header lines;
// empty when it declares none.
CString BodyFormFields(std::string_view header)
{
    CMsgHeader fields;
    fields.ParseHeader(header.data(), int(header.size()));
    CString strLines;
    for (const char* pszName : {"MIME-Version", "Content-Type", "Content-Transfer-Encoding"})
        if (const char* pszValue = fields.GetField(pszName); pszValue && *pszValue)
            strLines += CString(pszName) + ": " + pszValue + "\r\n";
    return strLines;
}

}  // namespace

void SetNntpNewsHost(INntpNewsHost* pHost) { Registered<INntpNewsHost>() = pHost; }

INntpNewsHost& NntpNewsHost() { return RegisteredOrDefault<INntpNewsHost>(); }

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
    : TAsyncSocket(pSink), m_pSink(pSink), m_bSelfDeleting(bSelfDeleting)
{}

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
    m_nRefusedLines = 0;
    if (m_pSink)
        m_pSink->OnStatus(NntpConnect);
    // A dialog's socket is started again for each operation: a new
    // connection each time, and nothing of the old one's messages.
    if (m_hLookup) {
        WSACancelAsyncRequest(m_hLookup);
        m_hLookup = nullptr;
    }
    if (m_hSocket != INVALID_SOCKET)
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    DiscardWindowMessages(this);
    m_reader.Clear();
    // A connection that cannot even begin (no socket can be made, the
    // look-up is refused) ends as one the server refused: its report comes
    // after the start returned, and every sink ends its step with it.
    if (const int nError = StartConnect(m_strServer, 119))
        PostStartFailure(nError);
    return 0;
}

LRESULT TAsyncNntpSocket::OnHostResolved(WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(m_hWnd))
        return 0;
    int nError = TakeHostLookup(wParam, lParam);
    if (nError == kLookupStale)
        return 0;
    if (nError == 0)
        nError = ConnectPeer(WM_NNTP_GREETING, FD_READ | FD_CLOSE);
    if (nError != 0 && nError != WSAEISCONN) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, nError);
        if (m_bSelfDeleting)
            delete this;
    }
    return 0;
}

// ---- helpers

void TAsyncNntpSocket::ResetReply(size_t nLineLimit, size_t nReplyLimit)
{
    m_reader.SetLineLimit(nLineLimit);
    m_reader.SetReplyLimit(nReplyLimit);
    m_reader.StartReply();
    m_strText.clear();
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
    m_nReadError = 0;
    const int n = m_reader.Receive(m_hSocket, kReadSize);
    if (n > 0)
        return n;
    m_nReadError = n == 0 ? WSAECONNRESET : WSAGetLastError();
    if (m_nReadError == 0)
        m_nReadError = WSAECONNRESET;
    return -1;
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
    if (const int nError = WSAGETSELECTERROR(lParam)) {
        m_nReadError = nError;
        return -1;
    }
    if (WSAGETSELECTEVENT(lParam) != FD_READ) {
        m_nReadError = WSAECONNRESET;
        return -1;
    }
    const int n = ReadReply();
    if (n < 0 && m_nReadError == WSAEWOULDBLOCK)
        return 0;  // a readiness that found nothing after all
    return n;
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
    ResetReply();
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

BOOL TAsyncNntpSocket::FailOperation(int nError, int nOperation)
{
    if (m_pArticlePage) {
        m_pArticlePage->Complete();
        m_pArticlePage = nullptr;
    }
    // Nothing more of this connection is read: what it would send is no
    // reply to anything the client asks.
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    m_bConnected = FALSE;
    m_reader.Clear();
    if (m_pSink)
        m_pSink->StateEnd(nOperation >= 0 ? nOperation : m_nOperation, nError ? nError : WSAECONNRESET);
    return EndOperation();
}

int TAsyncNntpSocket::ReaderError(int nTaken)
{
    return nTaken == replyLineTooLong ? NNTP_ERR_REPLYTOOLONG : NNTP_ERR_REPLYTOOLARGE;
}

int TAsyncNntpSocket::TakeStatusLine(UINT nMessage, std::string& strLine, long lEvents)
{
    const int nTaken = m_reader.TakeLine(strLine);
    if (nTaken == replyIncomplete)
        Arm(nMessage, lEvents);
    return nTaken;
}

void TAsyncNntpSocket::ReportFrame(UINT nMessage, LPARAM lParam, const char* pszText)
{
    HWND hFrame = NntpNewsHost().GetNewsFrame();
    if (!hFrame || !IsWindow(hFrame))
        return;
    ::SendMessage(hFrame, nMessage, 0, pszText ? reinterpret_cast<LPARAM>(pszText) : lParam);
}

CString DescribeNntpResult(int nError)
{
    CString strText;
    switch (nError) {
    case NNTP_ERR_REPLYTOOLONG:
        strText = "The news server sent a line longer than any reply has, so the client stopped reading it.";
        break;
    case NNTP_ERR_REPLYTOOLARGE:
        strText = "The news server's reply went on beyond the size the client reads, so it was stopped.";
        break;
    case NNTP_ERR_OVERVIEWTOOLARGE:
        strText.Format("The news server sent more article headers than the client keeps from one update (%s "
                       "headers, or %d MB of them), so it was stopped; the headers that came before were kept, and "
                       "the next update goes on from there.",
                       WithThousands(TAsyncNntpSocket::kOverviewArticleLimit).c_str(),
                       int(TAsyncNntpSocket::kOverviewLimit / (1024 * 1024)));
        break;
    case NNTP_ERR_NUMBERRANGE:
        strText.Format("The news server gave article numbers beyond %ld, the highest a newsgroup can keep here; "
                       "the group was not updated.",
                       long(kMaxArticleNumber));
        break;
    case NNTP_ERR_GROUPNAME: strText = "The newsgroup's name cannot be sent to a news server."; break;
    case NNTP_ERR_NOT_CONNECTED: strText = "The news server was not connected."; break;
    case 0: break;
    default:
        strText.Format("The connection to the news server ended before the reply was complete. %s",
                       GetWinsockErrorText(nError));
        break;
    }
    return strText;
}

BOOL IsNntpFailure(int nError)
{
    return nError >= WSABASEERR || (nError <= NNTP_ERR_REPLYTOOLONG && nError >= NNTP_ERR_GROUPNAME);
}

BOOL ParseNntpNumber(const char*& pszText, LONG nMax, LONG& nValue)
{
    const char* p = pszText;
    while (*p == ' ' || *p == '\t')
        ++p;
    uint64_t n = 0;
    BOOL bFits = *p >= '0' && *p <= '9';
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (n <= uint64_t(nMax))
            n = n * 10 + uint64_t(*p - '0');
    }
    if (n > uint64_t(nMax))
        bFits = FALSE;
    pszText = p;
    nValue = bFits ? LONG(n) : 0;
    return bFits;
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
    if (!m_pGroup)
        return -1;
    // A name with a blank or a line break would put another command on the
    // line; an empty one asks for no group. Neither is sent, and the owner
    // is told why the operation ends.
    const char* pszName = m_pGroup->GetGroup();
    if (!IsValidGroupName(pszName)) {
        if (m_pSink)
            m_pSink->StateEnd(m_nOperation, NNTP_ERR_GROUPNAME);
        return NNTP_ERR_GROUPNAME;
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
    // The whole article: its header says how the body is written.
    strLine.Format("%s %ld", "ARTICLE", m_nFirstArticle);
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
    if (!NntpNewsHost().GetLastCheckTime(m_strServer, nSince))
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
    if (n < 0 && m_nReadError == WSAEWOULDBLOCK) {
        Arm(WM_NNTP_GREETING);
        return 0;
    }
    if (n <= 0) {
        if (m_pSink)
            m_pSink->StateEnd(NntpConnect, m_nReadError);
        if (m_bSelfDeleting)
            delete this;
        return 0;
    }
    DoGreeting();
    return 0;
}

BOOL TAsyncNntpSocket::DoGreeting()
{
    std::string line;
    const int nTaken = TakeStatusLine(WM_NNTP_GREETING, line);
    if (nTaken == replyIncomplete)
        return TRUE;
    if (nTaken != replyComplete)
        return FailOperation(ReaderError(nTaken), NntpConnect);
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

LRESULT TAsyncNntpSocket::HandleReply(UINT nMessage, WPARAM wParam, LPARAM lParam, BOOL (TAsyncNntpSocket::*pStep)())
{
    if (!EnterHandler(nMessage, wParam, lParam))
        return 0;
    // A read that fails ends the operation, and says so.
    if (ReadEvent(lParam) < 0) {
        FailOperation(m_nReadError);
        return 0;
    }
    if ((this->*pStep)())
        m_bBusy = 0;
    return 0;
}

LRESULT TAsyncNntpSocket::OnGroupReply(WPARAM wParam, LPARAM lParam)
{
    return HandleReply(WM_NNTP_GROUPREPLY, wParam, lParam, &TAsyncNntpSocket::DoGroupReply);
}

LRESULT TAsyncNntpSocket::OnXoverReply(WPARAM wParam, LPARAM lParam)
{
    return HandleReply(WM_NNTP_XOVERREPLY, wParam, lParam, &TAsyncNntpSocket::DoXoverReply);
}

LRESULT TAsyncNntpSocket::OnBodyReply(WPARAM wParam, LPARAM lParam)
{
    return HandleReply(WM_NNTP_BODYREPLY, wParam, lParam, &TAsyncNntpSocket::DoBodyReply);
}

LRESULT TAsyncNntpSocket::OnListReply(WPARAM wParam, LPARAM lParam)
{
    return HandleReply(WM_NNTP_LISTREPLY, wParam, lParam, &TAsyncNntpSocket::DoListReply);
}

LRESULT TAsyncNntpSocket::OnNewGroupsReply(WPARAM wParam, LPARAM lParam)
{
    return HandleReply(WM_NNTP_NEWGROUPSREPLY, wParam, lParam, &TAsyncNntpSocket::DoNewGroupsReply);
}

BOOL TAsyncNntpSocket::DoGroupReply()
{
    std::string line;
    const int nTaken = TakeStatusLine(WM_NNTP_GROUPREPLY, line);
    if (nTaken == replyIncomplete) {
        // The status line goes on in the next read.
        m_bContinuation = 1;
        return TRUE;
    }
    m_bContinuation = 0;
    if (nTaken != replyComplete)
        return FailOperation(ReaderError(nTaken));
    if (GetReplyCode(line.c_str()) != 211 || !m_pGroup) {
        if (m_pSink)
            m_pSink->OnServerReply(NntpGroupUpdate, line.c_str());
        return EndOperation();
    }
    // "211 count first last name": the three numbers go to the group. A
    // number the group cannot hold refuses the reply; nothing is changed.
    const char* p = line.c_str() + 3;
    LONG numbers[3] = {};
    for (LONG& v : numbers) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;  // a short reply leaves the rest 0
        if (!ParseNntpNumber(p, kMaxArticleNumber, v))
            return FailOperation(NNTP_ERR_NUMBERRANGE);
        while (*p && *p != ' ')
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
    case NntpOverview: {
        if (m_nFirstArticle == 0)
            m_nFirstArticle = m_pGroup->m_nFirstAvailable;
        if (m_nLastArticle == 0)
            m_nLastArticle = m_pGroup->m_nLastAvailable;
        // Nothing new (the first wanted lies past the group's last, or the
        // group is empty): there is nothing to ask for.
        if (m_nLastArticle <= 0 || m_nFirstArticle > m_nLastArticle) {
            if (m_pSink)
                m_pSink->StateEnd(NntpOverview, 0);
            return EndOperation();
        }
        ReportFrame(WM_NEWS_STATUSTEXT, 0, "Retrieving news article headers");
        ReportFrame(WM_NEWS_PROGRESSRANGE, 0);
        const int64_t nSteps =
            int64_t(m_pGroup->m_nFirstRetrieved) + m_pGroup->m_nEstimatedCount - m_pGroup->m_nLastRetrieved;
        ReportFrame(WM_NEWS_PROGRESSRANGE, LPARAM(std::clamp<int64_t>(nSteps, 0, kMaxArticleNumber)));
        return AfterCommand(SendXover());
    }
    default: return TRUE;
    }
}

LRESULT TAsyncNntpSocket::OnXoverMore(WPARAM wParam, LPARAM lParam)
{
    if (!EnterHandler(WM_NNTP_XOVERMORE, wParam, lParam))
        return 0;
    if (DoXoverLines())
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoXoverReply()
{
    if (!m_bContinuation) {
        // The status code counts only once its line is whole.
        std::string line;
        const int nTaken = TakeStatusLine(WM_NNTP_XOVERREPLY, line);
        if (nTaken == replyIncomplete)
            return TRUE;
        if (nTaken != replyComplete)
            return FailOperation(ReaderError(nTaken));
        if (GetReplyCode(line.c_str()) != 224) {
            if (m_pSink)
                m_pSink->OnServerReply(NntpOverview, line.c_str());
            return EndOperation();
        }
        m_bContinuation = 1;
        // The lines are handed on one by one: each is bounded, and so are
        // the lines taken together.
        ResetReply(kOverviewLineLimit, CReplyReader::kNoReplyLimit);
        m_nRefusedLines = 0;
        m_nOverviewBytes = 0;
        m_nOverviewArticles = 0;
        m_nLastOverview = 0;
    }
    return DoXoverLines();
}

BOOL TAsyncNntpSocket::DoXoverLines()
{
    std::string line;
    for (int nLines = 0;; ++nLines) {
        if (nLines == kXoverBatch) {
            // Other messages get their turn; the window is gone if the user's
            // Stop destroyed the socket meanwhile, and the message with it.
            PostMessage(WM_NNTP_XOVERMORE, 0, 0);
            return TRUE;
        }
        BOOL bEnd = FALSE;
        const int nTaken = m_reader.TakeBodyLine(line, bEnd);
        if (nTaken == replyIncomplete) {
            Arm(WM_NNTP_XOVERREPLY);
            return TRUE;
        }
        if (nTaken != replyComplete) {
            ++m_nRefusedLines;  // dropped up to its end; the next line follows
            continue;
        }
        if (bEnd) {
            if (m_pSink) {
                if (m_nRefusedLines)
                    m_pSink->OnRefusedLines(NntpOverview, m_nRefusedLines);
                m_pSink->StateEnd(NntpOverview, 0);
            }
            return EndOperation();
        }
        // A line holding a NUL is no overview line: it cannot be read whole.
        if (line.find('\0') != std::string::npos) {
            ++m_nRefusedLines;
            continue;
        }
        // Only the articles asked for are taken, each once, in the order
        // the server must send them: a number outside the range (0,
        // negative, past the last) or not above the one before is left out.
        const char* pNumber = line.c_str();
        LONG nArticle = 0;
        if (!ParseNntpNumber(pNumber, kMaxArticleNumber, nArticle) || (*pNumber != '\t' && *pNumber != '\0') ||
            nArticle < std::max<LONG>(m_nFirstArticle, 1) || nArticle > m_nLastArticle || nArticle <= m_nLastOverview) {
            ++m_nRefusedLines;
            continue;
        }
        // The headers already taken stay; the rest of the update is not read.
        if (line.size() > kOverviewLimit - m_nOverviewBytes || m_nOverviewArticles >= kOverviewArticleLimit)
            return FailOperation(NNTP_ERR_OVERVIEWTOOLARGE);
        m_nOverviewBytes += line.size();
        ++m_nOverviewArticles;
        m_nLastOverview = nArticle;
        if (m_pSink && m_pSink->OnOverviewLine(line.c_str()) != 0)
            ++m_nRefusedLines;
    }
}

BOOL TAsyncNntpSocket::DoBodyReply()
{
    if (!m_bContinuation) {
        std::string line;
        const int nTaken = TakeStatusLine(WM_NNTP_BODYREPLY, line);
        if (nTaken == replyIncomplete)
            return TRUE;
        if (nTaken != replyComplete)
            return FailOperation(ReaderError(nTaken));
        const int nCode = GetReplyCode(line.c_str());
        if (nCode != 220) {
            // Only 220 carries the article: anything else is a refusal, and
            // the header stays as it was.
            if (m_pSink) {
                m_pSink->OnError(nCode, 0);
                m_pSink->OnServerReply(NntpArticleBody, line.c_str());
            }
            return EndOperation();
        }
        m_bContinuation = 1;
        // An article's lines may be long; the article as a whole is bounded.
        ResetReply(kArticleLimit, kArticleLimit);
    }
    std::string body;
    const int nTaken = m_reader.TakeReply(EReplyEnd::DotLine, body);
    if (nTaken == replyIncomplete) {
        Arm(WM_NNTP_BODYREPLY);
        return TRUE;
    }
    if (nTaken != replyComplete)
        return FailOperation(ReaderError(nTaken));
    m_bContinuation = 0;
    const size_t nBodyStart = ArticleBodyStart(body);
    CString strBody(std::string_view(body).substr(nBodyStart));
    // The cut lines apply to the body as a whole, never to a read's piece of it.
    NntpNewsHost().ApplyCutLines(strBody);
    INntpArticleJob* pJob = dynamic_cast<INntpArticleJob*>(m_pSink);
    // In front of the body, the fields that say how it is written, so that
    // the page and the job decode it as declared; nothing else of the
    // header, which the window shows from the article's own fields. Articles
    // shown as one are one text, which no single article's fields describe.
    CString strText =
        pJob && pJob->GetItemCount() == 1 ? BodyFormFields(std::string_view(body).substr(0, nBodyStart)) : CString();
    strText += strText.IsEmpty() ? "\r\n\r\n" : "\r\n";
    strText += strBody;
    ResetReply();

    if (!m_pArticlePage)
        m_pArticlePage = NntpNewsHost().CreateArticlePage();
    if (m_pArticlePage)
        m_pArticlePage->Append(strText, strText.GetLength());
    CMsgHeader* pHeader = pJob ? pJob->GetCurrentHeader() : nullptr;
    // The header keeps its text in the stored form, the doubled dots the
    // reader took off given back.
    if (pHeader)
        pHeader->AppendBody(CString(StoredBodyOf(strBody.view())));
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

BOOL TAsyncNntpSocket::DoListReply()
{
    if (!m_bContinuation) {
        std::string line;
        const int nTaken = TakeStatusLine(WM_NNTP_LISTREPLY, line);
        if (nTaken == replyIncomplete)
            return TRUE;
        if (nTaken != replyComplete)
            return FailOperation(ReaderError(nTaken));
        if (GetReplyCode(line.c_str()) != 215) {
            // A one-line refusal: no list follows.
            if (m_pSink)
                m_pSink->OnServerReply(NntpListGroups, line.c_str());
            return EndOperation();
        }
        m_bContinuation = 1;
        ResetReply(CReplyReader::kDefaultLineLimit, kListLimit);
        // The list goes to the owner whole: status line, groups, "." line.
        m_strText = line + "\r\n";
    }
    const size_t nBefore = m_strText.size();
    BOOL bEnd = FALSE;
    const int nTaken = m_reader.TakeDotBody(m_strText, bEnd);
    if (nTaken != replyComplete && nTaken != replyIncomplete)
        return FailOperation(ReaderError(nTaken));
    if (!bEnd) {
        const int nLines = int(std::count(m_strText.begin() + std::ptrdiff_t(nBefore), m_strText.end(), '\n'));
        if (nLines && m_pSink)
            m_pSink->OnListProgress(nLines);
        Arm(WM_NNTP_LISTREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    if (m_pSink) {
        m_pSink->OnGroupList(m_strText.c_str());
        m_pSink->StateEnd(NntpListGroups, 0);
    }
    return EndOperation();
}

BOOL TAsyncNntpSocket::DoNewGroupsReply()
{
    if (!m_bContinuation) {
        std::string line;
        const int nTaken = TakeStatusLine(WM_NNTP_NEWGROUPSREPLY, line);
        if (nTaken == replyIncomplete)
            return TRUE;
        if (nTaken != replyComplete)
            return FailOperation(ReaderError(nTaken));
        if (GetReplyCode(line.c_str()) != 231) {
            if (m_pSink) {
                m_pSink->OnNewGroups(nullptr);
                m_pSink->OnServerReply(NntpNewGroups, line.c_str());
            }
            return EndOperation();
        }
        m_bContinuation = 1;
        ResetReply(CReplyReader::kDefaultLineLimit, kListLimit);
        m_strText = line + "\r\n";
    }
    BOOL bEnd = FALSE;
    const int nTaken = m_reader.TakeDotBody(m_strText, bEnd);
    if (nTaken != replyComplete && nTaken != replyIncomplete)
        return FailOperation(ReaderError(nTaken));
    if (!bEnd) {
        Arm(WM_NNTP_NEWGROUPSREPLY);
        return TRUE;
    }
    m_bContinuation = 0;
    if (m_pSink) {
        m_pSink->OnNewGroups(m_strText.c_str());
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
        FailOperation(m_nReadError);
        return 0;
    }
    if (DoPostReply())
        m_bBusy = 0;
    return 0;
}

BOOL TAsyncNntpSocket::DoPostWrite()
{
    while (m_nPostSent < m_strPostText.size()) {
        const int n =
            winsock::send(m_hSocket, m_strPostText.data() + m_nPostSent, int(m_strPostText.size() - m_nPostSent), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
            return FailOperation(WSAGetLastError());
        if (n <= 0) {
            // The rest goes when the socket can take more.
            Arm(WM_NNTP_POSTREPLY, FD_READ | FD_WRITE | FD_CLOSE);
            return TRUE;
        }
        m_nPostSent += size_t(n);
    }
    Arm(WM_NNTP_POSTREPLY);
    return TRUE;
}

BOOL TAsyncNntpSocket::DoPostReply()
{
    std::string line;
    const int nTaken =
        TakeStatusLine(WM_NNTP_POSTREPLY, line,
                       m_nPostSent < m_strPostText.size() ? FD_READ | FD_WRITE | FD_CLOSE : FD_READ | FD_CLOSE);
    if (nTaken == replyIncomplete)
        return TRUE;
    if (nTaken != replyComplete)
        return FailOperation(ReaderError(nTaken));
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
    m_reader.Append(pData, size_t(nLength));
    m_bBusy = 1;
    BOOL bAlive = TRUE;
    switch (nMessage) {
    case WM_NNTP_GREETING:
        m_bBusy = 0;
        bAlive = DoGreeting();
        break;
    case WM_NNTP_GROUPREPLY: bAlive = DoGroupReply(); break;
    case WM_NNTP_XOVERREPLY:
    case WM_NNTP_XOVERMORE: bAlive = DoXoverReply(); break;
    case WM_NNTP_BODYREPLY: bAlive = DoBodyReply(); break;
    case WM_NNTP_LISTREPLY: bAlive = DoListReply(); break;
    case WM_NNTP_NEWGROUPSREPLY: bAlive = DoNewGroupsReply(); break;
    case WM_NNTP_POSTREPLY: bAlive = DoPostReply(); break;
    default: break;
    }
    if (bAlive)
        m_bBusy = 0;
}
