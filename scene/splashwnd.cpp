#include "scene/splashwnd.h"
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "platform/draw/dc_p.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_pImage(new CDIB) {}

CSplashWnd::~CSplashWnd() = default;

BOOL CSplashWnd::Create()
{
    if (!m_pImage->LoadFromResource(IDB_SPLASH))
        return FALSE;
    const int w = m_pImage->GetWidth(), h = m_pImage->GetHeight();
    setFixedSize(w, h);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - w) / 2, s.top() + (s.height() - h) / 2);
    }
    show();
    return TRUE;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    // The current palette or the picture's own would be selected here; a
    // true-colour display draws the picture's colours directly.
    CDIBPalette palette;
    palette.CreateFromDIB(m_pImage.get());
    QPainter p(this);
    CDC dc;
    AttachPainter(dc, &p);
    m_pImage->Draw(&dc, 0, 0);
    dc.Detach();
}

void CSplashWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hide();
}

void CSplashWnd::OnPaletteIsChanging()
{
    hide();
    update();
}
