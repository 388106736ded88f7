// The Add-ons page over the user's document types, run in a real property
// sheet: what it lists after the defaults, adding a type through File
// Properties, deleting, editing after a deletion, and copying back on OK.
#include "browser/helperspage.h"

#include "core/helperdata.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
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

// Flattens the tree into one string per row so that a whole page can be compared at once. A
// heading (level 0) gives only its first column; a row below one is indented by two spaces and
// joined with its other two columns, as in "  rtf | Save | rtf".
std::vector<std::string> Rows(CPrefsHelperPg& page)
{
    std::vector<std::string> rows;
    CTreeRowList& r = page.GetRows();
    for (int i = 0; i < r.GetCount(); ++i)
        rows.push_back(std::string(r.GetLevel(i) ? "  " : "") + r.GetText(i, 0).str() +
                       (r.GetLevel(i) ? " | " + r.GetText(i, 1).str() + " | " + r.GetText(i, 2).str() : ""));
    return rows;
}

// Searches from the first row (-1) and matches case; the result is -1 when no row has the text.
int RowOf(CPrefsHelperPg& page, const char* pszText) { return FindTreeItemExact(page.GetRows(), -1, pszText, TRUE); }

// Fills File Properties as a user would and presses OK.
CModalResponder::DialogScript Properties(int nCategoryID, const char* pszOther, const char* pszDescription,
                                         const char* pszExtensions, int nActionID, const char* pszProgram)
{
    // The script runs only once the dialog is up, after this function has returned, so everything
    // is captured by value. Only the pointers are copied: the strings must outlive the dialog,
    // which the literals passed by the tests do.
    return [=](CWnd* w) {
        w->CheckDlgButton(nCategoryID, 1);
        ClickButton(w, UINT(nCategoryID));
        w->SetDlgItemText(IDC_FILEPROPS_OTHER_TYPE, pszOther);
        w->SetDlgItemText(IDC_FILEPROPS_DESCRIPTION, pszDescription);
        w->SetDlgItemText(IDC_FILEPROPS_EXTENSIONS, pszExtensions);
        w->CheckDlgButton(nActionID, 1);
        ClickButton(w, UINT(nActionID));
        w->SetDlgItemText(IDC_FILEPROPS_PATH, pszProgram);
        ClickButton(w, IDOK);
        // OK has already ended the dialog with its own result, so this value doesn't undo it: the
        // types entered this way do appear in the page.
        return IDCANCEL;
    };
}

class HelpersPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    // Runs the page in a sheet; the script acts while it is up.
    int Run(CHelperData& data, std::function<void(CPrefsHelperPg&)> script, int nEnd = IDOK)
    {
        CPrefsHelperPg page;
        page.TransferData(data, 1);
        CPropertySheet sheet("Velnaro Preferences");
        sheet.AddPage(&page);
        m_answers.AnswerDialog([&](CWnd*) {
            script(page);
            return nEnd;
        });
        const int nResult = int(sheet.DoModal());
        if (nResult == IDOK)
            page.TransferData(data, 0);
        return nResult;
    }
    // Answers both the sheet and the dialogs opened from inside a script, so each answer has to be
    // queued just before the call that opens its dialog.
    CModalResponder m_answers;
};

// Of the 22 default types only the 14 application ones are listed; the other five headings stay,
// with nothing under them.
TEST_F(HelpersPageTest, DefaultsShowOnlyTheApplicationTypesSorted)
{
    CHelperData data;
    data.SetDefaults();
    std::vector<std::string> rows;
    // Starts as true so that the check below also fails if the script never runs. With no type
    // selected, Edit has to be disabled.
    bool editEnabled = true;
    Run(data, [&](CPrefsHelperPg& page) {
        rows = Rows(page);
        editEnabled = page.GetDlgItem(IDC_HELPERS_EDIT)->IsWindowEnabled() != 0;
        CString strTitle;
        page.GetWindowText(strTitle);
    });
    EXPECT_FALSE(editEnabled);
    EXPECT_EQ(rows, (std::vector<std::string>{"Text",
                                              "Still image",
                                              "Video / animation",
                                              "Audio",
                                              "Application",
                                              "  fractals | Save | fif",
                                              "  mac-binhex40 | Save | hgx",
                                              "  octet-stream | Save | exe,bin",
                                              "  postscript | Save | ai,eps,ps",
                                              "  rtf | Save | rtf",
                                              "  x-compress | Save | Z",
                                              "  x-csh | Save | csh",
                                              "  x-gzip | Save | gz",
                                              "  x-latex | Save | latex",
                                              "  x-sh | Save | sh",
                                              "  x-stuffit | Save | sit",
                                              "  x-tar | Save | tar",
                                              "  x-troff-man | Save | man",
                                              "  x-zip-compressed | Save | zip",
                                              "Other type"}));
}

TEST_F(HelpersPageTest, NewTypesDeletingAndEditingAfterADeletion)
{
    CHelperData data;
    data.SetDefaults();
    std::vector<std::string> afterNew, asked;
    CString strEdited;
    Run(data, [&](CPrefsHelperPg& page) {
        // The extension list mixes separators on purpose: "zip, ZIP;*.z" becomes "zip,ZIP,.z".
        // Comma, space and semicolon split it, the star is dropped but the dot stays, and entries
        // differing only in case are both kept.
        m_answers.AnswerDialog(Properties(IDC_FILEPROPS_OTHER, "model", "vrml", "zip, ZIP;*.z", IDC_FILEPROPS_PROGRAM,
                                          "C:\\Tools\\view.exe"));
        page.OnNew();
        m_answers.AnswerDialog(
            Properties(IDC_FILEPROPS_VIDEO, "", "x-demo", "dmo", IDC_FILEPROPS_PROGRAM, "/usr/bin/player"));
        page.OnNew();
        afterNew = Rows(page);
        // A default type stays.
        page.SelectRow(RowOf(page, "x-tar"));
        // Refused with a message box, whose text is checked below.
        page.OnDelete();
        // The first new type goes; the second is still the one Edit opens.
        page.SelectRow(RowOf(page, "vrml"));
        // Removing the first added type moves the second one up in the list, so a row that still
        // held its old position would now open the wrong type.
        page.OnDelete();
        page.SelectRow(RowOf(page, "x-demo"));
        m_answers.AnswerDialog([&](CWnd* w) {
            w->GetDlgItemText(IDC_FILEPROPS_DESCRIPTION, strEdited);
            ClickButton(w, IDOK);
            return IDCANCEL;
        });
        page.OnEdit();
        // The File Properties dialogs are left out; just the message boxes count. A single one is
        // expected, so deleting a type the user added raises none.
        for (const ModalQuestion& q : m_answers.Asked())
            if (q.kind == ModalQuestion::MessageBox)
                asked.push_back(q.text);
    });
    // Row 3 comes right after the headings Text, Still image and Video / animation. "model" is no
    // known category, so vrml lands under the last heading, Other type. The action column shows
    // just the program's file name, for either kind of path separator.
    EXPECT_EQ(afterNew[3], "  x-demo | player | dmo");
    EXPECT_EQ(afterNew.back(), "  vrml | view.exe | zip,ZIP,.z");
    EXPECT_EQ(asked, std::vector<std::string>{
                         "You cannot delete this mime type because it is a default mime installed by the system. You "
                         "can only delete mime types that you have added your self through the course of using the "
                         "application."});
    EXPECT_EQ(strEdited.str(), "x-demo");
    // OK copies the page back: the defaults and the one new type.
    ASSERT_EQ(data.m_types.GetCount(), 23);
    auto* pLast = static_cast<CMimeTypeInfo*>(data.m_types.GetTail());
    EXPECT_EQ(pLast->GetTypeText().str(), "video/x-demo");
    EXPECT_EQ(pLast->m_nAction, CMimeTypeInfo::actionProgram);
    EXPECT_EQ(pLast->m_strActionText.str(), "/usr/bin/player");
    EXPECT_EQ(pLast->m_bUserAdded, 1);
    // The extension was entered as "dmo", so the lookup ignores case.
    EXPECT_EQ(data.FindByExtension("DMO"), pLast);
}

TEST_F(HelpersPageTest, CancelChangesNothing)
{
    CHelperData data;
    data.SetDefaults();
    Run(
        data,
        [&](CPrefsHelperPg& page) {
            m_answers.AnswerDialog(Properties(IDC_FILEPROPS_TEXT, "", "x-note", "note", IDC_FILEPROPS_SAVE, ""));
            page.OnNew();
            EXPECT_EQ(page.GetTypeCount(), 23);
            // A cancelled File Properties makes no type.
            m_answers.Answer(IDCANCEL);
            page.OnNew();
            EXPECT_EQ(page.GetTypeCount(), 23);
        },
        IDCANCEL);
    // The page had 23 types, but ending the sheet with IDCANCEL skips the copy back.
    EXPECT_EQ(data.m_types.GetCount(), 22);
}

TEST(HelpersPage, FindTreeItemExactWrapsAroundFromTheStart)
{
    CTreeRowList rows;
    for (const char* t : {"Alpha", "beta", "Gamma", "BETA"})
        rows.AddRow(t);
    // The search begins at the row after the given one and wraps round. From 2, ignoring case
    // finds "BETA" at row 3; matching case passes it over and wraps to "beta" at row 1.
    EXPECT_EQ(FindTreeItemExact(rows, -1, "BETA", FALSE), 1);
    EXPECT_EQ(FindTreeItemExact(rows, 2, "beta", FALSE), 3);
    EXPECT_EQ(FindTreeItemExact(rows, 2, "beta", TRUE), 1);
    EXPECT_EQ(FindTreeItemExact(rows, 0, "delta", FALSE), -1);
    // The category is matched without regard to case, and an unknown one falls back to Other type.
    EXPECT_EQ(GetTypeCategoryText("IMAGE").str(), "Still image");
    EXPECT_EQ(GetTypeCategoryText("model").str(), "Other type");
}

}  // namespace

namespace {
// With VELNARO_SCREENSHOT_DIR set (under a real X display), the page is
// saved as prefs-addons.png with a type the user added, and File Properties
// for it as file-properties.png.
TEST_F(HelpersPageTest, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    CHelperData data;
    data.SetDefaults();
    const LPCTSTR ext[] = {"pdf"};
    // Put into the data before Run, so the page loads it along with the defaults.
    data.m_types.AddTail(
        new CMimeTypeInfo("application", "pdf", ext, 1, CMimeTypeInfo::actionProgram, "/usr/bin/evince", 1, 0));
    Run(data, [&](CPrefsHelperPg& page) {
        page.SelectRow(RowOf(page, "pdf"));
        // Lets pending events run so that the window is laid out and painted before it is grabbed.
        RunEventsFor(300);
        // The page's parent is grabbed, so the picture shows the sheet around the page too.
        EXPECT_TRUE(
            QtWidget(page.GetParent()->GetWidgetHandle())->grab().toImage().save(QString(shots) + "/prefs-addons.png"));
        m_answers.AnswerDialog([&](CWnd* w) {
            RunEventsFor(300);
            EXPECT_TRUE(QtWidget(w->GetWidgetHandle())->grab().toImage().save(QString(shots) + "/file-properties.png"));
            return IDCANCEL;
        });
        page.OnEdit();
    });
}
}  // namespace
