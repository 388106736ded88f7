/*
 * Provides the Windows Sockets 1.1 calls on top of non-blocking POSIX sockets and Qt's event loop.
 * Each open socket has a SockState in g_socks; a call looks it up, works on the descriptor and,
 * where readiness matters, calls Rearm to switch the Qt notifiers. These lead to OnReadable and
 * OnWritable, which post window messages and write out kept data. Blocking calls are imitated by
 * BlockingWait, and while it runs g_blocking makes many other calls fail with WSAEINPROGRESS. Host
 * look-ups wait in g_lookups until CompleteLookup fills the caller's buffer and posts the reply.
 * These tables have no lock, so they belong to one thread.
 */
#include "platform/sockets/winsock.h"
#include "platform/sockets/hostlookup.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// What send keeps of a partial send before it starts refusing.
constexpr size_t kBacklogLimit = 1 << 20;

// Kept per thread. A successful call does not reset it, so it means something only right after a
// failure.
thread_local int t_lastError = 0;

// An errno value not listed here becomes WSAEINVAL, so the caller gets a Windows Sockets code in
// every case.
int MapErrno(int e)
{
    switch (e) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names share one value, a second case label for it would not compile, hence the
    // condition.
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    // Writing to a connection that is gone gives EPIPE here; it is reported as a reset connection.
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case ENOTEMPTY: return WSAENOTEMPTY;
    case EUSERS: return WSAEUSERS;
    case EDQUOT: return WSAEDQUOT;
    case ESTALE: return WSAESTALE;
    case EREMOTE: return WSAEREMOTE;
    default: return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR so that a caller can set the error and leave in one statement. Functions
// that return a SOCKET or a pointer use only the side effect and return their own failure value.
int Fail(int wsaError)
{
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

// Must come before anything else that can change errno.
int FailErrno() { return Fail(MapErrno(errno)); }

// The state of one open socket. The descriptor itself is always non-blocking; the blocking flag
// only decides whether a call waits in BlockingWait. Destroying the state does not close fd:
// closesocket does that or hands the descriptor on.
struct SockState {
    int fd = -1;
    bool blocking = true;  // Windows Sockets' default until FIONBIO or WSAAsyncSelect
    HWND hWnd = nullptr;
    UINT msg = 0;
    long events = 0;
    bool readEnabled = true;  // FD_READ/FD_ACCEPT re-enabled by recv/accept
    // Holds FD_CLOSE to one message until a new arming or a new connect clears it.
    bool closeSent = false;
    // True from a non-blocking connect that is under way until OnWritable fetches its result.
    bool connectPending = false;
    int connectError = 0;  // a failed asynchronous connect, reported by later calls
    bool listening = false;
    bool writeOwed = false;  // a send came short: FD_WRITE once it can take more
    // A shutdown asked for while data was still kept; FlushBacklog carries it out after the last
    // byte.
    bool shutdownOwed = false;
    std::string out;  // the kept tail of partial sends
    // Bytes before outPos are already sent. With 1000 bytes in out and outPos at 600, Backlog is
    // 400; the front is not erased after each send.
    size_t outPos = 0;
    // Made by Rearm on first need. They must be destroyed before fd is closed, or they would watch
    // a number that may already belong to another socket.
    std::unique_ptr<QSocketNotifier> rn, wn;
    size_t Backlog() const { return out.size() - outPos; }
};

// Keyed by the descriptor number, so a SOCKET value can come back for a new socket once the old
// one is closed.
std::unordered_map<SOCKET, std::unique_ptr<SockState>> g_socks;

// The pointer lasts until closesocket. It also survives BlockingWait, because closesocket refuses
// to run while g_blocking is set.
SockState* Find(SOCKET s)
{
    auto it = g_socks.find(s);
    return it == g_socks.end() ? nullptr : it->second.get();
}

// Does nothing unless a window is armed for this event, so callers need not check first. The event
// travels in the low word of the reply and the error in the high word.
void Post(SOCKET s, SockState& st, long event, int error)
{
    if (st.hWnd && st.msg && (st.events & event))
        PostMessage(st.hWnd, st.msg, WPARAM(s), WSAMAKESELECTREPLY(WORD(event), WORD(error)));
}

void OnReadable(SOCKET s);
void OnWritable(SOCKET s);

// Works out from the state which notifiers should run. It must be called after each change to the
// fields it reads, since a notifier keeps firing for as long as its condition holds.
void Rearm(SOCKET s, SockState& st)
{
    bool armed = st.hWnd && st.msg && st.events;
    bool wantRead = false;
    if (armed && st.readEnabled && !st.connectPending) {
        // A listening socket becomes readable when a connection waits. On others the end of the
        // stream also shows as readability, so FD_CLOSE alone is reason enough to watch.
        if (st.listening)
            wantRead = st.events & FD_ACCEPT;
        else
            wantRead = (st.events & FD_READ) || ((st.events & FD_CLOSE) && !st.closeSent);
    }
    // A pending connect and kept data need the write side even when no window is armed, since
    // OnWritable finishes both. Otherwise it stays off: an idle socket is nearly always writable
    // and would keep the event loop spinning.
    bool wantWrite = st.connectPending || st.Backlog() > 0 || (armed && st.writeOwed && (st.events & FD_WRITE));
    if (!QCoreApplication::instance())
        return;
    if (wantRead && !st.rn) {
        st.rn = std::make_unique<QSocketNotifier>(st.fd, QSocketNotifier::Read);
        // Captures the socket number, not the state, so that OnReadable looks it up afresh and
        // ignores a socket that has been closed.
        QObject::connect(st.rn.get(), &QSocketNotifier::activated, [s] { OnReadable(s); });
    }
    // Switched off rather than deleted, because Rearm also runs inside the notifier's own signal,
    // where the sender must stay alive.
    if (st.rn)
        st.rn->setEnabled(wantRead);
    if (wantWrite && !st.wn) {
        st.wn = std::make_unique<QSocketNotifier>(st.fd, QSocketNotifier::Write);
        QObject::connect(st.wn.get(), &QSocketNotifier::activated, [s] { OnWritable(s); });
    }
    if (st.wn)
        st.wn->setEnabled(wantWrite);
}

// Turns readability into one FD_ACCEPT, FD_READ or FD_CLOSE message.
void OnReadable(SOCKET s)
{
    SockState* st = Find(s);
    if (!st)
        return;
    st->readEnabled = false;  // one message until the owner reads or accepts
    if (st->listening) {
        Post(s, *st, FD_ACCEPT, 0);
    } else {
        // Peeks at one byte to tell data from the end of the stream without consuming anything: a
        // positive result means data, 0 an orderly close, and an error other than "would block" a
        // broken connection.
        char c;
        ssize_t n = ::recv(st->fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            Post(s, *st, FD_READ, 0);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            int error = n == 0 ? 0 : MapErrno(errno);
            // The end of a stream stays readable for good, so without closeSent the message could
            // be posted again and again.
            if (!st->closeSent)
                Post(s, *st, FD_CLOSE, error);
            st->closeSent = true;
        } else {
            // Nothing was there after all. No message went out, so no recv will follow to turn
            // reading on again; it has to stay on.
            st->readEnabled = true;
        }
    }
    Rearm(s, *st);
}

// Writes kept data until it is gone or the kernel takes no more; both count as success, so true
// does not mean the backlog is empty. False means a real error, with errno still set for the
// caller.
bool FlushBacklog(SockState& st)
{
    while (st.Backlog() > 0) {
        ssize_t n = ::send(st.fd, st.out.data() + st.outPos, st.Backlog(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            return false;
        }
        st.outPos += size_t(n);
    }
    st.out.clear();
    st.outPos = 0;
    // The shutdown has to follow the last kept byte; done earlier, it would make the remaining
    // sends fail.
    if (st.shutdownOwed) {
        ::shutdown(st.fd, SHUT_WR);
        st.shutdownOwed = false;
    }
    return true;
}

// Handles the connect result first, then kept data, then an owed FD_WRITE. Each step depends on
// the one before: data cannot go out before the connection stands, and FD_WRITE waits for an empty
// backlog.
void OnWritable(SOCKET s)
{
    SockState* st = Find(s);
    if (!st)
        return;
    if (st->connectPending) {
        // Writability only says that the connect attempt has ended; SO_ERROR tells how.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(st->fd, SOL_SOCKET, SO_ERROR, &err, &len);
        st->connectPending = false;
        if (err) {
            // Remembered so that TransferSocket fails later send and recv calls with the same
            // code.
            st->connectError = MapErrno(err);
            // The owner hears of it through what it armed.
            if (st->events & FD_CONNECT)
                Post(s, *st, FD_CONNECT, st->connectError);
            else if (st->events & FD_CLOSE)
                Post(s, *st, FD_CLOSE, st->connectError);
            else
                Post(s, *st, FD_READ, st->connectError);
            st->closeSent = true;
            // Data that send accepted while the connect was pending can no longer go anywhere.
            st->out.clear();
            st->outPos = 0;
        } else {
            Post(s, *st, FD_CONNECT, 0);
            // With data still kept, the announcement is left to the flush below, which makes it
            // only if a send came short.
            if (st->Backlog() == 0)
                Post(s, *st, FD_WRITE, 0);
        }
    }
    if (st->Backlog() > 0) {
        if (!FlushBacklog(*st)) {
            // errno still comes from the send that failed in FlushBacklog.
            int error = MapErrno(errno);
            st->out.clear();
            st->outPos = 0;
            if (!st->closeSent)
                Post(s, *st, FD_CLOSE, error);
            st->closeSent = true;
        }
    }
    // FD_WRITE goes out only after a send came short, and only once the whole backlog is written,
    // not as soon as some room appears.
    if (st->Backlog() == 0 && st->writeOwed && !st->connectPending) {
        st->writeOwed = false;
        Post(s, *st, FD_WRITE, 0);
    }
    Rearm(s, *st);
}

// A closed socket whose kept tail is not yet written: it goes on writing in
// the background for a while, as a graceful close does, then gives up.
class CLingeringSocket : public QObject {
public:
    // Takes over the descriptor and a copy of the unsent bytes. It has no parent and deletes
    // itself through Finish.
    CLingeringSocket(int fd, std::string data)
        : m_fd(fd), m_data(std::move(data)), m_notifier(fd, QSocketNotifier::Write)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Write(); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { Finish(); });
        // 30 seconds for the whole tail; progress does not restart the timer.
        m_deadline.start(30000);
    }
    // The notifier member is destroyed only after this close, but Finish has already disabled it.
    ~CLingeringSocket() override { ::close(m_fd); }

private:
    void Write()
    {
        while (m_pos < m_data.size()) {
            ssize_t n = ::send(m_fd, m_data.data() + m_pos, m_data.size() - m_pos, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                // The kernel's buffer is full; the notifier calls again when there is room. Any
                // other error gives up the rest of the data.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return;
                break;
            }
            m_pos += size_t(n);
        }
        Finish();
    }
    void Finish()
    {
        // Silences both sources before the deferred delete, so Finish cannot run twice. The delete
        // has to be deferred because this runs inside a signal of one of the object's own members.
        m_notifier.setEnabled(false);
        m_deadline.stop();
        deleteLater();
    }
    int m_fd;
    std::string m_data;
    size_t m_pos = 0;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
};

// Blocking calls.
FARPROC g_hook = nullptr;
// True while BlockingWait runs. Messages served during the wait can call back into these
// functions, and this flag is how they are turned away.
bool g_blocking = false;

// Set only by tests (their support header testports.h declares the setters).
std::unordered_map<unsigned short, unsigned short> g_testPorts;
// Raised by WSACancelBlockingCall, for example from a message handler that runs during the wait,
// and noticed by BlockingWait.
bool g_cancelBlocking = false;

// Handles at most one message. TRUE tells BlockingWait to check the socket and call again at once,
// FALSE that it may sleep a little.
BOOL DefaultBlockingHook()
{
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        return TRUE;
    }
    return FALSE;
}

// Waits until the socket is ready for the events (POLLIN/POLLOUT), running
// the blocking hook meanwhile. Returns 0, or the error code.
int BlockingWait(int fd, short events)
{
    g_blocking = true;
    // Clears a cancel left from before, so that it cannot end this wait.
    g_cancelBlocking = false;
    int result = 0;
    {
        CMessagePumpSuspension hold;  // timers and readiness wait until the call ends
        CNestedWait loop;             // and so does a window's close
        // There is no time limit: only readiness or a cancel ends the loop. Readiness is checked
        // first and wins when both hold.
        for (;;) {
            pollfd p{fd, events, 0};
            // poll also returns a positive count for an error or hang-up, so 0 from BlockingWait
            // does not promise success; the caller's next system call shows the real outcome.
            if (::poll(&p, 1, 0) > 0)
                break;
            if (g_cancelBlocking) {
                result = WSAEINTR;
                break;
            }
            FARPROC hook = g_hook ? g_hook : &DefaultBlockingHook;
            if (hook())
                continue;
            // The hook may have cancelled the call itself; this catches it before further events
            // are run.
            if (g_cancelBlocking) {
                result = WSAEINTR;
                break;
            }
            // Paint is served; the user's input waits for the call's end, as
            // everything else queued does, so no command runs under it.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            ::poll(&p, 1, 10);
        }
    }
    // Cleared only after the inner block has ended, so calls are still refused while the two guard
    // objects are being destroyed.
    g_blocking = false;
    g_cancelBlocking = false;
    return result;
}

// Host look-ups.
struct LookupReq {
    HWND hWnd;
    UINT msg;
    // The caller's memory, not a copy. It must stay valid until the reply is posted or the request
    // is cancelled.
    char* buf;
    int buflen;
};
std::unordered_map<uintptr_t, LookupReq> g_lookups;
// Starts at 1 because the id is returned as the handle, and a null handle means failure.
uintptr_t g_nextReq = 1;

// Accepts exactly four decimal parts, and writes the address in network order only on success.
// Shorter forms such as "10.1" are refused.
bool ParseDotted(const char* cp, in_addr_t* out)
{
    if (!cp)
        return false;
    uint32_t value = 0;
    const char* p = cp;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        int digits = 0;
        // Leading zeros do not mean octal: "010" is read as 10. A fourth digit ends the parse, so
        // n cannot overflow.
        unsigned n = 0;
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + unsigned(*p - '0');
            if (++digits > 3)
                return false;
            ++p;
        }
        // Refuses an empty part, as in "1..2.3", and a part above 255.
        if (digits == 0 || n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (*p != '\0')
        return false;
    *out = htonl(value);
    return true;
}

// Lays out a hostent with its lists and strings in the caller's buffer.
// Returns the size needed; writes only when it fits.
int WriteHostEnt(char* buf, int buflen, const std::string& name, const std::vector<in_addr>& addrs)
{
    // Addresses after the 35th are left out of the answer.
    size_t n = std::min<size_t>(addrs.size(), 35);
    // With 8-byte pointers, one address and the name "a.example" this is 32 + 8 + 16 + 4 + 10 = 70
    // bytes.
    size_t need = sizeof(hostent) + sizeof(char*) /* aliases */ + (n + 1) * sizeof(char*) + n * 4 + name.size() + 1;
    if (need > size_t(buflen))
        return int(need);
    // The parts that hold pointers come first, so the alignment StartLookup demands of the buffer
    // carries over to them. The address bytes and the name behind them need none.
    hostent* he = reinterpret_cast<hostent*>(buf);
    char** aliases = reinterpret_cast<char**>(buf + sizeof(hostent));
    char** list = aliases + 1;
    char* bytes = reinterpret_cast<char*>(list + n + 1);
    char* text = bytes + n * 4;
    aliases[0] = nullptr;
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(bytes + i * 4, &addrs[i], 4);
        list[i] = bytes + i * 4;
    }
    list[n] = nullptr;
    std::memcpy(text, name.c_str(), name.size() + 1);
    he->h_name = text;
    he->h_aliases = aliases;
    he->h_addrtype = AF_INET;
    he->h_length = 4;
    he->h_addr_list = list;
    return int(need);
}

// Runs from the event loop with the answer. This is where the caller's buffer is written, so a
// request that is no longer filed leaves the buffer untouched.
void CompleteLookup(uintptr_t id, const HostAnswer& answer)
{
    auto it = g_lookups.find(id);
    if (it == g_lookups.end())
        return;  // cancelled
    LookupReq req = it->second;
    // Removed before the reply is posted: from here on the handle counts as finished, and
    // cancelling it gives WSAEALREADY.
    g_lookups.erase(it);
    int size = 0;
    int error = answer.error;
    if (error == 0) {
        size = WriteHostEnt(req.buf, req.buflen, answer.name, answer.addrs);
        if (size > req.buflen)
            error = WSAENOBUFS;
    }
    // The low word carries the size and the high word the error. With WSAENOBUFS the size tells
    // the caller how large a buffer to bring next time.
    PostMessage(req.hWnd, req.msg, WPARAM(id), WSAMAKEASYNCREPLY(WORD(size), WORD(error)));
}

// Checks the caller's window and buffer and files the request; start hands
// it to the look-up workers.
template <class Start> HANDLE StartLookup(HWND hWnd, UINT wMsg, char* buf, int buflen, Start start)
{
    if (!IsWindow(hWnd)) {
        t_lastError = WSAEINVAL;
        return nullptr;
    }
    // WriteHostEnt places a hostent at the very start of the buffer, so a misaligned address is
    // refused here.
    if (!buf || buflen <= 0 || reinterpret_cast<uintptr_t>(buf) % alignof(hostent) != 0) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    uintptr_t id = g_nextReq;
    // Filed before start runs, so that an answer cannot arrive without finding its request.
    g_lookups[id] = LookupReq{hWnd, wMsg, buf, buflen};
    if (!start(id)) {
        g_lookups.erase(id);
        t_lastError = WSASYSNOTREADY;
        return nullptr;
    }
    // Advances only after a successful start, so each id below g_nextReq was really handed out;
    // WSACancelAsyncRequest relies on that.
    ++g_nextReq;
    return reinterpret_cast<HANDLE>(id);
}

}  // namespace

// The major version is in the low byte. 1.0 is refused, while 1.1 and anything higher, such as
// 2.2, is accepted and answered with 1.1. The error is the return value itself and is not stored
// for WSAGetLastError.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (LOBYTE(wVersionRequested) < 1 || (LOBYTE(wVersionRequested) == 1 && HIBYTE(wVersionRequested) < 1))
        return WSAVERNOTSUPPORTED;
    if (lpWSAData) {
        std::memset(lpWSAData, 0, sizeof *lpWSAData);
        lpWSAData->wVersion = MAKEWORD(1, 1);
        lpWSAData->wHighVersion = MAKEWORD(1, 1);
        std::strcpy(lpWSAData->szDescription, "Velnaro Sockets 1.1 over POSIX");
        std::strcpy(lpWSAData->szSystemStatus, "Running");
        lpWSAData->iMaxSockets = 1024;
        lpWSAData->iMaxUdpDg = 65467;
    }
    return 0;
}

// Starts are not counted and nothing is torn down; sockets still open stay open.
int WSACleanup() { return 0; }

int WSAGetLastError() { return t_lastError; }

void WSASetLastError(int iError) { t_lastError = iError; }

// Replaces the socket's earlier arming as a whole; events from previous calls are not added up.
// Zero events or a null window turns the messages off.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent)
{
    if (g_blocking)
        return Fail(WSAEINPROGRESS);
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (hWnd && !IsWindow(hWnd))
        return Fail(WSAEINVAL);
    // Stays non-blocking even after the messages are turned off, until ioctlsocket makes it
    // blocking again.
    st->blocking = false;
    st->hWnd = lEvent ? hWnd : nullptr;
    st->msg = lEvent ? wMsg : 0;
    st->events = hWnd ? lEvent : 0;
    // A new arming sees conditions that already hold (data waiting, peer gone).
    st->readEnabled = true;
    st->closeSent = false;
    Rearm(s, *st);
    return 0;
}

HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen)
{
    if (g_blocking) {
        t_lastError = WSAEINPROGRESS;
        return nullptr;
    }
    if (!name) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    in_addr_t a;
    // A dotted address needs no resolver, but the answer still goes through the event loop, so the
    // caller has the handle before the message arrives.
    if (ParseDotted(name, &a)) {
        HostAnswer answer;
        answer.name = name;
        answer.addrs.resize(1);
        answer.addrs[0].s_addr = a;
        return StartLookup(hWnd, wMsg, buf, buflen,
                           [&](uintptr_t id) { return PostHostAnswer(id, std::move(answer), CompleteLookup); });
    }
    std::string query(name);
    return StartLookup(hWnd, wMsg, buf, buflen,
                       [&](uintptr_t id) { return QueueHostLookup(id, query, CompleteLookup); });
}

HANDLE WSAAsyncGetHostByAddr(HWND hWnd, UINT wMsg, const char* addr, int len, int type, char* buf, int buflen)
{
    if (g_blocking) {
        t_lastError = WSAEINPROGRESS;
        return nullptr;
    }
    if (!addr || len != 4) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    if (type != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return nullptr;
    }
    in_addr a;
    // Copied bytewise because addr need not be aligned; the bytes are already in network order.
    std::memcpy(&a, addr, 4);
    return StartLookup(hWnd, wMsg, buf, buflen,
                       [&](uintptr_t id) { return QueueHostAddrLookup(id, a, CompleteLookup); });
}

// Once this returns 0 the buffer belongs to the caller again, since a late answer finds no request
// and writes nothing.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(hAsyncTaskHandle);
    auto it = g_lookups.find(id);
    // An id that was handed out but is no longer filed has finished or was cancelled before; any
    // other value was never a handle.
    if (it == g_lookups.end())
        return Fail(id != 0 && id < g_nextReq ? WSAEALREADY : WSAEINVAL);
    // A look-up already under way runs out; its answer finds no request.
    g_lookups.erase(it);
    DropHostLookup(id);
    return 0;
}

FARPROC WSASetBlockingHook(FARPROC lpBlockFunc)
{
    FARPROC previous = g_hook ? g_hook : &DefaultBlockingHook;
    // The default hook is stored as null, so passing back the value returned here restores the
    // earlier state exactly.
    g_hook = lpBlockFunc == &DefaultBlockingHook ? nullptr : lpBlockFunc;
    return previous;
}

int WSAUnhookBlockingHook()
{
    g_hook = nullptr;
    return 0;
}

BOOL WSAIsBlocking() { return g_blocking; }

// Only raises a flag. The waiting call notices it in BlockingWait and fails with WSAEINTR, except
// that a send which has already written something returns that count.
int WSACancelBlockingCall()
{
    if (!g_blocking)
        return Fail(WSAEINVAL);
    g_cancelBlocking = true;
    return 0;
}

int closesocket(SOCKET s)
{
    // The blocked call still holds a pointer to a SockState, so none may be removed under it.
    if (g_blocking)
        return Fail(WSAEINPROGRESS);
    auto it = g_socks.find(s);
    if (it == g_socks.end())
        return Fail(WSAENOTSOCK);
    std::unique_ptr<SockState> st = std::move(it->second);
    g_socks.erase(it);
    // The notifiers go before the descriptor closes, so that they never watch a closed or reused
    // number.
    st->rn.reset();
    st->wn.reset();
    // Lingering makes sense only with unsent data, a connection that did not fail and an event
    // loop to do the writing. An owed shutdown needs no handling, as the close ends the stream
    // anyway.
    if (st->Backlog() > 0 && st->connectError == 0 && QCoreApplication::instance()) {
        // Kept alive by itself until written or given up.
        new CLingeringSocket(st->fd, st->out.substr(st->outPos));
    } else {
        ::close(st->fd);
    }
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    if (g_blocking)
        return Fail(WSAEINPROGRESS);
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (!argp)
        return Fail(WSAEFAULT);
    // Either code sets the blocking mode. Only the flag changes, because the descriptor itself is
    // non-blocking throughout.
    if (cmd == long(0x8004667EL) || cmd == long(0x5421)) {
        if (*argp == 0 && st->hWnd)
            return Fail(WSAEINVAL);  // a socket with armed messages stays non-blocking
        st->blocking = *argp == 0;
        return 0;
    }
    if (cmd == long(0x4004667FL) || cmd == long(0x541B)) {
        int n = 0;
        if (::ioctl(st->fd, FIONREAD, &n) < 0)
            return FailErrno();
        *argp = u_long(n);
        return 0;
    }
    return Fail(WSAEINVAL);
}

size_t GetSocketBacklog(SOCKET s)
{
    SockState* st = Find(s);
    return st ? st->Backlog() : 0;
}

// Adds the data kept here to the kernel's count: 300 bytes kept and 1200 queued give 1500.
size_t GetSocketUnacknowledged(SOCKET s)
{
    SockState* st = Find(s);
    if (!st)
        return 0;
    // The kernel's send queue: bytes not sent yet and bytes the peer has not
    // acknowledged.
    int nQueued = 0;
    if (st->fd < 0 || ::ioctl(st->fd, TIOCOUTQ, &nQueued) < 0 || nQueued < 0)
        nQueued = 0;
    return st->Backlog() + size_t(nQueued);
}

namespace winsock {

SOCKET socket(int af, int type, int protocol)
{
    if (g_blocking) {
        Fail(WSAEINPROGRESS);
        return INVALID_SOCKET;
    }
    if (af != AF_INET) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    // Non-blocking from the start, so that waiting is left to BlockingWait, which keeps messages
    // served.
    int fd = ::socket(af, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    auto st = std::make_unique<SockState>();
    st->fd = fd;
    SOCKET s = SOCKET(fd);
    g_socks[s] = std::move(st);
    return s;
}

int connect(SOCKET s, const sockaddr* name, int namelen)
{
    if (g_blocking)
        return Fail(WSAEINPROGRESS);
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (!name || namelen < int(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (name->sa_family != AF_INET)
        return Fail(WSAEAFNOSUPPORT);
    if (st->connectPending)
        return Fail(WSAEALREADY);
    // A new attempt forgets an earlier failure; otherwise TransferSocket would go on refusing
    // transfers.
    st->connectError = 0;
    st->closeSent = false;
    sockaddr_in to;
    // Works on a copy, so a port mapped for a test does not show in the caller's address.
    std::memcpy(&to, name, sizeof to);
    if (!g_testPorts.empty()) {
        auto it = g_testPorts.find(ntohs(to.sin_port));
        if (it != g_testPorts.end())
            to.sin_port = htons(it->second);
    }
    if (::connect(st->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        Post(s, *st, FD_CONNECT, 0);
        Post(s, *st, FD_WRITE, 0);
        Rearm(s, *st);
        return 0;
    }
    if (errno != EINPROGRESS)
        return FailErrno();
    // The result comes later: Rearm starts the write notifier, and OnWritable reads the outcome
    // and posts FD_CONNECT.
    if (!st->blocking) {
        st->connectPending = true;
        Rearm(s, *st);
        return Fail(WSAEWOULDBLOCK);
    }
    if (int error = BlockingWait(st->fd, POLLOUT))
        return Fail(error);
    // The wait ends on failure as well as on success, so the outcome has to be read from the
    // socket.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(st->fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err)
        return Fail(MapErrno(err));
    return 0;
}

int bind(SOCKET s, const sockaddr* name, int namelen)
{
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (!name || namelen < int(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (::bind(st->fd, name, sizeof(sockaddr_in)) < 0)
        return FailErrno();
    return 0;
}

int listen(SOCKET s, int backlog)
{
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (::listen(st->fd, backlog) < 0)
        return FailErrno();
    // From now on readability means a waiting connection, and OnReadable posts FD_ACCEPT instead
    // of peeking for data.
    st->listening = true;
    Rearm(s, *st);
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen)
{
    if (g_blocking) {
        Fail(WSAEINPROGRESS);
        return INVALID_SOCKET;
    }
    SockState* st = Find(s);
    if (!st) {
        Fail(WSAENOTSOCK);
        return INVALID_SOCKET;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd;
    for (;;) {
        fd = ::accept4(st->fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Only a blocking socket with nothing waiting goes on to BlockingWait. The loop then tries
        // again, since the connection may have vanished in the meantime.
        if (fd >= 0 || !st->blocking || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        if (int error = BlockingWait(st->fd, POLLIN)) {
            Fail(error);
            return INVALID_SOCKET;
        }
    }
    st->readEnabled = true;
    Rearm(s, *st);
    if (fd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    if (addr && addrlen) {
        // Copies no more than the caller has room for, and nothing for a negative length. With
        // room for 8 bytes, 8 are copied and the length is then set to the full 16.
        std::memcpy(addr, &peer, std::min<size_t>(size_t(std::max(*addrlen, 0)), sizeof peer));
        *addrlen = int(sizeof peer);
    }
    // The new socket carries the listening socket's arming, as Windows has it.
    auto ns = std::make_unique<SockState>();
    ns->fd = fd;
    ns->blocking = st->blocking;
    ns->hWnd = st->hWnd;
    ns->msg = st->msg;
    // The new socket carries data and does not listen, so FD_ACCEPT has no meaning for it.
    ns->events = st->events & ~FD_ACCEPT;
    SOCKET a = SOCKET(fd);
    SockState& ref = *ns;
    g_socks[a] = std::move(ns);
    // Starts watching at once, so data that arrived before the accept is announced too.
    Rearm(a, ref);
    return a;
}

namespace {
// The checks send and recv share: no blocking call under way, a socket whose
// connect has not failed, a buffer for the length. Null with the error set.
SockState* TransferSocket(SOCKET s, const char* buf, int len)
{
    SockState* st = g_blocking ? nullptr : Find(s);
    int error = 0;
    if (g_blocking)
        error = WSAEINPROGRESS;
    else if (!st)
        error = WSAENOTSOCK;
    else if (st->connectError)
        error = st->connectError;
    else if (len < 0 || (!buf && len > 0))
        error = WSAEFAULT;
    if (error) {
        Fail(error);
        return nullptr;
    }
    return st;
}
}  // namespace

// A blocking socket waits until all is written. A non-blocking one hands the kernel what it takes
// and keeps the rest, up to kBacklogLimit, for OnWritable to send.
int send(SOCKET s, const char* buf, int len, int flags)
{
    SockState* st = TransferSocket(s, buf, len);
    if (!st)
        return SOCKET_ERROR;
    if (len == 0)
        return 0;
    // MSG_NOSIGNAL turns a write to a dead connection into an error instead of a signal that would
    // end the process. Of the caller's flags only MSG_OOB is passed on.
    int sysFlags = MSG_NOSIGNAL | MSG_DONTWAIT | (flags & MSG_OOB);
    if (st->blocking) {
        int sent = 0;
        while (sent < len) {
            ssize_t n = ::send(st->fd, buf + sent, size_t(len - sent), sysFlags);
            if (n >= 0) {
                sent += int(n);
                continue;
            }
            // Once some bytes are out their count is returned instead of the error, so the caller
            // knows what not to send again.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return sent > 0 ? sent : FailErrno();
            if (int error = BlockingWait(st->fd, POLLOUT))
                return sent > 0 ? sent : Fail(error);
        }
        return sent;
    }
    size_t taken = 0;
    // While older data is kept, new data must queue behind it; sending directly would put the
    // stream out of order.
    if (st->Backlog() == 0 && !st->connectPending) {
        ssize_t n = ::send(st->fd, buf, size_t(len), sysFlags);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)
                return FailErrno();
            n = 0;
        }
        taken = size_t(n);
    }
    if (taken < size_t(len)) {
        // The limit is 1048576 bytes. With 1000000 already kept there is room for 48576, so a send
        // of 60000 returns 48576 and sets writeOwed.
        size_t room = kBacklogLimit > st->Backlog() ? kBacklogLimit - st->Backlog() : 0;
        size_t keep = std::min(room, size_t(len) - taken);
        if (st->outPos > 0 && st->outPos == st->out.size()) {
            st->out.clear();
            st->outPos = 0;
        }
        st->out.append(buf + taken, keep);
        taken += keep;
        if (taken < size_t(len))
            st->writeOwed = true;
        Rearm(s, *st);
        // Reached with nothing taken only when the backlog is full; the owed FD_WRITE tells the
        // owner when to try again.
        if (taken == 0)
            return Fail(WSAEWOULDBLOCK);
    }
    // Kept bytes count as sent, so the caller must not repeat them. A later failure to write them
    // is reported through FD_CLOSE.
    return int(taken);
}

int recv(SOCKET s, char* buf, int len, int flags)
{
    SockState* st = TransferSocket(s, buf, len);
    if (!st)
        return SOCKET_ERROR;
    int sysFlags = MSG_DONTWAIT | (flags & (MSG_PEEK | MSG_OOB));
    ssize_t n;
    for (;;) {
        n = ::recv(st->fd, buf, size_t(len), sysFlags);
        if (n >= 0 || !st->blocking || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        if (int error = BlockingWait(st->fd, POLLIN))
            return Fail(error);
    }
    // The calls below, Rearm among them, may change errno before the failure is reported.
    int savedErrno = errno;
    st->readEnabled = true;
    if (n > 0 && !(flags & MSG_PEEK) && st->hWnd && st->msg && (st->events & FD_READ) && !st->listening) {
        // Data remains: the read re-arms and the owner hears of it at once,
        // as on Windows, without a trip through the event loop. One such
        // message waits at a time.
        int avail = 0;
        if (::ioctl(st->fd, FIONREAD, &avail) == 0 && avail > 0) {
            // The message is posted here, so the notifier must stay off, or the same data would be
            // announced twice.
            st->readEnabled = false;
            const LPARAM reply = WSAMAKESELECTREPLY(WORD(FD_READ), 0);
            if (!IsMessageWaiting(st->hWnd, st->msg, WPARAM(s), reply))
                Post(s, *st, FD_READ, 0);
        }
    }
    Rearm(s, *st);
    if (n < 0) {
        errno = savedErrno;
        return FailErrno();
    }
    return int(n);
}

int shutdown(SOCKET s, int how)
{
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    // Closing only the read side does not touch the kept data and goes straight to the system.
    if (st->Backlog() > 0 && how != SHUT_RD) {
        // The kept tail goes out first.
        st->shutdownOwed = true;
        // The read side closes now; FlushBacklog closes the write side once the tail is out.
        if (how == SHUT_RDWR)
            ::shutdown(st->fd, SHUT_RD);
        return 0;
    }
    if (::shutdown(st->fd, how) < 0)
        return FailErrno();
    return 0;
}

namespace {
// getsockname: the socket's own address.
int SocketAddress(SOCKET s, sockaddr* name, int* namelen, int (*query)(int, sockaddr*, socklen_t*))
{
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (!name || !namelen || *namelen < int(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    socklen_t len = socklen_t(*namelen);
    if (query(st->fd, name, &len) < 0)
        return FailErrno();
    *namelen = int(len);
    return 0;
}
}  // namespace

int getsockname(SOCKET s, sockaddr* name, int* namelen) { return SocketAddress(s, name, namelen, &::getsockname); }

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    SockState* st = Find(s);
    if (!st)
        return Fail(WSAENOTSOCK);
    if (::setsockopt(st->fd, level, optname, optval, socklen_t(optlen)) < 0)
        return FailErrno();
    return 0;
}

u_long inet_addr(const char* cp)
{
    in_addr_t a;
    return ParseDotted(cp, &a) ? u_long(a) : u_long(INADDR_NONE);
}

char* inet_ntoa(in_addr in)
{
    thread_local char text[16];
    uint32_t v = ntohl(in.s_addr);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255);
    return text;
}

}  // namespace winsock

// Makes connect go to wMappedPort when wPort is asked for; zero removes the mapping. Both are in
// host byte order, as connect converts around the table.
void SetTestPortMap(unsigned short wPort, unsigned short wMappedPort)
{
    if (wMappedPort)
        g_testPorts[wPort] = wMappedPort;
    else
        g_testPorts.erase(wPort);
}

void ClearTestPortMaps() { g_testPorts.clear(); }
