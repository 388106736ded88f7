/*
 * Carries a TCP connection on a hidden window, so that host look-ups and socket readiness arrive
 * as window messages. StartConnect makes the socket and obtains an address, TakeHostLookup accepts
 * or rejects the answer, and ConnectPeer connects and arms the readiness message; they must run in
 * that order. Sockets that install the blocking hook share one hook, a user count and a last-tick
 * time, and their watchdogs cancel a blocking call that lasts too long. The remaining functions
 * turn error codes into names or user-facing sentences, empty a window's message queue and
 * recognise dotted addresses.
 */
#include "net/asyncsock.h"
#include "core/timertable.h"
#include "platform/base/exceptions.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

BOOL g_bCoreStack = FALSE;

namespace {
int g_nHookUsers = 0;
// Holds a meaningful value only while g_nHookUsers is above zero: the first user stores it and the
// last one puts it back.
FARPROC g_pfnPrevHook = nullptr;
int g_nLastWatchdogID = 0;

constexpr int kWatchdogTicks = 10;  // every 500 ms at the table's 50 ms tick
constexpr DWORD kWatchdogPeriodMs = 500;
constexpr int kBlockingLimit = 10;  // cancelled at the 11th consecutive check

// The frame's timers wait while a blocking call runs, so the blocking hook
// ticks the watchdogs itself when a period has passed since the last tick.
std::vector<TAsyncSocket*> g_hookUsers;
// Shared by all hook users and compared by unsigned subtraction, so a wrap of the tick count does
// no harm: from 0xFFFFFF00 to 0x00000100 gives 512 ms.
DWORD g_dwLastWatchdogTick = 0;

struct ErrorName {
    int code;
    const char* name;
};

// Searched from the top, so the first of two equal codes wins: 11004 gives "WSANO_DATA", never
// "WSANO_ADDRESS".
const ErrorName g_errorNames[] = {
    {10004, "WSAEINTR"},
    {10009, "WSAEBADF"},
    {10013, "WSAEACCES"},
    {10014, "WSAEFAULT"},
    {10022, "WSAEINVAL"},
    {10024, "WSAEMFILE"},
    {10035, "WSAEWOULDBLOCK"},
    {10036, "WSAEINPROGRESS"},
    {10037, "WSAEALREADY"},
    {10038, "WSAENOTSOCK"},
    {10039, "WSAEDESTADDRREQ"},
    {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"},
    {10042, "WSAENOPROTOOPT"},
    {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"},
    {10045, "WSAEOPNOTSUPP"},
    {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"},
    {10048, "WSAEADDRINUSE"},
    {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"},
    {10051, "WSAENETUNREACH"},
    {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10055, "WSAENOBUFS"},
    {10056, "WSAEISCONN"},
    {10057, "WSAENOTCONN"},
    {10058, "WSAESHUTDOWN"},
    {10059, "WSAETOOMANYREFS"},
    {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
    {10062, "WSAELOOP"},
    {10063, "WSAENAMETOOLONG"},
    {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"},
    {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM"},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10091, "WSASYSNOTREADY"},
    {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"},
    {11001, "WSAHOST_NOT_FOUND"},
    {11002, "WSATRY_AGAIN"},
    {11003, "WSANO_RECOVERY"},
    {11004, "WSANO_DATA"},
    {11004, "WSANO_ADDRESS"},
    {-20000, "SOCKET_UNINITIALIZED"},
    {-20001, "SOCKET_NOTCONNECTED"},
    {-21000, "POPSOCKET_INVALIDSERVERRESPONSE"},
    {-21001, "POPSOCKET_INVALIDUSER"},
    {-21002, "POPSOCKET_INVALIDPASSWORD"},
    {-21003, "POPSOCKET_NOTAUTHORIZED"},
    {-21004, "POPSOCKET_SERVERERROR"},
    {-21005, "POPSOCKET_MISCERROR"},
    {-21006, "POPSOCKET_XTNDERROR"},
    {-21007, "POPSOCKET_SERVERCANTSEND"},
    {-31000, "NNTPSOCKET_INVALIDSERVERRESPONSE"},
    {-31001, "NNTP_CONNECTIONREFUSED"},
    {-31003, "NNTP_NOTAUTHORIZED"},
};
// Adding or removing a table entry means changing this count too, or the build stops here.
static_assert(sizeof g_errorNames / sizeof g_errorNames[0] == 64);
}  // namespace

BEGIN_MESSAGE_MAP(TAsyncSocket, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
END_MESSAGE_MAP()

TAsyncSocket::TAsyncSocket(void* pOwner) : m_pOwner(pOwner)
{
    // A throw from here skips the destructor, which is harmless at this point: no socket, look-up
    // or hook exists yet.
    if (!CreateEx(0, AfxRegisterWndClass(0), "Velnaro Socket", 0, 0, 0, 0, 0, nullptr, 0)) {
        std::fprintf(stderr, "Can't create socket window!\n");
        AfxThrowResourceException();
    }
}

TAsyncSocket::~TAsyncSocket()
{
    bool hasWindow = m_hWnd && IsWindow(m_hWnd);
    if (hasWindow) {
        DiscardWindowMessages(m_hWnd);
        if (m_hSocket != INVALID_SOCKET)
            WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
    }
    // A pending look-up writes its answer into m_hostBuffer, a member of this object, so it must
    // be cancelled before the memory goes.
    if (m_hLookup) {
        WSACancelAsyncRequest(m_hLookup);
        m_hLookup = nullptr;
    }
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (WSAIsBlocking())
        WSACancelBlockingCall();
    if (m_bHookUser) {
        std::erase(g_hookUsers, this);
        // With two users the first to go brings the count to 1 and leaves the hook in place; the
        // second brings it to 0 and restores the previous hook.
        if (--g_nHookUsers == 0) {
            WSASetBlockingHook(g_pfnPrevHook);
            g_pfnPrevHook = nullptr;
        }
        // The table goes with the main frame; without one there is nothing to remove.
        if (hasWindow)
            if (CTimerTable* table = GetFrameTimerTable())
                table->RemoveTimer(this, UINT(m_nWatchdogID));
    }
    if (hasWindow)
        DestroyWindow();
}

// Call it at most once per socket. A second call would raise the user count again, while the
// destructor lowers it once, so the previous hook would never be restored.
int TAsyncSocket::InstallBlockingHook()
{
    m_bHookUser = TRUE;
    g_hookUsers.push_back(this);
    // Starts a fresh period, so the hook does not tick at once on a time left from long ago.
    g_dwLastWatchdogTick = GetTickCount();
    m_nWatchdogID = ++g_nLastWatchdogID;
    if (CTimerTable* table = GetFrameTimerTable())
        table->AddTimer(this, UINT(m_nWatchdogID), kWatchdogTicks, FALSE);
    // Only the first user swaps the hook. A later swap would return BlockingHook itself and lose
    // the real previous hook.
    if (g_nHookUsers++ == 0)
        g_pfnPrevHook = WSASetBlockingHook(&TAsyncSocket::BlockingHook);
    return 0;
}

// Nothing is retried: a count below nLength means the caller still has the rest to send.
int TAsyncSocket::Send(const char* pData, int nLength)
{
    int n = winsock::send(m_hSocket, pData, nLength, 0);
    return n == SOCKET_ERROR ? WSAGetLastError() : n;
}

// "QUIT" goes out as 6 bytes from a 7-byte buffer, since the closing NUL is not sent. A null or
// empty line sends just CR LF.
int TAsyncSocket::SendLine(const char* pszLine)
{
    size_t len = pszLine ? std::strlen(pszLine) : 0;
    std::unique_ptr<char[]> buf(new char[len + 3]);
    if (len)
        std::memcpy(buf.get(), pszLine, len);
    buf[len] = '\r';
    buf[len + 1] = '\n';
    buf[len + 2] = '\0';
    return Send(buf.get(), int(len + 2));
}

// Unlike Send, a failure comes back as SOCKET_ERROR itself, so the caller must ask WSAGetLastError
// for the reason.
int TAsyncSocket::Receive(void* pBuffer, int nSize)
{
    return winsock::recv(m_hSocket, static_cast<char*>(pBuffer), nSize, 0);
}

int TAsyncSocket::StartConnect(const char* pszHost, int nPort)
{
    // The old look-up must end before m_hostBuffer is handed to a new one.
    if (m_hLookup) {
        WSACancelAsyncRequest(m_hLookup);
        m_hLookup = nullptr;
    }
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    // The answer to an address taken as it was may still wait: it is not
    // this connection's.
    if (m_bDirectAnswer)
        DiscardWindowMessages(this);
    m_bConnected = FALSE;
    std::memset(&m_peerAddr, 0, sizeof m_peerAddr);
    m_peerAddr.sin_family = AF_INET;
    m_peerAddr.sin_port = htons(u_short(nPort));
    m_hSocket = winsock::socket(AF_INET, SOCK_STREAM, 0);
    if (m_hSocket == INVALID_SOCKET)
        return WSAGetLastError();
    m_bDirectAnswer = FALSE;
    // The test for an empty text comes first because IsDottedAddress accepts one; an empty or null
    // host goes to the look-up instead.
    if (pszHost && *pszHost && IsDottedAddress(pszHost)) {
        // A dotted address is the address itself: no look-up, but the same
        // message, so the client hears of it only after this returns.
        const u_long addr = winsock::inet_addr(pszHost);
        if (addr != INADDR_NONE)
            m_peerAddr.sin_addr.s_addr = in_addr_t(addr);
        m_bDirectAnswer = TRUE;
        PostMessage(WM_SOCKET_HOSTRESOLVED, 0, addr != INADDR_NONE ? 0 : WSAMAKEASYNCREPLY(0, WSAHOST_NOT_FOUND));
        return 0;
    }
    m_hLookup = WSAAsyncGetHostByName(m_hWnd, WM_SOCKET_HOSTRESOLVED, pszHost ? pszHost : "", m_hostBuffer,
                                      sizeof m_hostBuffer);
    return m_hLookup ? 0 : WSAGetLastError();
}

void TAsyncSocket::PostStartFailure(int nError)
{
    // Told as a dotted address's answer is told.
    m_bDirectAnswer = TRUE;
    // The error travels in the upper 16 bits of lParam, so it must be nonzero and fit there: 10055
    // arrives intact, but -20000 would arrive as 45536.
    PostMessage(WM_SOCKET_HOSTRESOLVED, 0, WSAMAKEASYNCREPLY(0, WORD(nError)));
}

int TAsyncSocket::TakeHostLookup(WPARAM wParam, LPARAM lParam)
{
    // A posted answer has no look-up handle, so wParam 0 together with the flag identifies it.
    // Clearing the flag makes it count once; on success StartConnect has already filled in the
    // address.
    if (m_bDirectAnswer && wParam == 0) {
        m_bDirectAnswer = FALSE;
        return WSAGETASYNCERROR(lParam);
    }
    // An answer queued before its look-up was cancelled carries the old handle and fails this
    // comparison.
    if (!m_hLookup || HANDLE(wParam) != m_hLookup)
        return kLookupStale;
    // The request is finished whether it succeeded or not, so the handle is dropped before the
    // error is examined; nothing later tries to cancel it.
    m_hLookup = nullptr;
    if (const int nError = WSAGETASYNCERROR(lParam))
        return nError;
    const auto* pEntry = reinterpret_cast<const hostent*>(m_hostBuffer);
    // Only an IPv4 address fits the peer address.
    if (pEntry->h_length != 4 || !pEntry->h_addr_list || !pEntry->h_addr_list[0])
        return WSANO_DATA;
    // A shallow copy: its pointers still lead into m_hostBuffer, so it holds good only until the
    // next look-up overwrites that buffer.
    m_hostEntry = *pEntry;
    // The look-up gives the address in network byte order, which is what sin_addr needs, so the
    // bytes are copied unswapped.
    std::memcpy(&m_peerAddr.sin_addr, pEntry->h_addr_list[0], 4);
    return 0;
}

int TAsyncSocket::ConnectPeer(UINT nMessage, long lEvents)
{
    if (m_hSocket == INVALID_SOCKET)
        return WSAENOTSOCK;
    if (!g_bCoreStack) {
        u_long on = 1;
        ioctlsocket(m_hSocket, FIONBIO, &on);
    }
    const int nResult = winsock::connect(m_hSocket, reinterpret_cast<sockaddr*>(&m_peerAddr), sizeof m_peerAddr);
    // The error is read at once, because the WSAAsyncSelect call that follows may replace the last
    // error.
    const int nError = nResult == 0 ? 0 : WSAGetLastError();
    if (WSAAsyncSelect(m_hSocket, m_hWnd, nMessage, lEvents) != 0 && nError == 0)
        return WSAGetLastError();
    // Both codes mean the connect is still under way, so 10035 becomes 0, while a refusal, 10061,
    // is returned as it is.
    if (nError == WSAEWOULDBLOCK || nError == WSAEINPROGRESS)
        return 0;
    return nError;
}

BOOL TAsyncSocket::BlockingHook()
{
    // Tried in order, one message per call, so waiting keys go before the mouse, and both before
    // painting. TRUE asks the socket library to call the hook again; FALSE lets it check on the
    // blocking call.
    static const UINT ranges[][2] = {
        {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEMOVE, WM_MBUTTONDBLCLK}, {WM_PAINT, WM_PAINT}, {WM_HSCROLL, WM_VSCROLL}};
    MSG msg;
    for (const auto& r : ranges) {
        if (PeekMessage(&msg, nullptr, r[0], r[1], PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            return TRUE;
        }
    }
    if (GetTickCount() - g_dwLastWatchdogTick >= kWatchdogPeriodMs) {
        // A watchdog may cancel the call but destroys nothing.
        for (TAsyncSocket* pSocket : std::vector<TAsyncSocket*>(g_hookUsers))
            pSocket->OnTimer(UINT_PTR(pSocket->m_nWatchdogID));
    }
    return FALSE;
}

int TAsyncSocket::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CWnd::OnCreate(lpCreateStruct); }

void TAsyncSocket::OnDestroy() { CWnd::OnDestroy(); }

// Reached from the timer table and from BlockingHook. The ID is ignored, as each socket has a
// single watchdog.
void TAsyncSocket::OnTimer(UINT_PTR)
{
    if (m_bWatchdogBusy)
        return;
    m_bWatchdogBusy = TRUE;
    g_dwLastWatchdogTick = GetTickCount();
    // WSAIsBlocking answers for the thread, not for this socket, so each hook user counts the same
    // blocking call.
    if (WSAIsBlocking()) {
        // At 500 ms a tick, the 11th tick in a row comes after about 5.5 seconds. One tick that
        // finds no blocking call starts the count again from zero.
        if (++m_nBlockingTicks > kBlockingLimit)
            WSACancelBlockingCall();
    } else {
        m_nBlockingTicks = 0;
    }
    m_bWatchdogBusy = FALSE;
}

LRESULT TAsyncSocket::OnHostResolved(WPARAM, LPARAM lParam)
{
    WSACancelAsyncRequest(m_hLookup);
    m_hLookup = nullptr;
    if (WSAGETASYNCERROR(lParam) != 0)
        return 0;
    // Only an IPv4 address fits the peer address; anything else is refused.
    if (m_hostEntry.h_length != 4 || !m_hostEntry.h_addr_list || !m_hostEntry.h_addr_list[0])
        return 0;
    std::memcpy(&m_peerAddr.sin_addr, m_hostEntry.h_addr_list[0], 4);
    if (winsock::connect(m_hSocket, reinterpret_cast<sockaddr*>(&m_peerAddr), 16) == 0)
        m_bConnected = TRUE;
    return 0;
}

void DiscardWindowMessages(HWND hWnd)
{
    // PeekMessage takes a null window to mean any window of the thread, so without this test a
    // null handle would empty the queues of others.
    if (!hWnd)
        return;
    MSG msg;
    while (PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE))
        ;
}

const char* GetWinsockErrorName(int nCode)
{
    for (const ErrorName& e : g_errorNames)
        if (e.code == nCode)
            return e.name;
    return "Unknown error code";
}

// Returns literals, so the caller frees nothing. The mail and news codes from -21000 down have no
// sentence of their own and get the default one.
const char* GetWinsockErrorText(int nCode)
{
    // The system's own codes of the name table.
    constexpr int kSocketUninitialized = -20000, kSocketNotConnected = -20001;
    switch (nCode) {
    case WSAHOST_NOT_FOUND: return "The server's name was not found.";
    case WSATRY_AGAIN:
        return "The server's name could not be looked up: the name service did not answer. Try again in a moment.";
    case WSANO_RECOVERY: return "The name service failed while looking up the server's name.";
    // WSANO_ADDRESS has the same value, so a separate case for it would not compile.
    case WSANO_DATA: return "The server's name has no Internet address.";
    case WSAECONNREFUSED: return "The server refused the connection.";
    case WSAETIMEDOUT: return "The server did not answer in time.";
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN: return "The server cannot be reached.";
    case WSAENETUNREACH: return "The network has no way to the server.";
    case WSAENETDOWN: return "The network is down.";
    case WSAECONNRESET: return "The server broke off the connection.";
    case WSAECONNABORTED:
    case WSAENETRESET: return "The connection was broken off.";
    case WSAENOTCONN:
    case WSAESHUTDOWN:
    case kSocketNotConnected: return "There is no connection to the server.";
    case WSAEINTR: return "The network call was cancelled.";
    case WSAEADDRINUSE:
    case WSAEADDRNOTAVAIL: return "This computer's network address is not available.";
    case WSAENOBUFS:
    case WSAEMFILE: return "This computer has run out of network resources.";
    case WSAEMSGSIZE: return "The server sent more than a message may hold.";
    case WSASYSNOTREADY:
    case WSANOTINITIALISED:
    case kSocketUninitialized: return "The network is not ready.";
    default: return "The network reported an error.";
    }
}

// Checks characters, not form: "10" and "1.2.3.4.5" pass too, and StartConnect leaves it to
// inet_addr to judge them.
BOOL IsDottedAddress(const char* pszHost)
{
    if (!pszHost)
        return FALSE;
    for (const char* p = pszHost; *p; ++p)
        if (!(*p >= '0' && *p <= '9') && *p != '.')
            return FALSE;
    return TRUE;
}
