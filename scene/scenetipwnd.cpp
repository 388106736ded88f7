/*
 * Setting a text on the window starts a wait, after which the window appears by the cursor; an
 * empty text ends the wait and hides it. WindowProc drives this: WM_SETTEXT measures the text and
 * adds an entry to the frame's timer table, WM_TIMER shows the window and WM_PAINT draws it.
 * m_nShowTimer is nonzero while a wait is pending. Create comes first, as it makes the font used
 * for both measuring and painting. GetItemTip stands apart and looks up a text for a command.
 */
#include "scene/scenetipwnd.h"
#include "resources/commands.h"

#include "core/oemdefaults.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowdc.h"
#include "resources/messages.h"

#include <cstring>

namespace {
constexpr int kShowDelayMs = 400;
constexpr UINT kClassSaveBits = 0x800;
constexpr UINT kEtoClipped = 0x4;
}

CSceneTipWnd::CSceneTipWnd() : m_crBackground(RGB(255, 255, 128)) {}

// The timer table was given this object's pointer, so a pending entry is taken out before the
// object goes.
CSceneTipWnd::~CSceneTipWnd()
{
    RemoveShowTimer();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSceneTipWnd::Create(CWnd* parent)
{
    LPCTSTR cls = AfxRegisterWndClass(kClassSaveBits | CS_HREDRAW);
    // A tip takes neither the focus nor the clicks meant for what it names.
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
    if (!CreateEx(exStyle, cls, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr, 0))
        return FALSE;
    // The added 36 is half of 72 and rounds the division: (768 + 36) / 72 gives 11. The negative
    // height asks for the character height instead of the cell height.
    m_pTipFont = std::make_unique<CFont>();
    // 8 points at the screen's 96 dots per inch.
    m_pTipFont->CreateFont(-(8 * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Times New Roman");
    return TRUE;
}

void CSceneTipWnd::RemoveShowTimer()
{
    if (!m_nShowTimer)
        return;
    if (CTimerTable* table = GetFrameTimerTable())
        table->RemoveTimer(this, kSceneTipTimer);
    m_nShowTimer = 0;
}

// A null text leaves the measured size, the wait and the window as they are.
void CSceneTipWnd::OnSetText(const char* text)
{
    if (!text)
        return;
    if (*text) {
        // Measured with the tip's font on a device context of the screen.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = m_pTipFont ? dc.SelectObject(m_pTipFont.get()) : nullptr;
        const CSize extent = dc.GetTextExtent(text, int(std::strlen(text)));
        const CSize space = dc.GetTextExtent(" ", 1);
        if (old)
            dc.SelectObject(old);
        m_nTextHeight = extent.cy + 1;
        // One space's width is left free on each side of the text.
        m_nTextWidth = extent.cx + 2 * space.cx;
        CTimerTable* table = GetFrameTimerTable();
        // A text set during a pending wait does not restart it; only the size is measured again.
        // The delay is converted to ticks of the table: with a tick of 50 ms it would be 400 / 50
        // = 8.
        if (table && !m_nShowTimer)
            m_nShowTimer = int(table->AddTimer(this, kSceneTipTimer, kShowDelayMs / table->m_nTickLength, FALSE));
    } else {
        m_nTextWidth = m_nTextHeight = 0;
        RemoveShowTimer();
        ShowWindow(SW_HIDE);
    }
}

// The tip starts 22 pixels below the cursor. At the right edge it is moved back inside: cx 780 and
// w 80 on a width of 800 give 718 to 798. At the bottom it moves up by 44, to start 22 above the
// cursor: cy 590 and h 16 on a height of 600 turn 612..628 into 568..584.
RECT CSceneTipWnd::PlaceNear(int cx, int cy, int w, int h, int screenWidth, int screenHeight)
{
    RECT r{cx - 2, cy + 22, cx - 2 + w, cy + 22 + h};
    if (r.left < 0) {
        r.left = 2;
    } else if (r.right > screenWidth) {
        r.right = screenWidth - 2;
        r.left = screenWidth - w - 2;
    }
    if (r.bottom > screenHeight) {
        r.top -= 44;
        r.bottom -= 44;
    }
    return r;
}

// Relies on the width and height that OnSetText measured for the current text.
void CSceneTipWnd::ShowAtCursor()
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    RECT r = PlaceNear(cursor.x, cursor.y, m_nTextWidth, m_nTextHeight, GetSystemMetrics(SM_CXSCREEN),
                       GetSystemMetrics(SM_CYSCREEN));
    // The border around the text.
    SetWindowPos(nullptr, r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    // SW_SHOWNA shows the window without activating it, and UpdateWindow paints it at once.
    ShowWindow(SW_SHOWNA);
    UpdateWindow();
}

void CSceneTipWnd::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBackground);
    CString text(GetWindowTextPtr());
    if (text.GetLength() > 255)
        text = text.Left(255);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0);
    CFont* old = m_pTipFont ? dc.SelectObject(m_pTipFont.get()) : nullptr;
    CRect r(client.left + 1, client.top, client.right - 1, client.bottom);
    CSize extent = dc.GetTextExtent(text);
    // Text that fits is centred; wider text starts at the left edge and is clipped to r.
    int x = extent.cx < r.Width() ? r.left + (r.Width() - extent.cx) / 2 : r.left;
    int y = extent.cy < r.Height() ? r.top + (r.Height() - extent.cy) / 2 : r.top;
    dc.ExtTextOut(x, y, kEtoClipped, &r, text, UINT(text.GetLength()), nullptr);
    if (old)
        dc.SelectObject(old);
}

LRESULT CSceneTipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        // The base class handles the message first, so that the window's text is already stored
        // when Paint reads it back.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        OnSetText(reinterpret_cast<const char*>(lParam));
        return result ? result : TRUE;
    }
    case WM_TIMER:
        // A tick that arrives after the wait was cancelled is ignored. Removing the entry makes
        // the timer fire once per wait.
        if (wParam == kSceneTipTimer && m_nShowTimer) {
            RemoveShowTimer();
            ShowAtCursor();
        }
        return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_DESTROY: RemoveShowTimer(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CString GetItemTip(UINT command)
{
    if (command < ID_SCENE_ITEM_FIRST || command > ID_SCENE_ITEM_LAST)
        return CString();
    if (command == ID_CONNECT && g_pApp && g_pApp->GetOemDefaults() &&
        !g_pApp->GetOemDefaults()->m_strPhoneTip.IsEmpty())
        return g_pApp->GetOemDefaults()->m_strPhoneTip;
    CString text;
    if (!text.LoadString(command))
        return CString();
    // "Open the clock\nClock" gives "Clock"; a string without a newline is returned whole.
    int nl = text.Find('\n');
    return nl >= 0 ? text.Mid(nl + 1) : text;
}
