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
// nullptr for a handle that is not (or no longer) a window.
WindowInfo* LookupWindow(HWND hWnd);
CWnd* WindowFromHandle(HWND hWnd);

BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
// Number of windows in the table (for tests and leak checks).
size_t CountWindows();
