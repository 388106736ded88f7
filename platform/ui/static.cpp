// Static controls: text labels and pictures.
#include "platform/ui/controls_p.h"
#include "platform/ui/wnd_p.h"

#include "platform/draw/dc_p.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR t, DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "STATIC", t, s, r, p, id);
}

void CStatic::SetBitmap(CBitmap* pBitmap)
{
    auto* label = qobject_cast<QLabel*>(GetWidget(this));
    if (!label)
        return;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (pBitmap && GetPixmap(*pBitmap))
        label->setPixmap(*GetPixmap(*pBitmap));
    else if (pBitmap && GetImage(*pBitmap))
        label->setPixmap(QPixmap::fromImage(*GetImage(*pBitmap)));
    else
        label->clear();
}

QWidget* CreateStaticWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const QString& text)
{
    auto* l = new TWndWidget<QLabel>(pWnd, pParent);
    l->setTextFormat(Qt::PlainText);
    // "&" marks a mnemonic ("&&" is one "&"), which a label shows only
    // with a buddy: itself until a dialog gives it the next control.
    if (!(style & SS_NOPREFIX))
        l->setBuddy(l);
    l->setText(text);
    DWORD a = style & 0xF;
    l->setAlignment((a == SS_CENTER  ? Qt::AlignHCenter
                     : a == SS_RIGHT ? Qt::AlignRight
                                     : Qt::AlignLeft) |
                    Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}
