// The reference and Internet searches: the query texts they build, as a
// table, and both dialogs run modally with scripted answers.
#include "browser/searchdlgs.h"

#include "core/appservices.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "resources/controls.h"
#include "resources/resources.h"

#include "platform/ui/wnd_p.h"
#include "support/pump.h"
#include "support/dialogclick.h"
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets the text and then sends the edit control's change notice by hand, control in the low word
// and EN_CHANGE in the high one, so that the dialog updates its Search button as it would for real
// typing.
void TypeQuery(CWnd* pDialog, const char* pszText)
{
    pDialog->SetDlgItemText(IDC_SEARCH_QUERY, pszText);
    CWnd* pEdit = pDialog->GetDlgItem(IDC_SEARCH_QUERY);
    pDialog->SendMessage(WM_COMMAND, MAKELONG(IDC_SEARCH_QUERY, EN_CHANGE), reinterpret_cast<LPARAM>(pEdit->m_hWnd));
}

BOOL SearchEnabled(CWnd* pDialog) { return pDialog->GetDlgItem(IDOK)->IsWindowEnabled(); }

// Tests the two helpers apart, each on the raw text. PlusForBlanks turns blanks into pluses and
// then drops one plus at the end, whether or not it came from a blank: "cat  " becomes "cat++" and
// then "cat+", and "c++" becomes "c+".
TEST(SearchQueries, EncodingTable)
{
    struct Case {
        const char* in;
        const char* punctuation;
        const char* plus;
    };
    // The punctuation column shows what is left alone: blanks, tabs, letters and bytes from 0x80
    // up. ASCII punctuation becomes "%" and two capital hex digits, even "_", "-", "." and "~".
    const Case cases[] = {
        {"cats & dogs", "cats %26 dogs", "cats+&+dogs"},
        {"cat ", "cat ", "cat"},
        {"cat  ", "cat  ", "cat+"},
        {"c++", "c%2B%2B", "c+"},
        {"res*.txt", "res%2A%2Etxt", "res*.txt"},
        {"~a_b-c/d?e=f", "%7Ea%5Fb%2Dc%2Fd%3Fe%3Df", "~a_b-c/d?e=f"},
        {"caf\xE9 \x80", "caf\xE9 \x80", "caf\xE9+\x80"},
        {"", "", ""},
        {" ", " ", ""},
        {"tab\there", "tab\there", "tab\there"},
    };
    for (const Case& c : cases) {
        // Both helpers change their argument in place, so each gets a fresh copy of the input.
        CString strPunct = c.in;
        UrlEncodePunctuation(strPunct);
        EXPECT_EQ(strPunct.str(), c.punctuation) << c.in;
        CString strPlus = c.in;
        PlusForBlanks(strPlus);
        EXPECT_EQ(strPlus.str(), c.plus) << c.in;
    }
}

TEST(SearchQueries, AddressTable)
{
    // Punctuation is encoded before blanks: "cats & dogs" becomes "cats %26 dogs" and then
    // "cats+%26+dogs". The other way round the new pluses would turn into "%2B".
    EXPECT_EQ(MakeReferenceQuery(FALSE, "cats & dogs").str(), "AHD=cats+%26+dogs");
    EXPECT_EQ(MakeReferenceQuery(TRUE, "Mozart ").str(), "CE5=Mozart");
    // A typed plus is already "%2B" when the plus at the end is dropped, so it survives; the blank
    // after "Mozart" does not.
    EXPECT_EQ(MakeReferenceQuery(FALSE, "c+").str(), "AHD=c%2B");
    EXPECT_EQ(MakeInternetQuery("big cat", "&type=DOC&type=ENC&type=DIC&type=WWW&type=GOF&type=USENET").str(),
              "m=big+cat&n=25&type=DOC&type=ENC&type=DIC&type=WWW&type=GOF&type=USENET");
    EXPECT_EQ(MakeInternetQuery("res*.txt", "&type=FTP").str(), "m=res%2A%2Etxt&n=25&type=FTP");
    // The blank that ends the query is inside the text, so it stays a plus.
    EXPECT_EQ(MakeInternetQuery("cat ", "&type=USENET").str(), "m=cat+&n=25&type=USENET");
}

class SearchDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    CModalResponder m_answers;
};

TEST_F(SearchDialogs, InternetSearchBuildsTheParametersOfThePlacesChecked)
{
    // The query is replaced by what the user types, and the boxes decide the types. Kind 1 starts
    // with newsgroups checked, kinds 0 and 2 with documents; for kind 2 the documents box gives
    // "&type=FTP".
    struct Case {
        int nKind;
        const char* query;
        bool documents, news;  // what the user leaves checked
        const char* expected;
    };
    const Case cases[] = {
        {0, "big cat", true, true, "m=big+cat&n=25&type=DOC&type=ENC&type=DIC&type=WWW&type=GOF&type=USENET"},
        {0, "big cat", true, false, "m=big+cat&n=25&type=DOC&type=ENC&type=DIC&type=WWW&type=GOF"},
        {1, "rec.pets", false, true, "m=rec%2Epets&n=25&type=USENET"},
        {2, "res*.txt", true, false, "m=res%2A%2Etxt&n=25&type=FTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        bool startDocuments = false, startNews = false;
        CString strTitle;
        // Runs while DoInternetSearch is waiting in its dialog. The boxes and the title are read
        // first, because the next lines overwrite the state the dialog started with.
        m_answers.AnswerDialog([&](CWnd* pDialog) {
            startDocuments = pDialog->IsDlgButtonChecked(IDC_SEARCH_DOCUMENTS) != 0;
            startNews = pDialog->IsDlgButtonChecked(IDC_SEARCH_NEWSGROUPS) != 0;
            pDialog->GetWindowText(strTitle);
            pDialog->CheckDlgButton(IDC_SEARCH_DOCUMENTS, c.documents);
            pDialog->CheckDlgButton(IDC_SEARCH_NEWSGROUPS, c.news);
            TypeQuery(pDialog, c.query);
            // The click has to end the dialog by itself. The script returns IDCANCEL, so the
            // answer 1 expected below can only come from the Search button.
            ClickButton(pDialog, IDOK);
            return IDCANCEL;
        });
        // Serves both ways: it goes in as the text the query starts with and comes back as the
        // finished parameters.
        CString strText = "selected words";
        ASSERT_EQ(DoInternetSearch(strText, nullptr, c.nKind), 1);
        EXPECT_EQ(strText.str(), c.expected);
        EXPECT_EQ(startNews, c.nKind == 1);
        EXPECT_EQ(startDocuments, c.nKind != 1);
        EXPECT_EQ(strTitle.str(), c.nKind == 2 ? "Internet File Search" : "Internet Search");
    }
}

TEST_F(SearchDialogs, InternetSearchFormsAndItsSearchButton)
{
    std::vector<std::string> prompts;
    std::vector<bool> enabled;
    bool stayedOpen = false;
    int nCutHeight = 0, nFullHeight = 0;
    // Used for both forms in turn. The vectors collect across the two runs, adding one prompt and
    // four button states each time.
    auto script = [&](CWnd* pDialog) {
        CString strPrompt, strExample;
        pDialog->GetDlgItemText(IDC_SEARCH_PROMPT, strPrompt);
        pDialog->GetDlgItemText(IDC_SEARCH_EXAMPLE3, strExample);
        prompts.push_back(strPrompt.str() + " | " + strExample.str());
        CRect rect;
        // The first run finds nFullHeight at 0 and fills it; the second finds it set and fills
        // nCutHeight. The general form therefore has to run before the file form.
        pDialog->GetClientRect(&rect);
        (nFullHeight ? nCutHeight : nFullHeight) = rect.Height();
        enabled.push_back(SearchEnabled(pDialog));  // the query it came with
        TypeQuery(pDialog, "");
        enabled.push_back(SearchEnabled(pDialog));
        TypeQuery(pDialog, "x");
        enabled.push_back(SearchEnabled(pDialog));
        pDialog->CheckDlgButton(IDC_SEARCH_DOCUMENTS, 0);
        pDialog->CheckDlgButton(IDC_SEARCH_NEWSGROUPS, 0);
        ClickButton(pDialog, IDC_SEARCH_NEWSGROUPS);
        enabled.push_back(SearchEnabled(pDialog));
        // Neither place: Search does nothing and the dialog stays.
        ClickButton(pDialog, IDOK);
        stayedOpen = !static_cast<CDialog*>(pDialog)->IsEnded();
        return IDCANCEL;
    };
    m_answers.AnswerDialog(script);
    CString strText = "computer";
    EXPECT_EQ(DoInternetSearch(strText, nullptr, 0), 0);
    EXPECT_TRUE(strText.IsEmpty());  // cancelled: the query comes back empty
    EXPECT_TRUE(stayedOpen);
    m_answers.AnswerDialog(script);
    strText.Empty();
    EXPECT_EQ(DoInternetSearch(strText, nullptr, 2), 0);
    EXPECT_EQ(prompts, (std::vector<std::string>{
                           "Type what you want to find and click the places you want Velnaro to search. | computer "
                           "and cartoon not news",
                           "Type the name of the file or files you want Velnaro to search for.  Wildcards (e.g. *,?) "
                           "are acceptable. | res*.txt and res*.doc not results.*"}));
    // Four states for each run: the query it came with, an empty one, "x", and "x" with no place
    // checked. The first run starts with "computer" and so with true, the second with an empty
    // query and so with false.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false, false, false, true, false}));
    // Without this a second script that never ran would leave the height at 0 and pass the
    // comparison below.
    EXPECT_GT(nCutHeight, 0);
    EXPECT_LT(nCutHeight, nFullHeight);
}

TEST_F(SearchDialogs, ReferenceSearchTitleQueryAndCancel)
{
    CString strTitle;
    // Starts as true, so the check for a disabled button fails if the script never runs.
    bool enabledAtStart = true;
    m_answers.AnswerDialog([&](CWnd* pDialog) {
        pDialog->GetWindowText(strTitle);
        enabledAtStart = SearchEnabled(pDialog);
        TypeQuery(pDialog, "cats & dogs");
        ClickButton(pDialog, IDOK);
        return IDCANCEL;
    });
    CString strQuery;
    // The third argument is added to the dialog's title. The query comes back as typed, not
    // encoded, unlike the one from DoInternetSearch.
    ASSERT_EQ(RunReferenceSearchDialog(strQuery, nullptr, " (Dictionary)"), 1);
    EXPECT_EQ(strTitle.str(), "Reference Search (Dictionary)");
    EXPECT_FALSE(enabledAtStart);
    EXPECT_EQ(strQuery.str(), "cats & dogs");

    // Cancel opens nothing.
    struct COpened : IBrowserServices {
        std::vector<std::string> opened;
        void OpenURL(LPCTSTR pszText) override { opened.push_back(pszText); }
    } opened;
    RegisterBrowserServices(&opened);
    // Answers the next dialog with Cancel without a script, although the query "Mozart" is already
    // there to be searched for.
    m_answers.Answer(IDCANCEL);
    DoReferenceSearch(nullptr, TRUE, "Mozart");
    EXPECT_TRUE(opened.opened.empty());
    // Taken back because the object is local to this test and later searches would otherwise still
    // reach it.
    RegisterBrowserServices(nullptr);
}

}  // namespace

namespace {
// With VELNARO_SCREENSHOT_DIR set (under a real X display), the Internet
// Search dialog is saved as internet-search.png.
TEST_F(SearchDialogs, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    m_answers.AnswerDialog([&](CWnd* w) {
        // Lets events run for 300 ms so that the dialog is laid out and painted before its picture
        // is taken.
        RunEventsFor(300);
        EXPECT_TRUE(QtWidget(w->GetWidgetHandle())->grab().toImage().save(QString(shots) + "/internet-search.png"));
        return IDCANCEL;
    });
    CString strText = "big cat";
    // Only the picture matters: the script cancels the dialog, and the answer is not looked at.
    DoInternetSearch(strText, nullptr, 0);
}
}  // namespace
