// The Telnet site macro command.
#include "telnet/macrotelnet.h"

#include "common/url.h"
#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "platform/ui/msgbox.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"

void RunMacroTelnetSite(Element_VELNARO& step)
{
    // A port that is none is said, and no host is added for it.
    const CString strPort = step.GetTextOrEmpty("port_number");
    if (int nPort = 0; !strPort.IsEmpty() && !ReadPortText(strPort, nPort)) {
        AfxMessageBox(PortRefusalText(strPort), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!AddTelnetHost(step.GetTextOrEmpty("site_name"), step.GetTextOrEmpty("host_name"),
                       step.GetTextOrEmpty("description"), step.GetTextOrEmpty("port_number")))
        return;
    // With the Telnet window open the host joined its list: its host box
    // offers it at once.
    if (auto* pFrame = g_pApp ? dynamic_cast<CTelnetFrame*>(g_pApp->GetToolFrame(CVelnaroApp::toolTelnet)) : nullptr)
        pFrame->RefillHostBox();
}
