/*
 * Gives a window its own scroll bars as QScrollBar children, made when a range or position is
 * first set and found again by object name. The position the window last set is kept in the
 * velnaroPos property, apart from the slider's own. A user's action is sent to the window, which
 * may answer through SetScrollPos, and the thumb then goes to the stored position. An event filter
 * on the window places the bars again at each resize.
 */
#include "platform/ui/scrollbar.h"

#include "platform/ui/messages.h"
#include "platform/ui/view.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// Indexed by SB_HORZ (0) and SB_VERT (1), so the order must match those values.
const char* const kNames[2] = {"velnaro-hscroll", "velnaro-vscroll"};
const char* const kKeeperName = "velnaro-scroll-edges";

// Keeps the bars along the right and bottom edges of their window.
class EdgeKeeper : public QObject {
public:
    using QObject::QObject;
    static void Place(QWidget* w)
    {
        for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
            auto* sb = w->findChild<QScrollBar*>(kNames[bar], Qt::FindDirectChildrenOnly);
            if (!sb)
                continue;
            // The thickness comes from the style. In a window of 200 x 100 with a thickness of 16,
            // the vertical bar starts at x = 184 and is 100 high.
            const int thick = bar == SB_VERT ? sb->sizeHint().width() : sb->sizeHint().height();
            if (bar == SB_VERT)
                sb->setGeometry(w->width() - thick, 0, thick, w->height());
            else
                sb->setGeometry(0, w->height() - thick, w->width(), thick);
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            Place(static_cast<QWidget*>(o));
        // The event is only watched; returning true would keep the resize from the window itself.
        return false;
    }
};

UINT CodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

QWidget* WidgetOf(HWND hWnd)
{
    CWnd* pWnd = WindowFromHandle(hWnd);
    return pWnd ? EnsureWidget(pWnd) : nullptr;
}

QScrollBar* FindBar(HWND hWnd, int nBar)
{
    QWidget* w = WidgetOf(hWnd);
    return w && (nBar == SB_HORZ || nBar == SB_VERT)
               ? w->findChild<QScrollBar*>(kNames[nBar], Qt::FindDirectChildrenOnly)
               : nullptr;
}

QScrollBar* MakeBar(HWND hWnd, int nBar)
{
    if (QScrollBar* sb = FindBar(hWnd, nBar))
        return sb;
    QWidget* w = WidgetOf(hWnd);
    if (!w || (nBar != SB_HORZ && nBar != SB_VERT))
        return nullptr;
    // The window's widget is the Qt parent of the bar, and of the keeper below, and deletes both
    // with itself.
    auto* sb = new QScrollBar(nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal, w);
    sb->setObjectName(kNames[nBar]);
    // The bar paints its whole area: moving its thumb repaints nothing of
    // the window behind it.
    sb->setAutoFillBackground(true);
    // Hidden until SetScrollRange gives it a range worth showing; SetScrollPos alone does not make
    // it appear.
    sb->hide();
    // One keeper serves both bars, so the second bar made finds it by name and installs no other.
    if (!w->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly)) {
        auto* keeper = new EdgeKeeper(w);
        keeper->setObjectName(kKeeperName);
        w->installEventFilter(keeper);
    }
    const UINT msg = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The window decides where the thumb goes: whatever Qt would move it to
    // is put back to the window's position once the window has answered.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [hWnd, sb, msg](int action) {
        ::SendMessage(hWnd, msg, MAKELONG(CodeOf(action), WORD(sb->sliderPosition())), 0);
        // The window may have been destroyed while handling the message, and sb with it, so the
        // handle is checked before sb is touched. Qt emits this signal after moving the slider
        // position but before taking it over as the value, so the position set here is the one
        // that lasts: a page step from 20 to 30 that the window ignores ends at 20.
        if (IsWindow(hWnd))
            sb->setSliderPosition(sb->property("velnaroPos").toInt());
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [hWnd, sb, msg] {
        ::SendMessage(hWnd, msg, MAKELONG(SB_THUMBPOSITION, WORD(sb->sliderPosition())), 0);
        // The first message may have destroyed the window, so the closing SB_ENDSCROLL needs its
        // own check.
        if (IsWindow(hWnd))
            ::SendMessage(hWnd, msg, MAKELONG(SB_ENDSCROLL, 0), 0);
    });
    EdgeKeeper::Place(w);
    return sb;
}

}  // namespace

void SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL)
{
    QScrollBar* sb = MakeBar(hWnd, nBar);
    if (!sb)
        return;
    // Changes made from code are not announced, so nothing connected to the bar takes them for the
    // user's.
    const QSignalBlocker block(sb);
    sb->setRange(nMinPos, std::max(nMinPos, nMaxPos));
    sb->setVisible(nMaxPos > nMinPos);
    // Other children of the window could otherwise cover the bar at the edge.
    sb->raise();
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL)
{
    QScrollBar* sb = MakeBar(hWnd, nBar);
    if (!sb)
        return 0;
    // A bar made just now has no such property yet, which reads as 0.
    const int previous = sb->property("velnaroPos").toInt();
    const QSignalBlocker block(sb);
    sb->setProperty("velnaroPos", nPos);
    sb->setValue(nPos);
    return previous;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    // Uses FindBar rather than MakeBar, so asking for a position never creates a bar.
    QScrollBar* sb = FindBar(hWnd, nBar);
    return sb ? sb->property("velnaroPos").toInt() : 0;
}
