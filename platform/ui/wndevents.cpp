// Qt's events to the window's messages: painting, sizing, the mouse, keys,
// focus, closing, showing and activation.
#include "platform/ui/wndwidget_p.h"

#include "platform/draw/dc_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/caret_p.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/windowdc_p.h"
#include "platform/ui/wndtable.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

// The modifiers of the key event being handled, for GetKeyState.
extern Qt::KeyboardModifiers g_keyModifiers;
extern bool g_keyModifiersKnown;
bool g_bKeyPassedOn = false;

UINT CWndEvents::KeyToVirtualKey(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return UINT('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return UINT('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VK_F1 + UINT(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    }
    return 0;
}

// The window whose WM_SETCURSOR is being answered (cursor.cpp).
void SetCursorWidget(QWidget* w);

namespace {
// A key press in a standard control: the window's own handlers see it
// first (a control class that handles keys); the control gets what reaches
// the default handling. True when the handlers kept it from the control.
bool HandleControlKey(CWnd* pWnd, QKeyEvent* ke)
{
    HWND h = pWnd->m_hWnd;
    const UINT vk = ke->key() == Qt::Key_Backtab ? VK_TAB : CWndEvents::KeyToVirtualKey(ke->key());
    g_keyModifiers = ke->modifiers();
    g_keyModifiersKnown = true;
    if (vk) {
        g_bKeyPassedOn = false;
        ::SendMessage(h, WM_KEYDOWN, vk, MAKELPARAM(WORD(ke->count()), 0));
        if (!g_bKeyPassedOn)
            return true;
    }
    const CString text = FromQString(ke->text());
    if (IsWindow(h) && text.GetLength() == 1) {
        g_bKeyPassedOn = false;
        ::SendMessage(h, WM_CHAR, BYTE(text[0]), MAKELPARAM(WORD(ke->count()), 0));
        if (!g_bKeyPassedOn)
            return true;
    }
    return !IsWindow(h);
}

UINT MouseFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    UINT f = 0;
    if (b & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (b & Qt::RightButton)
        f |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void KickIdle(CWnd* pWnd)
{
    // Input restarts idle processing, as any message does on Windows.
    if (CWnd* top = pWnd->GetTopLevelParent())
        if (GetQueuedMessageCount(top->m_hWnd) == 0)
            top->PostMessage(WM_KICKIDLE);
}

// A window that clicks pass through hands what the window system still
// gives it to the window of its owner beneath the pointer.
bool PassMouseToOwner(HWND hOwner, QMouseEvent* me)
{
    CWnd* owner = WindowFromHandle(hOwner);
    QWidget* top = owner ? GetWidget(owner) : nullptr;
    if (!top || !top->isVisible())
        return true;
    const QPointF global = me->globalPosition();
    QWidget* target = top->childAt(top->mapFromGlobal(global.toPoint()));
    if (!target)
        target = top;
    if (!target->rect().contains(target->mapFromGlobal(global.toPoint())))
        return true;
    QMouseEvent copy(me->type(), target->mapFromGlobal(global), global, me->button(), me->buttons(), me->modifiers());
    QApplication::sendEvent(target, &copy);
    return true;
}
}

bool CWndEvents::Handle(QWidget* w, CWnd* pWnd, QEvent* e)
{
    HWND h = pWnd->m_hWnd;
    if (!h)
        return false;
    const bool drawn = w->property("velnaroPaint").toBool();
    switch (e->type()) {
    case QEvent::Paint:
        if (drawn) {
            QPainter painter(w);
            SetCurrentPaintPainter(pWnd, &painter);
            {
                CDC dc;
                AttachPainter(dc, &painter);
                ::SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
                dc.Detach();
            }
            if (IsWindow(h))
                ::SendMessage(h, WM_PAINT, 0, 0);
            if (IsWindow(h))
                PaintCaret(pWnd, painter);
            SetCurrentPaintPainter(pWnd, nullptr);
            return true;
        }
        return false;
    case QEvent::Resize: {
        auto* re = static_cast<QResizeEvent*>(e);
        UINT kind = w->isMinimized() ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        QSize s = re->size();
        if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->centralWidget())
            s = mw->centralWidget()->size();
        ::SendMessage(h, WM_SIZE, kind, MAKELPARAM(WORD(s.width()), WORD(s.height())));
        return false;
    }
    case QEvent::Move: ::SendMessage(h, WM_MOVE, 0, MAKELPARAM(WORD(w->x()), WORD(w->y()))); return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!drawn)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (WindowInfo* info = LookupWindow(h); info && (info->exStyle & WS_EX_TRANSPARENT) && w->isWindow())
            return PassMouseToOwner(info->hWndParent, me);
        QPoint p = me->position().toPoint();
        LPARAM lp = MAKELPARAM(WORD(int16_t(p.x())), WORD(int16_t(p.y())));
        UINT flags = MouseFlags(me->buttons(), me->modifiers());
        UINT msg = WM_MOUSEMOVE;
        bool right = me->button() == Qt::RightButton;
        if (e->type() == QEvent::MouseButtonPress)
            msg = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        else if (e->type() == QEvent::MouseButtonRelease)
            msg = right ? WM_RBUTTONUP : WM_LBUTTONUP;
        else if (e->type() == QEvent::MouseButtonDblClick)
            msg = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        if (e->type() == QEvent::MouseButtonPress) {
            // A click on a window that is not the active one activates it
            // before the window hears of the button, as Windows does: the
            // window system's word on the activation may come only after
            // the click, and a view that heeds clicks only with the focus
            // would lose the first one.
            QWidget* top = w->window();
            if (QApplication::activeWindow() != top && top->isVisible() && !QApplication::activePopupWidget()) {
                top->activateWindow();
                QApplication::setActiveWindow(top);
                if (!IsWindow(h))
                    return true;
            }
            if (w->focusPolicy() != Qt::NoFocus)
                w->setFocus(Qt::MouseFocusReason);
        }
        if (msg == WM_MOUSEMOVE) {
            // The window chooses the cursor before it hears of the move.
            SetCursorWidget(w);
            ::SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(WORD(HTCLIENT), WORD(msg)));
            SetCursorWidget(nullptr);
            if (!IsWindow(h))
                return true;
        }
        ::SendMessage(h, msg, flags, lp);
        if (e->type() == QEvent::MouseButtonRelease) {
            if (IsWindow(h))
                KickIdle(pWnd);
        }
        if (msg == WM_RBUTTONUP && IsWindow(h)) {
            QPoint g = me->globalPosition().toPoint();
            ::SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                          MAKELPARAM(WORD(int16_t(g.x())), WORD(int16_t(g.y()))));
        }
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!drawn && !qobject_cast<QMainWindow*>(w))
            return e->type() == QEvent::KeyPress && HandleControlKey(pWnd, static_cast<QKeyEvent*>(e));
        auto* ke = static_cast<QKeyEvent*>(e);
        // A window of its own inside a dialog box asks for no keys, so the
        // box keeps Escape and Enter for Cancel and the default button.
        if (w != w->window() && qobject_cast<QDialog*>(w->window()) &&
            (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            e->ignore();
            return false;
        }
        UINT vk = KeyToVirtualKey(ke->key());
        g_keyModifiers = ke->modifiers();
        g_keyModifiersKnown = true;
        if (e->type() == QEvent::KeyRelease) {
            if (vk)
                ::SendMessage(h, WM_KEYUP, vk, MAKELPARAM(1, 0));
            return vk != 0;
        }
        if (vk)
            ::SendMessage(h, WM_KEYDOWN, vk, MAKELPARAM(WORD(ke->count()), 0));
        CString text = FromQString(ke->text());
        if (IsWindow(h) && text.GetLength() == 1 &&
            !(ke->modifiers() & Qt::ControlModifier && vk >= 'A' && vk <= 'Z' && false))
            ::SendMessage(h, WM_CHAR, BYTE(text[0]), MAKELPARAM(WORD(ke->count()), 0));
        if (IsWindow(h))
            KickIdle(pWnd);
        return vk != 0 || text.GetLength() == 1;
    }
    case QEvent::FocusIn:
        if (drawn)
            ::SendMessage(h, WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        if (drawn)
            ::SendMessage(h, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Close:
        // The window decides: WM_CLOSE's default destroys it.
        e->ignore();
        ::SendMessage(h, WM_CLOSE, 0, 0);
        return true;
    case QEvent::Show:
        if (!w->isWindow() || !static_cast<QShowEvent*>(e)->spontaneous())
            ::SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
        return false;
    case QEvent::Hide:
        if (!static_cast<QHideEvent*>(e)->spontaneous())
            ::SendMessage(h, WM_SHOWWINDOW, FALSE, 0);
        return false;
    case QEvent::WindowActivate:
        if (w->isWindow())
            ::SendMessage(h, WM_ACTIVATE, WA_ACTIVE, 0);
        return false;
    case QEvent::WindowDeactivate:
        if (w->isWindow())
            ::SendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
        return false;
    default: return false;
    }
}
