// Which pages may run macro commands: the browser's own page from the
// installation's service hosts or a local file the installation put in its
// own data folder (never one in the base directory, where every account
// saves files); the machine is made only for such a page, holds copies of
// its tags and outlives the page.
#include "browser/macropage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/htmldocument.h"
#include "browser/macrotools.h"
#include "common/url.h"
#include "core/velnaroapp.h"
#include "html/htmlparser.h"
#include "html/macrotag.h"
#include "net/asynctask.h"
#include "platform/tempdir.h"
#include "support/feed.h"
#include "support/freshhome.h"
#include "support/installeddata.h"
#include "support/pageservices.h"

namespace {

class MacroPageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        WriteAll(m_home / "Velnaro.ini", "[Defaults]\r\nUpdateURL=http://127.0.0.1:4321/update/\r\n");
        m_strSaved = g_pApp->GetStandardUrl(13);
        g_pApp->SetStandardUrl(13, "http://Signup.Example.com/isp/select?");
        m_pages.macros = true;
        RegisterMacroTools(&m_tools);
        ClearPageCache();
    }
    void TearDown() override
    {
        RegisterMacroTools(nullptr);
        g_pApp->SetStandardUrl(13, m_strSaved);
        ClearPageCache();
    }
    BOOL Trusted(const std::string& address) { return IsMacroTrustedAddress(URL(address.c_str(), GetEmptyURL())); }

    void Feed(CHtmlDocument& doc, const std::string& page)
    {
        CHtmlParser parser(&doc);
        testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(page.data()), page.size(), size_t(9));
    }
    // Runs the queue until only the tasks there before are left.
    void RunQueue(int nBefore)
    {
        for (int i = 0; i < 50 && GetTaskCount() > nBefore; ++i)
            PollNextTask();
    }

    CFreshHome m_home;
    CInstalledData m_installed;
    CTestPageServices m_pages;
    CString m_strSaved;
    // The browser's macro tools, with "library" recording its title.
    class CLibraryWatch : public CBrowserMacroTools {
    public:
        void Library(Element_VELNARO& step) override { ran.push_back(step.GetTextOrEmpty("title").str()); }
        std::vector<std::string> ran;
    } m_tools;
    std::vector<std::string>& m_ran = m_tools.ran;
};

TEST_F(MacroPageFixture, TrustedAddresses)
{
    const std::string home = m_home.path(), installed = m_installed.path();
    struct Case {
        std::string address;
        bool bTrusted;
    };
    const Case cases[] = {
        {"http://signup.example.com/isp/welcome.htm", true},
        {"http://SIGNUP.example.COM:80/x", true},
        {"http://signup.example.com:8080/x", false},
        {"http://127.0.0.1:4321/update/list.htm", true},
        {"http://127.0.0.1:4321/other/", true},  // the host counts, not the path
        {"http://127.0.0.1:4322/update/list.htm", false},
        {"http://www.example.org/", false},
        {"http://signup.example.com.evil.org/", false},
        {"memory:3", false},
        {"gopher://127.0.0.1:4321/1/", false},
        {"ftp://127.0.0.1:4321/update/", false},
        {"file://" + installed + "/autoisp.htm", true},
        {"file://" + installed + "/sub/dir/page.htm", true},
        {"file://" + installed + "/../page.htm", false},
        {"file://" + installed + "/sub/../../page.htm", false},
        {"file://" + installed + "2/page.htm", false},
        {"file://" + installed, false},
        // The base directory is where every account saves files.
        {"file://" + home + "/autoisp.htm", false},
        {"file://" + home + "/sub/dir/page.htm", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Trusted(c.address), BOOL(c.bTrusted)) << c.address;

    // An installation that names no update server trusts none.
    WriteAll(m_home / "Velnaro.ini", "[Defaults]\r\n");
    EXPECT_EQ(GetMacroUpdateAddress(), CString());
    EXPECT_FALSE(Trusted("http://127.0.0.1:4321/update/list.htm"));
    EXPECT_FALSE(Trusted("http://update.velnaro.com/list.htm"));
    EXPECT_TRUE(Trusted("http://signup.example.com/isp/welcome.htm"));
}

TEST_F(MacroPageFixture, OnlyTheBrowsersTrustedPageMakesAMachine)
{
    const std::string page = "<P>Sign-up<VELNARO library title=one><VELNARO library title=two>";
    const int nBefore = GetTaskCount();
    {
        // A document of its own (a mail message, a background submission).
        CHtmlDocument doc;
        doc.SetURL(URL("http://signup.example.com/page", GetEmptyURL()));
        Feed(doc, page);
        EXPECT_EQ(GetTaskCount(), nBefore);
    }
    CHtmlDocument* pDoc = GetBrowserDocument(URL("http://www.example.org/page", GetEmptyURL()));
    Feed(*pDoc, page);
    EXPECT_EQ(GetTaskCount(), nBefore);  // another host

    GetBrowserDocument(URL("http://signup.example.com/page", GetEmptyURL()));
    Feed(*pDoc, page);
    EXPECT_EQ(GetTaskCount(), nBefore + 1);
    // The page is left at once; the machine runs on its own copies.
    GetBrowserDocument(URL("http://www.example.org/next", GetEmptyURL()));
    Feed(*pDoc, "<P>next page");
    RunQueue(nBefore);
    EXPECT_EQ(GetTaskCount(), nBefore);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"one", "two"}));

    // A page saved into the base directory runs nothing; the installation's
    // own page does.
    m_ran.clear();
    std::filesystem::create_directories(m_home / "pages");
    GetBrowserDocument(URL(("file://" + m_home.path() + "/pages/local.htm").c_str(), GetEmptyURL()));
    Feed(*pDoc, page);
    EXPECT_EQ(GetTaskCount(), nBefore);
    std::filesystem::create_directories(m_installed / "pages");
    GetBrowserDocument(URL(("file://" + m_installed.path() + "/pages/local.htm").c_str(), GetEmptyURL()));
    Feed(*pDoc, page);
    RunQueue(nBefore);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"one", "two"}));
    delete pDoc;
}

}  // namespace
