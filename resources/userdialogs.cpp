// Dialog templates of the login and of the SafeSurf caution levels.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
constexpr UINT kStatic = 0xFFFF;
constexpr UINT kHelp = 57670;

DLGDEF ChooseUserTemplate()
{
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
    struct Category {
        const char* pszCaption;
        UINT nBox;
        UINT nSlider;
    };
    static const Category kCategories[9] = {
        {"&Violence: 1", 1370, 1339}, {"&Sex and violence: 1", 1371, 1336}, {"&Profanity: 1", 1367, 1110},
        {"&Other: 1", 1375, 1340},    {"&Nudity: 1", 1373, 1335},            {"H&omosexuality: 1", 1369, 1334},
        {"&Heterosexuality: 1", 1368, 1333}, {"&Drug use: 1", 1374, 1338},   {"&Bigotry: 1", 1372, 1337},
    };
    DLGDEF def{IDD_SAFESURF, "SafeSurf", 282, 188, {}};
    def.items.push_back({DlgCtl::Static, IDC_SAFESURF_PICTURE, "", 7, 7, 32, 32, 0});
    def.items.push_back({DlgCtl::Static, kStatic,
                         "Choose caution levels permitted for this user:\nLevel 1 is not objectionable.\nLevel 9 is "
                         "highly objectionable.",
                         46, 9, 229, 28, 0});
    for (int i = 0; i < 9; ++i) {
        const short x = short(7 + (i % 3) * 91), y = short(44 + (i / 3) * 42);
        def.items.push_back({DlgCtl::GroupBox, kCategories[i].nBox, kCategories[i].pszCaption, x, y, 86, 38, 0});
        def.items.push_back({DlgCtl::Trackbar, kCategories[i].nSlider, "", short(x + 6), short(y + 11), 74, 14,
                             TBS_AUTOTICKS | WS_TABSTOP});
        def.items.push_back({DlgCtl::Static, kStatic, "Less", short(x + 6), short(y + 26), 30, 8, 0});
        def.items.push_back({DlgCtl::Static, kStatic, "More", short(x + 50), short(y + 26), 30, 8, SS_RIGHT});
    }
    def.items.push_back({DlgCtl::DefPushButton, IDOK, "OK", 170, 168, 50, 14, 0});
    def.items.push_back({DlgCtl::PushButton, IDCANCEL, "Cancel", 225, 168, 50, 14, 0});
    return def;
}
}

void RegisterVelnaroUserDialogs()
{
    RegisterDialogResource(ChooseUserTemplate());
    RegisterDialogResource(EnterPasswordTemplate());
    RegisterDialogResource(SafeSurfTemplate());
}
