#include "core/bitmapstatic.h"

#include "platform/ui/resource.h"

#include <QLabel>
#include <QPixmap>

BEGIN_MESSAGE_MAP(CBitmapStatic, CStatic)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
std::unique_ptr<QPixmap> LoadBitmap(UINT nIDBitmap)
{
    auto pBitmap = std::make_unique<QPixmap>();
    if (!LoadResourcePixmap("bitmap", nIDBitmap, *pBitmap))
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

CSize CBitmapStatic::GetBitmapSize() const
{
    return m_pBitmap ? CSize(m_pBitmap->width(), m_pBitmap->height()) : CSize(0, 0);
}

void CBitmapStatic::SetBitmap(UINT nIDBitmap, BOOL bRepaint, BOOL bResize)
{
    m_pBitmap = LoadBitmap(nIDBitmap);
    if (bResize)
        SizeToBitmap(bRepaint);
    else
        ShowPicture();
}

void CBitmapStatic::SizeToBitmap(BOOL)
{
    if (!m_hWnd)
        return;
    const CSize size = GetBitmapSize();
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    if (m_pBitmap && (rect.Width() != size.cx || rect.Height() != size.cy))
    {
        // The control keeps its centre.
        MoveWindow(rect.left + (rect.Width() - size.cx) / 2, rect.top + (rect.Height() - size.cy) / 2, size.cx,
                   size.cy);
    }
    ShowPicture();
}

void CBitmapStatic::ShowPicture()
{
    auto* pLabel = qobject_cast<QLabel*>(GetWidget());
    if (!pLabel)
        return;
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (m_pBitmap)
        pLabel->setPixmap(*m_pBitmap);
    else
        pLabel->clear();
}
