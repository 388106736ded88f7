// The running program's accounts, login and saved window positions, and the
// start-up and exit steps that use them. The application object reaches them
// through IUserServices, which the core's registration (core/corewiring.h)
// registers.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

#include <memory>

struct WINDOWPLACEMENT;
class CLogin;
class CUserInfo;
class CUsersData;
class CWindowPlacements;
class CWnd;

class CUserSession {
public:
    CUserSession();
    ~CUserSession();
    CUserSession(const CUserSession&) = delete;
    CUserSession& operator=(const CUserSession&) = delete;

    CUsersData& GetUsersData();
    CWindowPlacements& GetPlacements();
    CLogin& GetLogin();
    CUserInfo* GetCurrentUser() const;

    // Start-up: everything of an earlier run is let go, then the users file
    // of the application's users directory is read (the default account is
    // made when there is none). FALSE on a first start.
    BOOL LoadUsersFile();
    BOOL SaveUsersFile();
    BOOL DeleteUsersFile();
    BOOL Login();
    // At a first start (the users file had to be made), the account logged
    // in then, for as long as nobody else has logged in since.
    BOOL IsFirstStartAccount() const;
    // After an abandoned first start: nobody is logged in and nothing more is
    // written into the removed account's directory.
    void Logout();

    // The main frame's placement saved under a name; the saved one applied
    // to a window (its show command, or -1 when none was saved).
    void SaveMainFramePlacement(LPCTSTR pszName);
    int ApplyPlacement(LPCTSTR pszName, CWnd* pWnd);

    // At exit, for a logged-in user: what the layers above keep per user is
    // saved and let go.
    void ExitUserObjects();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The program's one session (made on first use).
CUserSession& UserSession();
