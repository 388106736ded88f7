// Windows Sockets 1.1 on non-blocking POSIX sockets, IPv4 only. Readiness and
// host look-ups arrive as window messages through the message queue; calls on
// a socket in blocking mode wait in a loop that runs the blocking hook.
// Names that clash with the POSIX calls live in namespace winsock.
#pragma once
#include "platform/base/msgdefs.h"
#include <netdb.h>
#include <netinet/in.h>

using u_long = unsigned long;
using u_short = unsigned short;
using HOSTENT = hostent;
using LPHOSTENT = hostent*;
using SOCKADDR = sockaddr;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR_IN = sockaddr_in*;
using IN_ADDR = in_addr;

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;
constexpr int MAXGETHOSTSTRUCT = 1024;
constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// ioctlsocket takes these and the Windows Sockets values of the same requests.
#ifndef FIONBIO
#define FIONBIO 0x8004667EL
#endif
#ifndef FIONREAD
#define FIONREAD 0x4004667FL
#endif

constexpr WORD WSAGETSELECTEVENT(LPARAM l) { return LOWORD(uint64_t(l)); }
constexpr WORD WSAGETSELECTERROR(LPARAM l) { return HIWORD(uint64_t(l)); }
constexpr WORD WSAGETASYNCBUFLEN(LPARAM l) { return LOWORD(uint64_t(l)); }
constexpr WORD WSAGETASYNCERROR(LPARAM l) { return HIWORD(uint64_t(l)); }
constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELPARAM(event, error); }
constexpr LPARAM WSAMAKEASYNCREPLY(WORD buflen, WORD error) { return MAKELPARAM(buflen, error); }

// The Windows Sockets 1.1 error codes.
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
constexpr int WSANO_ADDRESS = 11004;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

// Arms readiness messages: each event in lEvent posts wMsg with the socket as
// wParam and WSAMAKESELECTREPLY(event, error) as lParam. FD_READ and
// FD_ACCEPT are re-enabled by the next recv or accept. lEvent 0 (or hWnd 0)
// switches notifications off. The socket becomes non-blocking.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);
// Host look-ups run off the user-interface thread; completion posts wMsg with
// the request handle as wParam and WSAMAKEASYNCREPLY(size, error) as lParam,
// after writing a hostent with its lists and strings into buf (which must be
// aligned for hostent). 0 and WSAGetLastError when the request is refused.
HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen);
HANDLE WSAAsyncGetHostByAddr(HWND hWnd, UINT wMsg, const char* addr, int len, int type, char* buf, int buflen);
// Nothing is posted or written for a cancelled request.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle);

// Blocking calls: one per thread; while it waits only the blocking hook runs
// (the default one dispatches any message). WSACancelBlockingCall makes it
// fail with WSAEINTR.
FARPROC WSASetBlockingHook(FARPROC lpBlockFunc);
int WSAUnhookBlockingHook();
BOOL WSAIsBlocking();
int WSACancelBlockingCall();

int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long cmd, u_long* argp);

// Bytes accepted by send but not yet handed to the kernel (the platform keeps
// a bounded tail of a partial send and writes it when the socket can take it).
size_t GetSocketBacklog(SOCKET s);
// Bytes accepted by send that the peer has not acknowledged yet: the backlog
// and what the kernel still holds. While it goes down, the peer is reading.
size_t GetSocketUnacknowledged(SOCKET s);

namespace winsock {
SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const sockaddr* name, int namelen);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// Never drops data silently: what the kernel does not take at once is kept
// (up to a bound) and written on write readiness; beyond the bound the count
// accepted is returned, or WSAEWOULDBLOCK when nothing fits.
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int shutdown(SOCKET s, int how);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
// Four decimal parts of 0 to 255 separated by dots, nothing else; any other
// text gives INADDR_NONE (so a typing error never becomes a broadcast).
u_long inet_addr(const char* cp);
char* inet_ntoa(in_addr in);
}
