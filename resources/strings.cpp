// The string table: the program's texts under their resource ids.
#include "platform/base/stringtable.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <iterator>

namespace {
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
    {29100, "Open E-mail\nE-mail"},
    {29101, "Open Address Book\nAddress Book"},
    {29102, "File Transfer Client\nFile Transfer"},
    {29103, "Unix Telnet\nTelnet"},
    {29104, "Activate Browser\nBrowser"},
    {29106, "Tip of the Day\nTip of the Day"},
    {29109, "Connect to the Internet\nConnect to the Internet"},
    {29110, "Opens the Internet search dialog\nInternet Search"},
    {29115, "Go to Previous Bookcase\nPrevious bookcase"},
    {29116, "Library Management\nLibrary Management"},
    {29117, "Search News Articles\nSearch News Articles"},
    {29118, "Find a Newsgroup\nFind a Newsgroup"},
    {29119, "Click to set up clock"}, {29120, "Click to set up clock"}, {29121, "Click to set up clock"},
    {29122, "Click to set up clock"}, {29123, "Click to set up clock"}, {29124, "Click to set up clock"},
    {29125, "Click to set up clock"}, {29126, "Click to set up clock"},
    {29130, "Desk"}, {29131, "Library"}, {29132, "Newsroom"}, {29133, "Treasure Map"},
    {29146, "Click to set up news"}, {29147, "Click to set up news"}, {29148, "Click to set up news"},
    {29149, "Click to set up news"}, {29150, "Click to set up news"}, {29151, "Click to set up news"},
    {29152, "Click to set up news"}, {29153, "Click to set up news"},
    {29154, "Takeoff"}, {33455, "Takeoff"},
    {29155, "Activities"}, {33453, "Activities"},
    {29156, "Accessories\nAccessories"}, {33452, "Accessories\nAccessories"},
    {29157, "Free Stuff\nFree Stuff"}, {33454, "Free Stuff\nFree Stuff"},
    {32774, "Scene properties\nScene Properties"},
    {32787, "Switch scene editing on or off\nEdit Mode"},
    {32789, "Set user preferences"},
    {33202, "Release Notes\nRelease Notes"},
    {33240, "Opens Help Topics\nContents"},
    // The Telnet window's commands.
    {32803, "Manages your telnet hosts\nHosts"},
    {33388, "Disconnects from remote system\nDisconnect"},
    {33389, "Close Velnaro Telnet"},
    {33391, "Copy portion of session to clipboard\nCopy"},
    {33392, "Paste clipboard at caret location\nPaste"},
    {33393, "Select entire session"},
    {33394, "Change Host settings\nSettings"},
    {33281, "Opens the encyclopedia search dialog\nEncyclopedia Search"},
    {33282, "Opens the dictionary search dialog\nDictionary Search"},
    {33334, "Report a problem\nProblem Report"},
    {33338, "&Login as different user.."},
    {33351, "Displays the properties dialog for the select item\nProperties"},
    {33448, "Set up Interests"},
    {33450, "Set up Internet Providers"},
    {33451, "Set up Users"},
    {33458, "Set up the content filter\nContent Filter"},
    {33484, "Stops all retrieving of information from the Internet\nStop Retrieving"},
    {33486, "Take the tour\nTour"},
    {33546, "Setup &Wizard..."},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Closes the application \nExit"},
    {57668, "Displays instructions about how to use help\nHelp"},
    {57669, "Displays help for buttons, menus, and windows\nHelp"},
    {57639, "Unable to load scenes"},
    {57600, "Create a new scene\nNew"},
    {57601, "Open an existing scene\nOpen"},
    {57603, "Save the scene\nSave"},

    // Mail.
    {33129, "Your computer is out of disk space. Please free up some space and try to run the application again."},
    {33278, "A serious error occurred while trying to %s. Velnaro will close. We recommend closing Windows."},
    {63296, "Your mail file is corrupted. If  the Save a Backup Copy of Mail option in the Preferences dialog box is "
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

void RegisterVelnaroStrings()
{
    RegisterStrings(kStrings, int(std::size(kStrings)));
}
