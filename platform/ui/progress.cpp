// Progress bars.
#include "platform/ui/controls_p.h"

#include <QProgressBar>

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "msctls_progress32", "", s, r, p, id);
}

QWidget* CreateProgressWidget(CWnd* pWnd, QWidget* pParent)
{
    auto* p = new TWndWidget<QProgressBar>(pWnd, pParent);
    // A percentage scale holds until PBM_SETRANGE sets another.
    p->setRange(0, 100);
    p->setTextVisible(false);
    return p;
}

BOOL HandleProgressMessage(QProgressBar* progress, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    switch (message) {
    // The limits arrive as signed 16-bit halves, so a low word of 0xFFFF means a minimum of -1.
    case PBM_SETRANGE: progress->setRange(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
    // The old position is the message's result, so it must be read before setValue replaces it.
    case PBM_SETPOS:
        *r = progress->value();
        progress->setValue(int(wParam));
        return TRUE;
    }
    return FALSE;
}
