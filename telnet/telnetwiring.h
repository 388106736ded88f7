// The Telnet layer's registration: its window's classes, the telnet
// addresses of pages and the Telnet site macro command (the window's menus
// are among the program's resources). Start-up calls it once.
#pragma once

void RegisterTelnetLayer();
