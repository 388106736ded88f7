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
};
