/*
 * Loads a menu for a single showing and destroys it afterwards; if the resource does not load,
 * nothing is shown and the focus stays put.
 */
#include "core/popupmenu.h"

#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/wnd.h"

void ShowPopupMenu(CWnd* pWnd, UINT nIDMenu)
{
    POINT pt{};
    GetCursorPos(&pt);
    CMenu menu;
    if (!menu.LoadMenu(nIDMenu))
        return;
    if (CMenu* pPopup = menu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, pWnd);
    menu.DestroyMenu();
    if (pWnd && pWnd->GetSafeHwnd())
        pWnd->SetFocus();
}
