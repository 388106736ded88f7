/*
 * Binds the account list, the saved window placements and the login into one session for the whole
 * process, and lets the login reach the application's windows through a small adapter.
 * LoadUsersFile comes first: it drops the former state, passes on the directories and notes a
 * first start. Login then ties that first start to one account directory, which
 * IsFirstStartAccount compares with the current one. Logout ends it.
 */
#include "core/usersession.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/login.h"
#include "core/logindlgs.h"
#include "core/mainfrm.h"
#include "core/userfilterlink.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "platform/ui/messages.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"

namespace {

// The windows around the login, as the application object has them.
class CAppLoginWindows : public ILoginWindows {
public:
    BOOL CloseToolWindows() override
    {
        // A question or dialog of the main window (its Address Book, its
        // preferences) shows the leaving user's data: the change of user
        // waits for it, refused as by the user's No.
        if (CWnd* pFrame = MainFrame(); pFrame && !CanCloseAtOnce(pFrame->m_hWnd))
            return FALSE;
        return g_pApp->CloseToolWindows() != 0;
    }

    BOOL GetMainFramePlacement(WINDOWPLACEMENT& wp) override
    {
        // FALSE without a live frame; wp is then left untouched.
        return MainFrame() && MainFrame()->GetWindowPlacement(&wp);
    }

    void ActivateFirstScene() override
    {
        g_pApp->ActivateScene(0);
        if (CWnd* pFrame = MainFrame())
            pFrame->ShowWindow(SW_SHOW);
    }

    void ShowSplash() override { SceneServices().ShowSplash(); }
    void BeginWaitCursor() override { g_pApp->DoWaitCursor(1); }
    void EndWaitCursor() override { g_pApp->DoWaitCursor(-1); }
    // The main frame's hooks do nothing.
    void OnUserDetailsChanged() override {}
    void CheckMailAtLogin(int) override {}

private:
    // Null also when the frame object remains but its window is gone, so callers need test only
    // the pointer.
    static CWnd* MainFrame()
    {
        CWnd* pFrame = g_pMainFrame;
        return pFrame && IsWindow(pFrame->m_hWnd) ? pFrame : nullptr;
    }
};

}  // namespace

// The login is built from users and placements, so both stand before it: members are constructed
// in this order and destroyed in reverse.
struct CUserSession::Parts {
    CUsersData users;
    CWindowPlacements placements;
    CLogin login;
    CDialogLoginPrompt dialogs;
    CAppLoginWindows windows;
    // A first start, and the directory of the account it logged in; the
    // right it gives ends for good when another account logs in.
    BOOL bFirstStart = FALSE;
    // Empty until a user is current after a Login call on a first start.
    CString strFirstStartAccount;

    // Dereferences the application's preferences, so g_pApp and its preferences must exist before
    // the session is first used.
    Parts() : login(users, placements, *g_pApp->GetUserPreferences())
    {
        login.SetPrompt(&dialogs);
        login.SetWindows(&windows);
        login.SetStretchScenesSwitch(&g_bStretchScenes);
        ConnectContentFilter(login);
    }
    // Runs before any member is destroyed, so the filter lets go of a login that is still whole.
    ~Parts() { DisconnectContentFilter(login); }
};

CUserSession::CUserSession() : m_parts(std::make_unique<Parts>()) {}

// Defaulted here, where Parts is complete, because unique_ptr needs the full type to delete it.
CUserSession::~CUserSession() = default;

CUsersData& CUserSession::GetUsersData() { return m_parts->users; }

CWindowPlacements& CUserSession::GetPlacements() { return m_parts->placements; }

CLogin& CUserSession::GetLogin() { return m_parts->login; }

CUserInfo* CUserSession::GetCurrentUser() const { return m_parts->login.GetCurrentUser(); }

BOOL CUserSession::LoadUsersFile()
{
    Parts& p = *m_parts;
    CDirManager* pDirs = g_pApp->GetDirManager();
    p.login.SetDirManager(pDirs);
    // Must precede DeleteAll below, which frees the account objects the login may still point to.
    p.login.SetCurrentUser(nullptr);
    p.placements.ClearPlacements();
    p.placements.SetDirectory(CString());
    p.users.DeleteAll();
    p.bFirstStart = FALSE;
    p.strFirstStartAccount.Empty();
    if (!pDirs)
        return FALSE;
    p.login.SetBaseDirectory(pDirs->GetBaseDirectory());
    p.users.SetDirectories(pDirs->GetBaseDirectory(), pDirs->GetUsersDirectory());
    const BOOL bLoaded = p.users.Load();
    // A damaged file counts as a first start too, while an opened file without accounts or with a
    // foreign magic number does not, although the default account is made in each case.
    p.bFirstStart = !bLoaded;
    return bLoaded;
}

BOOL CUserSession::SaveUsersFile() { return m_parts->users.Save(); }

BOOL CUserSession::DeleteUsersFile() { return m_parts->users.DeleteUsersFile(); }

BOOL CUserSession::Login()
{
    Parts& p = *m_parts;
    const BOOL bLoggedIn = p.login.Login();
    // Goes by the current user, not by Login's result. If U1 logs in first, U1 again changes
    // nothing; U2 clears the flag, and a later return to U1 does not restore it.
    if (p.bFirstStart && GetCurrentUser()) {
        const CString strAccount = p.login.GetUserDirectory();
        if (p.strFirstStartAccount.IsEmpty())
            p.strFirstStartAccount = strAccount;
        else if (strAccount != p.strFirstStartAccount)
            p.bFirstStart = FALSE;
    }
    return bLoggedIn;
}

BOOL CUserSession::IsFirstStartAccount() const
{
    const Parts& p = *m_parts;
    return p.bFirstStart && GetCurrentUser() && !p.strFirstStartAccount.IsEmpty() &&
           p.login.GetUserDirectory() == p.strFirstStartAccount;
}

void CUserSession::Logout()
{
    m_parts->bFirstStart = FALSE;
    m_parts->login.SetCurrentUser(nullptr);
    m_parts->placements.SetDirectory(CString());
}

void CUserSession::SaveMainFramePlacement(LPCTSTR pszName)
{
    CWnd* pFrame = g_pMainFrame;
    if (!GetCurrentUser() || !pFrame || !IsWindow(pFrame->m_hWnd))
        return;
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement requires the structure's length to be set beforehand.
    wp.length = sizeof wp;
    if (pFrame->GetWindowPlacement(&wp))
        m_parts->placements.SavePlacement(pszName, wp);
}

// Returns the show command applied, or -1 when there is no window or no saved placement.
int CUserSession::ApplyPlacement(LPCTSTR pszName, CWnd* pWnd)
{
    WINDOWPLACEMENT wp{};
    if (!pWnd || !m_parts->placements.GetSavedPlacement(pszName, wp))
        return -1;
    pWnd->SetWindowPlacement(&wp);
    return int(wp.showCmd);
}

void CUserSession::ExitUserObjects() { UserLibrary().ExitLibrary(); }

CUserSession& UserSession()
{
    // Built on the first call, not at program start, when g_pApp might not be set yet.
    static CUserSession session;
    return session;
}
