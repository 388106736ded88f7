#include "core/corewiring.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/login.h"
#include "core/usercommands.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"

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
        const CUserInfo* pUser = UserSession().GetCurrentUser();
        return BOOL(pUser && pUser->m_bAdministrator);
    }
    CString GetCurrentUserName() override
    {
        const CUserInfo* pUser = UserSession().GetCurrentUser();
        return pUser ? pUser->GetName() : CString();
    }
    CString GetCurrentUserDirectory() override { return UserSession().GetLogin().GetUserDirectory(); }
    CString GetCurrentUserMailDirectory() override
    {
        CString strPath;
        const CDirManager* pDirs = g_pApp->GetDirManager();
        if (pDirs && UserSession().GetCurrentUser())
            pDirs->GetUserMailPath(strPath);
        return strPath;
    }
};

}  // namespace

void RegisterCoreLayer()
{
    static CSessionUserServices s_services;
    RegisterUserServices(&s_services);
    RegisterUserCommands();
}
