// The help contexts whose topics open in the help file's ">splash" window
// (every other topic opens in ">proc"): commands and resources, each as the
// class library numbers its context (HID_BASE_COMMAND or HID_BASE_RESOURCE
// plus the id). Ids without a name here belong to windows that have none yet.
#pragma once
#include "platform/base/wintypes.h"
#include "platform/ui/afxres.h"
#include "resources/commands.h"
#include "resources/templates.h"

// The help ids of dialogs and message boxes that have no resource of their own.
enum : UINT {
    IDH_FILE_SEARCH = 1620,
    IDH_ADD_ATTACHMENTS = 1621,
    IDH_ADD_NEWS_SERVER = 1623,
    IDH_EDIT_NEWS_SERVER = 1624,
    IDH_MAIL_SETUP_FIRST = 1625,
    IDH_ADD_ADDRESS = 1653,
    IDH_EDIT_ADDRESS = 1654,
};

// Besides these, the tool-window commands ID_DESK_MAIL..ID_DESK_BROWSER, the
// scenes ID_SCENE_DESK..ID_SCENE_TREASURE_MAP and the terminal's
// ID_TELNET_COPY..ID_TELNET_SELECTALL.
inline constexpr DWORD kSplashHelpCommands[] = {
    ID_PREFERENCES,
    ID_AB_CLOSE,
    33287 /* the browser's Close */,
    33309 /* the message windows' New */,
    33323 /* the mail window's Address Book */,
    ID_COMPOSE_MAIL,
    33343,
    33378,
    ID_TELNET_CLOSE,
    ID_SETUP_USERS,
    ID_OPEN_BROWSER,
    ID_FILE_CLOSE,
    ID_EDIT_COPY,
    ID_EDIT_CUT,
    ID_EDIT_PASTE,
    ID_EDIT_UNDO,
    ID_EDIT_REDO,
};

inline constexpr DWORD kSplashHelpResources[] = {
    IDR_BROWSER,
    IDD_ADDRBOOK_PAGE,
    IDR_FTP,
    IDR_MAILCOMPOSE,
    IDR_MAIL,
    IDR_NEWS,
    IDR_MAILREAD,
    IDR_TELNET,
    331 /* news source wizard: Select News Source */,
    332 /* its Newsgroups page */,
    390 /* its server page */,
};
