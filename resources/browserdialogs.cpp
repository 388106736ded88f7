// Dialog templates of the browser.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/templates.h"

namespace {
constexpr UINT kStatic = 0xFFFF;
}

void RegisterBrowserDialogs()
{
    RegisterDialogResource({IDD_AUTHORIZATION, "Authorization", 220, 84, {
        {DlgCtl::Static, kStatic,
         "Access to this Internet document or location requires an  account name and password.", 7, 7, 150, 24, 0},
        {DlgCtl::Static, kStatic, "&Name:", 7, 38, 40, 8, 0},
        {DlgCtl::Edit, 1002, "", 50, 36, 107, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Password:", 7, 56, 40, 8, 0},
        {DlgCtl::Edit, 1350, "", 50, 54, 107, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 163, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 163, 24, 50, 14, 0},
    }});
}
