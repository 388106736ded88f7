// The browser's small dialogs run modally with scripted answers, the scheme
// replacement of Open Internet Location (and Rate URL) as a table, and the
// download names.
#include "browser/browserdlgs.h"
#include "browser/downloadname.h"
#include "core/filteraddress.h"

#include "platform/draw/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/dialogclick.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads what the control holds at this moment, while the dialog is still up; m_strLocation is
// checked only after DoModal returns.
std::string Location(CWnd* pDialog)
{
    CString strText;
    pDialog->GetDlgItemText(IDC_OPENLOC_LOCATION, strText);
    return strText.str();
}

TEST(BrowserDialogs, SchemeReplacementTakesOffOnlyAKnownScheme)
{
    struct Case {
        const char* location;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {"www.example.com", "ftp://", "ftp://www.example.com"},
        {"http://host/path/page.html", "gopher://", "gopher://host/path/page.html"},
        {"gopher://host/path/page.html", "http://", "http://host/path/page.html"},
        {"HTTP://Host/x", "ftp://", "ftp://Host/x"},
        {"news:", "http://", "http://"},
        {"mailto:joe@example.com", "http://", "http://joe@example.com"},
        {"http:///three/slashes", "ftp://", "ftp://three/slashes"},
        {"", "http://", "http://"},
        // A colon that ends no scheme: a host with its port, a drive.
        {"localhost:8080/index.html", "http://", "http://localhost:8080/index.html"},
        {"www.example.com:21/pub", "ftp://", "ftp://www.example.com:21/pub"},
        {"c:/pages/a.htm", "http://", "http://c:/pages/a.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceSchemePrefix(c.location, c.prefix).str(), c.expected) << c.location << " " << c.prefix;
}

class OpenLocationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    // The fixture is built anew for each test, so each has a responder of its own.
    CModalResponder m_answers;
};

TEST_F(OpenLocationTest, KindButtonsPutTheirPrefixInFront)
{
    std::vector<std::string> seen;
    int nCaret = -1;
    COpenLocationDlg dlg;
    // Must be set up before DoModal, which does not return until the dialog closes; the script
    // runs while it is open.
    m_answers.AnswerDialog([&](CWnd* pDialog) {
        // Taken before any click, so the first entry is the text the dialog opens with.
        seen.push_back(Location(pDialog));
        int nStart = 0;
        dlg.m_editLocation.GetSel(nStart, nCaret);
        pDialog->SetDlgItemText(IDC_OPENLOC_LOCATION, "ftp.example.com");
        ClickButton(pDialog, IDC_OPENLOC_FTP);
        seen.push_back(Location(pDialog));
        pDialog->SetDlgItemText(IDC_OPENLOC_LOCATION, "http://host/dir/page.html");
        ClickButton(pDialog, IDC_OPENLOC_GOPHER);
        seen.push_back(Location(pDialog));
        // Works on the text the Gopher click left, so it shows that a prefix put in by one button
        // is taken off by the next.
        ClickButton(pDialog, IDC_OPENLOC_HTTP);
        seen.push_back(Location(pDialog));
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"http://", "ftp://ftp.example.com", "gopher://host/dir/page.html",
                                              "http://host/dir/page.html"}));
    EXPECT_EQ(nCaret, 7);
    EXPECT_EQ(dlg.m_strLocation.str(), "http://host/dir/page.html");
}

TEST_F(OpenLocationTest, ViewSourceShowsTheWholeTextAndCloses)
{
    // Longer than an edit control of old could hold.
    std::string source = "<HTML>";
    // Grows from 6 characters by 21 a line and stops at 70020, past the 65535 that a 16-bit length
    // can count.
    while (source.size() < 70000)
        source += "<P>line of the page\r\n";
    CViewSourceDlg dlg;
    dlg.m_strSource = source.c_str();
    std::string shown;
    LOGFONT lf;
    m_answers.AnswerDialog([&](CWnd* pDialog) {
        CString strText;
        pDialog->GetDlgItemText(IDC_VIEWSOURCE_TEXT, strText);
        shown = strText.str();
        CFont* pFont = pDialog->GetDlgItem(IDC_VIEWSOURCE_TEXT)->GetFont();
        if (pFont)
            pFont->GetLogFont(&lf);
        // The click closes the dialog with IDOK while the script returns IDCANCEL, so the IDOK
        // expected from DoModal shows that the button decided the result.
        ClickButton(pDialog, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, source);
    EXPECT_EQ(m_answers.Unanswered(), 0);
    // In a fixed-pitch font, so the page's columns line up.
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
}

TEST(DownloadName, ShortAndLongNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory is passed with its closing slash.
    const CString strDirectory = (dir.path() + "/").toUtf8().constData();
    struct Case {
        const char* name;
        const char* shortName;
        const char* longName;
    };
    // Short names have at most eight characters, a dot and three more: "averyverylongname.text"
    // becomes "averyver.tex". Leading dots are dropped, a space turns into the dot, a second
    // extension is lost, and an empty name gives "aaremote". The long name stays as given except
    // that ";2" is cut from both.
    const Case cases[] = {
        {"index.html", "index.htm", "index.html"},
        {"averyverylongname.text", "averyver.tex", "averyverylongname.text"},
        {"...hidden.cfg", "hidden.cfg", "...hidden.cfg"},
        {"README", "README", "README"},
        {"two words", "two.wor", "two words"},
        {"archive.tar.gz", "archive.tar", "archive.tar.gz"},
        {"", "aaremote", ""},
        {"file.txt;2", "file.txt", "file.txt"},
    };
    for (const Case& c : cases) {
        const CDownloadName name = MakeDownloadName(c.name, strDirectory);
        EXPECT_EQ(name.m_strShort.str(), c.shortName) << c.name;
        EXPECT_EQ(name.m_strLong.str(), c.longName) << c.name;
    }
}

TEST(DownloadName, TakenNamesAreNumbered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString strDirectory = (dir.path() + "/").toUtf8().constData();
    // The names are taken by real files: each QFile creates an empty one and closes it at the end
    // of its pass.
    for (const char* taken : {"page.htm", "page000.htm", "longname.htm", "README"}) {
        QFile f(dir.path() + "/" + taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // "page.htm" and "page000.htm" both exist, so the count moves on to 001.
    EXPECT_EQ(MakeDownloadName("page.html", strDirectory).m_strShort.str(), "page001.htm");
    // Three digits must fit within the eight characters, so "longname" is cut to "longn" before
    // 000 is added.
    EXPECT_EQ(MakeDownloadName("longname.html", strDirectory).m_strShort.str(), "longn000.htm");
    // Without an extension the number takes the extension's place and the name stays whole.
    EXPECT_EQ(MakeDownloadName("README", strDirectory).m_strShort.str(), "README.000");
    EXPECT_EQ(MakeDownloadName("fresh.html", strDirectory).m_strShort.str(), "fresh.htm");
}

}  // namespace
