/*
 * Answers queries about the screen's size and the cursor's position from Qt.
 */
#include "platform/ui/screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

int GetSystemMetrics(int nIndex)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Qt counts in device-independent pixels: at a scale factor of 2, a screen 1920 physical
    // pixels wide reports 960.
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    switch (nIndex) {
    case SM_CXSCREEN: return size.width();
    case SM_CYSCREEN: return size.height();
    case SM_CXVSCROLL: return 16;
    default: return 0;
    }
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    const QPoint p = QCursor::pos();
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}
