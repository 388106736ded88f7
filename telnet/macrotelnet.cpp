// The Telnet site macro command.
#include "telnet/macrotelnet.h"

#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"

void RunMacroTelnetSite(Element_VELNARO& step)
{
    if (!AddTelnetHost(step.GetTextOrEmpty("site_name"), step.GetTextOrEmpty("host_name"),
                       step.GetTextOrEmpty("description"), step.GetTextOrEmpty("port_number")))
        return;
    // With the Telnet window open the host joined its list: its host box
    // offers it at once.
    if (auto* pFrame = g_pApp ? dynamic_cast<CTelnetFrame*>(g_pApp->GetToolFrame(CVelnaroApp::toolTelnet)) : nullptr)
        pFrame->RefillHostBox();
}
