/*
 * Owns one loaded bitmap and hands it to the static control. The constructor only loads the
 * resource; the window gets its picture and size in OnCreate. Without a window a resize request
 * does nothing, and a failed load leaves a null bitmap and the control's size unchanged.
 */
#include "core/bitmapstatic.h"

#include "platform/draw/dc.h"

BEGIN_MESSAGE_MAP(CBitmapStatic, CStatic)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
std::unique_ptr<CBitmap> LoadBitmap(UINT nIDBitmap)
{
    auto pBitmap = std::make_unique<CBitmap>();
    if (!pBitmap->LoadBitmap(nIDBitmap))
        pBitmap.reset();
    return pBitmap;
}
}

CBitmapStatic::CBitmapStatic(UINT nIDBitmap) : m_pBitmap(LoadBitmap(nIDBitmap)) {}

CBitmapStatic::~CBitmapStatic() = default;

int CBitmapStatic::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    SizeToBitmap(FALSE);
    return 0;
}

CSize CBitmapStatic::GetBitmapSize() const { return m_pBitmap ? m_pBitmap->GetSize() : CSize(0, 0); }

void CBitmapStatic::SetBitmap(UINT nIDBitmap, BOOL bRepaint, BOOL bResize)
{
    m_pBitmap = LoadBitmap(nIDBitmap);
    if (bResize) {
        SizeToBitmap(bRepaint);
        return;
    }
    ShowPicture();
    if (bRepaint && m_hWnd)
        Invalidate();
}

void CBitmapStatic::SizeToBitmap(BOOL bRepaint)
{
    if (!m_hWnd)
        return;
    const CSize size = GetBitmapSize();
    CRect rect;
    GetWindowRect(&rect);
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
    // screen ones.
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    ShowPicture();
    // A 100-wide control at left 10 moves to 30 for a 60-wide picture and to -10 for a 140-wide
    // one.
    if (m_pBitmap && (rect.Width() != size.cx || rect.Height() != size.cy)) {
        // The control keeps its centre.
        MoveWindow(rect.left + (rect.Width() - size.cx) / 2, rect.top + (rect.Height() - size.cy) / 2, size.cx, size.cy,
                   bRepaint);
    } else if (bRepaint) {
        Invalidate();
    }
}

void CBitmapStatic::ShowPicture() { CStatic::SetBitmap(m_pBitmap.get()); }
