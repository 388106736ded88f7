// The login: picks the current user (a list of names when there are
// several, a password when the account has one, three tries) and replaces
// everything that belongs to a user. The application object owns one and
// forwards Login and ChooseUser to it.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CBrowserData;
class CDirManager;
class CUserInfo;
class CUserPreferences;
class CUsersData;
class CWindowPlacements;
struct WINDOWPLACEMENT;

// The questions the login asks: the choose-user and password dialogs in
// the program, a script in tests.
class ILoginPrompt {
public:
    virtual ~ILoginPrompt() = default;
    // The account list, sorted by name, with the entry of nSelect selected
    // (the first entry when -1). IDOK with nChosen set, or IDCANCEL.
    virtual int ChooseUser(const CUsersData& users, int nSelect, int& nChosen) = 0;
    // The password dialog. strText is shown (masked) and receives what was
    // typed; the same string is passed to every try.
    virtual int EnterPassword(CString& strText) = 0;
    virtual void Beep(UINT nType) = 0;
    virtual int MessageBox(LPCTSTR pszText, UINT nType) = 0;
};

// The windows around the login (main frame, tool windows, splash).
class ILoginWindows {
public:
    virtual ~ILoginWindows() = default;
    // Telnet, browser, mail, FTP and news; FALSE when one stays (its
    // question or dialog is up, or the user keeps it) or a question or
    // dialog of the main window is up: nothing of the change is done then.
    virtual BOOL CloseToolWindows() = 0;
    // FALSE when there is no main frame.
    virtual BOOL GetMainFramePlacement(WINDOWPLACEMENT& wp) = 0;
    // Scene 0, and the main frame shown when it exists.
    virtual void ActivateFirstScene() = 0;
    // During start-up: the splash shown and painted at once.
    virtual void ShowSplash() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The main frame's hooks; they do nothing today.
    virtual void OnUserDetailsChanged() = 0;
    virtual void CheckMailAtLogin(int nReason) = 0;
};

// The browser's history list, per user. The browser registers it; without
// one there is no history to save or load.
class IUserHistory {
public:
    virtual ~IUserHistory() = default;
    // Nothing when there is no history.
    virtual void SaveHistory(const CString& /*strPath*/) {}
    // Deletes the list and makes a new one loaded from the file.
    virtual void ReplaceHistory(const CString& /*strPath*/) {}
};

// The library of bookcases, which shows each user's own.
// The scenes register it; without one there is no library.
class IUserLibrary {
public:
    virtual ~IUserLibrary() = default;
    virtual void SaveLibrary() {}
    // Deletes the library object and loads a new one from the file.
    virtual void ReplaceLibrary(const CString& /*strPath*/) {}
    // At exit: saved and let go.
    virtual void ExitLibrary() {}
};

// The browser's caches. The browser registers them; without one there is
// no cache.
class IUserCache {
public:
    virtual ~IUserCache() = default;
    virtual void ApplyCacheSettings(const CBrowserData& /*browser*/) {}
    virtual void EmptyCache() {}
    virtual void ClearPageCache() {}
    // The names and passwords typed for web sites in this run: what one
    // account typed is never sent for another.
    virtual void ForgetSitePasswords() {}
};

// The registered per-user parts, or the defaults. Null puts the defaults
// back.
IUserHistory& UserHistory();
void RegisterUserHistory(IUserHistory* pHistory);
IUserLibrary& UserLibrary();
void RegisterUserLibrary(IUserLibrary* pLibrary);
IUserCache& UserCache();
void RegisterUserCache(IUserCache* pCache);

// The content filter's two rating lists.
class IUserCensorLists {
public:
    virtual ~IUserCensorLists() = default;
    // Both lists made anew for the current user from the base directory.
    virtual void BuildLists(const CString& strBaseDirectory) = 0;
};

extern const char kHistoryFileName[];  // "History.cbh"
extern const char kLibraryFileName[];  // "Library.dat"
extern const char kWrongPasswordText[];

class CLogin {
public:
    CLogin(CUsersData& users, CWindowPlacements& placements, CUserPreferences& prefs);

    // Parts of the program not every build or test has; null ones are skipped.
    void SetPrompt(ILoginPrompt* p) { m_pPrompt = p; }
    void SetWindows(ILoginWindows* p) { m_pWindows = p; }
    void SetCensorLists(IUserCensorLists* p) { m_pCensorLists = p; }
    // Told the current user's directory name after each change.
    void SetDirManager(CDirManager* p) { m_pDirs = p; }
    // The application's stretch-scenes switch, taken from the preferences.
    void SetStretchScenesSwitch(BOOL* p) { m_pStretchScenes = p; }
    void SetBaseDirectory(const CString& str) { m_strBaseDir = str; }

    // The whole sequence; TRUE when a user was chosen and unlocked.
    BOOL Login();
    // The choice and the password only: the account chosen and unlocked,
    // which the whole sequence makes current only once its password is
    // accepted (until then the previous one stays current, while the
    // questions' loops serve the program). FALSE when none was.
    BOOL ChooseUser(CUserInfo*& pChosen);

    CUserInfo* GetCurrentUser() const { return m_pCurrentUser; }
    void SetCurrentUser(CUserInfo* pUser);
    // The current user's directory, ending in "/"; empty when nobody is
    // logged in.
    CString GetUserDirectory() const;

private:
    CUsersData& m_users;
    CWindowPlacements& m_placements;
    CUserPreferences& m_prefs;
    CUserInfo* m_pCurrentUser = nullptr;
    ILoginPrompt* m_pPrompt = nullptr;
    ILoginWindows* m_pWindows = nullptr;
    IUserCensorLists* m_pCensorLists = nullptr;
    CDirManager* m_pDirs = nullptr;
    BOOL* m_pStretchScenes = nullptr;
    CString m_strBaseDir;
};
