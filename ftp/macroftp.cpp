// The FTP site macro command.
#include "ftp/macroftp.h"

#include "core/velnaroapp.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpsites.h"
#include "html/macrotag.h"
#include "platform/base/file.h"

#include <memory>

void RunMacroFtpSite(Element_VELNARO& step)
{
    CString strType = step.GetTextOrEmpty("host_type");
    if (strType.IsEmpty())
        strType = "Auto Detect";
    CString strLogin = step.GetTextOrEmpty("login_name");
    if (strLogin.IsEmpty())
        strLogin = "anonymous";
    AddFTPSite(step.GetTextOrEmpty("site_name"), step.GetTextOrEmpty("host_name"), step.GetTextOrEmpty("description"),
               strType, strLogin, step.GetTextOrEmpty("password"), step.GetTextOrEmpty("account"),
               step.GetTextOrEmpty("initial_dir"));
}

BOOL AddFTPSite(const CString& strName, const CString& strHost, const CString& strDescription,
                const CString& strHostType, const CString& strLogin, const CString& strPassword,
                const CString& strAccount, const CString& strInitialDirectory)
{
    auto pSite = std::make_unique<CFtpConnection>(strName, strHost, strDescription, strHostType, strLogin, strPassword,
                                                  strAccount, strInitialDirectory);
    // While the FTP window is open its document holds the list and writes it
    // when it closes; the site goes there so that save keeps it.
    if (g_pApp) {
        if (auto* pDoc = dynamic_cast<CFTPDoc*>(g_pApp->GetToolDocument(CVelnaroApp::toolFTP))) {
            pDoc->AddConnection(pSite.release());
            pDoc->UpdateAllViews(nullptr, FTP_HINT_SITES);
            return TRUE;
        }
    }
    const CString strPath = GetDataBaseDirectory() + "ftpsrvrs.dat";
    CFtpConnectionArray sites;
    CFileStatus status;
    // A list that exists but cannot be read is kept (aside, when damaged),
    // never replaced by a list of one site.
    if (CFile::GetStatus(strPath, status) && !LoadFtpSiteList(strPath, sites))
        return FALSE;
    sites.AddConnection(pSite.release());
    return SaveFtpSiteList(strPath, sites);
}
