// The Telnet site macro command.
#include "telnet/macrotelnet.h"

#include "html/macrotag.h"
#include "telnet/telnetdoc.h"

void RunMacroTelnetSite(Element_VELNARO& step)
{
    AddTelnetHost(step.GetTextOrEmpty("site_name"), step.GetTextOrEmpty("host_name"),
                  step.GetTextOrEmpty("description"), step.GetTextOrEmpty("port_number"));
}
