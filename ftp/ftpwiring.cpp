/*
 * Binds the FTP window's classes to their template and hands out one object that turns page links
 * into connections and macro steps into site entries.
 */
#include "ftp/ftpwiring.h"

#include "browser/toollinks.h"
#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "ftp/macroftp.h"
#include "resources/templates.h"

namespace {
class CFtpLinks : public IFtpLinkTool {
public:
    void OpenFtpLink(LPCTSTR pszHost, int nPort, LPCTSTR pszFolder) override
    {
        if (!g_pApp)
            return;
        auto* pFrame = dynamic_cast<CFTPFrame*>(g_pApp->OpenFTPWindow(g_pApp->GetBaseDirectory() + "ftpsrvrs.dat"));
        // Null when no window opened or the frame is of another class; the link is then dropped.
        if (!pFrame)
            return;
        pFrame->ActivateFrame();
        pFrame->OpenBrowserConnection(pszHost, pszFolder, nPort);
    }
    void RunFtpSiteCommand(Element_VELNARO& step) override { RunMacroFtpSite(step); }
};
}  // namespace

void RegisterFtpLayer()
{
    RegisterToolTemplateClasses(IDR_FTP, RUNTIME_CLASS(CFTPDoc), RUNTIME_CLASS(CFTPFrame), RUNTIME_CLASS(CFTPView));
    // Static because its address is handed out and must outlive this call.
    static CFtpLinks s_links;
    RegisterFtpLinkTool(&s_links);
}
