// The news outline without a window: threading, groups and series, the
// counters, removals and the moves between articles.
#include "news/newsdoc.h"
#include "news/newsoutline.h"
#include "news/newssource.h"
#include "news/nntpheader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An article of alt.test on news.test; a reference list is optional.
CNNTPMsgHeader* MakeArticle(const std::string& id, const std::string& subject, const std::string& refs = "",
                            const char* from = "Ann <ann@example.com>")
{
    auto* p = new CNNTPMsgHeader;
    p->SetField("Subject", subject.c_str());
    p->SetField("From", from);
    p->SetField("Date", "15 Dec 2026");
    p->SetField("Message-ID", id.c_str());
    p->m_strMessageId = id.c_str();
    if (!refs.empty()) {
        p->SetField("References", refs.c_str());
        p->SetReferences(refs.c_str());
    }
    p->SetField("Path", "news.test!not-for-mail");
    p->SetField("Newsgroups", "alt.test");
    p->m_strNewsgroup = "alt.test";
    p->m_bRead = 0;
    return p;
}

// Rows as "level text", groups with {articles/unread[/series total seen]},
// sources with {unread}.
std::vector<std::string> Dump(const CNewsOutline& outline)
{
    std::vector<std::string> out;
    for (int i = 0; i < outline.Rows().GetCount(); ++i) {
        std::string s = std::to_string(outline.Rows().GetLevel(i)) + " " + outline.Rows().GetText(i).c_str();
        CObject* p = outline.GetRowObject(i);
        if (auto* g = DYNAMIC_DOWNCAST(CNewsArticleGroup, p)) {
            s += " {" + std::to_string(g->m_nArticles) + "/" + std::to_string(g->m_nUnread);
            if (g->m_bSeries)
                s += " series " + std::to_string(g->m_nTotalParts) + " " + std::to_string(g->m_nPartsSeen);
            s += "}";
        } else if (auto* src = DYNAMIC_DOWNCAST(CNewsSource, p)) {
            s = std::to_string(outline.Rows().GetLevel(i)) + " source {" + std::to_string(src->m_nUnread) + "}";
        }
        out.push_back(s);
    }
    return out;
}

class NewsOutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source.SetName("Test");
        m_source.SetLocation("news.test");
        m_source.SetGroup("alt.test");
        m_outline.AddSourceRow(&m_source);
    }
    CNNTPMsgHeader* Add(const std::string& id, const std::string& subject, const std::string& refs = "")
    {
        CNNTPMsgHeader* p = MakeArticle(id, subject, refs);
        EXPECT_GE(m_outline.InsertArticle(p, 1), 0) << subject;
        return p;
    }
    CNewsArticleGroup* GroupAt(int row) { return DYNAMIC_DOWNCAST(CNewsArticleGroup, m_outline.GetRowObject(row)); }

    CNNTPNewsSource m_source;  // declared first: it outlives the outline
    CNewsOutline m_outline;
};

}  // namespace

TEST(NewsOutlineText, PartDesignators)
{
    struct Case {
        const char* subject;
        bool part;
        LONG number, total;
        const char* base;
    } cases[] = {
        {"Pictures [1/3] lake.jpg", true, 1, 3, "Pictures lake.jpg"},
        {"Pictures (2 / 3)", true, 2, 3, "Pictures"},
        {"12/40 start", true, 12, 40, "start"},
        {"Lake 2 of 5", true, 2, 5, "Lake"},
        {"Lake 2of 5", false, 0, 0, ""},
        {"Lake 2 Of 5", false, 0, 0, ""},
        {"and/or 3/4 x", true, 3, 4, "and/or x"},  // the first "/" has no digits before it
        {"3/ ", false, 0, 0, ""},                  // nothing after the slash: no slash form
        {"Part 0/3", true, 0, 3, "Part"},
        {"no designator", false, 0, 0, ""},
        {"99999999999/2", true, 2147483647, 2, ""},
    };
    for (const Case& c : cases) {
        LONG n = -5, t = -5;
        CString base;
        ASSERT_EQ(ParsePartDesignator(c.subject, n, t, base) != 0, c.part) << c.subject;
        if (c.part) {
            EXPECT_EQ(n, c.number) << c.subject;
            EXPECT_EQ(t, c.total) << c.subject;
            EXPECT_STREQ(base, c.base) << c.subject;
        }
    }
}

TEST(NewsOutlineText, AuthorNames)
{
    struct Case {
        const char* from;
        int replaced;
        const char* name;
    } cases[] = {
        {"ann@example.com (Ann Smith)", 1, "Ann Smith"},
        {"ann@example.com (A)", 0, "ann@example.com (A)"},
        {"x (ab) <b@c>", 1, "ab"},
        {"  Ann Smith  <ann@example.com>", 1, "Ann Smith"},
        {"<ann@example.com>", 0, "<ann@example.com>"},
        {"ann@example.com", 0, "ann@example.com"},
        {"odd ) order (", 0, "odd ) order ("},
    };
    for (const Case& c : cases) {
        CString s = c.from;
        EXPECT_EQ(ExtractAuthorName(s), c.replaced) << c.from;
        EXPECT_STREQ(s, c.name) << c.from;
        EXPECT_EQ(AuthorNameOf(c.from), std::string_view(c.name)) << c.from;
    }
}

TEST_F(NewsOutlineTest, SubjectsGatherUnderAGroupTitledByTheSecondArticle)
{
    Add("<w1@x>", "Weather");
    // The first article of a subject has no group yet.
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {1}", "1 Weather"}));
    Add("<w2@x>", "Re: Weather");
    Add("<w3@x>", "RE:Weather");
    Add("<w4@x>", "Re: Re: Weather");
    Add("<w5@x>", " Re: Weather");
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{
                                   "0 source {5}",
                                   "1 Re: Weather {3/3}",
                                   "2 Weather",
                                   "2 Re: Weather",
                                   "2 RE:Weather",
                                   "1  Re: Weather {2/2}",
                                   "2 Re: Re: Weather",
                                   "2  Re: Weather",
                               }));
}

TEST_F(NewsOutlineTest, ASeriesCountsThePartsSeen)
{
    Add("<p1@x>", "Pictures [1/3] lake.jpg");
    Add("<p0@x>", "Pictures [0/3] lake.jpg");
    Add("<p3@x>", "Pictures [3/3] lake.jpg");
    Add("<p2@x>", "Pictures [2/3] lake.jpg");
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{
                                   "0 source {4}",
                                   "1 Pictures lake.jpg {4/4 series 3 3}",
                                   "2 Pictures [1/3] lake.jpg",
                                   "2 Pictures [0/3] lake.jpg",
                                   "2 Pictures [3/3] lake.jpg",
                                   "2 Pictures [2/3] lake.jpg",
                               }));
    auto* part = DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(5));
    EXPECT_EQ(part->m_bPartFlag, 1);
    EXPECT_EQ(part->m_nPartNumber, 2);
    EXPECT_STREQ(part->m_strBaseSubject, "Pictures lake.jpg");
}

TEST_F(NewsOutlineTest, AReferenceBeatsTheSubject)
{
    Add("<a@x>", "Weather");
    Add("<b@x>", "Weather");
    Add("<c@x>", "Re: Weather", "<zz@x> <a@x>");
    Add("<d@x>", "Other topic", "<b@x>");
    Add("<e@x>", "Fresh", "<unknown@x>");
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{
                                   "0 source {5}",
                                   "1 Weather {4/4}",
                                   "2 Weather",
                                   "3 Re: Weather",
                                   "2 Weather",
                                   "3 Other topic",
                                   "1 Fresh",
                               }));
    // A group's counts hold the articles below it, whichever way they came.
    EXPECT_EQ(m_source.GetArticleCount(), 5);
}

TEST_F(NewsOutlineTest, ArticlesOfOtherGroupsOrServersGetNoRow)
{
    std::unique_ptr<CNNTPMsgHeader> other(MakeArticle("<o@x>", "Elsewhere"));
    other->SetField("Path", "other.server!x");
    EXPECT_EQ(m_outline.InsertArticle(other.get(), 1), -1);
    other->SetField("Path", "NEWS.TEST");
    other->m_strNewsgroup = "alt.other";
    EXPECT_EQ(m_outline.InsertArticle(other.get(), 1), -1);
    EXPECT_EQ(m_source.GetArticleCount(), 0);
    // The server's name ignores case, and the group's too.
    other->m_strNewsgroup = "ALT.Test";
    EXPECT_EQ(m_outline.InsertArticle(other.get(), 0), 1);
    m_outline.RemoveArticleRow(other.get());
}

TEST_F(NewsOutlineTest, ReadStateMovesTheCountersOnce)
{
    Add("<a@x>", "Weather");
    Add("<b@x>", "Re: Weather");
    ASSERT_TRUE(GroupAt(1));
    m_outline.SetReadState(2, 1);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 1);
    EXPECT_EQ(m_source.m_nUnread, 1);
    m_outline.SetReadState(2, 1);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 1);
    EXPECT_EQ(m_source.m_nUnread, 1);
    m_outline.SetReadState(2, 0);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 2);
    EXPECT_EQ(m_source.m_nUnread, 2);
    // A group or source row has no read state.
    m_outline.SetReadState(1, 1);
    m_outline.SetReadState(0, 1);
    EXPECT_EQ(m_source.m_nUnread, 2);
}

// Answers many levels below a group count in the group and the source
// alone, as they come, are read and go.
TEST_F(NewsOutlineTest, DeepAnswersCountInTheirGroupAndSource)
{
    Add("<a@x>", "Weather");
    Add("<b@x>", "Re: Weather");
    std::string refs;
    std::string parent = "<a@x>";
    for (int i = 0; i < 12; ++i) {
        refs += (refs.empty() ? "" : " ") + parent;
        parent = "<d" + std::to_string(i) + "@x>";
        Add(parent, "Re: Weather", refs);
    }
    Add("<o@x>", "Other");
    // The group, the first article, the chain of answers, the second article.
    ASSERT_TRUE(GroupAt(1));
    EXPECT_EQ(m_outline.Rows().GetLevel(14), 14);
    EXPECT_EQ(m_outline.Rows().GetLevel(15), 2);
    EXPECT_EQ(GroupAt(1)->m_nArticles, 14);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 14);
    EXPECT_EQ(m_source.m_nUnread, 15);
    m_outline.SetReadState(14, 1);
    m_outline.SetReadState(9, 1);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 12);
    EXPECT_EQ(m_source.m_nUnread, 13);
    m_outline.SetReadState(14, 0);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 13);
    EXPECT_EQ(m_source.m_nUnread, 14);
    EXPECT_EQ(m_outline.RemoveArticleRow(m_outline.GetRowObject(10)), 1);
    EXPECT_EQ(GroupAt(1)->m_nArticles, 13);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 12);
    EXPECT_EQ(m_source.m_nUnread, 13);
    // What was below the removed answer moved up a level and still counts.
    EXPECT_EQ(m_outline.Rows().GetLevel(13), 13);
    m_outline.SetReadState(13, 1);
    EXPECT_EQ(GroupAt(1)->m_nUnread, 11);
    EXPECT_EQ(m_source.m_nUnread, 12);
}

TEST_F(NewsOutlineTest, RemovingArticlesKeepsTheCountsInStep)
{
    CNNTPMsgHeader* a = Add("<a@x>", "Weather");
    CNNTPMsgHeader* b = Add("<b@x>", "Re: Weather");
    CNNTPMsgHeader* c = Add("<c@x>", "Re: Weather");
    m_outline.SetReadState(m_outline.FindItem(a), 1);
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {2}", "1 Re: Weather {3/2}", "2 Weather",
                                                         "2 Re: Weather", "2 Re: Weather"}));
    // The last-but-one leaves the group with one article; the last takes the group.
    EXPECT_EQ(m_outline.RemoveArticleRow(b), 1);
    EXPECT_EQ(m_outline.RemoveArticleRow(a), 1);
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {1}", "1 Re: Weather {1/1}", "2 Re: Weather"}));
    EXPECT_EQ(m_outline.RemoveArticleRow(c), 1);
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {0}"}));
    EXPECT_EQ(m_outline.RemoveArticleRow(c), 0);
    // Hint 3 leaves the articles to their source.
    EXPECT_EQ(m_source.GetArticleCount(), 3);
}

TEST_F(NewsOutlineTest, AGroupsLastArticleLeavesTheGroupAboveAlone)
{
    // Two groups of one subject: one over a thread that answers "Weather",
    // one over the article that started the subject.
    Add("<a@x>", "Weather");
    CNNTPMsgHeader* b = Add("<b@x>", "Re: Other");
    Add("<c@x>", "Re: Other", "<a@x>");
    Add("<d@x>", "Re: Other", "<a@x>");
    ASSERT_EQ(Dump(m_outline),
              (std::vector<std::string>{"0 source {4}", "1 Re: Other {3/3}", "2 Weather", "3 Re: Other", "3 Re: Other",
                                        "1 Re: Other {1/1}", "2 Re: Other"}));
    // The lower group goes with its last article; the upper one keeps its counts.
    EXPECT_EQ(m_outline.RemoveArticleRow(b), 1);
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {3}", "1 Re: Other {3/3}", "2 Weather",
                                                         "3 Re: Other", "3 Re: Other"}));
}

TEST_F(NewsOutlineTest, AnAnswersRowsMoveUpWhenItGoes)
{
    CNNTPMsgHeader* a = Add("<a@x>", "Start");
    Add("<b@x>", "First answer", "<a@x>");
    Add("<c@x>", "Second answer", "<a@x>");
    Add("<d@x>", "Deeper", "<b@x>");
    EXPECT_EQ(m_outline.RemoveArticleRow(a), 1);
    EXPECT_EQ(Dump(m_outline),
              (std::vector<std::string>{"0 source {3}", "1 First answer", "2 Deeper", "1 Second answer"}));
}

TEST_F(NewsOutlineTest, RemovingSeveralArticlesHangsTheOthersUnderTheFirstChild)
{
    CNNTPMsgHeader* a = Add("<a@x>", "Start");
    Add("<b@x>", "First answer", "<a@x>");
    Add("<c@x>", "Second answer", "<a@x>");
    CNNTPMsgHeader* w1 = Add("<w1@x>", "Weather");
    CNNTPMsgHeader* w2 = Add("<w2@x>", "Weather");
    m_outline.SetReadState(m_outline.FindItem(a), 1);
    m_outline.SetReadState(m_outline.FindItem(w1), 1);
    m_outline.SetReadState(m_outline.FindItem(w2), 1);
    std::unique_ptr<CNNTPMsgHeader> stray(MakeArticle("<s@x>", "Never shown"));
    EXPECT_EQ(m_outline.RemoveArticleRows({a, w1, w2, stray.get()}, 1), 0);
    // The group left with no article goes with its last row.
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {2}", "1 First answer", "2 Second answer"}));
}

TEST_F(NewsOutlineTest, RefreshAfterAResetEmptiesTheSource)
{
    Add("<a@x>", "Weather");
    Add("<b@x>", "Re: Weather");
    Add("<c@x>", "Other");
    m_source.m_lastUpdate = CTime(1000);
    EXPECT_EQ(m_outline.RefreshSourceRow(&m_source), 0);
    EXPECT_EQ(m_outline.Rows().GetCount(), 5);  // updated once: kept
    m_source.m_lastUpdate = CTime();
    EXPECT_EQ(m_outline.RefreshSourceRow(&m_source), 0);
    EXPECT_EQ(Dump(m_outline), (std::vector<std::string>{"0 source {0}"}));
    EXPECT_EQ(m_source.GetArticleCount(), 0);
    EXPECT_STREQ(m_outline.Rows().GetText(0), "Test (0 Articles, Not updated yet)");
}

TEST_F(NewsOutlineTest, OldHeadersGoAndGroupsBelowTwoWithThem)
{
    const char* subjects[] = {"Weather", "Re: Weather", "Alone", "Reply", "Sun", "Sun"};
    const char* refs[] = {"", "", "", "<n3@x>", "", ""};
    const LONG numbers[] = {1, 10, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        CNNTPMsgHeader* p = Add("<n" + std::to_string(i + 1) + "@x>", subjects[i], refs[i]);
        p->m_nArticleNumber = numbers[i];
    }
    // 1 and 3 are gone from the server: the weather group keeps one article
    // and goes; the reply to 3 moves up.
    m_outline.RemoveOldHeaders(0, 4);
    EXPECT_EQ(Dump(m_outline),
              (std::vector<std::string>{"0 source {4}", "1 Re: Weather", "1 Reply", "1 Sun {2/2}", "2 Sun", "2 Sun"}));
    EXPECT_EQ(m_source.GetArticleCount(), 4);
}

TEST_F(NewsOutlineTest, MovesBetweenArticlesAndThreads)
{
    CNNTPMsgHeader* a = Add("<a@x>", "Weather");
    CNNTPMsgHeader* b = Add("<b@x>", "Weather");
    CNNTPMsgHeader* c = Add("<c@x>", "Lone", "");
    CNNTPMsgHeader* d = Add("<d@x>", "Answer", "<c@x>");
    // 1 group, 2 a, 3 b, 4 c, 5 d
    EXPECT_EQ(m_outline.PreviousArticleRow(a, 1), -1);  // right under its group
    EXPECT_EQ(m_outline.PreviousArticleRow(b, 1), 2);
    EXPECT_EQ(m_outline.NextArticleRow(a, 1), 3);
    EXPECT_EQ(m_outline.NextArticleRow(b, 1), -1);
    EXPECT_EQ(m_outline.NextArticleRow(a, 0), 4);
    EXPECT_EQ(m_outline.PreviousArticleRow(d, 0), 2);   // the group's first article
    EXPECT_EQ(m_outline.PreviousArticleRow(c, 1), -1);  // a thread root
    EXPECT_EQ(m_outline.NextArticleRow(c, 1), 5);
    EXPECT_EQ(m_outline.NextArticleRow(d, 0), -1);
    EXPECT_EQ(m_outline.PreviousArticleRow(a, 0), -1);

    // The next source row ends the moves.
    CNNTPNewsSource second;
    second.SetName("Second");
    second.SetLocation("news.test");
    second.SetGroup("alt.second");
    m_outline.AddSourceRow(&second);
    EXPECT_EQ(m_outline.NextArticleRow(d, 0), -1);
    m_outline.RemoveSourceRow(&second);
    EXPECT_EQ(m_outline.Rows().GetCount(), 6);
}

// The rows below a row as a tree, the order of rows with one parent left
// out: an article by its message id, a group by "G" and its counts, a
// source by "S" and its unread count; what hangs below in braces, sorted.
std::string Shape(const CNewsOutline& outline, int nRow)
{
    std::string s;
    CObject* p = outline.GetRowObject(nRow);
    if (auto* a = DYNAMIC_DOWNCAST(CNNTPMsgHeader, p))
        s = a->m_strMessageId.c_str();
    else if (auto* g = DYNAMIC_DOWNCAST(CNewsArticleGroup, p))
        s = "G" + std::to_string(g->m_nArticles) + "/" + std::to_string(g->m_nUnread);
    else if (auto* src = DYNAMIC_DOWNCAST(CNewsSource, p))
        s = "S" + std::to_string(src->m_nUnread);
    std::vector<std::string> below;
    const CTreeRowList& rows = outline.Rows();
    for (int c = rows.GetFirstChild(nRow); c >= 0; c = rows.GetNextSibling(c))
        below.push_back(Shape(outline, c));
    std::sort(below.begin(), below.end());
    if (!below.empty()) {
        s += "{";
        for (size_t i = 0; i < below.size(); ++i)
            s += (i ? " " : "") + below[i];
        s += "}";
    }
    return s;
}

// A group's threads as they came in from a server whose posters' clocks
// differ: answers dated, and so numbered in their ids, before the articles
// they answer; answers that change the subject; a thread whose start has
// gone from the server; a subject two threads share; read articles.
struct Posting {
    LONG number;
    const char* id;
    const char* subject;
    const char* refs;
    int read;
};
const Posting kPostings[] = {
    {1, "<0900.modem@x>", "Which modem?", "", 0},
    {2, "<0830.ann@x>", "Re: Which modem?", "<0900.modem@x>", 1},
    {3, "<1000.fax@x>", "Fax software", "", 0},
    {4, "<0845.bob@x>", "Re: Which modem?", "<0900.modem@x> <0830.ann@x>", 0},
    {5, "<0700.dee@x>", "Try this one", "<1000.fax@x>", 0},
    {6, "<0850.cy@x>", "Re: Which modem?", "<0900.modem@x>", 1},
    {7, "<0705.ed@x>", "Re: Try this one", "<1000.fax@x> <0700.dee@x>", 0},
    {8, "<1100.dial@x>", "Dial-up scripts", "", 0},
    {9, "<0600.old@x>", "Re: Old topic", "<gone@x>", 0},
    {10, "<0601.old@x>", "Re: Old topic", "<gone@x> <0600.old@x>", 0},
    {11, "<1200.snow@x>", "Snow", "", 0},
    {12, "<1201.snow@x>", "Snow", "", 1},
    {13, "<1150.snow@x>", "Re: Snow", "<1201.snow@x>", 0},
    {14, "<0500.tip@x>", "A tip", "<1100.dial@x>", 0},
    {15, "<0501.tip@x>", "Thanks", "<1100.dial@x> <0500.tip@x>", 0},
};

CNNTPMsgHeader* MakePosting(const Posting& p)
{
    CNNTPMsgHeader* pHeader = MakeArticle(p.id, p.subject, p.refs);
    pHeader->m_nArticleNumber = p.number;
    pHeader->m_bRead = p.read;
    return pHeader;
}

// Every article placed, in whatever order it comes, ends in the same
// tree: answers that came first hang under the article they answer once it
// comes, and the groups hold the same threads with the same counts.
TEST(NewsOutlineThreads, TheTreeIsTheSameWhateverTheOrderOfArrival)
{
    const size_t nPostings = std::size(kPostings);
    const auto build = [&](const std::vector<size_t>& order) {
        CNNTPNewsSource source;
        source.SetName("Test");
        source.SetLocation("news.test");
        source.SetGroup("alt.test");
        CNewsOutline outline;
        outline.AddSourceRow(&source);
        for (size_t i : order)
            EXPECT_GE(outline.InsertArticle(MakePosting(kPostings[i]), 1), 0) << kPostings[i].id;
        EXPECT_EQ(outline.Rows().GetDescendantCount(0), int(nPostings) + 4 /* groups */) << Shape(outline, 0);
        // Each row stands one level below its parent, and is found again.
        for (int i = 1; i < outline.Rows().GetCount(); ++i) {
            EXPECT_EQ(outline.Rows().GetLevel(i), outline.Rows().GetLevel(outline.Rows().GetParent(i)) + 1) << i;
            EXPECT_EQ(outline.FindItem(outline.GetRowObject(i)), i);
        }
        return Shape(outline, 0);
    };
    std::vector<size_t> order(nPostings);
    std::iota(order.begin(), order.end(), size_t(0));
    const std::string arrived = build(order);
    EXPECT_EQ(arrived, "S12{"
                       "<1100.dial@x>{<0500.tip@x>{<0501.tip@x>}} "
                       "G2/2{<0600.old@x>{<0601.old@x>}} "  // its start is gone
                       "G3/2{<1200.snow@x> <1201.snow@x>{<1150.snow@x>}} "
                       "G3/3{<1000.fax@x>{<0700.dee@x>{<0705.ed@x>}}} "
                       "G4/2{<0900.modem@x>{<0830.ann@x>{<0845.bob@x>} <0850.cy@x>}}}");
    struct Order {
        const char* name;
        std::vector<size_t> order;
    };
    std::vector<Order> orders;
    std::vector<size_t> byId = order;
    std::sort(byId.begin(), byId.end(),
              [](size_t a, size_t b) { return std::string_view(kPostings[a].id) < std::string_view(kPostings[b].id); });
    orders.push_back({"by message id, as the source keeps them", byId});
    orders.push_back({"the last first", std::vector<size_t>(order.rbegin(), order.rend())});
    std::mt19937 rng(42);
    for (int i = 0; i < 200; ++i) {
        std::shuffle(order.begin(), order.end(), rng);
        orders.push_back({"shuffled", order});
    }
    for (const Order& o : orders) {
        std::string text;
        for (size_t i : o.order)
            text += std::to_string(kPostings[i].number) + " ";
        EXPECT_EQ(build(o.order), arrived) << o.name << ": " << text;
    }
}

// An article that comes after its answers takes every one of them under it
// with one move of the rows, however many they are: the row list changes
// as often for 2,000 answers as for 20 (each change makes a window take its
// shown rows anew). The answers, some read, stand under the article in the
// order they came, and the group above counts them all.
TEST(NewsOutlineThreads, AnArticleTakesAllItsAnswersInOneMove)
{
    const auto adopt = [](int nAnswers) {
        CNNTPNewsSource source;
        source.SetName("Test");
        source.SetLocation("news.test");
        source.SetGroup("alt.test");
        CNewsOutline outline;
        outline.AddSourceRow(&source);
        for (int i = 0; i < nAnswers; ++i) {
            CNNTPMsgHeader* p = MakeArticle("<a" + std::to_string(i) + "@x>", "Re: Root", "<root@x>");
            p->m_bRead = i % 3 == 0;
            EXPECT_GE(outline.InsertArticle(p, 1), 0);
        }
        const unsigned nBefore = outline.Rows().GetChangeCount();
        CNNTPMsgHeader* pRoot = MakeArticle("<root@x>", "Root");
        const int nRoot = outline.InsertArticle(pRoot, 1);
        const unsigned nChanges = outline.Rows().GetChangeCount() - nBefore;
        const CTreeRowList& rows = outline.Rows();
        EXPECT_EQ(nRoot, 2);
        EXPECT_EQ(outline.FindItem(pRoot), nRoot);
        EXPECT_EQ(rows.GetLevel(nRoot), 2);
        EXPECT_EQ(rows.GetDescendantCount(nRoot), nAnswers);
        const int nUnread = nAnswers - (nAnswers + 2) / 3 + 1;
        auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, outline.GetRowObject(1));
        EXPECT_NE(pGroup, nullptr);
        if (pGroup) {
            EXPECT_EQ(pGroup->m_nArticles, nAnswers + 1);
            EXPECT_EQ(pGroup->m_nUnread, nUnread);
        }
        EXPECT_EQ(source.m_nUnread, nUnread);
        for (int i = 0; i < nAnswers; ++i) {
            const int nRow = nRoot + 1 + i;
            auto* p = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(nRow));
            EXPECT_TRUE(p && p->m_strMessageId == ("<a" + std::to_string(i) + "@x>").c_str()) << i;
            EXPECT_EQ(rows.GetParent(nRow), nRoot) << i;
        }
        return nChanges;
    };
    EXPECT_EQ(adopt(2000), adopt(20));
}

// References that go round, an article that names itself, and two articles
// of one id, in every order: each article keeps one row, each row stands
// one level below its parent, and every group counts what lies below it.
TEST(NewsOutlineThreads, ReferencesThatGoRoundAndIdsTwiceKeepEveryRow)
{
    const Posting postings[] = {
        {1, "<a@x>", "Loop", "<b@x>", 0}, {2, "<b@x>", "Re: Loop", "<a@x>", 0}, {3, "<c@x>", "Self", "<c@x>", 1},
        {4, "<d@x>", "Twice", "", 0},     {5, "<d@x>", "Twice", "", 0},         {6, "<e@x>", "Re: Twice", "<d@x>", 0},
    };
    std::vector<size_t> order(std::size(postings));
    std::iota(order.begin(), order.end(), size_t(0));
    do {
        CNNTPNewsSource source;
        source.SetName("Test");
        source.SetLocation("news.test");
        source.SetGroup("alt.test");
        CNewsOutline outline;
        outline.AddSourceRow(&source);
        std::vector<CNNTPMsgHeader*> placed;
        for (size_t i : order) {
            placed.push_back(MakePosting(postings[i]));
            ASSERT_GE(outline.InsertArticle(placed.back(), 1), 0);
        }
        const CTreeRowList& rows = outline.Rows();
        int nArticles = 0;
        for (int i = 1; i < rows.GetCount(); ++i) {
            ASSERT_EQ(rows.GetLevel(i), rows.GetLevel(rows.GetParent(i)) + 1) << i;
            if (auto* g = DYNAMIC_DOWNCAST(CNewsArticleGroup, outline.GetRowObject(i))) {
                int nBelow = 0;
                int nUnread = 0;
                for (int j = i + 1; j <= rows.GetLastDescendant(i); ++j) {
                    if (auto* p = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(j))) {
                        ++nBelow;
                        nUnread += p->m_bRead ? 0 : 1;
                    }
                }
                EXPECT_EQ(g->m_nArticles, nBelow) << i;
                EXPECT_EQ(g->m_nUnread, nUnread) << i;
            } else {
                ++nArticles;
            }
        }
        EXPECT_EQ(nArticles, int(placed.size()));
        EXPECT_EQ(source.m_nUnread, int(placed.size()) - 1);
        for (CNNTPMsgHeader* p : placed)
            EXPECT_EQ(outline.GetRowObject(outline.FindItem(p)), p);
    } while (std::next_permutation(order.begin(), order.end()));
}

// The outline made again from the source, as the window does when it opens,
// is the one the update built, row for row.
TEST(NewsOutlineThreads, ShownAgainTheOutlineIsTheOneTheUpdateBuilt)
{
    CNNTPNewsSource source;
    source.SetName("Test");
    source.SetLocation("news.test");
    source.SetGroup("alt.test");
    std::vector<std::string> first;
    {
        CNewsOutline outline;
        outline.AddSourceRow(&source);
        for (const Posting& p : kPostings)
            ASSERT_GE(outline.InsertArticle(MakePosting(p), 1), 0) << p.id;
        first = Dump(outline);
    }
    CNewsOutline outline;
    outline.AddSourceRow(&source);
    EXPECT_EQ(Dump(outline), first);
}

TEST(NewsOutline, ASourceRowCountsItsUnreadArticlesOnceWhenShownAgain)
{
    CNNTPNewsSource source;
    source.SetName("Test");
    source.SetLocation("news.test");
    source.SetGroup("alt.test");
    source.AddArticle(MakeArticle("<a@x>", "One"));
    source.AddArticle(MakeArticle("<b@x>", "Two"));
    source.GetArticle(0)->m_bRead = 1;
    source.m_nUnread = 1;  // as stored in the monitor file
    {
        CNewsOutline outline;
        outline.AddSourceRow(&source);
        EXPECT_EQ(source.m_nUnread, 1);
        EXPECT_EQ(outline.Rows().GetCount(), 3);
    }
    // The preference that hides read articles.
    class CHideRead : public INewsOutlineHost {
    public:
        BOOL DisplaysReadArticles() override { return FALSE; }
    } host;
    CNewsOutline outline(&host);
    outline.AddSourceRow(&source);
    EXPECT_EQ(outline.Rows().GetCount(), 2);
    EXPECT_EQ(source.m_nUnread, 1);
}

// Two groups in one outline, their articles arriving in turns: each article
// counts in its own source and group only, and its row shows the subject,
// the author's name and the date, whichever source lies above or below.
TEST(NewsOutline, ArticlesOfTwoSourcesCountInTheirOwn)
{
    CNNTPNewsSource first;
    CNNTPNewsSource second;
    for (auto [pSource, pszGroup] : {std::pair{&first, "alt.test"}, std::pair{&second, "alt.other"}}) {
        pSource->SetName(pszGroup);
        pSource->SetLocation("news.test");
        pSource->SetGroup(pszGroup);
    }
    CNewsOutline outline;
    outline.AddSourceRow(&first);
    outline.AddSourceRow(&second);
    const auto add = [&](const char* pszGroup, const std::string& id, const std::string& subject,
                         const std::string& refs = "") {
        CNNTPMsgHeader* p = MakeArticle(id, subject, refs, "Bo Brook <bo@example.com>");
        p->m_strNewsgroup = pszGroup;
        EXPECT_GE(outline.InsertArticle(p, 1), 0) << id;
    };
    add("alt.other", "<o1@x>", "Boats");
    add("alt.test", "<t1@x>", "Weather");
    add("alt.other", "<o2@x>", "Re: Boats", "<o1@x>");
    add("alt.test", "<t2@x>", "Re: Weather", "<t1@x>");
    add("alt.test", "<t3@x>", "Trains");
    add("alt.other", "<o3@x>", "Re: Re: Boats", "<o1@x> <o2@x>");
    add("alt.test", "<t4@x>", "Re: Trains", "<t3@x>");
    add("alt.other", "<o4@x>", "Kites");
    EXPECT_EQ(Dump(outline), (std::vector<std::string>{
                                 "0 source {4}",
                                 "1 Re: Weather {2/2}",
                                 "2 Weather",
                                 "3 Re: Weather",
                                 "1 Re: Trains {2/2}",
                                 "2 Trains",
                                 "3 Re: Trains",
                                 "0 source {4}",
                                 "1 Re: Boats {3/3}",
                                 "2 Boats",
                                 "3 Re: Boats",
                                 "4 Re: Re: Boats",
                                 "1 Kites",
                             }));
    for (int nRow : {2, 6, 11, 12}) {
        EXPECT_STREQ(outline.Rows().GetText(nRow, 1), "Bo Brook") << nRow;
        EXPECT_STREQ(outline.Rows().GetText(nRow, 2), "15 Dec 2026") << nRow;
        EXPECT_STREQ(outline.Rows().GetText(nRow, 3), "") << nRow;
    }
    outline.SetReadState(11, 1);
    outline.SetReadState(3, 1);
    EXPECT_EQ(first.m_nUnread, 3);
    EXPECT_EQ(second.m_nUnread, 3);
}

TEST(NewsOutline, ReadArticlesLeaveTheRowsBeforeTheirHeadersGo)
{
    CNewsDoc doc;
    auto* pSource = new CNNTPNewsSource;
    pSource->SetName("Test");
    pSource->SetLocation("news.test");
    pSource->SetGroup("alt.test");
    doc.m_sources.Add(pSource);
    pSource->AddArticle(MakeArticle("<a@x>", "Weather"));
    pSource->AddArticle(MakeArticle("<b@x>", "Re: Weather"));
    pSource->AddArticle(MakeArticle("<c@x>", "Lone"));
    pSource->AddArticle(MakeArticle("<d@x>", "Reply to lone", "<c@x>"));
    pSource->FindArticle("<a@x>")->m_bRead = 1;
    pSource->FindArticle("<c@x>")->m_bRead = 1;
    CNewsOutline outline;
    outline.AddSourceRow(pSource);
    EXPECT_EQ(doc.RemoveReadArticles(&outline), 2);
    EXPECT_EQ(Dump(outline),
              (std::vector<std::string>{"0 source {2}", "1 Re: Weather {1/1}", "2 Re: Weather", "1 Reply to lone"}));
    EXPECT_EQ(pSource->GetArticleCount(), 2);
    EXPECT_EQ(doc.RemoveReadArticles(&outline), 0);
}

// Room made for the articles to come, fewer or more of them than come,
// changes nothing of the threading, and every article is still found.
TEST(NewsOutline, ExpectingArticlesChangesNoRow)
{
    const auto build = [](int nExpected, std::vector<CNNTPMsgHeader*>& articles) {
        auto source = std::make_unique<CNNTPNewsSource>();
        source->SetName("Test");
        source->SetLocation("news.test");
        source->SetGroup("alt.test");
        auto outline = std::make_unique<CNewsOutline>();
        outline->AddSourceRow(source.get());
        std::mt19937 rng(5);
        articles.clear();
        for (int i = 0; i < 600; ++i) {
            if (i == 100)
                outline->ExpectArticles(source.get(), nExpected);
            const int nParent = i > 0 && rng() % 3 ? int(rng() % unsigned(i)) : -1;
            const std::string refs = nParent < 0 ? "" : "<" + std::to_string(nParent) + "@t>";
            articles.push_back(
                MakeArticle("<" + std::to_string(i) + "@t>", "Topic " + std::to_string(rng() % 40), refs));
            EXPECT_GE(outline->InsertArticle(articles.back(), 1), 0);
        }
        std::vector<std::string> rows = Dump(*outline);
        for (CNNTPMsgHeader* p : articles) {
            const int nRow = outline->FindItem(p);
            EXPECT_EQ(outline->FindArticleRow(p), nRow);
            EXPECT_EQ(outline->GetRowObject(nRow), p);
        }
        outline.reset();
        return rows;
    };
    std::vector<CNNTPMsgHeader*> articles;
    const std::vector<std::string> plain = build(0, articles);
    for (const int nExpected : {50, 500, 5000})
        EXPECT_EQ(build(nExpected, articles), plain) << nExpected;
}

// An index against a plain list of its records: many keys (the table grows,
// and slots free up between others), long runs of one key, records leaving
// from the front, the middle and the end of their key's run.
TEST(NewsOutlineIndex, FindsTheLastAddedOfEachKeyThroughAddsAndRemovals)
{
    CNodeIndex index(MessageIdOf, 1);
    std::vector<std::unique_ptr<CNNTPMsgHeader>> headers;
    std::vector<std::unique_ptr<CNodeStuff>> nodes;
    std::vector<CNodeStuff*> held;  // in the order they were added
    std::mt19937 rng(11);
    auto key = [&](int n) { return n % 3 == 0 ? std::string("<same@x>") : "<" + std::to_string(n % 400) + "@x>"; };
    for (int step = 0; step < 4000; ++step) {
        if (held.empty() || rng() % 5 < 3) {
            headers.push_back(std::make_unique<CNNTPMsgHeader>());
            headers.back()->m_strMessageId = key(int(rng() % 1000)).c_str();
            nodes.push_back(std::make_unique<CNodeStuff>(headers.back().get()));
            index.Add(nodes.back().get());
            held.push_back(nodes.back().get());
        } else {
            const size_t i = rng() % held.size();
            ASSERT_TRUE(index.Remove(held[i]));
            ASSERT_FALSE(index.Remove(held[i]));
            held.erase(held.begin() + std::ptrdiff_t(i));
        }
        ASSERT_EQ(index.GetSize(), int(held.size()));
        // Room made for more keys at once, with chains and freed slots about.
        if (step == 1000)
            index.Reserve(3000);
        if (step % 50 == 0) {
            for (int n = 0; n < 400; ++n) {
                const std::string k = key(n);
                CNodeStuff* pLast = nullptr;
                for (CNodeStuff* p : held)
                    if (MessageIdOf(p) == k)
                        pLast = p;
                ASSERT_EQ(index.FindKey(k.c_str()), pLast) << k;
            }
        }
    }
    // A record whose article changed its id since still leaves the index.
    CNNTPMsgHeader moved;
    moved.m_strMessageId = "<moved@x>";
    CNodeStuff node(&moved);
    index.Add(&node);
    moved.m_strMessageId = "<elsewhere@x>";
    EXPECT_TRUE(index.Remove(&node));
    EXPECT_EQ(index.GetSize(), int(held.size()));
}
