// Browsing in the started program against a scripted web server that counts
// what reaches it: pages kept in memory come back on Previous, Next and
// revisits without a request, a move through the history resets their
// forms, and with "No images" chosen in the Browser preferences a page shows
// its images' placeholders and no image is asked for; Help, Release Notes
// shows the installed notes, and a missing local file is named.
#include "browser/htmldocument.h"
#include "browser/history.h"
#include "browser/htmlframe.h"
#include "browser/transferdlg.h"
#include "browser/virusscan.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/userinfo.h"
#include "core/usersession.h"
#include "core/windowplacements.h"
#include "core/appservices.h"
#include "scene/librarydlgs.h"
#include "platform/system/process.h"
#include "core/browserdata.h"
#include "core/userprefs.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "html/elements.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/boxwatch.h"
#include "support/httpscript.h"

#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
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
    // The bytes a path is answered with, exactly, then the close; with
    // bKeepOpen silence instead, until the client goes.
    void ServeRaw(const std::string& path, const std::string& bytes, bool bKeepOpen = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_raw[path] = CScriptedHttpServer::Reply(bytes, bKeepOpen);
    }
    CScriptedHttpServer::Reply Answer(const std::string& request)
    {
        const size_t from = request.find(' ') + 1;
        const std::string target = request.substr(from, request.find(' ', from) - from);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto raw = m_raw.find(target); raw != m_raw.end())
            return raw->second;
        const auto it = m_pages.find(target);
        // A file whose address ends in ".zip" comes in part, and the rest
        // never: its download stays under way.
        if (it == m_pages.end() && target.size() > 4 && target.compare(target.size() - 4, 4, ".zip") == 0)
            return {"HTTP/1.0 200 OK\r\nContent-Type: application/x-zip-compressed\r\nContent-Length: 100000\r\n\r\n" +
                        std::string(20000, 'z'),
                    true};
        // A page whose address ends in "-half.html" comes as its first half
        // (of the length it announces), and the rest never.
        if (it == m_pages.end() && target.size() > 10 && target.compare(target.size() - 10, 10, "-half.html") == 0) {
            std::string half = "<TITLE>Half</TITLE><P>The first half of the page.";
            half += std::string(1000 - half.size(), ' ');
            return {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1800\r\n\r\n" + half, true};
        }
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

    // A log-in form posted with a password, its answer shown: the post's
    // line and body.
    std::string PostLogIn();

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
    std::map<std::string, CScriptedHttpServer::Reply> m_raw;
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

// An internal address typed into the address box, in any case and with
// blanks around it, shows the program's own page, as Help > About does.
TEST_F(Browsing, ATypedInternalAddressShowsItsPage)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P>Where the user was.");
    ASSERT_NE(Open("/start.html"), nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&pFrame->GetToolBar().m_wndAddress));
    ASSERT_TRUE(pBox && pBox->lineEdit());
    const struct {
        const char* typed;
        const char* title;
        const char* location;
    } cases[] = {
        {"velnaro:about", "About Velnaro", "velnaro:about"},
        {" VELNARO:Credits ", "Velnaro Credits", "VELNARO:Credits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClickWidget(pBox->lineEdit(), QPoint(20, pBox->lineEdit()->height() / 2));
        PressKey(Qt::Key_A, Qt::ControlModifier);  // over what the box shows
        TypeText(c.typed);
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(WaitForPage());
        EXPECT_EQ(Shown(), c.title);
        EXPECT_EQ(std::string(pFrame->GetLocationText()), c.location);
    }
    EXPECT_TRUE(m_responder.Asked().empty());
    EXPECT_EQ(Asked(), std::vector<std::string>{"GET /start.html HTTP/1.0"});
}

// A file saved from a link of a page: the Transfer Status window that shows
// its download stands in the lower right corner of the page, and the
// browser window behind it, not active, shows the page's address and its
// first lines, as the display shows them.
TEST_F(Browsing, TheTransferStatusWindowLeavesThePageAndItsAddressInSight)
{
    std::string page = "<TITLE>Files</TITLE><BODY BGCOLOR=#FFFFFF TEXT=#000000><H1>Files to take home</H1>"
                       "<P>The <A HREF=\"big.zip\">whole archive</A> of the site.";
    for (int i = 0; i < 30; ++i)
        page += "<P>Line " + std::to_string(i) + " of a text that goes across the page from one side to the other";
    Serve("/files.html", page);
    CHtmlView* pView = Open("/files.html");
    ASSERT_NE(pView, nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const QString strSaved = mine.path() + "/big.zip";
    // The name is asked in the file dialog, shown over the browser window
    // for a while, as a user reads it.
    m_responder.SetAnswerDelay(300);
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(strSaved.toUtf8().constData());
        return IDOK;
    });
    ClickLink(pView, "big.zip");
    ASSERT_TRUE(
        RunEventsUntil([] { return GetTransferStatusDlg() && GetTransferStatusDlg()->GetTotalReceived() > 0; }, 10000));
    RunEventsFor(300);
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/files.html"));
    EXPECT_EQ(Shown(), "Files");

    QWidget* pWindow = GetWidget(pFrame);
    QWidget* pPage = GetWidget(pView);
    QWidget* pTransfer = GetWidget(GetTransferStatusDlg());
    ASSERT_TRUE(pTransfer && pTransfer->isVisible());
    const QRect rcTransfer = pTransfer->frameGeometry();
    QWidget* pAddress = GetWidget(&pFrame->GetToolBar().m_wndAddress);
    const QRect rcAddress(pAddress->mapToGlobal(QPoint(0, 0)), pAddress->size());
    const QRect rcPageTop(pPage->mapToGlobal(QPoint(0, 0)), QSize(pPage->width(), 100));
    EXPECT_FALSE(rcTransfer.intersects(rcAddress));
    EXPECT_FALSE(rcTransfer.intersects(rcPageTop));
    // What the display shows there: the page's words in black on white.
    const QImage screen = pWindow->screen()->grabWindow(0).toImage();
    ASSERT_FALSE(screen.isNull());
    const QRect rcLook = rcPageTop.intersected(screen.rect());
    int nWhite = 0, nBlack = 0;
    for (int y = rcLook.top(); y <= rcLook.bottom(); ++y)
        for (int x = rcLook.left(); x <= rcLook.right(); ++x) {
            const QRgb c = screen.pixel(x, y) & 0xFFFFFF;
            nWhite += c == 0xFFFFFF ? 1 : 0;
            nBlack += c == 0x000000 ? 1 : 0;
        }
    EXPECT_GT(nWhite, rcLook.width() * rcLook.height() / 2);
    EXPECT_GT(nBlack, 100);
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        EXPECT_TRUE(screen.copy(pWindow->frameGeometry().united(rcTransfer))
                        .save(QString(shots) + "/browser-transfer-status.png"));
    GetTransferStatusDlg()->OnCancel();
    WaitForCatchers();
}

// A page whose server goes silent half way, its address typed into the
// address box: the box says so and what arrived is shown, beside "Document
// Finished" with an empty progress pane; the same address typed again, and
// again after another page, asks the server each time.
TEST_F(Browsing, APageCutByTheIdleTimeLeavesNoBarAndIsAskedForAgain)
{
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    Serve("/start.html", "<TITLE>Start</TITLE><P>Where the user was.");
    ASSERT_NE(Open("/start.html"), nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&pFrame->GetToolBar().m_wndAddress));
    ASSERT_TRUE(pBox && pBox->lineEdit());
    QWidget* pStatus = GetWidget(&pFrame->GetStatusBar());
    ASSERT_NE(pStatus, nullptr);
    auto typeAddress = [&](const std::string& address) {
        ClickWidget(pBox->lineEdit(), QPoint(20, pBox->lineEdit()->height() / 2));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(address.c_str());
        PressKey(Qt::Key_Return);
    };
    // The navy of the bar in the status bar as the display shows it.
    auto barPixels = [&] {
        const QImage image = pStatus->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == 0x000080;
        return n;
    };
    const std::string strCut = m_server.Url("/cut-half.html");
    auto asked = [&] {
        const std::vector<std::string> lines = Asked();
        return int(std::count(lines.begin(), lines.end(), std::string("GET /cut-half.html HTTP/1.0")));
    };
    typeAddress(strCut);
    // While the rest is awaited, the bar shows the half that came.
    ASSERT_TRUE(RunEventsUntil([&] { return pFrame->GetStatusBar().GetPosition() > 0; }, 5000));
    RunEventsFor(50);
    EXPECT_GT(barPixels(), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 1; }, 10000));
    EXPECT_NE(m_responder.Asked()[0].text.find("sent nothing for 1 seconds, so the retrieval was stopped; what "
                                               "arrived is shown. Try again later."),
              std::string::npos)
        << m_responder.Asked()[0].text;
    ASSERT_TRUE(WaitForPage());
    ASSERT_TRUE(RunEventsUntil(
        [&] { return std::string(pFrame->GetStatusBar().GetPaneText(0)) == "Document Finished"; }, 5000));
    RunEventsFor(100);
    EXPECT_EQ(Shown(), "Half");
    EXPECT_EQ(pFrame->GetStatusBar().GetRange(), 0);
    EXPECT_EQ(pFrame->GetStatusBar().GetPosition(), 0);
    EXPECT_EQ(barPixels(), 0);
    EXPECT_EQ(asked(), 1);

    // Typed again over the cut page, and again after another page.
    typeAddress(strCut);
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 2; }, 10000));
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(asked(), 2);
    typeAddress(m_server.Url("/start.html"));
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Shown(), "Start");
    typeAddress(strCut);
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 3; }, 10000));
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(asked(), 3);
    EXPECT_EQ(Shown(), "Half");
    ASSERT_TRUE(RunEventsUntil(
        [&] { return std::string(pFrame->GetStatusBar().GetPaneText(0)) == "Document Finished"; }, 5000));
    RunEventsFor(100);
    EXPECT_EQ(barPixels(), 0);
    // Under a display, for the screenshots (VELNARO_SCREENSHOT_DIR).
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        GetWidget(pFrame)->resize(760, 560);
        RunEventsFor(500);
        EXPECT_TRUE(GetWidget(pFrame)->grab().toImage().save(QString(shots) + "/browser-cut-page.png"));
    }
}

// Help, Release Notes with the notes gone: the user is told which file is
// missing, instead of an empty page that says it is finished.
// A page whose reply the server cut inside its header, after its length or
// before, is shown as the empty page it is, but never again in place of the
// page: the next visit, by a link of another page, asks the server again.
TEST_F(Browsing, AReplyCutInItsHeaderIsAskedForAgainOnTheNextVisit)
{
    const std::pair<const char*, const char*> cuts[] = {
        {"/after-length.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 120\r\n"},
        {"/in-a-line.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Le"},
        {"/no-length.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"},
    };
    std::string links = "<TITLE>Start</TITLE>";
    for (const auto& [path, reply] : cuts) {
        ServeRaw(path, reply);
        links += std::string("<P><A HREF=\"") + (path + 1) + "\">" + (path + 1) + "</A>";
    }
    Serve("/start.html", links);
    for (const auto& [path, reply] : cuts) {
        SCOPED_TRACE(path);
        const std::string line = std::string("GET ") + path + " HTTP/1.0";
        auto asked = [&] {
            const std::vector<std::string> lines = Asked();
            return int(std::count(lines.begin(), lines.end(), line));
        };
        for (int nVisit = 1; nVisit <= 2; ++nVisit) {
            CHtmlView* pView = Open("/start.html");
            ASSERT_NE(pView, nullptr);
            ASSERT_EQ(Shown(), "Start");
            ClickLink(pView, path + 1);
            ASSERT_TRUE(WaitForPage());
            RunEventsFor(50);
            EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_server.Url(path));
            EXPECT_EQ(asked(), nVisit);
        }
    }
    EXPECT_TRUE(m_responder.Asked().empty()) << m_responder.Asked()[0].text;
}

// An address whose host is rated by its number in the private rating list
// (the name in the address is not listed): after the host look-up nothing
// is asked of the server, no box comes, and the status line says why.
TEST_F(Browsing, AnAddressRefusedAfterItsLookUpSaysSoInTheStatusLine)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P>Where the user was.");
    Serve("/rated.html", "<TITLE>Rated</TITLE><P>Not for everyone.");
    ASSERT_NE(Open("/start.html"), nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(UserSession().GetCurrentUser(), nullptr);
    UserSession().GetCurrentUser()->m_nScreening = 1;
    ASSERT_NE(ContentFilter().GetPrivateList(), nullptr);
    ContentFilter().GetPrivateList()->Add(4, "http://rated.example/", htonl(INADDR_LOOPBACK));
    const size_t nBefore = m_server.Requests().size();

    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&pFrame->GetToolBar().m_wndAddress));
    ASSERT_TRUE(pBox && pBox->lineEdit());
    ClickWidget(pBox->lineEdit(), QPoint(20, pBox->lineEdit()->height() / 2));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(m_server.Url("/rated.html").c_str());
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(300);
    EXPECT_EQ(m_server.Requests().size(), nBefore);
    EXPECT_EQ(std::string(pFrame->GetStatusBar().GetPaneText(0)), "Could not connect to 127.0.0.1 because censored");
    EXPECT_TRUE(m_responder.Asked().empty()) << m_responder.Asked()[0].text;
    EXPECT_EQ(Shown(), "Start");
}

// A file saved from a link whose server breaks off half way, by closing
// the connection or by sending nothing more past the idle time: the file
// keeps what arrived, and the user is told over the browser window, with
// the file, the server and that the file is incomplete.
TEST_F(Browsing, ADownloadThatBreaksOffKeepsWhatArrivedAndSaysSo)
{
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    // A scanner that finds every file clean.
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > V.rpt"});
    std::string half;
    for (int i = 0; half.size() < 300000; ++i)
        half += std::to_string(i) + " ";
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: application/x-zip-compressed\r\nContent-Length: " +
                               std::to_string(2 * half.size()) + "\r\n\r\n";
    ServeRaw("/closed.zip", header + half);
    ServeRaw("/silent.zip", header + half, true);
    Serve("/files.html",
          "<TITLE>Files</TITLE><P><A HREF=\"closed.zip\">closed</A><P><A HREF=\"silent.zip\">silent</A>");
    CHtmlView* pView = Open("/files.html");
    ASSERT_NE(pView, nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    const bool bShots = !qgetenv("VELNARO_SCREENSHOT_DIR").isEmpty();
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    for (const char* name : {"closed.zip", "silent.zip"}) {
        SCOPED_TRACE(name);
        const QString strSaved = mine.path() + "/" + name;
        const size_t nAsked = m_responder.Asked().size();
        m_responder.AnswerDialog([&](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(strSaved.toUtf8().constData());
            return IDOK;
        });
        // The box, shown over the browser window as a user reads it.
        QImage shot;
        if (bShots && std::string(name) == "silent.zip")
            m_responder.SetAnswerDelay(1500);
        ClickLink(pView, name);
        QElapsedTimer boxUp;
        CWhileBoxIsUp grab([&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!bShots || !shot.isNull() || !pBox)
                return true;
            // Once the box has been drawn.
            if (!boxUp.isValid())
                boxUp.start();
            if (boxUp.elapsed() > 500) {
                QWidget* pWindow = GetWidget(pFrame)->window();
                shot = pWindow->screen()->grabWindow(0).toImage().copy(
                    pWindow->frameGeometry().united(pBox->frameGeometry()));
            }
            return true;
        });
        ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == nAsked + 2; }, 15000));
        m_responder.SetAnswerDelay(0);
        const ModalQuestion& box = m_responder.Asked()[nAsked + 1];
        EXPECT_EQ(box.caption, "Download failed");
        EXPECT_EQ(box.text, "The download of " + strSaved.toStdString() +
                                " from 127.0.0.1 broke off before the whole "
                                "file arrived. The file is incomplete: it holds only the part that arrived. Try the "
                                "download again later.");
        ASSERT_TRUE(RunEventsUntil([] { return !GetTransferStatusDlg() && !IsVirusCheckPending(); }, 10000));
        QFile saved(strSaved);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().toStdString() == half);
        if (!shot.isNull())
            EXPECT_TRUE(shot.save(qgetenv("VELNARO_SCREENSHOT_DIR") + "/browser-download-broken-off.png"));
        // The page stays, with its address.
        EXPECT_EQ(Shown(), "Files");
        EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/files.html"));
    }
}

// A file whose server sends the header of its reply and closes: the file
// is still offered for saving, and the user is told that nothing of it
// arrived; the page with its link stays, with its address.
TEST_F(Browsing, AFileWhoseServerSendsOnlyItsHeaderIsOfferedAndSaysSo)
{
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > V.rpt"});
    ServeRaw("/empty.zip",
             "HTTP/1.0 200 OK\r\nContent-Type: application/x-zip-compressed\r\nContent-Length: 5000\r\n\r\n");
    Serve("/files.html", "<TITLE>Files</TITLE><P><A HREF=\"empty.zip\">empty</A>");
    CHtmlView* pView = Open("/files.html");
    ASSERT_NE(pView, nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const QString strSaved = mine.path() + "/empty.zip";
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(strSaved.toUtf8().constData());
        return IDOK;
    });
    ClickLink(pView, "empty.zip");
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 2; }, 15000)) << m_responder.Asked().size();
    EXPECT_EQ(m_responder.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(m_responder.Asked()[1].caption, "Download failed");
    EXPECT_EQ(m_responder.Asked()[1].text, "The download of " + strSaved.toStdString() +
                                               " from 127.0.0.1 failed before any of the file arrived. Try the "
                                               "download again later.");
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(50);
    EXPECT_EQ(Shown(), "Files");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/files.html"));
    EXPECT_FALSE(QFile::exists(strSaved));
}

// A page whose server closes before the length it announced has arrived:
// what came is shown, and once the load is over the status line says the
// page is not whole instead of "Document Finished".
TEST_F(Browsing, APageCutShortByItsServerSaysSoWhenTheLoadIsOver)
{
    std::string half = "<TITLE>Half</TITLE><P>The first half of the page.";
    half += std::string(1000 - half.size(), ' ');
    ServeRaw("/short.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1800\r\n\r\n" + half);
    CHtmlView* pView = Open("/short.html");
    ASSERT_NE(pView, nullptr);
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(Shown(), "Half");
    const std::string strCut = "The server 127.0.0.1 closed the connection before the whole page arrived (1000 of "
                               "1800 bytes); what arrived is shown. Try again later.";
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(pFrame->GetStatusBar().GetPaneText(0)) == strCut; }, 5000))
        << pFrame->GetStatusBar().GetPaneText(0).c_str();
    RunEventsFor(300);
    EXPECT_EQ(std::string(pFrame->GetStatusBar().GetPaneText(0)), strCut);
    EXPECT_TRUE(m_responder.Asked().empty()) << m_responder.Asked()[0].text;
}

// The Help buttons of History, Open Internet Location, Internet Search and
// Reference Search answer as every other Help button does: with the notice
// that help is not available, once.
TEST_F(Browsing, TheHelpButtonsOfTheBrowsersDialogsSaySoPlainly)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P>A page.");
    ASSERT_NE(Open("/start.html"), nullptr);
    CFrameWnd* pFrame = theApp.GetToolFrame(CVelnaroApp::toolBrowser);
    ASSERT_NE(pFrame, nullptr);
    for (UINT nCommand : {UINT(ID_BROWSE_HISTORY), UINT(ID_BROWSE_OPEN_INTERNET), UINT(ID_SEARCH_INTERNET),
                          UINT(ID_SEARCH_DICTIONARY)}) {
        SCOPED_TRACE(nCommand);
        const size_t nBefore = m_responder.Asked().size();
        bool bHelpFound = false;
        m_responder.AnswerDialog([&](CWnd* pDialog) {
            CWnd* pHelp = pDialog->GetDlgItem(ID_HELP);
            bHelpFound = pHelp != nullptr;
            if (pHelp)
                pDialog->SendMessage(WM_COMMAND, MAKELONG(ID_HELP, BN_CLICKED), LPARAM(pHelp->m_hWnd));
            return IDCANCEL;
        });
        ChooseMenuItem(pFrame, nCommand);
        EXPECT_TRUE(bHelpFound);
        const auto& asked = m_responder.Asked();
        ASSERT_GE(asked.size(), nBefore + 1);
        EXPECT_EQ(asked[nBefore].kind, ModalQuestion::Dialog);
        EXPECT_EQ(std::count_if(asked.begin() + long(nBefore), asked.end(),
                                [](const ModalQuestion& q) {
                                    return q.text == "Help is not available in this version of the program.";
                                }),
                  1);
    }
}

// The History dialog opens with the columns as the user left them: the
// column it was sorted by and the widths, kept with the user's window
// places under "BrowserHistoryDialogTree".
TEST_F(Browsing, TheHistoryDialogKeepsItsColumns)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P>A page.");
    ASSERT_NE(Open("/start.html"), nullptr);
    CFrameWnd* pFrame = theApp.GetToolFrame(CVelnaroApp::toolBrowser);
    ASSERT_NE(pFrame, nullptr);
    int nWidth = 0;
    m_responder.AnswerDialog([&](CWnd* pDialog) {
        auto* pList = static_cast<CColumnList*>(pDialog->GetDlgItem(IDC_HISTORY_LIST));
        EXPECT_EQ(pList->GetSortColumn(), 0);
        nWidth = pList->GetColumnWidth(0) + 37;
        pList->SetColumnWidth(0, nWidth);
        pList->SortRows(2);
        pDialog->SendMessage(WM_COMMAND, MAKELONG(IDC_HISTORY_LIST, CLN_SORTCHANGE), LPARAM(pList->m_hWnd));
        pDialog->SendMessage(WM_COMMAND, IDCANCEL);  // Close
        return IDCANCEL;
    });
    ChooseMenuItem(pFrame, ID_BROWSE_HISTORY);
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(UserSession().GetPlacements().GetSavedPlacement("BrowserHistoryDialogTree, Column 2", wp));
    EXPECT_EQ(wp.flags, 1u);
    int nSort = -1, nShownWidth = 0;
    m_responder.AnswerDialog([&](CWnd* pDialog) {
        auto* pList = static_cast<CColumnList*>(pDialog->GetDlgItem(IDC_HISTORY_LIST));
        nSort = pList->GetSortColumn();
        nShownWidth = pList->GetColumnWidth(0);
        pDialog->SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    ChooseMenuItem(pFrame, ID_BROWSE_HISTORY);
    EXPECT_EQ(nSort, 2);
    EXPECT_EQ(nShownWidth, nWidth);
}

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

// A link's query words that begin like the names of signs ("reg", "copy",
// "times") reach the server as written; a sign ended by ";" is the sign.
TEST_F(Browsing, ALinksQueryWordsArriveAsWritten)
{
    Serve("/links.html",
          "<TITLE>Links</TITLE><P><A HREF=\"/q?a=1&region=eu&copy=3&amp;lang=en&times=2&not9\">Find</A>");
    Serve("/q?a=1&region=eu&copy=3&lang=en&times=2&not9", "<TITLE>Found</TITLE><P>Results");
    CHtmlView* pView = Open("/links.html");
    ASSERT_NE(pView, nullptr);
    ClickLink(pView, "/q?a=1&region=eu&copy=3&lang=en&times=2&not9");
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Asked().back(), "GET /q?a=1&region=eu&copy=3&lang=en&times=2&not9 HTTP/1.0");
    EXPECT_EQ(Shown(), "Found");
}

// A page whose sizes run past the integers' end is shown like any other:
// its table, its fields and its pictures take the largest size there is.
TEST_F(Browsing, APageOfSizesPastAnyScreenIsShown)
{
    const std::string n = "2147483647";
    Serve("/sizes.html", "<TITLE>Sizes</TITLE><TABLE WIDTH=" + n + " BORDER=1 CELLPADDING=" + n + "><TR><TD WIDTH=" +
                             n + " COLSPAN=" + n + ">cell<TD>" + "<TABLE WIDTH=99999999999%><TR><TD>inner</TABLE>" +
                             "</TABLE><FORM><INPUT NAME=a SIZE=" + n + "><INPUT NAME=b SIZE=-" + n +
                             "><TEXTAREA NAME=t ROWS=" + n + " COLS=" + n + "></TEXTAREA><SELECT NAME=s SIZE=" + n +
                             "><OPTION>one</SELECT></FORM><IMG SRC=none.gif WIDTH=" + n + " HEIGHT=" + n +
                             " HSPACE=" + n + "><HR WIDTH=" + n + " SIZE=" + n + "><P>The end");
    CHtmlView* pView = Open("/sizes.html");
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Shown(), "Sizes");
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->GetLaidOutCount() == pDoc->GetElementList().GetCount(); }, 10000));
    int nFields = 0;
    for (Element* e : pDoc->GetElementList())
        if (auto* p = dynamic_cast<Element_INPUT*>(e); p && p->m_pWindow) {
            CRect rc;
            p->m_pWindow->GetWindowRect(&rc);
            EXPECT_GT(rc.Width(), 0);
            EXPECT_LE(rc.Width(), 30000);
            EXPECT_LE(rc.Height(), 30000);
            ++nFields;
        }
    EXPECT_EQ(nFields, 4);
    RunEventsFor(50);
    EXPECT_TRUE(m_responder.Asked().empty());
}

// A reply with no page (204), and Stop before the server answers, leave the
// page shown as it was: the address box names it, and the history has no
// visit of the address that showed nothing.
TEST_F(Browsing, AnAddressThatShowsNothingLeavesTheShownPageAndItsAddress)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P><A HREF=\"/none.cgi\">Nothing</A>");
    ServeRaw("/none.cgi", "HTTP/1.0 204 No Content\r\n\r\n");
    ServeRaw("/silent.cgi", "", true);
    CHtmlView* pView = Open("/start.html");
    ASSERT_NE(pView, nullptr);
    auto* pFrame = static_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    ClickLink(pView, "/none.cgi");
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(50);
    EXPECT_EQ(Asked().back(), "GET /none.cgi HTTP/1.0");
    EXPECT_EQ(Shown(), "Start");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/start.html"));
    EXPECT_LT(GetHistory()->Find(m_server.Url("/none.cgi").c_str()), 0);

    theApp.OpenURL(m_server.Url("/silent.cgi").c_str());
    ASSERT_TRUE(RunEventsUntil([&] { return Asked().back() == "GET /silent.cgi HTTP/1.0"; }, 5000));
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/silent.cgi"));
    ChooseMenuItem(pFrame, ID_BROWSE_STOP);
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(50);
    EXPECT_EQ(Shown(), "Start");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/start.html"));
    EXPECT_LT(GetHistory()->Find(m_server.Url("/silent.cgi").c_str()), 0);
    // Previous goes to what was before the page shown, not to itself.
    const int nCurrent = GetHistory()->GetCurrentPosition();
    ASSERT_GE(nCurrent, 0);
    EXPECT_EQ(std::string(GetHistory()->GetAt(nCurrent)->m_strAddress), m_server.Url("/start.html"));
    EXPECT_TRUE(m_responder.Asked().empty());
}

// A request's line and body: what a form sent.
std::string LineAndBody(const std::string& request)
{
    return request.substr(0, request.find("\r\n")) + " | " + request.substr(request.find("\r\n\r\n") + 4);
}

// The form fields of the page shown, with their windows, in page order.
std::vector<Element_INPUT*> FormFields()
{
    std::vector<Element_INPUT*> fields;
    for (Element* e : GetCurrentBrowserDocument()->GetElementList())
        if (auto* p = dynamic_cast<Element_INPUT*>(e); p && p->m_pWindow)
            fields.push_back(p);
    return fields;
}

// Fills the fields in order and presses Enter in the last, as a user sends
// a form; TRUE once the form's request reached the server.
bool SendForm(CScriptedHttpServer& server, const std::vector<const char*>& values)
{
    std::vector<Element_INPUT*> fields = FormFields();
    if (fields.size() < values.size())
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        fields[i]->m_pWindow->SetWindowText(values[i]);
    const size_t nBefore = server.Requests().size();
    QWidget* w = GetWidget(fields[values.size() - 1]->m_pWindow);
    RealProgram::ClickWidget(w, w->rect().center());
    RealProgram::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    return RunEventsUntil([&] { return server.Requests().size() > nBefore; }, 5000) && WaitForPage();
}

std::string Browsing::PostLogIn()
{
    Serve("/form.html", "<TITLE>Log in</TITLE><FORM METHOD=POST ACTION=\"/login.cgi\"><INPUT NAME=user>"
                        "<INPUT TYPE=PASSWORD NAME=pw></FORM>");
    Serve("/login.cgi", "<TITLE>Welcome</TITLE><P>Hello");
    EXPECT_NE(Open("/form.html"), nullptr);
    EXPECT_TRUE(SendForm(m_server, {"ann", "Sesame7"}));
    EXPECT_EQ(Shown(), "Welcome");
    return LineAndBody(m_server.Requests().back());
}

// What the user typed into a form posted with a password never becomes part
// of an address: the address box, the history, the library's book and the
// rating dialog name the bare address, and no file of the program holds the
// password. Reload posts the same data once more, when the user agrees.
TEST_F(Browsing, APostedFormsFieldsStayOutOfEveryAddress)
{
    const std::string post = PostLogIn();
    EXPECT_EQ(post, "POST /login.cgi HTTP/1.0 | user=ann&pw=Sesame7");
    auto* pFrame = static_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    EXPECT_EQ(Shown(), "Welcome");
    const std::string address = m_server.Url("/login.cgi");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), address);
    EXPECT_GE(GetHistory()->Find(address.c_str()), 0);

    // Reload asks first; No sends nothing, Yes posts the same fields again.
    const size_t nSent = m_server.Requests().size();
    m_responder.Answer(IDNO);
    ChooseMenuItem(pFrame, ID_BROWSE_RELOAD);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_NE(m_responder.Asked()[0].text.find("Send the form again?"), std::string::npos);
    EXPECT_EQ(m_server.Requests().size(), nSent);
    EXPECT_EQ(Shown(), "Welcome");
    m_responder.Answer(IDYES);
    ChooseMenuItem(pFrame, ID_BROWSE_RELOAD);
    ASSERT_TRUE(RunEventsUntil([&] { return m_server.Requests().size() > nSent; }, 5000));
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(LineAndBody(m_server.Requests().back()), post);
    EXPECT_EQ(Shown(), "Welcome");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), address);

    // Add to Library, Rate page: the address alone.
    CString strBook, strRated;
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        strBook = static_cast<CBookPropertiesDlg*>(pDlg)->m_strLocation;
        return IDCANCEL;
    });
    ChooseMenuItem(pFrame, ID_BROWSE_ADD_TO_LIBRARY);
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        pDlg->GetDlgItemText(IDC_RATEURL_LOCATION, strRated);
        return IDCANCEL;
    });
    BrowserWindowView()->SendMessage(WM_COMMAND, ID_RATE_SITE);
    EXPECT_EQ(std::string(strBook), address);
    EXPECT_EQ(std::string(strRated), address);

    // The history and the cache index written: nothing holds the password.
    BrowserServices().SaveHistory();
    BrowserServices().SaveCacheIndex();
    QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int nFiles = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_FALSE(f.readAll().contains("Sesame7")) << f.fileName().toStdString();
        ++nFiles;
    }
    EXPECT_GT(nFiles, 0);
    for (const std::string& r : m_server.Requests())
        EXPECT_EQ(r.substr(0, r.find("\r\n")).find("Sesame7"), std::string::npos) << r;
}

// Previous and then Next back to the answer to a posted form show the answer
// the page cache keeps, sending nothing. Once it is no longer kept, Next
// posts the form again only when the user agrees.
TEST_F(Browsing, NextBackToAPostedAnswerShowsItAsKept)
{
    const std::string post = PostLogIn();
    auto* pFrame = static_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    const std::vector<std::string> sent = Asked();
    Choose(ID_BROWSE_PREVIOUS);
    EXPECT_EQ(Shown(), "Log in");
    Choose(ID_BROWSE_NEXT);
    EXPECT_EQ(Shown(), "Welcome");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/login.cgi"));
    EXPECT_EQ(Asked(), sent);
    EXPECT_TRUE(m_responder.Asked().empty());

    // No longer kept: the user is asked; No stays on the form's page.
    Choose(ID_BROWSE_PREVIOUS);
    ClearPageCache();
    m_responder.Answer(IDNO);
    Choose(ID_BROWSE_NEXT);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_NE(m_responder.Asked()[0].text.find("Send the form again?"), std::string::npos);
    EXPECT_EQ(Shown(), "Log in");
    EXPECT_EQ(Asked(), sent);
    EXPECT_EQ(std::string(GetHistory()->GetAt(GetHistory()->GetCurrentPosition())->m_strAddress),
              m_server.Url("/form.html"));
    m_responder.Answer(IDYES);
    Choose(ID_BROWSE_NEXT);
    EXPECT_EQ(Shown(), "Welcome");
    EXPECT_EQ(LineAndBody(m_server.Requests().back()), post);
    EXPECT_EQ(Asked().size(), sent.size() + 1);
}

// A form whose answer is a file is sent once: the answer's own bytes are
// the file, and the form's page stays with its address.
TEST_F(Browsing, AFormWhoseAnswerIsAFileIsSentOnce)
{
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > V.rpt"});
    std::string body;
    for (int i = 0; body.size() < 100000; ++i)
        body += std::to_string(i) + " ";
    ServeRaw("/export.cgi", "HTTP/1.0 200 OK\r\nContent-Type: application/x-zip-compressed\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body);
    Serve("/export.html", "<TITLE>Export</TITLE><FORM METHOD=POST ACTION=\"/export.cgi\"><INPUT NAME=what></FORM>");
    ASSERT_NE(Open("/export.html"), nullptr);
    auto* pFrame = static_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser));
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const QString strSaved = mine.path() + "/export.zip";
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(strSaved.toUtf8().constData());
        return IDOK;
    });
    ASSERT_TRUE(SendForm(m_server, {"orders"}));
    ASSERT_TRUE(RunEventsUntil([] { return !GetTransferStatusDlg() && !IsVirusCheckPending(); }, 10000));
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(100);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"GET /export.html HTTP/1.0", "POST /export.cgi HTTP/1.0"}));
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    QFile saved(strSaved);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().toStdString() == body);
    EXPECT_EQ(Shown(), "Export");
    EXPECT_EQ(std::string(pFrame->GetLocationText()), m_server.Url("/export.html"));
}

}  // namespace
