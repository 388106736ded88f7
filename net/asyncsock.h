// The socket window: every connection is a hidden window that receives its
// host look-up and readiness messages, owns the socket and the pending
// look-up, and tears both down in a safe order.
#pragma once
#include "platform/sockets/winsock.h"
#include "platform/ui/wnd.h"
#include "resources/messages.h"

// Set by start-up when the socket library calls itself a "core" stack: the
// protocol clients then leave their sockets blocking when they connect.
extern BOOL g_bCoreStack;

class TAsyncSocket : public CWnd {
public:
    explicit TAsyncSocket(void* pOwner);
    ~TAsyncSocket() override;

    int InstallBlockingHook();
    // One send; the bytes accepted, or the socket library's error code.
    int Send(const char* pData, int nLength);
    // The line and CR LF, through Send.
    int SendLine(const char* pszLine);
    // One receive: bytes, 0 when the peer closed, SOCKET_ERROR on failure.
    int Receive(void* pBuffer, int nSize);

    // The connection every client makes, in three steps. First the socket
    // is made (one left from an earlier connection is closed) and the host
    // looked up; a dotted address is taken as it is, and
    // WM_SOCKET_HOSTRESOLVED follows in every case. 0, or the socket
    // library's error when nothing was started.
    int StartConnect(const char* pszHost, int nPort);
    // For a client whose start must never fail at once: the error of a
    // StartConnect that started nothing comes as a look-up's answer does,
    // through WM_SOCKET_HOSTRESOLVED after the caller returned, where
    // TakeHostLookup gives it.
    void PostStartFailure(int nError);
    // Second, in the client's WM_SOCKET_HOSTRESOLVED handler: 0 when the
    // peer address is set, kLookupStale for the answer of a look-up given up
    // since (ignore it), else the look-up's error (WSANO_DATA for a host
    // without an IPv4 address).
    static constexpr int kLookupStale = -1;
    int TakeHostLookup(WPARAM wParam, LPARAM lParam);
    // Third: connects to the peer address (non-blocking unless the stack is
    // a "core" one) and arms nMessage for lEvents. 0 while the connection is
    // under way, WSAEISCONN when it is made already, else the error.
    int ConnectPeer(UINT nMessage, long lEvents);

    // Serves keyboard, mouse, paint and scroll messages while a blocking
    // call waits; everything else stays queued. The frame's timers stop
    // meanwhile, so the hook ticks the watchdogs every 500 ms itself.
    static BOOL BlockingHook();

    HANDLE m_hLookup = nullptr;
    void* m_pOwner = nullptr;
    BOOL m_bHookUser = FALSE;
    BOOL m_bConnected = FALSE;
    SOCKET m_hSocket = INVALID_SOCKET;
    hostent m_hostEntry{};
    sockaddr_in m_peerAddr{};
    int m_nWatchdogID = 0;
    int m_nBlockingTicks = 0;
    BOOL m_bWatchdogBusy = FALSE;
    // Where the host look-up writes its answer.
    alignas(hostent) char m_hostBuffer[MAXGETHOSTSTRUCT] = {};
    // A dotted address was taken as it is: its WM_SOCKET_HOSTRESOLVED (wParam 0) is posted.
    BOOL m_bDirectAnswer = FALSE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Removes every message waiting for the window.
void DiscardWindowMessages(HWND hWnd);
inline void DiscardWindowMessages(CWnd* pWnd) { DiscardWindowMessages(pWnd ? pWnd->m_hWnd : nullptr); }
// The name of a socket or protocol error code; "Unknown error code" else.
const char* GetWinsockErrorName(int nCode);
// What failed, in a sentence a user reads (never the code's name): every
// message that tells of a network error takes its words here.
const char* GetWinsockErrorText(int nCode);
// TRUE when the text has only digits and dots (an empty text too).
BOOL IsDottedAddress(const char* pszHost);
