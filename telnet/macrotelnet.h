// The Telnet site macro command: the host of the tag's attributes added to
// the host list.
#pragma once

class Element_VELNARO;

void RunMacroTelnetSite(Element_VELNARO& step);
