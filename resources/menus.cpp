// The tables here are laid out by hand, one entry per line.
// clang-format off
// Menus, accelerators and the tool bar of the main frame and the scenes.
#include "platform/ui/afxres.h"
#include "platform/ui/cursor.h"
#include "platform/ui/resource.h"
#include "resources/commands.h"
#include "resources/templates.h"

#include <iterator>

namespace {
// Rows nest by flags alone: MF_POPUP opens a drop-down, MF_END marks the last row of its level,
// and the row after it continues the level above. Set Up shows this: its rows run to Setup Wizard,
// whose MF_END returns to File, where a separator and Exit follow. Exit's MF_END returns to the
// bar, where Search opens. Help is the last drop-down of the bar, so it carries both flags.
const MENUITEMDEF kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_PREFERENCES, "&Preferences..."},
    {0, ID_LOGIN_DIFFERENT_USER, "&Login as different user.."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "Set &Up"},
    {0, ID_SETUP_USERS, "&Users..."},
    {0, ID_SETUP_INTERESTS, "&Interests..."},
    {0, ID_SETUP_CONTENT_FILTER, "&Wardlyne..."},
    {0, ID_SETUP_PROVIDERS, "Internet &Providers..."},
    {MF_END, ID_SETUP_WIZARD, "Setup &Wizard..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Search"},
    {0, ID_SEARCH_INTERNET, "&Internet...\tCtrl+I"},
    {0, ID_SEARCH_ENCYCLOPEDIA, "&Encyclopedia...\tCtrl+E"},
    {MF_END, ID_SEARCH_DICTIONARY, "&Dictionary...\tCtrl+D"},
    {MF_POPUP, 0, "&Desk"},
    {MF_END, ID_DESK_MAIL, "&E-mail"},
    {MF_POPUP, 0, "S&cene"},
    {MF_END, ID_SCENE_FIRST, "Scenes"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, ID_HELP_TOPICS, "&Help Topics"},
    {0, ID_TAKE_TOUR, "&Velnaro Tour..."},
    {0, ID_RELEASE_NOTES, "&Release Notes"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_ABOUT, "&About Velnaro..."},
};

// The caption row with both flags makes a bar of this one drop-down, which can be reached as
// submenu 0. Unlike the Desk drop-down of kMainMenu, which holds E-mail alone, this one lists five
// tools and Connect.
const MENUITEMDEF kDeskMenu[] = {
    {MF_POPUP | MF_END, 0, "&Desk"},
    {0, ID_DESK_MAIL, "&E-mail"},
    {0, ID_DESK_ADDRESS_BOOK, "&Address Book"},
    {0, ID_DESK_BROWSER, "&Browser..."},
    {0, ID_DESK_FTP, "&File Transfer"},
    {0, ID_DESK_TELNET, "&Telnet"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_CONNECT, "&Connect..."},
};
// Setup is the first and the last item at once, so it carries MF_END itself.
const MENUITEMDEF kLibraryMenu[] = {
    {MF_POPUP | MF_END, 0, "&Library"},
    {MF_END, ID_LIBRARY_SETUP, "Library &Setup..."},
};
// Its id comes from the registration below, IDR_SCENEMENU_FIRST + 2, and not from its place among
// these tables.
const MENUITEMDEF kNewsroomMenu[] = {
    {MF_POPUP | MF_END, 0, "&Newsroom"},
    {MF_END, ID_NEWS_SERVERS, "&Configure News Servers..."},
};
// The last of the four scene menus, at IDR_SCENEMENU_FIRST + 3. A fifth in the same run would take
// + 4, which must then be free.
const MENUITEMDEF kMapMenu[] = {
    {MF_POPUP | MF_END, 0, "&Treasure Map"},
    {0, ID_MAP_ACCESSORIES, "&Accessories"},
    {0, ID_MAP_ACTIVITIES, "Ac&tivities"},
    {0, ID_MAP_FREE_STUFF, "&Free Stuff"},
    {MF_END, ID_MAP_TAKEOFF, "&Takeoff"},
};

// Right-click menus of the scene's books, news monitors and clocks.
const MENUITEMDEF kBookPopup[] = {
    {MF_POPUP | MF_END, 0, "Book Popup"},
    {0, ID_ITEM_PROPERTIES, "Properties..."},
    {0, ID_BOOK_OPEN_BROWSER, "Open Browser..."},
    {MF_END, ID_BOOK_REMOVE, "&Remove..."},
};
// ID_ITEM_PROPERTIES is in the book and clock menus too, so its handler has to know which item was
// clicked; the id alone does not tell.
const MENUITEMDEF kMonitorPopup[] = {
    {MF_POPUP | MF_END, 0, "Monitor Popup"},
    {0, ID_ITEM_PROPERTIES, "Properties..."},
    {MF_END, ID_MONITOR_OPEN, "Open..."},
};
// Even one command needs the two levels: the outer row is the bar, and its submenu 0 is what pops
// up.
const MENUITEMDEF kClockPopup[] = {
    {MF_POPUP | MF_END, 0, "Clock Popup"},
    {MF_END, ID_ITEM_PROPERTIES, "Properties..."},
};

// Modifiers must match exactly, so Insert serves twice: with Ctrl it copies, with Shift it pastes.
// Copy, paste, cut and undo have two keys each. kMainMenu has no Edit drop-down, so these keys
// have no menu row beside them. The Ctrl+I, Ctrl+E and Ctrl+D shown in its Search menu are only
// text there and work through the rows here, so a change to one place needs the other changed too.
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 0x2D /* Insert */, ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FSHIFT, 0x2D, ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FSHIFT, 0x2E /* Delete */, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FALT, 0x08 /* Backspace */, ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'D', ID_SEARCH_DICTIONARY},
    {FVIRTKEY | FCONTROL, 'E', ID_SEARCH_ENCYCLOPEDIA},
    {FVIRTKEY | FCONTROL, 'I', ID_SEARCH_INTERNET},
    {FVIRTKEY | FALT, 'T', ID_SCENE_TOOL_A},
    {FVIRTKEY, 0x70 /* F1 */, ID_HELP},
    {FVIRTKEY | FSHIFT, 0x70, ID_CONTEXT_HELP},
    {FVIRTKEY, 0x7B /* F12 */, ID_EDIT_MODE},
    {FVIRTKEY, 0x75 /* F6 */, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, 0x75, ID_PREV_PANE},
};

// The browser window's menu and accelerators.
const MENUITEMDEF kBrowserMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_POPUP, 0, "&Open\tCtrl+O"},
    {0, ID_FILE_OPEN, "&File..."},
    {MF_END, ID_BROWSE_OPEN_INTERNET, "&Internet..."},
    {MF_POPUP, 0, "&Save\tCtrl+S"},
    {0, ID_BROWSE_SAVE_TO_FILE, "To &File..."},
    {0, ID_BROWSE_ADD_TO_LIBRARY, "To &Library..."},
    {MF_END, ID_BROWSE_TO_NEWS_MONITOR, "To &News Monitor..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {0, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_BROWSE_PREFERENCES, "Pre&ferences..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_BROWSE_CLOSE, "&Close"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_END, ID_BROWSE_SELECT_ALL, "&Select All"},
    {MF_POPUP, 0, "&Browse"},
    {0, ID_BROWSE_PREVIOUS, "&Previous"},
    {0, ID_BROWSE_NEXT, "&Next"},
    {0, ID_BROWSE_HOME, "H&ome"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_BROWSE_RELOAD, "Re&load"},
    {0, ID_BROWSE_STOP, "Stop"},
    {0, ID_BROWSE_REFRESH, "Re&fresh"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_BROWSE_HISTORY, "&History..."},
    {MF_END, ID_BROWSE_VIEW_SOURCE, "View &Source..."},
    {MF_POPUP, 0, "&Search"},
    {0, ID_BROWSE_FIND, "in &Document...\tCtrl+F"},
    {0, ID_SEARCH_INTERNET, "on &Internet...\tCtrl+I"},
    {0, ID_SEARCH_DICTIONARY, "in Di&ctionary...\tCtrl+D"},
    {MF_END, ID_SEARCH_ENCYCLOPEDIA, "in &Encyclopedia...\tCtrl+E"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, ID_HELP_TOPICS, "Help &Topics"},
    {MF_END, ID_RELEASE_NOTES, "&Release Notes..."},
};

// Open and Save are drop-downs in kBrowserMenu, and a row with MF_POPUP sends no command. The
// Ctrl+O and Ctrl+S in their captions are therefore bound here to the first item of each:
// ID_FILE_OPEN and ID_BROWSE_SAVE_TO_FILE. Paste, cut and undo have keys but no row in that menu.
const ACCEL kBrowserAccel[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'D', ID_SEARCH_DICTIONARY},
    {FVIRTKEY | FCONTROL, 'E', ID_SEARCH_ENCYCLOPEDIA},
    {FVIRTKEY | FCONTROL, 'F', ID_BROWSE_FIND},
    {FVIRTKEY | FCONTROL, 'I', ID_SEARCH_INTERNET},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_BROWSE_SAVE_TO_FILE},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, 0x2E /* Delete */, ID_EDIT_CUT},
    {FVIRTKEY | FSHIFT, 0x2D /* Insert */, ID_EDIT_PASTE},
};

// The Telnet window's menu and accelerators.
const MENUITEMDEF kTelnetMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_TELNET_CONNECT, "Co&nnect..."},
    {0, ID_TELNET_DISCONNECT, "&Disconnect"},
    {0, ID_TELNET_PREFERENCES, "Preferences..."},
    {MF_END, ID_TELNET_CLOSE, "&Close"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_TELNET_COPY, "&Copy\tCtrl+C"},
    {0, ID_TELNET_PASTE, "&Paste\tCtrl+V"},
    {MF_END, ID_TELNET_SELECTALL, "Select &All\tCtrl+A"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// The terminal's pop-up menu.
const MENUITEMDEF kTelnetPopup[] = {
    {MF_POPUP | MF_END, 0, "Telnet Popup Menu"},
    {0, ID_TELNET_CONNECT, "&Connect..."},
    {0, ID_TELNET_DISCONNECT, "&Disconnect..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_TELNET_COPY, "Copy"},
    {0, ID_TELNET_PASTE, "&Paste"},
    {0, ID_TELNET_SELECTALL, "&Select All"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_OPEN_BROWSER, "Open Browser..."},
    {0, ID_COMPOSE_MAIL, "Compose Mail..."},
    {0, ID_SEARCH_INTERNET, "on Internet..."},
    {0, ID_SEARCH_DICTIONARY, "in Dictionary..."},
    {0, ID_SEARCH_ENCYCLOPEDIA, "in Encyclopedia..."},
    {MF_END, ID_RATE_SITE, "Wardlyne..."},
};

// The FTP window's menu, pop-up menu and accelerators.
const MENUITEMDEF kFtpMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FTP_CONNECT, "&Connect...\tCtrl+C"},
    {0, ID_FTP_DISCONNECT, "&Disconnect"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FTP_COPY, "C&opy...\tF8"},
    {0, ID_FTP_DELETE, "De&lete...\tDel"},
    {0, ID_FTP_RENAME, "&Rename..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "D&irectory"},
    {0, ID_FTP_CHANGE_DIR, "&Change..."},
    {0, ID_FTP_CREATE_DIR, "C&reate..."},
    {MF_END, ID_FTP_REMOVE_DIR, "Re&move"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FTP_SELECT_DRIVE, "Select Dri&ve..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_FTP_CLOSE, "Clo&se"},
    {MF_POPUP, 0, "&View"},
    {0, ID_FTP_SORT_NAME, "Sort By &Name"},
    {0, ID_FTP_SORT_EXTENSION, "Sort By &Extension"},
    {0, ID_FTP_SORT_DATE, "Sort By &Date"},
    {0, ID_FTP_SORT_SIZE, "Sort By &Size"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_FTP_REFRESH, "&Refresh"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// Connect has an id of its own here, ID_FTP_CONNECT_POPUP, while the menu bar and Ctrl+C send
// ID_FTP_CONNECT, so a handler can tell the two apart. Directory and Search are nested drop-downs
// without MF_END, because rows of the outer level follow each of them.
const MENUITEMDEF kFtpPopup[] = {
    {MF_POPUP | MF_END, 0, "FTP Popup Menu"},
    {0, ID_FTP_CONNECT_POPUP, "Connect..."},
    {0, ID_FTP_DISCONNECT, "Disconnect"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FTP_COPY, "Copy"},
    {0, ID_FTP_DELETE, "Delete"},
    {0, ID_FTP_RENAME, "Rename"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Directory"},
    {0, ID_FTP_CHANGE_DIR, "Change..."},
    {0, ID_FTP_CREATE_DIR, "Create..."},
    {MF_END, ID_FTP_REMOVE_DIR, "&Remove"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_OPEN_BROWSER, "Open Browser..."},
    {0, ID_COMPOSE_MAIL, "Compose Mail..."},
    {MF_POPUP, 0, "Search"},
    {0, ID_SEARCH_INTERNET, "On &Internet..."},
    {0, ID_SEARCH_DICTIONARY, "In &Dictionary..."},
    {MF_END, ID_SEARCH_ENCYCLOPEDIA, "In &Encyclopedia..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_RATE_SITE, "&Wardlyne..."},
};

// Keys differ by window: here Ctrl+C connects and F8 copies, while in the main frame Ctrl+C is
// ID_EDIT_COPY. Alt+X closes the window, though the menu names no key for it.
const ACCEL kFtpAccel[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_FTP_CONNECT},
    {FVIRTKEY, 0x77 /* F8 */, ID_FTP_COPY},
    {FVIRTKEY, 0x2E /* Del */, ID_FTP_DELETE},
    {FVIRTKEY | FALT, 'X', ID_FTP_CLOSE},
};

// The news window's menu, context menus and accelerators.
const MENUITEMDEF kNewsMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_NEW, "&New Monitor"},
    {0, ID_FILE_OPEN, "&Open Monitor..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_NEWS_ADD_SOURCE, "Add News &Source..."},
    {0, ID_NEWS_DELETE_SOURCE, "&Delete News Source...\tDel"},
    {0, ID_NEWS_PROPERTIES, "&Properties...\tAlt+Enter"},
    {0, ID_NEWS_MONITOR_PROPERTIES, "Monitor &Properties..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_FILE_CLOSE, "&Close"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_CUT, "Cu&t"},
    {0, ID_EDIT_COPY, "&Copy"},
    {0, ID_EDIT_PASTE, "&Paste"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_NEWS_PREFERENCES, "P&references..."},
    {MF_POPUP, 0, "&View"},
    {0, ID_NEWS_EXPAND, "&Expand\t+"},
    {0, ID_NEWS_COLLAPSE, "&Collapse\t-"},
    {0, ID_NEWS_EXPAND_ALL, "E&xpand all"},
    {MF_END, ID_NEWS_COLLAPSE_ALL, "C&ollapse all"},
    {MF_POPUP, 0, "&Articles"},
    {0, ID_NEWS_UPDATE_NOW, "&Update Now\tEnter"},
    {0, ID_STOP_RETRIEVING, "&Stop Retrieving"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_NEWS_MARK_READ, "Mark as &Read"},
    {0, ID_NEWS_MARK_UNREAD, "Mark as &Unread"},
    {0, ID_NEWS_VIEW_AS_ONE, "View group as one article..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_NEWS_COMPOSE, "&Compose...\tCtrl+N"},
    {0, ID_NEWS_REPLY_POSTING, "P&ublic Posting Reply..."},
    {MF_END, ID_NEWS_REPLY_MAIL, "P&rivate E-mail Reply..."},
    {MF_POPUP, 0, "&Search"},
    {0, ID_EDIT_FIND, "for &Subjects...\tCtrl+F"},
    {0, ID_SEARCH_INTERNET, "on &Internet...\tCtrl+I"},
    {0, ID_SEARCH_ENCYCLOPEDIA, "in &Encyclopedia...\tCtrl+E"},
    {MF_END, ID_SEARCH_DICTIONARY, "in &Dictionary...\tCtrl+D"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "Help &Topics"},
};

// Six closing rows shared by the news pop-ups below. The last carries MF_END, so the macro must
// come last in a table: a row after it would fall outside the drop-down. It ends without a comma,
// which the table using it adds.
#define NEWS_POPUP_SEARCH                                   \
    {MF_SEPARATOR, 0, nullptr}, {0, ID_OPEN_BROWSER, "&Open Browser..."}, \
        {0, ID_COMPOSE_MAIL, "Compose &Mail..."}, {0, ID_SEARCH_INTERNET, "on &Internet..."}, \
        {0, ID_SEARCH_DICTIONARY, "in &Dictionary..."}, {MF_END, ID_SEARCH_ENCYCLOPEDIA, "in &Encyclopedia..."}

// One caption row, 6 of its own and 6 from the macro make 13. Of the six news pop-ups this is the
// one with Properties. Its Delete sends ID_NEWS_DELETE, while the Del key and the File menu send
// ID_NEWS_DELETE_SOURCE, so the two commands need handling apart.
const MENUITEMDEF kNewsPopupNone[] = {
    {MF_POPUP | MF_END, 0, "News"},
    {0, ID_NEWS_DELETE, "&Delete"},
    {0, ID_NEWS_EXPAND, "&Expand"},
    {0, ID_NEWS_COLLAPSE, "&Collapse"},
    {0, ID_NEWS_UPDATE_NOW, "&Update Now"},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    {0, ID_NEWS_PROPERTIES, "&Properties..."},
    NEWS_POPUP_SEARCH,
};
// The rows of kNewsPopupNone without Properties: 1 + 5 + 6 = 12.
const MENUITEMDEF kNewsPopupSources[] = {
    {MF_POPUP | MF_END, 0, "News Sources"},
    {0, ID_NEWS_DELETE, "&Delete"},
    {0, ID_NEWS_EXPAND, "&Expand"},
    {0, ID_NEWS_COLLAPSE, "&Collapse"},
    {0, ID_NEWS_UPDATE_NOW, "&Update Now"},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    NEWS_POPUP_SEARCH,
};
// Retrieve Body sends ID_NEWS_UPDATE_NOW, the same command that reads Update Now in other menus,
// so its handler cannot tell from the id which caption was chosen. Of the news pop-ups, this one
// alone offers the two replies.
const MENUITEMDEF kNewsPopupArticles[] = {
    {MF_POPUP | MF_END, 0, "News Articles"},
    {0, ID_NEWS_DELETE, "&Delete"},
    {0, ID_NEWS_EXPAND, "&Expand"},
    {0, ID_NEWS_COLLAPSE, "&Collapse"},
    {0, ID_NEWS_UPDATE_NOW, "Retrieve &Body"},
    {0, ID_NEWS_VIEW_AS_ONE, "&View group as one article..."},
    {0, ID_NEWS_REPLY_POSTING, "P&ublic Posting Reply..."},
    {0, ID_NEWS_REPLY_MAIL, "P&rivate E-mail Reply..."},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    NEWS_POPUP_SEARCH,
};
// There is no Update Now here. View group as one article shares its id with kNewsPopupArticles and
// the Articles menu.
const MENUITEMDEF kNewsPopupGroups[] = {
    {MF_POPUP | MF_END, 0, "News Groups"},
    {0, ID_NEWS_DELETE, "&Delete"},
    {0, ID_NEWS_EXPAND, "&Expand"},
    {0, ID_NEWS_COLLAPSE, "&Collapse"},
    {0, ID_NEWS_VIEW_AS_ONE, "&View group as one article..."},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    NEWS_POPUP_SEARCH,
};
// Keeps to the four commands that the none, sources, articles and groups pop-ups have in common:
// Delete, Expand, Collapse and Compose New Article.
const MENUITEMDEF kNewsPopupMixed[] = {
    {MF_POPUP | MF_END, 0, "News Items"},
    {0, ID_NEWS_DELETE, "&Delete"},
    {0, ID_NEWS_EXPAND, "&Expand"},
    {0, ID_NEWS_COLLAPSE, "&Collapse"},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    NEWS_POPUP_SEARCH,
};
// Has one command of its own before the macro, so 8 rows in all; Delete, Expand and Collapse are
// left out.
const MENUITEMDEF kNewsPopupMail[] = {
    {MF_POPUP | MF_END, 0, "Mail Messages"},
    {0, ID_NEWS_COMPOSE, "Compose &New Article..."},
    NEWS_POPUP_SEARCH,
};
#undef NEWS_POPUP_SEARCH

// Enter has two rows told apart by Alt: alone it updates, with Alt it shows the properties.
// Accelerators are translated before the key reaches the focused control, so Del and Enter act on
// the window's commands first. The + and - shown in the View menu are not accelerators.
const ACCEL kNewsAccel[] = {
    {FVIRTKEY, 0x2E /* Del */, ID_NEWS_DELETE_SOURCE},
    {FVIRTKEY, 0x0D /* Enter */, ID_NEWS_UPDATE_NOW},
    {FVIRTKEY | FALT, 0x0D /* Enter */, ID_NEWS_PROPERTIES},
    {FVIRTKEY | FCONTROL, 'N', ID_NEWS_COMPOSE},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},
    {FVIRTKEY | FCONTROL, 'I', ID_SEARCH_INTERNET},
    {FVIRTKEY | FCONTROL, 'E', ID_SEARCH_ENCYCLOPEDIA},
    {FVIRTKEY | FCONTROL, 'D', ID_SEARCH_DICTIONARY},
};

// The editing rows send ID_XEDIT ids and not the ID_EDIT ones of the frame menus, so they can be
// handled apart from them. Open Browser and the Internet search have such ids too, while Compose
// Mail and the other two searches send the common commands. Search is the last row of the pop-up
// and itself a drop-down, so it carries both flags: the Encyclopedia row's MF_END closes Search,
// and Search's own closes the pop-up.
const MENUITEMDEF kXEditPopup[] = {
    {MF_POPUP | MF_END, 0, "XEdit Popup"},
    {0, ID_XEDIT_UNDO, "&Undo"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_XEDIT_CUT, "Cu&t"},
    {0, ID_XEDIT_COPY, "&Copy"},
    {0, ID_XEDIT_PASTE, "&Paste"},
    {0, ID_XEDIT_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_XEDIT_SELECTALL, "&Select All"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_XEDIT_SPELLCHECK, "Spell Chec&k..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_XEDIT_OPEN_BROWSER, "&Open Browser..."},
    {0, ID_COMPOSE_MAIL, "Compose Mail..."},
    {MF_POPUP | MF_END, 0, "Search"},
    {0, ID_XEDIT_SEARCH_INTERNET, "on Internet..."},
    {0, ID_SEARCH_DICTIONARY, "in Dictionary..."},
    {MF_END, ID_SEARCH_ENCYCLOPEDIA, "in Encyclopedia..."},
};

// While this table is in force these keys are taken before the terminal window sees them as
// typing, so Ctrl+C means copy and does not arrive there as a control character.
const ACCEL kTelnetAccel[] = {
    {FVIRTKEY | FCONTROL, 'A', ID_TELNET_SELECTALL},
    {FVIRTKEY | FCONTROL, 'C', ID_TELNET_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_TELNET_PASTE},
};

// The address book window's keys, as its menu shows them; Alt+I and Alt+G
// are the page's hidden "&I" and "&G" buttons.
const ACCEL kAddrBookAccel[] = {
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY, 0x2E /* Del */, ID_AB_DELETE},
    {FVIRTKEY | FALT, 0x73 /* F4 */, ID_AB_CLOSE},
    {FVIRTKEY | FALT, 'I', ID_AB_NEW_INDIVIDUAL},
    {FVIRTKEY | FALT, 'G', ID_AB_NEW_GROUP},
};

// The address book window's menu and tool bar.
const MENUITEMDEF kAddrBookMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_AB_CLOSE, "&Close\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {0, ID_EDIT_UNDO, "&Undo"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_EDIT_CUT, "Cu&t"},
    {0, ID_EDIT_COPY, "&Copy"},
    {0, ID_EDIT_PASTE, "&Paste"},
    {MF_END, ID_AB_DELETE, "&Delete\tDel"},
    {MF_POPUP, 0, "E&ntry"},
    {0, ID_AB_NEW_INDIVIDUAL, "New &Individual...\tAlt+I"},
    {0, ID_AB_NEW_GROUP, "New &Group...\tAlt+G"},
    {0, ID_AB_PROPERTIES, "P&roperties..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_AB_PREVIOUS, "Pre&vious Entry"},
    {MF_END, ID_AB_NEXT, "Ne&xt Entry"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_HELP_TOPICS, "&Help Topics"},
};

// Zorder opens a nested drop-down of ten rows, 0 to 90 in steps of 10, each with its own id. The
// row for 90 carries MF_END and so returns to the Sprite level. Zorder itself must not carry it,
// as Properties, Save and Delete still follow. A new step after 90 would have to take over the
// MF_END.
const MENUITEMDEF kSpriteMenu[] = {
    {MF_POPUP | MF_END, 0, "&Sprite"},
    {MF_POPUP, 0, "&Zorder"},
    {0, ID_SPRITE_Z0, "0"},
    {0, ID_SPRITE_Z10, "10"},
    {0, ID_SPRITE_Z20, "20"},
    {0, ID_SPRITE_Z30, "30"},
    {0, ID_SPRITE_Z40, "40"},
    {0, ID_SPRITE_Z50, "50"},
    {0, ID_SPRITE_Z60, "60"},
    {0, ID_SPRITE_Z70, "70"},
    {0, ID_SPRITE_Z80, "80"},
    {MF_END, ID_SPRITE_Z90, "90"},
    {0, ID_SPRITE_PROPERTIES, "Properties..."},
    {0, ID_SPRITE_SAVE, "&Save Sprite..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_SPRITE_DELETE, "&Delete"},
};

// The browser view's menus: the page, an image, a link, a marked word.
const MENUITEMDEF kHtmlDocumentPopup[] = {
    {MF_POPUP | MF_END, 0, "HTML Document Popup"},
    {0, ID_HTML_COPY, "&Copy"},
    {0, ID_EDIT_SELECT_ALL, "Select &All"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_HTML_PAGE_TO_LIBRARY, "To &Library..."},
    {0, ID_RATE_SITE, "To &Wardlyne..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_HTML_COMPOSE_DOCUMENT, "&Compose Mail..."},
};
// Copy has an id of its own here, ID_HTML_IMAGE_COPY; the other three browser pop-ups send
// ID_HTML_COPY.
const MENUITEMDEF kHtmlImagePopup[] = {
    {MF_POPUP | MF_END, 0, "Image Popup"},
    {0, ID_HTML_IMAGE_COPY, "&Copy"},
    {0, ID_HTML_IMAGE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_HTML_RATE_IMAGE, "&Wardlyne..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_HTML_COMPOSE_IMAGE, "Compose &Mail..."},
};
// Adding to the library, rating and mailing have link ids here, apart from those of the page's
// pop-up, so a handler can act on the link and not on the page that shows it.
const MENUITEMDEF kHtmlLinkPopup[] = {
    {MF_POPUP | MF_END, 0, "Link Popup"},
    {0, ID_HTML_COPY, "&Copy"},
    {0, ID_HTML_LINK_TO_LIBRARY, "A&dd to Library..."},
    {0, ID_HTML_BROWSE_LINK, "&Browse Link..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_HTML_RATE_LINK, "&Wardlyne..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_HTML_COMPOSE_LINK, "Compose &Mail..."},
};
// The three searches are the same commands as in the browser's Search menu. A menu passes only an
// id, so their handler has to fetch the marked words itself. Composing has a separate id in each
// of the four pop-ups, which tells the handler what the mail is about.
const MENUITEMDEF kHtmlMarkedPopup[] = {
    {MF_POPUP | MF_END, 0, "Marked Text Popup"},
    {0, ID_HTML_COPY, "&Copy"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_SEARCH_INTERNET, "Search on &Internet..."},
    {0, ID_SEARCH_DICTIONARY, "Search in Di&ctionary..."},
    {0, ID_SEARCH_ENCYCLOPEDIA, "Search in &Encyclopedia..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_HTML_COMPOSE_MARKED, "Compose &Mail..."},
};

// Eleven entries, of which four are separators. In a tool bar resource the pictures go to the
// buttons in order and a separator takes none, so ID_AB_DELETE is the eleventh entry but the
// seventh picture. Moving a button therefore means moving its picture too.
const UINT kAddrBookToolBar[] = {ID_FILE_SAVE,     ID_SEPARATOR,   ID_AB_NEW_INDIVIDUAL, ID_AB_NEW_GROUP,
                                 ID_SEPARATOR,     ID_AB_PROPERTIES, ID_SEPARATOR,       ID_AB_PREVIOUS,
                                 ID_AB_NEXT,       ID_SEPARATOR,   ID_AB_DELETE};

// Nine buttons and two separators, with pictures counted in the same way: ID_SCENE_BACKGROUND is
// the fifth entry but the fourth picture. ID_SCENE_TOOL_A can also be reached by Alt+T, through
// kMainAccel.
const UINT kMainToolBar[] = {ID_FILE_NEW,         ID_FILE_OPEN,        ID_FILE_SAVE,        ID_SEPARATOR,
                             ID_SCENE_BACKGROUND, ID_SCENE_ADD_SPRITE, ID_SCENE_TOOL_A,     ID_SEPARATOR,
                             ID_SCENE_PROPERTIES, ID_SCENE_TOOL_B,     ID_RELEASE_NOTES};
}

// Has to run before a frame or pop-up is loaded by one of these ids. Each table goes in with a
// count taken from the array itself, so a new row needs no change here, but a new table needs a
// call of its own. The tables have static storage and stay valid for the whole run.
void RegisterVelnaroMenus()
{
    RegisterMenuResource(IDR_SCENE, kMainMenu, int(std::size(kMainMenu)));
    // The four scene menus take consecutive ids, so one can be reached by adding an index, from 0
    // for the desk to 3 for the treasure map. Swapping two of these calls' ids would give a scene
    // the wrong menu.
    RegisterMenuResource(IDR_SCENEMENU_FIRST, kDeskMenu, int(std::size(kDeskMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 1, kLibraryMenu, int(std::size(kLibraryMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 2, kNewsroomMenu, int(std::size(kNewsroomMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 3, kMapMenu, int(std::size(kMapMenu)));
    RegisterMenuResource(IDR_BOOK_POPUP, kBookPopup, int(std::size(kBookPopup)));
    RegisterMenuResource(IDR_MONITOR_POPUP, kMonitorPopup, int(std::size(kMonitorPopup)));
    RegisterMenuResource(IDR_CLOCK_POPUP, kClockPopup, int(std::size(kClockPopup)));
    RegisterMenuResource(IDR_SPRITE_MENU, kSpriteMenu, int(std::size(kSpriteMenu)));
    // The keys and the tool bar go in under the menu's id. Resources of different kinds do not
    // clash, and a frame can load its whole set by IDR_SCENE.
    RegisterAcceleratorResource(IDR_SCENE, kMainAccel, int(std::size(kMainAccel)));
    RegisterToolBarResource(IDR_SCENE, kMainToolBar, int(std::size(kMainToolBar)));
    RegisterMenuResource(IDR_BROWSER, kBrowserMenu, int(std::size(kBrowserMenu)));
    RegisterAcceleratorResource(IDR_BROWSER, kBrowserAccel, int(std::size(kBrowserAccel)));
    RegisterMenuResource(IDR_TELNET, kTelnetMenu, int(std::size(kTelnetMenu)));
    RegisterMenuResource(IDR_TELNET_POPUP, kTelnetPopup, int(std::size(kTelnetPopup)));
    RegisterMenuResource(IDR_FTP, kFtpMenu, int(std::size(kFtpMenu)));
    RegisterMenuResource(IDR_FTP_POPUP, kFtpPopup, int(std::size(kFtpPopup)));
    RegisterAcceleratorResource(IDR_FTP, kFtpAccel, int(std::size(kFtpAccel)));
    RegisterMenuResource(IDR_NEWS, kNewsMenu, int(std::size(kNewsMenu)));
    RegisterAcceleratorResource(IDR_NEWS, kNewsAccel, int(std::size(kNewsAccel)));
    // The six news pop-ups differ in the commands they offer, so the caller has to pick the id
    // that fits the items selected.
    RegisterMenuResource(IDR_NEWS_POPUP_NONE, kNewsPopupNone, int(std::size(kNewsPopupNone)));
    RegisterMenuResource(IDR_NEWS_POPUP_SOURCES, kNewsPopupSources, int(std::size(kNewsPopupSources)));
    RegisterMenuResource(IDR_NEWS_POPUP_ARTICLES, kNewsPopupArticles, int(std::size(kNewsPopupArticles)));
    RegisterMenuResource(IDR_NEWS_POPUP_GROUPS, kNewsPopupGroups, int(std::size(kNewsPopupGroups)));
    RegisterMenuResource(IDR_NEWS_POPUP_MIXED, kNewsPopupMixed, int(std::size(kNewsPopupMixed)));
    RegisterMenuResource(IDR_NEWS_POPUP_MAIL, kNewsPopupMail, int(std::size(kNewsPopupMail)));
    RegisterMenuResource(IDR_XEDIT_POPUP, kXEditPopup, int(std::size(kXEditPopup)));
    // Pairs with the menu registered above under IDR_TELNET. Under another id, the Ctrl+C, Ctrl+V
    // and Ctrl+A in its Edit menu would be mere text.
    RegisterAcceleratorResource(IDR_TELNET, kTelnetAccel, int(std::size(kTelnetAccel)));
    RegisterMenuResource(IDR_ADDRBOOK, kAddrBookMenu, int(std::size(kAddrBookMenu)));
    RegisterToolBarResource(IDR_ADDRBOOK, kAddrBookToolBar, int(std::size(kAddrBookToolBar)));
    RegisterAcceleratorResource(IDR_ADDRBOOK, kAddrBookAccel, int(std::size(kAddrBookAccel)));
    RegisterMenuResource(IDR_HTML_DOCUMENT_POPUP, kHtmlDocumentPopup, int(std::size(kHtmlDocumentPopup)));
    RegisterMenuResource(IDR_HTML_IMAGE_POPUP, kHtmlImagePopup, int(std::size(kHtmlImagePopup)));
    RegisterMenuResource(IDR_HTML_LINK_POPUP, kHtmlLinkPopup, int(std::size(kHtmlLinkPopup)));
    RegisterMenuResource(IDR_HTML_MARKED_POPUP, kHtmlMarkedPopup, int(std::size(kHtmlMarkedPopup)));
    // Both cursors are aliases: the program's own id is bound to a ready-made cursor, so choosing
    // another one needs a change only here.
    RegisterCursorResource(IDC_HTML_LINK_CURSOR, IDC_HAND);
    RegisterCursorResource(IDC_FTP_DRAG_CURSOR, IDC_DRAGCOPY);
}
