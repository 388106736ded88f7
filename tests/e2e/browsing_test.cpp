// Browsing in the started program against a scripted web server that counts
// what reaches it: pages kept in memory come back on Previous, Next and
// revisits without a request, a move through the history resets their
// forms, and with "No images" chosen in the Browser preferences a page shows
// its images' placeholders and no image is asked for; Help, Release Notes
// shows the installed notes, and a missing local file is named.
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "core/browserdata.h"
#include "core/userprefs.h"
#include "platform/ui/dialog.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "html/elements.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/httpscript.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

class Browsing : public RealProgram {
protected:
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
    }

    void Serve(const std::string& path, const std::string& html)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(html.size()) +
                        "\r\n\r\n" + html;
    }
    CScriptedHttpServer::Reply Answer(const std::string& request)
    {
        const size_t from = request.find(' ') + 1;
        const std::string target = request.substr(from, request.find(' ', from) - from);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pages.find(target);
        return {it != m_pages.end() ? it->second : "HTTP/1.0 404 Not Found\r\n\r\n"};
    }
    // The request lines that reached the server, in order.
    std::vector<std::string> Asked()
    {
        std::vector<std::string> lines;
        for (const std::string& r : m_server.Requests())
            lines.push_back(r.substr(0, r.find("\r\n")));
        return lines;
    }

    CHtmlView* Open(const std::string& path)
    {
        theApp.OpenURL(m_server.Url(path).c_str());
        EXPECT_TRUE(WaitForPage());
        CHtmlView* pView = BrowserWindowView();
        if (pView)
            GetWidget(pView->GetParentFrame())->resize(640, 480);
        RunEventsFor(50);
        return pView;
    }
    static std::string Shown()
    {
        CHtmlDocument* pDoc = GetCurrentBrowserDocument();
        return pDoc ? std::string(pDoc->GetPageTitle()) : std::string();
    }
    // The text field of the page shown.
    static Element_INPUT* Field()
    {
        for (Element* e : GetCurrentBrowserDocument()->GetElementList())
            if (auto* p = dynamic_cast<Element_INPUT*>(e); p && p->m_pWindow)
                return p;
        return nullptr;
    }
    static void TypeIntoField(const char* pszText)
    {
        Element_INPUT* pField = Field();
        ASSERT_NE(pField, nullptr);
        QWidget* w = GetWidget(pField->m_pWindow);
        ClickWidget(w, w->rect().center());
        TypeText(pszText);
    }
    void Choose(UINT nCommand)
    {
        ChooseMenuItem(theApp.GetToolFrame(CVelnaroApp::toolBrowser), nCommand);
        EXPECT_TRUE(WaitForPage());
        RunEventsFor(30);
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    CScriptedHttpServer m_server{[this](int, const std::string& request) { return Answer(request); }};
    CModalResponder m_responder;
};

TEST_F(Browsing, KeptPagesComeBackWithoutARequestAndHistoryMovesResetTheirForms)
{
    Serve("/one.html",
          "<TITLE>One</TITLE><FORM ACTION=\"find\"><INPUT NAME=q></FORM><P><A HREF=\"two.html\">To two</A>");
    Serve("/two.html", "<TITLE>Two</TITLE><P><A HREF=\"one.html\">Back to one</A>");
    CHtmlView* pView = Open("/one.html");
    ASSERT_NE(pView, nullptr);
    TypeIntoField("abc");
    ClickLink(pView, "two.html");
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Shown(), "Two");
    const std::vector<std::string> both = {"GET /one.html HTTP/1.0", "GET /two.html HTTP/1.0"};
    ASSERT_EQ(Asked(), both);

    // Previous: the first page, its field emptied.
    Choose(ID_BROWSE_PREVIOUS);
    EXPECT_EQ(Shown(), "One");
    ASSERT_NE(Field(), nullptr);
    EXPECT_EQ(std::string(Field()->GetWindowText()), "");
    // Next, and a revisit by a link, keep what was typed.
    TypeIntoField("xyz");
    Choose(ID_BROWSE_NEXT);
    EXPECT_EQ(Shown(), "Two");
    RunEventsFor(30);
    ClickLink(pView, "one.html");
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Shown(), "One");
    ASSERT_NE(Field(), nullptr);
    EXPECT_EQ(std::string(Field()->GetWindowText()), "xyz");
    EXPECT_EQ(Asked(), both);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(Browsing, NoImagesShowsPlaceholdersAndAsksForNoImage)
{
    Serve("/pictures.html", "<TITLE>Pictures</TITLE><P><IMG SRC=\"logo.gif\" ALT=\"Our logo\"> and "
                            "<IMG SRC=\"map.gif\" WIDTH=80 HEIGHT=40>");
    // Preferences of the main window's File menu: the Browser page, "No
    // images", OK.
    m_responder.AnswerDialog([](CWnd* pWnd) {
        auto* pSheet = static_cast<CPropertySheet*>(pWnd);
        for (int i = 0; i < pSheet->GetPageCount(); ++i)
            if (pSheet->GetPage(i)->m_strCaption == "Browser")
                pSheet->SetActivePage(i);
        CWnd* pNone = pSheet->GetActivePage()->GetDlgItem(IDC_BROWSERPG_RENDER_NONE);
        EXPECT_NE(pNone, nullptr);
        if (!pNone)
            return IDCANCEL;
        QWidget* w = GetWidget(pNone);
        ClickWidget(w, QPoint(6, w->height() / 2));
        pSheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    ChooseMenuItem(g_pMainFrame, ID_PREFERENCES);
    EXPECT_EQ(theApp.GetUserPreferences()->m_browser.m_styles.m_nImageRendering, CBrowserStyleInfo::renderNone);

    Open("/pictures.html");
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(100);
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    ASSERT_EQ(pDoc->GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Element_IMG* pImage = pDoc->GetImage(i);
        EXPECT_TRUE(pImage->m_dwFlags & EF_PLACEHOLDERFINAL);
        EXPECT_TRUE(pImage->HasSize());
    }
    EXPECT_EQ(std::string(pDoc->GetImage(0)->m_strLabel), "Image: Our logo");
    EXPECT_EQ(pDoc->GetImage(1)->m_nWidth, 80);
    EXPECT_EQ(Asked(), std::vector<std::string>{"GET /pictures.html HTTP/1.0"});
}

}  // namespace

namespace {

// Once an internal page such as About is shown, the status line says the
// document is finished instead of still being parsed.
TEST_F(Browsing, TheAboutPageEndsAsFinished)
{
    theApp.ShowInternalPage("velnaro:about");
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    // At once, or when what the page loads besides has come.
    RunEventsUntil([&] { return std::string(pFrame->GetStatusBar().GetPaneText(0)) == "Document Finished"; }, 5000);
    EXPECT_EQ(std::string(pFrame->GetStatusBar().GetPaneText(0)), "Document Finished");
}

// Help, Release Notes opens the notes the first start installed in the base
// directory with the rest of the default data, in the program's own browser.
TEST_F(Browsing, ReleaseNotesShowTheInstalledNotes)
{
    const CString strNotes = theApp.GetBaseDirectory() + "release.htm";
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(strNotes.c_str())));
    ChooseMenuItem(g_pMainFrame, ID_RELEASE_NOTES);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Shown(), "Velnaro 1.5 Release Notes");
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(std::string(pDoc->GetURLText()), "file://" + std::string(strNotes));
    EXPECT_TRUE(m_responder.Asked().empty());
    // Under a display, for the screenshots (VELNARO_SCREENSHOT_DIR).
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        CHtmlView* pView = BrowserWindowView();
        ASSERT_NE(pView, nullptr);
        GetWidget(pView->GetParentFrame())->resize(760, 560);
        RunEventsFor(500);
        EXPECT_TRUE(GetWidget(pView->GetParentFrame())->grab().toImage().save(QString(shots) + "/release-notes.png"));
    }
}

// Help, Release Notes with the notes gone: the user is told which file is
// missing, instead of an empty page that says it is finished.
TEST_F(Browsing, AMissingLocalFileSaysSo)
{
    const CString strNotes = theApp.GetBaseDirectory() + "release.htm";
    QFile::remove(QString::fromLocal8Bit(strNotes.c_str()));
    ASSERT_FALSE(QFile::exists(QString::fromLocal8Bit(strNotes.c_str())));
    ChooseMenuItem(g_pMainFrame, ID_RELEASE_NOTES);
    ASSERT_TRUE(WaitForPage());
    ASSERT_TRUE(RunEventsUntil([&] { return !m_responder.Asked().empty(); }, 5000));
    EXPECT_EQ(m_responder.Asked()[0].caption, "Document Retrieve Error");
    EXPECT_EQ(m_responder.Asked()[0].text, std::string(strNotes) + " was not found.");
}

}  // namespace
