// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the browser.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Shared by captions and group boxes that keep their fixed text. Controls whose text or state the
// code has to reach carry an id of their own, even when they are static, such as the font samples.
constexpr UINT kStatic = 0xFFFF;
}

// Each call describes one dialog: its id, caption, width and height, then its controls. The order
// of the entries counts as much as their positions. Windows follows it for the Tab key, passes a
// caption's shortcut letter to the next control, and treats the radio buttons from one WS_GROUP to
// the next as one set in which checking one clears the others. An entry put between a caption and
// its edit box would therefore take over the shortcut, and a lost WS_GROUP would join two sets.
void RegisterBrowserDialogs()
{
    // Two independent radio sets share this page. The first starts at "at home page" and is closed
    // by WS_GROUP on the caching check box; the second starts at "No images", so choosing a
    // rendering leaves the start choice alone. ES_NUMBER keeps letters out of the percentage and
    // the days but sets no range: an empty field or 150 can still be entered. The boxes are
    // stacked by hand, so a taller one moves all below it: the header font box starts at 150, is
    // 37 high and ends at 187, just above the next at 190. The page has no OK or Cancel of its
    // own.
    RegisterDialogResource({IDD_PREFS_BROWSER, "Browser", 250, 267, {
        {DlgCtl::Static, kStatic, "&Home Page:", 7, 9, 44, 8, 0},
        {DlgCtl::Edit, IDC_BROWSERPG_HOME_PAGE, "", 54, 7, 189, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Start session", 7, 23, 236, 24, 0},
        {DlgCtl::AutoRadioButton, IDC_BROWSERPG_START_HOME, "at home page", 14, 33, 80, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_BROWSERPG_START_LAST, "where I left off last time", 100, 33, 130, 10, 0},
        {DlgCtl::AutoCheckBox, IDC_BROWSERPG_CACHING, "&Enable document caching", 7, 52, 110, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_BROWSERPG_EMPTY_CACHE, "Empty &Cache Now", 173, 50, 70, 14, WS_TABSTOP},
        {DlgCtl::Static, kStatic, "Use", 17, 68, 16, 8, 0},
        {DlgCtl::Edit, IDC_BROWSERPG_CACHE_SHARE, "", 34, 66, 20, 12, ES_NUMBER | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "% of my total hard disk for the document cache.", 57, 68, 186, 8, 0},
        {DlgCtl::Static, kStatic, "Maintain document history list for", 7, 84, 120, 8, 0},
        {DlgCtl::Edit, IDC_BROWSERPG_HISTORY_DAYS, "", 128, 82, 24, 12, ES_NUMBER | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "days.", 155, 84, 30, 8, 0},
        // The samples show the face names in their fonts, the header one at 26
        // points by default.
        {DlgCtl::GroupBox, kStatic, "Default proportional font", 7, 98, 236, 24, 0},
        {DlgCtl::Static, IDC_BROWSERPG_PROPORTIONAL_SAMPLE, "", 14, 106, 188, 14, 0},
        {DlgCtl::PushButton, IDC_BROWSERPG_PROPORTIONAL_FONT, "&Font...", 206, 106, 32, 13, WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Default fixed font", 7, 124, 236, 24, 0},
        {DlgCtl::Static, IDC_BROWSERPG_FIXED_SAMPLE, "", 14, 132, 188, 14, 0},
        {DlgCtl::PushButton, IDC_BROWSERPG_FIXED_FONT, "F&ont...", 206, 132, 32, 13, WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Default header font", 7, 150, 236, 37, 0},
        {DlgCtl::Static, IDC_BROWSERPG_HEADER_SAMPLE, "", 14, 158, 188, 26, 0},
        {DlgCtl::PushButton, IDC_BROWSERPG_HEADER_FONT, "Fon&t...", 206, 164, 32, 13, WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Image rendering", 7, 190, 236, 24, 0},
        {DlgCtl::AutoRadioButton, IDC_BROWSERPG_RENDER_NONE, "No images", 14, 200, 60, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_BROWSERPG_RENDER_SOLID, "Solid colors", 80, 200, 70, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_BROWSERPG_RENDER_DITHER, "Dithered", 156, 200, 70, 10, 0},
        {DlgCtl::GroupBox, kStatic, "Link colors", 7, 217, 236, 28, 0},
        {DlgCtl::Static, IDC_BROWSERPG_UNVISITED_SAMPLE, "", 14, 227, 70, 12, 0},
        {DlgCtl::PushButton, IDC_BROWSERPG_UNVISITED_COLOR, "...", 86, 226, 16, 13, WS_TABSTOP},
        {DlgCtl::Static, IDC_BROWSERPG_VISITED_SAMPLE, "", 120, 227, 70, 12, 0},
        {DlgCtl::PushButton, IDC_BROWSERPG_VISITED_COLOR, "...", 192, 226, 16, 13, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_BROWSERPG_RESTORE_DEFAULTS, "Restore Defaults", 173, 249, 70, 14, WS_TABSTOP},
    }});
    // The three location types form one radio set, opened by WS_GROUP on HTTP and closed by
    // WS_GROUP on OK. No type is checked by the template, so the first choice has to come from the
    // dialog's code. ES_AUTOHSCROLL lets an address run past the visible 152 units; without it
    // typing would stop at the edge of the field. Field and group box both end at 198 (46 + 152
    // and 7 + 191), which leaves the buttons their own column from 207.
    RegisterDialogResource({IDD_OPEN_LOCATION, "Open Internet Location (URL)", 262, 64, {
        {DlgCtl::Static, kStatic, "&Location:", 7, 9, 36, 8, 0},
        {DlgCtl::Edit, IDC_OPENLOC_LOCATION, "", 46, 7, 152, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Location &type", 7, 26, 191, 28, 0},
        {DlgCtl::AutoRadioButton, IDC_OPENLOC_HTTP, "HTTP", 14, 38, 40, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_OPENLOC_GOPHER, "Gopher", 70, 38, 44, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_OPENLOC_FTP, "FTP", 130, 38, 40, 10, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 207, 7, 48, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 207, 24, 48, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 207, 41, 48, 14, WS_TABSTOP},
    }});
    // With ES_AUTOHSCROLL a multi-line field does not wrap, so source lines keep their own breaks
    // and long ones scroll sideways with the caret, as there is no horizontal bar. The only button
    // is captioned "Close" but carries IDOK, so closing arrives as an OK command. It is centred by
    // its numbers: 135 units on the left, 50 for the button and 135 on the right make 320.
    RegisterDialogResource({IDD_VIEW_SOURCE, "View Source", 320, 200, {
        {DlgCtl::MultiLineEdit, IDC_VIEWSOURCE_TEXT, "", 7, 7, 306, 166,
         ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "Close", 135, 179, 50, 14, WS_GROUP | WS_TABSTOP},
    }});
    // ES_PASSWORD only changes what is drawn: the code still reads the typed characters from the
    // field, not the masking ones. The prompt has a height of 24, room for three lines of 8, and a
    // longer text would be cut off or need the fields below moved down. Both fields scroll
    // sideways, so names and passwords may be longer than the 107 units shown.
    RegisterDialogResource({IDD_AUTHORIZATION, "Authorization", 220, 84, {
        {DlgCtl::Static, kStatic,
         "Access to this Internet document or location requires an  account name and password.", 7, 7, 150, 24, 0},
        {DlgCtl::Static, kStatic, "&Name:", 7, 38, 40, 8, 0},
        {DlgCtl::Edit, IDC_AUTH_NAME, "", 50, 36, 107, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Password:", 7, 56, 40, 8, 0},
        {DlgCtl::Edit, IDC_AUTH_PASSWORD, "", 50, 54, 107, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 163, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 163, 24, 50, 14, 0},
    }});
    // The list is made by the dialog in the place the template gives.
    RegisterDialogResource({IDD_HISTORY, "History", 340, 180, {
        {DlgCtl::Static, kStatic, "Visited Documents", 7, 7, 120, 8, 0},
        {DlgCtl::Custom, IDC_HISTORY_LIST, "BrowserHistoryDialogTree", 7, 18, 268, 155, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDC_HISTORY_GOTO, "&Go To", 283, 18, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_HISTORY_PROPERTIES, "&Properties...", 283, 36, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_HISTORY_EMPTY, "&Empty", 283, 54, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Close", 283, 72, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 283, 90, 50, 14, WS_TABSTOP},
    }});
    // Title and address are read-only edit fields and not static text, so a long one can be
    // scrolled and copied but not changed. They have no WS_TABSTOP, which leaves the comments as
    // the first stop of the Tab key. The comments field has no ES_AUTOHSCROLL and therefore wraps
    // its lines at the width of 203, unlike the field of View Source. It is the one field here
    // that the user can edit.
    RegisterDialogResource({IDD_DOCUMENT_DETAILS, "Document Details", 280, 150, {
        {DlgCtl::Static, kStatic, "Title:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, IDC_DETAILS_TITLE, "", 60, 7, 150, 12, ES_AUTOHSCROLL | ES_READONLY},
        {DlgCtl::Static, kStatic, "Address:", 7, 25, 50, 8, 0},
        {DlgCtl::Edit, IDC_DETAILS_ADDRESS, "", 60, 23, 150, 12, ES_AUTOHSCROLL | ES_READONLY},
        {DlgCtl::Static, kStatic, "Last visit:", 7, 41, 50, 8, 0},
        {DlgCtl::Static, IDC_DETAILS_LAST_VISIT, "", 60, 41, 150, 8, 0},
        {DlgCtl::Static, kStatic, "Visits:", 7, 55, 50, 8, 0},
        {DlgCtl::Static, IDC_DETAILS_VISITS, "", 60, 55, 60, 8, 0},
        {DlgCtl::Static, kStatic, "&Comments:", 7, 71, 50, 8, 0},
        {DlgCtl::MultiLineEdit, IDC_DETAILS_COMMENTS, "", 7, 82, 203, 61, ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 223, 7, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 223, 24, 50, 14, WS_TABSTOP},
    }});
    // The query field has the same id as the one in Internet Search below. That works because an
    // id has to be unique only within its own dialog, and it lets the same code read the query
    // from either. The search button carries IDOK and is the default, so Enter in the field starts
    // the search.
    RegisterDialogResource({IDD_REFERENCE_SEARCH, "Reference Search", 250, 62, {
        {DlgCtl::Static, kStatic, "&Find what:", 7, 9, 48, 8, 0},
        {DlgCtl::Edit, IDC_SEARCH_QUERY, "", 58, 7, 127, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "&Search", 193, 7, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 193, 24, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 193, 41, 50, 14, WS_TABSTOP},
    }});
    // The file-search form cuts the window off at the Documents check box,
    // so everything from there down belongs to the document search only.
    RegisterDialogResource({IDD_INTERNET_SEARCH, "Internet Search", 262, 134, {
        {DlgCtl::Static, IDC_SEARCH_PROMPT, "", 7, 7, 180, 24, 0},
        {DlgCtl::Static, kStatic, "&Find what:", 7, 38, 48, 8, 0},
        {DlgCtl::Edit, IDC_SEARCH_QUERY, "", 58, 36, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::AutoCheckBox, IDC_SEARCH_DOCUMENTS, "&Documents", 7, 58, 120, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoCheckBox, IDC_SEARCH_NEWSGROUPS, "&News and discussion groups", 7, 70, 140, 10, WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Examples", 7, 84, 180, 44, 0},
        {DlgCtl::Static, IDC_SEARCH_EXAMPLE1, "", 14, 97, 168, 8, SS_NOPREFIX},
        {DlgCtl::Static, IDC_SEARCH_EXAMPLE2, "", 14, 106, 168, 8, SS_NOPREFIX},
        {DlgCtl::Static, IDC_SEARCH_EXAMPLE3, "", 14, 115, 168, 8, SS_NOPREFIX},
        {DlgCtl::DefPushButton, IDOK, "&Search", 205, 7, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 205, 24, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, ID_HELP, "&Help", 205, 41, 50, 14, WS_TABSTOP},
    }});
    // The macro command "setup" asks for the provider's setup disc.
    RegisterDialogResource({IDD_SETUP_DISC, "Velnaro Needs The QMX-Net Setup Disc", 250, 84, {
        {DlgCtl::Static, kStatic,
         "Please insert the QMX-Net Setup disc into your CD-ROM drive or specify an alternate location in the edit "
         "box below.", 7, 7, 236, 24, 0},
        {DlgCtl::Static, kStatic, "&Location:", 7, 40, 36, 8, 0},
        {DlgCtl::Edit, IDC_SETUPDISC_LOCATION, "", 45, 38, 142, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_SETUPDISC_BROWSE, "&Browse...", 193, 37, 50, 14, WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 137, 63, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 193, 63, 50, 14, WS_TABSTOP},
    }});
    // The meter (1124) is painted by the window itself over the progress bar.
    RegisterDialogResource({IDD_TRANSFER_STATUS, "Transfer Status", 268, 121, {
        {DlgCtl::Static, kStatic, "Overall progress", 4, 4, 68, 8, 0},
        {DlgCtl::Progress, IDC_TRANSFER_METER, "", 3, 15, 202, 13, 0},
        {DlgCtl::ListBox, IDC_TRANSFER_LIST, "", 3, 35, 202, 80, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 214, 4, 49, 14, WS_TABSTOP},
    }});
    // The page's tree (1074) is made by the page in the space above its buttons.
    RegisterDialogResource({IDD_PREFS_HELPERS, "Add-ons", 250, 185, {
        {DlgCtl::PushButton, IDC_HELPERS_NEW, "&New...", 7, 166, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_HELPERS_EDIT, "&Edit...", 62, 166, 50, 14, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_HELPERS_DELETE, "&Delete", 117, 166, 50, 14, WS_TABSTOP},
    }});
    // Category and action are separate radio sets, and the WS_GROUP bits keep them so. The first
    // set runs from "Text" to "Other type", down the left column and then the right, and ends at
    // the edit field for the other type; the second ends at the path field. Moving an entry
    // changes the set it belongs to, even if its place on the screen stays the same. Each of the
    // two edit fields serves just the last choice of its set, but the template leaves both
    // enabled, so turning them on and off is left to the dialog's code.
    RegisterDialogResource({IDD_FILE_PROPERTIES, "File Properties", 262, 200, {
        {DlgCtl::GroupBox, kStatic, "Category", 7, 7, 190, 62, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_TEXT, "Text", 14, 19, 80, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_IMAGE, "Still image", 14, 31, 80, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_VIDEO, "Video/animation", 14, 43, 80, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_AUDIO, "Audio", 104, 19, 80, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_APPLICATION, "Application", 104, 31, 80, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_OTHER, "Other type", 104, 43, 80, 10, 0},
        {DlgCtl::Edit, IDC_FILEPROPS_OTHER_TYPE, "", 104, 54, 86, 12, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Type a brief description", 7, 75, 190, 8, 0},
        {DlgCtl::Edit, IDC_FILEPROPS_DESCRIPTION, "", 7, 85, 190, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&File extensions:", 7, 103, 190, 8, 0},
        {DlgCtl::Edit, IDC_FILEPROPS_EXTENSIONS, "", 7, 113, 190, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::GroupBox, kStatic, "Action", 7, 131, 190, 62, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_BROWSER, "Display the file in the browser", 14, 142, 170, 10,
         WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_SAVE, "Save the file to disk", 14, 154, 170, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_FILEPROPS_PROGRAM, "Start another application", 14, 166, 170, 10, 0},
        {DlgCtl::Static, kStatic, "Path:", 24, 179, 20, 8, 0},
        {DlgCtl::Edit, IDC_FILEPROPS_PATH, "", 46, 177, 126, 12, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_FILEPROPS_BROWSE, "...", 175, 177, 16, 12, WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 205, 7, 50, 14, WS_GROUP | WS_TABSTOP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 205, 24, 50, 14, WS_TABSTOP},
    }});
}
