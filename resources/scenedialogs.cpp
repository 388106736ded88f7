// Dialog templates of the scene's items.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

void RegisterSceneDialogs()
{
    RegisterDialogResource({IDD_CLOCK_PROPERTIES, "Clock Properties", 200, 74, {
        {DlgCtl::Static, 0xFFFF, "&Display name:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, IDC_CLOCK_NAME, "", 62, 7, 130, 12, WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Time zone:", 7, 27, 50, 8, 0},
        {DlgCtl::ComboBox, IDC_CLOCK_ZONE, "", 62, 25, 130, 120, CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 34, 52, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 88, 52, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 142, 52, 50, 14, WS_TABSTOP},
    }});
}
