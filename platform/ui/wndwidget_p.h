// The Qt side of a window: widgets that turn Qt's events into the window's
// messages. Only the platform layer includes this.
#pragma once
#include "platform/ui/wnd_p.h"
#include <QVariant>
#include <QWidget>

class QEvent;

// Translates Qt events into messages for the window; used by every widget
// kind below (plain windows, frames, dialogs).
class CWndEvents {
public:
    // TRUE when the event was consumed.
    static bool Handle(QWidget* w, CWnd* pWnd, QEvent* e);
    static UINT KeyToVirtualKey(int qtKey);
};

template <class Base> class TWndWidget : public Base {
public:
    template <class... Args> explicit TWndWidget(CWnd* pWnd, Args&&... args) : Base(std::forward<Args>(args)...)
    {
        this->setProperty("velnaroWnd", QVariant::fromValue<void*>(static_cast<void*>(pWnd)));
    }

protected:
    bool event(QEvent* e) override
    {
        CWnd* pWnd = WndFromWidget(this);
        if (pWnd && CWndEvents::Handle(this, pWnd, e))
            return true;
        return Base::event(e);
    }
};

// A window's own painting surface (views and other drawn windows).
class CPlainWidget : public TWndWidget<QWidget> {
public:
    explicit CPlainWidget(CWnd* pWnd, QWidget* parent) : TWndWidget<QWidget>(pWnd, parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setProperty("velnaroPaint", true);
    }
};

// Detaches a widget from its window when the window goes, and disposes of it
// safely even from inside one of its own events.
void ReleaseWidget(QWidget* w);
