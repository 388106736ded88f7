// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the scene's items.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

// Controls labelled 0xFFFF are texts and frames that share one id and can't be looked up by it;
// whatever code must reach has its own, even an empty Static such as IDC_BOOKCASE_NOTE. A group
// box is only a drawn frame: the controls inside it are placed from the dialog's corner, so moving
// a box means moving each of them as well.
void RegisterSceneDialogs()
{
    // ES_NUMBER keeps letters from being typed but still allows an empty field or 0, so code that
    // divides by the columns or rows has to check them. WS_GROUP on the first radio button opens
    // the pair, and WS_GROUP on the scene item list ends it; without the second, the list and the
    // address would count as part of the radio group. The list's height of 120 includes its
    // dropped rows, which is why 37 + 120 passes the dialog's 118.
    RegisterDialogResource({IDD_SPRITE_PROPERTIES, "Dialog", 250, 118, {
        {DlgCtl::GroupBox, 0xFFFF, "Animation", 7, 7, 90, 66, 0},
        {DlgCtl::Static, 0xFFFF, "Columns:", 14, 21, 34, 8, 0},
        {DlgCtl::Edit, IDC_SPRITE_COLUMNS, "", 52, 19, 36, 12, ES_NUMBER | WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "Rows:", 14, 39, 34, 8, 0},
        {DlgCtl::Edit, IDC_SPRITE_ROWS, "", 52, 37, 36, 12, ES_NUMBER | WS_TABSTOP},
        {DlgCtl::AutoCheckBox, IDC_SPRITE_AUTORUN, "Auto Run", 14, 56, 70, 10, WS_TABSTOP},
        {DlgCtl::GroupBox, 0xFFFF, "Handler Information", 104, 7, 139, 84, 0},
        {DlgCtl::AutoRadioButton, IDC_SPRITE_ORVIX, "Orvix", 111, 21, 40, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_SPRITE_OEM, "OEM", 160, 21, 40, 10, 0},
        {DlgCtl::DropDownList, IDC_SPRITE_SCENE_ITEM, "", 111, 37, 125, 120, WS_VSCROLL | WS_GROUP | WS_TABSTOP},
        {DlgCtl::Edit, IDC_SPRITE_ADDRESS, "", 111, 57, 125, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 140, 97, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 193, 97, 50, 14, WS_TABSTOP},
    }});

    // Holds two independent radio groups, the scene type and the ticker's position. WS_GROUP on
    // the retrieval field ends the first, and WS_GROUP on the ticker's URL ends the second; keep
    // both when rows are moved, or arrow keys and automatic clearing reach across unrelated
    // controls. The single retrieval field serves all three scene types. Positions are fixed, so a
    // new row pushes everything below it: the music box ends at 78 + 44 = 122, the ticker box
    // starts at 128 and ends at 180, and the buttons follow at 186.
    RegisterDialogResource({IDD_SCENE_PROPERTIES, "Scene Properties", 260, 206, {
        {DlgCtl::Static, 0xFFFF, "Name", 7, 9, 60, 10, 0},
        {DlgCtl::Edit, IDC_SCENE_NAME, "", 70, 7, 183, 13, WS_TABSTOP},
        {DlgCtl::GroupBox, 0xFFFF, "Scene Type", 7, 26, 246, 26, 0},
        {DlgCtl::AutoRadioButton, IDC_SCENE_ORVIX, "Orvix", 15, 37, 60, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_SCENE_URL, "URL", 90, 37, 60, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_SCENE_LIBRARY, "Library", 165, 37, 60, 10, 0},
        {DlgCtl::Static, 0xFFFF, "Retrieval Information", 7, 60, 80, 10, 0},
        {DlgCtl::Edit, IDC_SCENE_RETRIEVAL, "", 90, 58, 163, 13, WS_GROUP | WS_TABSTOP},
        {DlgCtl::GroupBox, 0xFFFF, "Background Music", 7, 78, 246, 44, 0},
        {DlgCtl::AutoCheckBox, IDC_SCENE_MUSIC_ACTIVE, "Active", 15, 90, 50, 10, WS_TABSTOP},
        {DlgCtl::AutoCheckBox, IDC_SCENE_MUSIC_CONTINUOUS, "Continuous", 75, 90, 60, 10, WS_TABSTOP},
        {DlgCtl::AutoCheckBox, IDC_SCENE_MUSIC_FIRST_TIME, "First Time Only", 145, 90, 80, 10, WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "Path", 15, 106, 30, 10, 0},
        {DlgCtl::Edit, IDC_SCENE_MUSIC_PATH, "", 48, 104, 175, 13, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_SCENE_MUSIC_BROWSE, "...", 226, 104, 20, 13, WS_TABSTOP},
        {DlgCtl::GroupBox, 0xFFFF, "Ticker", 7, 128, 246, 52, 0},
        {DlgCtl::AutoCheckBox, IDC_SCENE_TICKER_ACTIVE, "Active", 15, 140, 50, 10, WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_SCENE_TICKER_TOP, "Top", 75, 140, 40, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_SCENE_TICKER_BOTTOM, "Bottom", 120, 140, 50, 10, 0},
        {DlgCtl::Static, 0xFFFF, "URL", 15, 158, 30, 10, 0},
        {DlgCtl::Edit, IDC_SCENE_TICKER_URL, "", 48, 156, 198, 13, WS_GROUP | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 146, 186, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 203, 186, 50, 14, WS_TABSTOP},
    }});

    // The note is empty in the template and has its own id, so code can supply the text, which may
    // wrap over a height of 52. Its WS_GROUP also ends the Private and Shared pair. It spans 7 to
    // 166, level with the right edge of the name box at 66 + 100.
    RegisterDialogResource({IDD_BOOKCASE_PROPERTIES, "Bookcase Properties", 230, 104, {
        {DlgCtl::Static, 0xFFFF, "&Bookcase name:", 7, 9, 56, 8, 0},
        {DlgCtl::Edit, IDC_BOOKCASE_NAME, "", 66, 7, 100, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_BOOKCASE_PRIVATE, "&Private", 66, 26, 50, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_BOOKCASE_SHARED, "&Shared", 120, 26, 50, 10, 0},
        {DlgCtl::Static, IDC_BOOKCASE_NOTE, "", 7, 44, 159, 52, WS_GROUP},
        {DlgCtl::DefPushButton, IDOK, "OK", 173, 7, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 173, 24, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 173, 41, 50, 14, WS_TABSTOP},
    }});

    // The bookcase can only be picked from the list, so one that is missing has to be made through
    // Add first. CBS_SORT orders the rows by name: with Maps and Travel listed at 0 and 1, adding
    // Art puts it at 0 and moves the others to 1 and 2. An index kept from before the addition
    // then points to another bookcase. The color area is a Static, which takes no focus, so by
    // Windows convention the label's & letter leads on to the button beside it.
    RegisterDialogResource({IDD_BOOK_PROPERTIES, "Book Properties", 260, 100, {
        {DlgCtl::Static, 0xFFFF, "&Title:", 7, 9, 56, 8, 0},
        {DlgCtl::Edit, IDC_BOOK_TITLE, "", 66, 7, 130, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Location (URL):", 7, 27, 56, 8, 0},
        {DlgCtl::Edit, IDC_BOOK_LOCATION, "", 66, 25, 130, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Bookcase:", 7, 45, 56, 8, 0},
        {DlgCtl::DropDownList, IDC_BOOK_BOOKCASE, "", 66, 43, 90, 80, CBS_SORT | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_BOOK_ADD_BOOKCASE, "&Add...", 160, 43, 36, 13, WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Color:", 7, 64, 56, 8, 0},
        {DlgCtl::Static, IDC_BOOK_COLOR, "", 66, 61, 40, 14, 0},
        {DlgCtl::PushButton, IDC_BOOK_CHOOSE_COLOR, "...", 110, 62, 16, 13, WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 203, 7, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 203, 24, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 203, 41, 50, 14, WS_TABSTOP},
    }});

    // The tree of bookcases and books is a list with one column.
    RegisterDialogResource({IDD_LIBRARY_MANAGEMENT, "Library Management", 262, 160, {
        {DlgCtl::Custom, IDC_LIBRARY_TREE, "ColumnList", 7, 7, 180, 146, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDC_LIBRARY_OPEN, "&Open", 194, 7, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_LIBRARY_NEW_BOOKCASE, "&New Bookcase...", 194, 28, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_LIBRARY_NEW_BOOK, "New &Book...", 194, 45, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_LIBRARY_PROPERTIES, "&Properties...", 194, 62, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_LIBRARY_REMOVE, "&Remove", 194, 79, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDOK, "&Close", 194, 122, 61, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 194, 139, 61, 14, WS_TABSTOP},
    }});

    // The list is sorted by name, so a row number does not tell which monitor it is. If Sports is
    // added first and Art second, Sports ends up in row 1. The chosen row has to be matched to its
    // monitor by its text or by data stored with the item. LBS_NOTIFY is what lets the dialog hear
    // of a double-click on a row.
    RegisterDialogResource({IDD_SELECT_MONITOR, "Select News Monitor", 182, 110, {
        {DlgCtl::ListBox, IDC_SELECTMONITOR_LIST, "", 7, 7, 112, 96, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 125, 7, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 125, 24, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 125, 41, 50, 14, WS_TABSTOP},
    }});

    // The monitor file's label, box and button are hidden (the dialog hides
    // them at start): the file goes through unchanged.
    RegisterDialogResource({IDD_MONITOR_PROPERTIES, "Monitor Properties", 262, 152, {
        {DlgCtl::Static, 0xFFFF, "&Name:", 7, 9, 40, 8, 0},
        {DlgCtl::Edit, IDC_MONITOR_NAME, "", 50, 7, 140, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF, "&Image:", 7, 27, 40, 8, 0},
        {DlgCtl::Edit, IDC_MONITOR_IMAGE, "", 50, 25, 120, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_MONITOR_CHOOSE_IMAGE, "...", 174, 25, 16, 12, WS_TABSTOP},
        {DlgCtl::GroupBox, 0xFFFF, "&Description", 7, 44, 183, 100, 0},
        {DlgCtl::ListBox, IDC_MONITOR_SUBJECTS, "", 14, 56, 84, 82, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::Static, 0xFFFF,
         "Select a name to describe the monitor contents. Velnaro will display a picture to match your choice.",
         104, 58, 80, 64, 0},
        {DlgCtl::Static, IDC_MONITOR_FILE_LABEL, "&Monitor file:", 7, 150, 44, 8, WS_DISABLED},
        {DlgCtl::Edit, IDC_MONITOR_FILE, "", 50, 148, 120, 12, ES_AUTOHSCROLL | WS_DISABLED},
        {DlgCtl::PushButton, IDC_MONITOR_CHOOSE_FILE, "...", 174, 148, 16, 12, WS_DISABLED},
        {DlgCtl::DefPushButton, IDOK, "OK", 200, 7, 55, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 200, 24, 55, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 200, 41, 55, 14, WS_TABSTOP},
    }});

    // The zone is an editable, sorted combo box, so its text may match no row, and code that reads
    // it must cope with a name that is not listed or with an empty field. Its height of 120 covers
    // the dropped list and reaches to 145, beyond the dialog's 74. The buttons stand in a row with
    // gaps of 4, at 34, 88 and 142, and the last ends at 192, level with the fields at 62 + 130.
    // WS_GROUP on OK starts a group of their own.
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
