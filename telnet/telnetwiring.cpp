/*
 * Ties the Telnet document, frame and view to the IDR_TELNET template and registers one link tool,
 * which opens a Telnet window for a host and port and hands macro steps to RunMacroTelnetSite.
 */
#include "telnet/telnetwiring.h"

#include "browser/toollinks.h"
#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "resources/templates.h"
#include "telnet/macrotelnet.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

namespace {
class CTelnetLinks : public ITelnetLinkTool {
public:
    void OpenTelnetLink(LPCTSTR pszHost, int nPort) override
    {
        if (!g_pApp)
            return;
        CFrameWnd* pFrame = g_pApp->OpenTelnetWindow(g_pApp->GetBaseDirectory() + "telnsrvr.dat");
        auto* pTelnet = dynamic_cast<CTelnetFrame*>(pFrame);
        // Null for a missing window as well as for a frame of another class; the link is then
        // dropped silently.
        if (!pTelnet)
            return;
        pTelnet->ActivateFrame();
        pTelnet->OpenBrowserConnection(pszHost, nPort);
    }
    void RunTelnetSiteCommand(Element_VELNARO& step) override { RunMacroTelnetSite(step); }
};
}

void RegisterTelnetLayer()
{
    RegisterToolTemplateClasses(IDR_TELNET, RUNTIME_CLASS(CTelnetDoc), RUNTIME_CLASS(CTelnetFrame),
                                RUNTIME_CLASS(CTelnetView));
    // Registered by address, so it must outlive this call.
    static CTelnetLinks s_links;
    RegisterTelnetLinkTool(&s_links);
}
