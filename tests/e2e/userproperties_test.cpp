// User Properties in the running program, opened from File > Set Up > Users
// and from the set-up wizard's Users button with real clicks and typing: each
// kind of stored account opens with its own level and date of birth, and OK
// without a change leaves the users file as it was, byte for byte.
#include "e2e/realprogram.h"

#include "core/birthdate.h"
#include "core/rating.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/columnlistrow.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

class UserProperties : public RealProgram {
protected:
    std::string UsersFile() const { return m_home.path().toStdString() + "/users/zulbanqe.hum"; }

    std::string FileBytes() const
    {
        QFile file(QString::fromStdString(UsersFile()));
        if (!file.open(QIODevice::ReadOnly))
            return "(no file)";
        return file.readAll().toStdString();
    }

    static CUserInfo Account(const char* name, LONG day, LONG month, LONG year, LONG level)
    {
        CUserInfo account;
        account.SetName(name);
        account.m_bAdministrator = FALSE;
        account.m_nBirthDay = day;
        account.m_nBirthMonth = month;
        account.m_nBirthYear = year;
        account.m_nScreening = level;
        return account;
    }

    // What the User Properties dialog showed as it opened, and whether its
    // OK closed it.
    struct Opened {
        std::string date = "(not opened)";
        int level = -1;
        bool closedByOK = false;
        std::vector<std::string> boxes;
    };

    // Clicks the row and presses Properties; the dialog's script runs then.
    static void OpenRowProperties(CWnd* pSetup, int nRow)
    {
        auto* pList = dynamic_cast<CColumnList*>(pSetup->GetDlgItem(IDC_USERSETUP_LIST));
        ASSERT_NE(pList, nullptr);
        ASSERT_LT(nRow, pList->GetRowCount());
        ClickWidget(ListView(*pList)->viewport(), RowCentre(*pList, nRow));
        ASSERT_EQ(pList->GetSelectedRow(), nRow);
        ClickControl(pSetup, IDC_USERSETUP_PROPERTIES);
    }

    // The dialog as it opens; then, unless a script is given, OK pressed
    // (Cancel after it when OK was refused).
    static CModalResponder::DialogScript NoteAndPressOK(Opened& o, std::function<void(CWnd*)> typing = {})
    {
        return [&o, typing](CWnd* pDlg) {
            ShowModalWindow(pDlg);
            CString text;
            pDlg->GetDlgItemText(IDC_USERPROPS_DATE, text);
            o.date = text.c_str();
            o.level = static_cast<CComboBox*>(pDlg->GetDlgItem(IDC_USERPROPS_SCREENING))->GetCurSel();
            if (typing)
                typing(pDlg);
            ClickControl(pDlg, IDOK);
            o.closedByOK = static_cast<CDialog*>(pDlg)->IsEnded();
            if (!o.closedByOK)
                ClickControl(pDlg, IDCANCEL);
            return IDCANCEL;
        };
    }

    // File > Set Up > Users..., Properties of the row, OK there, then OK in
    // User Setup.
    Opened OpenAndOK(int nRow)
    {
        Opened o;
        CModalResponder r;
        r.SetAnswerDelay(20);
        r.AnswerDialog([&](CWnd* pSetup) {
            ShowModalWindow(pSetup);
            OpenRowProperties(pSetup, nRow);
            ClickControl(pSetup, IDOK);
            return IDCANCEL;
        });
        r.AnswerDialog(NoteAndPressOK(o));
        ChooseMenuItem(g_pMainFrame, ID_SETUP_USERS);
        for (size_t i = 0; i < r.Asked().size(); ++i)
            if (r.Asked()[i].kind == ModalQuestion::MessageBox)
                o.boxes.push_back(r.Asked()[i].text);
        EXPECT_EQ(r.Unanswered(), int(o.boxes.size()));
        return o;
    }
};

}  // namespace

TEST_F(UserProperties, EveryKindOfStoredAccountOpensAsStoredAndOKChangesNothing)
{
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const LONG childYear = today.tm_year + 1900 - 8;
    const LONG childLevel = GetRatingForBirthDate(3, 4, childYear);
    CUsersData& users = UserSession().GetUsersData();
    ASSERT_EQ(users.GetCount(), 1);  // the first start's Administrator: AO, no date
    std::vector<CUserInfo> accounts = {
        Account("Adult", 2, 1, 1980, CRating::AO),
        Account("Child", 4, 3, childYear, childLevel),
        Account("Chosen by hand", 6, 5, 1975, CRating::EC),
    };
    for (LONG level = CRating::EC; level <= CRating::AO; ++level)
        accounts.push_back(Account(("No date " + std::to_string(level)).c_str(), 0, 0, 0, level));
    // Only some of a date, as a page's account words may give it.
    accounts.push_back(Account("Part of a date", 9, 0, 1990, CRating::T));
    // An account a page made: filter on, the strict caution set, a password.
    accounts.emplace_back("Made by a page", "kite", 0, 0, 0, CRating::KA, FALSE);
    for (CUserInfo& account : accounts)
        ASSERT_GE(users.CreateUser(account), 0);
    ASSERT_TRUE(UserSession().SaveUsersFile());
    const std::string stored = FileBytes();

    struct Expected {
        std::string date;
        int level;
    };
    char childDate[16];
    std::snprintf(childDate, sizeof childDate, "03/04/%ld", long(childYear));
    const std::vector<Expected> expected = {
        {"", CRating::AO},
        {"01/02/1980", CRating::AO},
        {childDate, int(childLevel)},
        {"05/06/1975", CRating::EC},
        {"", CRating::EC},
        {"", CRating::KA},
        {"", CRating::T},
        {"", CRating::M},
        {"", CRating::AO},
        {"", CRating::T},
        {"", CRating::KA},
    };
    ASSERT_EQ(users.GetCount(), int(expected.size()));
    for (int row = 0; row < users.GetCount(); ++row) {
        const std::string name = users.GetAt(row)->GetName().c_str();
        const Opened o = OpenAndOK(row);
        EXPECT_EQ(o.date, expected[size_t(row)].date) << name;
        EXPECT_EQ(o.level, expected[size_t(row)].level) << name;
        EXPECT_TRUE(o.closedByOK) << name;
        EXPECT_EQ(o.boxes, std::vector<std::string>{}) << name;
        EXPECT_TRUE(FileBytes() == stored) << name;
    }
}

TEST_F(UserProperties, TheDateTheWizardsUsersStepGivesReopensWithItsLevel)
{
    Opened typed, reopened;
    {
        CModalResponder r;
        r.SetAnswerDelay(20);
        r.AnswerDialog([&](CWnd* pSheet) {
            ShowModalWindow(pSheet);
            ClickControl(static_cast<CPropertySheet*>(pSheet)->GetActivePage(), IDC_SETUPWIZ_SETUPUSERS);
            return IDCANCEL;  // the Users button has saved the accounts already
        });
        r.AnswerDialog([&](CWnd* pSetup) {
            ShowModalWindow(pSetup);
            OpenRowProperties(pSetup, 0);
            ClickControl(pSetup, IDOK);
            return IDCANCEL;
        });
        r.AnswerDialog(NoteAndPressOK(typed, [](CWnd* pDlg) {
            ClickControl(pDlg, IDC_USERPROPS_DATE);
            TypeText("7/4/85");
        }));
        ChooseMenuItem(g_pMainFrame, ID_SETUP_WIZARD);
    }
    EXPECT_TRUE(typed.closedByOK);
    const CUserInfo* pAdministrator = UserSession().GetUsersData().GetAt(0);
    EXPECT_EQ(pAdministrator->m_nBirthDay, 4);
    EXPECT_EQ(pAdministrator->m_nBirthMonth, 7);
    EXPECT_EQ(pAdministrator->m_nBirthYear, 1985);
    EXPECT_EQ(pAdministrator->m_nScreening, CRating::AO);
    const std::string stored = FileBytes();

    reopened = OpenAndOK(0);
    EXPECT_EQ(reopened.date, "07/04/1985");
    EXPECT_EQ(reopened.level, CRating::AO);
    EXPECT_TRUE(reopened.closedByOK);
    EXPECT_TRUE(FileBytes() == stored);

    // As after a new start: read from the file, with nothing kept from this run.
    CUsersData again;
    again.SetDirectories((m_home.path().toStdString() + "/").c_str(),
                         (m_home.path().toStdString() + "/users/").c_str());
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAt(0)->m_nBirthYear, 1985);
    EXPECT_EQ(again.GetAt(0)->m_nScreening, CRating::AO);
}

// The logged-in account without its folder (a users file of an older layout,
// or a folder that could not be made): User Setup's OK changes that account,
// neither making it anew nor freeing it under the session, and its Remove
// refuses it as the logged-in one.
TEST_F(UserProperties, TheLoggedInAccountWithoutAFolderStaysThroughUserSetup)
{
    StopProgram();
    const std::string base = m_home.path().toStdString() + "/";
    {
        CModalResponder quiet;
        CUsersData stored;
        stored.SetDirectories(base.c_str(), (base + "users/").c_str());
        ASSERT_TRUE(stored.Load());  // the first start's Administrator, in U1
        CUserInfo pat;
        pat.SetName("Pat");
        ASSERT_GE(stored.CreateUser(pat), 0);
        stored.GetAt(0)->m_strDirectory.Empty();
        ASSERT_TRUE(stored.Save());
    }
    // No folder can be given to it: a file stands where the next would be.
    ASSERT_TRUE(QDir(QString::fromStdString(base + "users/U1")).removeRecursively());
    {
        QFile blocker(QString::fromStdString(base + "users/U1"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The folder's failure is told; the login chooses the account.
    CModalResponder login;
    login.SetDefaultDialogScript([](CWnd* pDlg) {
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(1000));
        pList->SetCurSel(pList->FindStringExact(-1, "Administrator"));
        pDlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(pList->m_hWnd));
        return IDCANCEL;
    });
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    CUserInfo* pCurrent = UserSession().GetCurrentUser();
    ASSERT_NE(pCurrent, nullptr);
    ASSERT_EQ(pCurrent->GetName(), "Administrator");
    ASSERT_TRUE(pCurrent->m_strDirectory.IsEmpty());
    CUsersData& users = UserSession().GetUsersData();
    ASSERT_EQ(users.GetCount(), 2);

    // OK: the same two accounts, the logged-in one the same.
    const Opened o = OpenAndOK(0);
    EXPECT_TRUE(o.closedByOK);
    ASSERT_EQ(users.GetCount(), 2);
    EXPECT_EQ(users.IndexOf(pCurrent), 0);
    EXPECT_EQ(UserSession().GetCurrentUser(), pCurrent);
    EXPECT_EQ(pCurrent->GetName(), "Administrator");
    EXPECT_EQ(users.GetAt(1)->GetName(), "Pat");

    // Remove: refused for the logged-in account.
    CModalResponder r;
    r.SetAnswerDelay(20);
    r.AnswerDialog([&](CWnd* pSetup) {
        ShowModalWindow(pSetup);
        auto* pList = dynamic_cast<CColumnList*>(pSetup->GetDlgItem(IDC_USERSETUP_LIST));
        ClickWidget(ListView(*pList)->viewport(), RowCentre(*pList, 0));
        ClickControl(pSetup, IDC_USERSETUP_REMOVE);
        ClickControl(pSetup, IDOK);
        return IDCANCEL;
    });
    ChooseMenuItem(g_pMainFrame, ID_SETUP_USERS);
    std::vector<std::string> boxes;
    for (const ModalQuestion& q : r.Asked())
        if (q.kind == ModalQuestion::MessageBox)
            boxes.push_back(q.text);
    EXPECT_EQ(boxes, std::vector<std::string>{"You cannot delete the current user. Please log in as another user if "
                                              "you wish to delete this one."});
    ASSERT_EQ(users.GetCount(), 2);
    EXPECT_EQ(users.IndexOf(pCurrent), 0);
}
