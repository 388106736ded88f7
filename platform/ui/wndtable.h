// The one table of window handles. A handle is a number that is never reused,
// so a message or timer for a window that is gone finds nothing here and is
// dropped instead of reaching freed memory.
#pragma once
#include "platform/base/wintypes.h"
#include "platform/base/msgdefs.h"
#include <string>
#include <vector>

class CWnd;

struct WindowInfo {
    CWnd* pWnd = nullptr;
    HWND hWndParent = nullptr;
    std::vector<HWND> children;  // in creation order
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
};

// Enters a window; the parent (may be 0) gets it as its last child.
HWND RegisterWindowHandle(CWnd* pWnd, HWND hWndParent);
// Removes the window; its handle stays invalid for ever. Children are not
// touched (destroying them first is the window layer's job).
void UnregisterWindowHandle(HWND hWnd);
// nullptr for a handle that is not (or no longer) a window. The window found
// last is kept at hand: a posted message looks its window up when it is
// posted, taken from the queue and dispatched, mostly the same one in a row.
namespace wndtable {
extern HWND lastHandle;
extern WindowInfo* lastInfo;
WindowInfo* LookupInTable(HWND hWnd);
}
inline WindowInfo* LookupWindow(HWND hWnd)
{
    if (hWnd && hWnd == wndtable::lastHandle)
        return wndtable::lastInfo;
    return wndtable::LookupInTable(hWnd);
}
inline CWnd* WindowFromHandle(HWND hWnd)
{
    WindowInfo* info = LookupWindow(hWnd);
    return info ? info->pWnd : nullptr;
}
inline BOOL IsWindow(HWND hWnd) { return LookupWindow(hWnd) != nullptr; }
HWND GetParent(HWND hWnd);
// Number of windows in the table (for tests and leak checks).
size_t CountWindows();
