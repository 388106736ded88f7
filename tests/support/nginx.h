// A private nginx for the web tests and the benchmark: started in the
// foreground as a single process from a configuration written into a
// temporary directory, on a free loopback port, serving that directory's
// "www" folder; never the system's service, port or logs. It ends with the
// thread that started it.
#pragma once
#include "support/loopback.h"
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QString>
#include <arpa/inet.h>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

class CNginxServer {
public:
    static constexpr const char* kBinary = "/usr/sbin/nginx";

    ~CNginxServer() { Stop(); }

    // serverBlock goes inside the server block (locations, auth ...).
    // Returns an empty text when nginx listens, else why not.
    std::string Start(const QString& dir, const std::string& serverBlock)
    {
        if (!QFile::exists(kBinary))
            return "nginx is missing: install the Debian package nginx (scripts/setup)";
        m_dir = dir;
        QDir(dir).mkpath("www");
        QDir(dir).mkpath("tmp");
        m_port = UnusedLoopbackPort();
        const std::string d = dir.toStdString();
        const std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d +
                                 "/nginx.pid;\n"
                                 "error_log " +
                                 d +
                                 "/error.log warn;\n"
                                 "events { worker_connections 64; }\n"
                                 "http {\n"
                                 "  access_log off;\n"
                                 "  client_body_temp_path " +
                                 d + "/tmp/body;\n  proxy_temp_path " + d +
                                 "/tmp/proxy;\n"
                                 "  fastcgi_temp_path " +
                                 d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d +
                                 "/tmp/uwsgi;\n"
                                 "  scgi_temp_path " +
                                 d +
                                 "/tmp/scgi;\n"
                                 "  types { text/html html; text/plain txt; image/gif gif; image/jpeg jpg; }\n"
                                 "  default_type application/octet-stream;\n"
                                 "  server {\n    listen 127.0.0.1:" +
                                 std::to_string(m_port) + ";\n    root " + d + "/www;\n" + serverBlock + "\n  }\n}\n";
        QFile f(dir + "/nginx.conf");
        if (!f.open(QIODevice::WriteOnly))
            return "cannot write the nginx configuration";
        f.write(QByteArray::fromStdString(conf));
        f.close();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the thread that started it, however that
        // ends (an abort or a kill included): no nginx outlives its test.
        const pid_t parent = ::getpid();
        m_server.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
        });
        m_server.start(kBinary, {"-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"});
        if (!m_server.waitForStarted(5000))
            return "nginx did not start";
        QElapsedTimer clock;
        clock.start();
        while (!LoopbackAccepts(m_port)) {
            if (m_server.state() != QProcess::Running || clock.elapsed() > 5000)
                return "nginx did not listen: " + m_server.readAll().toStdString();
            QThread::msleep(10);
        }
        return {};
    }
    void Stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    // A file of the served folder (sub-folders are made).
    bool Write(const char* name, const QByteArray& bytes) const
    {
        const QString path = m_dir + "/www/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    unsigned short Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    QProcess m_server;
    QString m_dir;
    unsigned short m_port = 0;
};
