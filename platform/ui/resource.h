// Resources as data: menus, accelerator tables, dialog templates and tool
// bars, registered by resources/ at start-up under their resource ids. Bitmaps,
// icons and text pages are files in Qt's resource system (":/res/...").
#pragma once
#include "platform/base/wintypes.h"
#include <string>
#include <vector>

// Menus: a flat list; MF_POPUP opens a sub-menu whose items follow, and an
// item with MF_END closes the innermost open level.
constexpr UINT MF_STRING = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
               MF_SEPARATOR = 0x800, MF_BYCOMMAND = 0x0, MF_BYPOSITION = 0x400, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0,
               MF_END = 0x80;
struct MENUITEMDEF {
    UINT nFlags;
    UINT nID;
    const char* pszText;
};
void RegisterMenuResource(UINT nID, const MENUITEMDEF* pItems, int nCount);
const std::vector<MENUITEMDEF>* FindMenuResource(UINT nID);

// Accelerators.
constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
void RegisterAcceleratorResource(UINT nID, const ACCEL* pAccels, int nCount);
const std::vector<ACCEL>* FindAcceleratorResource(UINT nID);

// Dialog templates. Positions and sizes are in dialog units (base units 6 x 13).
enum class DlgCtl {
    PushButton,
    DefPushButton,
    CheckBox,
    AutoCheckBox,
    RadioButton,
    AutoRadioButton,
    GroupBox,
    Static,
    Edit,
    MultiLineEdit,
    ListBox,
    ComboBox,
    DropDownList,
    Trackbar,
    Progress,
    UpDown,
    Icon,
    Custom
};
struct DLGITEMDEF {
    DlgCtl kind;
    UINT nID;
    const char* pszText;
    short x, y, cx, cy;
    DWORD dwStyle;  // extra window styles (WS_GROUP, WS_TABSTOP, WS_DISABLED, ES_PASSWORD ...)
};
struct DLGDEF {
    UINT nID;
    const char* pszCaption;
    short cx, cy;
    std::vector<DLGITEMDEF> items;
    DWORD dwStyle = 0;
};
void RegisterDialogResource(const DLGDEF& def);
const DLGDEF* FindDialogResource(UINT nID);
// Dialog units to pixels by the base units of the templates' font ("MS Sans
// Serif" 8, as substituted), reckoned as Windows does: the average width of
// "A".."Z" and "a".."z", and the font's height; rounded as MulDiv rounds.
int DluToPixelsX(int x);
int DluToPixelsY(int y);

// Tool bars: the button ids (0 for a separator) of tool-bar resource nID.
void RegisterToolBarResource(UINT nID, const UINT* pIDs, int nCount);
const std::vector<UINT>* FindToolBarResource(UINT nID);

// A text page or other data file of kind and id, as bytes; false when there
// is none.
bool LoadResourceData(const char* kind, UINT nID, std::string& data);
