// The caret: one for the whole program, owned by one window and drawn by that
// window's widget over what the window painted (inverting, as Windows draws
// it), blinking at the caret blink time. A window that is destroyed takes its
// caret with it.
#pragma once
#include "platform/base/wintypes.h"

constexpr UINT INFINITE_BLINK = 0xFFFFFFFF;  // SetCaretBlinkTime: the caret does not blink

// hBitmap: nullptr a solid caret, (void*)1 a grey one. Width or height 0
// means one pixel. Replaces any caret that exists; the new one is hidden.
BOOL CreateCaret(HWND hWnd, void* hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// Each HideCaret must be matched by a ShowCaret before the caret shows.
// hWnd must own the caret (0: any window).
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* lpPoint);
BOOL SetCaretBlinkTime(UINT uMSeconds);

// For the window layer: the window the caret belongs to and whether it is
// drawn now.
HWND GetCaretOwner();
BOOL IsCaretDrawn();
void DestroyCaretOfWindow(HWND hWnd);
