#include <cstring>
#include <string>

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "common/url.h"
#include "core/labelcheck.h"
#include "core/filtertexts.h"
#include "core/safesurf.h"
#include "resources/resources.h"
#include "filterfixture.h"

namespace {

int Find(const std::string& text) { return FindRatingLabel(text.data(), int(text.size())); }

// n copies of c followed by tail. Built in place: GCC 12 warns (falsely)
// about a temporary string moved out of operator+.
std::string Padded(size_t n, char c, const char* tail)
{
    std::string s(n, c);
    s += tail;
    return s;
}

}  // namespace

TEST_F(FilterTest, LabelTable)
{
    m_user.m_user.m_bFilterOn = TRUE;
    struct Case {
        const char* text;
        int threshold;
        int expected;
    } cases[] = {
        {"<html>ss~~ 0 1</html>", 1, LABEL_ALLOWED},
        {"ss~~0001", 1, LABEL_ALLOWED},
        {"ss~~0000", 1, LABEL_ALLOWED},
        {"ss~~0004", 1, LABEL_REFUSED},
        {"ss~~0004", 4, LABEL_ALLOWED},
        {"ss~~0009", 8, LABEL_REFUSED},
        // Only a digit is a caution level.
        {"ss~~000A", 1, LABEL_NONE},
        {"ss~~000 ", 1, LABEL_NONE},
        {"ss~~000/", 9, LABEL_NONE},
        {"SS~~0001", 1, LABEL_NONE},
        {"ss~~001", 1, LABEL_NONE},
        {"no label here", 1, LABEL_NONE},
        // The first label decides.
        {"ss~~0001 ss~~0009", 1, LABEL_ALLOWED},
        {"ss~~0009 ss~~0001", 1, LABEL_REFUSED},
        // A blank in a first label does not hide a later one.
        {"ss~~000 x ss~~0007", 1, LABEL_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_user.m_user.m_nLabelThreshold = c.threshold;
        EXPECT_EQ(Find(c.text), c.expected);
    }

    // A zero byte within the label, or before it, ends the search.
    EXPECT_EQ(Find(std::string("ss~~00\0"
                               "1",
                               8)),
              LABEL_NONE);
    EXPECT_EQ(Find(std::string("ab\0ss~~0009", 11)), LABEL_NONE);
    // A label must lie within the bytes examined.
    EXPECT_EQ(FindRatingLabel("xss~~0009", 8), LABEL_NONE);

    // Filter off: every label allows.
    m_user.m_user.m_bFilterOn = FALSE;
    m_user.m_user.m_nLabelThreshold = 1;
    EXPECT_EQ(Find("ss~~0009"), LABEL_ALLOWED);
}

TEST(SafeSurfTest, CautionLevelForRating)
{
    const int expected[] = {1, 1, 4, 7, 9, 9};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(CautionLevelForRating(r), expected[r]) << r;
    EXPECT_EQ(CautionLevelForRating(-1), 9);
}

class PageDecisionTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        CCensoredList supplied;
        supplied.SetFilePath(PathOf(kSuppliedListFile));
        supplied.Add(0, "http://kids.com/", 0);
        supplied.Add(2, "http://teen.com/", 0);
        supplied.Add(3, "http://mature.com/", 0);
        supplied.Add(4, "http://adult.com/", 0);
        ASSERT_TRUE(supplied.Save());
        CCensoredList priv;
        priv.SetFilePath(PathOf(kPrivateListFile));
        priv.Add(0, "http://private.com/", 0);
        ASSERT_TRUE(priv.Save());
        m_user.m_user.m_bFilterOn = TRUE;
        m_user.m_user.m_nScreening = 0;
        m_user.m_user.m_nLabelThreshold = 1;
        ContentFilter().BuildLists(m_strBase);
    }

    BOOL Decide(const std::string& page, const char* url)
    {
        return DecidePageRating(page.data(), int(page.size()), URL(url, GetEmptyURL()));
    }
};

TEST_F(PageDecisionTest, LabelThenSuppliedList)
{
    const std::string unlabelled(600, 'x');
    const std::string allowed = "<html>ss~~0001" + unlabelled;
    const std::string refused = "<html>ss~~0004" + unlabelled;
    const std::string capital = "<html>ss~~000Z" + unlabelled;

    struct Case {
        const std::string* page;
        const char* url;
        int threshold;
        BOOL show;
        BOOL unrated = FALSE;  // refused for having no rating at all
    } cases[] = {
        {&allowed, "http://unknown.com/", 1, TRUE},
        {&refused, "http://unknown.com/", 1, FALSE},
        {&refused, "http://unknown.com/", 4, TRUE},
        // Without an allowing label the supplied list judges the page.
        {&unlabelled, "http://unknown.com/", 9, FALSE, TRUE},
        {&unlabelled, "http://kids.com/a", 1, TRUE},
        {&refused, "http://kids.com/a", 1, TRUE},
        {&unlabelled, "http://teen.com/", 1, FALSE},
        {&unlabelled, "http://teen.com/", 4, TRUE},
        {&unlabelled, "http://mature.com/", 6, FALSE},
        {&unlabelled, "http://mature.com/", 7, TRUE},
        {&unlabelled, "http://adult.com/", 8, FALSE},
        {&unlabelled, "http://adult.com/", 9, TRUE},
        {&capital, "http://unknown.com/", 9, FALSE, TRUE},  // no digit: no label
        {&capital, "http://kids.com/", 1, TRUE},
        // The private list plays no part.
        {&unlabelled, "http://private.com/", 9, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.page->substr(0, 14));
        m_user.m_user.m_nLabelThreshold = c.threshold;
        BOOL bUnrated = -1;
        EXPECT_EQ(DecidePageRating(c.page->data(), int(c.page->size()), URL(c.url, GetEmptyURL()), &bUnrated), c.show);
        EXPECT_EQ(bUnrated, c.unrated);
    }

    // A label beyond the first 512 bytes is not read.
    m_user.m_user.m_nLabelThreshold = 1;
    EXPECT_FALSE(Decide(Padded(520, 'x', "ss~~0001"), "http://unknown.com/"));
}

// A sink in the manner of the HTML sink: a receive buffer the retrieval
// writes into, bytes held across blocks, and the rating check in Process.
class TestSink {
public:
    explicit TestSink(const char* url) : m_url(URL(url, GetEmptyURL())) {}

    void SetHeader()
    {
        if (IsContentFilterOn())
            m_check.Arm();
    }
    char* GetBuffer() { return m_buffer + m_nHeld; }
    int GetBufferSpace() const { return int(sizeof m_buffer) - 4 - m_nHeld; }
    void Process(int nCount)
    {
        m_buffer[m_nHeld + nCount] = 0;
        const int nValid = m_nHeld + nCount;
        switch (m_check.OnProcess(m_buffer, nValid, m_url)) {
        case CPageRatingCheck::kWait:
            m_nHeld = nValid;  // kept, so the next block goes after them
            return;
        case CPageRatingCheck::kRefuse: Refuse(); return;
        case CPageRatingCheck::kShow: break;
        }
        // "Tokenize": everything up to the last '>' is consumed, the rest held.
        const char* pEnd = std::strrchr(m_buffer, '>');
        const int nConsumed = pEnd ? int(pEnd - m_buffer) + 1 : 0;
        m_parsed.append(m_buffer, size_t(nConsumed));
        std::memmove(m_buffer, m_buffer + nConsumed, size_t(nValid - nConsumed));
        m_nHeld = nValid - nConsumed;
    }
    void End()
    {
        const CPageRatingCheck::Result r = m_check.OnEnd(m_buffer, m_nHeld, m_url);
        if (r == CPageRatingCheck::kRefuse) {
            Refuse();
            return;
        }
        m_parsed.append(m_buffer, size_t(m_nHeld));
        m_nHeld = 0;
    }
    void Feed(const std::string& block)
    {
        ASSERT_LE(int(block.size()), GetBufferSpace());
        std::memcpy(GetBuffer(), block.data(), block.size());
        Process(int(block.size()));
    }

    std::string m_parsed;
    int m_nRefusals = 0;
    CPageRatingCheck m_check;

private:
    void Refuse()
    {
        if (m_nRefusals++ == 0)
            m_nHeld = 0;  // none of the page is parsed
    }

    URL m_url;
    char m_buffer[32767];
    int m_nHeld = 0;
};

TEST_F(PageDecisionTest, SinkKeepsEveryByteAndDecidesOnce)
{
    std::string page = "<html><head><!-- ss~~0001 --></head><body>";
    while (page.size() < 600)
        page += "<p>word</p>";
    page.resize(600);
    TestSink sink("http://unknown.com/");
    sink.SetHeader();
    ASSERT_TRUE(sink.m_check.IsPending());
    sink.Feed(page.substr(0, 100));
    sink.Feed(page.substr(100, 100));
    EXPECT_TRUE(sink.m_parsed.empty());
    EXPECT_EQ(sink.m_check.GetDecisionCount(), 0);
    sink.Feed(page.substr(200, 400));
    EXPECT_EQ(sink.m_check.GetDecisionCount(), 1);
    sink.Feed("<p>more</p>");
    sink.End();
    EXPECT_EQ(sink.m_check.GetDecisionCount(), 1);
    EXPECT_EQ(sink.m_nRefusals, 0);
    EXPECT_EQ(sink.m_parsed, page + "<p>more</p>");
}

TEST_F(PageDecisionTest, ShortPagesAreDecidedAtTheEnd)
{
    {
        TestSink sink("http://unknown.com/");
        sink.SetHeader();
        sink.Feed("<html>ss~~0001 short</html>");
        EXPECT_TRUE(sink.m_parsed.empty());
        sink.End();
        EXPECT_EQ(sink.m_check.GetDecisionCount(), 1);
        EXPECT_EQ(sink.m_parsed, "<html>ss~~0001 short</html>");
    }
    {
        // The refusal says which rule refused the page: no rating at all.
        TestSink sink("http://unknown.com/");
        sink.SetHeader();
        sink.Feed("<html>no label</html>");
        sink.End();
        EXPECT_EQ(sink.m_nRefusals, 1);
        EXPECT_TRUE(sink.m_parsed.empty());
        EXPECT_EQ(std::string(sink.m_check.GetRefusalText().c_str()), filtertexts::kUnratedRefused);
    }
    {
        // A rating above the user's level.
        RegisterVelnaroResources();
        TestSink sink("http://unknown.com/");
        sink.SetHeader();
        sink.Feed("<html>ss~~0004 rated</html>");
        sink.End();
        EXPECT_EQ(sink.m_nRefusals, 1);
        EXPECT_FALSE(sink.m_check.IsUnrated());
        EXPECT_EQ(std::string(sink.m_check.GetRefusalText().c_str()),
                  "SafeSurf caution level prohibits viewing this document.");
    }
    {
        // A refused long page: nothing parsed, later blocks neither.
        TestSink sink("http://adult.com/");
        sink.SetHeader();
        sink.Feed(std::string(300, 'a'));
        sink.Feed(Padded(300, 'b', "<p>"));
        sink.Feed("<p>more</p>");
        sink.End();
        EXPECT_EQ(sink.m_check.GetDecisionCount(), 1);
        EXPECT_GE(sink.m_nRefusals, 1);
        EXPECT_TRUE(sink.m_parsed.empty());
    }
    {
        // Filter off: never armed, parsed as it comes.
        m_user.m_user.m_bFilterOn = FALSE;
        TestSink sink("http://adult.com/");
        sink.SetHeader();
        EXPECT_FALSE(sink.m_check.IsPending());
        sink.Feed("<p>x</p>");
        EXPECT_EQ(sink.m_parsed, "<p>x</p>");
    }
}
