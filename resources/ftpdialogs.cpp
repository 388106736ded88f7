// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the FTP window: its form, the site list and one site,
// and the dialogs of its rename, directory and drive commands.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Registers the dialog templates for file transfer, each written in place as a temporary DLGDEF:
// id, title, width, height, then the controls in focus order. No window is created here; the call
// only makes the layouts available under their IDD_ ids, so it must come before the first of them
// is opened. The smaller dialogs share a pattern, with the fields on the left and a column of
// buttons on the right, the first of which is the default. kStatic marks labels and frames that
// are not addressed one by one.
constexpr UINT kStatic = 0xFFFF;
// Same number as IDC_CONNECT_HELP in controls.h. Every dialog below except the main form gives its
// Help button this id.
constexpr UINT kHelp = 57670;
}

// Makes one registration call per dialog, each independent of the others. The form comes first:
// local files above, a bar of buttons at y = 130, remote files below. Its buttons are owner-drawn,
// so the system does not paint their IDB_ strings as captions. The site box's height of 100
// includes its dropped list, which is why it may reach over the remote list. SS_NOPREFIX on the
// two labels shows an & as it is instead of turning it into an underline.
void RegisterFtpDialogs()
{
    // The lists are placeholders the view replaces with its own list controls.
    RegisterDialogResource({IDD_FTP_FORM, "", 400, 300, {
        {DlgCtl::Static, IDC_FTP_LOCAL_LABEL, "", 7, 4, 386, 10, SS_NOPREFIX},
        {DlgCtl::Custom, IDC_FTP_LOCAL_LIST, "SoftelTreeControl", 7, 16, 386, 110, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DropDownList, IDC_FTP_SITES_BOX, "", 7, 131, 120, 100, WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_FTP_CONNECT_BUTTON, "IDB_FTPCONNECT", 134, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_FTP_DISCONNECT_BUTTON, "IDB_FTPDISCON", 176, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_FTP_SEARCH_BUTTON, "IDB_FTPSEARCH", 218, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_FTP_STOP_BUTTON, "IDB_FTPSTOP", 268, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_FTP_DOWNLOAD_BUTTON, "IDB_FTPTRXLOC", 310, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_FTP_UPLOAD_BUTTON, "IDB_FTPTRXREM", 352, 130, 40, 14, WS_TABSTOP | BS_OWNERDRAW},
        {DlgCtl::Static, IDC_FTP_REMOTE_LABEL, "", 7, 148, 386, 10, SS_NOPREFIX},
        {DlgCtl::Custom, IDC_FTP_REMOTE_LIST, "SoftelTreeControl", 7, 160, 386, 133, WS_BORDER | WS_TABSTOP},
    }});

    // Connect is the default button here, not IDOK, so Enter on the list means connect while IDOK
    // is only the Close button. WS_GROUP on Connect opens a group that takes in all the buttons
    // after it, as none of them starts another.
    RegisterDialogResource({IDD_FTP_SITES, "File Transfer Sites", 320, 150, {
        {DlgCtl::Custom, IDC_SITES_LIST, "SoftelTreeControl", 7, 7, 240, 136, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDC_SITES_CONNECT, "Co&nnect", 256, 7, 56, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_SITES_CREATE, "Cr&eate...", 256, 24, 56, 14, 0},
        {DlgCtl::PushButton, IDC_SITES_REMOVE, "&Remove", 256, 41, 56, 14, 0},
        {DlgCtl::PushButton, IDC_SITES_PROPERTIES, "&Properties...", 256, 58, 56, 14, 0},
        {DlgCtl::PushButton, IDOK, "Close", 256, 112, 56, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 256, 129, 56, 14, 0},
    }});

    // Each label directly precedes its field so that its & shortcut lands there; the two name
    // labels use different letters, N for the host and M for the login. CBS_SORT orders the type
    // list by text, so an entry's index need not match the order in which it was added.
    // ES_AUTOHSCROLL lets entries grow longer than the 118-unit fields. ES_PASSWORD only masks the
    // display; the program still reads the plain text.
    RegisterDialogResource({IDD_FTP_SITE_INFO, "Connection Information", 262, 196, {
        {DlgCtl::GroupBox, kStatic, "Host ", 7, 4, 186, 88, 0},
        {DlgCtl::Static, kStatic, "&Name:", 14, 18, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_NAME, "", 68, 16, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Address:", 14, 36, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_ADDRESS, "", 68, 34, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Description:", 14, 54, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_DESCRIPTION, "", 68, 52, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Type:", 14, 72, 50, 8, 0},
        {DlgCtl::ComboBox, IDC_SITE_TYPE, "", 68, 70, 118, 100, CBS_SORT | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Login ", 7, 98, 186, 90, 0},
        {DlgCtl::Static, kStatic, "Na&me:", 14, 112, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_USER, "", 68, 110, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Password:", 14, 130, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_PASSWORD, "", 68, 128, 118, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "A&ccount:", 14, 148, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_ACCOUNT, "", 68, 146, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Initial Dir:", 14, 166, 50, 8, 0},
        {DlgCtl::Edit, IDC_SITE_INITIAL_DIR, "", 68, 164, 118, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 201, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 201, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 201, 41, 54, 14, 0},
    }});

    RegisterDialogResource({IDD_FTP_RENAME, "Move", 250, 80, {
        {DlgCtl::Static, kStatic, "Current Directory:", 7, 9, 64, 8, 0},
        {DlgCtl::Static, IDC_RENAME_CURRENT_DIR, "", 74, 9, 110, 8, SS_NOPREFIX},
        {DlgCtl::Static, kStatic, "&From:", 7, 28, 30, 8, 0},
        {DlgCtl::Edit, IDC_RENAME_FROM, "", 40, 26, 144, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&To:", 7, 48, 30, 8, 0},
        {DlgCtl::Edit, IDC_RENAME_TO, "", 40, 46, 144, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 190, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 190, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 190, 41, 54, 14, 0},
    }});

    // The entry field has no label of its own and therefore no & shortcut; the title says what to
    // type. It spans 7 to 184, the same right edge as the directory text above it.
    RegisterDialogResource({IDD_FTP_CHANGE_DIR, "Change Directory", 250, 64, {
        {DlgCtl::Static, kStatic, "Current Directory:", 7, 9, 64, 8, 0},
        {DlgCtl::Static, IDC_CHDIR_CURRENT, "", 74, 9, 110, 8, SS_NOPREFIX},
        {DlgCtl::Edit, IDC_CHDIR_NEW, "", 7, 28, 177, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 190, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 190, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 190, 41, 54, 14, 0},
    }});

    // Uses the field position and button column of the Move dialog, but does not show the current
    // directory.
    RegisterDialogResource({IDD_FTP_CREATE_DIR, "Create Directory", 250, 64, {
        {DlgCtl::Static, kStatic, "&Name:", 7, 11, 30, 8, 0},
        {DlgCtl::Edit, IDC_MKDIR_NAME, "", 40, 9, 144, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 190, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 190, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 190, 41, 54, 14, 0},
    }});

    // Here the default button Select is IDOK, so Enter accepts the drive, unlike the site list,
    // where IDOK merely closes. The list ends at 7 + 106 = 113, leaving a margin of 7 at the
    // bottom.
    RegisterDialogResource({IDD_FTP_SELECT_DRIVE, "Select Local Drive", 220, 120, {
        {DlgCtl::Custom, IDC_DRIVE_LIST, "SoftelTreeControl", 7, 7, 144, 106, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "&Select", 159, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 159, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 159, 41, 54, 14, 0},
    }});
}
