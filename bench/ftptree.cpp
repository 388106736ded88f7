// A recursive download of a tree of 10,000 small files (100 directories of
// 100 files of 1 KB) from a vsftpd started here (active mode only, every
// data connection from one port of the server's, as Debian sets vsftpd up),
// by the FTP window itself (its Download button on the tree's row), next to
// lftp mirroring the same tree with passive mode off. A tree that does not
// arrive whole fails the run (exit status 1).
//   bench_ftptree [benchmark options]
#include "bench/leftovers.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include "support/vsftpd.h"

#include <QApplication>
#include <QDirIterator>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kDirectories = 100, kFilesPerDirectory = 100, kFileSize = 1024;

CVsftpd* g_server = nullptr;
COpenFilterUser* g_user = nullptr;

// Waits in the event loop between events, as the program's own loop does.
template <class Cond> bool Wait(Cond cond) { return RunEventsUntil(cond, 600000); }

int CountFiles(const QString& root)
{
    int n = 0;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

// One download by the window into a fresh local directory.
bool WindowDownload()
{
    QTemporaryDir local;
    auto* pDoc = new CFTPDoc;
    pDoc->m_bAutoDelete = FALSE;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CFTPView);
    ctx.m_pCurrentDoc = pDoc;
    auto* pFrame = new CFTPFrame;
    if (!pFrame->LoadFrame(IDR_FTP, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx))
        return false;
    pFrame->InitialUpdateFrame(pDoc, TRUE);
    // After the window: its placement look-up starts the user session, which
    // links the filter to the (empty) login.
    g_user->Register();
    CFTPView* pView = pFrame->GetFtpView();
    pView->SetLocalDirectory(local.path().toUtf8().constData());
    auto* pSite =
        new CFtpConnection("bench", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "incoming");
    pDoc->AddConnection(pSite);
    pView->ConnectToSite(pSite);
    bool ok = Wait(
        [&] { return pView->GetDocument()->Transfer().IsConnected() && !pView->GetDocument()->Transfer().IsBusy(); });
    CColumnList* pList = pView->GetRemoteList();
    for (int i = 0; ok && i < pList->GetRowCount(); ++i)
        if (pList->GetRowText(i, 0) == "tree") {
            pList->SelectRow(i);
            pList->SetCurrentRow(i);
        }
    if (ok) {
        pView->SendMessage(WM_COMMAND, IDC_FTP_DOWNLOAD_BUTTON, 0);
        ok = Wait([&] { return !pView->GetDocument()->Transfer().IsBusy(); });
    }
    ok = ok && CountFiles(local.path() + "/tree") == kDirectories * kFilesPerDirectory;
    pView->GetDocument()->Transfer().Reset();
    pDoc->SetModifiedFlag(FALSE);
    pFrame->DestroyWindow();
    delete pDoc;
    return ok;
}

bool LftpMirror()
{
    QTemporaryDir local;
    QProcess p;
    p.start("lftp", {"-c", QString("set ftp:passive-mode off; open -u anonymous,anonymous@ -p %1 127.0.0.1; "
                                   "mirror --parallel=1 incoming/tree %2/tree")
                               .arg(g_server->Port())
                               .arg(local.path())});
    return p.waitForFinished(600000) && p.exitCode() == 0 &&
           CountFiles(local.path() + "/tree") == kDirectories * kFilesPerDirectory;
}

bool g_bIncomplete = false;

void Finish(benchmark::State& state, bool ok)
{
    if (!ok) {
        state.SkipWithError("the tree did not arrive whole");
        g_bIncomplete = true;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDirectories * kFilesPerDirectory);
}

void BM_WindowRecursiveDownload(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= WindowDownload();
    Finish(state, ok);
}

void BM_LftpMirror(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= LftpMirror();
    Finish(state, ok);
}

BENCHMARK(BM_WindowRecursiveDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LftpMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    RegisterVelnaroResources();
    COpenFilterUser user(COpenFilterUser::Later);
    CVsftpd server;
    const QString missing = server.Start(true);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_ftptree: %s\n", missing.toUtf8().constData());
        return 1;
    }
    const QByteArray block(kFileSize, 'f');
    for (int d = 0; d < kDirectories; ++d) {
        const QString dir = server.Root(QString("incoming/tree/d%1").arg(d, 3, 10, QChar('0')));
        QDir().mkpath(dir);
        for (int f = 0; f < kFilesPerDirectory; ++f) {
            QFile file(dir + QString("/f%1.txt").arg(f, 3, 10, QChar('0')));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(block);
        }
    }
    g_server = &server;
    g_user = &user;
    // Nothing here may ask the user anything; a question would be a fault.
    CModalResponder answers;
    user.Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    user.Unregister();
    if (!answers.Asked().empty())
        std::fprintf(stderr, "bench_ftptree: asked \"%s\"\n", answers.Asked()[0].text.c_str());
    return answers.Asked().empty() && !g_bIncomplete ? 0 : 1;
}
