// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the login, the accounts, the SafeSurf caution levels
// and the private rating list.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Builds seven dialog templates, each in a function that returns the finished definition by value,
// and registers them together at the end. Six are plain tables; the SafeSurf one is computed in a
// loop because its nine category boxes share one layout. The builders are local to this source
// file, so the registering function is the way their templates get out. Control ids link a
// template to the code that runs the dialog, while labels share kStatic and cannot be told apart
// by id.
constexpr UINT kStatic = 0xFFFF;
constexpr UINT kHelp = 57670;
// The lists with columns (core/listcontrol.h).
constexpr char kColumnList[] = "ColumnList";

DLGDEF ChooseUserTemplate()
{
    // LBS_SORT orders the names alphabetically, so a row number need not match the order in which
    // the names were added. Code that reads the selection should go by the name or by data stored
    // with the row.
    return {IDD_CHOOSEUSER,
            "Velnaro Login - Choose User",
            186,
            104,
            {
                {DlgCtl::Static, kStatic, "&Please select your user name:", 7, 7, 120, 8, 0},
                {DlgCtl::ListBox, IDC_USERLIST, "", 7, 18, 120, 79, LBS_SORT | WS_VSCROLL},
                {DlgCtl::DefPushButton, IDOK, "OK", 134, 7, 45, 14, 0},
                {DlgCtl::PushButton, IDCANCEL, "Cancel", 134, 24, 45, 14, 0},
                {DlgCtl::PushButton, kHelp, "&Help", 134, 41, 45, 14, 0},
            }};
}

DLGDEF EnterPasswordTemplate()
{
    // ES_PASSWORD shows a mask character for each one typed. The width of 186 and the button
    // column at 134 are those of the user name dialog, so the two login steps line up.
    return {IDD_ENTERPASSWORD,
            "Velnaro Login - Enter Password",
            186,
            62,
            {
                {DlgCtl::Static, kStatic, "&Please type your password:", 7, 7, 120, 8, 0},
                {DlgCtl::Edit, IDC_PASSWORD, "", 7, 18, 120, 12, ES_PASSWORD | ES_AUTOHSCROLL},
                {DlgCtl::DefPushButton, IDOK, "OK", 134, 7, 45, 14, 0},
                {DlgCtl::PushButton, IDCANCEL, "Cancel", 134, 24, 45, 14, 0},
                {DlgCtl::PushButton, kHelp, "&Help", 134, 41, 45, 14, 0},
            }};
}

// Nine category boxes in three rows of three, each with its slider between
// "Less" and "More"; the captions are replaced by the levels at start.
DLGDEF SafeSurfTemplate()
{
    // One category: the caption and id of its group box, and the id of the slider inside it.
    struct Category {
        const char* pszCaption;
        UINT nBox;
        UINT nSlider;
    };
    // The position in this table decides the place on the dialog, filled row by row. The slider
    // ids do not follow from the box ids (1370 goes with 1339, but 1371 with 1336), so each pair
    // must be written out and kept together when entries move.
    static const Category kCategories[9] = {
        {"&Violence: 1", 1370, 1339}, {"&Sex and violence: 1", 1371, 1336}, {"&Profanity: 1", 1367, 1110},
        {"&Other: 1", 1375, 1340},    {"&Nudity: 1", 1373, 1335},            {"H&omosexuality: 1", 1369, 1334},
        {"&Heterosexuality: 1", 1368, 1333}, {"&Drug use: 1", 1374, 1338},   {"&Bigotry: 1", 1372, 1337},
    };
    // The width follows from the grid: the third column starts at 7 + 2 * 91 = 189 and is 86 wide,
    // so it ends at 275, and a margin of 7 gives 282.
    DLGDEF def{IDD_SAFESURF, "SafeSurf", 282, 188, {}};
    def.items.push_back({DlgCtl::Static, IDC_SAFESURF_PICTURE, "", 7, 7, 32, 32, 0});
    def.items.push_back({DlgCtl::Static, kStatic,
                         "Choose caution levels permitted for this user:\nLevel 1 is not objectionable.\nLevel 9 is "
                         "highly objectionable.",
                         46, 9, 229, 28, 0});
    for (int i = 0; i < 9; ++i) {
        // The remainder gives the column and the quotient the row. For i = 7 that is column 1, row
        // 2, so x = 7 + 91 = 98 and y = 44 + 84 = 128. The steps of 91 and 42 leave gaps of 5 and
        // 4 between boxes of 86 by 38.
        const short x = short(7 + (i % 3) * 91), y = short(44 + (i / 3) * 42);
        def.items.push_back({DlgCtl::GroupBox, kCategories[i].nBox, kCategories[i].pszCaption, x, y, 86, 38, 0});
        // The slider spans x + 6 to x + 80 within the box. "Less" starts at its left end and the
        // right-aligned "More" ends at x + 80, under its right end.
        def.items.push_back({DlgCtl::Trackbar, kCategories[i].nSlider, "", short(x + 6), short(y + 11), 74, 14,
                             TBS_AUTOTICKS | WS_TABSTOP});
        def.items.push_back({DlgCtl::Static, kStatic, "Less", short(x + 6), short(y + 26), 30, 8, 0});
        def.items.push_back({DlgCtl::Static, kStatic, "More", short(x + 50), short(y + 26), 30, 8, SS_RIGHT});
    }
    // The last row of boxes ends at 128 + 38 = 166, just above these buttons at 168. Cancel ends
    // at 225 + 50 = 275, flush with the third column.
    def.items.push_back({DlgCtl::DefPushButton, IDOK, "OK", 170, 168, 50, 14, 0});
    def.items.push_back({DlgCtl::PushButton, IDCANCEL, "Cancel", 225, 168, 50, 14, 0});
    return def;
}

// The accounts as a list with the administrator mark, name and rating.
DLGDEF UserSetupTemplate()
{
    // For a Custom control the text field holds the name of the control class, not a caption. That
    // class has to be known by the time the dialog is created.
    return {IDD_USER_SETUP,
            "User Setup",
            262,
            150,
            {
                {DlgCtl::Custom, IDC_USERSETUP_LIST, kColumnList, 7, 7, 190, 136, WS_BORDER | WS_TABSTOP},
                {DlgCtl::DefPushButton, IDOK, "OK", 204, 7, 51, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDCANCEL, "Cancel", 204, 24, 51, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_USERSETUP_CREATE, "&Create...", 204, 48, 51, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_USERSETUP_PROPERTIES, "&Properties...", 204, 65, 51, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_USERSETUP_REMOVE, "&Remove", 204, 82, 51, 14, WS_TABSTOP},
                {DlgCtl::PushButton, kHelp, "&Help", 204, 129, 51, 14, WS_TABSTOP},
            }};
}

DLGDEF UserPropertiesTemplate()
{
    // The check box has no caption of its own; the SafeSurf button beside it at x = 28 serves as
    // its label. The height of 80 on the screening list covers the dropped-down part, as is usual
    // for combo boxes, so it may overlap the controls below.
    return {IDD_USER_PROPERTIES,
            "User Properties",
            262,
            134,
            {
                {DlgCtl::Static, kStatic, "&Name:", 7, 9, 50, 8, 0},
                {DlgCtl::Edit, IDC_USERPROPS_NAME, "", 62, 7, 138, 12, ES_AUTOHSCROLL | WS_TABSTOP},
                {DlgCtl::Static, kStatic, "&Password:", 7, 27, 50, 8, 0},
                {DlgCtl::Edit, IDC_USERPROPS_PASSWORD, "", 62, 25, 138, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
                {DlgCtl::GroupBox, kStatic, "Wardlyne", 7, 45, 193, 82, 0},
                {DlgCtl::Static, kStatic, "&Date of Birth:", 14, 60, 50, 8, 0},
                {DlgCtl::Edit, IDC_USERPROPS_DATE, "", 68, 58, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP},
                {DlgCtl::Static, kStatic, "&Screening:", 14, 80, 50, 8, 0},
                {DlgCtl::DropDownList, IDC_USERPROPS_SCREENING, "", 68, 78, 126, 80, WS_VSCROLL | WS_TABSTOP},
                {DlgCtl::AutoCheckBox, IDC_USERPROPS_FILTER, "", 14, 104, 10, 10, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_USERPROPS_SAFESURF, "S&afeSurf...", 28, 102, 60, 14, WS_TABSTOP},
                {DlgCtl::DefPushButton, IDOK, "OK", 207, 7, 48, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDCANCEL, "Cancel", 207, 24, 48, 14, WS_TABSTOP},
                {DlgCtl::PushButton, kHelp, "&Help", 207, 41, 48, 14, WS_TABSTOP},
            }};
}

// The location types are one radio group, in the order of their values.
DLGDEF RateUrlTemplate()
{
    // WS_GROUP on the HTTP button opens the radio group and WS_GROUP on the "Rating" label closes
    // it. Without the second one, the group would run on into the controls after the news button.
    return {IDD_RATE_URL,
            "Rate URL",
            262,
            118,
            {
                {DlgCtl::Static, kStatic, "&Location:", 7, 9, 36, 8, 0},
                {DlgCtl::Edit, IDC_RATEURL_LOCATION, "", 46, 7, 152, 12, ES_AUTOHSCROLL | WS_TABSTOP},
                {DlgCtl::GroupBox, kStatic, "Type", 7, 24, 191, 28, 0},
                {DlgCtl::AutoRadioButton, IDC_RATEURL_HTTP, "&HTTP", 14, 36, 34, 10, WS_GROUP | WS_TABSTOP},
                {DlgCtl::AutoRadioButton, IDC_RATEURL_GOPHER, "&Gopher", 50, 36, 38, 10, 0},
                {DlgCtl::AutoRadioButton, IDC_RATEURL_FTP, "&FTP", 90, 36, 30, 10, 0},
                {DlgCtl::AutoRadioButton, IDC_RATEURL_MAIL, "&Mail", 122, 36, 32, 10, 0},
                {DlgCtl::AutoRadioButton, IDC_RATEURL_NEWS, "Ne&ws", 156, 36, 36, 10, 0},
                {DlgCtl::Static, kStatic, "&Rating:", 7, 62, 36, 8, WS_GROUP},
                {DlgCtl::DropDownList, IDC_RATEURL_RATING, "", 46, 60, 152, 80, WS_VSCROLL | WS_TABSTOP},
                {DlgCtl::Trackbar, IDC_RATEURL_SLIDER, "", 46, 78, 152, 18, TBS_AUTOTICKS | WS_TABSTOP},
                {DlgCtl::Static, kStatic, "Less", 46, 97, 30, 8, 0},
                {DlgCtl::Static, kStatic, "More", 168, 97, 30, 8, SS_RIGHT},
                {DlgCtl::Static, IDC_RATEURL_PICTURE, "", 207, 60, 48, 48, 0},
                {DlgCtl::DefPushButton, IDOK, "OK", 207, 7, 48, 14, WS_GROUP | WS_TABSTOP},
                {DlgCtl::PushButton, IDCANCEL, "Cancel", 207, 24, 48, 14, WS_TABSTOP},
            }};
}

DLGDEF PrivateRatingListTemplate()
{
    // Close carries IDOK and there is no Cancel button, so the template offers no separate choice
    // for dropping changes.
    return {IDD_PRIVATE_RATING_LIST,
            "Private Rating List",
            310,
            160,
            {
                {DlgCtl::Custom, IDC_RATINGLIST_LIST, kColumnList, 7, 7, 230, 146, WS_BORDER | WS_TABSTOP},
                {DlgCtl::DefPushButton, IDOK, "Close", 244, 7, 59, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_RATINGLIST_CREATE, "Cr&eate...", 244, 28, 59, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_RATINGLIST_REMOVE, "&Remove", 244, 45, 59, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_RATINGLIST_PROPERTIES, "&Properties...", 244, 62, 59, 14, WS_TABSTOP},
                {DlgCtl::PushButton, IDC_RATINGLIST_USERSETUP, "&User Setup...", 244, 83, 59, 14, WS_TABSTOP},
                {DlgCtl::Static, IDC_RATINGLIST_PICTURE, "", 250, 105, 48, 48, 0},
            }};
}
}

void RegisterVelnaroUserDialogs()
{
    // A new template needs a line here besides its builder function, or its id is never
    // registered. The seven ids are distinct, so no entry competes with another.
    RegisterDialogResource(UserSetupTemplate());
    RegisterDialogResource(UserPropertiesTemplate());
    RegisterDialogResource(RateUrlTemplate());
    RegisterDialogResource(PrivateRatingListTemplate());
    RegisterDialogResource(ChooseUserTemplate());
    RegisterDialogResource(EnterPasswordTemplate());
    RegisterDialogResource(SafeSurfTemplate());
}
