// The Qt side of menus, for the frame that shows one.
#pragma once
#include "platform/ui/menu.h"

class QMainWindow;
class QWidget;

// Shows the menu as the frame's menu bar, each pop-up refreshed through
// WM_INITMENUPOPUP to the owner before it opens.
void BuildMenuBar(const CMenu& menu, QMainWindow* pWindow, CWnd* pOwner);
// The same above a window's layout (a dialog with a menu).
void BuildMenuBar(const CMenu& menu, QWidget* pWindow, CWnd* pOwner);
