#include "platform/ui/instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The sender's limit for each step (connecting, each write).
constexpr int kSendLimitMs = 3000;
// A command line is short (one argument is at most 128 KiB); a peer that
// sends more than this, or does not finish in time, is dropped unheard.
constexpr size_t kMaxHandOff = 1 << 20;
constexpr int kPeerDeadlineMs = 5000;
// Hand-offs come one at a time; more peers at once than this are turned away.
constexpr size_t kMaxPeers = 16;

// The private directory: the runtime directory's "velnaro", else
// /tmp/velnaro-<uid>; it must be ours and closed to everyone else.
std::string PrivateDirectory()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    std::string path =
        runtime.isEmpty() ? "/tmp/velnaro-" + std::to_string(getuid()) : runtime.toStdString() + "/velnaro";
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return {};
    return path;
}

bool SameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

bool MakeAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SetTimeouts(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// A blocking connection to the socket at path, waiting at most ms; -1 and
// errno when nobody takes it.
int ConnectTo(const std::string& path, int ms)
{
    sockaddr_un addr;
    if (!MakeAddress(path, &addr))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    SetTimeouts(fd, ms);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// A notifier retired from inside its own signal is deleted on a later turn.
void Retire(std::unique_ptr<QSocketNotifier>& notifier, bool inItsSignal)
{
    if (!notifier || !inItsSignal) {
        notifier.reset();
        return;
    }
    notifier->setEnabled(false);
    QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
    notifier.release()->deleteLater();
}

struct Peer {
    int fd = -1;
    std::string text;
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace

struct CInstanceChannel::Impl {
    std::string path;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::unique_ptr<QSocketNotifier> listener;
    std::unique_ptr<QTimer> sweep;
    std::list<Peer> peers;
    std::function<void(const CString&)> handler;

    void Accept();
    void Read(std::list<Peer>::iterator peer);
    void Drop(std::list<Peer>::iterator peer, bool inItsSignal = false);
    void DropOverdue();
};

void CInstanceChannel::Impl::Accept()
{
    for (;;) {
        int peerFd = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peerFd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // none left (or out of descriptors: the next try may do)
        }
        if (!SameUser(peerFd) || peers.size() >= kMaxPeers) {
            ::close(peerFd);
            continue;
        }
        Peer& peer = peers.emplace_back();
        auto it = std::prev(peers.end());
        peer.fd = peerFd;
        peer.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerDeadlineMs);
        peer.notifier = std::make_unique<QSocketNotifier>(peerFd, QSocketNotifier::Read);
        QObject::connect(peer.notifier.get(), &QSocketNotifier::activated, [this, it] { Read(it); });
        if (!sweep->isActive())
            sweep->start();
    }
}

// Reads what the peer has sent; at the end of its stream the whole text goes
// to the handler, once.
void CInstanceChannel::Impl::Read(std::list<Peer>::iterator peer)
{
    char chunk[16384];
    for (;;) {
        ssize_t n = ::recv(peer->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (peer->text.size() + size_t(n) > kMaxHandOff) {
                Drop(peer, true);
                return;
            }
            peer->text.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;  // more to come
        if (n < 0) {
            Drop(peer, true);
            return;
        }
        // The end of the stream. The handler may close or destroy the
        // channel, so it is called last, from a copy.
        CString text{std::string_view(peer->text)};
        Drop(peer, true);
        std::function<void(const CString&)> call = handler;
        if (call)
            call(text);
        return;
    }
}

void CInstanceChannel::Impl::Drop(std::list<Peer>::iterator peer, bool inItsSignal)
{
    Retire(peer->notifier, inItsSignal);
    ::close(peer->fd);
    peers.erase(peer);
    if (peers.empty() && sweep)
        sweep->stop();
}

void CInstanceChannel::Impl::DropOverdue()
{
    auto now = std::chrono::steady_clock::now();
    for (auto it = peers.begin(); it != peers.end();) {
        auto next = std::next(it);
        if (it->deadline <= now)
            Drop(it);
        it = next;
    }
}

CInstanceChannel::CInstanceChannel(const CString& key) : m(std::make_unique<Impl>())
{
    std::string dir = PrivateDirectory();
    if (dir.empty())
        return;
    QByteArray hash =
        QCryptographicHash::hash(QByteArray(key.c_str(), key.GetLength()), QCryptographicHash::Sha256).toHex().left(24);
    m->path = dir + "/instance-" + hash.toStdString();
}

CInstanceChannel::~CInstanceChannel() { Close(); }

CString CInstanceChannel::GetPath() const { return CString(m->path); }

BOOL CInstanceChannel::SendToRunning(const CString& text)
{
    int fd = ConnectTo(m->path, kSendLimitMs);
    if (fd < 0)
        return FALSE;
    if (!SameUser(fd)) {
        ::close(fd);
        return FALSE;
    }
    // The text, then the end of the stream: no length is agreed beforehand.
    const char* p = text.c_str();
    size_t left = size_t(text.GetLength());
    while (left > 0) {
        ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return FALSE;
        }
        p += n;
        left -= size_t(n);
    }
    ::close(fd);
    return TRUE;
}

BOOL CInstanceChannel::Listen(std::function<void(const CString&)> onHandOff)
{
    sockaddr_un addr;
    if (m->fd >= 0 || !QCoreApplication::instance() || !MakeAddress(m->path, &addr))
        return FALSE;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket left by a crashed instance: nobody answers on it.
        int probe = errno == EADDRINUSE ? ConnectTo(m->path, 500) : -1;
        bool stale = probe < 0 && errno == ECONNREFUSED;
        if (probe >= 0)
            ::close(probe);
        if (!stale || ::unlink(m->path.c_str()) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return FALSE;
        }
    }
    struct stat st {};
    if (::chmod(m->path.c_str(), 0600) != 0 || ::lstat(m->path.c_str(), &st) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        ::unlink(m->path.c_str());
        return FALSE;
    }
    m->fd = fd;
    m->dev = st.st_dev;
    m->ino = st.st_ino;
    m->handler = std::move(onHandOff);
    Impl* impl = m.get();
    m->listener = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m->listener.get(), &QSocketNotifier::activated, [impl] { impl->Accept(); });
    m->sweep = std::make_unique<QTimer>();
    m->sweep->setInterval(500);
    QObject::connect(m->sweep.get(), &QTimer::timeout, [impl] { impl->DropOverdue(); });
    return TRUE;
}

void CInstanceChannel::Close()
{
    if (!m || m->fd < 0)
        return;
    while (!m->peers.empty())
        m->Drop(m->peers.begin());
    m->sweep.reset();
    Retire(m->listener, false);
    ::close(m->fd);
    m->fd = -1;
    // The socket file goes with the listener, unless another has taken its name.
    struct stat st {};
    if (::lstat(m->path.c_str(), &st) == 0 && st.st_dev == m->dev && st.st_ino == m->ino)
        ::unlink(m->path.c_str());
}
