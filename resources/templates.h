// Template ids (document templates, menus, dialog templates): the resource
// tables register each under its id here, and the code asks for it by the
// same name.
#pragma once
#include "platform/base/wintypes.h"

// Document templates: each one's document strings, and for the scenes also the
// main frame's menu, accelerators and tool bar, are under its id.
enum : UINT {
    IDR_SCENE = 117,
    IDR_BROWSER = 119,
    IDR_FTP = 175,
    IDR_MAILCOMPOSE = 203,
    IDR_MAIL = 221,
    IDR_NEWS = 222,
    IDR_MAILREAD = 228,
    IDR_ADDRBOOK = 170,  // the address book window's menu and tool bar
    IDR_TELNET = 289,
    IDR_MAILCOMPOSE2 = 29159,
    IDR_MAILREAD2 = 29161,
};

// The scenes' own menus (desk, library, newsroom, treasure map, in scene
// order) and the scene items' pop-up menus.
enum : UINT {
    IDR_SCENEMENU_FIRST = 29130,
    IDR_BOOK_POPUP = 29169,
    IDR_MONITOR_POPUP = 29170,
    IDR_CLOCK_POPUP = 29171,
    IDR_TELNET_POPUP = 290,
    IDR_FTP_POPUP = 363,
    IDR_XEDIT_POPUP = 383,
    IDR_MAIL_POPUP = 29168,          // the mail window's message list
    IDR_NEWS_POPUP_NONE = 484,       // the news view with nothing selected
    IDR_NEWS_POPUP_SOURCES = 29173,  // news sources
    IDR_NEWS_POPUP_ARTICLES = 299,   // articles only
    IDR_NEWS_POPUP_GROUPS = 29174,   // groups, or groups and articles
    IDR_NEWS_POPUP_MIXED = 29172,    // sources with groups
    IDR_NEWS_POPUP_MAIL = 29175,     // mail folders and messages
    IDR_SPRITE_MENU = 108,           // the scene editor's sprite menu
};

// The browser view's pop-up menus and its hand cursor over links.
enum : UINT {
    IDR_HTML_DOCUMENT_POPUP = 29163,
    IDR_HTML_IMAGE_POPUP = 29165,
    IDR_HTML_LINK_POPUP = 29166,
    IDR_HTML_MARKED_POPUP = 29167,
    IDC_HTML_LINK_CURSOR = 195,
};

// The FTP window's cursor while items are dragged between its lists.
enum : UINT { IDC_FTP_DRAG_CURSOR = 32601 };
// The mail window's cursor while messages are dragged onto a folder.
enum : UINT { IDC_MAIL_DRAG_CURSOR = 235 };

enum : UINT {
    // The core: choosing a user and the password at login, the SafeSurf
    // rating page.
    IDD_CHOOSEUSER = 199,
    IDD_ENTERPASSWORD = 200,
    IDD_SAFESURF = 348,
    // The accounts and the private rating list.
    IDD_USER_SETUP = 349,
    IDD_USER_PROPERTIES = 202,
    IDD_RATE_URL = 262,
    IDD_PRIVATE_RATING_LIST = 261,
    // The shared controls: the colour picker, the preferences sheet's General
    // and Mail pages and the tip of the day.
    IDD_COLOR_PICKER = 473,
    IDD_PREFS_GENERAL = 196,
    IDD_PREFS_MAIL = 130,
    IDD_PREFS_BROWSER = 131,
    IDD_TIP = 1586,

    // The scene: its properties and a clock's.
    IDD_SCENE_PROPERTIES = 126,
    IDD_CLOCK_PROPERTIES = 431,
    // The scene editor: a sprite's properties.
    IDD_SPRITE_PROPERTIES = 113,
    // The news monitors: choosing one, and one's name and picture.
    IDD_SELECT_MONITOR = 387,
    // The library: Library Management, a bookcase's and a book's properties.
    IDD_LIBRARY_MANAGEMENT = 342,
    IDD_BOOKCASE_PROPERTIES = 452,
    IDD_BOOK_PROPERTIES = 162,
    IDD_MONITOR_PROPERTIES = 388,

    // The network layer: the dial and Connect dialogs, the set-up wizard's
    // pages and the provider dialogs.
    IDD_INTERNET_PROVIDERS = 137,
    IDD_SETUPWIZ_DIALIN = 364,
    IDD_SETUPWIZ_WELCOME = 365,
    IDD_SETUPWIZ_SELECTPORT = 366,
    IDD_SETUPWIZ_TELNUM = 367,
    IDD_SETUPWIZ_ASKPROVIDER = 368,
    IDD_SETUPWIZ_INFOSAVED = 370,
    IDD_SETUPWIZ_NOPROVIDER = 371,
    IDD_BILLING_INFO = 415,
    IDD_DIAL = 448,
    IDD_PROVIDER_INFO = 1587,
    IDD_CONNECT = 1588,

    // The address book: a letter page, Personal Information, Group
    // Properties; then the mail window's Route Mail to Folder.
    IDD_ADDRBOOK_PAGE = 145,
    IDD_PERSONAL_INFO = 147,
    IDD_GROUP_PROPERTIES = 233,
    IDD_ROUTE_ADDRESSES = 406,
    // The mail window: its form, choosing and making a folder, choosing
    // from a list, Quick Read.
    IDD_MAIL_FORM = 402,
    IDD_LIST_CHOICE = 404,
    IDD_SELECT_FOLDER = 405,
    IDD_CREATE_FOLDER = 254,
    IDD_QUICK_READ = 478,
    // The browser: a server's request for a name and password; the history
    // list and one entry's details.
    IDD_AUTHORIZATION = 472,
    IDD_HISTORY = 211,
    IDD_DOCUMENT_DETAILS = 212,
    // The browser window's Open Internet Location and View Source.
    IDD_OPEN_LOCATION = 241,
    IDD_VIEW_SOURCE = 210,
    // The searches, the Transfer Status window, the Add-ons preference page
    // and a document type's File Properties.
    IDD_REFERENCE_SEARCH = 407,
    IDD_INTERNET_SEARCH = 157,
    IDD_TRANSFER_STATUS = 165,
    IDD_PREFS_HELPERS = 138,
    IDD_FILE_PROPERTIES = 362,

    // Telnet: the host list and one host's settings.
    IDD_TELNET_HOSTS = 408,
    IDD_TELNET_CONNECTION = 320,

    // FTP: the window's form, the site list and one site, and the small
    // dialogs of its commands.
    IDD_FTP_FORM = 103,
    IDD_FTP_SITES = 411,
    IDD_FTP_SITE_INFO = 319,
    IDD_FTP_RENAME = 310,
    IDD_FTP_CHANGE_DIR = 466,
    IDD_FTP_CREATE_DIR = 312,
    IDD_FTP_SELECT_DRIVE = 409,

    // News: the one-line input dialog and the news server list.
    IDD_NEWS_INPUT = 420,
    IDD_NEWS_SERVERS = 142,
    IDD_PREFS_NEWS = 483,
    // Newsgroups, the source properties, Post Article, Newsgroup Properties
    // and the News Wizard's pages.
    IDD_NEWSGROUPS = 340,
    IDD_WEBNEWS_PROPS = 276,
    IDD_MAILLIST_PROPS = 277,
    IDD_POST_ARTICLE = 389,
    IDD_NEWSGROUP_PROPS = 260,
    IDD_NEWSWIZ_SELECT = 331,
    IDD_NEWSWIZ_GROUP_CHOICE = 332,
    IDD_NEWSWIZ_GROUP_ENTER = 333,
    IDD_NEWSWIZ_URL = 410,
    IDD_NEWSWIZ_SERVER = 390,
    IDD_NEWSWIZ_SUBSCRIBED = 338,
};

// The message windows: the compose form, the reading form and Mail Features.
enum : UINT {
    IDD_MAILCOMPOSE_FORM = 206,
    IDD_MAILREAD_FORM = 207,
    IDD_MAIL_FEATURES = 498,
};
// The macro command "setup": the setup disc.
enum : UINT {
    IDD_SETUP_DISC = 500,
};
// Possible Misspelling.
enum : UINT {
    IDD_MISSPELLING = 290,
    IDD_ATTACHMENTS = 238,
};
