// Where top-level windows go on the screen: a frame made with the default
// size is usable and cascaded, a dialog centred on an owner at the screen's
// edge stays on the screen, and a restored placement too small or off the
// screen comes back usable and on it.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr UINT kTallDialog = 7190;

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A shared edge counts as inside, so a window that fills the work area exactly passes; an empty
// rectangle is never inside.
bool Inside(const QRect& outer, const QRect& inner) { return outer.contains(inner); }

TEST(Placement, AFrameWithTheDefaultSizeIsUsableAndCascaded)
{
    auto* first = new CFrameWnd;
    auto* second = new CFrameWnd;
    ASSERT_TRUE(first->Create(nullptr, "First", WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(second->Create(nullptr, "Second", WS_OVERLAPPEDWINDOW));
    // Both frames are still open when measured, since the second must stand right of and below the
    // first. A work area of 1024 by 768 gives each a size of 768 by 576.
    const QRect a = GetWidget(first)->geometry(), b = GetWidget(second)->geometry();
    EXPECT_EQ(a.size(), WorkArea().size() * 3 / 4);
    EXPECT_EQ(b.size(), a.size());
    EXPECT_GT(b.left(), a.left());
    EXPECT_GT(b.top(), a.top());
    EXPECT_TRUE(Inside(WorkArea(), a));
    EXPECT_TRUE(Inside(WorkArea(), b));
    first->DestroyWindow();
    second->DestroyWindow();
}

TEST(Placement, ADialogCentredOnAnOwnerAtTheEdgeStaysOnTheScreen)
{
    // The dialog is much taller than its 60-pixel owner, so plain centring would overhang the
    // screen. Even 250 pixels centred on an owner at the top edge would start at 30 - 125 = -95.
    RegisterDialogResource({kTallDialog, "Tall", 300, 250, {}});
    auto* owner = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 60)));
    owner->ShowWindow(SW_SHOWNORMAL);
    for (const QPoint& at : {WorkArea().topLeft(), WorkArea().bottomRight() - QPoint(200, 60)}) {
        GetWidget(owner)->move(at);
        QRect placed;
        CModalResponder answers;
        // The answer runs while DoModal has the dialog open, the only time its place can be read,
        // and IDCANCEL then ends the loop. Were it never called, placed would stay empty and the
        // check below would fail.
        answers.AnswerDialog([&](CWnd* dlg) {
            placed = GetWidget(dlg)->frameGeometry();
            return IDCANCEL;
        });
        CDialog dlg(kTallDialog, owner);
        dlg.DoModal();
        EXPECT_TRUE(Inside(WorkArea(), placed)) << placed.x() << "," << placed.y();
    }
    owner->DestroyWindow();
}

TEST(Placement, ARestoredPlacementIsUsableAndOnTheScreen)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Restored", WS_OVERLAPPEDWINDOW));
    // The rectangles hold edges, not sizes: the first is 200 by 100, under the 400 by 300 minimum,
    // while the second and third are 600 by 500 and wrong only in position.
    const struct {
        const char* name;
        CRect saved;
    } cases[] = {
        {"too small", CRect(10, 10, 210, 110)},
        {"above and left of the screen", CRect(-300, -200, 300, 300)},
        {"past the bottom right", CRect(700, 500, 1300, 1000)},
        {"larger than the screen", CRect(0, 0, 5000, 4000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = c.saved;
        frame->SetWindowPlacement(&wp);
        const QRect now = GetWidget(frame)->geometry();
        EXPECT_TRUE(Inside(WorkArea(), now)) << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
        // The minimum gives way to a smaller screen: on a work area 320 wide, 320 is enough, as
        // 400 could not also fit inside it.
        EXPECT_GE(now.width(), std::min(400, WorkArea().width()));
        EXPECT_GE(now.height(), std::min(300, WorkArea().height()));
    }
    // A usable placement on the screen is taken as it is.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = CRect(40, 50, 640, 450);
    frame->SetWindowPlacement(&wp);
    // CRect takes right and bottom, QRect width and height, so 640 - 40 and 450 - 50 become 600
    // and 400.
    EXPECT_EQ(GetWidget(frame)->geometry(), QRect(40, 50, 600, 400));
    frame->DestroyWindow();
}

}  // namespace
