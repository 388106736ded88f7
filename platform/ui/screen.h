// The screen and the mouse cursor on it.
#pragma once
#include "platform/base/wintypes.h"

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2;

// SM_CXSCREEN and SM_CYSCREEN: the primary screen's size (1024 x 768 when
// there is none); SM_CXVSCROLL: a vertical scroll bar's width, the classic
// look's 16; 0 for what is not kept here.
int GetSystemMetrics(int nIndex);
// The cursor's position in screen coordinates.
BOOL GetCursorPos(LPPOINT lpPoint);
