// The browser window's busy animation in the program as it starts: its
// animation file is a strip of pictures, or an FLC animation played frame
// by frame.
#include "browser/htmlframe.h"
#include "e2e/wiredprogram.h"
#include "platform/ui/wnd_p.h"
#include "scene/flcbuilder.h"
#include "scene/flicplayer.h"

#include <QFile>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace flc;

const int kWidth = 8, kHeight = 6;

// A byte-run chunk filling the whole frame with one colour index.
std::vector<uint8_t> Fill(uint8_t value)
{
    std::vector<uint8_t> b;
    for (int y = 0; y < kHeight; ++y)
        b.insert(b.end(), {1, uint8_t(kWidth), value});
    return Chunk(15, b);
}

void WriteFileBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

CBusyAnimation* OpenBrowserAnimation()
{
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.OpenBrowserWindow());
    return pFrame ? &pFrame->GetToolBar().m_wndAnimation : nullptr;
}

}  // namespace

TEST(BusyAnimation, AnAnimationFileInTheFlcFormatPlaysFrameByFrame)
{
    WiredProgram program;
    const QString path = program.home.path() + "/rtres/brwsanim.bmp";
    // Three frames and the ring frame that leads back to the first.
    WriteFileBytes(path, File(kWidth, kHeight, 3,
                              {Frame({Colors(0, 16), Fill(1)}), Frame({Fill(2)}), Frame({Fill(3)}), Frame({Fill(4)})}));
    CBusyAnimation* pAnimation = OpenBrowserAnimation();
    ASSERT_NE(pAnimation, nullptr);
    CFlicPlayer* pPlayer = pAnimation->GetFlicPlayer();
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_EQ(pPlayer->GetPixels()[0], 1);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        pAnimation->NextPicture();
        shown.push_back(pPlayer->GetPixels()[0]);
    }
    // After the ring frame the animation starts again from frame 1.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 1, 2, 3, 4, 1}));
    // Painted in the middle of the window in the animation's own colours.
    const QImage image = GetWidget(pAnimation)->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(10, 254, 1));
}

TEST(BusyAnimation, ADamagedFlcFileLeavesTheStripOfPictures)
{
    WiredProgram program;
    std::vector<uint8_t> cut = File(kWidth, kHeight, 3, {Frame({Fill(1)})});
    cut.resize(100);  // the header ends early
    WriteFileBytes(program.home.path() + "/rtres/brwsanim.bmp", cut);
    CBusyAnimation* pAnimation = OpenBrowserAnimation();
    ASSERT_NE(pAnimation, nullptr);
    EXPECT_EQ(pAnimation->GetFlicPlayer(), nullptr);
    EXPECT_EQ(pAnimation->GetPhase(), 0);
    pAnimation->NextPicture();
    EXPECT_EQ(pAnimation->GetPhase(), 1);
}
