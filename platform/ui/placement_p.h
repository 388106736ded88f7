// Where top-level windows go: every window lies wholly on the work area of
// its screen, a frame made without a size gets a usable one, and a frame
// whose saved size is too small to use comes back at a usable size.
#pragma once
#include <QRect>

class QWidget;

// The work area (the screen less its panels) of the screen showing the
// window, or of the primary screen when it shows on none.
QRect WorkAreaOf(const QWidget* w);
// A frame made with the default position and size: three quarters of the
// work area each way, each new one a step down and to the right of the one
// before, as Windows cascades them.
QRect DefaultFrameGeometry(const QWidget* w);
// Moves the window, and shrinks it when it is larger than the work area and
// may be resized, so that it lies wholly inside the work area.
void KeepOnScreen(QWidget* w);
// A frame window (menu, bars and a view) at least 400 by 300 and at least
// its layout's minimum, within the work area.
void KeepUsableSize(QWidget* w);
