/*
 * Takes a window from creation to destruction and gives the object its message and timer calls.
 * CreateEx registers the object first and then calls the virtual WindowProc, so derived classes
 * see the creation messages with m_hWnd already set; the base passes everything on to
 * DefWindowProc. Title, style and id live in the table entry and not in the object, so their
 * getters need a live handle and otherwise answer zero or empty text. Handlers may destroy
 * windows, so handles are looked up again after messages are sent.
 */
#include "platform/wnd.h"
#include "platform/messages.h"
#include "platform/wndtable.h"
#include <cstdio>
#include <set>
#include <string>

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HANDLE, HANDLE, HANDLE)
{
    static std::set<std::string> names;
    char buf[32];
    std::snprintf(buf, sizeof buf, "Afx:%x", nClassStyle);
    // The set keeps each name once and never moves its nodes, so the pointer survives later calls.
    // Style 0x0b gives "Afx:b", and asking for it again returns the same pointer.
    return names.insert(buf).first->c_str();
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // A window still alive here can no longer reach the derived handlers;
    // take it out of the table so nothing is delivered to this object again.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int, int, int,
                    int, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    if (hWndParent && !IsWindow(hWndParent))
        return FALSE;
    HWND hWnd = RegisterWindowHandle(this, hWndParent);
    WindowInfo* info = LookupWindow(hWnd);
    info->className = lpszClassName ? lpszClassName : "";
    info->title = lpszWindowName ? lpszWindowName : "";
    info->style = dwStyle;
    info->exStyle = dwExStyle;
    info->id = nIDorHMenu;
    m_hWnd = hWnd;
    LPARAM cs = reinterpret_cast<LPARAM>(lpParam);
    // A zero answer fails the creation. The test of m_hWnd covers a handler that has destroyed the
    // window itself: both checks are then passed over and the last line answers FALSE.
    if (!WindowProc(WM_NCCREATE, 0, cs) && m_hWnd) {
        DestroyWindow();
        return FALSE;
    }
    if (m_hWnd && WindowProc(WM_CREATE, 0, cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return m_hWnd != nullptr;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, LPVOID lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (!hWnd || !IsWindow(hWnd))
        return FALSE;
    WindowProc(WM_DESTROY, 0, 0);
    // Children go after their parent has seen WM_DESTROY, as Windows does.
    if (WindowInfo* info = LookupWindow(hWnd)) {
        // The copy is needed because each child that goes erases itself from this window's list
        // during the walk.
        std::vector<HWND> children = info->children;
        for (HWND child : children)
            if (CWnd* c = WindowFromHandle(child))
                c->DestroyWindow();
    }
    // A handler may have destroyed this window already, and the object may have been deleted with
    // it. Only the local handle is tested here, and the closing steps are not run twice.
    if (!IsWindow(hWnd))
        return TRUE;
    WindowProc(WM_NCDESTROY, 0, 0);
    KillWindowTimers(hWnd);
    UnregisterWindowHandle(hWnd);
    if (m_hWnd == hWnd)
        m_hWnd = nullptr;
    // Comes last because an override may delete the object; no member may be touched after it.
    PostNcDestroy();
    return TRUE;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return WindowFromHandle(hWnd);
}

CWnd* CWnd::GetParent() const
{
    return WindowFromHandle(::GetParent(m_hWnd));
}

UINT CWnd::GetDlgCtrlID() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? UINT(info->id) : 0;
}

DWORD CWnd::GetStyle() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? info->style : 0;
}

const char* CWnd::GetWindowTextPtr() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? info->title.c_str() : "";
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

namespace {
void SendToChildren(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    WindowInfo* info = LookupWindow(hWnd);
    if (!info)
        return;
    // A handler may create or destroy windows; walk a copy, skip the dead.
    std::vector<HWND> children = info->children;
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        ::SendMessage(child, message, wParam, lParam);
        if (bDeep)
            SendToChildren(child, message, wParam, lParam, bDeep);
    }
}
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    SendToChildren(m_hWnd, message, wParam, lParam, bDeep);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return TRUE;
    if (message == WM_SETTEXT) {
        if (WindowInfo* info = LookupWindow(m_hWnd)) {
            // lParam is read as a pointer to a zero-terminated string, which is copied into the
            // entry; null gives an empty title.
            info->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        }
    }
    return 0;
}

void CWnd::PostNcDestroy()
{
}
