// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the address book: the letter page of the Address Book
// window, Personal Information and Group Properties.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndextra.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// The common id of the captions. Several controls in one dialog carry it, so it cannot be used to
// find a single one.
constexpr UINT kStatic = 0xFFFF;
constexpr UINT kHelp = 57670;
}

// Gives layout only; what the controls do is up to the dialogs that use the ids. The numbers of an
// entry are x, y, width and height in dialog units, followed by extra style bits. Each caption
// stands directly before its field, because Windows hands a caption's shortcut letter to the
// control that follows it.
void RegisterAddrBookDialogs()
{
    // The list is shared by all pages and placed over 1006; the two small
    // buttons are hidden and only give their shortcuts.
    RegisterDialogResource({IDD_ADDRBOOK_PAGE, "", 330, 160, {
        {DlgCtl::Static, IDC_AB_LIST, "", 4, 4, 322, 152, 0},
        {DlgCtl::PushButton, ID_AB_NEW_INDIVIDUAL, "&I", 0, 0, 1, 1, 0},
        {DlgCtl::PushButton, ID_AB_NEW_GROUP, "&G", 0, 0, 1, 1, 0},
    }});

    // The shortcut letters are all different here, which is why some sit inside a word, as in
    // "Cit&y" and "N&ickname"; a new caption needs a letter still free. CBS_SORT orders the
    // locations by text, so a row's index need not be the order in which it was added.
    // ES_UPPERCASE turns the typed state into capitals. The drop-down's height of 80 includes its
    // opened list.
    RegisterDialogResource({IDD_PERSONAL_INFO, "Personal Information", 276, 196, {
        {DlgCtl::Static, kStatic, "&First name:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_FIRST_NAME, "", 60, 7, 80, 12, 0},
        {DlgCtl::Static, kStatic, "&Last name:", 7, 26, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_LAST_NAME, "", 60, 24, 80, 12, 0},
        {DlgCtl::Static, kStatic, "N&ickname:", 7, 43, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_NICKNAME, "", 60, 41, 80, 12, 0},
        {DlgCtl::Static, kStatic, "E-mail addr&ess:", 7, 60, 52, 8, 0},
        {DlgCtl::Edit, IDC_PI_EMAIL, "", 60, 58, 150, 12, 0},
        {DlgCtl::Static, kStatic, "L&ocation:", 148, 9, 40, 8, 0},
        {DlgCtl::DropDownList, IDC_PI_LOCATION, "", 188, 7, 80, 80, CBS_SORT},
        {DlgCtl::Static, kStatic, "&Number:", 148, 26, 40, 8, 0},
        {DlgCtl::Edit, IDC_PI_NUMBER, "", 188, 24, 80, 12, 0},
        {DlgCtl::Static, kStatic, "Street\n&address:", 7, 78, 50, 16, 0},
        {DlgCtl::MultiLineEdit, IDC_PI_STREET, "", 60, 77, 150, 24, 0},
        {DlgCtl::Static, kStatic, "Cit&y:", 7, 109, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_CITY, "", 60, 107, 70, 12, 0},
        {DlgCtl::Static, kStatic, "&State:", 136, 109, 22, 8, 0},
        {DlgCtl::Edit, IDC_PI_STATE, "", 160, 107, 20, 12, ES_UPPERCASE},
        {DlgCtl::Static, kStatic, "&Zip:", 186, 109, 16, 8, 0},
        {DlgCtl::Edit, IDC_PI_ZIP, "", 204, 107, 40, 12, 0},
        {DlgCtl::Static, kStatic, "&Company:", 7, 128, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_COMPANY, "", 60, 126, 150, 12, 0},
        {DlgCtl::Static, kStatic, "&Title:", 7, 145, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_TITLE, "", 60, 143, 150, 12, 0},
        {DlgCtl::Static, kStatic, "&Dept:", 7, 162, 50, 8, 0},
        {DlgCtl::Edit, IDC_PI_DEPARTMENT, "", 60, 160, 150, 12, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 104, 178, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 160, 178, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 216, 178, 50, 14, 0},
    }});

    // Both lists take LBS_EXTENDEDSEL so that several rows can be moved at once, and code has to
    // read the selection with the calls for several rows. Add and Remove start disabled and stay
    // so until the dialog enables them. The columns fit exactly: the left list ends at 7 + 110 =
    // 117, the buttons run from 123 to 177, and the right list from 183 to 293.
    RegisterDialogResource({IDD_GROUP_PROPERTIES, "Group Properties", 300, 170, {
        {DlgCtl::Static, kStatic, "&Group name:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, IDC_GP_NAME, "", 60, 7, 120, 12, 0},
        {DlgCtl::Static, kStatic, "&Members of this group:", 7, 26, 110, 8, 0},
        {DlgCtl::ListBox, IDC_GP_MEMBERS, "", 7, 36, 110, 106, LBS_EXTENDEDSEL},
        {DlgCtl::PushButton, IDC_GP_ADD, "<- A&dd", 123, 60, 54, 14, WS_DISABLED},
        {DlgCtl::PushButton, IDC_GP_REMOVE, "&Remove ->", 123, 80, 54, 14, WS_DISABLED},
        {DlgCtl::Static, kStatic, "&All non-group members:", 183, 26, 110, 8, 0},
        {DlgCtl::ListBox, IDC_GP_NONMEMBERS, "", 183, 36, 110, 106, LBS_EXTENDEDSEL},
        {DlgCtl::DefPushButton, IDOK, "OK", 7, 150, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 63, 150, 50, 14, 0},
        {DlgCtl::PushButton, IDC_GP_NEW_ENTRY, "&New Entry...", 183, 150, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 243, 150, 50, 14, 0},
    }});
}
