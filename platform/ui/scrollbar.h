// A window's own scroll bars, as a window made with WS_VSCROLL or WS_HSCROLL
// has them: shown at the window's edge once given a range, every action
// sent to the window as WM_VSCROLL or WM_HSCROLL with its SB_ code (the
// thumb's position with SB_THUMBTRACK and SB_THUMBPOSITION), and the thumb
// placed only by the window, through SetScrollPos.
#pragma once
#include "platform/base/wintypes.h"

enum : int { SB_HORZ = 0, SB_VERT = 1 };

// A range with nMaxPos <= nMinPos hides the bar.
void SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
// The previous position.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw = TRUE);
int GetScrollPos(HWND hWnd, int nBar);
