// Window calls few callers need: moving a window under another parent, and
// the selection messages of list boxes that let the user pick several rows.
#pragma once
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"

// Makes the window a child of the new parent, keeping its position in the
// parent's client area; answers the old parent (null on failure).
HWND SetParent(HWND hWndChild, HWND hWndNewParent);

// List boxes of several selected rows: LBS_MULTIPLESEL toggles a row per
// click, LBS_EXTENDEDSEL selects with Shift and Ctrl.
constexpr DWORD LBS_MULTIPLESEL = 0x0008, LBS_EXTENDEDSEL = 0x0800;
constexpr UINT LB_SETSEL = 0x0185, LB_GETSEL = 0x0187, LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191;

// wParam TRUE selects, FALSE deselects; lParam the row, -1 every row.
inline int ListBox_SetSel(HWND hWnd, BOOL bSelect, int nIndex)
{
    return int(::SendMessage(hWnd, LB_SETSEL, WPARAM(bSelect), LPARAM(nIndex)));
}
inline int ListBox_GetSel(HWND hWnd, int nIndex) { return int(::SendMessage(hWnd, LB_GETSEL, WPARAM(nIndex), 0)); }
inline int ListBox_GetSelCount(HWND hWnd) { return int(::SendMessage(hWnd, LB_GETSELCOUNT, 0, 0)); }
// Fills up to nMax rows, in row order; answers how many.
inline int ListBox_GetSelItems(HWND hWnd, int nMax, int* pItems)
{
    return int(::SendMessage(hWnd, LB_GETSELITEMS, WPARAM(nMax), reinterpret_cast<LPARAM>(pItems)));
}
