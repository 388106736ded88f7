/*
 * Feeds small pages through the parser into a document, or calls the document directly, and checks
 * what comes out: layout requests to the view, source text, colours, fonts, search results, cached
 * pages and saved files. A view that records its calls stands in for the window where layout or
 * scrolling matters. The page cache, the registered page services and the string growth step are
 * shared by the whole process, so the tests that use them clear or restore them before they end.
 */
#include "browser/htmldocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/browserdata.h"
#include "html/elements.h"
#include "html/htmlparser.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "scene/imagedecoder.h"
#include "support/feed.h"

namespace {

// Records what the document asks of its view.
class RecordingView : public IHtmlPageView {
public:
    void ResetLayout(BOOL) override { m_calls.push_back("reset"); }
    void LayoutRange(int nFrom, int nTo, BOOL, Element*) override
    {
        // Kept twice: as text in m_calls, where its order relative to "reset" and "after" can be
        // checked, and as numbers in m_ranges for comparing bounds.
        m_calls.push_back("layout " + std::to_string(nFrom) + ".." + std::to_string(nTo));
        m_ranges.push_back({nFrom, nTo});
    }
    void AfterLayout(Element*) override { m_calls.push_back("after"); }
    CPoint GetScrollPosition() const override { return m_scroll; }
    void SetScrollPosition(int x, int y) override { m_scroll = CPoint(x, y); }
    // Repaint requests leave no trace, so m_calls holds layout calls alone and its front and back
    // can be compared directly.
    void RedrawElement(Element*) override {}
    void InvalidateView() override {}

    std::vector<std::string> m_calls;
    std::vector<std::pair<int, int>> m_ranges;
    // The cache tests write this directly to play the user scrolling, then compare it with the
    // position a cached page stored or brought back.
    CPoint m_scroll;
};

// The parser lives only for this call, so whatever a test reads afterwards has to be held by the
// document or the view. The block size decides where tags and line ends are cut in two.
void Feed(CHtmlDocument& doc, const std::string& page, size_t block)
{
    CHtmlParser parser(&doc);
    testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(page.data()), page.size(), block);
}

TEST(HtmlDocumentTest, ProgressiveLayoutNeverGoesBack)
{
    std::string page = "<TITLE>Blocks</TITLE><H1>Head</H1>";
    // Forty paragraphs, so that feeding byte by byte must give more than forty layout ranges in
    // the last check below.
    for (int i = 0; i < 40; ++i)
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B> words.\r\n";
    // From one byte at a time, which splits each tag and CR LF pair, up to a block larger than the
    // whole page.
    for (size_t block : {1u, 7u, 64u, 100000u}) {
        CHtmlDocument doc;
        RecordingView view;
        doc.SetPageView(&view);
        Feed(doc, page, block);
        // End of the previous range. Ranges are half open: after 0..3 the next must start at 3, so
        // a gap and an overlap both fail.
        int nLast = 0;
        for (const auto& [from, to] : view.m_ranges) {
            EXPECT_EQ(from, nLast) << "block " << block;  // contiguous, never backwards
            EXPECT_GE(to, from);
            nLast = to;
        }
        EXPECT_EQ(nLast, doc.GetElementList().GetCount());
        EXPECT_EQ(doc.GetLaidOutCount(), doc.GetElementList().GetCount());
        EXPECT_EQ(doc.GetPageTitle(), CString("Blocks"));
        EXPECT_EQ(view.m_calls.front(), "reset");
        EXPECT_EQ(view.m_calls.back(), "after");
        // A block that adds no element lays out nothing; only the end of
        // the parse asks for an empty range (the scroll sizes).
        for (size_t i = 0; i + 1 < view.m_ranges.size(); ++i)
            EXPECT_GT(view.m_ranges[i].second, view.m_ranges[i].first);
        // Even a page that arrives in one block gives two ranges, one for its elements and the
        // empty one at the end of the parse.
        EXPECT_GT(view.m_ranges.size(), block == 1 ? 40u : 1u);
    }
}

TEST(HtmlDocumentTest, TableIsLaidOutWhenComplete)
{
    // Ends with a closed row but an open table. The paragraph in front of the table has to wait
    // too, as the count of 0 below shows.
    const std::string head = "<P>before<TABLE><TR><TD>a<TD>b</TR>";
    const std::string tail = "</TABLE><P>after";
    CHtmlDocument doc;
    RecordingView view;
    doc.SetPageView(&view);
    CHtmlParser parser(&doc);
    parser.Begin();
    // Fills the parser's own buffer and then says how many bytes are valid. Driving the parser by
    // hand lets the test look at the document between two blocks, which Feed does not allow.
    auto feed = [&](const std::string& s) {
        std::memcpy(parser.GetBuffer(), s.data(), s.size());
        parser.Process(int(s.size()));
    };
    feed(head);
    const int nBefore = doc.GetLaidOutCount();
    EXPECT_EQ(nBefore, 0);  // nothing while the table is open
    feed(tail);
    parser.End();
    EXPECT_EQ(doc.GetLaidOutCount(), doc.GetElementList().GetCount());
}

TEST(HtmlDocumentTest, AnImageThatFailsReleasesItsTables)
{
    // Two elements share the image; one waits in a nested table. The
    // retrieval ends without ever giving a size: both tables let go of it
    // and the page is laid out again.
    CHtmlDocument doc;
    RecordingView view;
    doc.SetPageView(&view);
    Feed(doc, "<IMG src=x.gif><TABLE><TR><TD><TABLE><TR><TD><IMG src=x.gif>t</TABLE></TABLE>", 100000);
    // Both tags name x.gif, so the document lists one image and the second element hangs off the
    // first through GetNextShared.
    ASSERT_EQ(doc.GetImageCount(), 1);
    Element_IMG* first = doc.GetImage(0);
    Element_IMG* shared = first->GetNextShared();
    ASSERT_TRUE(shared);
    Element_TABLE* outer = nullptr;
    Element_TABLE* inner = nullptr;
    // Relies on list order: the enclosing table comes before the nested one, so the first table
    // found is the outer and the next the inner.
    for (Element* e : doc.GetElementList())
        if (e->GetType() == TAG_TABLE)
            (outer ? inner : outer) = static_cast<Element_TABLE*>(e);
    ASSERT_TRUE(inner);
    // Registering with the inner table also counts in the table around it, hence the 1 expected of
    // the outer.
    RegisterPending(inner, shared);
    EXPECT_EQ(outer->m_nPending, 1);
    // Drops the calls made while parsing, so that the front entry checked below belongs to the new
    // layout.
    view.m_calls.clear();
    // A decoder destroyed before it receives any data is how a failed retrieval ends. It is made
    // for the first element, yet the checks look at the shared one, which must be released along
    // with it.
    delete CreateImageDecoder(first, &doc, IMAGE_TYPE_GIF);
    EXPECT_EQ(inner->m_nPending, 0);
    EXPECT_EQ(outer->m_nPending, 0);
    EXPECT_EQ(shared->m_pPendingTable, nullptr);
    EXPECT_TRUE(shared->m_bRetrievalEnded);
    ASSERT_FALSE(view.m_calls.empty());
    EXPECT_EQ(view.m_calls.front(), "reset");
    // The size arriving the usual way releases as well.
    Element_IMG* other = first;
    RegisterPending(outer, other);
    EXPECT_EQ(outer->m_nPending, 1);
    other->m_nWidth = other->m_nHeight = 8;
    doc.OnImageLoaded(other);
    EXPECT_EQ(outer->m_nPending, 0);
}

TEST(HtmlDocumentTest, SourceTextLineEndsAndNul)
{
    // However the blocks fall, a CR LF pair split between two among them, the
    // source is the same.
    const std::string text("a\rb\nc\r\nd\0e\r\r\n\nf\r", 16);
    // Lone CR, lone LF and CR LF each become one CR LF, and the NUL becomes a blank. After the e,
    // CR CR LF LF counts as three line ends: CR, CR LF, LF.
    const std::string expected("a\r\nb\r\nc\r\nd e\r\n\r\n\r\nf\r\n");
    // Tries all 153 ways to cut 16 bytes into three pieces, empty ones included, so a CR can end
    // one piece and its LF start the next or come after an empty one.
    for (size_t cut1 = 0; cut1 <= text.size(); ++cut1)
        for (size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
            CHtmlDocument doc;
            doc.OnParseBegin();
            doc.AppendSourceText(text.data(), int(cut1));
            doc.AppendSourceText(text.data() + cut1, int(cut2 - cut1));
            doc.AppendSourceText(text.data() + cut2, int(text.size() - cut2));
            doc.OnParseComplete();
            std::string out;
            doc.GetText(RTF_SOURCE, out);
            EXPECT_EQ(out, expected) << cut1 << " " << cut2;
        }
}

TEST(HtmlDocumentTest, APageLeavesTheStringGrowthStepAlone)
{
    const UINT nStep = SetStringGrowthStep(64);
    CHtmlDocument doc;
    doc.OnParseBegin();
    doc.AppendSourceText("<p>x", 4);
    doc.OnParseComplete();
    // SetStringGrowthStep returns the step it replaces, so this one call both restores the old
    // step and shows that the document left 64 in place.
    EXPECT_EQ(SetStringGrowthStep(nStep), 64u);
}

TEST(HtmlDocumentTest, DefaultColours)
{
    CHtmlDocument doc;
    EXPECT_EQ(doc.GetBackgroundColor(), COLORREF(0xC0C0C0));
    EXPECT_EQ(doc.GetTextColor(), COLORREF(0));
    // COLORREF keeps blue in its high byte, so 0xFF0000 is blue, not red.
    EXPECT_EQ(doc.GetLinkColor(), COLORREF(0xFF0000));
    // The visited colour the settings store by default.
    EXPECT_EQ(doc.GetVisitedLinkColor(), CBrowserStyleInfo().m_crVisitedLink);
    EXPECT_EQ(doc.GetActiveLinkColor(), COLORREF(0xFF0000));
}

TEST(HtmlDocumentTest, StyleTableTakesPointsAsPixelsAt96Dpi)
{
    CBrowserStyleInfo styles;  // header 26 pt, proportional 14 pt, fixed 12 pt
    styles.m_crUnvisitedLink = 0x00AA00;
    CHtmlStyleTable table(&styles);
    LOGFONT lf;
    struct Case {
        int font;
        LONG height;
    };
    // Points times 96 / 72, rounded: 26 pt gives 34.67, so 35; 14 pt gives 18.67, so 19; 12 pt
    // gives 16. In a LOGFONT a negative height is the character height and a positive one the cell
    // height, so the sign of the fixed font matters too.
    const Case cases[] = {{FONT_H1, -35},   {FONT_H2, -33},           {FONT_H6, -23},
                          {FONT_BASE, -19}, {FONT_BASEITALICUL, -19}, {FONT_FIXED, 16}};
    for (const Case& c : cases) {
        table.GetTable().Get(c.font)->GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, c.height) << c.font;
    }
    table.GetTable().Get(FONT_BASEITALICUL)->GetLogFont(&lf);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(GetDefaultLinkColor(), COLORREF(0x00AA00));
    const CBrowserStyleInfo defaults;
    // Building a style table sets the process-wide default link colour, even while an earlier
    // table still exists. The first table's colour therefore has to be checked before this line.
    CHtmlStyleTable plain(&defaults);
    EXPECT_EQ(GetDefaultLinkColor(), COLORREF(0xFF0000));

    // Without style info the table falls back on sizes of its own: H1 comes out at -26 instead of
    // the -35 above.
    CHtmlStyleTable fixed(nullptr);
    fixed.GetTable().Get(FONT_H1)->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -26);
    EXPECT_EQ(lf.lfWeight, 800);
}

TEST(HtmlDocumentTest, FindWholeWordsAndContinue)
{
    RegisterVelnaroResources();  // string 223
    CHtmlDocument doc;
    Feed(doc, "<P>inside the box<P>in and in again", 100000);
    CModalResponder responder;
    struct Step {
        const char* text;
        BOOL bContinue, bCase, bWhole;
        const char* element;  // the text it stops in, or null: not found
    };
    // The steps share one document and depend on their order, since a continued search starts
    // where the last one stopped. As a whole word "in" passes over "inside" and matches twice in
    // the second paragraph, so the third search fails. The next steps start afresh.
    const Step steps[] = {
        {"in", FALSE, FALSE, TRUE, "in and in again"},
        {"in", TRUE, FALSE, TRUE, "in and in again"},
        {"in", TRUE, FALSE, TRUE, nullptr},  // the end: told, and reset
        {"IN", FALSE, FALSE, FALSE, "inside the box"},
        {"IN", FALSE, TRUE, FALSE, nullptr},
        {"box", FALSE, TRUE, TRUE, "inside the box"},
    };
    for (const Step& s : steps) {
        // Taken before each search, so the check below sees just this step's messages: none when
        // found, one when not.
        const size_t nAsked = responder.Asked().size();
        const BOOL bFound = doc.FindText(s.text, s.bContinue, s.bCase, s.bWhole);
        EXPECT_EQ(bFound, s.element != nullptr) << s.text;
        EXPECT_EQ(responder.Asked().size(), nAsked + (s.element ? 0 : 1)) << s.text;
    }
    ASSERT_FALSE(responder.Asked().empty());
    EXPECT_EQ(responder.Asked().back().text, "Search string not found.");
}

// Nine slots; each use ages the others; the oldest is reused.
TEST(HtmlDocumentTest, PageCacheSlotsAndAges)
{
    CHtmlDocument doc;
    RecordingView view;
    doc.SetPageView(&view);
    auto visit = [&](int n) {
        // What getting the browser document for a navigation does.
        if (!doc.GetURLText().IsEmpty())
            StorePageInCache(&doc);
        doc.DeleteContents();
        doc.SetURL(URL(("http://host/page" + std::to_string(n)).c_str(), URL()));
        view.m_scroll = CPoint(0, n * 10);
    };
    ClearPageCache();
    // Touching the slots in turn gives each a different age, so which one is reused next is fixed.
    for (int i = 1; i <= kPageCacheSlots; ++i)
        TouchCachedPage(i);
    // Ages now 8..0 for slots 1..9: slot 1 is the oldest.
    struct Row {
        int visit;
        int storedIn;  // the slot the page left before it went to
    };
    // A page is stored when it is left, one visit later: page 1 goes into slot 1 on the visit to
    // page 2. Page 10 is left on the visit to page 11, when all nine slots are used, and replaces
    // page 1 in slot 1.
    const Row rows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9}, {11, 1}};
    for (const Row& r : rows) {
        visit(r.visit);
        if (r.storedIn) {
            EXPECT_EQ(GetCachedPageAge(r.storedIn), 0) << r.visit;
            EXPECT_EQ(GetCachedPage(r.storedIn).m_strURL,
                      CString(("http://host/page" + std::to_string(r.visit - 1)).c_str()));
        }
    }
    EXPECT_EQ(FindOldestCachedPage(), 2);
    EXPECT_EQ(FindCachedPage(URL("http://host/page1", URL())), 0);  // replaced by page 10
    const int nSlot = FindCachedPage(URL("http://host/page5", URL()));
    ASSERT_EQ(nSlot, 5);
    EXPECT_EQ(FindCachedPage(URL("http://host/PAGE5", URL())), 0);  // case matters

    // Going back: the page and its scroll position come back; the page left
    // takes the slot.
    ExchangeCachedPage(nSlot, &doc);
    EXPECT_EQ(doc.GetURLText(), CString("http://host/page5"));
    EXPECT_EQ(view.m_scroll, CPoint(0, 50));
    EXPECT_EQ(GetCachedPage(nSlot).m_strURL, CString("http://host/page11"));
    // Page 11 was showing when the exchange was made, and visit had scrolled it to 11 * 10.
    EXPECT_EQ(GetCachedPage(nSlot).m_nScrollY, 110);

    // A restored page's slot is reused first.
    RestoreCachedPage(3, &doc);
    EXPECT_EQ(doc.GetURLText(), CString("http://host/page3"));
    EXPECT_EQ(FindOldestCachedPage(), 3);

    // While the cache is off, lookups find nothing and an exchange leaves the document as it was.
    EnablePageCache(FALSE);
    EXPECT_EQ(FindCachedPage(URL("http://host/page6", URL())), 0);
    ExchangeCachedPage(6, &doc);
    EXPECT_EQ(doc.GetURLText(), CString("http://host/page3"));
    EnablePageCache(TRUE);
    ClearPageCache();
    EXPECT_EQ(FindCachedPage(URL("http://host/page6", URL())), 0);
}

// A page fetched again replaces its older copy in the cache: going back
// shows the newer one, and no slot holds a second copy.
TEST(HtmlDocumentTest, PageCacheKeepsTheNewerCopyOfAnAddress)
{
    CHtmlDocument doc;
    RecordingView view;
    doc.SetPageView(&view);
    ClearPageCache();
    auto visit = [&](const char* address, int nScroll) {
        if (!doc.GetURLText().IsEmpty())
            StorePageInCache(&doc);
        doc.DeleteContents();
        doc.SetURL(URL(address, URL()));
        view.m_scroll = CPoint(0, nScroll);
    };
    visit("http://host/a", 10);
    visit("http://host/b", 20);
    visit("http://host/a", 30);
    // Leaving the second copy of a is what stores it, with scroll position 30. Page c is still
    // showing and is not in the cache.
    visit("http://host/c", 40);
    int nCopies = 0;
    for (int i = 1; i <= kPageCacheSlots; ++i)
        nCopies += GetCachedPage(i).m_strURL == "http://host/a";
    EXPECT_EQ(nCopies, 1);
    const int nSlot = FindCachedPage(URL("http://host/a", URL()));
    ASSERT_NE(nSlot, 0);
    EXPECT_EQ(GetCachedPage(nSlot).m_nScrollY, 30);
    ClearPageCache();
}

TEST(HtmlDocumentTest, NavigationReusesTheBrowserDocument)
{
    ClearPageCache();
    CHtmlDocument* pDoc = GetBrowserDocument(URL("http://host/one", URL()));
    ASSERT_EQ(GetCurrentBrowserDocument(), pDoc);
    EXPECT_EQ(CurrentURL().GetText(), CString("http://host/one"));
    Feed(*pDoc, "<P>one", 100000);
    const int nLoad = pDoc->GetLoadNumber();
    // The second navigation gets the same object back, emptied and with a higher load number, so a
    // pointer to the document stays valid while its elements do not.
    EXPECT_EQ(GetBrowserDocument(URL("http://host/two", URL())), pDoc);
    EXPECT_GT(pDoc->GetLoadNumber(), nLoad);
    EXPECT_EQ(pDoc->GetElementList().GetCount(), 0);
    EXPECT_EQ(CurrentURL().GetText(), CString("http://host/two"));
    // The finished page went into the cache with its elements.
    const int nSlot = FindCachedPage(URL("http://host/one", URL()));
    ASSERT_NE(nSlot, 0);
    EXPECT_GT(GetCachedPage(nSlot).m_elements.GetCount(), 0);
    // The test deletes the document itself, and doing so also resets the current document and the
    // current address.
    delete pDoc;
    EXPECT_EQ(GetCurrentBrowserDocument(), nullptr);
    EXPECT_EQ(CurrentURL().GetText(), GetEmptyURL().GetText());
    ClearPageCache();
}

// Save copies the page's local file (or its disk-cache file) byte for byte.
TEST(HtmlDocumentTest, SaveCopiesTheLocalFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    const std::string page = base + "/page one.html";
    // An embedded NUL, a CR LF and a byte above 127 would show up a copy made as text. The length
    // below drops just the literal's closing NUL.
    const char raw[] = "<P>saved\r\n\0and \xE9";
    const std::string bytes(raw, sizeof raw - 1);
    {
        std::ofstream out(page, std::ios::binary);
        out << bytes;
    }
    CHtmlDocument doc;
    doc.SetURL(URL(("file://" + base + "/page%20one.html").c_str(), URL()));
    CString strPath;
    // The result is the length of the path, or 0 when there is no local copy. The %20 of the
    // address has to come back as a blank to match the file's name.
    EXPECT_EQ(doc.GetLocalCopyPath(strPath), int(page.size()));
    EXPECT_EQ(strPath, CString(page.c_str()));
    const std::string target = base + "/copy.html";
    EXPECT_TRUE(doc.OnSaveDocument(target.c_str()));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    // The disk cache answers first; without either nothing is written.
    struct GoneCacheFile : IPageServices {
        BOOL LookupCacheFile(const URL&, CString& strFound) override
        {
            strFound = "/nonexistent/cache/file";
            return TRUE;
        }
    } cache;
    RegisterPageServices(&cache);
    EXPECT_FALSE(doc.OnSaveDocument((base + "/none.html").c_str()));
    // The services object is local to this test and must be unregistered before it goes out of
    // scope.
    RegisterPageServices(nullptr);
    CHtmlDocument web;
    web.SetURL(URL("http://host/page", URL()));
    EXPECT_EQ(web.GetLocalCopyPath(strPath), 0);
    EXPECT_FALSE(web.OnSaveDocument((base + "/none.html").c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(base + "/none.html")));
}

TEST(HtmlDocumentTest, LoadNumberChangesWithEveryPage)
{
    CHtmlDocument a;
    CHtmlDocument b;
    EXPECT_NE(a.GetLoadNumber(), b.GetLoadNumber());
    const int n = a.GetLoadNumber();
    a.DeleteContents();
    EXPECT_GT(a.GetLoadNumber(), n);
    // Load numbers must differ between documents as well. If a had 1 and b had 2, a counter kept
    // per document would take a to 2 and make the two equal.
    EXPECT_NE(a.GetLoadNumber(), b.GetLoadNumber());
}

}  // namespace
