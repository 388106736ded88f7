// Command ids of the program's own menus, accelerators, tool bar and scene
// items: the resource tables (menus.cpp, the prompts in strings.cpp) and the
// message maps use the same names. The class library's standard commands
// (ID_FILE_NEW, ID_APP_EXIT ...) are in platform/ui/afxres.h.
#pragma once
#include "platform/base/wintypes.h"

// The tool windows and the scene items' commands (29100..29158).
enum : UINT {
    ID_SCENE_ITEM_FIRST = 29100,
    ID_DESK_MAIL = 29100,
    ID_DESK_ADDRESS_BOOK = 29101,
    ID_DESK_FTP = 29102,
    ID_DESK_TELNET = 29103,
    ID_DESK_BROWSER = 29104,
    ID_ITEM_JAZZ_RADIO = 29105,
    ID_TIP_OF_THE_DAY = 29106,
    ID_ITEM_CLOCK_SETTINGS = 29107,
    ID_CONNECT = 29109,
    ID_SEARCH_INTERNET = 29110,
    ID_ITEM_LIBRARY_OVERVIEW = 29111,
    ID_ITEM_ATLAS = 29113,
    ID_ITEM_NEXT_BOOKCASE = 29114,
    ID_LIBRARY_REBUILD = 29115,  // also the library's "previous bookcase" item
    ID_LIBRARY_SETUP = 29116,
    ID_SEARCH_NEWS = 29117,
    ID_FIND_NEWSGROUP = 29118,
    ID_CLOCK_FIRST = 29119,  // set up clock n: ID_CLOCK_FIRST + n
    ID_CLOCK_LAST = 29126,
    ID_ITEM_WEATHER = 29127,
    ID_ITEM_NEW_PLACES = 29128,
    ID_ITEM_SPECIAL_REPORT = 29129,
    ID_SCENE_FIRST = 29130,  // show scene n: ID_SCENE_FIRST + n
    ID_SCENE_DESK = 29130,
    ID_SCENE_LIBRARY = 29131,
    ID_SCENE_NEWSROOM = 29132,
    ID_SCENE_TREASURE_MAP = 29133,
    ID_SCENE_LAST = 29145,
    ID_NEWS_MONITOR_FIRST = 29146,  // open news monitor n (from 1): ID_NEWS_MONITOR_FIRST + n - 1
    ID_NEWS_MONITOR_LAST = 29153,
    ID_ITEM_TAKEOFF = 29154,
    ID_ITEM_ACTIVITIES = 29155,
    ID_ITEM_ACCESSORIES = 29156,
    ID_ITEM_FREE_STUFF = 29157,
    ID_SCENE_ITEM_LAST = 29158,
};

// The scene editor's tool bar and the edit mode.
enum : UINT {
    ID_SCENE_BACKGROUND = 32771,
    ID_SCENE_ADD_SPRITE = 32773,
    ID_SCENE_PROPERTIES = 32774,
    // On the editing tool bar (and Alt+T) without a handler anywhere: they
    // stay disabled.
    ID_SCENE_TOOL_A = 32776,
    ID_SCENE_TOOL_B = 32786,
    ID_EDIT_MODE = 32787,
    ID_SCENE_NOTHING = 32788,  // the document takes it and does nothing
};

// The scene editor's sprite menu (menu 108): the depths 0 to 90, properties,
// saving the sprite alone, deleting it.
enum : UINT {
    ID_SPRITE_Z0 = 32772,
    ID_SPRITE_Z20 = 32775,
    ID_SPRITE_Z40 = 32777,
    ID_SPRITE_Z60 = 32778,
    ID_SPRITE_Z80 = 32779,
    ID_SPRITE_Z10 = 32780,
    ID_SPRITE_Z30 = 32781,
    ID_SPRITE_Z50 = 32782,
    ID_SPRITE_Z70 = 32783,
    ID_SPRITE_Z90 = 32784,
    ID_SPRITE_DELETE = 32785,
    ID_SPRITE_PROPERTIES = 32820,
    ID_SPRITE_SAVE = 32821,
};

// The main menu and the Treasure Map's menu.
enum : UINT {
    ID_PREFERENCES = 32789,
    ID_RELEASE_NOTES = 33202,
    ID_HELP_TOPICS = 33240,
    ID_SEARCH_ENCYCLOPEDIA = 33281,
    ID_SEARCH_DICTIONARY = 33282,
    ID_PROBLEM_REPORT = 33334,
    ID_LOGIN_DIFFERENT_USER = 33338,
    ID_NEWS_SERVERS = 33351,
    ID_NEWS_ADD_WEB_SOURCE = 33344,
    ID_NEWS_ADD_GROUP_SOURCE = 33345,
    ID_SETUP_INTERESTS = 33448,
    ID_SETUP_PROVIDERS = 33450,
    ID_SETUP_USERS = 33451,
    ID_MAP_ACCESSORIES = 33452,
    ID_MAP_ACTIVITIES = 33453,
    ID_MAP_FREE_STUFF = 33454,
    ID_MAP_TAKEOFF = 33455,
    ID_SETUP_CONTENT_FILTER = 33458,
    ID_STOP_RETRIEVING = 33484,
    ID_TAKE_TOUR = 33486,
    ID_SETUP_WIZARD = 33546,
};

// The right-click menus of the scene's books, news monitors and clocks.
enum : UINT {
    ID_ITEM_PROPERTIES = 33522,
    ID_BOOK_OPEN_BROWSER = 33523,
    ID_BOOK_REMOVE = 33524,
    ID_MONITOR_OPEN = 33525,
};

// The Telnet window's menu and the terminal's pop-up menu.
enum : UINT {
    ID_TELNET_CONNECT = 32803,
    ID_TELNET_DISCONNECT = 33388,
    ID_TELNET_CLOSE = 33389,
    ID_TELNET_COPY = 33391,
    ID_TELNET_PASTE = 33392,
    ID_TELNET_SELECTALL = 33393,
    ID_TELNET_PREFERENCES = 33394,
};

// The FTP window's menu and its pop-up menu.
enum : UINT {
    ID_FTP_CONNECT = 32794,
    ID_FTP_DISCONNECT = 32795,
    ID_FTP_CREATE_DIR = 32796,
    ID_FTP_REMOVE_DIR = 32797,
    ID_FTP_SORT_DATE = 32798,
    ID_FTP_CONNECT_POPUP = 32800,
    ID_FTP_COPY = 33352,
    ID_FTP_DELETE = 33353,
    ID_FTP_RENAME = 33354,
    ID_FTP_SELECT_DRIVE = 33360,
    ID_FTP_SORT_NAME = 33368,
    ID_FTP_SORT_SIZE = 33369,
    ID_FTP_REFRESH = 33376,
    ID_FTP_CLOSE = 33378,
    ID_FTP_CHANGE_DIR = 33419,
    ID_FTP_SORT_EXTENSION = 33423,
};

// The mail window's menu (221), accelerators and message list pop-up
// (29168); Delete is the address book's id, Compose the shared one.
enum : UINT {
    ID_MAIL_RATE_SENDER = 3,
    ID_MAIL_PREFERENCES = 32793,
    ID_MAIL_FORWARD = 33296,
    ID_MAIL_REPLY_ALL = 33307,
    ID_MAIL_MOVE = 33314,
    ID_MAIL_COPY = 33315,
    ID_MAIL_NEW_FOLDER = 33317,
    ID_MAIL_MARK_READ = 33320,
    ID_MAIL_MARK_UNREAD = 33321,
    ID_MAIL_ADDRESS_BOOK = 33323,
    ID_MAIL_REPLY = 33325,
    ID_MAIL_SEND_RECEIVE = 33328,
    ID_MAIL_FIND = 33329,
    ID_MAIL_ROUTE = 33414,
    ID_MAIL_VIEW = 33424,
    ID_MAIL_SAVE_AS = 33432,
    ID_MAIL_SEND = 33471,
    ID_MAIL_RELOAD_BACKUP = 33528,
    ID_MAIL_QUICK_READ = 33538,
    ID_MAIL_SAVE_ATTACHMENTS = 33539,
    ID_MAIL_NOTHING = 406,  // Ctrl+Alt+Shift+F
};

// Commands shared by the tool windows' pop-up menus.
enum : UINT {
    ID_SENDER_ADDRESSES = 33231,  // the mail window's address-book and routing operation on the sender
    ID_COMPOSE_MAIL = 33324,
    ID_RATE_SITE = 33459,
    ID_OPEN_BROWSER = 33493,
};

// The address book window's menu and tool bar (Save is ID_FILE_SAVE, the
// edit commands the class library's).
enum : UINT {
    ID_AB_UNUSED_1 = 33232,  // on the menu without an effect, as are 33233 and 33248
    ID_AB_UNUSED_2 = 33233,
    ID_AB_PROPERTIES = 33238,
    ID_AB_DELETE = 33239,
    ID_SHARED_MENU_FIRST = 33244,  // 33244..33247: items of the shared menus without an owner
    ID_SHARED_MENU_LAST = 33247,
    ID_AB_UNUSED_3 = 33248,
    ID_AB_NEXT = 33249,
    ID_AB_PREVIOUS = 33251,
    ID_AB_CLOSE = 33252,
    ID_AB_NEW_INDIVIDUAL = 33332,
    ID_AB_NEW_GROUP = 33333,
};

// The extended edit control's menu (menu 383); the searches share the main
// frame's dictionary and encyclopedia commands.
enum : UINT {
    ID_XEDIT_UNDO = 33464,
    ID_XEDIT_CUT = 33465,
    ID_XEDIT_COPY = 33466,
    ID_XEDIT_PASTE = 33467,
    ID_XEDIT_SELECTALL = 33468,
    ID_XEDIT_DELETE = 33469,
    ID_XEDIT_OPEN_BROWSER = 33470,
    ID_XEDIT_SEARCH_INTERNET = 33435,
    ID_XEDIT_SPELLCHECK = 33530,
};

// The browser view's pop-up menus (the edit commands are the class
// library's; the rest of each menu is the browser frame's).
enum : UINT {
    ID_HTML_COPY = 33437,
    ID_HTML_IMAGE_COPY = 33441,
    ID_HTML_IMAGE_SAVE_AS = 33442,
    ID_HTML_LINK_TO_LIBRARY = 33444,
    ID_HTML_RATE_LINK = 33445,
    ID_HTML_RATE_IMAGE = 33446,
    ID_HTML_BROWSE_LINK = 33513,
    ID_HTML_UNUSED_1 = 33515,  // accepted and ignored, as is 33335
    ID_HTML_UNUSED_2 = 33335,
    ID_HTML_PAGE_TO_LIBRARY = 33276,
    ID_HTML_COMPOSE_DOCUMENT = 33504,
    ID_HTML_SEARCH_DOCUMENT_FIRST = 33505,  // 33505..33507 internet, dictionary, encyclopedia
    ID_HTML_SELECT_ALL_IMAGE = 33508,
    ID_HTML_COMPOSE_IMAGE = 33509,
    ID_HTML_SEARCH_IMAGE_FIRST = 33510,
    ID_HTML_SELECT_ALL_LINK = 33514,
    ID_HTML_COMPOSE_LINK = 33516,
    ID_HTML_SEARCH_LINK_FIRST = 33517,
    ID_HTML_COMPOSE_MARKED = 33520,
    ID_HTML_SEARCH_MARKED = 33521,
};

// The browser window's menu and tool bar (Open, Print, Print
// Preview, Copy and Save As are the class library's).
enum : UINT {
    ID_BROWSE_NEXT = 33200,
    ID_BROWSE_PREVIOUS = 33201,
    ID_BROWSE_SELECT_ALL = 33204,
    ID_BROWSE_VIEW_SOURCE = 33212,
    ID_BROWSE_ADD_TO_LIBRARY = 33213,
    ID_BROWSE_HOME = 33218,
    ID_BROWSE_RELOAD = 33220,
    ID_BROWSE_HISTORY = 33222,
    ID_BROWSE_STOP = 33224,
    ID_BROWSE_ADD_TO_HOTLIST = 33225,
    ID_BROWSE_REFRESH = 33234,
    ID_BROWSE_IGNORED = 33258,  // taken and ignored
    ID_BROWSE_FIND = 33265,
    ID_BROWSE_SAVE_TO_FILE = 33275,
    ID_BROWSE_CLOSE = 33287,
    ID_BROWSE_OPEN_INTERNET = 33299,
    ID_BROWSE_TO_NEWS_MONITOR = 33337,
    ID_BROWSE_ERROR_BOX = 33424,  // posted by the retrieval with the frame's error text
    ID_BROWSE_PREFERENCES = 33425,
    ID_BROWSE_ADDRESS_BOX = 15000,  // the tool bar's place of the address box
    ID_BROWSE_ANIMATION = 15002,
};

// The tool frames' progress pane in the status bar (its string sets the width).
enum : UINT {
    ID_INDICATOR_PROGRESS = 29172,
};

// The message windows' menus, accelerators and tool bars (the edit, print
// and about commands are the class library's).
enum : UINT {
    ID_MSG_FEATURES = 498,
    ID_MSG_PREFERENCES = 32793,
    ID_MSG_SELECT_PART = 33204,
    ID_MSG_DELETE = 33294,
    ID_MSG_SAVE_ATTACHMENTS = 33295,
    ID_MSG_FORWARD = 33296,
    ID_MSG_REPLY = 33297,
    ID_MSG_OPEN = 33298,
    ID_MSG_REPLY_ALL = 33307,
    ID_MSG_NEW = 33309,
    ID_MSG_SAVE_TO_FOLDER = 33310,
    ID_MSG_PREVIOUS = 33311,
    ID_MSG_NEXT = 33312,
    ID_MSG_ADD_ATTACHMENTS = 33313,
    ID_MSG_PREVIOUS_REPLY = 33319,
    ID_MSG_NEXT_REPLY = 33322,
    ID_MSG_ADDRESS_BOOK = 33323,
    ID_MSG_SEND = 33330,
    ID_MSG_SPELL_CHECK = 33416,
    ID_MSG_SAVE_AS = 33432,
    ID_MSG_SAVE_SELECTED_PART = 33537,
    ID_MSG_SEND_TO_DRAFT = 33434,
    ID_MSG_PUBLIC_REPLY = 33476,
    ID_MSG_SEND_MAIL = 57612,
    ID_MSG_CLOSE = 33252,
    // Frame commands of every message window.
    ID_MSG_ABOUT = 33258,
    ID_MSG_TO_FILE = 33275,
    ID_MSG_TO_LIBRARY = 33276,
    ID_MSG_TO_NEWS_MONITOR = 33337,
    ID_MSG_COPY_SELECTION = 33437,
    ID_MSG_PANE_COMMAND = 33441,
    ID_MSG_SAVE_ATTACHMENTS_POPUP = 33442,
    ID_MSG_RATE = 33446,
    ID_MSG_COMPOSE_MAIL = 33504,
    ID_MSG_SEARCH_INTERNET_POPUP = 33505,
    ID_MSG_DICTIONARY_POPUP = 33506,
    ID_MSG_ENCYCLOPEDIA_POPUP = 33507,
    ID_MSG_SELECT_ALL_POPUP = 33508,
    ID_MSG_COMPOSE_MAIL_IMAGE = 33509,
    ID_MSG_SEARCH_INTERNET_TEXT = 33510,
    ID_MSG_DICTIONARY_TEXT = 33511,
    ID_MSG_ENCYCLOPEDIA_TEXT = 33512,
    ID_MSG_COMPOSE_MAIL_LINK = 33516,
    ID_MSG_COMPOSE_MAIL_TEXT = 33520,
    ID_MSG_OPEN_BROWSER_POPUP = 33521,
};

// The news window's menu, tool bar and context menus.
enum : UINT {
    ID_NEWS_DELETE = 33239,
    ID_NEWS_ADD_SOURCE = 33343,
    ID_NEWS_ADD_FOLDER_SOURCE = 33346,
    ID_NEWS_PROPERTIES = 33351,
    ID_NEWS_DELETE_SOURCE = 33461,
    ID_NEWS_MONITOR_PROPERTIES = 33472,
    ID_NEWS_COMPOSE = 33475,
    ID_NEWS_REPLY_POSTING = 33476,
    ID_NEWS_REPLY_MAIL = 33477,
    ID_NEWS_MARK_READ = 33478,
    ID_NEWS_MARK_UNREAD = 33479,
    ID_NEWS_UPDATE_NOW = 33480,
    ID_NEWS_COLLAPSE_ALL = 33497,
    ID_NEWS_EXPAND_ALL = 33498,
    ID_NEWS_COLLAPSE = 33533,
    ID_NEWS_EXPAND = 33534,
    ID_NEWS_VIEW_AS_ONE = 33545,
    ID_NEWS_PREFERENCES = 32793,
};
