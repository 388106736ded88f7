// The tool words of a service page's macro tags, in the started program with
// the layers main registers: nginx serves the page from the installation's
// update host, the browser window shows it, and each word reaches its tool
// through the browser: "e-mail" opens a compose window with the prepared
// message, "newsroom" opens the news monitor with the page's source in it,
// and the address book, the mail folders and the FTP and Telnet site lists
// get what the page gives, as their windows then show it.
#include "browser/htmldocument.h"
#include "e2e/realprogram.h"
#include "ftp/ftpdoc.h"
#include "mail/addrbook.h"
#include "mail/folderview.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "platform/base/profile.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "scene/monitors.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "telnet/telnetdoc.h"

#include <QFile>

#include <functional>
#include <string>

namespace {

// A file that cannot be opened reads as empty text. The FTP and Telnet rows poll this while the
// site list may not exist yet, and a search in empty text counts as "not there so far".
std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The top-level folders of that name in the mail account's folder store.
int CountTopFolders(const CString& strName)
{
    CString strMailbox;
    // Without a mail directory for the account the count is 0, so a caller that polls for the
    // folder goes on waiting.
    if (!Mailboxes().GetUserMailDirectory("joe@example.com", strMailbox))
        return 0;
    // The store is a separate one, loaded again on each call, so the count shows what the mailbox
    // directory holds and not what an open mail window has in memory.
    CDMFolder store;
    store.SetMailboxDirectory(strMailbox);
    store.Load(FALSE);
    int n = 0;
    // Counting, rather than stopping at the first match, lets the callers notice a folder made
    // twice: they expect exactly 1.
    for (int i = 0; i < store.GetFolderCount(); ++i)
        n += store.GetFolderAt(i)->m_strName == strName ? 1 : 0;
    return n;
}

class MacroWords : public RealProgram {
protected:
    void SetUp() override
    {
        // The base class comes first because the code below asks theApp for its base directory.
        // The server then starts before the ini entry is written, since the entry holds the
        // server's own address. Start returns an error text, empty on success.
        RealProgram::SetUp();
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
        // The installation names the update host, whose pages may run macro
        // commands.
        ASSERT_TRUE(WritePrivateProfileString("Defaults", "UpdateURL", m_nginx.Url("/").c_str(),
                                              (theApp.GetBaseDirectory() + "Velnaro.ini").c_str()));
    }
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
    }

    // The page in the browser window, as an address typed there opens it,
    // whole, and then the program's own events until the outcome is there.
    bool ShowPage(const std::string& name, const std::string& html, const std::function<bool()>& outcome)
    {
        // QFile creates the file but not its directory, so "www" must exist under the served path
        // by now.
        QFile f(m_web.path() + "/www/" + QString::fromStdString(name));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(html.data(), qint64(html.size()));
        // Closing writes out what Qt still buffers, so it has to come before OpenURL, or the
        // server could deliver a page cut short.
        f.close();
        theApp.OpenURL(m_nginx.Url("/" + name).c_str());
        // If the page does not load, the outcome is not waited for. The outcome is called again
        // and again while events run, so it must only look and change nothing.
        return WaitForPage() && RunEventsUntil(outcome, 10000);
    }

    static std::string ControlText(CWnd* pWnd, UINT nID)
    {
        CString strText;
        pWnd->GetDlgItemText(int(nID), strText);
        return strText.str();
    }

    // Members are destroyed in reverse order, so the server goes before the directory it serves
    // from is removed.
    QTemporaryDir m_web;
    CNginxServer m_nginx;
    // Constructed with the fixture, before SetUp runs. Its list of questions grows through the
    // whole test, which is why the tests compare it with an earlier size.
    CModalResponder m_responder;
};

TEST_F(MacroWords, EachToolWordReachesItsTool)
{
    // File names are appended to this directly, so the directory's text has to end with its
    // separator. The lambdas below capture it by copy.
    const std::string base = theApp.GetBaseDirectory().str();
    struct Case {
        const char* word;
        std::string tag;
        int nQuestions;                // answered Yes
        std::function<bool()> done;    // the program got that far
        std::function<void()> expect;  // what the user finds there
    };
    // The rows run in this order in one started program, so windows and data left by one row are
    // still there for the next.
    const Case cases[] = {
        {"e-mail",
         "<VELNARO e-mail to=ann@example.com cc=bob@example.com subject=\"Your new account\" "
         "body=\"Welcome aboard.\">",
         0, [] { return FindMessageFrame(TRUE, messageKindMail) != nullptr; },
         [] {
             CMailBodyFrame* pWindow = FindMessageFrame(TRUE, messageKindMail);
             // A failed ASSERT returns from this lambda only. The loop then goes on to the next
             // row, and the lambda has to return void for the macro to compile.
             ASSERT_NE(pWindow, nullptr);
             EXPECT_TRUE(IsWindowVisible(pWindow->m_hWnd));
             EXPECT_NE(theApp.GetToolFrame(CVelnaroApp::toolMail), nullptr);
             CView* pView = pWindow->GetMessageView();
             EXPECT_EQ(ControlText(pView, IDC_MSG_TO), "ann@example.com");
             EXPECT_EQ(ControlText(pView, IDC_MSG_CC), "bob@example.com");
             EXPECT_EQ(ControlText(pView, IDC_MSG_SUBJECT), "Your new account");
             EXPECT_EQ(ControlText(pView, IDC_MSG_BODY), "Welcome aboard.");
             // The user sends it: it is still there to be sent.
             RunEventsFor(100);
             EXPECT_EQ(FindMessageFrame(TRUE, messageKindMail), pWindow);
         }},
        {"newsroom",
         "<VELNARO newsroom monitor=2 src=http://news.quick.example/today.html display_name=\"Quick News\">", 0,
         [] { return theApp.GetNewsFrame() != nullptr; },
         [] {
             auto* pFrame = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
             ASSERT_NE(pFrame, nullptr);
             EXPECT_TRUE(IsWindowVisible(pFrame->m_hWnd));
             // The page's monitor=2 is expected as index 2, with no shift between the two.
             EXPECT_EQ(pFrame->GetMonitorIndex(), 2);
             auto* pDoc = dynamic_cast<CNewsDoc*>(theApp.GetToolDocument(CVelnaroApp::toolNews));
             ASSERT_NE(pDoc, nullptr);
             // The whole list is searched, so other sources and their order do not matter, but
             // name and address must belong to the same source.
             bool bAdded = false;
             for (int i = 0; i < pDoc->GetSourceCount(); ++i) {
                 const CNewsSource* pSource = pDoc->GetSource(i);
                 bAdded = bAdded || (std::string(pSource->GetName()) == "Quick News" &&
                                     std::string(pSource->GetLocation()) == "http://news.quick.example/today.html");
             }
             EXPECT_TRUE(bAdded);
         }},
        {"addressbook", "<VELNARO addressbook first_name=Ann last_name=Lee e-mail=ann@example.com city=Oslo>", 0,
         [] {
             CAddrBookBase* pShared = theApp.GetAddressBook();
             auto* pBook = dynamic_cast<CDMAddrBook*>(pShared);
             // Evaluated before the release below, because pBook is the same object as pShared.
             // Each poll pairs its GetAddressBook with a ReleaseAddressBook.
             const bool bThere = pBook && pBook->FindEntryByName("Ann", "Lee");
             theApp.ReleaseAddressBook(pShared);
             return bThere;
         },
         [] {
             CAddrBookBase* pShared = theApp.GetAddressBook();
             auto* pBook = dynamic_cast<CDMAddrBook*>(pShared);
             ASSERT_NE(pBook, nullptr);
             CAddrEntry* pAnn = pBook->FindEntryByName("Ann", "Lee");
             ASSERT_NE(pAnn, nullptr);
             EXPECT_EQ(pAnn->GetField(14), CString("ann@example.com"));
             EXPECT_EQ(pAnn->GetField(18), CString("Oslo"));
             EXPECT_EQ(pBook->m_bModified, FALSE);  // saved
             theApp.ReleaseAddressBook(pShared);
         }},
        {"mail_folder", "<VELNARO mail_folder name=Quick source=news@quick.example>", 1,
         [] { return CountTopFolders("Quick") > 0; },
         [] {
             EXPECT_EQ(CountTopFolders("Quick"), 1);
             CString strMailbox;
             ASSERT_TRUE(Mailboxes().GetUserMailDirectory("joe@example.com", strMailbox));
             // Loaded afresh from the mailbox directory, so the route is checked as it was saved.
             // The count is asserted before route 0 is used.
             CDMFolder store;
             store.SetMailboxDirectory(strMailbox);
             store.Load(FALSE);
             ASSERT_EQ(store.GetRouteCount(), 1);
             EXPECT_EQ(store.GetRouteAt(0)->m_strAddress, CString("news@quick.example"));
         }},
        {"FTP_Site", "<VELNARO FTP_Site site_name=Files host_name=ftp.quick.example>", 0,
         [base] { return ReadFile(base + "ftpsrvrs.dat").find("ftp.quick.example") != std::string::npos; },
         [base] {
             // The wait looked only at the file's text. Opening the window on that file checks
             // that the saved site is read back as a connection.
             CFrameWnd* pFrame = theApp.OpenFTPWindow((base + "ftpsrvrs.dat").c_str());
             ASSERT_NE(pFrame, nullptr);
             auto* pDoc = dynamic_cast<CFTPDoc*>(theApp.GetToolDocument(CVelnaroApp::toolFTP));
             ASSERT_NE(pDoc, nullptr);
             bool bListed = false;
             for (int i = 0; i < pDoc->GetConnectionCount(); ++i) {
                 const CFtpConnection* pSite = pDoc->GetConnection(i);
                 // The tag names no user, so "anonymous" is what the program is expected to fill
                 // in.
                 bListed = bListed || (pSite->GetName() == "Files" && pSite->GetAddress() == "ftp.quick.example" &&
                                       pSite->GetUser() == "anonymous");
             }
             EXPECT_TRUE(bListed);
         }},
        {"Telnet_Site", "<VELNARO Telnet_Site site_name=Shell host_name=shell.quick.example port_number=2323>", 0,
         [base] { return ReadFile(base + "telnsrvr.dat").find("shell.quick.example") != std::string::npos; },
         [base] {
             CFrameWnd* pFrame = theApp.OpenTelnetWindow((base + "telnsrvr.dat").c_str());
             ASSERT_NE(pFrame, nullptr);
             auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
             ASSERT_NE(pDoc, nullptr);
             bool bListed = false;
             for (int i = 0; i < pDoc->GetConnectionCount(); ++i) {
                 const CTelnetConnection* pHost = pDoc->GetConnection(i);
                 // The tag's port_number=2323 is text in the page and must come back as the number
                 // 2323.
                 bListed = bListed || (pHost->GetName() == "Shell" && pHost->GetAddress() == "shell.quick.example" &&
                                       pHost->GetPort() == 2323);
             }
             EXPECT_TRUE(bListed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Taken before the page is shown. With 2 questions asked so far, the "mail_folder" row
        // must end at exactly 3 and a row without questions at 2.
        const size_t nAsked = m_responder.Asked().size();
        // Answers are queued ahead because the question comes up inside ShowPage, while this code
        // is waiting for it to return.
        for (int i = 0; i < c.nQuestions; ++i)
            m_responder.Answer(IDYES);
        const std::string page = std::string(c.word) + ".html";
        EXPECT_TRUE(ShowPage(page, "<TITLE>Welcome</TITLE><P>Setting up." + c.tag, c.done));
        // The tag must leave the browser on the page itself, whatever tool it opened.
        EXPECT_EQ(GetCurrentBrowserDocument()->GetURL().GetText().str(), m_nginx.Url("/" + page));
        EXPECT_EQ(m_responder.Asked().size(), nAsked + size_t(c.nQuestions));
        c.expect();
    }
}

// A folder a page makes, with "mail_folder" or with "newsroom"'s folder,
// shows in the open mail window's folder tree at once: the store tells the
// window, whatever made the folder.
TEST_F(MacroWords, AFolderAPageMakesShowsInTheOpenMailWindowAtOnce)
{
    // The mail window is opened before any page is shown, so a new folder has to reach a tree that
    // already exists.
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    // This reference is used to the end of the test, so the mail window has to stay open that
    // long.
    CFolderTree& tree = pMail->GetFolderView()->GetTree();
    const auto rowsNamed = [&tree](const char* pszName) {
        int n = 0;
        for (int r = 0; r < tree.GetRowCount(); ++r)
            n += tree.GetRowText(r).str() == pszName ? 1 : 0;
        return n;
    };
    struct Case {
        const char* word;
        const char* tag;
        const char* folder;
        int nQuestions;  // answered Yes
    };
    const Case cases[] = {
        {"mail_folder", "<VELNARO mail_folder name=Quick source=news@quick.example>", "Quick", 1},
        {"newsroom", "<VELNARO newsroom monitor=1 folder=Lists name=\"Our list\">", "Lists", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // With a row of that name already in the tree, the wait below would end at once and prove
        // nothing.
        ASSERT_EQ(rowsNamed(c.folder), 0);
        for (int i = 0; i < c.nQuestions; ++i)
            m_responder.Answer(IDYES);
        const std::string page = std::string(c.word) + "-folder.html";
        EXPECT_TRUE(ShowPage(page, std::string("<TITLE>Welcome</TITLE><P>Setting up.") + c.tag,
                             [&] { return rowsNamed(c.folder) > 0; }));
        // The wait is content with one row or more; this catches a folder shown twice.
        EXPECT_EQ(rowsNamed(c.folder), 1);
        // The tree shows the window's state, while this count reads the store from disk, so the
        // folder must be saved as well as shown.
        EXPECT_EQ(CountTopFolders(c.folder), 1);
    }
}

}  // namespace
