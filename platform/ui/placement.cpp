/*
 * Fits top-level windows to the work area of one screen. WorkAreaOf supplies that rectangle to the
 * other functions: DefaultFrameGeometry only returns a place for a new frame, while KeepOnScreen
 * and KeepUsableSize resize or move the window itself. The cascade counter is the one thing
 * remembered between calls.
 */
#include "platform/ui/placement_p.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// The cascade's step, about a caption's height, and its place in the cycle.
constexpr int kCascadeStep = 24;
int g_nCascade = 0;

constexpr int kUsableWidth = 400, kUsableHeight = 300;
}  // namespace

QRect WorkAreaOf(const QWidget* w)
{
    QScreen* screen = nullptr;
    if (w && w->isVisible())
        screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect DefaultFrameGeometry(const QWidget* w)
{
    const QRect area = WorkAreaOf(w);
    const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
    int nStep = g_nCascade++;
    // The cascade starts again before a frame would leave the area. With 1920 by 1040 the frame is
    // 1440 by 780, the smaller spare side is 260, and 260 / 24 gives 10 places. At least 1, or the
    // remainder below would divide by zero.
    const int nSteps = std::max(1, std::min(area.width() - size.width(), area.height() - size.height()) / kCascadeStep);
    nStep %= nSteps;
    return QRect(area.topLeft() + QPoint(nStep * kCascadeStep, nStep * kCascadeStep), size);
}

void KeepOnScreen(QWidget* w)
{
    if (!w || !w->isWindow())
        return;
    const QRect area = WorkAreaOf(w);
    // The decorations the window manager adds, once known.
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    // QRect's right and bottom lie one short of the true edge in both rectangles, so the
    // differences come out exact.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const int nMaxWidth = area.width() - margins.left() - margins.right();
    const int nMaxHeight = area.height() - margins.top() - margins.bottom();
    const bool bResizable = w->minimumSize() != w->maximumSize();
    if (bResizable && (inner.width() > nMaxWidth || inner.height() > nMaxHeight))
        w->resize(std::min(inner.width(), std::max(nMaxWidth, w->minimumWidth())),
                  std::min(inner.height(), std::max(nMaxHeight, w->minimumHeight())));
    const QSize outer = w->size().grownBy(margins);
    int x = frame.left(), y = frame.top();
    // The left edge is applied last: a window still wider than the area overhangs on the right and
    // keeps its left side visible.
    x = std::max(area.left(), std::min(x, area.left() + area.width() - outer.width()));
    y = std::max(area.top(), std::min(y, area.top() + area.height() - outer.height()));
    if (x != frame.left() || y != frame.top())
        w->move(x, y);
}

void KeepUsableSize(QWidget* w)
{
    if (!qobject_cast<QMainWindow*>(w))
        return;
    const QRect area = WorkAreaOf(w);
    // The area is applied last, so it wins over both minimums on a small screen.
    const QSize least = w->minimumSizeHint().expandedTo(QSize(kUsableWidth, kUsableHeight)).boundedTo(area.size());
    const QSize size = w->size();
    if (size.width() < least.width() || size.height() < least.height())
        w->resize(size.expandedTo(least));
}
