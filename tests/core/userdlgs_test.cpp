// The User Setup and User Properties dialogs made from their templates and
// driven through their controls, on accounts in a temporary users directory.
#include "core/birthdate.h"
#include "core/userdlgs.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

#include <string>
#include <vector>

namespace {

// The texts are compared whole with what the dialogs asked, so any change of wording fails the
// tests.
const char kNotYourself[] = "To change administrator rights for yourself, you must log in as another administrator.";
const char kNotCurrent[] =
    "You cannot delete the current user. Please log in as another user if you wish to delete this one.";
const char kSureDelete[] = "Are you sure you want to permanently delete this user?";
const char kDateFormat[] = "Please format the date as mm/dd/yy.";

// Gives each test three stored accounts, Zoe, Adam and Mia, at indexes 0, 1 and 2. A test queues
// handlers and answers on a CModalResponder before it calls DoModal. A handler runs while its
// dialog is open, works the controls and returns a result for the dialog.
class UserDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        ::setenv("XDG_CONFIG_HOME", (m_dir.path().toStdString() + "/config").c_str(), 1);
        const CString base = (m_dir.path().toStdString() + "/").c_str();
        m_users.SetDirectories(base, base + "users/");
        ASSERT_TRUE(m_users.CreateUsersDirectory());
        for (const char* name : {"Zoe", "Adam", "Mia"}) {
            CUserInfo account;
            account.SetName(name);
            // The tests address the accounts by index, so an account that could not be created
            // ends the setup.
            ASSERT_GE(m_users.CreateUser(account), 0);
        }
    }

    // Gives null when the control is missing or is not a column list.
    static CColumnList* List(CWnd* dlg) { return dynamic_cast<CColumnList*>(dlg->GetDlgItem(IDC_USERSETUP_LIST)); }

    // Each row as "administrator|name|rating", the selected one marked.
    static std::vector<std::string> Rows(CWnd* dlg)
    {
        CColumnList* list = List(dlg);
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetRowCount(); ++i) {
            std::string row;
            for (int c = 0; c < 3; ++c)
                row += std::string(c ? "|" : "") + list->GetRowText(i, c).c_str();
            // The mark makes a comparison of rows check the selection as well, as in "No|Adam|AO -
            // Adults Only (21+) *".
            rows.push_back(row + (i == list->GetSelectedRow() ? " *" : ""));
        }
        return rows;
    }

    // A button's WM_COMMAND has the control id in the low word and the notification in the high
    // word. SendMessage returns only when the command has been handled, including any box it
    // opened, so the next line of a test sees the result.
    static void Press(CWnd* dlg, UINT id) { dlg->SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED)); }

    // A double click on a row's cell, as the list reports it.
    static void DoubleClick(CWnd* dlg, int row, int column)
    {
        // The row is selected first, as a real double click would do, because emitting the tree's
        // signal produces no mouse event that could select it.
        List(dlg)->SelectRow(row);
        auto* tree = qobject_cast<QTreeView*>(GetWidget(List(dlg)));
        emit tree->doubleClicked(tree->model()->index(row, column));
    }

    static std::string Text(CWnd* dlg, UINT id)
    {
        CString text;
        dlg->GetDlgItemText(int(id), text);
        return text.c_str();
    }

    // The index in the box is also the number stored in m_nScreening: EC is 0, KA is 1 and AO is
    // 4.
    static int Screening(CWnd* dlg)
    {
        return static_cast<CComboBox*>(dlg->GetDlgItem(IDC_USERPROPS_SCREENING))->GetCurSel();
    }

    // Dialogs are in this list too, under their titles, so the title of the dialog a test opens
    // comes before the texts of the boxes raised from it.
    std::vector<std::string> Asked(const CModalResponder& r) const
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : r.Asked())
            texts.push_back(q.text);
        return texts;
    }

    QTemporaryDir m_dir;
    CUsersData m_users;
};

}  // namespace

TEST_F(UserDialogs, RemovingTheCurrentOrTheLastUserIsRefused)
{
    CUserSetupDlg dlg;
    // The second argument gives the direction: 1 fills the dialog's own list from the stored
    // accounts, 0 carries that list back into them.
    dlg.TransferUsers(m_users, 1);
    // This points to the stored account and not to the dialog's copy of it. The rename below
    // changes only the copy, so the current user has to be recognised by something other than the
    // name.
    dlg.m_pCurrentUser = m_users.GetAt(0);  // Zoe is logged in
    // Taken now, because after the transfer index 1 is Mia.
    const CString adamDir = m_users.GetAt(1)->m_strDirectory;
    std::vector<std::string> start, afterRemove;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        start = Rows(w);
        // Zoe's row, even once renamed in this dialog, cannot go.
        static_cast<CUserInfo*>(dlg.m_users[0])->SetName("Zoe B");
        List(w)->SelectRow(0);
        Press(w, IDC_USERSETUP_REMOVE);
        // Adam goes after the question; the row now in his place is selected.
        List(w)->SelectRow(1);
        Press(w, IDC_USERSETUP_REMOVE);
        afterRemove = Rows(w);
        // Mia: No keeps her.
        Press(w, IDC_USERSETUP_REMOVE);
        return IDOK;
    });
    // The answers are used up in the order in which the boxes appear, one for each.
    r.Answer(IDOK);   // the refusal
    r.Answer(IDYES);  // remove Adam
    r.Answer(IDNO);   // keep Mia
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(start, (std::vector<std::string>{"Yes|Zoe|AO - Adults Only (21+) *", "Yes|Adam|AO - Adults Only (21+)",
                                               "Yes|Mia|AO - Adults Only (21+)"}));
    EXPECT_EQ(afterRemove,
              (std::vector<std::string>{"Yes|Zoe|AO - Adults Only (21+)", "Yes|Mia|AO - Adults Only (21+) *"}));
    EXPECT_EQ(Asked(r), (std::vector<std::string>{"User Setup", kNotCurrent, kSureDelete, kSureDelete}));
    // Index 0 is the setup dialog itself, so the refusal is at 1. The mask leaves only the icon
    // bits of the type.
    EXPECT_EQ(r.Asked()[1].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));

    // Only OK's transfer changes the list and deletes Adam's directory.
    ASSERT_EQ(m_users.GetCount(), 3);
    dlg.TransferUsers(m_users, 0);
    ASSERT_EQ(m_users.GetCount(), 2);
    EXPECT_STREQ(m_users.GetAt(0)->GetName().c_str(), "Zoe B");
    EXPECT_STREQ(m_users.GetAt(1)->GetName().c_str(), "Mia");
    EXPECT_FALSE(QDir((m_users.GetUsersDirectory() + adamDir).c_str()).exists());

    // With one row left it cannot be removed either, whoever is logged in.
    CUserSetupDlg single;
    single.TransferUsers(m_users, 1);
    // The array holds plain pointers, so the copy of Zoe is freed before its slot is cleared. A
    // null slot shows no row, which leaves Mia as the only one although the array still has two
    // entries.
    delete static_cast<CUserInfo*>(single.m_users.GetAt(0));
    single.m_users.SetAt(0, nullptr);
    // With nobody logged in, the refusal can come only from Mia being the last row.
    single.m_pCurrentUser = nullptr;
    CModalResponder r2;
    std::vector<std::string> rows;
    r2.AnswerDialog([&](CWnd* w) {
        Press(w, IDC_USERSETUP_REMOVE);
        rows = Rows(w);
        return IDCANCEL;
    });
    EXPECT_EQ(single.DoModal(), IDCANCEL);
    EXPECT_EQ(rows, (std::vector<std::string>{"Yes|Mia|AO - Adults Only (21+) *"}));
    // The last user is refused with the same text as the current one, and the question about
    // deleting is not asked.
    EXPECT_EQ(Asked(r2), (std::vector<std::string>{"User Setup", kNotCurrent}));
}

TEST_F(UserDialogs, AdministratorRightsOfOthersToggleButNotOnesOwn)
{
    CUserSetupDlg dlg;
    dlg.TransferUsers(m_users, 1);
    dlg.m_pCurrentUser = m_users.GetAt(0);
    std::vector<std::string> rows;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        // The columns show their headings whole ("Administrator", not "Adminis").
        CColumnList* list = List(w);
        EXPECT_NE(list, nullptr);
        for (int c = 0; list && c < 3; ++c)
            EXPECT_GE(list->GetColumnWidth(c), list->GetHeadingWidth(c)) << c;
        // Column 0 holds the administrator rights, and a double click there toggles them. Each one
        // also moves the selection, which is why Adam's row carries the mark afterwards.
        DoubleClick(w, 0, 0);  // oneself: refused
        DoubleClick(w, 1, 0);  // Adam loses his rights
        rows = Rows(w);
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"Yes|Zoe|AO - Adults Only (21+)", "No|Adam|AO - Adults Only (21+) *",
                                              "Yes|Mia|AO - Adults Only (21+)"}));
    ASSERT_EQ(Asked(r), (std::vector<std::string>{"User Setup", kNotYourself}));
    EXPECT_EQ(r.Asked()[1].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    // Until this transfer the changed rights exist only in the dialog's copies.
    dlg.TransferUsers(m_users, 0);
    EXPECT_TRUE(m_users.GetAt(0)->m_bAdministrator);
    EXPECT_FALSE(m_users.GetAt(1)->m_bAdministrator);
}

TEST_F(UserDialogs, CreateAddsAnAccountWithItsOwnDirectoryOnlyAfterOK)
{
    CUserSetupDlg dlg;
    dlg.TransferUsers(m_users, 1);
    std::vector<std::string> rows;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        Press(w, IDC_USERSETUP_CREATE);  // cancelled: nothing added
        Press(w, IDC_USERSETUP_CREATE);
        rows = Rows(w);
        return IDOK;
    });
    // Handlers are taken in the order in which the dialogs open: the setup dialog's comes first,
    // this one cancels the first Create, and the next one fills in the account of the second.
    r.AnswerDialog([](CWnd*) { return IDCANCEL; });
    // Starts as true so that the test also fails when the handler is never run.
    bool okWithoutName = true;
    r.AnswerDialog([&](CWnd* w) {
        okWithoutName = w->GetDlgItem(IDOK)->IsWindowEnabled();
        w->SetDlgItemText(IDC_USERPROPS_NAME, "Kid");
        w->SetDlgItemText(IDC_USERPROPS_DATE, "5/6/2015");
        w->SetDlgItemText(IDC_USERPROPS_PASSWORD, "Kite");
        // Ends the dialog as its OK button would. The IDCANCEL returned afterwards has an effect
        // only if OK was refused, so a refusal shows up as a cancelled dialog.
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(okWithoutName);
    // The level depends on the age on the day the test runs, so the expected text is worked out by
    // the same function. It takes day, month and year, and the typed 5/6/2015 therefore becomes 6,
    // 5, 2015.
    const std::string kidRating =
        GetRatingForBirthDate(6, 5, 2015) == 1 ? "KA - Kids to Adults (6+)" : "T -  Teens and Up (13+)";
    ASSERT_EQ(rows.size(), 4u);
    // A created account is added at the end, selected, and has no administrator rights, unlike the
    // accounts from SetUp.
    EXPECT_EQ(rows[3], "No|Kid|" + kidRating + " *");
    dlg.TransferUsers(m_users, 0);
    ASSERT_EQ(m_users.GetCount(), 4);
    const CUserInfo* kid = m_users.GetAt(3);
    EXPECT_EQ(kid->m_strDirectory, "U4");
    EXPECT_TRUE(QDir((m_users.GetUsersDirectory() + "U4").c_str()).exists());
    EXPECT_EQ(kid->m_nBirthYear, 2015);
    EXPECT_FALSE(kid->m_bAdministrator);
    // The password was typed as "Kite": upper and lower case do not matter.
    EXPECT_TRUE(kid->CheckPassword("kite"));
}

TEST_F(UserDialogs, ANewAccountStartsAtECAndOKWaitsForADate)
{
    // The start values here differ from the expected ones, so a handler that never runs cannot
    // pass for a correct result.
    int shownAtStart = -1, afterDate = -1;
    bool endedWithoutDate = true;
    std::string dateText = "?";
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        Press(w, IDC_USERSETUP_CREATE);
        return IDOK;
    });
    r.AnswerDialog([&](CWnd* w) {
        shownAtStart = Screening(w);
        dateText = Text(w, IDC_USERPROPS_DATE);
        w->SetDlgItemText(IDC_USERPROPS_NAME, "Kim");
        w->SendMessage(WM_COMMAND, IDOK);
        // OK has been handled completely when SendMessage returns, so IsEnded tells at once
        // whether the dialog refused to close.
        endedWithoutDate = static_cast<CDialog*>(w)->IsEnded();
        w->SetDlgItemText(IDC_USERPROPS_DATE, "7/4/85");
        // The level follows the date as soon as it is typed, before OK is pressed.
        afterDate = Screening(w);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CUserSetupDlg setup;
    setup.TransferUsers(m_users, 1);
    EXPECT_EQ(setup.DoModal(), IDOK);
    EXPECT_EQ(shownAtStart, 0);  // EC until a date is given
    EXPECT_EQ(dateText, "");
    EXPECT_FALSE(endedWithoutDate);
    EXPECT_EQ(afterDate, 4);
    EXPECT_EQ(Asked(r), (std::vector<std::string>{"User Setup", "User Properties", kDateFormat}));
    EXPECT_EQ(r.Asked()[2].type & (MB_ICONMASK | MB_MODEMASK), UINT(MB_ICONEXCLAMATION | MB_TASKMODAL));
    ASSERT_EQ(setup.m_users.GetSize(), 4);
    // The account is still the dialog's own, as nothing has been transferred back. The array
    // stores untyped pointers, hence the cast, and the reference is good only while setup keeps
    // the account.
    CUserInfo& user = *static_cast<CUserInfo*>(setup.m_users[3]);
    EXPECT_EQ(user.m_nBirthMonth, 7);
    EXPECT_EQ(user.m_nBirthDay, 4);
    // The two digits 85 were taken as 1985.
    EXPECT_EQ(user.m_nBirthYear, 1985);
    EXPECT_EQ(user.m_nScreening, 4);

    // Opened again, the date shows with its four-digit year.
    CModalResponder r2;
    r2.AnswerDialog([&](CWnd* w) {
        dateText = Text(w, IDC_USERPROPS_DATE);
        return IDCANCEL;
    });
    CUserPropertiesDlg again;
    EXPECT_EQ(again.EditUser(user), IDCANCEL);
    EXPECT_EQ(dateText, "07/04/1985");
}

TEST_F(UserDialogs, AStoredAccountWithoutADateKeepsItsLevelAndMayStayWithoutOne)
{
    CUserInfo& user = *m_users.GetAt(0);  // the default account: AO, no date
    struct Step {
        const char* typedDate;  // null: the field is left alone
        int chosenLevel;        // -1: the list is left alone
        LONG shown, stored;
        bool refused;
    };
    // All steps edit the same account, so the level stored by one row is the level shown in the
    // next: 4, then 1, 1 and 1. The rows cannot be reordered without changing these numbers.
    const Step steps[] = {
        {nullptr, -1, 4, 4, false},  // OK alone keeps AO and no date
        {nullptr, 1, 4, 1, false},   // a level chosen in the list, still no date
        {"junk", -1, 1, 1, true},    // something typed must be a date
        {"", -1, 1, 1, false},       // typed and emptied again: still none
    };
    for (const Step& step : steps) {
        int shown = -1;
        bool ended = false;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            shown = Screening(w);
            if (step.typedDate) {
                // The field is given another text first, so that the empty string in the last row
                // is a real change and counts as typed.
                w->SetDlgItemText(IDC_USERPROPS_DATE, "1");
                w->SetDlgItemText(IDC_USERPROPS_DATE, step.typedDate);
            }
            if (step.chosenLevel >= 0) {
                auto* combo = static_cast<CComboBox*>(w->GetDlgItem(IDC_USERPROPS_SCREENING));
                combo->SetCurSel(step.chosenLevel);
                // Setting the selection from code sends no notification, so the one a user's
                // choice would cause is sent by hand, with the box's window as the last parameter.
                w->SendMessage(WM_COMMAND, MAKELONG(IDC_USERPROPS_SCREENING, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(combo->m_hWnd));
            }
            w->SendMessage(WM_COMMAND, IDOK);
            ended = static_cast<CDialog*>(w)->IsEnded();
            return IDCANCEL;
        });
        CUserPropertiesDlg dlg;
        // The result is not checked here, because the refused step ends with the handler's
        // IDCANCEL; the flag ended tells the two cases apart.
        dlg.EditUser(user);
        const std::string what = step.typedDate ? step.typedDate : "(none)";
        EXPECT_EQ(shown, step.shown) << what;
        EXPECT_EQ(ended, !step.refused) << what;
        // One entry is the dialog itself; a refusal adds the message box.
        EXPECT_EQ(Asked(r).size(), step.refused ? 2u : 1u) << what;
        EXPECT_EQ(user.m_nScreening, step.stored) << what;
        EXPECT_EQ(user.m_nBirthDay + user.m_nBirthMonth + user.m_nBirthYear, 0) << what;
    }
}

TEST_F(UserDialogs, AScreeningChosenByHandSurvivesOpeningAndOK)
{
    // As the users file gives it after a new start: born 1980 (AO), screened
    // KA by hand, the set-by-hand flag not kept.
    CUserInfo user;
    user.SetName("Pat");
    user.m_nBirthDay = 1;
    user.m_nBirthMonth = 1;
    user.m_nBirthYear = 1980;
    user.m_nScreening = 1;
    struct Step {
        const char* typedDate;  // null: the date is left alone
        LONG expected;
    };
    // OK alone keeps it; the same date typed again keeps it; a new date
    // moves the level to the new date's.
    const Step steps[] = {{nullptr, 1}, {"01/01/1980", 1}, {"1/2/1980", 4}};
    // Each step starts from what the one before stored. 01/01/1980 is the date already there, so
    // level 1 stays; 1/2/1980 is the second of January, a different day, so the level becomes 4,
    // which the loop further down builds on.
    for (const Step& step : steps) {
        int shown = -1;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            shown = Screening(w);
            if (step.typedDate)
                w->SetDlgItemText(IDC_USERPROPS_DATE, step.typedDate);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        CUserPropertiesDlg dlg;
        EXPECT_EQ(dlg.EditUser(user), IDOK);
        EXPECT_EQ(user.m_nScreening, step.expected) << (step.typedDate ? step.typedDate : "(none)");
        if (!step.typedDate) {
            EXPECT_EQ(shown, 1);
        }
        user.m_bScreeningSetByHand = FALSE;  // as after the next start
    }

    // Choosing a level by hand in the list marks it; the date's own level
    // does not.
    for (const int level : {2, 4}) {
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            auto* combo = static_cast<CComboBox*>(w->GetDlgItem(IDC_USERPROPS_SCREENING));
            combo->SetCurSel(level);
            w->SendMessage(WM_COMMAND, MAKELONG(IDC_USERPROPS_SCREENING, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->m_hWnd));
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        CUserPropertiesDlg dlg;
        EXPECT_EQ(dlg.EditUser(user), IDOK);
        EXPECT_EQ(user.m_nScreening, level);
        // The date now stored gives level 4. Choosing 2 departs from it and sets the flag;
        // choosing 4 afterwards agrees with the date again and has to clear the flag the first
        // pass left set.
        EXPECT_EQ(user.m_bScreeningSetByHand, level != 4 ? TRUE : FALSE);
    }
}

TEST_F(UserDialogs, ThePasswordFieldNeverShowsTheStoredPassword)
{
    CUserInfo& user = *m_users.GetAt(1);
    user.m_nBirthDay = user.m_nBirthMonth = 1;
    user.m_nBirthYear = 1970;
    user.SetPassword("Secret");
    ASSERT_TRUE(m_users.Save());  // the stored form is now a hash
    ASSERT_TRUE(user.IsPasswordHashed());
    struct Step {
        const char* typed;  // null: left as shown
        const char* works;
        const char* fails;
    };
    // The steps follow on from each other: a field left alone keeps "Secret", "Kite" replaces it,
    // and an emptied field removes the password, after which the empty text is accepted and "kite"
    // is not.
    const Step steps[] = {{nullptr, "secret", "x"}, {"Kite", "kite", "secret"}, {"", "", "kite"}};
    for (const Step& step : steps) {
        std::string shown;
        DWORD style = 0;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            shown = Text(w, IDC_USERPROPS_PASSWORD);
            style = w->GetDlgItem(IDC_USERPROPS_PASSWORD)->GetStyle();
            if (step.typed)
                w->SetDlgItemText(IDC_USERPROPS_PASSWORD, step.typed);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        // Read before the dialog runs, since OK may change it; it decides which text the field
        // should have shown.
        const bool hadPassword = user.HasPassword();
        CUserPropertiesDlg dlg;
        ASSERT_EQ(dlg.EditUser(user), IDOK);
        EXPECT_TRUE(style & ES_PASSWORD);
        // An account with a password shows a fixed text in its place. Leaving that text as it is
        // means that the password is kept.
        EXPECT_EQ(shown, hadPassword ? CUserPropertiesDlg::kPasswordUnchanged : "");
        // The first letter is left out so that both "Secret" and "secret" would be found.
        EXPECT_EQ(shown.find("ecret"), std::string::npos);
        EXPECT_TRUE(user.CheckPassword(step.works)) << step.works;
        EXPECT_FALSE(user.CheckPassword(step.fails)) << step.fails;
    }
}
