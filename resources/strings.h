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
    IDS_RETRIEVE_FAILED = 551,         // "The server cannot return the requested page. ..."
    IDS_RETRIEVE_ERROR_CAPTION = 552,  // "Document Retrieve Error"
    IDS_NEWS_PROCESSING_GROUPS = 1545, // "Processing newsgroups.  Please wait..."
    IDS_NEWS_PROCESSED_GROUPS = 1546,  // "Finished processing newsgroups."
    IDS_NEWS_SAVING_GROUPS = 1547,     // "Saving newsgroups to disk.  Please wait..."
    IDS_NEWS_SAVED_GROUPS = 1548,      // "Finished saving newsgroups."
    IDS_NEWS_FILLING_GROUPS = 1549,    // "Adding newsgroups to list box for display..."
    IDS_NEWS_FILLED_GROUPS = 1550,     // "Finished adding newsgroups to list box for display."
    IDS_DISK_FULL = 33129,             // "Your computer is out of disk space. ..."
    IDS_SERIOUS_ERROR = 33278,         // "A serious error occurred while trying to %s. ..."
    IDS_STORE_DAMAGED = 63296,         // "Your mail file is corrupted. ..."
};
