// The real application object with its real users file, login dialogs and
// window positions, in a fresh VELNARO_HOME: the login answered through the
// dialogs, a first start, and a main window that reopens where it was left.
#include <gtest/gtest.h>

#include "common/trace.h"
#include "core/appservices.h"
#include "core/corewiring.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "core/windowplacements.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "scene/library.h"
#include "scene/userlibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kWrongPassword[] = "The password is incorrect.  See your administrator for help.";

struct UsersStartup : ITraceSink {
    QTemporaryDir home;
    std::vector<std::string> log;

    UsersStartup()
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        RegisterVelnaroResources();
        RegisterTraceSink(this);
        RegisterCoreLayer();
    }
    ~UsersStartup() override
    {
        RegisterTraceSink(nullptr);
        if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
            g_pMainFrame->DestroyWindow();
    }

    void Trace(const char* text) override { log.push_back(text); }

    std::string Base() const { return home.path().toStdString() + "/"; }
    std::string Users() const { return Base() + "users/"; }

    // Accounts written the way the User Setup dialog leaves them.
    void MakeUsers(const std::vector<std::pair<const char*, const char*>>& accounts)
    {
        CUsersData users;
        users.SetDirectories(Base().c_str(), Users().c_str());
        ASSERT_TRUE(users.CreateUsersDirectory());
        for (const auto& [name, password] : accounts) {
            CUserInfo account;
            account.SetName(name);
            account.SetPassword(password);
            ASSERT_GE(users.CreateUser(account), 0);
        }
        ASSERT_TRUE(users.Save());
    }

    BOOL Start() { return StartApp(); }

    // The Exit command through the real loop: the frame saves its placement,
    // the exit writes the users file.
    int Exit()
    {
        g_pMainFrame->PostMessage(WM_COMMAND, ID_APP_EXIT);
        return theApp.Run();
    }

    // The trace texts that begin with "Login".
    std::vector<std::string> LoginSteps() const
    {
        std::vector<std::string> steps;
        for (const std::string& s : log)
            if (s.rfind("Login", 0) == 0 || s.rfind("LOAD: wardlyne", 0) == 0)
                steps.push_back(s);
        return steps;
    }
};

// Adds a private bookcase of that user, with one book, to "Library.dat".
void AddPrivateBookcase(const std::string& path, const char* user, const char* name, const char* location)
{
    CLibrary library(user);
    library.Load(path.c_str());
    CSection temp(name);
    temp.m_bPrivate = 1;
    CSection* bookcase = library.GetSection(library.AddSectionCopy(temp));
    auto* book = new CBook;
    book->SetProperties(name, name, location, 0, RGB(10, 20, 30));
    bookcase->AddBook(book);
    ASSERT_TRUE(library.Save(path.c_str()));
}

// The bookcases one user sees in "Library.dat", each with its book titles.
std::vector<std::string> Bookcases(const CLibrary& library)
{
    std::vector<std::string> seen;
    for (int i = 0; i < library.GetSectionCount(); ++i) {
        const CSection* bookcase = library.GetSection(i);
        std::string text(bookcase->m_strName.c_str());
        for (int b = 0; b < bookcase->GetBookCount(); ++b)
            text += std::string(" [") + bookcase->GetBook(b)->m_strTitle.c_str() + "]";
        seen.push_back(text);
    }
    return seen;
}

std::vector<std::string> BookcasesInFile(const std::string& path, const char* user)
{
    CLibrary library(user);
    library.Load(path.c_str());
    return Bookcases(library);
}

CString UserName() { return UserServices().GetCurrentUserName(); }

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Types the text into the password field and presses OK.
CModalResponder::DialogScript TypePassword(const char* text, std::vector<std::string>* shown = nullptr)
{
    return [text, shown](CWnd* dlg) {
        if (shown) {
            CString before;
            dlg->GetDlgItemText(1126, before);
            shown->push_back(before.c_str());
        }
        EXPECT_TRUE(dlg->GetDlgItem(1126)->GetStyle() & ES_PASSWORD);
        dlg->SetDlgItemText(1126, text);
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
}

// Double-clicks the list entry of that name.
CModalResponder::DialogScript ChooseByDoubleClick(const char* name, std::vector<std::string>* entries = nullptr)
{
    return [name, entries](CWnd* dlg) {
        auto* list = static_cast<CListBox*>(dlg->GetDlgItem(1000));
        if (entries)
            for (int i = 0; i < list->GetCount(); ++i) {
                CString text;
                list->GetText(i, text);
                entries->push_back(std::string(text.c_str()) + (i == list->GetCurSel() ? " *" : ""));
            }
        list->SetCurSel(list->FindStringExact(-1, name));
        dlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
        return IDCANCEL;
    };
}

}  // namespace

TEST(UsersStartup, TwoUsersOneWrongPasswordThenTheRightOne)
{
    UsersStartup s;
    s.MakeUsers({{"Zoe", "Secret"}, {"Adam", ""}});
    CModalResponder r;
    std::vector<std::string> entries, shown;
    r.AnswerDialog(ChooseByDoubleClick("Zoe", &entries));
    r.AnswerDialog(TypePassword("wrong", &shown));
    r.Answer(IDOK);
    r.AnswerDialog(TypePassword("sECRET", &shown));
    ASSERT_TRUE(s.Start());

    // Sorted names, the first selected while nobody is logged in; the wrong
    // password is told at once and the second try starts empty.
    EXPECT_EQ(entries, (std::vector<std::string>{"Adam *", "Zoe"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(r.Asked().size(), 4u);
    EXPECT_EQ(r.Asked()[0].id, 199u);
    EXPECT_EQ(r.Asked()[0].text, "Velnaro Login - Choose User");
    EXPECT_EQ(r.Asked()[1].id, 200u);
    EXPECT_EQ(r.Asked()[1].text, "Velnaro Login - Enter Password");
    EXPECT_EQ(r.Asked()[2].text, kWrongPassword);
    EXPECT_EQ(r.Asked()[3].id, 200u);
    EXPECT_EQ(r.Unanswered(), 0);

    EXPECT_EQ(UserName(), "Zoe");
    EXPECT_EQ(UserServices().GetUserCount(), 2);
    EXPECT_EQ(UserServices().GetCurrentUserDirectory(), CString((s.Users() + "U1/").c_str()));
    EXPECT_EQ(theApp.GetUserDirectory(), CString((s.Users() + "U1/").c_str()));
    EXPECT_EQ(s.LoginSteps(), (std::vector<std::string>{
                                  "Login: Close all windows", "Login: Check current user", "Login:Activate scene 0",
                                  "Login:user dialog", "Login:load window positions", "Login:save current library",
                                  "Login:delete current library", "Login:make new library", "Login:load new library",
                                  "Login:delete history", "Login:construct and load new history", "Login:load prefs",
                                  "Login:set cache prefs", "Login:delete user censor list",
                                  "Login:delete dm censor list", "LOAD: wardlyne lists", "LOAD: wardlyne lists (dm)",
                                  "Login:update user details", "Login:check mail"}));
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "INIT: user successfully logged"), s.log.end());
    EXPECT_EQ(s.Exit(), 0);
}

TEST(UsersStartup, ThreeWrongPasswordsEndStartUp)
{
    UsersStartup s;
    s.MakeUsers({{"Zoe", "Secret"}, {"Adam", ""}});
    const std::string before = ReadFile(s.Users() + "zulbanqe.hum");
    CModalResponder r;
    r.AnswerDialog(ChooseByDoubleClick("Zoe"));
    for (const char* typed : {"one", "two", "three"}) {
        r.AnswerDialog(TypePassword(typed));
        r.Answer(IDOK);
    }
    EXPECT_FALSE(s.Start());

    // Each wrong password is told; the third ends the start.
    ASSERT_EQ(r.Asked().size(), 7u);
    const ModalQuestion& q = r.Asked()[6];
    EXPECT_EQ(q.kind, ModalQuestion::MessageBox);
    EXPECT_EQ(q.text, kWrongPassword);
    EXPECT_EQ(q.caption, "Velnaro");
    EXPECT_EQ(q.type, UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(UserName(), "");
    EXPECT_EQ(theApp.GetUserDirectory(), "");

    // Nobody logged in: the exit writes no per-user file.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(ReadFile(s.Users() + "zulbanqe.hum"), before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(s.Users() + "U1/Wndpos.dat")));
}

TEST(UsersStartup, FirstStartMakesTheDefaultAccountAndItsDirectory)
{
    UsersStartup s;
    CModalResponder r;
    ASSERT_TRUE(s.Start());
    // One account without a password: no dialog at all.
    EXPECT_EQ(r.Asked().size(), 0u);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "SETUPWIZ: need usersetup page"), s.log.end());
    EXPECT_EQ(UserName(), "Administrator");
    EXPECT_TRUE(UserServices().IsAdministrator());
    EXPECT_EQ(UserServices().GetUserCount(), 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(s.Users() + "U1")).isDir());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(s.Users() + "U1/velnaro.prf")));
    // The users file holds password hashes: its owner alone may read it.
    QFileInfo usersFile(QString::fromStdString(s.Users() + "zulbanqe.hum"));
    ASSERT_TRUE(usersFile.exists());
    EXPECT_EQ(usersFile.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(s.Exit(), 0);
}

TEST(UsersStartup, MainWindowPlacementSavedAtExitAndAppliedAtTheNextStart)
{
    UsersStartup s;
    s.MakeUsers({{"Adam", ""}});
    ASSERT_TRUE(s.Start());
    // Moved, resized and then minimised.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = RECT{30, 40, 630, 540};
    ASSERT_TRUE(g_pMainFrame->SetWindowPlacement(&wp));
    g_pMainFrame->ShowWindow(SW_SHOWMINIMIZED);
    EXPECT_EQ(s.Exit(), 0);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(s.Users() + "U1/Wndpos.dat")));

    // What the next start's frame applies.
    CWindowPlacements next;
    next.LoadPlacements((s.Users() + "U1/").c_str());
    WINDOWPLACEMENT now{};
    ASSERT_TRUE(next.GetSavedPlacement("CMainFrame", now));
    EXPECT_EQ(Text(now.rcNormalPosition), "30,40,630,540");
    EXPECT_EQ(now.showCmd, UINT(SW_SHOWNORMAL));

    // The program started again in the same home: the main window comes back
    // where it was left, not minimised.
    ASSERT_TRUE(s.Start());
    ASSERT_NE(g_pMainFrame, nullptr);
    WINDOWPLACEMENT shown{};
    ASSERT_TRUE(g_pMainFrame->GetWindowPlacement(&shown));
    EXPECT_EQ(Text(shown.rcNormalPosition), "30,40,630,540");
    EXPECT_EQ(shown.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_FALSE(g_pMainFrame->IsIconic());
    EXPECT_EQ(UserName(), "Adam");
    EXPECT_EQ(s.Exit(), 0);
}

TEST(UsersStartup, LoginAsDifferentUserKeepsOrReplacesTheUser)
{
    UsersStartup s;
    s.MakeUsers({{"Zoe", "Secret"}, {"Adam", ""}});
    const std::string zoeDir = s.Users() + "U1/", adamDir = s.Users() + "U2/";
    CModalResponder r;
    r.AnswerDialog(ChooseByDoubleClick("Adam"));
    ASSERT_TRUE(s.Start());
    ASSERT_EQ(UserName(), "Adam");
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = RECT{11, 12, 511, 412};
    ASSERT_TRUE(g_pMainFrame->SetWindowPlacement(&wp));

    // Cancelled at the password: Adam stays, his frame position is kept.
    std::vector<std::string> entries;
    r.AnswerDialog(ChooseByDoubleClick("Zoe", &entries));
    r.AnswerDialog([](CWnd*) { return IDCANCEL; });
    g_pMainFrame->SendMessage(WM_COMMAND, 33338);
    EXPECT_EQ(entries, (std::vector<std::string>{"Adam *", "Zoe"}));
    EXPECT_EQ(UserName(), "Adam");
    EXPECT_EQ(UserServices().GetCurrentUserDirectory(), CString(adamDir.c_str()));
    WINDOWPLACEMENT saved{};
    ASSERT_TRUE(theApp.GetSavedPlacement("CMainFrame", saved));
    EXPECT_EQ(Text(saved.rcNormalPosition), "11,12,511,412");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(adamDir + "Wndpos.dat")));

    // Unlocked: Zoe's positions replace Adam's (she has none yet), and her
    // exit writes them into her own directory.
    r.AnswerDialog(ChooseByDoubleClick("Zoe"));
    r.AnswerDialog(TypePassword("Secret"));
    g_pMainFrame->SendMessage(WM_COMMAND, 33338);
    EXPECT_EQ(UserName(), "Zoe");
    EXPECT_EQ(UserServices().GetCurrentUserDirectory(), CString(zoeDir.c_str()));
    EXPECT_FALSE(theApp.GetSavedPlacement("CMainFrame", saved));
    EXPECT_EQ(r.Unanswered(), 0);
    EXPECT_EQ(s.Exit(), 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(zoeDir + "Wndpos.dat")));
}

TEST(UsersStartup, EachUserSeesTheirOwnPrivateBookcases)
{
    UsersStartup s;
    RegisterSceneUserLibrary();
    s.MakeUsers({{"Zoe", ""}, {"Adam", ""}});
    const std::string path = s.Base() + "Library.dat";
    AddPrivateBookcase(path, "Zoe", "Zoe's", "http://zoe.example/");
    AddPrivateBookcase(path, "Adam", "Adam's", "http://adam.example/");

    CModalResponder r;
    r.AnswerDialog(ChooseByDoubleClick("Zoe"));
    ASSERT_TRUE(s.Start());
    ASSERT_NE(GetLibrary(), nullptr);
    EXPECT_EQ(Bookcases(*GetLibrary()), (std::vector<std::string>{"Zoe's [Zoe's]"}));

    // Login as different user: the second user's library replaces the first's.
    r.AnswerDialog(ChooseByDoubleClick("Adam"));
    g_pMainFrame->SendMessage(WM_COMMAND, 33338);
    ASSERT_EQ(UserName(), "Adam");
    ASSERT_NE(GetLibrary(), nullptr);
    EXPECT_EQ(Bookcases(*GetLibrary()), (std::vector<std::string>{"Adam's [Adam's]"}));
    EXPECT_EQ(r.Unanswered(), 0);

    // A change that nothing saved yet is written by the exit; Zoe's private
    // bookcase stays in the file.
    auto* book = new CBook;
    book->SetProperties("More", "Adam's", "http://more.example/", 0, RGB(1, 2, 3));
    GetLibrary()->GetSection(0)->AddBook(book);
    EXPECT_EQ(s.Exit(), 0);
    EXPECT_EQ(GetLibrary(), nullptr);
    EXPECT_EQ(BookcasesInFile(path, "Adam"), (std::vector<std::string>{"Adam's [Adam's] [More]"}));
    EXPECT_EQ(BookcasesInFile(path, "Zoe"), (std::vector<std::string>{"Zoe's [Zoe's]"}));
}
