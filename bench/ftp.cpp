// An FTP get and put of 200 MB over loopback against a vsftpd started here
// (active mode only), through the FTP window itself (offscreen): the file is
// chosen in its site list and copied with its Download and Upload buttons, so
// every receive, write, progress report and the safe writer's sync count.
// Beside it curl (-P, active mode) and lftp (passive mode off) move the same
// file. Each row reports the longest stall of the event loop while it ran
// (stall_ms), as a 10 ms timer sees it.
//
// Target: the download within 1.2 times lftp's (which does not sync the file
// to the disk; the safe writer does), the event loop never held long.
// Figures (release build, shared 8-core machine, load 15-20; medians of 3):
//   before: 4 KB per recv() and write(), 512 B per upload send(), progress
//           painted per block, the whole file synced at the end: download
//           10.3-11.2 s (lftp 0.49-0.52 s, 21 x), stall 397-468 ms.
//   after: 256 KB blocks, progress at most ten times a second, write-back
//          started every 4 MB: download 0.53-0.62 s (lftp 0.51-0.53 s,
//          1.05-1.19 x); stall 93-189 ms, most of it the sync at the end
//          under the machine's disk load (under 50 ms when it is quiet).
//   then: the final sync and rename on a thread of their own, the window
//         waiting for them without being held, and the write-back of each
//         4 MB step started and waited for on the file's helper thread
//         instead of in Write (side by side with the build before, the
//         machine under heavy disk load from other builds, 4 runs each):
//         stall before 131-603 ms, after 22-53 ms; download 0.69-0.83 s
//         against 0.79-1.34 s before (lftp 0.35-0.41 s in the same runs:
//         1.8-2.3 x, before 2.0-3.5 x; both far from the quiet machine's).
//   then: the file synced on its helper thread as it arrives (fdatasync
//         each 4 MB step, or all steps that came during one sync) instead
//         of only having its write-back started: starting the write-back
//         leaves the data in the disk's cache, and flushing that took the
//         sync at the end 128-167 ms for 200 MB (a 1-byte file synced after
//         the download took 124 ms); now 1-12 ms. This benchmark now sleeps
//         in the event loop instead of spinning, which took 50-60 ms of the
//         window's CPU time. Machine under load 20-30, 5 alternating runs:
//         download 405-492 ms (median 454) before, 317-424 (median 359)
//         after, lftp 392-593 in the same runs; the window's CPU time
//         262-385 ms before, 153-219 after.
//   bench_ftp [benchmark options]
#include "bench/leftovers.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpsites.h"
#include "ftp/ftpview.h"
#include "support/testports.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"
#include "support/pump.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr qint64 kFileSize = 200LL * 1000 * 1000;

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

// The longest gap between the ticks of a 10 ms timer, less its period.
class CStallWatch {
public:
    CStallWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    void Start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    double StopMs()
    {
        m_timer.stop();
        return double(std::max<qint64>(0, std::max(m_longest, m_clock.elapsed()) - 10));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Waits in the event loop between events, as the program's own loop does
// (processEvents with a time limit never sleeps: it would spin, and its
// polling would count as the window's time).
template <class Cond> bool Wait(Cond cond) { return RunEventsUntil(cond, 120000); }

// The FTP window as the application makes it, connected to the server's
// "incoming" directory, its local side in the server's scratch directory.
struct Window {
    CFTPDoc* pDoc = nullptr;
    CFTPFrame* pFrame = nullptr;
    CFTPView* pView = nullptr;

    bool Open()
    {
        RegisterVelnaroResources();
        pDoc = new CFTPDoc;
        pDoc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CFTPView);
        ctx.m_pCurrentDoc = pDoc;
        pFrame = new CFTPFrame;
        if (!pFrame->LoadFrame(IDR_FTP, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx))
            return false;
        pFrame->InitialUpdateFrame(pDoc, TRUE);
        pView = pFrame->GetFtpView();
        return pView != nullptr;
    }
    bool Connect()
    {
        pView->SetLocalDirectory(g_server->dir.path().toUtf8().constData());
        auto* pSite =
            new CFtpConnection("bench", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "incoming");
        pDoc->AddConnection(pSite);
        pView->ConnectToSite(pSite);
        return Wait([&] {
            return pView->GetDocument()->Transfer().IsConnected() && !pView->GetDocument()->Transfer().IsBusy() &&
                   Row(pView->GetRemoteList(), "big.bin") > 0;
        });
    }
    void Close()
    {
        pDoc->SetModifiedFlag(FALSE);
        pView->GetDocument()->Transfer().Reset();
        pFrame->DestroyWindow();
        delete pDoc;
    }
    static int Row(CColumnList* pList, const char* pszName)
    {
        for (int i = 0; i < pList->GetRowCount(); ++i)
            if (std::string(pList->GetRowText(i, 0)) == pszName)
                return i;
        return -1;
    }
    bool Copy(CColumnList* pList, const char* pszName, UINT nButton)
    {
        const int nRow = Row(pList, pszName);
        if (nRow <= 0)
            return false;
        pList->SelectRow(-1);
        pList->SetRowSelected(nRow, TRUE);
        pList->SetCurrentRow(nRow);
        pView->SendMessage(WM_COMMAND, nButton, 0);
        return Wait([&] { return !pView->GetDocument()->Transfer().IsBusy(); });
    }
};

Window* g_window = nullptr;

// The copy of the run before goes first, as the peers' runs replace theirs;
// removing 200 MB takes a while but is not the window's stall.
void RemoveCopy(bool bUpload)
{
    if (bUpload) {
        QFile::remove(g_server->Path("root/incoming/local.bin"));
        return;
    }
    QFile::remove(g_server->Path("big.bin"));
    g_window->pView->ReadLocalDirectory();
}

bool Transfer(bool bUpload)
{
    if (bUpload)
        return g_window->Copy(g_window->pView->GetLocalList(), "local.bin", IDC_FTP_UPLOAD_BUTTON) &&
               QFileInfo(g_server->Path("root/incoming/local.bin")).size() == kFileSize;
    return g_window->Copy(g_window->pView->GetRemoteList(), "big.bin", IDC_FTP_DOWNLOAD_BUTTON) &&
           QFileInfo(g_server->Path("big.bin")).size() == kFileSize;
}

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void Finish(benchmark::State& state, bool ok, double stallMs = 0)
{
    if (!ok)
        state.SkipWithError("transfer failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    state.counters["stall_ms"] = stallMs;
}

void Velnaro(benchmark::State& state, bool bUpload)
{
    bool ok = true;
    double stall = 0;
    CStallWatch watch;
    for (auto _ : state) {
        RemoveCopy(bUpload);
        watch.Start();
        ok &= Transfer(bUpload);
        stall = std::max(stall, watch.StopMs());
    }
    Finish(state, ok, stall);
}
void BM_VelnaroDownload(benchmark::State& state) { Velnaro(state, false); }
void BM_VelnaroUpload(benchmark::State& state) { Velnaro(state, true); }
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
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    // A question is answered with its default button, as a user who uploads
    // over the copy the round before left answers "Overwrite?".
    CModalResponder responder;
    Server server;
    if (!server.Start()) {
        std::fprintf(stderr, "bench_ftp: vsftpd could not be started (Debian package vsftpd)\n");
        return 1;
    }
    g_server = &server;
    Window window;
    // After the window: its placement look-up starts the user session, which
    // links the filter to the (empty) login.
    COpenFilterUser user(COpenFilterUser::Later);
    g_window = &window;
    const bool bOpen = window.Open();
    user.Register();
    if (!bOpen || !window.Connect()) {
        std::fprintf(stderr, "bench_ftp: the FTP window could not connect\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.Close();
    server.process.kill();
    server.process.waitForFinished(5000);
    user.Unregister();
    return 0;
}
