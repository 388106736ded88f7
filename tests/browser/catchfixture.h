// What the retrieval tests of the gopher and FTP catchers share: a browser
// document reached through the navigator, the address box and history
// recorded, the message boxes answered and recorded.
#pragma once
#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "browser/navigate.h"
#include "core/filterfixture.h"
#include "html/elements.h"
#include "resources/resources.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd_p.h"
#include "support/catchers.h"
#include "support/pageservices.h"
#include "support/pump.h"
#include "support/stallmeter.h"
#include "viewfixture.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class RecordingLocation : public IBrowserLocation {
public:
    void SetLocationText(LPCTSTR text) override { location = text; }
    std::string location;
};

class RecordingHistory : public IRetrievalHistory {
public:
    void UnlinkAddress(LPCTSTR address, BOOL) override { calls.push_back(std::string("unlink ") + address); }
    void RemoveNavigationEntry(LPCTSTR address) override { calls.push_back(std::string("remove ") + address); }
    void ForgetVisit(LPCTSTR address) override { calls.push_back(std::string("forget ") + address); }
    std::vector<std::string> calls;
};

// A page document shown in a real view of a frame of the test's own, for a
// retrieval bound to it; its picture is what the window shows.
struct ShownPage : ShownView {
    ShownPage(int cx, int cy) : ShownView(cx, cy) {}
    // Retrieves the address into this page.
    void Load(TBrowserCatch* pCatch, const std::string& address)
    {
        pCatch->BindDocument(&doc);
        pCatch->Start(URL(address.c_str(), GetEmptyURL()));
        EXPECT_TRUE(WaitForCatchers()) << address;
    }
    // What the window shows; saved under the name when screenshots are asked for.
    QImage Shot(const char* pszName)
    {
        RunEventsFor(50);
        const QImage image = GetWidget(view)->grab().toImage();
        const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            EXPECT_TRUE(image.save(QString(shots) + "/" + pszName));
        }
        return image;
    }
};

class CatchTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        RegisterBrowserLocation(&m_location);
        RegisterRetrievalHistory(&m_history);
        m_pages.imageLoading = true;
        SetCurrentURL(nullptr);
        ClearPageCache();
    }
    void TearDown() override
    {
        WaitForCatchers();
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        RegisterBrowserLocation(nullptr);
        RegisterRetrievalHistory(nullptr);
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }

    // A page of great size may take long to build in the checked build on a
    // loaded machine: its test gives a longer bound.
    int Go(const std::string& address, int boundMs = 15000)
    {
        const int n = BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
        EXPECT_TRUE(WaitForPage(boundMs)) << address;
        return n;
    }
    CHtmlDocument& Doc() { return *GetCurrentBrowserDocument(); }
    std::string Source()
    {
        std::string text;
        Doc().GetText(1, text);
        return text;
    }
    // The addresses of the page's links, as the HTML engine read them.
    std::vector<std::string> Links()
    {
        std::vector<std::string> links;
        for (Element* p : Doc().GetElementList())
            if (auto* pLink = dynamic_cast<Element_A*>(p); pLink && pLink->m_bHasHref)
                links.push_back(pLink->m_strHref.str());
        return links;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : m_responder.Asked())
            texts.push_back(q.caption + ": " + q.text);
        return texts;
    }
    // The page at the address visited by a user whose content filter is on
    // (a child's account, at the first rating level) or off (a parent's):
    // "shown: " and the title of the page shown, or "not shown" when the
    // window kept the page before; then each box the user was shown. Nothing
    // kept in memory from an earlier visit stands in for the server's page.
    std::string VisitAs(bool bFilterOn, const std::string& address)
    {
        m_user.m_user.m_bFilterOn = bFilterOn;
        ClearPageCache();
        const size_t nAsked = m_responder.Asked().size();
        Go(address);
        std::string result = Doc().GetURLText().str() == address ? "shown: " + Doc().GetPageTitle().str() : "not shown";
        for (size_t i = nAsked; i < m_responder.Asked().size(); ++i)
            result += " / box: " + m_responder.Asked()[i].text;
        return result;
    }

    // The one box of a retrieval from the loopback server cut at the page
    // bound of nMB: it names the server, the bound and the setting.
    void ExpectPageTooLarge(int nMB) const
    {
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Page too large: The server 127.0.0.1 sent more than " + std::to_string(nMB) +
                                " MB for one page"),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find("MaxPageMB"), std::string::npos) << boxes[0];
    }

    // The one box of a menu or listing page cut at the most entries a page
    // takes, and the memory it took since nPeakBefore: less than an HTML
    // page of the 64 MB page bound takes in the program's build; here, with
    // the checked build's weight on every small allocation, within ten times
    // that bound, where the page bound alone let such a page take gigabytes.
    void ExpectListingCut(long nPeakBefore) const
    {
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Page too large: The server 127.0.0.1 listed more than 100000 entries for one page, the "
                            "most a menu or directory shown as a page may have, so the retrieval was stopped there; "
                            "what arrived is shown.");
        EXPECT_LT(PeakMemoryMB() - nPeakBefore, 640L);
        EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
    }

    CTestPageServices m_pages;
    RecordingLocation m_location;
    RecordingHistory m_history;
};
