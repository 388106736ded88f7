// Dialog templates of the scene's items.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"

void RegisterSceneDialogs()
{
    RegisterDialogResource({431, "Clock Properties", 200, 74, {
        {DlgCtl::Static, 0xFFFF, "&Display name:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, 1604, "", 62, 7, 130, 12, WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Time zone:", 7, 27, 50, 8, 0},
        {DlgCtl::ComboBox, 1158, "", 62, 25, 130, 120, CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 34, 52, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 88, 52, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 142, 52, 50, 14, WS_TABSTOP},
    }});
}
