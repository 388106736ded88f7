/*
 * Connects lower layers, which know only the interfaces IUserServices and IOwnFolders, to the
 * session and the directory manager. The two adapter classes hold no state of their own: each call
 * is passed on to UserSession() or to the application's CDirManager, so answers reflect the moment
 * of the call. RegisterCoreLayer hands over one object of each class and then registers the user
 * commands.
 */
#include "core/corewiring.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/login.h"
#include "core/usercommands.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "platform/base/ownfiles.h"
#include "platform/ui/msgbox.h"

#include <vector>

namespace {

// The session as the application object sees it.
class CSessionUserServices : public IUserServices {
public:
    BOOL LoadUsersFile() override { return UserSession().LoadUsersFile(); }
    void DeleteUsersFile() override { UserSession().DeleteUsersFile(); }
    BOOL HasAccountsSetUp() override { return UserSession().GetUsersData().HasAccountsSetUp(); }
    BOOL SaveUsersFile() override { return UserSession().SaveUsersFile(); }
    BOOL Login() override { return UserSession().Login(); }
    void Logout() override { UserSession().Logout(); }
    void SavePlacement(LPCTSTR pszName) override { UserSession().SaveMainFramePlacement(pszName); }
    int ApplyPlacement(LPCTSTR pszName, CWnd* pWnd) override { return UserSession().ApplyPlacement(pszName, pWnd); }
    int GetUserCount() override { return UserSession().GetUsersData().GetCount(); }
    BOOL IsAdministrator() override
    {
        // With nobody logged in the pointer is null, which counts as no administrator.
        const CUserInfo* pUser = UserSession().GetCurrentUser();
        return BOOL(pUser && pUser->m_bAdministrator);
    }
    BOOL IsFirstStartAccount() override { return UserSession().IsFirstStartAccount(); }
    CString GetCurrentUserName() override
    {
        const CUserInfo* pUser = UserSession().GetCurrentUser();
        return pUser ? pUser->GetName() : CString();
    }
    CString GetCurrentUserDirectory() override { return UserSession().GetLogin().GetUserDirectory(); }
    CString GetCurrentUserMailDirectory() override
    {
        // The empty name makes GetUserMailPath deliver the directory alone; the result stays empty
        // when nobody is logged in.
        CString strPath;
        const CDirManager* pDirs = g_pApp->GetDirManager();
        if (pDirs && UserSession().GetCurrentUser())
            pDirs->GetUserMailPath(strPath);
        return strPath;
    }
};

// The program's data folders, wherever the installation put them, and the
// words for a choice of the user's that is one of the program's own.
class COwnDataFolders : public IOwnFolders {
public:
    void AddDataFolders(std::vector<CString>& folders) override
    {
        const CDirManager* pDirs = g_pApp ? g_pApp->GetDirManager() : nullptr;
        if (!pDirs)
            return;
        // Read from the manager at each call, so the list follows directories changed by a later
        // load. A data directory added to CDirManager has to be added here as well.
        for (const CString* p :
             {&pDirs->GetBaseDirectory(), &pDirs->GetCacheDirectory(), &pDirs->GetDefaultsDirectory(),
              &pDirs->GetLibraryDirectory(), &pDirs->GetMailDirectory(), &pDirs->GetRTResDirectory(),
              &pDirs->GetTempDirectory(), &pDirs->GetUsersDirectory()})
            folders.push_back(*p);
    }
    void TellRefusedChoice(const CString& strPath) override
    {
        CString strText;
        strText.Format(kOwnFileText, strPath.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
};

}  // namespace

// The header's extern declaration gives this const array external linkage and lets the class above
// use it before its definition. Its one %s takes the path.
const char kOwnFileText[] =
    "%s is one of Velnaro's own files or folders, which nothing you save, delete or rename may change. Please "
    "choose another name or folder.";

void RegisterCoreLayer()
{
    // Both objects are registered by address, so they are static and stay valid after this
    // function returns.
    static CSessionUserServices s_services;
    RegisterUserServices(&s_services);
    static COwnDataFolders s_folders;
    RegisterOwnFolders(&s_folders);
    RegisterUserCommands();
}
