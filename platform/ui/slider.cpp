// Trackbars (sliders).
#include "platform/ui/controls_p.h"

#include "platform/draw/look.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "msctls_trackbar32", "", s, r, p, id);
}

namespace {
// The trackbar's scroll codes.
constexpr WORD TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5,
               TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

// A slider reports the user's moves only, as a trackbar does: setting its
// range or position from code tells the parent nothing. Moves by key or
// click end with TB_ENDTRACK when the key or button is let go; a drag sends
// TB_THUMBTRACK as it goes and TB_THUMBPOSITION where it ends.
class CSliderWidget : public TWndWidget<QSlider> {
public:
    CSliderWidget(HWND hWnd, CWnd* pWnd, Qt::Orientation o, QWidget* pParent)
        : TWndWidget<QSlider>(pWnd, o, pParent), m_hSelf(hWnd)
    {
        // Qt emits this from triggerAction, which keys, clicks and drags pass through but setValue
        // and setRange do not; that is what keeps changes from code silent.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            switch (action) {
            // Add means towards the maximum, which a trackbar calls down whichever way it stands.
            case SliderSingleStepAdd: Scroll(TB_LINEDOWN); break;
            case SliderSingleStepSub: Scroll(TB_LINEUP); break;
            case SliderPageStepAdd: Scroll(TB_PAGEDOWN); break;
            case SliderPageStepSub: Scroll(TB_PAGEUP); break;
            case SliderToMinimum: Scroll(TB_TOP); break;
            case SliderToMaximum: Scroll(TB_BOTTOM); break;
            case SliderMove: Scroll(TB_THUMBTRACK); break;
            default: break;
            }
        });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] { Scroll(TB_THUMBPOSITION); });
    }

protected:
    // The trackbar's keys: left and up, and Page Up, go towards the minimum
    // whichever way the slider stands.
    static SliderAction KeyAction(int key)
    {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up: return SliderSingleStepSub;
        case Qt::Key_Right:
        case Qt::Key_Down: return SliderSingleStepAdd;
        case Qt::Key_PageUp: return SliderPageStepSub;
        case Qt::Key_PageDown: return SliderPageStepAdd;
        case Qt::Key_Home: return SliderToMinimum;
        case Qt::Key_End: return SliderToMaximum;
        default: return SliderNoAction;
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Left to itself, QSlider raises the value on Up. With the minimum at the top of a
        // vertical trackbar that would move the thumb down, so these keys are mapped here: Up at
        // 40 with a step of 1 gives 39.
        SliderAction action = KeyAction(e->key());
        if (action == SliderNoAction) {
            QSlider::keyPressEvent(e);
            return;
        }
        // Emits actionTriggered, and so reports to the parent through Scroll, before the slider's
        // value changes.
        triggerAction(action);
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QSlider::keyReleaseEvent(e);
        // While a key is held down Qt delivers a release for each repeat; skipping those leaves
        // one TB_ENDTRACK for the whole press.
        if (KeyAction(e->key()) != SliderNoAction && !e->isAutoRepeat())
            Scroll(TB_ENDTRACK);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base class ends a drag here and emits sliderReleased, so TB_THUMBPOSITION reaches
        // the parent before TB_ENDTRACK. Calling it last would turn that order round.
        QSlider::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            Scroll(TB_ENDTRACK);
    }

public:
    // The selection range, in slider values; -1 and -1: none.
    int m_nSelStart = -1, m_nSelEnd = -1;

protected:
    // The channel, then the selection band in it, then the thumb over both.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        // The thumb is left out of this first pass; drawn now, it would be covered by the band.
        opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, opt);
        // The initial -1 fails this test, as does an end below its start. Equal ends still give a
        // band one pixel long.
        if (m_nSelStart >= 0 && m_nSelEnd >= m_nSelStart) {
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
            const bool bVertical = orientation() == Qt::Vertical;
            const int nHandle = bVertical ? handle.height() : handle.width();
            // The thumb's centre can travel only the channel's length less one thumb, so the band
            // is measured along that span. With a channel of 110 from 0, a thumb of 10 and a range
            // of 0 to 100, the span is 100 and value 30 lies at 0 + 5 + 30 = 35, under the centre
            // of a thumb set to 30.
            const int nSpan = (bVertical ? groove.height() : groove.width()) - nHandle;
            const auto at = [&](int v) {
                // A selection reaching past the range stops at its end: 0 to 150 in a range of 0
                // to 100 is painted up to 100.
                const int nValue = std::clamp(v, minimum(), maximum());
                return (bVertical ? groove.top() : groove.left()) + nHandle / 2 +
                       QStyle::sliderPositionFromValue(minimum(), maximum(), nValue, nSpan, opt.upsideDown);
            };
            // With upsideDown set, the larger value has the smaller coordinate, so the ends are
            // put in order first. Both end pixels belong to the band, hence the + 1 below: ends at
            // 35 and 65 make 31 pixels.
            const int a = std::min(at(m_nSelStart), at(m_nSelEnd)), b = std::max(at(m_nSelStart), at(m_nSelEnd));
            const COLORREF cr = GetSysColor(COLOR_HIGHLIGHT);
            const QColor band(GetRValue(cr), GetGValue(cr), GetBValue(cr));
            // Drawn in by one pixel on each long side, so the channel's edges stay visible beside
            // the band.
            const QRect channel =
                groove.adjusted(bVertical ? 1 : 0, bVertical ? 0 : 1, bVertical ? -1 : 0, bVertical ? 0 : -1);
            painter.fillRect(bVertical ? QRect(channel.left(), a, channel.width(), b - a + 1)
                                       : QRect(a, channel.top(), b - a + 1, channel.height()),
                             band);
        }
        opt.subControls = QStyle::SC_SliderHandle;
        painter.drawComplexControl(QStyle::CC_Slider, opt);
    }

private:
    // Tells the parent of a move, waiting until it has handled the message. Only the two thumb
    // codes carry a position; for the others the parent can ask with TBM_GETPOS. The slider's
    // handle goes in lParam, where a window's own scroll bars send 0, so a parent can tell the two
    // apart.
    void Scroll(WORD code)
    {
        WindowInfo* me = LookupWindow(m_hSelf);
        // A slider whose window is no longer in the table, or that has no parent, reports nothing.
        if (!me || !me->hWndParent)
            return;
        WORD pos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? WORD(sliderPosition()) : 0;
        ::SendMessage(me->hWndParent, orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, pos),
                      reinterpret_cast<LPARAM>(m_hSelf));
    }
    // Held as a handle so that Scroll can look the window up afresh each time.
    HWND m_hSelf;
};
}  // namespace

QWidget* CreateSliderWidget(CWnd* pWnd, QWidget* pParent, DWORD style)
{
    auto* s = new CSliderWidget(pWnd->m_hWnd, pWnd, (style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, pParent);
    s->setRange(0, 100);
    s->setInvertedAppearance(style & TBS_VERT);  // a trackbar's minimum is at its top
    return s;
}

// Works in two stages: position and range messages suit any QSlider, while selection messages need
// the fields of CSliderWidget. FALSE means the message was not handled here.
BOOL HandleSliderMessage(QSlider* slider, UINT message, LPARAM lParam, LRESULT* r)
{
    switch (message) {
    // While the user's move is reported the slider's value is not yet
    // set; the position already is.
    case TBM_GETPOS: *r = slider->sliderPosition(); return TRUE;
    case TBM_SETPOS: slider->setValue(int(lParam)); return TRUE;
    // The packed halves are signed and reach only from -32768 to 32767; TBM_SETRANGEMIN and
    // TBM_SETRANGEMAX below take wider limits, one at a time.
    case TBM_SETRANGE: slider->setRange(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
    case TBM_SETRANGEMIN: slider->setMinimum(int(lParam)); return TRUE;
    case TBM_SETRANGEMAX: slider->setMaximum(int(lParam)); return TRUE;
    case TBM_GETRANGEMIN: *r = slider->minimum(); return TRUE;
    case TBM_GETRANGEMAX: *r = slider->maximum(); return TRUE;
    }
    auto* pWidget = dynamic_cast<CSliderWidget*>(slider);
    if (!pWidget)
        return FALSE;
    switch (message) {
    case TBM_SETSEL:
        pWidget->m_nSelStart = int16_t(LOWORD(lParam));
        pWidget->m_nSelEnd = int16_t(HIWORD(lParam));
        break;
    case TBM_SETSELSTART: pWidget->m_nSelStart = int(lParam); break;
    case TBM_SETSELEND: pWidget->m_nSelEnd = int(lParam); break;
    case TBM_CLEARSEL: pWidget->m_nSelStart = pWidget->m_nSelEnd = -1; break;
    case TBM_GETSELSTART: *r = pWidget->m_nSelStart; return TRUE;
    case TBM_GETSELEND: *r = pWidget->m_nSelEnd; return TRUE;
    default: return FALSE;
    }
    // Only messages that change the selection get this far, since the queries return above; the
    // band shows the change at the next paint.
    pWidget->update();
    *r = 0;
    return TRUE;
}
