// The tables here are laid out by hand, one entry per line.
// clang-format off
// The mail window's texts, menus, accelerators and dialog templates.
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <iterator>

namespace {
// For labels whose text stays as written; one that code changes, such as IDC_CHOICE_LABEL, needs
// its own id.
constexpr UINT kStatic = 0xFFFF;
// The folder and list dialogs have a Help button with this id; the mail form and Mail Quick Read
// have none.
constexpr UINT kHelp = 57670;

// A command's text has two parts split by a newline: for ID_MAIL_REPLY the long prompt is "Reply
// to the sender of the message" and the short label is "Reply". IDS_MAIL_SEND_UNKNOWN holds a %s,
// so it must be formatted with exactly one string before it is shown; the other texts take no
// arguments.
const StringTableEntry kStrings[] = {
    {IDR_MAIL, "Mail\nMail\nMail"},
    {IDS_MAIL_SETUP_FIRST,
     "You must set up your mail preferences to use E-mail. Do you want to set your mail preferences now?"},
    {IDS_MAIL_OPENING, "Opening mailbox..."},
    {IDS_MAIL_RETRIEVING, "Retrieving mail..."},
    {IDS_MAIL_SEND_OUTBOX, "You have mail in your outbox that has not been sent. Do you want to send it now?"},
    {IDS_MAIL_SENT, "Your mail message was sent successfully!"},
    {IDS_MAIL_SEND_UNKNOWN,
     "Your mail message \"%s\" went to your mail server, but the connection ended before the server said whether "
     "it accepted the message, so it may already be on its way. The message has been kept in your outbox and will "
     "not be sent again by itself. If it did not arrive, select it in your outbox and choose Send from the Message "
     "menu to send it again."},
    {IDS_MAIL_UNSURE_STATUS, "It is not known whether your mail message was sent."},
    {IDS_MAIL_NO_VIEWER,
     "Mail cannot display this file. Please save the attachment to a file and use the appropriate application to "
     "view the file."},
    {IDS_MAIL_NO_ATTACHMENT, "Please select an attachment."},
    {IDS_MAIL_MOVE_ONE_TITLE, "Move message to folder"},
    {IDS_MAIL_COPY_PROMPT, "Choose the folder to copy the message to:"},
    {IDS_MAIL_NONE_SELECTED, "You have not selected a message to move or copy."},
    {IDS_MAIL_STORE_LOST,
     "The mail storage files could not be restored. Please contact Velnaro Customer Service. Your current mail "
     "files have been saved. You cannot continue to use Mail.\n"},
    {IDS_MAIL_MOVE_TITLE, "Move to Folder"},
    {IDS_MAIL_COPY_TITLE, "Copy to Folder"},
    {IDS_MAIL_MOVE_PROMPT, "Choose the folder to move the messages to:"},
    // Short texts of the tool bar's labelled buttons.
    {ID_COMPOSE_MAIL, "Create a message \nCompose"},
    {ID_MAIL_REPLY, "Reply to the sender of the message\nReply"},
    {ID_MAIL_REPLY_ALL, "Reply to the sender and all recipients\nReply All"},
    {ID_MAIL_FORWARD, "Forward the message\nForward"},
    {ID_MAIL_MOVE, "Move the selected messages to another folder\nMove"},
    {ID_MAIL_ADDRESS_BOOK, "Open the address book\nAddresses"},
};

// A flat list that nests by flags: MF_POPUP opens a drop-down whose rows follow, MF_END marks the
// last row of its level, and the next row belongs to the level above. So Close ends File, and Edit
// opens beside it. Leaving out that MF_END would pull Edit into File. The key names after a tab
// are only text; the rows of kMailAccel make the Ctrl and Del ones work.
const MENUITEMDEF kMailMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_MAIL_SAVE_AS, "Save &As...\tCtrl+S"},
    {0, ID_MAIL_MOVE, "&Move...\tCtrl+M"},
    {0, ID_MAIL_COPY, "&Copy...\tCtrl+C"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_NEW_FOLDER, "&New Folder..."},
    {0, ID_MAIL_ROUTE, "Route Mail to &Folder..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_PREFERENCES, "P&references..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_FILE_CLOSE, "C&lose\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_MAIL_FIND, "&Find...\tCtrl+F"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_MARK_READ, "Mark as &Read"},
    {MF_END, ID_MAIL_MARK_UNREAD, "Mark as &Unread"},
    {MF_POPUP, 0, "&Message"},
    {0, ID_MAIL_SEND_RECEIVE, "&Send/Receive Now\tCtrl+D"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_COMPOSE_MAIL, "&Compose..."},
    {0, ID_MAIL_REPLY, "&Reply to Sender..."},
    {0, ID_MAIL_REPLY_ALL, "Reply to &All..."},
    {0, ID_MAIL_FORWARD, "&Forward..."},
    {0, ID_MAIL_SEND, "Se&nd"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_ADDRESS_BOOK, "&Address Book...\tCtrl+A"},
    {0, ID_MAIL_VIEW, "&View Mail"},
    {0, ID_MAIL_RATE_SENDER, "Wardlyne..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_AB_DELETE, "&Delete\tDel"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// The outer row stands for a bar with one drop-down, and that drop-down, submenu 0, is the part
// that can pop up. Its commands all occur in kMailMenu too, so one handler serves both.
const MENUITEMDEF kMailPopup[] = {
    {MF_POPUP | MF_END, 0, "Message Popup"},
    {0, ID_MAIL_SAVE_AS, "Save &As..."},
    {0, ID_MAIL_MOVE, "&Move..."},
    {0, ID_MAIL_COPY, "&Copy..."},
    {0, ID_AB_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_REPLY, "&Reply to Sender..."},
    {0, ID_MAIL_REPLY_ALL, "Reply to &All..."},
    {0, ID_MAIL_FORWARD, "&Forward..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_MAIL_ROUTE, "Route Mail to &Folder..."},
    {0, ID_MAIL_SEND, "&Send"},
    {MF_END, ID_MAIL_RATE_SENDER, "Wardlyne..."},
};

// Modifiers must match exactly, so Ctrl+A and Ctrl+Alt+Shift+A are different keys and the order of
// the rows does not matter. Ctrl+Q, Ctrl+W and the three Ctrl+Alt+Shift keys send commands that
// have no row in the two menus above. Ctrl+R routes mail although the menu names no key for it.
const ACCEL kMailAccel[] = {
    {FVIRTKEY | FCONTROL, 'A', ID_MAIL_ADDRESS_BOOK},
    {FVIRTKEY | FCONTROL | FALT | FSHIFT, 'A', ID_SENDER_ADDRESSES},
    {FVIRTKEY | FCONTROL, 'C', ID_MAIL_COPY},
    {FVIRTKEY | FCONTROL, 'D', ID_MAIL_SEND_RECEIVE},
    {FVIRTKEY | FCONTROL, 'F', ID_MAIL_FIND},
    {FVIRTKEY | FCONTROL | FALT | FSHIFT, 'F', ID_MAIL_NOTHING},
    {FVIRTKEY | FCONTROL, 'M', ID_MAIL_MOVE},
    {FVIRTKEY | FCONTROL, 'Q', ID_MAIL_QUICK_READ},
    {FVIRTKEY | FCONTROL, 'R', ID_MAIL_ROUTE},
    {FVIRTKEY | FCONTROL | FALT | FSHIFT, 'R', ID_MAIL_RELOAD_BACKUP},
    {FVIRTKEY | FCONTROL, 'S', ID_MAIL_SAVE_AS},
    {FVIRTKEY, 0x2E /* Del */, ID_AB_DELETE},
    {FVIRTKEY | FCONTROL, 'W', ID_MAIL_SAVE_ATTACHMENTS},
};

}  // namespace

// Has to run before a mail window or one of its dialogs is loaded by id. The tables above have
// static storage and last as long as the program.
void RegisterMailWindowResources()
{
    // The counts come from the arrays themselves, so a new row needs no change here.
    RegisterStrings(kStrings, int(std::size(kStrings)));
    RegisterMenuResource(IDR_MAIL, kMailMenu, int(std::size(kMailMenu)));
    RegisterMenuResource(IDR_MAIL_POPUP, kMailPopup, int(std::size(kMailPopup)));
    // The text, the menu and the keys share the id IDR_MAIL without clashing, as resources of
    // different kinds are looked up apart; a frame can then load them by one id.
    RegisterAcceleratorResource(IDR_MAIL, kMailAccel, int(std::size(kMailAccel)));
    RegisterCursorResource(IDC_MAIL_DRAG_CURSOR, IDC_DRAGCOPY);

    // The form of the mail template's own view (never shown in the window).
    RegisterDialogResource({IDD_MAIL_FORM, "", 300, 180, {
        {DlgCtl::Static, kStatic, "Folders", 7, 4, 100, 8, 0},
        {DlgCtl::Static, IDC_MAIL_FORM_FOLDERS, "", 7, 14, 100, 160, 0},
        {DlgCtl::Static, kStatic, "Messages", 113, 4, 180, 8, 0},
        {DlgCtl::Static, IDC_MAIL_FORM_MESSAGES, "", 113, 14, 180, 160, 0},
    }});
    // The folder trees are made over their areas.
    RegisterDialogResource({IDD_SELECT_FOLDER, "Select An E-mail Folder", 186, 170, {
        {DlgCtl::Static, IDC_CHOICE_LABEL, "&Section name:", 7, 7, 172, 10, 0},
        {DlgCtl::Static, IDC_SELECT_FOLDER_TREE, "", 7, 19, 118, 144, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 131, 19, 48, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 131, 37, 48, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 131, 55, 48, 14, 0},
    }});
    // The tab order goes by row and not by place: OK stands level with the name box at y 19, but
    // the name box comes first.
    RegisterDialogResource({IDD_CREATE_FOLDER, "Create Mail Folder", 186, 190, {
        {DlgCtl::Static, kStatic, "&Enter new folder name:", 7, 7, 118, 10, 0},
        {DlgCtl::Edit, IDC_NEW_FOLDER_NAME, "", 7, 19, 118, 12, WS_TABSTOP},
        {DlgCtl::Static, kStatic, "&Choose parent folder:", 7, 37, 118, 10, 0},
        {DlgCtl::Static, IDC_NEW_FOLDER_TREE, "", 7, 49, 118, 134, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 131, 19, 48, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 131, 37, 48, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 131, 55, 48, 14, 0},
    }});
    // The template has no caption, so a title has to be set at run time. IDC_CHOICE_LABEL is also
    // used in the folder dialog above; an id must be unique only within its own dialog.
    RegisterDialogResource({IDD_LIST_CHOICE, "", 220, 150, {
        {DlgCtl::Static, IDC_CHOICE_LABEL, "&Section name:", 7, 7, 150, 10, 0},
        {DlgCtl::ListBox, IDC_CHOICE_LIST, "", 7, 19, 150, 124, WS_TABSTOP | WS_VSCROLL},
        {DlgCtl::DefPushButton, IDOK, "OK", 165, 19, 48, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 165, 37, 48, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 165, 55, 48, 14, 0},
        {DlgCtl::PushButton, IDC_CHOICE_DELETE, "&Delete", 165, 80, 48, 14, 0},
    }});
    // ES_READONLY lets the text be selected and copied but not typed over. OK is the only button
    // and is centred by hand: (320 - 50) / 2 = 135.
    RegisterDialogResource({IDD_QUICK_READ, "Mail Quick Read", 320, 220, {
        {DlgCtl::Static, IDC_QUICK_READ_HEADING, "", 7, 7, 306, 10, 0},
        {DlgCtl::MultiLineEdit, IDC_QUICK_READ_TEXT, "", 7, 20, 306, 174, ES_READONLY | WS_VSCROLL},
        {DlgCtl::DefPushButton, IDOK, "OK", 135, 199, 50, 14, WS_GROUP},
    }});
}
