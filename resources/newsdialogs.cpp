// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the news window: the one-line input dialog, the list
// of news servers, the group chooser, the sources' property dialogs, Post
// Article and the News Wizard's pages.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndextra.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Control id shared by the Help buttons of the input, Web News, Mailing List and Newsgroup
// Properties dialogs, so one command id answers for all four.
constexpr UINT kHelp = 57670;
// Id for labels and group boxes that no code needs to find. Several controls in one template share
// it, so it can't be used to look one up. A label whose text or visibility has to change needs an
// id of its own, as IDC_POST_PROMPT has.
constexpr UINT kStatic = 0xFFFF;
}

// Each template gives its id, caption, width and height, then its controls as kind, id, text, x,
// y, width, height and style. By Windows dialog convention the order of the list is also the tab
// order, and a label's & letter moves the focus to the control after it. Keep each label directly
// before its field when adding or moving rows.
void RegisterNewsDialogs()
{
    // The prompt has its own id, so the text "&Input:" can be replaced for another question.
    // ES_AUTOHSCROLL lets an answer grow wider than the 170-unit box. The last button ends at 41 +
    // 14 = 55, which leaves the 7-unit margin in a height of 62.
    RegisterDialogResource({IDD_NEWS_INPUT, "Input Dialog", 240, 62, {
        {DlgCtl::Static, IDC_INPUT_PROMPT, "&Input:", 7, 7, 170, 8, 0},
        {DlgCtl::Edit, IDC_INPUT_TEXT, "", 7, 19, 170, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDOK, "OK", 183, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 183, 24, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 183, 41, 50, 14, 0},
    }});

    // LBS_SORT places a new server by its name, so a row's index is not the order of adding and
    // shifts when servers are added or deleted. LBS_NOTIFY makes the list report selection changes
    // and double-clicks to the dialog. OK and Cancel stand apart from the three list buttons:
    // Delete ends at 55 and OK starts at 72.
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

    // The tree's place is held by an empty Static of 186 by 130; the template itself creates no
    // tree control there. WS_GROUP on the first search choice ties the two radio buttons together,
    // so checking one clears the other. A control added after them joins that group unless it
    // carries WS_GROUP too. The template checks neither button.
    RegisterDialogResource({IDD_NEWSGROUPS, "Newsgroups", 260, 210, {
        {DlgCtl::Static, IDC_NG_TREE, "", 7, 7, 186, 130, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 200, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 200, 24, 54, 14, 0},
        {DlgCtl::PushButton, IDC_NG_COLLAPSE_ALL, "&Collapse All", 200, 48, 54, 14, 0},
        {DlgCtl::PushButton, IDC_NG_EXPAND_ALL, "&Expand All", 200, 65, 54, 14, 0},
        {DlgCtl::GroupBox, kStatic, "Search", 7, 142, 247, 62, 0},
        {DlgCtl::Edit, IDC_NG_SEARCH_TEXT, "", 14, 154, 170, 12, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_NG_FIND_NEXT, "Find Ne&xt", 193, 153, 54, 14, 0},
        {DlgCtl::AutoRadioButton, IDC_NG_FIND_CONTAINS, "&Find groups that CONTAIN search text", 14, 172, 200, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_NG_FIND_STARTS, "Find groups that START with search text", 14, 186, 200, 10, 0},
    }});

    // Both fields are ComboBox controls, so the user can type a value or pick one. By Windows
    // convention a combo box's height includes its dropped list: the URL box runs from 18 to 98,
    // past the Name row and the dialog's height of 80, yet takes one line while closed.
    RegisterDialogResource({IDD_WEBNEWS_PROPS, "Web News Properties", 250, 80, {
        {DlgCtl::Static, kStatic, "&Web Page (URL):", 7, 7, 180, 8, 0},
        {DlgCtl::ComboBox, IDC_WEBNEWS_URL, "", 7, 18, 180, 80, CBS_AUTOHSCROLL | WS_VSCROLL},
        {DlgCtl::Static, kStatic, "&Name:", 7, 38, 180, 8, 0},
        {DlgCtl::ComboBox, IDC_WEBNEWS_NAME, "", 7, 49, 180, 80, CBS_AUTOHSCROLL | WS_VSCROLL},
        {DlgCtl::DefPushButton, IDOK, "OK", 193, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 193, 24, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 193, 41, 50, 14, 0},
    }});

    // An empty Static holds the place of the folder tree, from 47 to 47 + 136 = 183, 7 short of
    // the dialog's 190. New Folder belongs to the tree and not to closing the dialog, so it sits
    // below a wider gap under Help.
    RegisterDialogResource({IDD_MAILLIST_PROPS, "Mailing List Properties", 240, 190, {
        {DlgCtl::Static, kStatic, "&Display name:", 7, 7, 170, 8, 0},
        {DlgCtl::Edit, IDC_MAILLIST_NAME, "", 7, 18, 170, 12, WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Folder the mail from this list is routed to:", 7, 36, 170, 8, 0},
        {DlgCtl::Static, IDC_MAILLIST_TREE, "", 7, 47, 170, 136, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 183, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 183, 24, 50, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 183, 41, 50, 14, 0},
        {DlgCtl::PushButton, IDC_MAILLIST_NEW_FOLDER, "&New Folder...", 183, 65, 50, 14, 0},
    }});

    // Two sets of controls share the space under the newsgroup box. The server label and the
    // status line both start at 7, 41, and the progress bar at 55 crosses the server box at 52 and
    // the Browse button at 51. Only one set can be visible at a time, and code that shows one must
    // hide the other. The prompt is empty here and has to be filled in before the dialog is of
    // use.
    RegisterDialogResource({IDD_POST_ARTICLE, "Post Article", 260, 90, {
        {DlgCtl::Static, IDC_POST_PROMPT, "", 7, 5, 190, 16, 0},
        {DlgCtl::Edit, IDC_POST_NEWSGROUP, "", 7, 22, 190, 12, WS_TABSTOP},
        {DlgCtl::Static, IDC_POST_SERVER_PROMPT, "News &server:", 7, 41, 130, 8, 0},
        {DlgCtl::ComboBox, IDC_POST_SERVER, "", 7, 52, 130, 80, CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL},
        {DlgCtl::PushButton, IDC_POST_BROWSE, "&Browse...", 143, 51, 54, 14, 0},
        {DlgCtl::Static, IDC_POST_STATUS, "", 7, 41, 190, 8, 0},
        {DlgCtl::Progress, IDC_POST_PROGRESS, "", 7, 55, 190, 10, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 203, 7, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 203, 24, 50, 14, 0},
    }});

    // The labels have ids of their own, so a row can be hidden or disabled together with its
    // field. Status and progress have rows to themselves at 66 and 80, so unlike in Post Article
    // they can show along with the fields. The small buttons end at 174 + 16 = 190, level with the
    // Name box at 50 + 140.
    RegisterDialogResource({IDD_NEWSGROUP_PROPS, "Newsgroup Properties", 260, 110, {
        {DlgCtl::Static, IDC_NGPROPS_NAME_LABEL, "&Name:", 7, 9, 40, 8, 0},
        {DlgCtl::Edit, IDC_NGPROPS_NAME, "", 50, 7, 140, 12, WS_TABSTOP},
        {DlgCtl::Static, IDC_NGPROPS_GROUP_LABEL, "N&ewsgroup:", 7, 27, 40, 8, 0},
        {DlgCtl::Edit, IDC_NGPROPS_GROUP, "", 50, 25, 120, 12, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_NGPROPS_BROWSE, "...", 174, 24, 16, 14, 0},
        {DlgCtl::Static, IDC_NGPROPS_SERVER_LABEL, "&Server:", 7, 45, 40, 8, 0},
        {DlgCtl::ComboBox, IDC_NGPROPS_SERVER, "", 50, 43, 120, 80, CBS_AUTOHSCROLL | WS_VSCROLL},
        {DlgCtl::PushButton, IDC_NGPROPS_CHANGE_SERVERS, "...", 174, 42, 16, 14, 0},
        {DlgCtl::Static, IDC_NGPROPS_STATUS, "", 7, 66, 183, 8, 0},
        {DlgCtl::Progress, IDC_NGPROPS_PROGRESS, "", 7, 80, 183, 10, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 200, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 200, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 200, 41, 54, 14, 0},
    }});

    // The News Wizard's pages: each shows its picture at the left.
    RegisterDialogResource({IDD_NEWSWIZ_SELECT, "Select News Source", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, kStatic, "What kind of news source do you want to add?", 96, 7, 172, 18, 0},
        {DlgCtl::AutoRadioButton, IDC_WIZ_NEWSGROUP, "&Usenet newsgroup", 104, 28, 160, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_WIZ_WEBPAGE, "&World Wide Web page", 104, 42, 160, 10, 0},
        {DlgCtl::AutoRadioButton, IDC_WIZ_MAILLIST, "&Mailing List", 104, 56, 160, 10, 0},
        {DlgCtl::Static, IDC_WIZ_DESCRIPTION, "", 96, 76, 172, 52, 0},
    }});
    // The wizard's pages hold no OK or Cancel, as moving on and closing belong to the frame around
    // them. They share one size, 276 by 140, and the same picture id and rectangle, so the picture
    // stays in place from page to page. Keep these equal in a new page.
    RegisterDialogResource({IDD_NEWSWIZ_GROUP_CHOICE, "Newsgroups", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, kStatic, "Do you want to add a specific newsgroup, or look at the newsgroup catalog?", 96, 7, 172, 20, 0},
        {DlgCtl::AutoRadioButton, IDC_WIZ_SPECIFIC_GROUP, "&Add a specific newsgroup", 104, 34, 160, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_WIZ_CATALOG, "&Newsgroup catalog", 104, 48, 160, 10, 0},
    }});
    // The hint names the Browse and Finish buttons in its text, so a change to either caption has
    // to be made there too. The group box ends at 96 + 116 = 212, just left of Browse at 216.
    // Status and progress have their own space below the fields and cover nothing.
    RegisterDialogResource({IDD_NEWSWIZ_GROUP_ENTER, "Add Newsgroup News Source", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, IDC_WIZ_HINT, "If you know the newsgroup name, type it in the text box and click Finish. To view a list of newsgroups, click Browse.", 96, 7, 172, 28, 0},
        {DlgCtl::Static, IDC_WIZ_GROUP_LABEL, "N&ewsgroup:", 96, 40, 172, 8, 0},
        {DlgCtl::Edit, IDC_WIZ_GROUP, "", 96, 51, 116, 12, WS_TABSTOP},
        {DlgCtl::PushButton, IDC_WIZ_BROWSE, "&Browse...", 216, 50, 52, 14, 0},
        {DlgCtl::Static, IDC_WIZ_NAME_LABEL, "&Display Name (optional):", 96, 70, 172, 8, 0},
        {DlgCtl::Edit, IDC_WIZ_DISPLAY_NAME, "", 96, 81, 172, 12, WS_TABSTOP},
        {DlgCtl::Static, IDC_WIZ_STATUS, "", 96, 100, 172, 16, 0},
        {DlgCtl::Progress, IDC_WIZ_PROGRESS, "", 96, 118, 172, 10, 0},
    }});
    // Asks for the same two values as Web News Properties, but under different control ids, so
    // code written for one dialog does not find the fields of the other.
    RegisterDialogResource({IDD_NEWSWIZ_URL, "Web News Configuration", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, kStatic, "&Web page location (URL):", 96, 7, 172, 8, 0},
        {DlgCtl::ComboBox, IDC_WIZ_URL, "", 96, 18, 172, 80, CBS_AUTOHSCROLL | WS_VSCROLL},
        {DlgCtl::Static, kStatic, "&Display name:", 96, 40, 172, 8, 0},
        {DlgCtl::ComboBox, IDC_WIZ_URL_NAME, "", 96, 51, 172, 80, CBS_AUTOHSCROLL | WS_VSCROLL},
    }});
    // A DropDownList takes only a choice from its rows, while the server field of Newsgroup
    // Properties also accepts typed text. Without CBS_SORT the servers appear in the order in
    // which they are added.
    RegisterDialogResource({IDD_NEWSWIZ_SERVER, "Enter News Server Information", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, kStatic, "Choose the news server that carries the newsgroup:", 96, 7, 172, 18, 0},
        {DlgCtl::DropDownList, IDC_WIZ_SERVER, "", 96, 28, 116, 80, WS_VSCROLL},
        {DlgCtl::PushButton, IDC_WIZ_CHANGE_SERVERS, "&Change...", 216, 27, 52, 14, 0},
    }});
    // The tree's place is an empty Static again, as in Mailing List Properties, but this page has
    // neither a name field nor a New Folder button.
    RegisterDialogResource({IDD_NEWSWIZ_SUBSCRIBED, "Already Subscribed to a list", 276, 140, {
        {DlgCtl::Static, IDC_WIZ_PICTURE, "", 7, 7, 80, 120, 0},
        {DlgCtl::Static, kStatic, "Select the folder the mail from this list is routed to.", 96, 7, 172, 18, 0},
        {DlgCtl::Static, IDC_WIZ_FOLDER_TREE, "", 96, 28, 172, 104, 0},
    }});
}
