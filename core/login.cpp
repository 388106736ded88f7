/*
 * Changes the logged-in account in a fixed order: what belongs to the leaving user is saved, the
 * new account is chosen and unlocked, and only then is it made current and its files loaded. Login
 * drives the steps through interfaces for windows, prompts, history, library and cache, while
 * ChooseUser only asks and changes no state of the login. The order matters because
 * GetUserDirectory follows the current user: the same call names the old directory before
 * SetCurrentUser and the new one after it.
 */
#include "core/login.h"

#include "core/dirmanager.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/windowplacements.h"
#include "common/trace.h"
#include "platform/base/registered.h"
#include "platform/ui/msgbox.h"

const char kHistoryFileName[] = "History.cbh";
const char kLibraryFileName[] = "Library.dat";
const char kWrongPasswordText[] = "The password is incorrect.  See your administrator for help.";

namespace {
constexpr int kPasswordTries = 3;
}

CLogin::CLogin(CUsersData& users, CWindowPlacements& placements, CUserPreferences& prefs)
    : m_users(users), m_placements(placements), m_prefs(prefs)
{}

void CLogin::SetCurrentUser(CUserInfo* pUser)
{
    m_pCurrentUser = pUser;
    // The directory manager gets the account's bare directory name, not the path GetUserDirectory
    // returns, and an empty string when nobody is logged in.
    if (m_pDirs)
        m_pDirs->SetCurrentUserDirectory(pUser ? pUser->m_strDirectory : CString());
}

CString CLogin::GetUserDirectory() const
{
    return m_pCurrentUser ? m_users.GetUserDirectory(*m_pCurrentUser) : CString();
}

BOOL CLogin::Login()
{
    // 1. The tool windows close first; mail or news may refuse, and then
    // nothing changes.
    TraceMessage("Login: Close all windows");
    if (m_pWindows && !m_pWindows->CloseToolWindows())
        return FALSE;
    // This has to happen while the leaving user is still current, or the old history would be
    // written into the new user's directory.
    if (m_pCurrentUser)
        UserHistory().SaveHistory(GetUserDirectory() + kHistoryFileName);

    // 2. The leaving user's main frame position.
    TraceMessage("Login: Check current user");
    if (m_pCurrentUser && m_pWindows) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        TraceMessage("Login: Get window placements");
        // Recorded before the questions are asked, so the leaving user's position is taken even if
        // the login is then cancelled. It must stay ahead of LoadPlacements, which brings in the
        // next user's positions.
        if (m_pWindows->GetMainFramePlacement(wp)) {
            TraceMessage("Login: Set main frame placement");
            m_placements.SavePlacement("CMainFrame", wp);
        }
    }

    // 3.
    TraceMessage("Login:Activate scene 0");
    if (m_pWindows)
        m_pWindows->ActivateFirstScene();

    // 4.
    TraceMessage("Login:user dialog");
    CUserInfo* pChosen = nullptr;
    // pChosen can be set although the result is FALSE, for instance after three wrong passwords,
    // so only bResult tells whether it may be used.
    BOOL bResult = ChooseUser(pChosen);
    // The questions' loops served the program for the account still logged
    // in (a page handed over by a second start opens the browser): what
    // they opened closes before another account takes over, and a window
    // that will not close keeps that account, as at the first step.
    if (bResult && m_pCurrentUser && pChosen != m_pCurrentUser && m_pWindows && !m_pWindows->CloseToolWindows())
        bResult = FALSE;
    if (bResult) {
        // From here on the new account is current; the steps below load its data and rely on this.
        SetCurrentUser(pChosen);
        const CString strUserDir = GetUserDirectory();
        // 5.
        if (m_pWindows)
            m_pWindows->ShowSplash();
        // 6.
        TraceMessage("Login:load window positions");
        m_placements.LoadPlacements(strUserDir);
        // 7.
        TraceMessage("Login:save current library");
        // The library in memory is saved before ReplaceLibrary discards it.
        UserLibrary().SaveLibrary();
        TraceMessage("Login:delete current library");
        TraceMessage("Login:make new library");
        TraceMessage("Login:load new library");
        // The library file lies in the base directory, unlike the history and preferences, which
        // come from the user's own directory.
        UserLibrary().ReplaceLibrary(m_strBaseDir + kLibraryFileName);
        // 8.
        TraceMessage("Login:delete history");
        TraceMessage("Login:construct and load new history");
        // Nothing is saved here, since the old history was written at the first step.
        UserHistory().ReplaceHistory(strUserDir + kHistoryFileName);
        // 9.
        TraceMessage("Login:load prefs");
        // Must come before the scene switch and the cache settings, which are both taken from the
        // freshly loaded preferences.
        m_prefs.Load(strUserDir);
        if (m_pStretchScenes)
            *m_pStretchScenes = m_prefs.m_general.m_bStretchScenes;
        // 10.
        TraceMessage("Login:set cache prefs");
        {
            IUserCache& cache = UserCache();
            cache.ApplyCacheSettings(m_prefs.m_browser);
            // Cached pages and typed passwords are dropped at every completed login, also when the
            // same account logs in again.
            cache.EmptyCache();
            cache.ClearPageCache();
            cache.ForgetSitePasswords();
        }
        // 11.
        if (m_pWindows)
            m_pWindows->BeginWaitCursor();
        TraceMessage("Login:delete user censor list");
        TraceMessage("Login:delete dm censor list");
        TraceMessage("LOAD: wardlyne lists");
        TraceMessage("LOAD: wardlyne lists (dm)");
        if (m_pCensorLists)
            m_pCensorLists->BuildLists(m_strBaseDir);
        if (m_pWindows)
            m_pWindows->EndWaitCursor();
        TraceMessage("Login:update user details");
        if (m_pWindows)
            m_pWindows->OnUserDetailsChanged();
    }
    // 12.
    TraceMessage("Login:check mail");
    // Reached after a cancelled or failed choice as well; only a refusal at the first step returns
    // before it.
    if (m_pWindows)
        m_pWindows->CheckMailAtLogin(1);
    return bResult;
}

BOOL CLogin::ChooseUser(CUserInfo*& pChosen)
{
    const int nCount = m_users.GetCount();
    if (nCount == 0)
        return FALSE;

    // A single account is taken without showing the list, but its password is still asked for
    // below.
    pChosen = m_users.GetAt(0);
    if (nCount >= 2) {
        int nChosen = -1;
        // The current user's entry is offered as the selection. The index that comes back is
        // checked against the count before GetAt uses it, so a bad answer counts as a cancel.
        if (!m_pPrompt || m_pPrompt->ChooseUser(m_users, m_users.IndexOf(m_pCurrentUser), nChosen) != IDOK ||
            nChosen < 0 || nChosen >= nCount)
            return FALSE;
        pChosen = m_users.GetAt(nChosen);
    }
    // An account without a password is unlocked at once, with no dialog.
    if (pChosen->m_strPassword.IsEmpty())
        return TRUE;

    for (int nTry = 0; nTry < kPasswordTries; ++nTry) {
        // Each try starts with an empty box: the wrong text is not offered
        // again.
        CString strTyped;
        // Cancelling ends the login at once and does not use up the remaining tries.
        if (!m_pPrompt || m_pPrompt->EnterPassword(strTyped) != IDOK)
            return FALSE;
        if (pChosen->CheckPassword(strTyped))
            return TRUE;
        // The user is told at once, not only after the last try.
        m_pPrompt->Beep(MB_ICONEXCLAMATION);
        m_pPrompt->MessageBox(kWrongPasswordText, MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached after the third wrong password, whose message has already been shown.
    return FALSE;
}

// The part is looked up at each call, so one registered later is used from the next call on.
IUserHistory& UserHistory() { return RegisteredOrDefault<IUserHistory>(); }
void RegisterUserHistory(IUserHistory* pHistory) { Registered<IUserHistory>() = pHistory; }
IUserLibrary& UserLibrary() { return RegisteredOrDefault<IUserLibrary>(); }
void RegisterUserLibrary(IUserLibrary* pLibrary) { Registered<IUserLibrary>() = pLibrary; }
IUserCache& UserCache() { return RegisteredOrDefault<IUserCache>(); }
void RegisterUserCache(IUserCache* pCache) { Registered<IUserCache>() = pCache; }
