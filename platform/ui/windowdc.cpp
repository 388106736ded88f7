#include "platform/ui/windowdc_p.h"

#include "platform/draw/dc_p.h"
#include "platform/ui/wnd.h"

#include <QPainter>
#include <algorithm>
#include <map>

namespace {
std::map<CWnd*, QPainter*>& PaintPainters()
{
    static std::map<CWnd*, QPainter*> m;
    return m;
}
}  // namespace

void SetCurrentPaintPainter(CWnd* pWnd, QPainter* pPainter)
{
    if (pPainter)
        PaintPainters()[pWnd] = pPainter;
    else
        PaintPainters().erase(pWnd);
}

CPaintDC::CPaintDC(CWnd* pWnd)
{
    auto it = PaintPainters().find(pWnd);
    if (it != PaintPainters().end())
        ::AttachPainter(*this, it->second);
    if (pWnd)
        pWnd->GetClientRect(&m_ps.rcPaint);
    if (QPainter* painter = GetPainter(*this))
        painter->save();
}

CPaintDC::~CPaintDC()
{
    if (QPainter* painter = GetPainter(*this))
        painter->restore();
    // The painter belongs to the paint event.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd)
{
    // Qt widgets are painted only in their paint events: draw into a scratch
    // surface and ask for a repaint, which draws the real content.
    CRect rc;
    if (pWnd) {
        pWnd->GetClientRect(&rc);
        pWnd->Invalidate(FALSE);
    }
    m_scratch.CreateCompatibleBitmap(nullptr, int(rc.Width()), int(rc.Height()));
    AttachDevice(*this, GetPixmap(m_scratch));
}

CClientDC::~CClientDC() { Detach(); }
