/*
 * Sends typed and linked addresses to the browser's navigator and checks where each one ends up:
 * with a tool, in a retrieval, in a jump within the page, in a message box or nowhere.
 * RecordingTools takes the place of the FTP, mail, news and Telnet windows and the address box,
 * and notes what it is handed. Go returns the navigator's answer, and Boxes the texts of the
 * questions the responder met. Tools, monitors, browser services and the current page are
 * registered globally, so whatever a test registers has to be taken back before the object behind
 * it goes away.
 */
#include "browser/navigate.h"

#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/toollinks.h"
#include "common/url.h"
#include "core/appservices.h"
#include "core/filterfixture.h"
#include "html/elements.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "scene/monitors.h"
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every tool records what it was handed: "tool host port".
class RecordingTools : public IFtpLinkTool,
                       public IMailLinkTool,
                       public INewsLinkTool,
                       public ITelnetLinkTool,
                       public IBrowserLocation {
public:
    // The object is its own registration. As a member of the fixture it is built before SetUp and
    // destroyed after TearDown, so the tools are in place for the whole test unless a test takes
    // them away.
    RecordingTools()
    {
        RegisterFtpLinkTool(this);
        RegisterMailLinkTool(this);
        RegisterNewsLinkTool(this);
        RegisterTelnetLinkTool(this);
        RegisterBrowserLocation(this);
    }
    ~RecordingTools() override
    {
        RegisterFtpLinkTool(nullptr);
        RegisterMailLinkTool(nullptr);
        RegisterNewsLinkTool(nullptr);
        RegisterTelnetLinkTool(nullptr);
        RegisterBrowserLocation(nullptr);
    }

    void OpenFtpLink(LPCTSTR host, int port, LPCTSTR folder) override
    {
        // A blank goes before the folder only when there is one, so a link without a folder would
        // read "ftp host 21" with nothing trailing. The first character is looked at, so the
        // folder may be empty but not null.
        calls.push_back("ftp " + std::string(host) + " " + std::to_string(port) + (*folder ? " " : "") + folder);
    }
    void ComposeMailTo(LPCTSTR address) override { calls.push_back("mail " + std::string(address)); }
    int AddNewsGroup(LPCTSTR group) override
    {
        // Noted before the answer is given, so attempts that find no news window are counted too.
        calls.push_back("news " + std::string(group));
        return newsAnswer;
    }
    void OpenTelnetLink(LPCTSTR host, int port) override
    {
        calls.push_back("telnet " + std::string(host) + " " + std::to_string(port));
    }
    void SetLocationText(LPCTSTR text) override { location = text; }

    std::vector<std::string> calls;
    // Starts with a value no test navigates to; finding it unchanged proves that SetLocationText
    // was not called with another address.
    std::string location = "http://previous.example.com/";  // what the address box showed before
    int newsAnswer = INewsLinkTool::Added;
};

// Runs the navigator for a user whose filter is on and whose private list rates one site and one
// mail address.
class NavigateTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        {
            // The list has to be on disk before BuildLists runs below, or the two addresses would
            // go unrated. Rating 4 is the one the refusal boxes call "AO (21+)".
            CCensoredList priv;
            priv.SetFilePath(PathOf(kPrivateListFile));
            priv.Add(4, "http://adult.example.com/", 0);
            priv.Add(4, "mailto:adult@example.com", 0);
            ASSERT_TRUE(priv.Save());
        }
        m_user.m_user.m_nScreening = 1;
        m_user.m_user.m_bFilterOn = TRUE;
        ContentFilter().BuildLists(m_strBase);
        SetCurrentURL(nullptr);
    }
    void TearDown() override
    {
        // Web addresses start retrievals; none outlives the test.
        CancelAllTasks();
        // Tasks are cancelled first, so none is left working on the document deleted here. Without
        // a document this deletes null, which does nothing.
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        // The current page is kept by pointer, and tests point it at URL objects on their own
        // stack. It must not carry over into the next test.
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }

    // The answer tells the outcomes apart: 0 when the browser itself goes nowhere (a tool took the
    // address, or it was refused), 1 when a retrieval starts, 2 for a jump within the page.
    int Go(const char* text, int flags = 3, int add = 1)
    {
        return BrowserNavigator().RetrieveAndShowDocument(text, flags, add);
    }

    // Returns the texts in the order asked, for the whole test so far. Dialogs are not filtered
    // out, so they take a place in the list as well.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : m_responder.Asked())
            texts.push_back(q.text);
        return texts;
    }

    RecordingTools m_tools;
};

TEST_F(NavigateTest, ToolsGetHostAndPortOfTheirAddresses)
{
    // Recipients are cut at a blank, "/", "?", ":" or line break, and a quoted display name is
    // dropped even with a comma inside it. Telnet drops the user before "@" and falls back to port
    // 23.
    struct {
        const char* address;
        const char* call;  // null: no tool is called
    } cases[] = {
        {"mailto:joe@example.com", "mail joe@example.com"},
        {"mailto:joe@example.com/more/text", "mail joe@example.com"},
        {"mailto:joe@example.com Joe", "mail joe@example.com"},
        {"mailto:joe@example.com?subject=Hello", "mail joe@example.com"},
        {"mailto:joe@example.com:25", "mail joe@example.com"},
        {"mailto:\"Smith, Ann\" <ann@example.com>,bob@example.com", "mail ann@example.com, bob@example.com"},
        // A line break is no part of an address: nothing but the recipients
        // reaches the compose window's header.
        {"mailto:a@example.com\r\nBcc: b@example.com", "mail a@example.com"},
        {"news:comp.lang.c", "news comp.lang.c"},
        {"telnet://bbs.example.com", "telnet bbs.example.com 23"},
        {"telnet://bbs.example.com:2323", "telnet bbs.example.com 2323"},
        {"telnet://@bbs.example.com:24", "telnet bbs.example.com 24"},
        // No such port: said as wherever a port is typed.
        {"telnet://guest@bbs.example.com:0", nullptr},
        {"telnet://bbs.example.com:99999", nullptr},
        // The usual form ends the host with a "/".
        {"telnet://bbs.example.com/", "telnet bbs.example.com 23"},
        {"telnet://guest@bbs.example.com:2323/", "telnet bbs.example.com 2323"},
        {"telnet://bbs.example.com/more/path", "telnet bbs.example.com 23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Emptied for each row, so the comparison also fails when a tool is called twice for one
        // address.
        m_tools.calls.clear();
        EXPECT_EQ(Go(c.address), 0);
        if (c.call)
            EXPECT_EQ(m_tools.calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(m_tools.calls.empty());
        // The address went to another tool: the box still names the page.
        EXPECT_EQ(m_tools.location, "http://previous.example.com/");
    }
    // The browser's own schemes: their retrieval starts, no tool is called.
    m_tools.calls.clear();
    // Only the start is checked: no task is polled here, and TearDown cancels what was begun. The
    // ftp address stays in the browser too, since going through Go it does not reach the FTP tool.
    for (const char* address : {"http://127.0.0.1:1/", "ftp://127.0.0.1:1/pub/", "gopher://127.0.0.1:1/1/"}) {
        EXPECT_EQ(Go(address), 1) << address;
        EXPECT_EQ(m_tools.location, address);
    }
    EXPECT_TRUE(m_tools.calls.empty());
    // The list covers the whole table, so the rows with usable ports, mail or news must have
    // raised no box. Port 0 lies just below the accepted range and 99999 above it.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"\"0\" is not a port. A port is a number from 1 to 65535.",
                                                 "\"99999\" is not a port. A port is a number from 1 to 65535."}));
}

// A link a page marks for the FTP window opens its site there in its folder,
// decoded; the browser goes nowhere.
TEST_F(NavigateTest, FtpWindowLinksOpenTheirSiteAndFolder)
{
    // This test enters through PageLinks(), the way a page does, instead of calling
    // BrowserNavigator() directly.
    RegisterBrowserNavigation();
    struct {
        const char* href;
        const char* call;  // null: no tool is called
    } cases[] = {
        {"ftp://ftp.example.com/pub/tools", "ftp ftp.example.com 21 /pub/tools"},
        {"ftp://ftp.example.com:2121/", "ftp ftp.example.com 2121 /"},
        {"ftp://ftp.example.com/pub/read%20me", "ftp ftp.example.com 21 /pub/read me"},
        {"ftp://ftp.example.com/a%0D%0ADELE%20x", nullptr},
        {"ftp://ftp.example.com:70000/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        m_tools.calls.clear();
        // The folder is decoded before it is judged: "%20" arrives as a blank, while "%0D%0A"
        // becomes a line break and stops the call, so no second command line can reach the tool.
        // Port 70000 is over 65535 and stops it as well.
        PageLinks().OpenFtpLink(c.href);
        if (c.call)
            EXPECT_EQ(m_tools.calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(m_tools.calls.empty());
    }
    EXPECT_EQ(m_tools.location, "http://previous.example.com/");
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
}

TEST_F(NavigateTest, HashJumpsWithinThePageWithoutRetrieval)
{
    URL page("http://www.example.com/dir/page.html", GetEmptyURL());
    SetCurrentURL(&page);
    // The fragment is written into the very object passed to SetCurrentURL, without its "#".
    // GetText leaves it out, so the page's address reads as before.
    EXPECT_EQ(Go("#top"), 2);
    EXPECT_EQ(std::string(page.m_fragment.GetText()), "top");
    EXPECT_EQ(page.GetText(), "http://www.example.com/dir/page.html");
    EXPECT_TRUE(m_tools.calls.empty());
    EXPECT_EQ(m_tools.location, "http://previous.example.com/");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NavigateTest, RefusedAddressShowsItsRatingAndChangesNothing)
{
    URL page("http://www.example.com/dir/page.html", GetEmptyURL());
    SetCurrentURL(&page);
    // Capitals in the host make no difference: the address is lowered to adult.example.com, as the
    // box shows, and the entry for the site's root also covers /a.html.
    EXPECT_EQ(Go("http://Adult.Example.com/a.html"), 0);
    // The filter looks before the mail tool is called, so a refused recipient opens no compose
    // window.
    EXPECT_EQ(Go("mailto:adult@example.com"), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "This document (http://adult.example.com/a.html) has a rating of AO (21+).",
                           "This document (mailto:adult@example.com) has a rating of AO (21+).",
                       }));
    EXPECT_EQ(m_tools.location, "http://previous.example.com/");
    EXPECT_TRUE(m_tools.calls.empty());
    EXPECT_EQ(page.GetText(), "http://www.example.com/dir/page.html");

    // Relative links resolve against the page shown before the filter looks.
    URL adultPage("http://adult.example.com/", GetEmptyURL());
    SetCurrentURL(&adultPage);
    EXPECT_EQ(Go("other.html"), 0);
    // Boxes still holds the two earlier refusals, so only the last text belongs to this address.
    EXPECT_EQ(Boxes().back(), "This document (http://adult.example.com/other.html) has a rating of AO (21+).");
}

TEST_F(NavigateTest, AddressesWithLineBreaksReachNoTool)
{
    // The first address holds a real line break, the second an escaped one. Both are dropped
    // without a box, unlike the mailto row above, which is cut at the break and still sent on.
    for (const char* address : {"telnet://bbs\r\n.example.com", "ftp://ftp.example.com/a%0D%0ADELE%20x"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Go(address), 0);
    }
    EXPECT_TRUE(m_tools.calls.empty());
    EXPECT_EQ(m_tools.location, "http://previous.example.com/");
    EXPECT_TRUE(Boxes().empty());
}

// With no news window open the user picks a monitor first: Cancel leaves
// everything as it was; a monitor that opens no window is said to fail.
TEST_F(NavigateTest, NewsLinkWithoutANewsWindowAsksForAMonitor)
{
    // Notes which monitor was asked for and answers null, which stands for a window that could not
    // be opened.
    struct CRecordingMonitors : IMonitorServices {
        CFrameWnd* OpenMonitorWindow(const CString&, int n) override
        {
            opened.push_back(n);
            return nullptr;
        }
        std::vector<int> opened;
    } monitors;
    RegisterMonitorServices(&monitors);
    // Stays in force for both rounds, so the news tool keeps reporting that no window is there.
    m_tools.newsAnswer = INewsLinkTool::NoNewsWindow;
    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    EXPECT_EQ(Go("news:alt.test"), 0);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(m_responder.Asked()[0].id, UINT(IDD_SELECT_MONITOR));
    EXPECT_EQ(m_tools.calls, std::vector<std::string>{"news alt.test"});
    EXPECT_TRUE(monitors.opened.empty());

    m_responder.AnswerDialog([](CWnd* pDlg) {
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_SELECTMONITOR_LIST));
        // In Win32 a selection set by program sends no LBN_SELCHANGE, so the test sends it itself
        // before OK; otherwise the dialog might not learn of the choice.
        pList->SetCurSel(2);
        pDlg->SendMessage(WM_COMMAND, MAKELONG(IDC_SELECTMONITOR_LIST, LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(pList->m_hWnd));
        pDlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    EXPECT_EQ(Go("news:alt.test"), 0);
    // Three questions over both rounds: the cancelled dialog, the accepted dialog, then the
    // failure box at index 2.
    ASSERT_EQ(m_responder.Asked().size(), 3u);
    EXPECT_EQ(m_responder.Asked()[2].text,
              "Unable to open a news monitor from browsing this newsgroup.  This is an internal application error.  "
              "Call technical support if this problem persists.");
    // Row 2 of the list, counted from 0, arrives as monitor -3, that is -(2 + 1). The cancelled
    // round added nothing.
    EXPECT_EQ(monitors.opened, std::vector<int>{-3});
    // One call comes from the cancelled round and two from the accepted one, where the tool is
    // asked a second time.
    EXPECT_EQ(m_tools.calls, (std::vector<std::string>{"news alt.test", "news alt.test", "news alt.test"}));
    RegisterMonitorServices(nullptr);
}

TEST_F(NavigateTest, AddressesOfToolsNotRegisteredAreNotAvailable)
{
    RegisterFtpLinkTool(nullptr);
    RegisterMailLinkTool(nullptr);
    RegisterNewsLinkTool(nullptr);
    RegisterTelnetLinkTool(nullptr);
    RegisterBrowserLocation(nullptr);
    for (const char* address : {"mailto:joe@example.com", "news:alt.test", "telnet://bbs.example.com"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Go(address), 0);
    }
    // Once for each, and the news default is a cancel, not a missing window.
    EXPECT_EQ(Boxes(), std::vector<std::string>(3, "This feature is not available in this version of Velnaro."));
    EXPECT_TRUE(m_tools.calls.empty());
}

TEST_F(NavigateTest, InternalPagesAreServedWithoutTheNetwork)
{
    struct CPages : IBrowserServices {
        std::vector<std::string> shown;
        void ShowHtmlPage(LPCTSTR address, LPCTSTR page) override
        {
            // Notes only whether the page has content, so its wording can change without breaking
            // the test.
            shown.push_back(std::string(address) + (std::string(page).empty() ? " empty" : " page"));
        }
    } pages;
    std::vector<std::string>& shown = pages.shown;
    RegisterBrowserServices(&pages);
    // The scheme and the page name are matched in either case, and the address is passed on as it
    // was typed.
    EXPECT_EQ(Go("VELNARO:ABOUT", 1, 0), TRUE);
    EXPECT_EQ(Go("velnaro:credits", 1, 0), TRUE);
    // The services object is local, so it is taken back before it goes out of scope.
    RegisterBrowserServices(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"VELNARO:ABOUT page", "velnaro:credits page"}));
    EXPECT_TRUE(m_tools.calls.empty());
    EXPECT_EQ(m_tools.location, "http://previous.example.com/");
}

// What other windows open is completed as typed input.
TEST_F(NavigateTest, OpenUrlCompletesTypedText)
{
    BrowserNavigator().OpenURL("  mailto:joe@example.com");
    BrowserNavigator().OpenURL("example");
    EXPECT_EQ(m_tools.calls, std::vector<std::string>{"mail joe@example.com"});
    EXPECT_EQ(m_tools.location, "http://www.example.com/");
}

}  // namespace
