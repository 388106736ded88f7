// Menus, accelerators and the tool bar of the main frame and the scenes.
#include "platform/ui/resource.h"
#include "resources/templates.h"

#include <iterator>

namespace {
const MENUITEMDEF kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, 32789, "&Preferences..."},
    {0, 33338, "&Login as different user.."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "Set &Up"},
    {0, 33451, "&Users..."},
    {0, 33448, "&Interests..."},
    {0, 33458, "&Content Filter..."},
    {0, 33450, "Internet &Providers..."},
    {MF_END, 33546, "Setup &Wizard..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 57665, "E&xit"},
    {MF_POPUP, 0, "&Search"},
    {0, 29110, "&Internet...\tCtrl+I"},
    {0, 33281, "&Encyclopedia...\tCtrl+E"},
    {MF_END, 33282, "&Dictionary...\tCtrl+D"},
    {MF_POPUP, 0, "&Desk"},
    {MF_END, 29100, "&E-mail"},
    {MF_POPUP, 0, "S&cene"},
    {MF_END, 29130, "Scenes"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, 33240, "&Help Topics"},
    {0, 33486, "Take the &Tour"},
    {0, 33202, "&Release Notes"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 57664, "&About Velnaro..."},
};

const MENUITEMDEF kDeskMenu[] = {
    {MF_POPUP | MF_END, 0, "&Desk"},
    {0, 29100, "&E-mail"},
    {0, 29101, "&Address Book"},
    {0, 29104, "&Browser"},
    {0, 29102, "&File Transfer"},
    {0, 29103, "&Telnet"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 29109, "&Connect..."},
};
const MENUITEMDEF kLibraryMenu[] = {
    {MF_POPUP | MF_END, 0, "&Library"},
    {MF_END, 29116, "Library &Setup..."},
};
const MENUITEMDEF kNewsroomMenu[] = {
    {MF_POPUP | MF_END, 0, "&Newsroom"},
    {MF_END, 33351, "&Configure News Servers..."},
};
const MENUITEMDEF kMapMenu[] = {
    {MF_POPUP | MF_END, 0, "&Treasure Map"},
    {0, 33452, "&Accessories"},
    {0, 33453, "Ac&tivities"},
    {0, 33454, "&Free Stuff"},
    {MF_END, 33455, "&Takeoff"},
};

// Right-click menus of the scene's books, news monitors and clocks.
const MENUITEMDEF kBookPopup[] = {
    {MF_POPUP | MF_END, 0, "Book Popup"},
    {0, 33522, "Properties..."},
    {0, 33523, "Open Browser..."},
    {MF_END, 33524, "&Remove..."},
};
const MENUITEMDEF kMonitorPopup[] = {
    {MF_POPUP | MF_END, 0, "Monitor Popup"},
    {0, 33522, "Properties..."},
    {MF_END, 33525, "Open..."},
};
const MENUITEMDEF kClockPopup[] = {
    {MF_POPUP | MF_END, 0, "Clock Popup"},
    {MF_END, 33522, "Properties..."},
};

const ACCEL kMainAccel[] = {
    {FVIRTKEY | FCONTROL, 'C', 57634},       {FVIRTKEY | FCONTROL, 0x2D /* Insert */, 57634},
    {FVIRTKEY | FCONTROL, 'V', 57637},       {FVIRTKEY | FSHIFT, 0x2D, 57637},
    {FVIRTKEY | FCONTROL, 'X', 57635},       {FVIRTKEY | FSHIFT, 0x2E /* Delete */, 57635},
    {FVIRTKEY | FCONTROL, 'Z', 57643},       {FVIRTKEY | FALT, 0x08 /* Backspace */, 57643},
    {FVIRTKEY | FCONTROL, 'D', 33282},       {FVIRTKEY | FCONTROL, 'E', 33281},
    {FVIRTKEY | FCONTROL, 'I', 29110},       {FVIRTKEY | FALT, 'T', 32776},
    {FVIRTKEY, 0x70 /* F1 */, 57670},        {FVIRTKEY | FSHIFT, 0x70, 57669},
    {FVIRTKEY, 0x7B /* F12 */, 32787},       {FVIRTKEY, 0x75 /* F6 */, 57680},
    {FVIRTKEY | FSHIFT, 0x75, 57681},
};

// The Telnet window's menu and accelerators.
const MENUITEMDEF kTelnetMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, 32803, "Co&nnect..."},
    {0, 33388, "&Disconnect"},
    {0, 33394, "Preferences..."},
    {MF_END, 33389, "&Close"},
    {MF_POPUP, 0, "&Edit"},
    {0, 33391, "&Copy\tCtrl+C"},
    {0, 33392, "&Paste\tCtrl+V"},
    {MF_END, 33393, "Select &All\tCtrl+A"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, 33240, "Help &Topics"},
};

// The terminal's pop-up menu.
const MENUITEMDEF kTelnetPopup[] = {
    {MF_POPUP | MF_END, 0, "Telnet Popup Menu"},
    {0, 32803, "&Connect..."},
    {0, 33388, "&Disconnect..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, 33391, "Copy"},
    {0, 33392, "&Paste"},
    {0, 33393, "&Select All"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 33493, "Open Browser..."},
    {0, 33324, "Compose Mail..."},
    {0, 29110, "on Internet..."},
    {0, 33282, "in Dictionary..."},
    {0, 33281, "in Encyclopedia..."},
    {MF_END, 33459, "Wardlyne..."},
};

const ACCEL kTelnetAccel[] = {
    {FVIRTKEY | FCONTROL, 'A', 33393},
    {FVIRTKEY | FCONTROL, 'C', 33391},
    {FVIRTKEY | FCONTROL, 'V', 33392},
};

const UINT kMainToolBar[] = {57600, 57601, 57603, 0, 32771, 32773, 32776, 0, 32774, 32786, 33202};
}

void RegisterVelnaroMenus()
{
    RegisterMenuResource(IDR_SCENE, kMainMenu, int(std::size(kMainMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST, kDeskMenu, int(std::size(kDeskMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 1, kLibraryMenu, int(std::size(kLibraryMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 2, kNewsroomMenu, int(std::size(kNewsroomMenu)));
    RegisterMenuResource(IDR_SCENEMENU_FIRST + 3, kMapMenu, int(std::size(kMapMenu)));
    RegisterMenuResource(IDR_BOOK_POPUP, kBookPopup, int(std::size(kBookPopup)));
    RegisterMenuResource(IDR_MONITOR_POPUP, kMonitorPopup, int(std::size(kMonitorPopup)));
    RegisterMenuResource(IDR_CLOCK_POPUP, kClockPopup, int(std::size(kClockPopup)));
    RegisterAcceleratorResource(IDR_SCENE, kMainAccel, int(std::size(kMainAccel)));
    RegisterToolBarResource(IDR_SCENE, kMainToolBar, int(std::size(kMainToolBar)));
    RegisterMenuResource(IDR_TELNET, kTelnetMenu, int(std::size(kTelnetMenu)));
    RegisterMenuResource(IDR_TELNET_POPUP, kTelnetPopup, int(std::size(kTelnetPopup)));
    RegisterAcceleratorResource(IDR_TELNET, kTelnetAccel, int(std::size(kTelnetAccel)));
}
