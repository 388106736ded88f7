// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the shared controls: the colour picker, the General
// and Mail pages of the preferences and the tip of the day.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Builds four dialog templates as plain data and hands them to the dialog registry, where they are
// known by their IDD_ id. Each builder returns a DLGDEF by value, holding the id, title, size and
// an ordered list of controls. RegisterCoreDialogs calls the builders and registers the results,
// so it has to run before one of these dialogs is looked up. Item order matters as well as
// position, because keyboard focus and the spin control's pairing follow it. Labels and frames
// that need no id of their own share kStatic, which therefore cannot be used to find a control.
constexpr UINT kStatic = 0xFFFF;

// Starts with an empty item list and appends the buttons in a loop, since their positions follow a
// regular grid. It is the one builder here that passes a window style: a thin border without a
// title bar, so the Cancel button is the visible way to leave without choosing.
DLGDEF ColorPickerTemplate()
{
    // Four rows of four owner-drawn colour buttons, then Cancel.
    DLGDEF def{IDD_COLOR_PICKER, "", 76, 96, {}, WS_POPUP | WS_BORDER};
    // The order is the layout: four ids to a row, read left to right. Moving an id moves its
    // button, and the count must stay at 16 to match the loop below.
    const UINT ids[16] = {IDC_COLOR_BLACK, IDC_COLOR_GREY,     IDC_COLOR_LIGHTGREY, IDC_COLOR_WHITE,
                          IDC_COLOR_RED,   IDC_COLOR_YELLOW,   IDC_COLOR_GREEN,     IDC_COLOR_BLUE,
                          IDC_COLOR_DARKRED, IDC_COLOR_OLIVE,  IDC_COLOR_DARKGREEN, IDC_COLOR_NAVY,
                          IDC_COLOR_MAGENTA, IDC_COLOR_PURPLE, IDC_COLOR_CYAN,      IDC_COLOR_TEAL};
    // Column is i % 4 and row is i / 4, with a pitch of 17 for 15-unit buttons, which leaves gaps
    // of 2. For i = 6 (IDC_COLOR_GREEN) that gives column 2, row 1, so x = 38 and y = 21. The
    // casts are needed because braces reject narrowing a computed int to short. The captions are
    // empty and the buttons owner-drawn, so the id alone tells the painter which colour to show.
    for (int i = 0; i < 16; ++i)
        def.items.push_back({DlgCtl::PushButton, ids[i], "", short(4 + (i % 4) * 17), short(4 + (i / 4) * 17), 15,
                             15, BS_OWNERDRAW});
    // The last colour row ends at 55 + 15 = 70, so y = 76 keeps Cancel clear of the grid.
    def.items.push_back({DlgCtl::PushButton, IDCANCEL, "Cancel", 4, 76, 67, 14, 0});
    return def;
}

// Rows are 12 units apart inside each group box, so another check box means making its frame 12
// taller and moving everything below by 12. The last frame ends at 123 + 28 = 151 of 170, which
// leaves room for one such row. The & letters in use are D, C, A, R, T and S; a new one should
// differ.
DLGDEF GeneralPageTemplate()
{
    return {IDD_PREFS_GENERAL,
            "General",
            250,
            170,
            {
                {DlgCtl::GroupBox, kStatic, "Application", 7, 7, 236, 52, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_TOOLBAR_TEXT, "&Display text in the toolbar buttons", 15, 19, 220, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_CONFIRM_EXIT, "&Confirm Exit", 15, 31, 220, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_DEFAULT_BROWSER, "Set Velnaro as the default browser.", 15, 43, 220, 10, 0},
                {DlgCtl::GroupBox, kStatic, "Scenes / Animation", 7, 65, 236, 52, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_SCENE_ANIMATION, "Scene &animation enabled", 15, 77, 220, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_ANIMATE_BACKGROUND, "Animation &runs in background", 15, 89, 220, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_STRETCH_SCENES, "S&tretch scenes to fill entire window", 15, 101, 220, 10, 0},
                {DlgCtl::GroupBox, kStatic, "Search", 7, 123, 236, 28, 0},
                {DlgCtl::AutoCheckBox, IDC_GENERAL_SPELLCHECK_SEARCH, "&Spell check search requests before sending", 15, 135, 220, 10, 0},
            }};
}

// A label's & shortcut moves the focus to the next control that can take it, so each label must
// stay directly before its field. UDS_AUTOBUDDY likewise pairs the spin control with the item just
// before it, the interval field, and UDS_SETBUDDYINT writes the number there; an item put between
// them would break the pairing. ES_NUMBER restricts typing to digits but sets no range, so an
// empty field or 0 is still possible.
DLGDEF MailPageTemplate()
{
    return {IDD_PREFS_MAIL,
            "Mail",
            250,
            250,
            {
                {DlgCtl::Static, kStatic, "&Full name:", 7, 9, 70, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_FULLNAME, "", 80, 7, 163, 12, 0},
                {DlgCtl::Static, IDC_MAILPG_RETURN_LABEL, "R&eturn address:", 7, 25, 70, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_RETURN_ADDRESS, "", 80, 23, 163, 12, 0},
                {DlgCtl::Static, IDC_MAILPG_ACCOUNT_LABEL, "E-mail account:", 7, 41, 70, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_ACCOUNT, "", 80, 39, 163, 12, 0},
                {DlgCtl::Static, kStatic, "Pa&ssword:", 7, 57, 70, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_PASSWORD, "", 80, 55, 163, 12, ES_PASSWORD},
                {DlgCtl::Static, kStatic, "Mail ser&ver:", 7, 73, 70, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_SERVER, "", 80, 71, 163, 12, 0},
                {DlgCtl::AutoCheckBox, IDC_MAILPG_NOTIFY, "&Notify me when I receive new mail", 7, 89, 236, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_MAILPG_REMOVE_FROM_SERVER, "&Remove mail from server", 7, 101, 236, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_MAILPG_KEEP_BACKUP, "Save a backup copy of &mail", 7, 113, 236, 10, 0},
                {DlgCtl::AutoCheckBox, IDC_MAILPG_CHECK_AUTOMATICALLY, "Check mail &automatically", 7, 125, 236, 10, 0},
                {DlgCtl::Static, kStatic, "Chec&k mail every", 17, 140, 60, 8, 0},
                {DlgCtl::Edit, IDC_MAILPG_INTERVAL, "", 80, 138, 30, 12, ES_NUMBER},
                {DlgCtl::UpDown, IDC_MAILPG_INTERVAL_SPIN, "", 100, 138, 10, 12,
                 UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
                {DlgCtl::Static, kStatic, "minutes.", 115, 140, 40, 8, 0},
                {DlgCtl::GroupBox, kStatic, "Display text", 7, 156, 236, 34, 0},
                {DlgCtl::Static, IDC_MAILPG_SAMPLE, "", 14, 168, 100, 16, 0},
                {DlgCtl::PushButton, IDC_MAILPG_FONT, "F&ont...", 118, 168, 34, 14, 0},
                {DlgCtl::PushButton, IDC_MAILPG_BACKGROUND, "&Background Color...", 156, 168, 80, 14, 0},
                {DlgCtl::GroupBox, kStatic, "E-mail Signa&ture", 7, 194, 236, 50, 0},
                {DlgCtl::MultiLineEdit, IDC_MAILPG_SIGNATURE, "", 14, 205, 222, 34, WS_VSCROLL},
            }};
}

// Close is the default button and carries IDOK, so Enter triggers it unless another button has the
// focus. The lower row ends at 161 + 14 = 175, which keeps the same margin of 7 below it as at the
// sides.
DLGDEF TipTemplate()
{
    return {IDD_TIP,
            "Tip of the day...",
            231,
            182,
            {
                {DlgCtl::Custom, IDC_TIP_TEXT, "zztiptext", 7, 7, 217, 125, 0},
                {DlgCtl::AutoCheckBox, IDC_TIP_STARTUP, " &Show tips at startup", 7, 143, 90, 10, 0},
                {DlgCtl::PushButton, IDC_TIP_PREVIOUS, "&Previous Tip", 100, 141, 60, 14, 0},
                {DlgCtl::PushButton, IDC_TIP_NEXT, "&Next Tip", 164, 141, 60, 14, 0},
                // A way out that does not depend on the window's title bar.
                {DlgCtl::DefPushButton, IDOK, "Close", 164, 161, 60, 14, 0},
            }};
}
}  // namespace

void RegisterCoreDialogs()
{
    // All four templates are built before the first is registered, and they live only until the
    // loop ends. A new builder has no effect until it is added to this list.
    for (const DLGDEF& def : {ColorPickerTemplate(), GeneralPageTemplate(), MailPageTemplate(), TipTemplate()})
        RegisterDialogResource(def);
}
