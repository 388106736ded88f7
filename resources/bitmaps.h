// Bitmap ids: the resource files are found under them, and the code asks for
// them by the same name.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    IDB_TIP_PICTURE = 430,
    IDB_SAFESURF_PICTURE = 1569,
    IDB_AB_INDIVIDUAL = 236,  // the address book's rows: a person, a group
    IDB_AB_GROUP = 237,
    // The labelled tool bars of the toolbar-text setting: the windows' own
    // strips, each picture shown over its command's short text.
    IDB_ADDRBOOK_TOOLBAR_TEXT = 255,
    IDB_TELNET_TOOLBAR_TEXT = 1592,
    IDB_MAIL_TOOLBAR_TEXT = 258,
    // The mail window's message marks: attachment, queued, saved unsent.
    IDB_MAIL_ATTACHMENT = 230,
    IDB_MAIL_QUEUED = 265,
    IDB_MAIL_UNSENT = 303,
    // The FTP window's rows: a file, the parent directory.
    IDB_FTP_FILE = 302,
    IDB_FTP_PARENT = 317,
    // The news window's labelled tool bar.
    IDB_NEWS_TOOLBAR_TEXT = 280,
    // The browser's tool bar (small and large buttons) and its busy
    // animation, a strip of phases side by side.
    IDB_BROWSER_TOOLBAR = 1657,
    IDB_BROWSER_TOOLBAR_LARGE = 226,
    IDB_BROWSER_ANIMATION = 158,
    // The User Setup rows: administrator or not, content filter on or off.
    IDB_USER_PLAIN = 350,
    IDB_USER_ADMIN = 351,
    IDB_USER_ADMIN_FILTERED = 354,
    IDB_USER_FILTERED = 355,
    // The rating pictures of Rate URL, and the Private Rating List's.
    IDB_RATING_AO = 433,
    IDB_RATING_EC = 434,
    IDB_RATING_KA = 435,
    IDB_RATING_M = 436,
    IDB_RATING_T = 437,
    IDB_RATING_LIST = 438,
    // A closed and an open folder: the bookcases of Library Management, the
    // hierarchies of the Newsgroups dialog, the mail folders and the FTP
    // window's directories.
    IDB_FOLDER_OPEN = 178,
    IDB_FOLDER_CLOSED = 180,
    // Library Management's book.
    IDB_LIBRARY_BOOK = 343,
    // The message windows' tool bars, small and labelled: mail reading,
    // mail compose, news compose, news reading.
    IDB_MSGREAD_TOOLBAR = 205,
    IDB_MSGREAD_TOOLBAR_TEXT = 257,
    IDB_MSGCOMPOSE_TOOLBAR = 227,
    IDB_MSGCOMPOSE_TOOLBAR_TEXT = 256,
    IDB_NEWSCOMPOSE_TOOLBAR = 324,
    IDB_NEWSCOMPOSE_TOOLBAR_TEXT = 325,
    IDB_NEWSREAD_TOOLBAR = 322,
    IDB_NEWSREAD_TOOLBAR_TEXT = 323,
    IDB_MSG_ADDRESS_BUTTON = 356,       // the To and cc buttons' picture
    IDB_MSG_ADDRESS_BUTTON_MASK = 358,  // and its mask
    // A newsgroup in the Newsgroups dialog (a bundle of newspapers).
    IDB_NEWSGROUP = 275,
    // The News Wizard's pictures: the three kinds of source, the newsgroup
    // choice, the server, the newsgroup, the web page and the mail folder.
    IDB_NEWSWIZ_NEWSGROUP = 336,
    IDB_NEWSWIZ_WEBPAGE = 337,
    IDB_NEWSWIZ_MAILLIST = 338,
    IDB_NEWSWIZ_GROUPS = 339,
    IDB_NEWSWIZ_SERVER = 459,
    IDB_NEWSWIZ_ENTER = 460,
    IDB_NEWSWIZ_URL = 458,
    IDB_NEWSWIZ_SUBSCRIBED = 457,
    // The set-up wizard's pictures: the accounts, the telephone, the modem,
    // the choice of a provider, the line to the provider.
    IDB_SETUPWIZ_WELCOME = 373,
    IDB_SETUPWIZ_TELNUM = 379,
    IDB_SETUPWIZ_SELECTPORT = 372,
    IDB_SETUPWIZ_PROVIDER = 375,
    IDB_SETUPWIZ_DIALIN = 378,
    // The FTP window's drives, by kind.
    IDB_DRIVE_CDROM = 305,
    IDB_DRIVE_REMOVABLE = 306,
    IDB_DRIVE_FIXED = 307,
    IDB_DRIVE_NETWORK = 308,
    // The folder trees' pictures beside the bookcases 180 and 178.
    IDB_TREE_NEWS = 192,
    IDB_TREE_MAIL = 194,
    // The start-up picture, the colours every picture is fitted to, the
    // scene clock's face in the full and the small scene.
    IDB_SPLASH = 148,
    IDB_APPLICATION_PALETTE = 386,
    IDB_CLOCK_FACE = 357,
    IDB_CLOCK_FACE_SMALL = 487,
};
