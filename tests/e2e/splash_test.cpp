// The start-up picture of the real program: what is on the screen where the
// splash window stands, taken just before the start destroys the window.
#include "common/trace.h"
#include "e2e/realprogram.h"
#include "scene/splashwnd.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

namespace {

// At the step that destroys the splash, the window's pixels as the screen
// shows them and the picture the window draws.
struct SplashWatch : ITraceSink {
    bool bSeen = false;
    QImage onScreen;
    QImage picture;

    void Trace(const char* text) override
    {
        if (std::strcmp(text, "DESTROY: splash") != 0)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !dynamic_cast<CSplashWnd*>(WndFromWidget(w)))
                continue;
            bSeen = true;
            onScreen = w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
    }
};

struct SplashAtStart : RealProgram {
    SplashWatch watch;
    void SetUp() override
    {
        RegisterTraceSink(&watch);
        RealProgram::SetUp();
        RegisterTraceSink(nullptr);
    }
};

}  // namespace

// The login shows the splash and paints it at once: its picture is on the
// screen before the start destroys it, though no event loop ran in between.
TEST_F(SplashAtStart, ThePictureIsOnTheScreenBeforeTheSplashGoes)
{
    ASSERT_TRUE(watch.bSeen);
    ASSERT_FALSE(watch.picture.isNull());
    EXPECT_EQ(watch.onScreen.size(), watch.picture.size());
    EXPECT_TRUE(watch.onScreen == watch.picture);
}
