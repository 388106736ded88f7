// String-table ids: resources/strings.cpp holds each text under its id here,
// and the code asks for it by the same name. A command's prompt and tool tip
// are under the command's own id.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    IDS_APP_TITLE = 105,                // "Velnaro"
    IDS_UPDATE_RELOAD = 113,            // "Your files have been updated, click OK to reload ..."
    IDS_SOCKETS_INIT_FAILED = 115,      // "Windows sockets initialization failed."
    IDS_UPDATE_SUCCESSFUL = 116,        // "Update Successful"
    IDS_CONFIRM_EXIT = 125,             // "Are you sure you want to close Velnaro?"
    IDS_NO_NEWS_MONITOR = 126,          // "Unable to open a news monitor from browsing this newsgroup. ..."
    IDS_NOT_AVAILABLE = 140,            // the notice for a window not built yet
    IDS_DOCUMENT_RATING = 214,          // "This document (%1) has a rating of %2."
    IDS_SEARCH_NOT_FOUND = 223,         // "Search string not found."
    IDS_SAFESURF_REFUSED = 225,         // "SafeSurf caution level prohibits viewing this document."
    IDS_UNRECOGNIZED_TYPE = 226,        // "Unrecognized file type; would you like to save it ..."
    IDS_RETRIEVE_FAILED = 551,          // "The server cannot return the requested page. ..."
    IDS_RETRIEVE_ERROR_CAPTION = 552,   // "Document Retrieve Error"
    IDS_HISTORY_TITLE = 118,            // the History list's headings: "Title",
    IDS_HISTORY_ADDRESS = 120,          // "Address",
    IDS_HISTORY_VISITS = 121,           // "Visits",
    IDS_HISTORY_LAST_VISIT = 123,       // "Last Visit"
    IDS_LOCATION_LABEL = 122,           // "Location:", the browser's address box label
    IDS_LINK_VISITED = 230,             // "Visited", the Browser page's link samples
    IDS_LINK_NOT_VISITED = 231,         // "Not visited"
    IDS_EMPTY_CACHE = 232,              // "Are you sure you want to remove every document from the cache?"
    IDS_HISTORY_EMPTY = 28400,          // "Are you sure you want to permanently erase the history list?"
    IDS_HISTORY_EMPTY_CAPTION = 28401,  // "Clear History"
    IDS_NEWS_PROCESSING_GROUPS = 1545,  // "Processing newsgroups.  Please wait..."
    IDS_NEWS_PROCESSED_GROUPS = 1546,   // "Finished processing newsgroups."
    IDS_NEWS_SAVING_GROUPS = 1547,      // "Saving newsgroups to disk.  Please wait..."
    IDS_NEWS_SAVED_GROUPS = 1548,       // "Finished saving newsgroups."
    IDS_NEWS_FILLING_GROUPS = 1549,     // "Adding newsgroups to list box for display..."
    IDS_NEWS_FILLED_GROUPS = 1550,      // "Finished adding newsgroups to list box for display."
    IDS_NEWS_ARTICLE_ADDED = 1557,      // "Article %d added, last article will be %d."
    IDS_NEWS_BODY_RETRIEVED = 1560,     // "Article body retrieved for \"%s\""
    IDS_NEWS_CONNECTING = 1561,         // "Connecting to %s news server..."
    IDS_NEWS_CONNECTED = 1562,          // "Connected to news server."
    IDS_NEWS_CONNECT_FAILED = 1563,     // "Unable to connect to news server."
    IDS_NEWS_GROUPS_FOUND = 1543,       // "Retrieving newsgroups from server (%d found)."
    IDS_NEWS_GROUPS_RETRIEVED = 1544,   // "Finished retrieving newsgroups from server (%d found)"
    IDS_NEWS_NEED_URL = 1537,           // "You must enter a name and a Web page (URL)."
    IDS_NEWS_NEED_FOLDER = 1538,        // "You must enter a name and select a folder."
    IDS_NEWS_ASK_LIST = 29174,          // "No newsgroups have been downloaded for the ..."
    IDS_NEWS_POST_PROMPT = 29175,       // "&Enter the name of the newsgroup to post this article to:"
    IDS_NEWS_SELECT_GROUP = 33390,      // "Please select a newsgroup. ..."
    IDS_NEWS_SEARCH_NOT_FOUND = 33415,  // "The search text was not found."
    IDS_TIP_FIRST = 501,                // the tips of the day, one a string up to
    IDS_TIP_LAST = 550,
    IDS_PREFERENCES_TITLE = 1568,  // "Velnaro Preferences"
    // The help context of the box that shows a news server's error.
    IDH_NEWS_SERVER_ERROR = 1626,
    IDS_DISK_FULL = 33129,          // "Your computer is out of disk space. ..."
    IDS_SERIOUS_ERROR = 33278,      // "A serious error occurred while trying to %s. ..."
    IDS_SCENES_NOT_LOADED = 57639,  // "Unable to load scenes"
    IDS_PREFIX_GOPHER = 57673,      // the scheme prefixes of the Rate URL dialog
    IDS_PREFIX_HTTP = 57674,
    IDS_PREFIX_FTP = 57675,
    IDS_PREFIX_MAILTO = 57676,
    IDS_PREFIX_NEWS = 57677,
    IDS_STORE_DAMAGED = 63296,
    // The virus check of a file that arrived.
    IDS_SCANNING = 129,            // "Scanning %s for viruses"
    IDS_VIRUS_FOUND = 130,         // "%s appears to have a virus. ..."
    IDS_VIRUS_NOT_REMOVED = 131,   // "Unable to remove %s, please remove it manually."
    IDS_VIRUS_REMOVED = 132,       // "Infected file: %s was safely removed."
    IDS_VIRUS_KEEP_SURE = 133,     // "Are you sure you do not want to remove infected file %s ?"
    IDS_VIRUS_KEPT = 134,          // "Infected file: %s was NOT removed. ..."
    IDS_SCAN_NO_REPORT = 135,      // "Unable to execute virus scanner on file %s ..."
    IDS_SCAN_NOT_CHECKED = 33125,  // no scanner could be started: "not checked"
    IDS_SCAN_TIMED_OUT = 33126,    // the scanner did not finish: "not checked"
    IDS_SCAN_NO_DATABASE = 33150,  // the scanner has no virus database: told once a session
    // A download whose file cannot be made or written, or that broke off.
    IDS_DOWNLOAD_CREATE_FAILED = 33127,
    IDS_DOWNLOAD_WRITE_FAILED = 33128,
    IDS_DOWNLOAD_INCOMPLETE = 33151,       // "The download of %s from %s broke off ..."
    IDS_DOWNLOAD_NOTHING_ARRIVED = 33152,  // "The download of %s from %s failed ..."
    IDS_DOWNLOAD_FAILED_CAPTION = 33153,   // "Download failed"
    // The reference search's title suffixes.
    IDS_SEARCH_ENCYCLOPEDIA = 63286,  // " (Encyclopedia)"
    IDS_SEARCH_DICTIONARY = 63287,    // " (Dictionary)"
    // The document types' actions and the warning of the Add-ons page.
    IDS_MIME_NO_DELETE = 33226,
    IDS_ACTION_ASK = 33227,      // "Ask User"
    IDS_ACTION_BROWSER = 33228,  // "Browser"
    IDS_ACTION_SAVE = 33229,     // "Save"
                                 // "Your mail file is corrupted. ..."
};

// The address book window and its entry dialogs.
enum : UINT {
    IDS_AB_NO_AT = 33130,              // "Most Internet addresses contain an @ symbol. ..."
    IDS_AB_GROUP_NAME_NEEDED = 33131,  // "You must enter a name for this group."
    IDS_AB_COLUMN_NAME = 33132,        // "Name", then "Company", "E-mail Address", "Phone Number"
    IDS_AB_COLUMN_COMPANY = 33133,
    IDS_AB_COLUMN_EMAIL = 33134,
    IDS_AB_COLUMN_PHONE = 33135,
    IDS_AB_SELECT_TO_VIEW = 33230,    // "Please select an entry to view"
    IDS_AB_SELECT_ONE = 33231,        // "You cannot edit the properties of more than one address entry ..."
    IDS_AB_SELECT_TO_DELETE = 57647,  // "Please select an entry to delete."
    IDS_AB_TAB_ABC = 59142,           // the tab captions "ABC" .. "YZ"
    IDS_AB_TAB_DEF = 59143,
    IDS_AB_TAB_JKL = 59144,
    IDS_AB_TAB_MNO = 59145,
    IDS_AB_TAB_PQR = 59146,
    IDS_AB_TAB_STU = 59147,
    IDS_AB_TAB_VWX = 59148,
    IDS_AB_TAB_YZ = 59149,
    IDS_AB_TITLE = 59150,  // "Address Book"
    IDS_AB_TAB_GHI = 59151,
    IDS_AB_TAB_OTHER = 59152,     // "Other"
    IDS_AB_SAVE_CHANGES = 63229,  // "Do you want to save your changes?"
    // The mail window.
    IDS_MAIL_SETUP_FIRST = 136,       // "You must set up your mail preferences ..."
    IDS_MAIL_OPENING = 63275,         // "Opening mailbox..."
    IDS_MAIL_RETRIEVING = 63276,      // "Retrieving mail..."
    IDS_MAIL_MOVE_ONE_TITLE = 63282,  // "Move message to folder"
    IDS_MAIL_COPY_PROMPT = 63283,     // "Choose the folder to copy the message to:"
    IDS_MAIL_NO_VIEWER = 63284,       // "Mail cannot display this file. ..."
    IDS_MAIL_NONE_SELECTED = 63285,   // "You have not selected a message to move or copy."
    IDS_MAIL_NO_ATTACHMENT = 63294,   // "Please select an attachment."
    IDS_MAIL_STORE_LOST = 63297,      // "The mail storage files could not be restored. ..."
    IDS_MAIL_SEND_OUTBOX = 63298,     // "You have mail in your outbox that has not been sent. ..."
    IDS_MAIL_SENT = 63300,            // "Your mail message was sent successfully!"
    IDS_MAIL_MOVE_TITLE = 63302,      // "Move to Folder"
    IDS_MAIL_COPY_TITLE = 63303,      // "Copy to Folder"
    IDS_MAIL_MOVE_PROMPT = 63304,     // "Choose the folder to move the messages to:"
    IDS_MAIL_SEND_UNKNOWN = 63305,    // "Your mail message \"%s\" went to your mail server, but ..."
    IDS_MAIL_UNSURE_STATUS = 63306,   // "It is not known whether your mail message was sent."
};

// The message windows.
enum : UINT {
    IDS_MSG_DISCARD_COMPOSED = 1536,   // "Are you sure you want to delete the contents of ..."
    IDS_MSG_CHECK_RECIPIENTS = 33290,  // "The name or E-mail address of one or more ..."
    IDS_MSG_PRINT_FOOTER = 33136,      // "Page %d - %s"
    IDS_MSG_NO_ADDRESS = 33300,        // "%s has no nickname and no e-mail address ..."
    IDS_MSG_TOO_LONG = 63277,          // "<Mail Message too long>"
    IDS_MSG_ENTER_ADDRESS = 63288,     // "Please enter an E-mail address."
};
