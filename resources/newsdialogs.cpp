// Dialog templates of the news window: the one-line input dialog and the
// list of news servers.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndextra.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
constexpr UINT kHelp = 57670;
constexpr UINT kStatic = 0xFFFF;
}

void RegisterNewsDialogs()
{
    RegisterDialogResource({IDD_NEWS_INPUT, "Input Dialog", 240, 62, {
        {DlgCtl::Static, IDC_INPUT_PROMPT, "&Input:", 7, 7, 170, 8, 0},
        {DlgCtl::Edit, IDC_INPUT_TEXT, "", 7, 19, 170, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 183, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 183, 24, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 183, 41, 50, 14, 0},
    }});

    RegisterDialogResource({IDD_NEWS_SERVERS, "News Servers", 240, 110, {
        {DlgCtl::ListBox, IDC_NEWS_SERVER_LIST, "", 7, 7, 166, 96, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_NEWS_SERVER_ADD, "&Add...", 180, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_NEWS_SERVER_EDIT, "&Edit...", 180, 24, 54, 14, 0},
        {DlgCtl::PushButton, IDC_NEWS_SERVER_DELETE, "&Delete", 180, 41, 54, 14, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 180, 72, 54, 14, 0},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 180, 89, 54, 14, 0},
    }});

    // The two read-article boxes are hidden and disabled: their values pass
    // through the page unchanged.
    RegisterDialogResource({IDD_PREFS_NEWS, "News", 250, 200, {
        {DlgCtl::AutoCheckBox, IDC_NEWSPG_DONT_DISPLAY_READ, "Do not display read articles", 7, 7, 200, 10, WS_DISABLED},
        {DlgCtl::AutoCheckBox, IDC_NEWSPG_DELETE_READ, "Delete read articles", 17, 19, 190, 10, WS_DISABLED},
        {DlgCtl::Static, kStatic, "Never download articles from:", 7, 7, 200, 8, 0},
        {DlgCtl::ListBox, IDC_NEWSPG_LIST, "", 7, 18, 170, 70, LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL | WS_BORDER | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_NEWSPG_ADD, "&Add...", 185, 18, 58, 14, 0},
        {DlgCtl::PushButton, IDC_NEWSPG_EDIT, "&Edit...", 185, 35, 58, 14, WS_DISABLED},
        {DlgCtl::PushButton, IDC_NEWSPG_REMOVE, "&Remove", 185, 52, 58, 14, WS_DISABLED},
        {DlgCtl::GroupBox, kStatic, "Article display", 7, 96, 236, 64, 0},
        {DlgCtl::Static, IDC_NEWSPG_NEW_SAMPLE, "", 14, 108, 160, 20, 0},
        {DlgCtl::PushButton, IDC_NEWSPG_NEW_FONT, "F&ont...", 180, 110, 58, 14, 0},
        {DlgCtl::Static, IDC_NEWSPG_OLD_SAMPLE, "", 14, 134, 160, 20, 0},
        {DlgCtl::PushButton, IDC_NEWSPG_OLD_FONT, "F&ont...", 180, 136, 58, 14, 0},
        {DlgCtl::AutoCheckBox, IDC_NEWSPG_VIEW_PACKAGE, "&View package automatically on double-click", 7, 168, 236, 10, 0},
    }});
}
