// The tables here are laid out by hand, one entry per line.
// clang-format off
// The message windows' resources: the compose and reading forms, Mail
// Features, the four menus, the compose accelerators and the strings.
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <iterator>

namespace {
// Keeps what the mail and news message windows show as constant tables and hands them to the
// resource registries in one call. A window's title string, menu, tool bar and, where it has one,
// accelerator table are filed under a single IDR number, so one number leads to the whole set; the
// numbers ending in 2 belong to the news windows. The command numbers tie the tables together: a
// menu row, a button, a key and a status text meet only by naming the same ID. The dialogs are
// written straight into the registering function, which has to run before anything is looked up.
constexpr UINT kStatic = 0xFFFF;

// A newline splits an entry into fields. The window titles leave their middle field empty, so
// dropping one of the two newlines would move "Mail Message" from the third field to the second.
// Entries with a percent sign are formats whose arguments must agree in kind and order: the footer
// takes an integer and then a text, so 3 and "Offer" print as "Page 3 - Offer".
const StringTableEntry kStrings[] = {
    {IDR_MAILCOMPOSE, "Velnaro Mail\n\nMail Message"},
    {IDR_MAILREAD, "Velnaro Mail\n\nMail Message"},
    {IDR_MAILCOMPOSE2, "Velnaro News\n\nNews Article"},
    {IDR_MAILREAD2, "Velnaro News\n\nNews Article"},
    {IDS_MSG_DISCARD_COMPOSED,
     "Are you sure you want to delete the contents of the mail message currently being composed?"},
    {IDS_MSG_CHECK_RECIPIENTS, "The name or E-mail address of one or more of the recipients may be incorrect. "
                               "Do you want to correct the address?"},
    {IDS_MSG_NO_ADDRESS, "%s has no nickname and no e-mail address and was left out."},
    {IDS_MSG_TOO_LONG, "<Mail Message too long>"},
    {IDS_MSG_PRINT_FOOTER, "Page %d - %s"},
    {IDS_MSG_ENTER_ADDRESS, "Please enter an E-mail address."},
    // The reading and compose windows' tool bar buttons: what the status bar
    // says, and the tip and the label under the picture (the buttons they
    // share with the mail and news windows have their texts there).
    {ID_MSG_NEW, "Create a new message\nNew"},
    {ID_MSG_SEND_MAIL, "Send the message\nSend"},
    {ID_MSG_REPLY, "Reply to the sender of the message\nReply"},
    {ID_MSG_SAVE_TO_FOLDER, "Save the message in a folder\nSave"},
    {ID_MSG_DELETE, "Delete the message\nDelete"},
    {ID_MSG_PREVIOUS, "Show the previous message\nPrevious"},
    {ID_MSG_NEXT, "Show the next message\nNext"},
    {ID_MSG_PREVIOUS_REPLY, "Show the previous reply\nPrev Reply"},
    {ID_MSG_NEXT_REPLY, "Show the next reply\nNext Reply"},
    {ID_MSG_SAVE_ATTACHMENTS, "Save the files attached to the message\nAttachments"},
    {ID_MSG_ADD_ATTACHMENTS, "Attach files to the message\nAttach"},
    {ID_MSG_SPELL_CHECK, "Check the spelling of the message\nSpelling"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
};


// The menu is a flat list whose nesting lies in the flags alone: MF_POPUP opens a submenu, and
// MF_END marks the last row of the current level. A row added after the last one of a submenu must
// take over its MF_END, or the following rows land in the wrong menu. Popups and separators carry
// 0 because they send no command. Text after \t is only drawn; it binds no key.
const MENUITEMDEF kMailComposeMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_MSG_OPEN, "Open...\tCtrl+O"},
    {0, ID_MSG_SAVE_AS, "Save &As...\tCtrl+S"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREFERENCES, "P&references..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_MSG_CLOSE, "&Close\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_END, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&Mail"},
    {0, ID_MSG_SEND, "&Send\tAlt+S"},
    {0, ID_MSG_SEND_TO_DRAFT, "Send To &Draft\tCtrl+D"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_NEW, "&Compose..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_SPELL_CHECK, "&Spell Check...\tF7"},
    {MF_END, ID_MSG_ADD_ATTACHMENTS, "&Add Attachments...\tCtrl+A"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// The one nesting two deep is under Online. Search is itself the last row of Online, so it has
// MF_POPUP and MF_END together; when Encyclopedia ends Search, Online ends with it, and the next
// row, Help, is back on the menu bar. Without MF_END on Search, Help would become a row of Online.
const MENUITEMDEF kNewsComposeMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_MSG_OPEN, "Open...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREFERENCES, "P&references..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_MSG_CLOSE, "&Close\tCtrl+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {0, ID_EDIT_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_END, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&Article"},
    {0, ID_MSG_SEND, "&Send\tCtrl+S"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_NEW, "&New..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_SPELL_CHECK, "&Spell Check...\tF7"},
    {MF_END, ID_MSG_ADD_ATTACHMENTS, "&Add Attachments..."},
    {MF_POPUP, 0, "&Online"},
    {0, ID_OPEN_BROWSER, "&Open browser..."},
    {MF_POPUP | MF_END, 0, "S&earch"},
    {0, ID_SEARCH_INTERNET, "on &Internet..."},
    {0, ID_SEARCH_DICTIONARY, "in &Dictionary..."},
    {MF_END, ID_SEARCH_ENCYCLOPEDIA, "in &Encyclopedia..."},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// In the Mail submenu each row marks a different letter with its ampersand (C, D, R, A, F, P, X,
// S, W), which is why Next uses its x. A new row needs a letter outside that set, or pressing the
// letter no longer picks one command at once.
const MENUITEMDEF kMailReadMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_MSG_SAVE_AS, "Save &As...\tCtrl+S"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREFERENCES, "P&references..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_MSG_CLOSE, "&Close\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_END, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&Mail"},
    {0, ID_MSG_NEW, "&Compose..."},
    {0, ID_MSG_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_REPLY, "&Reply to Sender..."},
    {0, ID_MSG_REPLY_ALL, "Reply to &All..."},
    {0, ID_MSG_FORWARD, "&Forward..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREVIOUS, "&Previous Message"},
    {0, ID_MSG_NEXT, "Ne&xt Message"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_SAVE_ATTACHMENTS, "&Save Attachments..."},
    {MF_END, ID_MAIL_RATE_SENDER, "&Wardlyne..."},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// The reply rows share command numbers with the mail window under other captions: ID_MSG_REPLY,
// "Reply to Sender" there, is the private e-mail reply here, while the public reply has a number
// of its own. Previous and Next likewise step by subject here, and separate commands step through
// the replies.
const MENUITEMDEF kNewsReadMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREFERENCES, "P&references..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_MSG_CLOSE, "&Close\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_END, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&Article"},
    {0, ID_MSG_NEW, "&New..."},
    {0, ID_MSG_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_REPLY, "P&rivate E-mail Reply..."},
    {0, ID_MSG_PUBLIC_REPLY, "P&ublic Posting Reply..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MSG_PREVIOUS, "&Previous Subject"},
    {0, ID_MSG_NEXT, "Ne&xt Subject"},
    {0, ID_MSG_PREVIOUS_REPLY, "Pre&vious Reply"},
    {0, ID_MSG_NEXT_REPLY, "Nex&t Reply"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_MSG_SAVE_ATTACHMENTS, "&Save Attachments..."},
    {MF_POPUP, 0, "&Online"},
    {0, ID_OPEN_BROWSER, "&Open browser..."},
    {MF_POPUP | MF_END, 0, "S&earch"},
    {0, ID_SEARCH_INTERNET, "on &Internet..."},
    {0, ID_SEARCH_DICTIONARY, "in &Dictionary..."},
    {MF_END, ID_SEARCH_ENCYCLOPEDIA, "in &Encyclopedia..."},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// FVIRTKEY makes the key a virtual-key code, which for letters equals the capital's character
// code. A small 's' would be 0x73, the code of F4, so letters must stay capitals. The modifiers
// are part of the match: Ctrl+S saves while Alt+S sends. Ctrl+E is the only route to
// ID_MSG_FEATURES among these tables, as no menu row or button carries it.
const ACCEL kMailComposeAccel[] = {
    {FVIRTKEY | FCONTROL, 'A', ID_MSG_SELECT_PART},
    {FVIRTKEY | FCONTROL, 'D', ID_MSG_SEND_TO_DRAFT},
    {FVIRTKEY | FCONTROL, 'E', ID_MSG_FEATURES},
    {FVIRTKEY | FCONTROL, 'N', ID_MSG_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_MSG_OPEN},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_MSG_SAVE_AS},
    {FVIRTKEY | FALT, 'S', ID_MSG_SEND_MAIL},
    {FVIRTKEY | FCONTROL, 'T', ID_MSG_ADD_ATTACHMENTS},
    {FVIRTKEY, 0x76 /* F7 */, ID_MSG_SPELL_CHECK},
};
// Ctrl+A has a different command here than in the compose window: it saves the selected part,
// where the compose table selects one. The two tables are therefore not interchangeable.
const ACCEL kMailReadAccel[] = {
    {FVIRTKEY | FCONTROL, 'A', ID_MSG_SAVE_SELECTED_PART},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_MSG_SAVE_AS},
};
// Ctrl+S sends the article, though in both mail tables it means Save As. Registering a mail table
// for this window would turn a send into a save.
const ACCEL kNewsComposeAccel[] = {
    {FVIRTKEY | FCONTROL, 'S', ID_MSG_SEND},
};

// A 0 is a separator between groups of buttons, and it counts as an entry: these 16 entries make
// 10 buttons and 6 gaps. The order here is the order on the bar.
const UINT kMailReadToolBar[] = {ID_MSG_NEW, 0, ID_FILE_PRINT, 0, ID_MSG_REPLY, ID_MSG_REPLY_ALL, ID_MSG_FORWARD, 0,
                                 ID_MSG_SAVE_TO_FOLDER, 0, ID_MSG_DELETE, 0, ID_MSG_PREVIOUS, ID_MSG_NEXT, 0,
                                 ID_MSG_SAVE_ATTACHMENTS};
// The Send button carries ID_MSG_SEND_MAIL, like Alt+S, whereas the menu's Send row carries
// ID_MSG_SEND. A change to the handling of one number does not reach the other.
const UINT kMailComposeToolBar[] = {ID_MSG_NEW, 0, ID_MSG_SEND_MAIL, 0, ID_FILE_PRINT, 0, ID_MSG_SPELL_CHECK, 0,
                                    ID_MSG_ADDRESS_BOOK, 0, ID_MSG_DELETE, 0, ID_MSG_ADD_ATTACHMENTS, 0, 0};
// The clipboard buttons take the place that spelling, address book and delete have on the mail
// compose bar. Send is again ID_MSG_SEND_MAIL, while this window's menu row and Ctrl+S use
// ID_MSG_SEND.
const UINT kNewsComposeToolBar[] = {ID_MSG_NEW, 0, ID_MSG_SEND_MAIL, 0, ID_FILE_PRINT, 0, ID_EDIT_CUT,
                                    ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_MSG_ADD_ATTACHMENTS};
// The four stepping buttons are laid out symmetrically: the subject steps stand outside and the
// reply steps inside, with backward on the left and forward on the right.
const UINT kNewsReadToolBar[] = {ID_MSG_NEW, 0, ID_FILE_PRINT, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
                                 ID_MSG_PUBLIC_REPLY, ID_MSG_REPLY, 0, ID_MSG_PREVIOUS, ID_MSG_PREVIOUS_REPLY,
                                 ID_MSG_NEXT_REPLY, ID_MSG_NEXT, 0, ID_MSG_SAVE_ATTACHMENTS};
}  // namespace

void RegisterMessageWindowResources()
{
    // std::size takes each count from the array itself, so adding a row needs no change here. The
    // tables have static storage and stay valid for the whole run of the program.
    RegisterStrings(kStrings, int(std::size(kStrings)));
    // The number, not the table's name, decides which window gets a menu, so the pairing needs
    // care: IDR_MAILCOMPOSE2 takes the news compose menu and IDR_MAILREAD2 the news reading menu.
    // The accelerators and tool bars below must follow the same pairing.
    RegisterMenuResource(IDR_MAILCOMPOSE, kMailComposeMenu, int(std::size(kMailComposeMenu)));
    RegisterMenuResource(IDR_MAILCOMPOSE2, kNewsComposeMenu, int(std::size(kNewsComposeMenu)));
    RegisterMenuResource(IDR_MAILREAD, kMailReadMenu, int(std::size(kMailReadMenu)));
    RegisterMenuResource(IDR_MAILREAD2, kNewsReadMenu, int(std::size(kNewsReadMenu)));
    RegisterAcceleratorResource(IDR_MAILCOMPOSE, kMailComposeAccel, int(std::size(kMailComposeAccel)));
    RegisterAcceleratorResource(IDR_MAILREAD, kMailReadAccel, int(std::size(kMailReadAccel)));
    RegisterAcceleratorResource(IDR_MAILCOMPOSE2, kNewsComposeAccel, int(std::size(kNewsComposeAccel)));
    RegisterToolBarResource(IDR_MAILREAD, kMailReadToolBar, int(std::size(kMailReadToolBar)));
    RegisterToolBarResource(IDR_MAILCOMPOSE, kMailComposeToolBar, int(std::size(kMailComposeToolBar)));
    RegisterToolBarResource(IDR_MAILCOMPOSE2, kNewsComposeToolBar, int(std::size(kNewsComposeToolBar)));
    RegisterToolBarResource(IDR_MAILREAD2, kNewsReadToolBar, int(std::size(kNewsReadToolBar)));

    // To and cc are push buttons in the place of labels. BS_OWNERDRAW leaves their painting to the
    // window that owns them, which must answer the draw request or they stay blank. The edit rows
    // are 17 units apart (5, 22, 39), and the body fills the rest down to 134 of 137.
    RegisterDialogResource({IDD_MAILCOMPOSE_FORM, "", 246, 137, {
        {DlgCtl::PushButton, IDC_MSG_TO_BUTTON, "&To:", 4, 4, 36, 14, BS_OWNERDRAW},
        {DlgCtl::PushButton, IDC_MSG_CC_BUTTON, "&cc:", 4, 21, 36, 14, BS_OWNERDRAW},
        {DlgCtl::Static, IDC_MSG_SUBJECT_LABEL, "S&ubject:", 7, 41, 29, 8, 0},
        {DlgCtl::Edit, IDC_MSG_TO, "", 42, 5, 198, 12, 0},
        {DlgCtl::Edit, IDC_MSG_CC, "", 42, 22, 198, 12, 0},
        {DlgCtl::Edit, IDC_MSG_SUBJECT, "", 42, 39, 198, 12, 0},
        {DlgCtl::MultiLineEdit, IDC_MSG_BODY, "", 4, 54, 237, 80, WS_VSCROLL},
    }});
    // The labels share kStatic, so they cannot be told apart by number and suit only text that
    // never changes. Subject and body have the same numbers as in the compose form, while To and
    // cc have reading numbers of their own. From, Sent, To and cc are made read-only by their
    // style; Subject and body get no such style from this template.
    RegisterDialogResource({IDD_MAILREAD_FORM, "", 252, 150, {
        {DlgCtl::Static, kStatic, "From:", 4, 6, 28, 8, 0},
        {DlgCtl::Static, kStatic, "Sent:", 4, 19, 28, 8, 0},
        {DlgCtl::Static, kStatic, "To:", 4, 33, 28, 8, 0},
        {DlgCtl::Static, kStatic, "cc:", 4, 45, 28, 8, 0},
        {DlgCtl::Static, kStatic, "Subject:", 4, 58, 28, 8, 0},
        {DlgCtl::Edit, IDC_MSG_FROM, "", 33, 4, 213, 12, ES_READONLY | WS_BORDER},
        {DlgCtl::Edit, IDC_MSG_SENT, "", 33, 17, 213, 12, ES_READONLY | WS_BORDER},
        {DlgCtl::Edit, IDC_MSG_READ_TO, "", 33, 30, 213, 12, ES_READONLY | WS_BORDER},
        {DlgCtl::Edit, IDC_MSG_READ_CC, "", 33, 43, 213, 12, ES_READONLY | WS_BORDER},
        {DlgCtl::Edit, IDC_MSG_SUBJECT, "", 33, 56, 213, 12, 0},
        {DlgCtl::MultiLineEdit, IDC_MSG_BODY, "", 3, 75, 245, 72, WS_VSCROLL},
    }});
    // OK is the default button, so Enter presses it, and Escape arrives as IDCANCEL just as the
    // Cancel button does. WS_GROUP on OK starts a new group there, which keeps the arrow keys
    // moving between the two buttons.
    RegisterDialogResource({IDD_MAIL_FEATURES, "Mail Features for v2.0", 220, 70, {
        {DlgCtl::Static, kStatic, "BCC:", 7, 9, 20, 8, 0},
        {DlgCtl::Edit, IDC_MF_BCC, "", 30, 7, 183, 12, 0},
        {DlgCtl::AutoCheckBox, IDC_MF_RECEIPT, "Return Receipt Requested", 30, 26, 120, 10, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 106, 49, 50, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 163, 49, 50, 14, 0},
    }});
}
