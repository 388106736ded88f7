// Context menus: the first submenu of a menu resource at the mouse.
#pragma once
#include "platform/base/wintypes.h"

class CWnd;

// The window gets the command chosen, and the focus back afterwards.
void ShowPopupMenu(CWnd* pWnd, UINT nIDMenu);
