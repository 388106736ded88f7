// The HTML sink's rating check against the real content filter: the lists
// are written as files and built as at login.
#include <gtest/gtest.h>

#include "core/filterfixture.h"
#include "core/filtertexts.h"
#include "htmltestdoc.h"
#include "resources/resources.h"

namespace {

// Feeds pages to CHtmlParser with the content filter on, and checks when the rating is decided and
// what then reaches the document. SetUp saves a small site list and builds the filter's lists from
// it; Feed then hands a page over in blocks, as a download would. A page passes by its site entry
// or by the label in its text. A refused page raises one message box and leaves the document
// empty.
class HtmlRatingTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();  // string 225
        CCensoredList supplied;
        supplied.SetFilePath(PathOf(kSuppliedListFile));
        // With the threshold of 1 set below, level 0 lets this site through and level 4 refuses
        // the next one.
        supplied.Add(0, "http://kids.com/", 0);
        supplied.Add(4, "http://adult.com/", 0);
        ASSERT_TRUE(supplied.Save());
        m_user.m_user.m_bFilterOn = TRUE;
        m_user.m_user.m_nScreening = 0;
        m_user.m_user.m_nLabelThreshold = 1;
        // Comes last, because the lists are built from the file saved above.
        ContentFilter().BuildLists(m_strBase);
    }

    // Feeds the page in blocks of nBlock bytes; after each block records
    // how many elements the page had.
    std::unique_ptr<TestHtmlDocument> Feed(const std::string& page, const char* url, size_t nBlock,
                                           std::vector<int>* pCounts = nullptr)
    {
        auto doc = std::make_unique<TestHtmlDocument>();
        doc->m_strAddress = url;
        CHtmlParser parser(doc.get());
        parser.Begin();
        parser.SetHeader(nullptr);
        for (size_t pos = 0; pos < page.size(); pos += nBlock) {
            const size_t n = std::min(nBlock, page.size() - pos);
            // The copy has no bound of its own, so nBlock must not be larger than the parser's
            // buffer.
            std::memcpy(parser.GetBuffer(), page.data() + pos, n);
            parser.Process(int(n));
            if (pCounts)
                pCounts->push_back(doc->m_elements.GetCount());
        }
        parser.End();
        // Copied out because the parser, and its rating check with it, ends with this function.
        m_nDecisions = parser.GetRatingCheck().GetDecisionCount();
        return doc;
    }

    // Boxes that refused a page, with either rule's text.
    int RefusalBoxes() const
    {
        // Counts over the whole test, not only the last page, since the responder keeps every box
        // it was asked.
        int n = 0;
        for (const ModalQuestion& q : m_responder.Asked())
            n += q.text == kRated || q.text == filtertexts::kUnratedRefused;
        return n;
    }
    std::string LastText() const { return m_responder.Asked().empty() ? "" : m_responder.Asked().back().text; }
    static constexpr const char* kRated = "SafeSurf caution level prohibits viewing this document.";

    static std::string Page(const char* pszHead)
    {
        std::string page = std::string("<html><head>") + pszHead + "</head><body>";
        // Pads the page well past the 512 bytes the check waits for, so the decision falls in the
        // middle of the page and not at its end.
        while (page.size() < 700)
            page += "<p>word</p>";
        return page;
    }

    int m_nDecisions = 0;
};

}  // namespace

TEST_F(HtmlRatingTest, LabelAcceptedWaitsFor512Bytes)
{
    std::vector<int> counts;
    auto doc = Feed(Page("<!-- ss~~0001 -->"), "http://unknown.com/", 100, &counts);
    // Nothing is parsed before 512 bytes are there, then everything so far.
    EXPECT_EQ(counts[0], 0);
    // The fifth block brings the total to 500 bytes, still too few; the sixth makes it 600 and
    // releases everything held back.
    EXPECT_EQ(counts[4], 0);
    EXPECT_GT(counts[5], 0);
    EXPECT_EQ(m_nDecisions, 1);
    EXPECT_EQ(doc->m_nRefusals, 0);
    EXPECT_EQ(RefusalBoxes(), 0);
    EXPECT_EQ(doc->m_nCompletes, 1);
    // The bytes held back before the decision must all arrive, in order and once.
    EXPECT_EQ(doc->m_strSource, Page("<!-- ss~~0001 -->"));
}

TEST_F(HtmlRatingTest, SiteListAccepts)
{
    // The page has no label, so only the site entry can let it in; the entry for the host covers
    // the deeper path too.
    auto doc = Feed(Page(""), "http://kids.com/a/b.html", 64);
    EXPECT_EQ(doc->m_nRefusals, 0);
    EXPECT_GT(doc->m_elements.GetCount(), 10);
    EXPECT_EQ(RefusalBoxes(), 0);
}

TEST_F(HtmlRatingTest, RefusedPagesShowTheMessageOnceAndNothingElse)
{
    // The box says which rule refused the page: no rating, or one too high.
    struct Case {
        const char* head;
        const char* url;
        const char* text;
    } cases[] = {
        {"", "http://unknown.com/", filtertexts::kUnratedRefused},  // no label, not listed
        {"", "http://adult.com/", kRated},                          // listed above the threshold
        {"<!-- ss~~0004 -->", "http://unknown.com/", kRated},       // label above the threshold
        {"<!-- ss~~0004 -->", "http://kids.com/", ""},              // the label refuses, the list allows
    };
    // A running total, because RefusalBoxes also counts the boxes of the earlier cases.
    int nBoxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto doc = Feed(Page(c.head), c.url, 100);
        const bool bShown = std::string(c.url) == "http://kids.com/";
        if (bShown) {
            EXPECT_EQ(doc->m_nRefusals, 0);
            continue;
        }
        EXPECT_EQ(doc->m_nRefusals, 1);
        // Neither elements nor source text may get through, and the document is never reported as
        // complete.
        EXPECT_EQ(doc->m_elements.GetCount(), 0);
        EXPECT_TRUE(doc->m_strSource.empty());
        EXPECT_EQ(doc->m_nCompletes, 0);
        EXPECT_EQ(RefusalBoxes(), ++nBoxes);
        EXPECT_EQ(LastText(), c.text);
    }
}

TEST_F(HtmlRatingTest, ShortPagesAreDecidedAtTheirEnd)
{
    // Far below 512 bytes, so the decision is left to End. The label is found in plain text as
    // well, outside a comment.
    auto shown = Feed("<html>ss~~0001 short</html>", "http://unknown.com/", 5);
    EXPECT_EQ(shown->m_nRefusals, 0);
    EXPECT_EQ(shown->m_strSource, "<html>ss~~0001 short</html>");
    EXPECT_EQ(shown->m_nCompletes, 1);

    auto refused = Feed("<html>no label</html>", "http://unknown.com/", 5);
    EXPECT_EQ(refused->m_nRefusals, 1);
    EXPECT_EQ(refused->m_elements.GetCount(), 0);
    // Exactly one box: the page shown before it raised none.
    EXPECT_EQ(RefusalBoxes(), 1);
    EXPECT_EQ(LastText(), filtertexts::kUnratedRefused);
}

TEST_F(HtmlRatingTest, NoCheckWhenOffOrExempt)
{
    m_user.m_user.m_bFilterOn = FALSE;
    auto doc = Feed("<p>x", "http://adult.com/", 2);
    // With the filter off even a site listed as refused is shown, and no decision is made at all.
    EXPECT_EQ(m_nDecisions, 0);
    EXPECT_EQ(doc->m_elements.GetCount(), 3);

    // Switched on again so that only the exemption can explain the missing check.
    m_user.m_user.m_bFilterOn = TRUE;
    auto exempt = std::make_unique<TestHtmlDocument>();
    exempt->m_bExempt = TRUE;
    CHtmlParser parser(exempt.get());
    parser.SetHeader(nullptr);
    EXPECT_FALSE(parser.GetParseFlags() & PF_RATINGPENDING);
    EXPECT_EQ(RefusalBoxes(), 0);
}

TEST_F(HtmlRatingTest, UnrecognizedTypeQuestion)
{
    // Yes gives 0, No gives 2 and Cancel gives -1.
    const struct {
        int answer;
        int result;
    } cases[] = {{IDYES, 0}, {IDNO, 2}, {IDCANCEL, -1}};
    for (const auto& c : cases) {
        // The answer has to be queued before the call, which shows its box and uses the answer at
        // once.
        m_responder.Answer(c.answer);
        EXPECT_EQ(AskUnrecognizedType(), c.result);
    }
    ASSERT_EQ(m_responder.Asked().size(), 3u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "Unrecognized file type; would you like to save it to a file (YES), view it as text (NO), or Cancel?");
    EXPECT_EQ(m_responder.Asked()[0].type & 0xF, UINT(MB_YESNOCANCEL));
}
