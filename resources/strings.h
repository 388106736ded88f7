// String-table ids: resources/strings.cpp holds each text under its id here,
// and the code asks for it by the same name. A command's prompt and tool tip
// are under the command's own id.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    IDS_APP_TITLE = 105,               // "Velnaro"
    IDS_SOCKETS_INIT_FAILED = 115,     // "Windows sockets initialization failed."
    IDS_CONFIRM_EXIT = 125,            // "Are you sure you want to close Velnaro?"
    IDS_NOT_AVAILABLE = 140,           // the notice for a window not built yet
    IDS_DOCUMENT_RATING = 214,         // "This document (%1) has a rating of %2."
    IDS_SEARCH_NOT_FOUND = 223,        // "Search string not found."
    IDS_SAFESURF_REFUSED = 225,        // "SafeSurf caution level prohibits viewing this document."
    IDS_TIP_FIRST = 501,               // the tips of the day, one a string up to
    IDS_TIP_LAST = 550,
    IDS_PREFERENCES_TITLE = 1568,      // "Velnaro Preferences"
    IDS_DISK_FULL = 33129,             // "Your computer is out of disk space. ..."
    IDS_SERIOUS_ERROR = 33278,         // "A serious error occurred while trying to %s. ..."
    IDS_STORE_DAMAGED = 63296,         // "Your mail file is corrupted. ..."
};
