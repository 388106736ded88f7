// The Qt side of windows, for the platform's own code (and tests that look at
// the widgets): the widget under a window and the window of a widget.
#pragma once
#include "platform/ui/wnd.h"

class QWidget;

inline QWidget* QtWidget(HWIDGET hWidget) { return reinterpret_cast<QWidget*>(hWidget); }
inline HWIDGET WidgetHandle(QWidget* pWidget) { return reinterpret_cast<HWIDGET>(pWidget); }

// The widget of a window that can be seen, or null.
inline QWidget* GetWidget(const CWnd* pWnd) { return QtWidget(pWnd->GetWidgetHandle()); }
// The same, made now when the window has none yet.
inline QWidget* EnsureWidget(CWnd* pWnd) { return QtWidget(pWnd->EnsureWidgetHandle()); }
// The window a widget (or its nearest ancestor with one) belongs to.
CWnd* WndFromWidget(const QWidget* pWidget);
