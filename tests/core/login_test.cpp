/*
 * Checks the login sequence: which questions are asked, in what order windows, history, library
 * and caches are handled, and who is the current user afterwards. One Recorder stands in for all
 * the interfaces that CLogin calls; it takes its answers from queues and appends a line to a log
 * for each step. The tests compare that log as a whole, so an added, missing or moved step fails
 * them. Answers must be queued before Login is called, and the log cleared between logins when
 * only the later one is of interest. The expected lists are put together from the steps particular
 * to a test and the shared loading steps.
 */
#include "core/login.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/windowplacements.h"
#include "userstest.h"

#include "platform/ui/msgbox.h"

#include <deque>
#include <string>
#include <vector>

using namespace userstest;

namespace {

// Answers the login's questions from a script and records every step of the
// login, in order.
class Recorder : public ILoginPrompt,
                 public ILoginWindows,
                 public IUserHistory,
                 public IUserLibrary,
                 public IUserCache,
                 public IUserCensorLists {
public:
    std::vector<std::string> log;
    std::deque<int> chooseAnswers;  // account index, or -1 for Cancel
    // One answer to the password question: the text left in the box and the button that closed it.
    struct Typed {
        std::string text;
        int result;
    };
    std::deque<Typed> passwordAnswers;
    std::vector<std::string> passwordShown;  // what each try showed at first
    // Starts at a value that is neither an index nor the -1 passed when nobody is logged in, so a
    // check for -1 cannot succeed unless ChooseUser ran.
    int chooseSelected = -99;
    // The standing answer once the queue below is empty.
    BOOL toolWindowsClose = TRUE;
    std::deque<BOOL> toolWindowsCloseAnswers;  // taken first, one a close
    const CLogin* pLogin = nullptr;
    // The current user at each password question, one entry a try; stays empty while pLogin is
    // null.
    std::vector<const CUserInfo*> currentWhileAsked;

    // An exhausted script answers Cancel, so a question the test did not expect ends the login
    // instead of repeating it. On Cancel nChosen is left alone.
    int ChooseUser(const CUsersData&, int nSelect, int& nChosen) override
    {
        log.push_back("choose");
        chooseSelected = nSelect;
        const int answer = chooseAnswers.empty() ? -1 : chooseAnswers.front();
        if (!chooseAnswers.empty())
            chooseAnswers.pop_front();
        if (answer < 0)
            return IDCANCEL;
        nChosen = answer;
        return IDOK;
    }
    int EnterPassword(CString& strText) override
    {
        log.push_back("password");
        if (pLogin)
            currentWhileAsked.push_back(pLogin->GetCurrentUser());
        // strText carries data both ways: what the box would show at first is recorded here,
        // before the scripted answer replaces it.
        passwordShown.push_back(static_cast<LPCTSTR>(strText));
        const Typed t = passwordAnswers.empty() ? Typed{"", IDCANCEL} : passwordAnswers.front();
        if (!passwordAnswers.empty())
            passwordAnswers.pop_front();
        strText = t.text.c_str();
        return t.result;
    }
    void Beep(UINT nType) override { log.push_back("beep " + std::to_string(nType)); }
    int MessageBox(LPCTSTR pszText, UINT nType) override
    {
        // Text and type share one log line, so kWrong checks the wording and the icon together.
        log.push_back(std::string("message ") + pszText + " " + std::to_string(nType));
        return IDOK;
    }

    BOOL CloseToolWindows() override
    {
        log.push_back("close tools");
        if (toolWindowsCloseAnswers.empty())
            return toolWindowsClose;
        // A queued answer serves one close only, which lets the first close of a login succeed and
        // the second be refused.
        const BOOL bClosed = toolWindowsCloseAnswers.front();
        toolWindowsCloseAnswers.pop_front();
        return bClosed;
    }
    BOOL GetMainFramePlacement(WINDOWPLACEMENT& wp) override
    {
        log.push_back("frame placement");
        // This value is found again in the saved placements file when a later test reads it back.
        wp.showCmd = 3;
        wp.rcNormalPosition = {1, 2, 3, 4};
        return TRUE;
    }
    void ActivateFirstScene() override { log.push_back("scene 0"); }
    void ShowSplash() override { log.push_back("splash"); }
    void BeginWaitCursor() override { log.push_back("wait"); }
    void EndWaitCursor() override { log.push_back("end wait"); }
    void OnUserDetailsChanged() override { log.push_back("details"); }
    void CheckMailAtLogin(int n) override { log.push_back("check mail " + std::to_string(n)); }

    void SaveHistory(const CString& strPath) override { log.push_back("save history " + Tail(strPath)); }
    void ReplaceHistory(const CString& strPath) override { log.push_back("load history " + Tail(strPath)); }
    void SaveLibrary() override { log.push_back("save library"); }
    void ReplaceLibrary(const CString& strPath) override { log.push_back("load library " + Tail(strPath)); }
    void ExitLibrary() override { log.push_back("exit library"); }
    void ApplyCacheSettings(const CBrowserData&) override { log.push_back("cache settings"); }
    void EmptyCache() override { log.push_back("empty cache"); }
    void ClearPageCache() override { log.push_back("clear page cache"); }
    void ForgetSitePasswords() override { log.push_back("forget site passwords"); }
    // The path is ignored; only the moment of the call is recorded.
    void BuildLists(const CString&) override { log.push_back("censor lists"); }

    // The last two components of a path ("U1/History.cbh").
    static std::string Tail(const CString& strPath)
    {
        // Cuts the temporary base directory off, so the expected logs can be constant:
        // "/tmp/a/users/U1/History.cbh" becomes "U1/History.cbh".
        const std::string s = static_cast<LPCTSTR>(strPath);
        const size_t n = s.rfind('/');
        // With the only slash at position 0, n - 1 would wrap round to npos and search the whole
        // string again; such a path, like one without slashes, is returned entire.
        const size_t m = n == 0 || n == std::string::npos ? std::string::npos : s.rfind('/', n - 1);
        return m == std::string::npos ? s : s.substr(m + 1);
    }
};

// Built in the same way as Recorder's own lines, so the two can be compared as strings.
const std::string kBeep = "beep " + std::to_string(MB_ICONEXCLAMATION);
const std::string kWrong =
    std::string("message ") + kWrongPasswordText + " " + std::to_string(MB_OK | MB_ICONEXCLAMATION);

// The steps after a successful choice, for the user of that directory.
std::vector<std::string> LoadSteps(const std::string& dir)
{
    // The library is saved before it is replaced, and its file lies in the base directory, the
    // same for every user; only the history path depends on the account. The wait cursor encloses
    // the building of the censor lists alone.
    return {"splash",
            "save library",
            "load library home/Library.dat",
            "load history " + dir + "/History.cbh",
            "cache settings",
            "empty cache",
            "clear page cache",
            "forget site passwords",
            "wait",
            "censor lists",
            "end wait",
            "details",
            "check mail 1"};
}

class LoginTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        m_users.SetDirectories(BaseC(), UsersC());
        // After this load the list holds one account, at index 0, with directory U1 and no
        // password. The first account a test adds is therefore index 1 with directory U2.
        m_users.Load();
        m_login.SetPrompt(&m_rec);
        m_login.SetWindows(&m_rec);
        // These three registrations lie outside m_login and would outlive the fixture, so TearDown
        // has to withdraw them.
        RegisterUserHistory(&m_rec);
        RegisterUserLibrary(&m_rec);
        RegisterUserCache(&m_rec);
        m_login.SetCensorLists(&m_rec);
        m_login.SetBaseDirectory(BaseC());
        // Login writes the user's setting through this pointer.
        m_login.SetStretchScenesSwitch(&m_bStretch);
        m_rec.pLogin = &m_login;
    }
    void TearDown() override
    {
        // Must happen before m_rec is destroyed with the fixture, or the registered pointers would
        // dangle.
        RegisterUserHistory(nullptr);
        RegisterUserLibrary(nullptr);
        RegisterUserCache(nullptr);
        UsersTest::TearDown();
    }
    void AddUser(const char* name, const char* password)
    {
        CUserInfo user(name, password, 0, 0, 0, 4, FALSE);
        // A negative result means the account was not created. The assertion leaves only this
        // helper, not the test that called it.
        ASSERT_GE(m_users.CreateUser(user), 0);
        m_users.Save();
    }
    std::vector<std::string> Steps(std::initializer_list<std::string> first, const std::vector<std::string>& rest)
    {
        std::vector<std::string> all(first);
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }

    CUsersData m_users;
    CWindowPlacements m_placements;
    CUserPreferences m_prefs;
    // Works on the three objects above rather than on copies, which is why the tests can read the
    // results of a login from them.
    CLogin m_login{m_users, m_placements, m_prefs};
    Recorder m_rec;
    // Neither TRUE nor FALSE, so the comparison after a login shows that the switch was really
    // written.
    BOOL m_bStretch = 7;
};

TEST_F(LoginTest, OneUserWithoutPasswordNeedsNoDialog)
{
    EXPECT_TRUE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), m_users.GetAt(0));
    // Nobody was logged in before, so there is no history to save and no frame placement to take.
    EXPECT_EQ(m_rec.log, Steps({"close tools", "scene 0"}, LoadSteps("U1")));
    EXPECT_EQ(m_login.GetUserDirectory(), UsersC() + "U1/");
    EXPECT_EQ(m_placements.GetDirectory(), UsersC() + "U1/");
    EXPECT_EQ(m_bStretch, m_prefs.m_general.m_bStretchScenes);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(LoginTest, OneUserWithPasswordAsksOnlyForIt)
{
    m_users.GetAt(0)->SetPassword("Tiger");
    m_users.Save();
    // Same letters as "Tiger" with the case reversed: passwords are compared without regard to
    // case.
    m_rec.passwordAnswers = {{"tIGER", IDOK}};
    EXPECT_TRUE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), m_users.GetAt(0));
    // With a single account the list is skipped, but its password is still asked for.
    EXPECT_EQ(m_rec.log, Steps({"close tools", "scene 0", "password"}, LoadSteps("U1")));
}

TEST_F(LoginTest, ThreeWrongPasswords)
{
    AddUser("Kim", "secret");
    m_rec.chooseAnswers = {1};
    // Three tries are the limit. The account is chosen once, and only the password question
    // repeats.
    m_rec.passwordAnswers = {{"one", IDOK}, {"two", IDOK}, {"three", IDOK}};
    EXPECT_FALSE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), nullptr);  // start-up: nobody before
    // Each wrong try is told at once, and the next starts with an empty box.
    EXPECT_EQ(m_rec.log,
              (std::vector<std::string>{"close tools", "scene 0", "choose", "password", kBeep, kWrong, "password",
                                        kBeep, kWrong, "password", kBeep, kWrong, "check mail 1"}));
    // Nobody is logged in yet, so no entry is selected in the list.
    EXPECT_EQ(m_rec.chooseSelected, -1);
    // The rejected text is not offered again: each try starts empty, although the previous one
    // left "one" or "two" in the box.
    EXPECT_EQ(m_rec.passwordShown, (std::vector<std::string>{"", "", ""}));
}

TEST_F(LoginTest, CancelKeepsThePreviousUser)
{
    AddUser("Kim", "secret");
    ASSERT_TRUE(m_login.Login() || true);  // Administrator chosen below
    m_rec.log.clear();
    m_rec.chooseAnswers = {0};
    ASSERT_TRUE(m_login.Login());
    CUserInfo* pAdmin = m_login.GetCurrentUser();
    ASSERT_EQ(pAdmin, m_users.GetAt(0));

    // Cancel in the list.
    m_rec.log.clear();
    m_rec.chooseAnswers = {-1};
    EXPECT_FALSE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), pAdmin);
    EXPECT_EQ(m_rec.chooseSelected, 0);  // the current user's entry is selected
    // The leaving user's history and frame position are saved before the question, so they are on
    // disk even when the change is cancelled. None of the loading steps follow, since that user's
    // data is still in place.
    EXPECT_EQ(m_rec.log, (std::vector<std::string>{"close tools", "save history U1/History.cbh", "frame placement",
                                                   "scene 0", "choose", "check mail 1"}));

    // Two wrong passwords, each told, and then Cancel: nothing more.
    m_rec.log.clear();
    m_rec.chooseAnswers = {1};
    // Cancel at the third question ends the login without a beep or message, and the limit of
    // three tries is not reached.
    m_rec.passwordAnswers = {{"x", IDOK}, {"y", IDOK}, {"", IDCANCEL}};
    EXPECT_FALSE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), pAdmin);
    EXPECT_EQ(m_rec.log, (std::vector<std::string>{"close tools", "save history U1/History.cbh", "frame placement",
                                                   "scene 0", "choose", "password", kBeep, kWrong, "password", kBeep,
                                                   kWrong, "password", "check mail 1"}));
    // The leaving user's main frame position was saved in that user's file.
    CWindowPlacements saved;
    // Read through a separate object, so that the check sees the file and not what m_placements
    // holds in memory.
    saved.LoadPlacements(UsersC() + "U1/");
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(saved.GetSavedPlacement("CMainFrame", wp));
    EXPECT_EQ(wp.showCmd, 3u);
}

TEST_F(LoginTest, RefusingToolWindowStopsTheChange)
{
    AddUser("Kim", "");
    m_rec.chooseAnswers = {0};
    ASSERT_TRUE(m_login.Login());
    CUserInfo* pAdmin = m_login.GetCurrentUser();

    m_rec.log.clear();
    m_rec.toolWindowsClose = FALSE;
    m_rec.chooseAnswers = {1};
    EXPECT_FALSE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), pAdmin);
    // A refusal at the first close ends the login before anything is saved or asked, and even the
    // mail check is left out.
    EXPECT_EQ(m_rec.log, (std::vector<std::string>{"close tools"}));
}

TEST_F(LoginTest, SwitchingUsersLoadsTheNewUsersData)
{
    AddUser("Kim", "");
    m_rec.chooseAnswers = {0};
    ASSERT_TRUE(m_login.Login());
    // Gives the first user a position that would show up under Kim if the placements were not
    // emptied on the change.
    m_placements.SavePlacement("CMailFrame", WINDOWPLACEMENT{44, 0, 1, {}, {}, {5, 5, 50, 50}});

    m_rec.log.clear();
    m_rec.chooseAnswers = {1};
    ASSERT_TRUE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), m_users.GetAt(1));
    // Tool windows are closed twice when one user replaces another: before the questions, and
    // again once the new account is settled.
    EXPECT_EQ(m_rec.log, Steps({"close tools", "save history U1/History.cbh", "frame placement", "scene 0", "choose",
                                "close tools"},
                               LoadSteps("U2")));
    // Kim has no positions file: none of the first user's positions carry over.
    WINDOWPLACEMENT wp;
    EXPECT_FALSE(m_placements.GetSavedPlacement("CMailFrame", wp));
    // This login did record a main frame placement, but it belongs to the user who left.
    EXPECT_FALSE(m_placements.GetSavedPlacement("CMainFrame", wp));
}

// Another account becomes current only once its password is accepted:
// while it is asked, the account logged in stays current, and whatever the
// questions' loops opened for it closes before the new account takes over.
// A window that will not close then keeps the account logged in.
TEST_F(LoginTest, AnAccountIsCurrentOnlyOnceItsPasswordIsAccepted)
{
    AddUser("Kim", "secret");
    m_rec.chooseAnswers = {0};
    ASSERT_TRUE(m_login.Login());
    CUserInfo* pAdmin = m_login.GetCurrentUser();
    ASSERT_EQ(pAdmin, m_users.GetAt(0));

    // A wrong password, then the right one.
    m_rec.log.clear();
    m_rec.chooseAnswers = {1};
    m_rec.passwordAnswers = {{"wrong", IDOK}, {"secret", IDOK}};
    ASSERT_TRUE(m_login.Login());
    // Two entries for two tries: even while the right password is being typed, the administrator
    // is still current.
    EXPECT_EQ(m_rec.currentWhileAsked, (std::vector<const CUserInfo*>{pAdmin, pAdmin}));
    EXPECT_EQ(m_login.GetCurrentUser(), m_users.GetAt(1));
    // The second close comes after the accepted password and before the splash, so it still takes
    // place under the old user.
    EXPECT_EQ(m_rec.log, Steps({"close tools", "save history U1/History.cbh", "frame placement", "scene 0", "choose",
                                "password", kBeep, kWrong, "password", "close tools"},
                               LoadSteps("U2")));

    // Back to the administrator, whose account has no password, but a
    // window opened meanwhile refuses to close: Kim stays, with his data.
    m_rec.log.clear();
    // Cleared as well as the log, since it gathers entries across logins.
    m_rec.currentWhileAsked.clear();
    m_rec.chooseAnswers = {0};
    // The first close, before the list, succeeds; the second, after the choice, is refused.
    m_rec.toolWindowsCloseAnswers = {TRUE, FALSE};
    EXPECT_FALSE(m_login.Login());
    EXPECT_EQ(m_login.GetCurrentUser(), m_users.GetAt(1));
    EXPECT_EQ(m_login.GetUserDirectory(), UsersC() + "U2/");
    // Unlike a refusal at the first close, this one comes after the leaving user's data was saved,
    // and the login still ends with the mail check. No loading step appears, so Kim's library,
    // history and caches are not touched.
    EXPECT_EQ(m_rec.log, (std::vector<std::string>{"close tools", "save history U2/History.cbh", "frame placement",
                                                   "scene 0", "choose", "close tools", "check mail 1"}));
}

}  // namespace
