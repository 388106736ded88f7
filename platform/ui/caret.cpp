/*
 * Keeps the state of a single caret and has its owner's widget draw it. Changes to position or
 * visibility ask for a repaint of the caret's rectangle, and PaintCaret then inverts the pixels
 * there if IsCaretDrawn agrees. One timer flips the phase for the blinking. CreateCaret comes
 * first and ShowCaret after it, since a new caret starts with a hide count of 1.
 */
#include "platform/ui/caret_p.h"
#include "platform/ui/wnd_p.h"

#include "platform/base/geometry.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {
struct Caret {
    HWND owner = nullptr;
    bool gray = false;
    int width = 1, height = 1;
    int x = 0, y = 0;
    int hideCount = 1;  // a new caret is hidden
    bool phaseOn = true;
};

Caret g_caret;
UINT g_blinkTime = 530;
QTimer* g_blink = nullptr;

QWidget* OwnerWidget()
{
    CWnd* w = g_caret.owner ? WindowFromHandle(g_caret.owner) : nullptr;
    return w ? GetWidget(w) : nullptr;
}

void Repaint()
{
    if (QWidget* w = OwnerWidget())
        w->update(g_caret.x, g_caret.y, g_caret.width, g_caret.height);
}

void RestartBlink()
{
    // Moving or showing the caret shows it at once and starts the blink anew.
    g_caret.phaseOn = true;
    // Made on first use and kept from then on; later carets only stop and start it.
    if (!g_blink) {
        g_blink = new QTimer;
        QObject::connect(g_blink, &QTimer::timeout, [] {
            if (!g_caret.owner || !IsWindow(g_caret.owner)) {
                g_blink->stop();
                return;
            }
            g_caret.phaseOn = !g_caret.phaseOn;
            Repaint();
        });
    }
    g_blink->stop();
    // A hidden caret, or one with INFINITE_BLINK, leaves the timer stopped with the phase on, so
    // the latter stands steady. Longer times are cut to a minute: 120000 becomes 60000.
    if (g_caret.owner && g_caret.hideCount == 0 && g_blinkTime != INFINITE_BLINK)
        g_blink->start(int(std::min<UINT>(g_blinkTime, 60000)));
}

// A null handle stands for whichever window owns the caret, but matches nothing while there is
// none.
bool Owns(HWND hWnd) { return g_caret.owner && (hWnd == nullptr || hWnd == g_caret.owner); }
}

BOOL CreateCaret(HWND hWnd, void* hBitmap, int nWidth, int nHeight)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Must run before the state is replaced, so that the old caret's place is repainted.
    DestroyCaret();
    g_caret = Caret{};
    g_caret.owner = hWnd;
    g_caret.gray = hBitmap == reinterpret_cast<void*>(1);
    g_caret.width = nWidth > 0 ? nWidth : 1;
    g_caret.height = nHeight > 0 ? nHeight : 1;
    RestartBlink();
    return TRUE;
}

BOOL DestroyCaret()
{
    if (!g_caret.owner)
        return FALSE;
    // Needs the owner and position that the next line clears.
    Repaint();
    g_caret = Caret{};
    g_caret.owner = nullptr;
    if (g_blink)
        g_blink->stop();
    return TRUE;
}

void DestroyCaretOfWindow(HWND hWnd)
{
    if (hWnd && g_caret.owner == hWnd)
        DestroyCaret();
}

BOOL ShowCaret(HWND hWnd)
{
    if (!Owns(hWnd) || g_caret.hideCount == 0)
        return FALSE;
    // Hides are counted: a new caret (1) hidden twice more stands at 3 and takes three calls to
    // appear.
    if (--g_caret.hideCount == 0) {
        RestartBlink();
        Repaint();
    }
    return TRUE;
}

BOOL HideCaret(HWND hWnd)
{
    if (!Owns(hWnd))
        return FALSE;
    // Only the step from 0 to 1 changes the screen. RestartBlink then finds the caret hidden and
    // leaves the timer stopped.
    if (g_caret.hideCount++ == 0) {
        RestartBlink();
        Repaint();
    }
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!g_caret.owner)
        return FALSE;
    // Setting the same place again does not disturb the blink.
    if (x == g_caret.x && y == g_caret.y)
        return TRUE;
    // Marks the old rectangle; the second call below marks the new one.
    Repaint();
    g_caret.x = x;
    g_caret.y = y;
    RestartBlink();
    Repaint();
    return TRUE;
}

BOOL GetCaretPos(POINT* lpPoint)
{
    if (!lpPoint)
        return FALSE;
    lpPoint->x = g_caret.x;
    lpPoint->y = g_caret.y;
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT uMSeconds)
{
    // 0 brings back the default of 530 ms.
    g_blinkTime = uMSeconds ? uMSeconds : 530;
    RestartBlink();
    return TRUE;
}

HWND GetCaretOwner() { return g_caret.owner; }

BOOL IsCaretDrawn() { return g_caret.owner && IsWindow(g_caret.owner) && g_caret.hideCount == 0 && g_caret.phaseOn; }

void PaintCaret(CWnd* pWnd, QPainter& painter)
{
    if (!pWnd || pWnd->m_hWnd != g_caret.owner || !IsCaretDrawn())
        return;
    painter.save();
    // The caret's position is in the widget's own pixels, so a transform or clipping left by the
    // window's painting must not apply.
    painter.resetTransform();
    painter.setClipping(false);
    // XOR with white inverts a colour value, 0x20 to 0xDF; the grey caret flips just the top bit,
    // 0x20 to 0xA0.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(g_caret.x, g_caret.y, g_caret.width, g_caret.height,
                     g_caret.gray ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
    painter.restore();
}

// The window's forms.
void CWnd::CreateSolidCaret(int nWidth, int nHeight) { ::CreateCaret(m_hWnd, nullptr, nWidth, nHeight); }

void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }

void CWnd::HideCaret() { ::HideCaret(m_hWnd); }

void CWnd::SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }

CPoint CWnd::GetCaretPos()
{
    POINT p{};
    ::GetCaretPos(&p);
    return CPoint(p);
}
