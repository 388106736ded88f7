// 100 MB down and up over loopback against a vsftpd started here (active
// mode only), with our FTP connection writing to and reading from a file as
// the FTP window does, next to curl (-P, active mode) and lftp (passive mode
// off) moving the same file.
//   bench_ftp [benchmark options]
#include "ftp/ftpsock.h"
#include "platform/sockets/testports.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QFileInfo>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdio>
#include <string>

namespace {

constexpr qint64 kFileSize = 100LL * 1000 * 1000;

struct Server {
    QTemporaryDir dir;
    QProcess process;
    unsigned short port = 0;

    QString Path(const char* pszName) const { return dir.path() + "/" + pszName; }
    bool Start()
    {
        QDir(dir.path()).mkpath("root/incoming");
        QDir(dir.path()).mkpath("empty");
        QFile big(Path("root/incoming/big.bin"));
        if (!big.open(QIODevice::WriteOnly))
            return false;
        QByteArray block(1 << 20, 'v');
        for (qint64 done = 0; done < kFileSize; done += block.size())
            big.write(block.constData(), qMin<qint64>(block.size(), kFileSize - done));
        big.close();
        QFile::copy(Path("root/incoming/big.bin"), Path("local.bin"));
        port = UnusedLoopbackPort();
        QFile conf(Path("vsftpd.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QString("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                           "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
                           "anon_other_write_enable=YES\nanon_root=%2/root\npasv_enable=NO\nport_enable=YES\n"
                           "connect_from_port_20=NO\nsecure_chroot_dir=%2/empty\nrun_as_launching_user=YES\n"
                           "seccomp_sandbox=NO\nxferlog_enable=NO\n")
                       .arg(port)
                       .arg(dir.path())
                       .toUtf8());
        conf.close();
        process.start("/usr/sbin/vsftpd", {Path("vsftpd.conf")});
        if (!process.waitForStarted(5000))
            return false;
        QThread::msleep(300);
        SetTestPortMap(21, port);
        return true;
    }
    QString Url(const char* pszName) const { return QString("ftp://127.0.0.1:%1/%2").arg(port).arg(pszName); }
};

Server* g_server = nullptr;

class CFileSink : public TFtpClientSink {
public:
    BOOL Execute() override { return FALSE; }
    void StateEnd(int n, int r) override
    {
        if (n == FTP_CWD || n == FTP_RETR || n == FTP_STOR)
            ended = n * 10 + (r == 0 ? 0 : 1);
    }
    void OnServerReply(int, const char*) override { loggedIn = true; }
    void OnReceiveData(const char* p, long, long, int n) override { std::fwrite(p, 1, size_t(n), out); }
    void OnClosed() override { socket = nullptr; }
    int IsFileOpen() override { return out != nullptr; }

    TFtpClientSocket* socket = nullptr;
    FILE* out = nullptr;
    bool loggedIn = false;
    int ended = 0;
};

template <class Cond> bool Wait(Cond cond)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// One session of our connection: log in, CWD incoming, then the transfer.
bool Transfer(bool bUpload)
{
    CFileSink sink;
    sink.socket = new TFtpClientSocket(nullptr, &sink);
    sink.socket->Connect("127.0.0.1", "anonymous", "anonymous@", "", "incoming", 0);
    bool ok = Wait([&] { return sink.ended == FTP_CWD * 10 || !sink.socket; }) && sink.socket;
    if (ok && bUpload) {
        const QString saved = QDir::currentPath();
        QDir::setCurrent(g_server->dir.path());
        sink.socket->PutFile("local.bin");
        ok = Wait([&] { return sink.ended / 10 == FTP_STOR || !sink.socket; }) && sink.ended == FTP_STOR * 10;
        QDir::setCurrent(saved);
    } else if (ok) {
        sink.out = std::fopen(g_server->Path("down.bin").toUtf8().constData(), "wb");
        sink.socket->GetFile("big.bin", "down.bin");
        ok = Wait([&] { return sink.ended / 10 == FTP_RETR || !sink.socket; }) && sink.ended == FTP_RETR * 10;
        std::fclose(sink.out);
    }
    if (sink.socket)
        sink.socket->Close();
    return ok && QFileInfo(bUpload ? g_server->Path("root/incoming/local.bin") : g_server->Path("down.bin")).size() ==
                     kFileSize;
}

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void Finish(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("transfer failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void BM_VelnaroDownload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= Transfer(false);
    Finish(state, ok);
}
void BM_VelnaroUpload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= Transfer(true);
    Finish(state, ok);
}
void BM_CurlDownload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunTool("curl", {"-s", "-P", "127.0.0.1", "-o", g_server->Path("curl-down.bin"),
                               g_server->Url("incoming/big.bin")});
    Finish(state, ok);
}
void BM_CurlUpload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunTool("curl", {"-s", "-P", "127.0.0.1", "-T", g_server->Path("local.bin"),
                               g_server->Url("incoming/curl-up.bin")});
    Finish(state, ok);
}
QString LftpScript(const QString& command)
{
    return QString("set ftp:passive-mode off; set xfer:clobber on; open -u anonymous,anonymous@ -p %1 127.0.0.1; %2")
        .arg(g_server->port)
        .arg(command);
}
void BM_LftpDownload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunTool("lftp", {"-c", LftpScript("get incoming/big.bin -o " + g_server->Path("lftp-down.bin"))});
    Finish(state, ok);
}
void BM_LftpUpload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= RunTool("lftp", {"-c", LftpScript("put " + g_server->Path("local.bin") + " -o incoming/lftp-up.bin")});
    Finish(state, ok);
}

BENCHMARK(BM_VelnaroDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LftpDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VelnaroUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LftpUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    COpenFilterUser user;
    Server server;
    if (!server.Start()) {
        std::fprintf(stderr, "bench_ftp: vsftpd could not be started (Debian package vsftpd)\n");
        return 1;
    }
    g_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.process.kill();
    server.process.waitForFinished(5000);
    user.Unregister();
    return 0;
}
