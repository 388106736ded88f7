// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the mail window: Route Mail to Folder, Possible
// Misspelling and Attachments.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Labels and frames share this id. Three labels of the misspelling dialog carry it, so a lookup by
// it cannot single one out; a control that code must reach needs an id of its own.
constexpr UINT kStatic = 0xFFFF;
// The three dialogs below give their Help button this one id, so a single command handler can
// serve them all.
constexpr UINT kHelp = 57670;
}

// Each row gives kind, id, text, then x, y, width and height in dialog units, then extra styles.
// Route to Folder and Remove Routing are created disabled, so they cannot be pressed until code
// enables them.
void RegisterMailDialogs()
{
    // The folder tree and the address list are made over their areas.
    RegisterDialogResource({IDD_ROUTE_ADDRESSES, "Route Mail to Folder", 380, 214, {
        {DlgCtl::GroupBox, kStatic, "&Folders", 7, 7, 120, 180, 0},
        {DlgCtl::Static, IDC_RA_FOLDERS_AREA, "", 13, 19, 108, 142, 0},
        {DlgCtl::PushButton, IDC_RA_ADD_FOLDER, "A&dd Folder...", 13, 166, 64, 14, 0},
        {DlgCtl::GroupBox, kStatic, "&E-mail Address:", 133, 7, 240, 180, 0},
        {DlgCtl::Static, IDC_RA_ADDRESSES_AREA, "", 139, 19, 228, 142, 0},
        {DlgCtl::PushButton, IDC_RA_ADD_ADDRESS, "&Add Address...", 139, 166, 64, 14, 0},
        {DlgCtl::PushButton, IDC_RA_ROUTE, "&Route to Folder", 209, 166, 76, 14, WS_DISABLED},
        {DlgCtl::PushButton, IDC_RA_REMOVE, "Remo&ve Routing", 291, 166, 76, 14, WS_DISABLED},
        {DlgCtl::DefPushButton, IDOK, "OK", 211, 194, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 267, 194, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 323, 194, 50, 14, 0},
    }});

    // The tab order follows the rows, and a label's mnemonic moves to the control after it: Alt+T
    // on "To:" lands in the replacement box only while that Edit row comes next.
    RegisterDialogResource({IDD_MISSPELLING, "Possible Misspelling", 250, 140, {
        {DlgCtl::Static, kStatic, "Change:", 7, 9, 36, 8, 0},
        {DlgCtl::Edit, IDC_SPELL_WORD, "", 46, 7, 130, 12, WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&To:", 7, 25, 36, 8, 0},
        {DlgCtl::Edit, IDC_SPELL_REPLACEMENT, "", 46, 23, 130, 12, WS_TABSTOP},
        {DlgCtl::Static, kStatic, "S&uggestions:", 7, 41, 60, 8, 0},
        {DlgCtl::ListBox, IDC_SPELL_SUGGESTIONS, "", 46, 51, 130, 82, LBS_NOTIFY | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "&Change", 186, 7, 57, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_SPELL_SKIP, "&Skip", 186, 25, 57, 14, 0},
        {DlgCtl::PushButton, IDC_SPELL_ADD_WORD, "&Add Word", 186, 43, 57, 14, 0},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 186, 61, 57, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 186, 79, 57, 14, 0},
    }});
    // LBS_SORT orders the rows by their text, so a row's position need not be the order in which
    // its file was added.
    RegisterDialogResource({IDD_ATTACHMENTS, "Attachments", 305, 101, {
        {DlgCtl::Static, kStatic, "Attached &files:", 4, 4, 100, 8, 0},
        {DlgCtl::ListBox, IDC_ATTACH_LIST, "", 4, 15, 236, 83, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 251, 4, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 251, 21, 50, 14, 0},
        {DlgCtl::PushButton, IDC_ATTACH_ADD_FILE, "&Add file...", 251, 43, 50, 14, 0},
        {DlgCtl::PushButton, IDC_ATTACH_SAVE_AS, "&Save as...", 251, 60, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 251, 83, 50, 14, 0},
    }});
}
