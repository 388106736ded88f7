#include "platform/ui/tooltip.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_p.h"

#include <QVariant>
#include <QWidget>

void SetWindowToolTip(CWnd* pWnd, LPCTSTR lpszText)
{
    QWidget* w = pWnd ? EnsureWidget(pWnd) : nullptr;
    if (!w)
        return;
    const QString text = ToQString(lpszText ? lpszText : "");
    w->setProperty("velnaroToolTip", text);
    w->setToolTip(text);
}

void ActivateWindowToolTip(CWnd* pWnd, BOOL bActivate)
{
    QWidget* w = pWnd ? GetWidget(pWnd) : nullptr;
    if (w)
        w->setToolTip(bActivate ? w->property("velnaroToolTip").toString() : QString());
}

CString GetWindowToolTip(const CWnd* pWnd)
{
    const QWidget* w = pWnd ? GetWidget(pWnd) : nullptr;
    return w ? FromQString(w->property("velnaroToolTip").toString()) : CString();
}
