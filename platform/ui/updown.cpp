// Up-down ("spin") controls.
#include "platform/ui/controls_p.h"

#include "platform/ui/messages.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>

// Builds the up-down control from two arrow buttons and keeps its range, position and buddy
// window. Messages come in through HandleUpDownMessage to Handle, while arrow clicks and the Up
// and Down keys go to Step. With UDS_SETBUDDYINT the buddy's text counts as the current number: it
// is read before a step or a position query and rewritten after a change. Only Step tells the
// parent, by WM_VSCROLL.
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "msctls_updown32", "", s, r, p, id);
}

namespace {
class CUpDownWidget : public TWndWidget<QWidget> {
public:
    // Copies the window's handle, so pWnd must have its m_hWnd before the widget is built.
    CUpDownWidget(CWnd* pWnd, QWidget* pParent, DWORD style)
        : TWndWidget<QWidget>(pWnd, pParent), m_hSelf(pWnd->m_hWnd), m_dwStyle(style)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int step : {1, -1}) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setAutoRepeat(true);
            // A click on an arrow leaves the focus where it was, for example in the buddy being
            // edited.
            arrow->setFocusPolicy(Qt::NoFocus);
            // With their size hints ignored, the arrows share whatever height the control is given
            // and may become very narrow.
            arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            layout->addWidget(arrow);
            connect(arrow, &QToolButton::clicked, this, [this, step] { Step(step); });
        }
    }

    // Returns TRUE when the message is one of the control's own, FALSE to leave it to the caller.
    // UDM_SETRANGE does not write *r.
    BOOL Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
    {
        switch (message) {
        case UDM_SETRANGE:
            // The upper end is in the low word and the lower end in the high word. The cast to
            // short restores the sign: -5 arrives as 0xFFFB and would otherwise read as 65531.
            m_nUpper = short(LOWORD(lParam));
            m_nLower = short(HIWORD(lParam));
            return TRUE;
        case UDM_GETRANGE: *r = MAKELONG(WORD(m_nUpper), WORD(m_nLower)); return TRUE;
        case UDM_SETPOS:
            *r = m_nPos;
            // The old position is stored as the result first, since this overwrites it. In a range
            // of 0 to 100, 150 becomes 100.
            m_nPos = Clamp(short(LOWORD(lParam)));
            ShowInBuddy();
            return TRUE;
        case UDM_GETPOS: {
            // A missing buddy or text that is no number sets the high word to 1; the low word then
            // holds the last good position.
            BOOL bError = FALSE;
            if (m_dwStyle & UDS_SETBUDDYINT)
                bError = !ReadBuddy();
            *r = MAKELONG(WORD(m_nPos), WORD(bError ? 1 : 0));
            return TRUE;
        }
        case UDM_SETBUDDY:
            *r = reinterpret_cast<LRESULT>(m_hBuddy);
            // Set before the two calls below, which both work on m_hBuddy.
            m_hBuddy = reinterpret_cast<HWND>(wParam);
            PlaceBesideBuddy();
            ShowInBuddy();
            return TRUE;
        case UDM_GETBUDDY: *r = reinterpret_cast<LRESULT>(m_hBuddy); return TRUE;
        }
        return FALSE;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            Step(e->key() == Qt::Key_Up ? 1 : -1);
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    // std::clamp needs its bounds in order, and the range may run downwards: lower 100 and upper 0
    // give 0 to 100.
    int Clamp(int n) const { return std::clamp(n, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper)); }

    // The arrow towards the upper end of the range moves towards it, as
    // Windows does also when the range runs downwards.
    void Step(int step)
    {
        // Picks up a number typed since the last step. If the text is no number, the step starts
        // from the position held.
        if (m_dwStyle & UDS_SETBUDDYINT)
            ReadBuddy();
        // With lower 100 and upper 0 this is -1, so the up arrow takes 40 to 39.
        const int direction = m_nUpper >= m_nLower ? 1 : -1;
        int n = m_nPos + step * direction;
        const int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
        // With UDS_WRAP, a step up from 100 in a range of 0 to 100 gives 101 and lands on 0.
        // Without it nothing changes and the parent hears nothing.
        if (n < lo || n > hi) {
            if (!(m_dwStyle & UDS_WRAP))
                return;
            n = n < lo ? hi : lo;
        }
        m_nPos = n;
        // Comes before the message, so a parent that reads the buddy in its handler finds the new
        // number.
        ShowInBuddy();
        if (WindowInfo* me = LookupWindow(m_hSelf); me && me->hWndParent)
            ::SendMessage(me->hWndParent, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, WORD(m_nPos)),
                          reinterpret_cast<LPARAM>(m_hSelf));
    }

    // TRUE when the buddy holds a number; the position takes it, clamped.
    BOOL ReadBuddy()
    {
        if (!m_hBuddy || !LookupWindow(m_hBuddy))
            return FALSE;
        // Zeroed, so a buddy that writes nothing yields an empty text, which is refused below.
        char buffer[64] = {};
        ::SendMessage(m_hBuddy, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        std::string text(buffer);
        // Drops thousands separators, so "1,234" reads as 1234.
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // The empty test is needed because strtol also stops at the terminator of an empty text,
        // which would pass for a valid 0. "12px" fails on the characters left over. Either way the
        // position is kept.
        if (text.empty() || (end && *end))
            return FALSE;
        // Limited to 16 bits while still a long, before the narrowing to int; the messages carry
        // no more than that.
        m_nPos = Clamp(int(std::clamp(n, -32768L, 32767L)));
        return TRUE;
    }

    void ShowInBuddy()
    {
        // The buddy may have been destroyed while its handle is still held, hence the lookup.
        if (!(m_dwStyle & UDS_SETBUDDYINT) || !m_hBuddy || !LookupWindow(m_hBuddy))
            return;
        const std::string text = std::to_string(m_nPos);
        ::SendMessage(m_hBuddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // With UDS_ALIGNRIGHT or UDS_ALIGNLEFT the control takes its width from
    // the buddy's side and stands there at the buddy's height.
    void PlaceBesideBuddy()
    {
        if (!(m_dwStyle & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !m_hBuddy)
            return;
        WindowInfo* buddy = LookupWindow(m_hBuddy);
        QWidget* b = buddy && buddy->pWnd ? GetWidget(buddy->pWnd) : nullptr;
        // Both rectangles are in parent coordinates, so the two widgets must share a parent.
        if (!b || b->parentWidget() != parentWidget())
            return;
        const QRect rc = b->geometry();
        // Leaves the buddy at least half its width: beside a buddy 60 wide, a control 40 wide
        // shrinks to 30.
        const int w = std::min(width(), rc.width() / 2);
        if (m_dwStyle & UDS_ALIGNRIGHT) {
            // rc is a copy of the old rectangle, so both lines use the width before the cut. With
            // x 10, width 100 and w 16, the buddy keeps 84 and the control starts at 94, as
            // QRect::right() is 109.
            b->setGeometry(rc.x(), rc.y(), rc.width() - w, rc.height());
            setGeometry(rc.right() + 1 - w, rc.y(), w, rc.height());
        } else {
            b->setGeometry(rc.x() + w, rc.y(), rc.width() - w, rc.height());
            setGeometry(rc.x(), rc.y(), w, rc.height());
        }
    }

    HWND m_hSelf;
    HWND m_hBuddy = nullptr;
    DWORD m_dwStyle;
    // The range runs downwards and 0 is its upper end, so until a range is set the down arrow
    // counts up from 0 to 1.
    int m_nLower = 100, m_nUpper = 0, m_nPos = 0;  // Windows' starting range
};
}  // namespace

QWidget* CreateUpDownWidget(CWnd* pWnd, QWidget* pParent, DWORD style)
{
    return new CUpDownWidget(pWnd, pParent, style);
}

BOOL HandleUpDownMessage(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    // A null widget or one of another kind gives FALSE and leaves *r untouched.
    auto* updown = dynamic_cast<CUpDownWidget*>(w);
    return updown ? updown->Handle(message, wParam, lParam, r) : FALSE;
}
