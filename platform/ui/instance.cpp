#include "platform/ui/instance.h"

#include "platform/draw/qtstr_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The private directory: the runtime directory's "velnaro", else
// /tmp/velnaro-<uid>; it must be ours and closed to everyone else.
QString PrivateDirectory()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString base = runtime.isEmpty() ? QStringLiteral("/tmp/velnaro-%1").arg(getuid())
                                     : QString::fromLocal8Bit(runtime) + QStringLiteral("/velnaro");
    QByteArray path = QFile::encodeName(base);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return QString();
    return base;
}

bool SameUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}
}

struct CInstanceChannel::Impl {
    QString path;
    std::unique_ptr<QLocalServer> server;
    std::function<void(const CString&)> handler;
};

CInstanceChannel::CInstanceChannel(const CString& key) : m(std::make_unique<Impl>())
{
    QString dir = PrivateDirectory();
    if (dir.isEmpty())
        return;
    QByteArray hash =
        QCryptographicHash::hash(QByteArray(key.c_str(), key.GetLength()), QCryptographicHash::Sha256).toHex().left(24);
    m->path = dir + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

CInstanceChannel::~CInstanceChannel() { Close(); }

CString CInstanceChannel::GetPath() const { return FromQString(m->path); }

BOOL CInstanceChannel::SendToRunning(const CString& text)
{
    if (m->path.isEmpty() || !QFile::exists(m->path))
        return FALSE;
    QLocalSocket socket;
    socket.connectToServer(m->path);
    if (!socket.waitForConnected(3000))
        return FALSE;
    if (!SameUser(socket.socketDescriptor())) {
        socket.abort();
        return FALSE;
    }
    // The text, then the end of the stream: no length is agreed beforehand.
    socket.write(text.c_str(), text.GetLength());
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(3000))
            return FALSE;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(3000);
    return TRUE;
}

BOOL CInstanceChannel::Listen(std::function<void(const CString&)> onHandOff)
{
    if (m->path.isEmpty())
        return FALSE;
    m->handler = std::move(onHandOff);
    m->server = std::make_unique<QLocalServer>();
    m->server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m->server->listen(m->path)) {
        // A socket left by a crashed instance: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(m->path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            m->server.reset();
            return FALSE;
        }
        QLocalServer::removeServer(m->path);
        if (!m->server->listen(m->path)) {
            m->server.reset();
            return FALSE;
        }
    }
    Impl* impl = m.get();
    QObject::connect(m->server.get(), &QLocalServer::newConnection, m->server.get(), [impl] {
        while (QLocalSocket* peer = impl->server->nextPendingConnection()) {
            if (!SameUser(peer->socketDescriptor())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, buffer] { buffer->append(peer->readAll()); });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer, buffer, impl] {
                buffer->append(peer->readAll());
                peer->deleteLater();
                if (impl->handler)
                    impl->handler(CString(std::string_view(buffer->constData(), size_t(buffer->size()))));
            });
            if (peer->state() != QLocalSocket::ConnectedState) {
                buffer->append(peer->readAll());
                peer->deleteLater();
                if (impl->handler)
                    impl->handler(CString(std::string_view(buffer->constData(), size_t(buffer->size()))));
            }
        }
    });
    return TRUE;
}

void CInstanceChannel::Close()
{
    if (m && m->server) {
        m->server->close();
        m->server.reset();
    }
}
