// One animation frame of the desk at its standard 747-pixel width: the whole
// scene composed into the off-screen image and painted, and the usual tick
// that recomposes and paints only the turning globe. The animation runs every
// 100 ms, so a frame must take well under 10 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/draw/dc_p.h"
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

}  // namespace

// The application object lets the installation's data be found beside the
// program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
