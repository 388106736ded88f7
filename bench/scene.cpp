// One animation frame of the desk at its standard 747-pixel width: the whole
// scene composed into the off-screen image and painted, and the usual tick
// that recomposes and paints only the turning globe. The animation runs every
// 100 ms, so a frame must take well under 10 ms. BM_DeskWindowTick is the
// tick as the program's window takes it: the scene view stretched over its
// window, the tick's rectangles composed, and the window's paint that
// follows; its CPU time, the whole process's (Qt converts and scales
// pictures on threads of its own), is the figure (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <memory>
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/base/stringtable.h"
#include "platform/draw/dc_p.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd_p.h"
#include "scene/animview.h"
#include "scene/orvixsprite.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"

namespace {

struct Desk {
    CAnimDoc doc;
    CDIB scene;
    QImage screen{kStandardSceneWidth, 560, QImage::Format_RGB32};
    bool ok = false;
    Desk()
    {
        std::string share = FindDefaultDataDir();
        if (share.empty())
            return;
        SetSceneResourceDir(share + "/rtres/");
        CFile file;
        if (!file.Open((share + "/rtres/desk.ovx").c_str(), CFile::modeRead))
            return;
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
        CDIB* bg = doc.GetBackground();
        scene.Create(bg->GetWidth(), bg->GetHeight());
        std::copy(bg->GetColorTable(), bg->GetColorTable() + 256, scene.GetColorTable());
        ok = true;
    }
    void Compose(const RECT& r)
    {
        doc.GetBackground()->CopyRectTo(&scene, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top, -1);
        for (POSITION pos = doc.m_sprites.GetTailPosition(); pos;)
            static_cast<CSprite*>(doc.m_sprites.GetPrev(pos))->Render(&scene, &r);
    }
    void Paint(const RECT& r)
    {
        CDC dc;
        AttachDevice(dc, &screen);
        scene.StretchDraw(&dc, r, r);
    }
};

Desk& TheDesk()
{
    static Desk desk;
    return desk;
}

void BM_DeskFullFrame(benchmark::State& state)
{
    Desk& d = TheDesk();
    if (!d.ok) {
        state.SkipWithError("share/velnaro not built");
        return;
    }
    RECT all{0, 0, d.scene.GetWidth(), d.scene.GetHeight()};
    for (auto _ : state) {
        for (POSITION pos = d.doc.m_animated.GetHeadPosition(); pos;)
            static_cast<CPhasedSprite*>(d.doc.m_animated.GetNext(pos))->NextPhase();
        d.Compose(all);
        d.Paint(all);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeskFullFrame)->Unit(benchmark::kMillisecond);

void BM_DeskAnimationTick(benchmark::State& state)
{
    Desk& d = TheDesk();
    if (!d.ok) {
        state.SkipWithError("share/velnaro not built");
        return;
    }
    for (auto _ : state) {
        for (POSITION pos = d.doc.m_animated.GetHeadPosition(); pos;) {
            auto* s = static_cast<CPhasedSprite*>(d.doc.m_animated.GetNext(pos));
            s->NextPhase();
            RECT r;
            s->GetRect(&r);
            d.Compose(r);
            d.Paint(r);
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeskAnimationTick)->Unit(benchmark::kMillisecond);

// The desk in a frame window of 800 x 640, as the program opens it (the scene
// stretched over the view).
struct DeskWindow {
    CTimerTable timers;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CAnimView* view = nullptr;
    DeskWindow()
    {
        const std::string share = FindDefaultDataDir();
        if (share.empty())
            return;
        SetSceneResourceDir(share + "/rtres/");
        theApp.GetUserPreferences()->m_general.m_bAnimateInBackground = 1;
        SetFrameTimerTable(&timers);
        RegisterString(117, "Velnaro\nVelnaro\nVelnaro\n.ovx\n.ovx\nOrvix.Document\nOrvix Document");
        tmpl = std::make_unique<CSingleDocTemplate>(117, RUNTIME_CLASS(CAnimDoc), RUNTIME_CLASS(CFrameWnd),
                                                    RUNTIME_CLASS(CAnimView));
        if (!tmpl->OpenDocumentFile((share + "/rtres/desk.ovx").c_str()))
            return;
        auto* frame = static_cast<CFrameWnd*>(theApp.m_pMainWnd);
        view = frame ? DYNAMIC_DOWNCAST(CAnimView, frame->GetActiveView()) : nullptr;
        if (!view)
            return;
        frame->ShowWindow(SW_SHOW);
        GetWidget(frame)->resize(800, 640);
        Settle();
    }
    // Runs what is posted, the window's paint among it.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_DeskWindowTick(benchmark::State& state)
{
    static DeskWindow w;
    if (!w.view) {
        state.SkipWithError("share/velnaro not built");
        return;
    }
    for (auto _ : state) {
        w.view->OnAnimationTimer(1);
        DeskWindow::Settle();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeskWindowTick)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

// The application object lets the installation's data be found beside the
// program; the window needs the offscreen platform at least.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
