// A real vsftpd on a loopback high port (mapped to port 21), active mode
// only, anonymous with a writable "incoming" directory, started from a
// configuration written into a temporary directory.
#pragma once
#include "support/testports.h"
#include "support/loopback.h"
#include "support/pump.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class CVsftpd {
public:
    // Empty when it runs; else what is missing. bFixedDataPort: every data
    // connection comes from one port of the server's, as from port 20 of a
    // server set up as Debian ships it (connect_from_port_20), so each data
    // connection differs from the one before only in this side's port.
    // strMore: configuration lines of the test's own.
    QString Start(bool bFixedDataPort = false, const QString& strMore = {})
    {
        const char* const binary = "/usr/sbin/vsftpd";
        if (!QFile::exists(binary))
            return "vsftpd is missing: install the Debian package vsftpd (scripts/setup)";
        if (!m_dir.isValid())
            return "no temporary directory";
        QDir(m_dir.path()).mkpath("root/incoming");
        QDir(m_dir.path()).mkpath("empty");
        QFile::setPermissions(Root("incoming"), QFileDevice::Permissions(0x7777));
        m_port = UnusedLoopbackPort();
        QFile f(m_dir.path() + "/vsftpd.conf");
        if (!f.open(QIODevice::WriteOnly))
            return "cannot write the configuration";
        f.write(QString("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                        "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
                        "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_root=%2/root\n"
                        "pasv_enable=NO\nport_enable=YES\nconnect_from_port_20=%3\nftp_data_port=%4\n"
                        "secure_chroot_dir=%2/empty\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
                        "xferlog_enable=NO\nanon_umask=022\n")
                    .arg(m_port)
                    .arg(m_dir.path())
                    .arg(bFixedDataPort ? "YES" : "NO")
                    .arg(bFixedDataPort ? UnusedLoopbackPort() : 20)
                    .toUtf8());
        f.write(strMore.toUtf8());
        f.close();
        // The server ends with the thread that started it, however that
        // ends (an abort or a kill included): no vsftpd outlives its test.
        const pid_t parent = ::getpid();
        m_server.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
        });
        m_server.start(binary, {m_dir.path() + "/vsftpd.conf"});
        if (!m_server.waitForStarted(5000))
            return "vsftpd did not start";
        if (!RunEventsUntil([&] { return LoopbackAccepts(m_port); }, 5000))
            return "vsftpd did not listen";
        SetTestPortMap(21, m_port);
        return {};
    }
    ~CVsftpd()
    {
        ClearTestPortMaps();
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    // A path under the server's root.
    QString Root(const QString& name) const { return m_dir.path() + "/root/" + name; }
    QString Scratch() const { return m_dir.path(); }
    unsigned short Port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    unsigned short m_port = 0;
};
