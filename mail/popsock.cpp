#include "mail/popsock.h"
#include "common/sharedstring.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "net/netsettings.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr long kReadEvents = FD_READ | FD_CLOSE;
// The LIST reply is read a block of this size a turn, the window going on
// between the turns.
constexpr int kListBlockSize = 65536;
// How often the idle time is looked at.
constexpr UINT kIdleCheckMs = 250;

// The first number of the text and what follows it; a number past 10^18
// stays there (whatever it is, it is too large).
uint64_t ParseNumber(const char*& p)
{
    while (*p == ' ')
        ++p;
    uint64_t n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < UINT64_C(100000000000000000))
            n = n * 10 + uint64_t(*p - '0');
        ++p;
    }
    return n;
}
}  // namespace

int TMailSink::OnMessageReceived(int, uint64_t, LPCTSTR) { return 0; }
void TMailSink::OnMessageCount(int) {}
BOOL TMailSink::CommitReceivedMail() { return TRUE; }
void TMailSink::OnMessageTooLarge(int, uint64_t, uint64_t, BOOL) {}
BOOL TMailSink::BeginTransmission() { return TRUE; }

CString DescribePopResult(int nResult, const char* pszReply)
{
    CString strText;
    switch (nResult) {
    case POPSOCKET_LISTTOOLONG:
        strText.Format("The mail server's list of its messages (its answer to LIST) went on beyond %d MB, far more "
                       "than any mailbox needs; nothing was retrieved, the connection was ended and the server keeps "
                       "every message.",
                       int(TAsyncPopSocket::kListReplyLimit / (1024 * 1024)));
        break;
    case POPSOCKET_RETRREFUSED:
        strText.Format("The mail server would not list its messages, and then refused a message it had counted "
                       "(it answered \"%s\"), so retrieving stopped there.",
                       pszReply ? pszReply : "");
        break;
    case POPSOCKET_REPLYTOOLONG:
        strText.Format("The mail server sent a reply line longer than %d bytes, which no mail server sends; the "
                       "connection was ended.",
                       int(TAsyncPopSocket::kReplyLineLimit));
        break;
    case POPSOCKET_MESSAGETOOLARGE:
        strText = "A message went on beyond the size allowed for one mail message; the connection was ended and "
                  "the server keeps every message.";
        break;
    case POPSOCKET_MAILNOTSTORED: strText = "The received mail could not be saved; it stays on the server."; break;
    case POPSOCKET_COUNTTOOLARGE:
        strText.Format("The mail server said the mailbox holds more than %llu messages, more than any mailbox holds; "
                       "nothing was retrieved, the connection was ended and the server keeps every message.",
                       static_cast<unsigned long long>(kMostMailboxMessages));
        break;
    default: break;
    }
    return strText;
}

BEGIN_MESSAGE_MAP(TAsyncPopSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
    ON_MESSAGE(WM_POP_CANCEL, OnCancel)
    ON_MESSAGE(WM_POP_GREETING, OnGreeting)
    ON_MESSAGE(WM_POP_USERREPLY, OnUserReply)
    ON_MESSAGE(WM_POP_PASSREPLY, OnPassReply)
    ON_MESSAGE(WM_POP_STATREPLY, OnStatReply)
    ON_MESSAGE(WM_POP_LISTREPLY, OnListReply)
    ON_MESSAGE(WM_POP_RETRREPLY, OnRetrReply)
    ON_MESSAGE(WM_POP_RETRDATA, OnRetrData)
    ON_MESSAGE(WM_POP_DELEREPLY, OnDeleReply)
    ON_MESSAGE(WM_POP_XMITREPLY, OnXmitReply)
    ON_MESSAGE(WM_POP_SENDREADY, OnSendReady)
    ON_MESSAGE(WM_POP_XMITDONE, OnXmitDone)
    ON_MESSAGE(WM_POP_QUITREPLY, OnQuitReply)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TAsyncPopSocket::TAsyncPopSocket(CWnd* pOwner, TMailSink* pSink) : TAsyncSocket(pOwner), m_pSink(pSink) {}

TAsyncPopSocket::~TAsyncPopSocket()
{
    // The owner deleting the socket hears nothing more from it, and waits
    // for nothing: the server keeps what no saved store holds.
    LetGo(FALSE);
}

void TAsyncPopSocket::LetGo(BOOL bMailSaved)
{
    m_bClosing = TRUE;
    StopIdleTimer();
    // In the middle of a transmitted message a QUIT would be taken as its
    // text: the connection just goes, and the server sends nothing.
    const BOOL bMidMessage = m_nMode == 2 && m_bTransmitting && m_nArmed != WM_POP_XMITDONE;
    if (m_bLoggedIn && m_hSocket != INVALID_SOCKET && !bMidMessage && (bMailSaved || !m_bUnsavedDeletions)) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        SendCommand("QUIT");  // its reply is not waited for
    }
    m_bUnsavedDeletions = FALSE;
    m_bInData = FALSE;
    CloseReceiveFile();
    DropConnection();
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
    m_reader.Clear();
    m_nIdleSeconds = GetIdleTimeoutSeconds();
    StartIdleTimer();
    return StartConnect(strHost, 110);
}

void TAsyncPopSocket::StartIdleTimer()
{
    m_dwLastActivity = GetTickCount();
    if (m_nIdleSeconds > 0 && !m_bIdleTimer && m_hWnd)
        m_bIdleTimer = SetTimer(kPopIdleTimer, kIdleCheckMs) != 0;
}

void TAsyncPopSocket::StopIdleTimer()
{
    if (m_bIdleTimer && m_hWnd && IsWindow(m_hWnd))
        KillTimer(kPopIdleTimer);
    m_bIdleTimer = FALSE;
}

void TAsyncPopSocket::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPopIdleTimer) {
        TAsyncSocket::OnTimer(nIDEvent);
        return;
    }
    // Only a step that waits for the server counts: a box the owner shows
    // meanwhile is the user's time.
    if (m_nArmed == 0) {
        m_dwLastActivity = GetTickCount();
        return;
    }
    // A message on its way moves while the server takes its bytes, however
    // slowly: the connection's queue going down is the server reading.
    if (m_nArmed == WM_POP_SENDREADY || m_nArmed == WM_POP_XMITDONE) {
        const size_t nUnacknowledged = GetSocketUnacknowledged(m_hSocket);
        if (nUnacknowledged != m_nUnacknowledged) {
            m_nUnacknowledged = nUnacknowledged;
            m_dwLastActivity = GetTickCount();
            return;
        }
    }
    if (GetTickCount() - m_dwLastActivity >= DWORD(m_nIdleSeconds) * 1000)
        EndIdleStep();
}

void TAsyncPopSocket::EndIdleStep()
{
    const UINT nStep = m_nArmed;
    TakeStep(nStep);
    StopIdleTimer();
    switch (nStep) {
    case WM_POP_GREETING:
    case WM_POP_USERREPLY:
    case WM_POP_PASSREPLY:
        DropConnection();
        m_pSink->StateEnd(nStep == WM_POP_GREETING    ? popConnect
                          : nStep == WM_POP_USERREPLY ? popUser
                                                      : popPass,
                          WSAETIMEDOUT);
        break;
    case WM_POP_XMITREPLY:
    case WM_POP_SENDREADY:
        // The message's end never went out: the server cannot hold it, and
        // it stays in the Outbox; the session is over.
        DropConnection();
        m_pSink->StateEnd(popSend, WSAETIMEDOUT);
        m_pSink->StateEnd(popQuit, 0);
        break;
    case WM_POP_XMITDONE: EndUnknownSend(); break;
    case WM_POP_QUITREPLY: DropConnection(); break;
    default:
        // What arrived whole is filed; without QUIT the server keeps the rest.
        FailRetrieval(WSAETIMEDOUT);
        break;
    }
}

LRESULT TAsyncPopSocket::OnHostResolved(WPARAM wParam, LPARAM lParam)
{
    int nError = TakeHostLookup(wParam, lParam);
    if (nError == kLookupStale)
        return 0;
    if (nError == 0) {
        m_nArmed = WM_POP_GREETING;
        m_reader.StartReply();
        nError = ConnectPeer(WM_POP_GREETING, kReadEvents);
    }
    if (nError == WSAEISCONN) {
        m_pSink->StateEnd(popConnect, 0);
    } else if (nError != 0) {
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
    if ((lEvents & FD_READ) && m_reader.GetPendingSize() > 0)
        PostMessage(nMessage, WPARAM(m_hSocket), WSAMAKESELECTREPLY(FD_READ, 0));
    return 0;
}

int TAsyncPopSocket::SendCommand(const CString& strLine)
{
    m_reader.SetReplyLimit(CReplyReader::kDefaultReplyLimit);
    m_reader.StartReply();
    CString strOut = strLine + "\r\n";
    // The server's time to answer counts from here.
    m_dwLastActivity = GetTickCount();
    int n = winsock::send(m_hSocket, strOut, strOut.GetLength(), 0);
    return n == strOut.GetLength() ? 0 : (n == SOCKET_ERROR ? WSAGetLastError() : WSAENOBUFS);
}

BOOL TAsyncPopSocket::Fill(int nMax)
{
    m_nReadError = 0;
    const int n = m_reader.Receive(m_hSocket, size_t(nMax));
    if (n > 0) {
        m_dwLastActivity = GetTickCount();
        return TRUE;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        return FALSE;
    m_nReadError = n == 0 ? WSAECONNRESET : WSAGetLastError();
    if (m_nReadError == 0)
        m_nReadError = WSAECONNRESET;
    return FALSE;
}

int TAsyncPopSocket::ReadReply()
{
    // A step reads what has arrived; an incomplete line waits for the next
    // readiness.
    for (;;) {
        std::string line;
        const int nTaken = m_reader.TakeLine(line);
        if (nTaken == replyComplete) {
            m_nReadError = 0;
            m_strReply = CString(line.data(), int(line.size()));
            // The status word counts wherever it stands in the line: some
            // servers put a tag before it; "+OK" wins over "-ERR".
            const CSharedString reply(m_strReply);
            if (reply.Contains("+OK"))
                return POP_REPLY_OK;
            if (reply.Contains("-ERR"))
                return POP_REPLY_ERR;
            return POP_REPLY_OTHER;
        }
        if (nTaken != replyIncomplete) {
            // No sound server sends such a line: nothing after it can be trusted.
            m_strReply.Empty();
            m_nReadError = POPSOCKET_REPLYTOOLONG;
            return POP_REPLY_FAILED;
        }
        if (!Fill())
            return m_nReadError ? POP_REPLY_FAILED : POP_REPLY_INCOMPLETE;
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
    if (nReply == POP_REPLY_FAILED && !WSAGETSELECTERROR(lParam) && m_nReadError == POPSOCKET_REPLYTOOLONG) {
        DropConnection();
        m_pSink->StateEnd(popConnect, POPSOCKET_REPLYTOOLONG);
        return 0;
    }
    if (nReply != POP_REPLY_OK) {
        if (nReply == POP_REPLY_FAILED)
            m_strReply = GetWinsockErrorName(WSAGETSELECTERROR(lParam) ? WSAGETSELECTERROR(lParam) : m_nReadError);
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
    } else if (nReply == POP_REPLY_FAILED) {
        DropConnection();
        m_pSink->StateEnd(popUser, m_nReadError);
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
    } else if (nReply == POP_REPLY_FAILED) {
        DropConnection();
        m_pSink->StateEnd(popPass, m_nReadError);
    } else if (nReply == POP_REPLY_OK) {
        m_bLoggedIn = TRUE;
        m_pSink->StateEnd(popPass, 0);
        if (m_nMode == 1) {
            m_pSink->OnStatus(popRetrieve);
            SendStat();
        } else if (m_nMode == 2) {
            m_pSink->OnStatus(popSend);
            if (m_pSink->BeginTransmission()) {
                SendXtndXmit();
            } else {
                m_pSink->OnStatus(popQuit);
                Quit();
            }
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
            FailRetrieval(nError ? nError : m_nReadError);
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
    if (m_nMode != 1) {
        m_pSink->OnMessageCount(int(std::min<uint64_t>(m_nMessageCount, kMostMailboxMessages)));
        return 0;
    }
    m_sizes.clear();
    m_bCountUnlisted = FALSE;
    // A count no mailbox reaches is no count to size anything by: nothing
    // is asked for, and without QUIT the server deletes nothing.
    if (m_nMessageCount > kMostMailboxMessages) {
        FailRetrieval(POPSOCKET_COUNTTOOLARGE);
        return 0;
    }
    if (m_nMessageCount > 0)
        SendList();
    else
        BeginRetrieval(0);
    return 0;
}

void TAsyncPopSocket::BeginRetrieval(uint64_t nCount)
{
    m_nMessageCount = nCount;
    m_nRemaining = int(nCount);
    m_pSink->OnMessageCount(int(nCount));
    RetrieveNext();
}

int TAsyncPopSocket::SendList()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    if (int nError = SendCommand("LIST"))
        return nError;
    m_reader.SetReplyLimit(kListReplyLimit);
    m_bListStatus = FALSE;
    return Arm(WM_POP_LISTREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnListReply(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_LISTREPLY))
        return 0;
    if (const int nError = WSAGETSELECTERROR(lParam)) {
        FailRetrieval(nError);
        return 0;
    }
    if (!m_bListStatus) {
        const int nReply = ReadReply();
        if (nReply == POP_REPLY_INCOMPLETE) {
            Arm(WM_POP_LISTREPLY, kReadEvents);
            return 0;
        }
        if (nReply == POP_REPLY_FAILED) {
            FailRetrieval(m_nReadError);
            return 0;
        }
        if (nReply != POP_REPLY_OK) {
            // Without the sizes only the bound on arriving data applies, and
            // the count is the server's word alone: the first message it
            // refuses ends the receive.
            m_bCountUnlisted = TRUE;
            BeginRetrieval(m_nMessageCount);
            return 0;
        }
        m_bListStatus = TRUE;
    }
    // One block a turn: a long list never holds the window.
    std::string strList;
    int nTaken = m_reader.TakeReply(EReplyEnd::DotLine, strList);
    if (nTaken == replyIncomplete) {
        if (!Fill(kListBlockSize)) {
            if (m_nReadError)
                FailRetrieval(m_nReadError);
            else
                Arm(WM_POP_LISTREPLY, kReadEvents);
            return 0;
        }
        nTaken = m_reader.TakeReply(EReplyEnd::DotLine, strList);
    }
    if (nTaken == replyIncomplete) {
        Arm(WM_POP_LISTREPLY, kReadEvents);
        return 0;
    }
    if (nTaken != replyComplete) {
        FailRetrieval(nTaken == replyTooLarge ? POPSOCKET_LISTTOOLONG : POPSOCKET_REPLYTOOLONG);
        return 0;
    }
    // "n size" a line; numbers outside the mailbox are no message of it.
    // Only what is listed is kept, and the messages asked for are those up
    // to the highest number listed: a count that claims more sizes nothing.
    const char* p = strList.c_str();
    uint64_t nHighest = 0;
    while (*p) {
        char* pEnd = nullptr;
        const unsigned long long nMessage = std::strtoull(p, &pEnd, 10);
        const unsigned long long nSize = pEnd != p ? std::strtoull(pEnd, &pEnd, 10) : 0;
        if (nMessage >= 1 && nMessage <= m_nMessageCount) {
            m_sizes.emplace_back(uint32_t(nMessage), uint64_t(nSize));
            nHighest = std::max<uint64_t>(nHighest, nMessage);
        }
        const char* pLine = std::strchr(p, '\n');
        p = pLine ? pLine + 1 : p + std::strlen(p);
    }
    std::stable_sort(m_sizes.begin(), m_sizes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    BeginRetrieval(nHighest);
    return 0;
}

uint64_t TAsyncPopSocket::GetListedSize(int nMessage) const
{
    // The first line a number has counts.
    const auto it = std::lower_bound(m_sizes.begin(), m_sizes.end(), uint32_t(std::max(nMessage, 0)),
                                     [](const auto& entry, uint32_t n) { return entry.first < n; });
    return it != m_sizes.end() && it->first == uint32_t(nMessage) ? it->second : 0;
}

void TAsyncPopSocket::FailRetrieval(int nError)
{
    m_bInData = FALSE;
    CloseReceiveFile();
    DropConnection();
    m_pSink->StateEnd(popRetrieve, nError ? nError : WSAECONNRESET);
}

int TAsyncPopSocket::RetrieveNext()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    // A message over the bound is never asked for: it stays on the server.
    while (m_nRemaining > 0 && GetListedSize(m_nRemaining) > m_nMessageLimit) {
        m_pSink->OnMessageTooLarge(m_nRemaining, GetListedSize(m_nRemaining), m_nMessageLimit, FALSE);
        --m_nRemaining;
    }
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
        FailRetrieval(m_nReadError);
        return 0;
    }
    if (nReply != POP_REPLY_OK) {
        // Refused: nothing follows, nothing is filed or deleted. A count
        // no list backs goes no further than the first refusal.
        if (m_bCountUnlisted)
            EndReceive(POPSOCKET_RETRREFUSED);  // GetLastReply holds the refusal
        else
            RetrieveNext();
        return 0;
    }
    // The status line is the server's, not the message's: the file starts
    // with the message itself.
    CloseReceiveFile();
    m_strReceivePath = CreateMailScratchFile("tempmail");
    if (!m_strReceivePath.IsEmpty()) {
        auto pFile = std::make_unique<CFile>();
        if (pFile->Open(m_strReceivePath, CFile::modeCreate | CFile::modeWrite))
            m_pReceiveFile = std::move(pFile);
    }
    m_nMessageBytes = 0;
    m_bInData = TRUE;
    // The message's bytes count from here; its terminating line is its own.
    m_reader.SetReplyLimit(size_t(std::min<uint64_t>(m_nMessageLimit + 5, SIZE_MAX)));
    m_reader.StartReply();
    switch (TakeMessageBytes()) {
    case 1: FinishMessage(); break;
    case -1: RefuseArrivingMessage(); break;
    default: Arm(WM_POP_RETRDATA, kReadEvents); break;
    }
    return 0;
}

int TAsyncPopSocket::TakeMessageBytes()
{
    std::string data;
    BOOL bEnd = FALSE;
    const int nTaken = m_reader.TakeDotBody(data, bEnd);
    if (nTaken == replyTooLarge)
        return -1;
    m_nMessageBytes += data.size();
    if (m_pReceiveFile && !data.empty()) {
        try {
            m_pReceiveFile->Write(data.data(), UINT(data.size()));
        } catch (const CFileException&) {
            m_pReceiveFile->Abort();
            m_pReceiveFile.reset();  // the message is read to its end, then kept on the server
        }
    }
    return bEnd ? 1 : 0;
}

void TAsyncPopSocket::RefuseArrivingMessage()
{
    const int nMessage = m_nRemaining + 1;
    const uint64_t nArrived = m_reader.GetReplySize();
    m_bInData = FALSE;
    CloseReceiveFile();
    // The rest of the message is still on its way: the connection cannot go
    // on, and without QUIT the server deletes nothing.
    DropConnection();
    m_pSink->OnMessageTooLarge(nMessage, nArrived, m_nMessageLimit, TRUE);
    m_pSink->StateEnd(popRetrieve, POPSOCKET_MESSAGETOOLARGE);
}

LRESULT TAsyncPopSocket::OnRetrData(WPARAM, LPARAM lParam)
{
    if (!TakeStep(WM_POP_RETRDATA))
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    if (nError || !Fill(kBlockSize)) {
        if (!nError && !m_nReadError) {
            Arm(WM_POP_RETRDATA, kReadEvents);
            return 0;
        }
        // The connection broke inside a message: it is neither filed nor
        // deleted, and no QUIT can make earlier deletions final.
        FailRetrieval(nError ? nError : m_nReadError);
        return 0;
    }
    switch (TakeMessageBytes()) {
    case 1: FinishMessage(); break;
    case -1: RefuseArrivingMessage(); break;
    default: Arm(WM_POP_RETRDATA, kReadEvents); break;
    }
    return 0;
}

void TAsyncPopSocket::FinishMessage()
{
    m_bInData = FALSE;
    BOOL bWritten = m_pReceiveFile != nullptr;
    if (m_pReceiveFile) {
        try {
            m_pReceiveFile->Close();
        } catch (const CFileException&) {
            m_pReceiveFile->Abort();
            bWritten = FALSE;
        }
        m_pReceiveFile.reset();
    }
    m_nFilingResult = bWritten ? m_pSink->OnMessageReceived(m_nRemaining + 1, m_nMessageBytes, m_strReceivePath) : -1;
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
    m_bUnsavedDeletions = TRUE;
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
        FailRetrieval(nError ? nError : m_nReadError);
    } else {
        m_pSink->OnServerReply(popRetrieve, m_strReply);
        m_pSink->OnStatus(popQuit);
        EndReceive();
    }
    return 0;
}

void TAsyncPopSocket::EndReceive(int nStopError)
{
    if (!m_pSink->CommitReceivedMail()) {
        // Without QUIT the server keeps every message.
        DropConnection();
        m_pSink->StateEnd(popQuit, POPSOCKET_MAILNOTSTORED);
        return;
    }
    if (nStopError == 0) {
        Quit();
        return;
    }
    // What arrived is saved and its deletions made final; then the owner
    // hears why the receive stopped.
    SendQuit();
    m_pSink->StateEnd(popRetrieve, nStopError);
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
    if (nReply == POP_REPLY_FAILED) {
        DropConnection();
        m_pSink->StateEnd(popSend, m_nReadError);
        m_pSink->StateEnd(popQuit, 0);
        return 0;
    }
    if (nReply != POP_REPLY_OK || !m_pMessage) {
        m_pSink->OnServerReply(popSend, m_strReply);
        m_pSink->OnStatus(popQuit);
        Quit();
        return 0;
    }
    m_bTransmitting = TRUE;
    m_bHandedOver = FALSE;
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
        // Bytes the connection takes are the upload moving.
        if (nTaken > 0)
            m_dwLastActivity = GetTickCount();
        if (bHead) {
            m_outgoing.erase(0, nTaken);
        } else {
            if (nTaken > 0)
                ++m_nBodyBlocks;
            m_nSendOffset += nTaken;
            m_nPending -= nTaken;
        }
        if (nTaken < nChunk) {
            m_nUnacknowledged = GetSocketUnacknowledged(m_hSocket);
            if (Arm(WM_POP_SENDREADY, FD_WRITE | FD_CLOSE) != 0) {
                m_pSink->OnServerReply(popSend, m_strReply);
                m_pSink->OnStatus(popQuit);
                Quit();
            }
            return;
        }
    }
    // Everything is out: the server's answer tells whether it took it, and
    // the wait for it counts from the last byte handed over.
    m_bHandedOver = TRUE;
    m_nUnacknowledged = GetSocketUnacknowledged(m_hSocket);
    m_dwLastActivity = GetTickCount();
    Arm(WM_POP_XMITDONE, kReadEvents);
}

void TAsyncPopSocket::EndUnknownSend()
{
    // The terminating line went out with the rest: the server may have
    // stored the message, and only its answer would have told.
    DropConnection();
    m_pSink->StateEnd(popSend, POPSOCKET_SENDUNKNOWN);
    m_pSink->StateEnd(popQuit, 0);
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
        // The connection ended after the whole message, before the answer.
        EndUnknownSend();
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
    // QUIT goes out before the owner hears of the end: a box it shows then
    // does not hold the server's deletions back.
    const int nResult = SendQuit();
    if (!m_bClosing)
        m_pSink->StateEnd(popQuit, 0);
    return nResult;
}

int TAsyncPopSocket::SendQuit()
{
    if (!m_bLoggedIn)
        return POPSOCKET_NOTAUTHORIZED;
    m_bLoggedIn = FALSE;
    m_nArmed = 0;
    if (m_hSocket == INVALID_SOCKET)
        return POPSOCKET_MISCERROR;
    WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    if (int nError = SendCommand("QUIT")) {
        DropConnection();
        return nError;
    }
    m_bUnsavedDeletions = FALSE;
    // Nothing waits for the reply: it only closes the connection, and so
    // does deleting the socket before it came.
    return Arm(WM_POP_QUITREPLY, kReadEvents);
}

LRESULT TAsyncPopSocket::OnQuitReply(WPARAM, LPARAM)
{
    if (!TakeStep(WM_POP_QUITREPLY))
        return 0;
    StopIdleTimer();
    DropConnection();
    return 0;
}

void TAsyncPopSocket::DropConnection()
{
    StopIdleTimer();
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
        m_pReceiveFile->Abort();
        m_pReceiveFile.reset();
    }
    if (!m_strReceivePath.IsEmpty()) {
        RemoveFile(m_strReceivePath);
        m_strReceivePath.Empty();
    }
}
