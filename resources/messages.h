// The program's private window messages: those between the mail and news
// windows and the reading and compose windows they own, so that the mail
// frame, the news frame and the news view name each message alike, and the
// main window's address hand-off.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    WM_MAIL_DELETE = 0x2400,
    WM_MAIL_MOVE_ONE = 0x2410,
    WM_MAIL_HAS_PREVIOUS = 0x2420,
    WM_MAIL_HAS_PREVIOUS_REPLY = 0x2421,
    WM_MAIL_OPEN_PREVIOUS = 0x2422,
    WM_MAIL_OPEN_PREVIOUS_REPLY = 0x2423,
    WM_MAIL_HAS_NEXT = 0x2430,
    WM_MAIL_HAS_NEXT_REPLY = 0x2431,
    WM_MAIL_OPEN_NEXT = 0x2432,
    WM_MAIL_OPEN_NEXT_REPLY = 0x2433,
    WM_MAIL_REPLY = 0x2440,  // news: Private E-mail Reply
    WM_MAIL_REPLY_ALL = 0x2441,
    WM_MAIL_FORWARD = 0x2442,
    WM_MAIL_FILE_COMPOSED = 0x2443,
    WM_MAIL_PUBLIC_REPLY = 0x2444,  // news: Public Posting Reply
    WM_MAIL_COMPOSE_OPEN = 0x2445,
    WM_MAIL_SAVE_TO_FILE = 0x2452,
    WM_MAIL_OPEN_FILE = 0x2453,
    WM_MAIL_NEWS_REFRESH = 0x2461,  // to the news window
};

// To the main window: open the address whose atom is the first parameter
// (the second is 1 when another instance or the provider dialog hands it on).
enum : UINT {
    WM_OPENCOMMANDLINE = 29112,
};
