// The Telnet site macro command.
#include "telnet/macrotelnet.h"

#include "html/macrotag.h"
#include "telnet/telnetdoc.h"

namespace {

void RunTelnetSite(Element_VELNARO& step)
{
    AddTelnetHost(step.GetTextOrEmpty("site_name"), step.GetTextOrEmpty("host_name"),
                  step.GetTextOrEmpty("description"), step.GetTextOrEmpty("port_number"));
}

}  // namespace

void RegisterTelnetMacroCommands() { RegisterMacroCommand(MACRO_TELNET_SITE, RunTelnetSite); }
