// What the content filter refuses stays refused in the started program, with
// real accounts (the first start's administrator and children made as User
// Setup makes them) against a scripted web server on loopback that records
// every request: a cached copy of a refused address is never shown and no
// request for it leaves, whatever the route; a page refused by its label ends
// its retrieval at once; a refused page is no visit; and a form sent by POST
// never shows its fields in the address box or the caption.
#include "browser/diskcache.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/rating.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "html/elements.h"
#include "platform/base/profile.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "scene/imageelement.h"
#include "support/catchers.h"
#include "support/httpscript.h"
#include "support/paths.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A label every page the children may see carries: caution 1, within the
// threshold of a new account.
const char kAllowedLabel[] = "<!-- ss~~0001 -->";

std::string SmallGif()
{
    // A 16 x 12 GIF of the fuzz corpus (its first byte picks the fuzz body).
    QFile gif(QString::fromStdString(testpaths::SourceDir() + "/tests/fuzz/corpus/gif/plain-00.in"));
    return gif.open(QIODevice::ReadOnly) ? gif.readAll().mid(1).toStdString() : std::string();
}

// Double-clicks the login list's entry of that name.
CModalResponder::DialogScript ChooseByDoubleClick(const char* name)
{
    return [name](CWnd* dlg) {
        auto* list = static_cast<CListBox*>(dlg->GetDlgItem(1000));
        list->SetCurSel(list->FindStringExact(-1, name));
        dlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
        return IDCANCEL;
    };
}

class RefusedPages : public RealProgram {
protected:
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
    }

    void Serve(const std::string& path, const std::string& body, const char* type = "text/html")
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = {"HTTP/1.0 200 OK\r\nContent-Type: " + std::string(type) +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
    }
    // The reply's bytes, and then silence until the client goes.
    void ServeAndStayOpen(const std::string& path, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = CScriptedHttpServer::Reply(bytes, true);
    }
    CScriptedHttpServer::Reply Answer(const std::string& request)
    {
        const size_t from = request.find(' ') + 1;
        const std::string target = request.substr(from, request.find(' ', from) - from);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pages.find(target);
        return it != m_pages.end() ? it->second : CScriptedHttpServer::Reply("HTTP/1.0 404 Not Found\r\n\r\n");
    }
    // The request lines that reached the server since the mark.
    std::vector<std::string> AskedSince(size_t nMark)
    {
        std::vector<std::string> lines;
        const std::vector<std::string> all = m_server.Requests();
        for (size_t i = nMark; i < all.size(); ++i)
            lines.push_back(all[i].substr(0, all[i].find("\r\n")));
        return lines;
    }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    static CHtmlFrame* Frame() { return dynamic_cast<CHtmlFrame*>(theApp.GetToolFrame(CVelnaroApp::toolBrowser)); }
    static std::string Location()
    {
        CHtmlFrame* pFrame = Frame();
        return pFrame ? std::string(pFrame->GetLocationText()) : std::string();
    }
    static std::string Shown()
    {
        CHtmlDocument* pDoc = GetCurrentBrowserDocument();
        return pDoc ? std::string(pDoc->GetPageTitle()) : std::string();
    }
    static bool IsVisited(const std::string& address)
    {
        CURLHistory* pHistory = GetHistory();
        return pHistory && pHistory->Find(address.c_str()) >= 0;
    }

    // The address typed into the browser window's address box, then Enter;
    // with no browser window open, the address opens one, as from the main
    // window.
    void TypeAddress(const std::string& address)
    {
        if (!Frame()) {
            theApp.OpenURL(address.c_str());
            ASSERT_TRUE(WaitForPage());
            RunEventsFor(50);
            return;
        }
        CHtmlFrame* pFrame = Frame();
        ASSERT_NE(pFrame, nullptr);
        GetWidget(pFrame)->resize(640, 480);
        auto* pBox = qobject_cast<QComboBox*>(GetWidget(&pFrame->GetToolBar().m_wndAddress));
        ASSERT_TRUE(pBox && pBox->lineEdit());
        ClickWidget(pBox->lineEdit(), QPoint(20, pBox->lineEdit()->height() / 2));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(address.c_str());
        PressKey(Qt::Key_Return);
        ASSERT_TRUE(WaitForPage());
        RunEventsFor(50);
    }

    // An account as User Setup makes it: no password, not an administrator.
    static void AddChild(const char* name, LONG nScreening, BOOL bFilterOn)
    {
        CUserInfo account;
        account.SetName(name);
        account.m_nScreening = nScreening;
        account.m_bAdministrator = FALSE;
        account.m_bFilterOn = bFilterOn;
        ASSERT_GE(UserSession().GetUsersData().CreateUser(account), 0);
        ASSERT_TRUE(UserSession().SaveUsersFile());
    }
    // Login as different user, the account chosen in the login list.
    void LogInAs(const char* name)
    {
        m_responder.AnswerDialog(ChooseByDoubleClick(name));
        ChooseMenuItem(g_pMainFrame, ID_LOGIN_DIFFERENT_USER);
        ASSERT_NE(UserSession().GetCurrentUser(), nullptr);
        ASSERT_EQ(std::string(UserSession().GetCurrentUser()->GetName()), name);
    }
    // The program ends as Exit ends it and starts again, the account chosen
    // in the login list.
    void RestartAs(const char* name)
    {
        {
            CModalResponder closing;
            theApp.CloseToolWindows();
            g_pMainFrame->DestroyWindow();
            theApp.ExitInstance();
            // What the process's end lets go: the cache in memory.
            CloseDiskCache();
        }
        m_responder.AnswerDialog(ChooseByDoubleClick(name));
        ASSERT_TRUE(StartApp());
        ASSERT_NE(g_pMainFrame, nullptr);
        RunEventsFor(20);
        ASSERT_NE(UserSession().GetCurrentUser(), nullptr);
        ASSERT_EQ(std::string(UserSession().GetCurrentUser()->GetName()), name);
    }
    // An entry of the private rating list, saved as Rate URL saves it.
    static void RatePrivately(const std::string& location, int nRating, DWORD dwAddress = 0)
    {
        CCensoredList* pList = ContentFilter().GetPrivateList();
        ASSERT_NE(pList, nullptr);
        pList->Add(nRating, location.c_str(), dwAddress);
        ASSERT_TRUE(pList->Save());
    }

    std::mutex m_mutex;
    std::map<std::string, CScriptedHttpServer::Reply> m_pages;
    CScriptedHttpServer m_server{[this](int, const std::string& request) { return Answer(request); }};
    CModalResponder m_responder;
};

// A child opens a page with two pictures and a second page, which stay in
// the disk cache. The installation's rating list then rates part of the site
// too high for him (as an update of the list does), and he starts the
// program again: the page that shows the refused picture comes from the
// cache, but the picture is neither shown nor saved from it, the refused
// page's address is refused, and no request for either (neither the fetch
// nor the check of a cached copy) reaches the server. The same with the
// filter switch off and on.
TEST_F(RefusedPages, ACachedCopyOfARefusedAddressIsNeverShown)
{
    const std::string gif = SmallGif();
    ASSERT_FALSE(gif.empty());
    Serve("/page.html", std::string(kAllowedLabel) +
                            "<TITLE>Page</TITLE><P>A picture: <IMG SRC=\"adult/pic.gif\"> and a picture of all: "
                            "<IMG SRC=\"open.gif\">");
    Serve("/adult/pic.gif", gif, "image/gif");
    Serve("/open.gif", gif, "image/gif");
    Serve("/adult/page.html", std::string(kAllowedLabel) + "<TITLE>Adult page</TITLE><P>Not for children.");
    AddChild("Kim", CRating::KA, FALSE);
    AddChild("Lee", CRating::KA, TRUE);
    const CString strSupplied = theApp.GetBaseDirectory() + kSuppliedListFile;

    for (const char* child : {"Kim", "Lee"}) {
        SCOPED_TRACE(child);
        // Nothing rated yet: both pictures and the page come, into the cache.
        QFile::remove(QString::fromStdString(strSupplied.str()));
        RestartAs(child);
        TypeAddress(Url("/page.html"));
        ASSERT_EQ(Shown(), "Page");
        CHtmlDocument* pDoc = GetCurrentBrowserDocument();
        ASSERT_EQ(pDoc->GetImageCount(), 2);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(static_cast<CImageElement*>(pDoc->GetImage(i))->m_pImage) << i;
        TypeAddress(Url("/adult/page.html"));
        ASSERT_EQ(Shown(), "Adult page");
        {
            CCensoredList rated(strSupplied);
            rated.Add(CRating::M, Url("/adult/").c_str(), 0);
            ASSERT_TRUE(rated.Save());
        }

        RestartAs(child);
        const size_t nMark = m_server.Requests().size();
        TypeAddress(Url("/page.html"));
        ASSERT_EQ(Shown(), "Page");
        pDoc = GetCurrentBrowserDocument();
        ASSERT_EQ(pDoc->GetImageCount(), 2);
        Element_IMG* pRefused = pDoc->GetImage(0);
        EXPECT_EQ(static_cast<CImageElement*>(pRefused)->m_pImage, nullptr);
        EXPECT_FALSE(pRefused->m_dwFlags & EF_FROMCACHE);
        EXPECT_TRUE(static_cast<CImageElement*>(pDoc->GetImage(1))->m_pImage);
        // The copy Save Image As would take is none either.
        CString strCopy;
        EXPECT_EQ(pDoc->GetLocalCopyPath(strCopy, Url("/adult/pic.gif").c_str()), 0) << strCopy.c_str();

        const size_t nBoxes = m_responder.Asked().size();
        TypeAddress(Url("/adult/page.html"));
        EXPECT_EQ(Shown(), "Page");
        ASSERT_EQ(m_responder.Asked().size(), nBoxes + 1);
        EXPECT_EQ(m_responder.Asked()[nBoxes].text,
                  "This document (" + Url("/adult/page.html") + ") has a rating of M  (17+).");

        const std::vector<std::string> asked = AskedSince(nMark);
        // The page itself came from the cache: only its check went out.
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "GET /page.html HTTP/1.0"), 0);
        for (const std::string& line : asked)
            EXPECT_EQ(line.find("/adult/"), std::string::npos) << line;
    }
}

// A page and a picture in a child's disk cache whose host the
// installation's rating list then rates by its address alone (the name in
// the address is not listed). In the next session the cached page waits for
// its check's look-up, which refuses it: the page is not shown, the notes
// shown before stay with their address, the status line says why, and the
// refusal counts no visit. A page of the same host that is not rated comes
// from the cache, but the refused picture it shows is taken back once its
// check's look-up refuses it. Nothing of either reaches the server.
TEST_F(RefusedPages, CachedCopiesOfAHostRefusedByItsAddressAreTakenBack)
{
    const std::string gif = SmallGif();
    ASSERT_FALSE(gif.empty());
    Serve("/kept.html", std::string(kAllowedLabel) + "<TITLE>Kept</TITLE><P>Once allowed.");
    Serve("/pictures.html",
          std::string(kAllowedLabel) + "<TITLE>Pictures</TITLE><P>A picture: <IMG SRC=\"adult/pic.gif\">");
    Serve("/adult/pic.gif", gif, "image/gif");
    AddChild("Kim", CRating::KA, FALSE);
    const CString strSupplied = theApp.GetBaseDirectory() + kSuppliedListFile;
    QFile::remove(QString::fromStdString(strSupplied.str()));
    RestartAs("Kim");
    TypeAddress(Url("/kept.html"));
    ASSERT_EQ(Shown(), "Kept");
    TypeAddress(Url("/pictures.html"));
    ASSERT_EQ(Shown(), "Pictures");
    ASSERT_EQ(GetCurrentBrowserDocument()->GetImageCount(), 1);
    ASSERT_TRUE(static_cast<CImageElement*>(GetCurrentBrowserDocument()->GetImage(0))->m_pImage);
    {
        CCensoredList rated(strSupplied);
        for (const char* location : {"http://rated.example/kept.html", "http://rated.example/adult/"})
            rated.Add(CRating::AO, location, htonl(INADDR_LOOPBACK));
        ASSERT_TRUE(rated.Save());
    }

    RestartAs("Kim");
    ChooseMenuItem(g_pMainFrame, ID_RELEASE_NOTES);
    ASSERT_TRUE(WaitForPage());
    const std::string strNotes = GetCurrentBrowserDocument()->GetURLText().str();
    ASSERT_EQ(Shown(), "Velnaro 1.5 Release Notes");
    // The visit of the earlier session stays as it was.
    auto visits = [&] {
        const CURLHistory* pHistory = GetHistory();
        const CURLInfo* pEntry = pHistory ? pHistory->GetAt(pHistory->Find(Url("/kept.html").c_str())) : nullptr;
        return pEntry ? int(pEntry->m_nVisits) : -1;
    };
    ASSERT_EQ(visits(), 1);
    const size_t nMark = m_server.Requests().size();
    const size_t nBoxes = m_responder.Asked().size();
    TypeAddress(Url("/kept.html"));
    ASSERT_TRUE(WaitForCatchers());
    RunEventsFor(100);
    EXPECT_EQ(Shown(), "Velnaro 1.5 Release Notes");
    EXPECT_EQ(Location(), strNotes);
    EXPECT_EQ(std::string(Frame()->GetStatusBar().GetPaneText(0)), "Could not connect to 127.0.0.1 because censored");
    EXPECT_EQ(visits(), 1);
    EXPECT_EQ(AskedSince(nMark), std::vector<std::string>{});

    TypeAddress(Url("/pictures.html"));
    ASSERT_TRUE(WaitForCatchers());
    RunEventsFor(100);
    ASSERT_EQ(Shown(), "Pictures");
    ASSERT_EQ(GetCurrentBrowserDocument()->GetImageCount(), 1);
    EXPECT_EQ(static_cast<CImageElement*>(GetCurrentBrowserDocument()->GetImage(0))->m_pImage, nullptr);
    EXPECT_EQ(AskedSince(nMark), std::vector<std::string>{"HEAD /pictures.html HTTP/1.0"});
    EXPECT_EQ(m_responder.Asked().size(), nBoxes);
}

// A child with the filter switch on opens a page whose label is rated too
// high, by a link of the page shown, and its server sends the first part
// and then nothing: the label's box is the only one (no box of the idle time
// later), the retrieval ends with it, and the page shown before stays, its
// address in the address box. The refused page is no visit: History does
// not list it and its link keeps the colour of a link not visited. The same
// holds for a page refused by its host's address after the look-up, and for
// a child whose switch is off.
TEST_F(RefusedPages, ARefusedPageEndsItsRetrievalAndIsNoVisit)
{
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    Serve("/start.html", std::string(kAllowedLabel) + "<TITLE>Start</TITLE><P><A HREF=\"labelled.html\">labelled</A>"
                                                      "<P><A HREF=\"rated.html\">rated</A>");
    std::string labelled = "<!-- ss~~0009 --><TITLE>Labelled</TITLE>";
    labelled += std::string(600, ' ') + "<P>More of it.";
    ServeAndStayOpen("/labelled.html",
                     "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n" + labelled);
    Serve("/rated.html", std::string(kAllowedLabel) + "<TITLE>Rated</TITLE>");
    AddChild("Kim", CRating::KA, FALSE);
    AddChild("Lee", CRating::KA, TRUE);

    struct Case {
        const char* child;
        const char* link;
        bool byAddress;       // the host rated by its address after the page was shown
        const char* refusal;  // the box; none when null
    };
    const Case cases[] = {
        {"Lee", "labelled.html", false, "SafeSurf caution level prohibits viewing this document."},
        {"Lee", "rated.html", true, nullptr},
        {"Kim", "rated.html", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " " + c.link);
        const std::string address = Url(std::string("/") + c.link);
        LogInAs(c.child);
        TypeAddress(Url("/start.html"));
        ASSERT_EQ(Shown(), "Start");
        CCensoredList* pPrivate = ContentFilter().GetPrivateList();
        // Listed by its address alone: the name in the page's links is not.
        if (c.byAddress)
            pPrivate->Add(CRating::AO, "http://rated.example/", htonl(INADDR_LOOPBACK));
        const size_t nBoxes = m_responder.Asked().size();
        ClickLink(BrowserWindowView(), c.link);
        ASSERT_TRUE(WaitForPage());
        RunEventsFor(100);
        std::vector<std::string> boxes;
        for (size_t i = nBoxes; i < m_responder.Asked().size(); ++i)
            boxes.push_back(m_responder.Asked()[i].text);
        EXPECT_EQ(boxes, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
        EXPECT_EQ(Shown(), "Start");
        EXPECT_EQ(Location(), Url("/start.html"));
        EXPECT_FALSE(IsVisited(address));
        EXPECT_FALSE(PageLinks().IsVisited(address.c_str()));
        EXPECT_TRUE(IsVisited(Url("/start.html")));
        if (c.byAddress)
            pPrivate->RemovePath(pPrivate->GetPathCount() - 1);
    }
}

// A login form sent by POST: the server gets the fields, while the address
// box, the window's caption and the history show the address alone.
TEST_F(RefusedPages, APostedFormShowsNoFieldInTheAddressBox)
{
    Serve("/login.html", "<TITLE>Log in</TITLE><FORM METHOD=POST ACTION=\"check.cgi\">"
                         "<INPUT NAME=user><INPUT TYPE=PASSWORD NAME=pw><INPUT TYPE=SUBMIT VALUE=Go></FORM>");
    Serve("/check.cgi", "<P>Welcome back.");
    TypeAddress(Url("/login.html"));
    ASSERT_EQ(Shown(), "Log in");
    std::vector<Element_INPUT*> fields;
    for (Element* e : GetCurrentBrowserDocument()->GetElementList())
        if (auto* p = dynamic_cast<Element_INPUT*>(e); p && p->m_pWindow)
            fields.push_back(p);
    ASSERT_EQ(fields.size(), 3u);
    const size_t nMark = m_server.Requests().size();
    QWidget* pUser = GetWidget(fields[0]->m_pWindow);
    ClickWidget(pUser, pUser->rect().center());
    TypeText("ann");
    QWidget* pPassword = GetWidget(fields[1]->m_pWindow);
    ClickWidget(pPassword, pPassword->rect().center());
    TypeText("Sesame7");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(RunEventsUntil([&] { return m_server.Requests().size() > nMark; }, 5000));
    ASSERT_TRUE(WaitForPage());
    RunEventsFor(100);
    const std::string request = m_server.Requests().back();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /check.cgi HTTP/1.0");
    EXPECT_EQ(request.substr(request.size() - 19), "user=ann&pw=Sesame7");

    EXPECT_EQ(Location(), Url("/check.cgi"));
    EXPECT_EQ(GetWidget(Frame())->windowTitle().toStdString().find("Sesame7"), std::string::npos)
        << GetWidget(Frame())->windowTitle().toStdString();
    EXPECT_TRUE(IsVisited(Url("/check.cgi")));
    // Previous and Next bring the answer back under the same address.
    ChooseMenuItem(Frame(), ID_BROWSE_PREVIOUS);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Location(), Url("/login.html"));
    ChooseMenuItem(Frame(), ID_BROWSE_NEXT);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Location(), Url("/check.cgi"));
}

}  // namespace
