/*
 * Hands the text to the window's Qt widget as its tool tip; without a widget nothing happens.
 */
#include "platform/ui/tooltip.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_p.h"

#include <QWidget>

void SetWindowToolTip(CWnd* pWnd, LPCTSTR lpszText)
{
    QWidget* w = pWnd ? EnsureWidget(pWnd) : nullptr;
    if (!w)
        return;
    w->setToolTip(ToQString(lpszText ? lpszText : ""));
}
