// The news dialogs offscreen, run modally with scripted answers: the News
// Servers list and its file, and the News preference page's address list.
#include "news/inputdlg.h"
#include "news/newsserversdlg.h"
#include "news/prefsnewspg.h"

#include "core/newsprefsdata.h"
#include "core/newsserversdata.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndextra.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/dialogclick.h"
#include "support/freshhome.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads the rows by index in the order the list box shows them, so comparing the result also
// checks the sorting. The control must exist, so this can be called only while the dialog is open,
// which here means from inside a scripted answer.
std::vector<std::string> Entries(CWnd* pDlg, UINT nList)
{
    auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(int(nList)));
    std::vector<std::string> names;
    for (int i = 0; i < pList->GetCount(); ++i) {
        CString s;
        pList->GetText(i, s);
        names.emplace_back(s);
    }
    return names;
}

class NewsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_path = m_dir / "newsfeed.dat";
    }
    // A typed answer for the next input dialog.
    void Type(const char* pszText, int nResult = IDOK)
    {
        // The text is copied and captured by value because the answer runs later, once the input
        // dialog opens. Queue it before the click on Add: that click opens the dialog and does not
        // return until it has closed.
        std::string text = pszText;
        m_answers.AnswerDialog([text, nResult](CWnd* pInput) {
            pInput->SetDlgItemText(IDC_INPUT_TEXT, text.c_str());
            ClickButton(pInput, nResult == IDOK ? IDOK : IDCANCEL);
            return nResult;
        });
    }
    // Loads the list into a new object, so the result shows what reached the file and not what a
    // dialog still holds in memory.
    std::vector<std::string> Saved()
    {
        CNewsServersData data;
        data.Load();
        std::vector<std::string> names;
        for (int i = 0; i < data.m_servers.GetSize(); ++i)
            names.emplace_back(data.m_servers[i]);
        return names;
    }
    // ASSERT_TRUE needs a void function and leaves only this one when it fails; the calling test
    // runs on.
    void Store(std::vector<const char*> names)
    {
        CNewsServersData data;
        for (const char* p : names)
            data.m_servers.Add(p);
        ASSERT_TRUE(data.Save());
    }

    CFreshHome m_dir;
    std::string m_path;
    CModalResponder m_answers;
};

}  // namespace

TEST_F(NewsDialogsTest, OkSavesTheListSortedWithTheDefaultServerKeptFirst)
{
    Store({"zeta.example", "alpha.example"});
    CNewsServersDlg dlg;
    // Runs inside DoModal, when the controls exist. The dialog is captured by reference because
    // the nested clicks and checks go to that same object.
    m_answers.AnswerDialog([&](CWnd*) {
        EXPECT_EQ(Entries(&dlg, IDC_NEWS_SERVER_LIST), (std::vector<std::string>{"alpha.example", "zeta.example"}));
        // Nothing is selected yet, so Edit starts disabled. After the adds below, Delete is
        // enabled without a row being clicked.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_NEWS_SERVER_EDIT)->IsWindowEnabled());
        Type("Beta.example");
        ClickButton(&dlg, IDC_NEWS_SERVER_ADD);
        // The same name twice is two entries.
        Type("alpha.example");
        ClickButton(&dlg, IDC_NEWS_SERVER_ADD);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_NEWS_SERVER_DELETE)->IsWindowEnabled());
        ClickButton(&dlg, IDOK);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The file began with zeta.example, so that is the default server and is written first
    // although the list box shows it last. The others follow sorted without regard to case: a
    // plain byte comparison would put Beta (B is 66) before alpha (a is 97).
    EXPECT_EQ(Saved(), (std::vector<std::string>{"zeta.example", "alpha.example", "alpha.example", "Beta.example"}));
}

TEST_F(NewsDialogsTest, CancelKeepsTheFileAndDeletingEveryEntryWritesAnEmptyList)
{
    Store({"news.example"});
    {
        CNewsServersDlg dlg;
        m_answers.AnswerDialog([&](CWnd*) {
            Type("added.example");
            ClickButton(&dlg, IDC_NEWS_SERVER_ADD);
            ClickButton(&dlg, IDCANCEL);
            return IDCANCEL;
        });
        dlg.DoModal();
        EXPECT_EQ(Saved(), (std::vector<std::string>{"news.example"}));
    }
    CNewsServersDlg dlg;
    m_answers.AnswerDialog([&](CWnd*) {
        static_cast<CListBox*>(dlg.GetDlgItem(IDC_NEWS_SERVER_LIST))->SetCurSel(0);
        // SetCurSel sends no notification when called from code, so the test sends LBN_SELCHANGE
        // itself to let the dialog react to the selection as it would to a click.
        dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_NEWS_SERVER_LIST, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_NEWS_SERVER_LIST)->m_hWnd));
        // Answers the question that Delete raises, so it has to be queued before the click.
        m_answers.Answer(IDYES);
        ClickButton(&dlg, IDC_NEWS_SERVER_DELETE);
        ClickButton(&dlg, IDOK);
        return IDOK;
    });
    dlg.DoModal();
    EXPECT_TRUE(Saved().empty());
    std::ifstream in(m_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length 6 is passed because the bytes contain zeros; without it the expected string would
    // end after its first byte.
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00\x00\x00", 6));
}

TEST_F(NewsDialogsTest, TheInputDialogKeepsItsDefaultsWhenNothingIsSet)
{
    CInputDialog dlg;
    // The texts are copied out while the window is open and compared after DoModal has returned.
    std::string caption, prompt;
    m_answers.AnswerDialog([&](CWnd* p) {
        CString s;
        p->GetWindowText(s);
        caption = s;
        p->GetDlgItemText(IDC_INPUT_PROMPT, s);
        prompt = s;
        p->SetDlgItemText(IDC_INPUT_TEXT, "typed");
        ClickButton(p, IDOK);
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(caption, "Input Dialog");
    EXPECT_EQ(prompt, "&Input:");
    EXPECT_EQ(std::string(dlg.m_strText), "typed");
}

TEST_F(NewsDialogsTest, ThePreferencePageRefusesAnAddressListedInAnotherCaseAndKeepsTheHiddenBoxes)
{
    CNewsPrefsData prefs;
    prefs.SetDefaults();
    // The two flags get different values, so a page that swapped them would fail the checks at the
    // end.
    prefs.m_bDisplayRead = 0;
    prefs.m_bDeleteRead = 1;
    prefs.m_neverDownload.Add("spam@example.com");
    CPrefsNewsPg page;
    // With 1 the page takes its values from the preferences; with 0, as at the end of the test, it
    // writes them back.
    page.TransferData(prefs, 1);
    CPropertySheet sheet("Preferences");
    sheet.AddPage(&page);
    m_answers.AnswerDialog([&](CWnd*) {
        Type("SPAM@example.com");
        ClickButton(&page, IDC_NEWSPG_ADD);
        Type("other@example.com");
        ClickButton(&page, IDC_NEWSPG_ADD);
        EXPECT_EQ(Entries(&page, IDC_NEWSPG_LIST), (std::vector<std::string>{"other@example.com", "spam@example.com"}));
        sheet.SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    sheet.DoModal();
    ASSERT_GE(m_answers.Asked().size(), 2u);
    bool bRefused = false;
    // The input dialogs may be recorded among the questions too, so the refusal is looked for by
    // its text and not at a fixed position.
    for (const ModalQuestion& q : m_answers.Asked())
        bRefused |= q.text == "\"SPAM@example.com\" is already in the list.";
    EXPECT_TRUE(bRefused);
    CNewsPrefsData back;
    back.SetDefaults();
    page.TransferData(back, 0);
    // The page's list keeps the order of adding; the hidden boxes pass through.
    ASSERT_EQ(back.m_neverDownload.GetSize(), 2);
    EXPECT_EQ(std::string(back.m_neverDownload[0]), "spam@example.com");
    EXPECT_EQ(std::string(back.m_neverDownload[1]), "other@example.com");
    EXPECT_EQ(back.m_bDisplayRead, 0);
    EXPECT_EQ(back.m_bDeleteRead, 1);
}
