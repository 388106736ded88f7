// The string table: the program's texts under their resource ids.
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "resources/commands.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <iterator>

namespace {
// A newline splits a text into parts found by position. A command has its prompt first and its
// tool tip second: "Open E-mail\nE-mail" gives both, while a row without a newline has no separate
// tip. The IDR_ rows follow the class library's document strings, up to seven parts, so a part
// left out in the middle must keep its newline. Placeholders differ too: %1 and %2 are numbered
// arguments, %s is printf style, and each must suit the code that fills it. Clocks and news
// monitors have eight rows each, from FIRST to FIRST + 7; a ninth needs its own row.
const StringTableEntry kStrings[] = {
    {IDS_APP_TITLE, "Velnaro"},
    {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDR_SCENE, "Velnaro\nVelnaro\nVelnaro\n.ovx\n.ovx\nOrvix.Document\nOrvix Document"},
    {IDR_TELNET, "Telnet\nTelnet\nTelnet"},
    {IDR_BROWSER, "Browser\nBrowser\nBrowser\nBrowse Files (*.htm)\n.HTM\nBrowse.Document\nBrowse Document"},
    {IDS_CONFIRM_EXIT, "Are you sure you want to close Velnaro?"},
    {IDS_NOT_AVAILABLE, "This feature is not available in this version of Velnaro."},
    {IDS_DOCUMENT_RATING, "This document (%1) has a rating of %2."},
    {IDS_SEARCH_NOT_FOUND, "Search string not found."},
    {IDS_SAFESURF_REFUSED, "SafeSurf caution level prohibits viewing this document."},

    // Scene-item and menu commands: prompt, then tool tip.
    {ID_DESK_MAIL, "Open E-mail\nE-mail"},
    {ID_DESK_ADDRESS_BOOK, "Open Address Book\nAddress Book"},
    {ID_DESK_FTP, "File Transfer Client\nFile Transfer"},
    {ID_DESK_TELNET, "Unix Telnet\nTelnet"},
    {ID_DESK_BROWSER, "Activate Browser\nBrowser"},
    {ID_TIP_OF_THE_DAY, "Tip of the Day\nTip of the Day"},
    {ID_CONNECT, "Connect to the Internet\nConnect to the Internet"},
    {ID_SEARCH_INTERNET, "Opens the Internet search dialog\nInternet Search"},
    {ID_LIBRARY_REBUILD, "Go to Previous Bookcase\nPrevious bookcase"},
    {ID_LIBRARY_SETUP, "Library Management\nLibrary Management"},
    {ID_SEARCH_NEWS, "Search News Articles\nSearch News Articles"},
    {ID_FIND_NEWSGROUP, "Find a Newsgroup\nFind a Newsgroup"},
    {ID_CLOCK_FIRST, "Click to set up clock"},
    {ID_CLOCK_FIRST + 1, "Click to set up clock"},
    {ID_CLOCK_FIRST + 2, "Click to set up clock"},
    {ID_CLOCK_FIRST + 3, "Click to set up clock"},
    {ID_CLOCK_FIRST + 4, "Click to set up clock"},
    {ID_CLOCK_FIRST + 5, "Click to set up clock"},
    {ID_CLOCK_FIRST + 6, "Click to set up clock"},
    {ID_CLOCK_FIRST + 7, "Click to set up clock"},
    {ID_SCENE_DESK, "Desk"},
    {ID_SCENE_LIBRARY, "Library"},
    {ID_SCENE_NEWSROOM, "Newsroom"},
    {ID_SCENE_TREASURE_MAP, "Treasure Map"},
    {ID_NEWS_MONITOR_FIRST, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 1, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 2, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 3, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 4, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 5, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 6, "Click to set up news"},
    {ID_NEWS_MONITOR_FIRST + 7, "Click to set up news"},
    {ID_ITEM_TAKEOFF, "Takeoff"}, {ID_MAP_TAKEOFF, "Takeoff"},
    {ID_ITEM_ACTIVITIES, "Activities"}, {ID_MAP_ACTIVITIES, "Activities"},
    {ID_ITEM_ACCESSORIES, "Accessories\nAccessories"}, {ID_MAP_ACCESSORIES, "Accessories\nAccessories"},
    {ID_ITEM_FREE_STUFF, "Free Stuff\nFree Stuff"}, {ID_MAP_FREE_STUFF, "Free Stuff\nFree Stuff"},
    {ID_SCENE_PROPERTIES, "Scene properties\nScene Properties"},
    {ID_EDIT_MODE, "Switch scene editing on or off\nEdit Mode"},
    {ID_PREFERENCES, "Set user preferences"},
    {ID_RELEASE_NOTES, "Release Notes\nRelease Notes"},
    {ID_HELP_TOPICS, "Opens Help Topics\nContents"},
    {ID_SEARCH_ENCYCLOPEDIA, "Opens the encyclopedia search dialog\nEncyclopedia Search"},
    {ID_SEARCH_DICTIONARY, "Opens the dictionary search dialog\nDictionary Search"},
    {ID_PROBLEM_REPORT, "Report a problem\nProblem Report"},
    {ID_LOGIN_DIFFERENT_USER, "&Login as different user.."},
    {ID_NEWS_SERVERS, "Displays the properties dialog for the select item\nProperties"},
    {ID_SETUP_INTERESTS, "Set up Interests"},
    {ID_SETUP_PROVIDERS, "Set up Internet Providers"},
    {ID_SETUP_USERS, "Set up Users"},
    {ID_SETUP_CONTENT_FILTER, "Set up the content filter\nContent Filter"},
    {ID_STOP_RETRIEVING, "Stops all retrieving of information from the Internet\nStop Retrieving"},
    {ID_TAKE_TOUR, "Take the tour\nTour"},
    {ID_SETUP_WIZARD, "Setup &Wizard..."},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Closes the application \nExit"},
    {ID_HELP_USING, "Displays instructions about how to use help\nHelp"},
    {ID_CONTEXT_HELP, "Displays help for buttons, menus, and windows\nHelp"},
    // The Telnet window's commands.
    {ID_TELNET_CONNECT, "Manages your telnet hosts\nHosts"},
    {ID_TELNET_DISCONNECT, "Disconnects from remote system\nDisconnect"},
    {ID_TELNET_CLOSE, "Close Velnaro Telnet"},
    {ID_TELNET_COPY, "Copy portion of session to clipboard\nCopy"},
    {ID_TELNET_PASTE, "Paste clipboard at caret location\nPaste"},
    {ID_TELNET_SELECTALL, "Select entire session"},
    {ID_TELNET_PREFERENCES, "Change Host settings\nSettings"},
    {57639, "Unable to load scenes"},
    {ID_FILE_NEW, "Create a new scene\nNew"},
    {ID_FILE_OPEN, "Open an existing scene\nOpen"},
    {ID_FILE_SAVE, "Save the scene\nSave"},

    // Mail.
    {IDS_DISK_FULL, "Your computer is out of disk space. Please free up some space and try to run the application again."},
    {IDS_SERIOUS_ERROR, "A serious error occurred while trying to %s. Velnaro will close. We recommend closing Windows."},
    {IDS_STORE_DAMAGED, "Your mail file is corrupted. If  the Save a Backup Copy of Mail option in the Preferences dialog box is "
            "checked, you can restore your mail by pressing Ctrl+Alt+Shift+R. Restoring mail might take a while.\n"},

    // The class library's own texts.
    {0xE000, "Velnaro"},
    {0xE001, "Ready"},
    {0xE002, "For Help, press F1"},
    {0xEF01, "Untitled"},
    {0xF100, "Invalid filename."},
    {0xF101, "Failed to open document."},
    {0xF102, "Failed to save document."},
    {0xF103, "Save changes to %1?"},
    {0xF104, "Failed to create empty document."},
    {0xF105, "The file is too large to open."},
    {0xF107, "An unexpected error occurred."},
    {0xF108, "The command could not be carried out."},
    {0xF109, "Insufficient memory to perform operation."},
    {0xF110, "Please enter an integer."},
    {0xF111, "Please enter a number."},
    {0xF112, "Please enter an integer between %1 and %2."},
    {0xF113, "Please enter a number between %1 and %2."},
    {0xF114, "Please enter no more than %1 characters."},
    {0xF115, "Please select a button."},
    {0xF116, "Please enter an integer between 0 and 255."},
    {0xF117, "Please enter a positive integer."},
};
}

// RegisterVelnaroResources calls this before the menus and dialogs are registered. The table sits
// in an unnamed namespace, so other source files can't name it and get at the texts through their
// ids. It is constant data with static lifetime, as are the literals it points to, so the address
// handed over stays valid until the program ends.
void RegisterVelnaroStrings()
{
    // std::size takes the number of rows from the array's type at compile time, so a row can be
    // added or removed without changing a count. It works only while kStrings is a real array; for
    // a plain pointer it would not compile. The result is unsigned, hence the conversion to int.
    RegisterStrings(kStrings, int(std::size(kStrings)));
}
