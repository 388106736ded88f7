// The login dialogs and the SafeSurf dialog made from their templates,
// driven through their controls as a person would.
#include <gtest/gtest.h>

#include "core/logindlgs.h"
#include "core/safesurfdlg.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "resources/resources.h"
#include "platform/ui/wnd_p.h"

#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives a test its own temporary directory with three stored accounts, so the dialogs run against
// real user data and nothing carries over between tests. A test queues a script on a
// CModalResponder, then calls m_prompt; the script runs while the dialog is up and plays the user.
class LoginDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        const CString base = (m_dir.path().toStdString() + "/").c_str();
        // The base ends in a slash because the second directory is made by plain concatenation.
        m_users.SetDirectories(base, base + "users/");
        // A fatal failure in SetUp makes googletest skip the test body, so no dialog is opened
        // over a missing directory.
        ASSERT_TRUE(m_users.CreateUsersDirectory());
        // Made in this order: indexes 0, 1, 2; sorted "Adam", "Mia", "Zoe".
        for (const char* name : {"Zoe", "Adam", "Mia"}) {
            CUserInfo account;
            account.SetName(name);
            // The name is the only thing set here. A negative result counts as failure; the tests
            // rely on the indexes following creation order.
            ASSERT_GE(m_users.CreateUser(account), 0);
        }
    }

    // The list's entries, the selected one marked.
    static std::vector<std::string> Entries(CWnd* dlg)
    {
        auto* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_USERLIST));
        std::vector<std::string> entries;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            // With no selection GetCurSel gives -1, which equals no index, so no entry is marked.
            // With Mia selected the result is "Adam", "Mia *", "Zoe".
            entries.push_back(std::string(text.c_str()) + (i == list->GetCurSel() ? " *" : ""));
        }
        return entries;
    }

    // Declared before m_users, so it is destroyed after it and the directory outlasts the object
    // that points into it.
    QTemporaryDir m_dir;
    CUsersData m_users;
    CDialogLoginPrompt m_prompt;
};

}  // namespace

TEST_F(LoginDialogs, ChooseUserListsSortedNamesAndGivesTheAccountOfTheEntry)
{
    struct Case {
        int nSelect;          // the current user's index, -1 for none
        const char* pszPick;  // entry chosen, null for Cancel
        bool bDoubleClick;
        std::vector<std::string> shown;
        int nResult;
        int nChosen;
    };
    // List position and account index differ on purpose. Zoe is last in the list but was created
    // first, so choosing her must give 0; Adam is first in the list and must give 1. With no
    // current user (-1) the first entry starts selected. The Cancel row expects -7, the value the
    // variable held before the call.
    const Case cases[] = {
        {-1, "Zoe", false, {"Adam *", "Mia", "Zoe"}, IDOK, 0},
        {2, "Adam", true, {"Adam", "Mia *", "Zoe"}, IDOK, 1},
        {0, nullptr, false, {"Adam", "Mia", "Zoe *"}, IDCANCEL, -7},
    };
    for (const Case& c : cases) {
        CModalResponder r;
        std::vector<std::string> shown;
        // Runs inside ChooseUser below, so the locals it captures by reference are still alive.
        r.AnswerDialog([&](CWnd* dlg) {
            shown = Entries(dlg);
            auto* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_USERLIST));
            if (!c.pszPick)
                return IDCANCEL;
            // The search from -1 covers the list from its start and matches whole names, so the
            // pick goes by text and not by position.
            list->SetCurSel(list->FindStringExact(-1, c.pszPick));
            if (c.bDoubleClick)
                dlg->SendMessage(WM_COMMAND, MAKELONG(IDC_USERLIST, LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(list->m_hWnd));
            else
                dlg->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;  // not taken: the dialog ended itself
        });
        // No account can have this index, so finding it afterwards proves that Cancel wrote
        // nothing.
        int nChosen = -7;
        EXPECT_EQ(m_prompt.ChooseUser(m_users, c.nSelect, nChosen), c.nResult) << c.nSelect;
        EXPECT_EQ(nChosen, c.nChosen) << c.nSelect;
        EXPECT_EQ(shown, c.shown) << c.nSelect;
        // Fatal, because the next lines index the first element.
        ASSERT_EQ(r.Asked().size(), 1u);
        EXPECT_EQ(r.Asked()[0].id, IDD_CHOOSEUSER);
        EXPECT_EQ(r.Asked()[0].text, "Velnaro Login - Choose User");
    }
}

TEST_F(LoginDialogs, ChooseUserWithNothingSelectedStaysOpen)
{
    CModalResponder r;
    // Starts as TRUE so that the test fails if the script never runs.
    BOOL bEndedByOK = TRUE;
    r.AnswerDialog([&](CWnd* dlg) {
        static_cast<CListBox*>(dlg->GetDlgItem(IDC_USERLIST))->SetCurSel(-1);
        dlg->SendMessage(WM_COMMAND, IDOK);
        // Has to be read before the script returns, since the IDCANCEL returned below is what
        // closes a dialog that OK left open.
        bEndedByOK = static_cast<CDialog*>(dlg)->IsEnded();
        return IDCANCEL;
    });
    int nChosen = -1;
    EXPECT_EQ(m_prompt.ChooseUser(m_users, -1, nChosen), IDCANCEL);
    EXPECT_FALSE(bEndedByOK);
    EXPECT_EQ(nChosen, -1);
}

// The string passed to EnterPassword goes both ways: "first" is shown as the dialog opens, and OK
// replaces it with "second". The two scripts are used in the order they were queued, one per call.
TEST_F(LoginDialogs, PasswordFieldIsMaskedAndShowsThePreviousTry)
{
    CModalResponder r;
    CString shown;
    DWORD style = 0;
    r.AnswerDialog([&](CWnd* dlg) {
        dlg->GetDlgItemText(IDC_PASSWORD, shown);
        style = dlg->GetDlgItem(IDC_PASSWORD)->GetStyle();
        dlg->SetDlgItemText(IDC_PASSWORD, "second");
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* dlg) {
        // Typed but then cancelled, so "third" must not reach the caller's string.
        dlg->SetDlgItemText(IDC_PASSWORD, "third");
        return IDCANCEL;
    });
    CString text = "first";
    EXPECT_EQ(m_prompt.EnterPassword(text), IDOK);
    EXPECT_EQ(shown, "first");
    EXPECT_TRUE(style & ES_PASSWORD);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_EQ(text, "second");
    // Cancel keeps what was there.
    EXPECT_EQ(m_prompt.EnterPassword(text), IDCANCEL);
    EXPECT_EQ(text, "second");
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_EQ(r.Asked()[0].id, IDD_ENTERPASSWORD);
    EXPECT_EQ(r.Asked()[0].text, "Velnaro Login - Enter Password");
}

namespace {

// Moves a slider as a drag would: the position, then the scroll message.
void MoveSlider(CWnd* dlg, UINT nSliderId, int nPos)
{
    auto* slider = static_cast<CSliderCtrl*>(dlg->GetDlgItem(int(nSliderId)));
    slider->SetPos(nPos);
    // The high word carries the new position and the last parameter the slider's handle, which
    // tells the dialog which slider moved.
    dlg->SendMessage(WM_HSCROLL, MAKELONG(4, nPos), reinterpret_cast<LPARAM>(slider->m_hWnd));
}

// The captions come in the order of g_safeSurfCategories, the same order as m_nCaution, so one
// index serves for both: 2 is profanity and 8 is bigotry.
std::vector<std::string> Captions(CWnd* dlg)
{
    std::vector<std::string> captions;
    for (const SafeSurfCategory& c : g_safeSurfCategories) {
        CString text;
        dlg->GetDlgItemText(int(c.nBoxId), text);
        captions.push_back(text.c_str());
    }
    return captions;
}

}  // namespace

TEST(SafeSurfDialog, SlidersShowTheLevelsAndOnlyOKKeepsThem)
{
    RegisterVelnaroResources();
    // Nine different values, so a caption or slider tied to the wrong category shows up as a
    // mismatch.
    const LONG start[9] = {2, 3, 4, 5, 6, 7, 8, 9, 1};
    // The same moves are made under both answers; only the way the dialog ends differs.
    for (const int nAnswer : {IDOK, IDCANCEL}) {
        CSafeSurfDlg dlg;
        // The levels must be in place before DoModal, as the dialog shows them when it opens.
        std::copy(start, start + 9, dlg.m_levels.m_nCaution);
        std::vector<std::string> before, after;
        std::vector<int> positions;
        bool bPicture = false;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            before = Captions(w);
            for (const SafeSurfCategory& c : g_safeSurfCategories) {
                auto* slider = static_cast<CSliderCtrl*>(w->GetDlgItem(int(c.nSliderId)));
                EXPECT_EQ(slider->GetRangeMin(), 1);
                EXPECT_EQ(slider->GetRangeMax(), 9);
                positions.push_back(slider->GetPos());
            }
            auto* picture = qobject_cast<QLabel*>(GetWidget(w->GetDlgItem(IDC_SAFESURF_PICTURE)));
            bPicture = picture && !picture->pixmap().isNull() && picture->pixmap().width() > 0;
            MoveSlider(w, 1110, 6);  // profanity
            MoveSlider(w, 1337, 9);  // bigotry
            after = Captions(w);
            // Ends the dialog from inside, so DoModal returns nAnswer and the IDCANCEL below is
            // not used.
            w->SendMessage(WM_COMMAND, UINT(nAnswer));
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), nAnswer);
        ASSERT_EQ(r.Asked().size(), 1u);
        EXPECT_EQ(r.Asked()[0].id, IDD_SAFESURF);
        EXPECT_EQ(before, (std::vector<std::string>{"&Violence: 2", "&Sex and violence: 3", "&Profanity: 4",
                                                    "&Other: 5", "&Nudity: 6", "H&omosexuality: 7",
                                                    "&Heterosexuality: 8", "&Drug use: 9", "&Bigotry: 1"}));
        EXPECT_EQ(positions, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 1}));
        EXPECT_EQ(after[2], "&Profanity: 6");
        EXPECT_EQ(after[8], "&Bigotry: 9");
        EXPECT_TRUE(bPicture);
        const std::vector<LONG> levels(dlg.m_levels.m_nCaution, dlg.m_levels.m_nCaution + 9);
        if (nAnswer == IDOK) {
            // Only indexes 2 and 8 differ from the start: profanity went from 4 to 6 and bigotry
            // from 1 to 9.
            EXPECT_EQ(levels, (std::vector<LONG>{2, 3, 6, 5, 6, 7, 8, 9, 9}));
            EXPECT_TRUE(dlg.m_levels.m_bSetByHand);
        } else {
            EXPECT_EQ(levels, std::vector<LONG>(start, start + 9));
            EXPECT_FALSE(dlg.m_levels.m_bSetByHand);
        }
    }
}

TEST(SafeSurfDialog, LevelsOutsideTheSliderRangeComeBackInIt)
{
    // The macro interpreter's accounts hold 0 for most categories: the
    // caption shows the stored value, the slider its nearest position, and
    // OK stores the positions without marking them as set by hand.
    RegisterVelnaroResources();
    CSafeSurfDlg dlg;
    // The range starts at 1, so a stored 0 lies just below it and becomes 1 on OK, while 9 is the
    // upper end and stays.
    const LONG start[9] = {0, 0, 0, 9, 0, 0, 9, 0, 0};
    std::copy(start, start + 9, dlg.m_levels.m_nCaution);
    std::vector<std::string> captions;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        // Read before OK is sent, while the controls still show what the dialog opened with.
        captions = Captions(w);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(captions[0], "&Violence: 0");
    EXPECT_EQ(captions[3], "&Other: 9");
    EXPECT_EQ(std::vector<LONG>(dlg.m_levels.m_nCaution, dlg.m_levels.m_nCaution + 9),
              (std::vector<LONG>{1, 1, 1, 9, 1, 1, 9, 1, 1}));
    // Stored values did change, from 0 to 1, but no slider was moved, and the flag follows the
    // moving.
    EXPECT_FALSE(dlg.m_levels.m_bSetByHand);
}
