/*
 * Shows one picture in a popup window of the picture's size, centred on the screen. Create loads
 * the picture before making the window, whose size depends on it, and OnPaint draws from the same
 * image. Losing the focus or a palette change hides the window but does not destroy it.
 */
#include "scene/splashwnd.h"
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowdc.h"
#include "resources/bitmaps.h"

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() : m_pImage(new CDIB) {}

CSplashWnd::~CSplashWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSplashWnd::Create()
{
    if (!m_pImage->LoadFromResource(IDB_SPLASH))
        return FALSE;
    const int w = m_pImage->GetWidth(), h = m_pImage->GetHeight();
    // A 400 x 300 picture on a 1024 x 768 screen is placed at (312, 234).
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, 0);
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    // The current palette or the picture's own would be selected here; a
    // true-colour display draws the picture's colours directly.
    CDIBPalette palette;
    palette.CreateFromDIB(m_pImage.get());
    m_pImage->Draw(&dc, 0, 0);
}

void CSplashWnd::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    ShowWindow(SW_HIDE);
}

void CSplashWnd::OnPaletteIsChanging()
{
    ShowWindow(SW_HIDE);
    UpdateWindow();
}
