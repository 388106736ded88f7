#include "common/sharedstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view View(const CSharedString& s) { return {s.GetText(), size_t(s.GetLength())}; }

// Every test starts from the program's settings and leaves them so.
class SharedStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nOldStep = SetStringGrowthStep(64);
        m_bOldVerify = SetStringFindVerify(1);
    }
    void TearDown() override
    {
        SetStringGrowthStep(m_nOldStep);
        SetStringFindVerify(m_bOldVerify);
    }

private:
    UINT m_nOldStep = 0;
    BOOL m_bOldVerify = 0;
};

TEST_F(SharedStringTest, RoundCapacity)
{
    struct Case {
        UINT step;
        size_t n;
        DWORD capacity;
    };
    const Case cases[] = {
        {64, 0, 63},
        {64, 1, 63},
        {64, 63, 63},
        {64, 64, 127},
        {64, 127, 127},
        {64, 128, 191},
        {64, 191, 191},
        {64, 192, 255},
        {64, 300, 319},
        // The browser's step.
        {256, 0, 63},
        {256, 63, 63},
        {256, 64, 319},
        {256, 319, 319},
        {256, 320, 575},
        // A step of 1 wraps below the initial capacity and lands on n itself.
        {1, 0, 0},
        {1, 10, 10},
        {1, 63, 63},
        {1, 64, 64},
        // A step that does not divide 2^32 still never gives less than n.
        {3, 0, 2},
        {3, 1, 2},
        {3, 2, 2},
        {3, 3, 5},
        {3, 66, 66},
    };
    for (const Case& c : cases) {
        SetStringGrowthStep(c.step);
        EXPECT_EQ(CSharedStringData::RoundCapacity(c.n), c.capacity) << "step " << c.step << " n " << c.n;
    }
}

TEST_F(SharedStringTest, GrowthStepZeroIsOne)
{
    EXPECT_EQ(SetStringGrowthStep(0), 64u);
    EXPECT_EQ(SetStringGrowthStep(64), 1u);
    EXPECT_EQ(SetStringFindVerify(0), 1);
    EXPECT_EQ(SetStringFindVerify(1), 0);
}

TEST_F(SharedStringTest, Construction)
{
    CSharedString empty;
    EXPECT_EQ(View(empty), "");
    EXPECT_EQ(empty.GetData()->m_nCapacity, 63u);
    EXPECT_EQ(empty.GetData()->m_nRefs, 1);
    EXPECT_EQ(empty.GetData()->m_dwFlags, 0u);
    EXPECT_EQ(empty.GetText()[0], '\0');

    CSharedString null(static_cast<const char*>(nullptr));
    EXPECT_EQ(View(null), "");
    EXPECT_EQ(null.GetData()->m_nCapacity, 63u);

    std::string longText(300, 'x');
    CSharedString text(longText.c_str());
    EXPECT_EQ(View(text), longText);
    EXPECT_EQ(text.GetData()->m_nCapacity, 319u);

    struct Case {
        const char* text;
        size_t pos;
        size_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 0, CSharedString::npos, "abcdef"},
        {"abcdef", 2, 3, "cde"},
        {"abcdef", 4, 10, "ef"},
        {"abcdef", 6, 1, ""},
        {"abcdef", 99, 1, ""},  // position clamped to the length
        {"abcdef", 1, 0, ""},
        {nullptr, 0, 5, ""},
    };
    for (const Case& c : cases) {
        CSharedString s(c.text, c.pos, c.count);
        EXPECT_EQ(View(s), c.expected) << (c.text ? c.text : "NULL") << " " << c.pos << " " << c.count;
        EXPECT_EQ(s.GetText()[s.GetLength()], '\0');
    }

    CSharedStringData joined("abc", 3, "de", 2, 100);
    EXPECT_EQ(std::string_view(joined.m_pchData), "abcde");
    EXPECT_EQ(joined.m_nLength, 5u);
    EXPECT_EQ(joined.m_nCapacity, 127u);  // room for 105
    EXPECT_EQ(joined.m_nRefs, 1);

    CSharedStringData filled('z', 70);
    EXPECT_EQ(std::string_view(filled.m_pchData), std::string(70, 'z'));
    EXPECT_EQ(filled.m_nCapacity, 127u);
}

// Each changing operation made through a copy leaves the original alone and
// gives the original its record back to itself.
TEST_F(SharedStringTest, CopyOnWrite)
{
    struct Case {
        const char* name;
        std::function<void(CSharedString&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"AppendText", [](CSharedString& s) { s.AppendText("!"); }, "Hello!"},
        {"Append text range", [](CSharedString& s) { s.Append("xyz", 1, 1); }, "Helloy"},
        {"Append string", [](CSharedString& s) { s.Append(CSharedString("ab")); }, "Helloab"},
        {"Append itself", [](CSharedString& s) { s.Append(s); }, "HelloHello"},
        {"Resize longer", [](CSharedString& s) { s.Resize(7); }, "Hello  "},
        {"Resize shorter", [](CSharedString& s) { s.Resize(2); }, "He"},
        {"Delete", [](CSharedString& s) { s.Delete(1, 3); }, "Ho"},
        {"MakeUpper", [](CSharedString& s) { s.MakeUpper(); }, "HELLO"},
        {"MakeLower", [](CSharedString& s) { s.MakeLower(); }, "hello"},
        {"Unshare", [](CSharedString& s) { s.Unshare(); }, "Hello"},
        {"Assign part", [](CSharedString& s) { s.Assign(s, 1, 2); }, "el"},
    };
    for (const Case& c : cases) {
        CSharedString original("Hello");
        CSharedString copy(original);
        ASSERT_EQ(copy.GetData(), original.GetData());
        EXPECT_EQ(original.GetData()->m_nRefs, 2);
        c.change(copy);
        EXPECT_EQ(View(copy), c.expected) << c.name;
        EXPECT_EQ(View(original), "Hello") << c.name;
        EXPECT_NE(copy.GetData(), original.GetData()) << c.name;
        EXPECT_EQ(original.GetData()->m_nRefs, 1) << c.name;
        EXPECT_EQ(copy.GetData()->m_nRefs, 1) << c.name;
    }
}

TEST_F(SharedStringTest, AssignSharesWholeString)
{
    CSharedString a("whole text");
    CSharedString b("old");
    b.Assign(a);
    EXPECT_EQ(b.GetData(), a.GetData());
    EXPECT_EQ(a.GetData()->m_nRefs, 2);
    b.Assign(a, 0, 1000);  // a count beyond the length still shares
    EXPECT_EQ(b.GetData(), a.GetData());
    EXPECT_EQ(a.GetData()->m_nRefs, 2);
    b.Assign(b);  // itself: nothing changes
    EXPECT_EQ(a.GetData()->m_nRefs, 2);

    CSharedString c;
    c = a;
    EXPECT_EQ(a.GetData()->m_nRefs, 3);
    c.AppendText("!");
    EXPECT_EQ(View(c), "whole text!");
    EXPECT_EQ(View(a), "whole text");
    EXPECT_EQ(a.GetData()->m_nRefs, 2);

    struct Case {
        size_t pos;
        size_t count;
        const char* expected;
    };
    const Case cases[] = {
        {0, 5, "whole"}, {6, CSharedString::npos, "text"}, {6, 2, "te"}, {10, 5, ""}, {50, 5, ""},
    };
    for (const Case& k : cases) {
        CSharedString d("x");
        d.Assign(a, k.pos, k.count);
        EXPECT_EQ(View(d), k.expected) << k.pos << " " << k.count;
        EXPECT_NE(d.GetData(), a.GetData());
        EXPECT_EQ(d.GetData()->m_nRefs, 1);
    }
    EXPECT_EQ(a.GetData()->m_nRefs, 2);
}

// The count is 16 bits: the 65536th holder gets a copy instead of wrapping
// the count to 0 (which would free the record under the other holders).
TEST_F(SharedStringTest, ReferenceCountSaturates)
{
    CSharedString original("shared");
    auto holders = std::make_unique<std::vector<CSharedString>>();
    holders->reserve(0xFFFF);
    for (int i = 1; i < 0xFFFF; ++i)
        holders->push_back(original);
    EXPECT_EQ(original.GetData()->m_nRefs, 0xFFFF);

    CSharedString copied(original);
    EXPECT_NE(copied.GetData(), original.GetData());
    EXPECT_EQ(View(copied), "shared");
    CSharedString assigned;
    assigned.Assign(original);
    EXPECT_NE(assigned.GetData(), original.GetData());
    EXPECT_EQ(View(assigned), "shared");
    EXPECT_EQ(original.GetData()->m_nRefs, 0xFFFF);

    holders.reset();
    EXPECT_EQ(original.GetData()->m_nRefs, 1);
    EXPECT_EQ(View(original), "shared");
}

// Capacity and buffer after a change: grow, keep within the slack, or move
// to a smaller buffer when more than the slack would be free.
TEST_F(SharedStringTest, CapacityAndSlack)
{
    struct Case {
        const char* name;
        size_t length;
        std::function<void(CSharedString&)> change;
        size_t newLength;
        DWORD capacity;
        bool sameBuffer;
    };
    const Case cases[] = {
        {"append to full 63", 63, [](CSharedString& s) { s.AppendText("y"); }, 64, 127, false},
        {"append within room", 64, [](CSharedString& s) { s.AppendText("y"); }, 65, 127, true},
        {"cut 300 to 10", 300, [](CSharedString& s) { s.Resize(10); }, 10, 63, false},
        {"cut 300 to 260", 300, [](CSharedString& s) { s.Resize(260); }, 260, 319, true},
        {"cut 300 to 256", 300, [](CSharedString& s) { s.Resize(256); }, 256, 319, true},
        {"cut 300 to 255 (64 free)", 300, [](CSharedString& s) { s.Resize(255); }, 255, 255, false},
        {"delete 300 to 200", 300, [](CSharedString& s) { s.Delete(0, 100); }, 200, 255, false},
        {"pad 10 to 200", 10, [](CSharedString& s) { s.Resize(200); }, 200, 255, false},
    };
    for (const Case& c : cases) {
        CSharedString s(std::string(c.length, 'x').c_str());
        const char* before = s.GetText();
        c.change(s);
        EXPECT_EQ(size_t(s.GetLength()), c.newLength) << c.name;
        EXPECT_EQ(s.GetData()->m_nCapacity, c.capacity) << c.name;
        EXPECT_EQ(s.GetText() == before, c.sameBuffer) << c.name;
        EXPECT_EQ(s.GetText()[s.GetLength()], '\0') << c.name;
    }
}

TEST_F(SharedStringTest, ReplaceMovesTail)
{
    struct Case {
        const char* text;
        size_t pos;
        size_t count;
        const char* source;
        size_t n;
        const char* expected;
    };
    const std::string big(200, 'b');
    const Case cases[] = {
        {"abcdef", 2, 2, "XY", 2, "abXYef"},         {"abcdef", 2, 2, "X", 1, "abXef"},
        {"abcdef", 2, 0, "XYZ", 3, "abXYZcdef"},     {"abcdef", 0, 6, "", 0, ""},
        {"abcdef", 6, 0, "gh", 2, "abcdefgh"},       {"abcdef", 1, 1, nullptr, 3, "a   cdef"},
        {"abcdef", 3, 0, big.c_str(), 200, nullptr},  // grows with a tail to move
    };
    for (const Case& c : cases) {
        CSharedStringData d(c.text, std::strlen(c.text), nullptr, 0, 0);
        d.Replace(c.pos, c.count, c.source, c.n);
        std::string expected = c.expected ? c.expected : "abc" + big + "def";
        EXPECT_EQ(std::string_view(d.m_pchData, d.m_nLength), expected);
        EXPECT_EQ(d.m_pchData[d.m_nLength], '\0');
        EXPECT_GE(d.m_nCapacity, d.m_nLength);
    }

    // A shrink to a new buffer keeps head and tail.
    std::string text = std::string(150, 'h') + std::string(150, 't');
    CSharedStringData d(text.c_str(), text.size(), nullptr, 0, 0);
    d.Replace(100, 100, "MID", 3);
    EXPECT_EQ(d.m_nCapacity, 255u);
    EXPECT_EQ(std::string_view(d.m_pchData, d.m_nLength), std::string(100, 'h') + "MID" + std::string(100, 't'));
}

// A source inside the string's own buffer survives the buffer being
// replaced or the tail being moved over it.
TEST_F(SharedStringTest, SourceInsideOwnBuffer)
{
    std::string full(63, 'q');
    CSharedString s(full.c_str());
    s.Append(s);  // capacity 63 is full: the buffer grows
    EXPECT_EQ(View(s), full + full);

    CSharedString t("0123456789");
    t.Append(t.GetText(), 2, 3);
    EXPECT_EQ(View(t), "0123456789234");

    std::string text = std::string(150, 'a') + std::string(150, 'b');
    CSharedStringData d(text.c_str(), text.size(), nullptr, 0, 0);
    d.Replace(0, 250, d.m_pchData + 200, 100);  // shrinks into a new buffer
    EXPECT_EQ(std::string_view(d.m_pchData, d.m_nLength), std::string(150, 'b'));

    CSharedStringData e("abcdef", 6, nullptr, 0, 0);
    e.Replace(0, 0, e.m_pchData + 2, 3);  // the tail moves over the source
    EXPECT_EQ(std::string_view(e.m_pchData, e.m_nLength), "cdeabcdef");
}

TEST_F(SharedStringTest, AppendAndDelete)
{
    CSharedString s("abc");
    s.AppendText(nullptr);
    s.Append(nullptr, 0, 5);
    s.AppendText("");
    EXPECT_EQ(View(s), "abc");
    s.Append("0123", 1, 2);
    s.Append("0123", 9, 2);  // position past the end appends nothing
    s.Append(CSharedString("wxyz"), 2, CSharedString::npos);
    s.Append(CSharedString("wxyz"), 7, 1);
    EXPECT_EQ(View(s), "abc12yz");

    struct Case {
        size_t pos;
        size_t count;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, "cdef"},   {2, 2, "abef"},         {4, 99, "abcd"}, {0, CSharedString::npos, ""},
        {6, 1, "abcdef"},                          // at the end: nothing to remove
        {7, 1, "abcdef"}, {1000000, 5, "abcdef"},  // past the end: nothing, no overrun
        {3, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        CSharedString d("abcdef");
        d.Delete(c.pos, c.count);
        EXPECT_EQ(View(d), c.expected) << c.pos << " " << c.count;
        EXPECT_EQ(d.GetText()[d.GetLength()], '\0');
    }
}

TEST_F(SharedStringTest, CaseConversion)
{
    CSharedString s("Mixed Case 123 \xC9\xE9\xFF");
    EXPECT_STREQ(s.MakeUpper(), "MIXED CASE 123 \xC9\xE9\xFF");
    EXPECT_STREQ(s.MakeLower(), "mixed case 123 \xC9\xE9\xFF");
    EXPECT_EQ(s.GetLength(), 18);
}

TEST_F(SharedStringTest, FindCases)
{
    struct Case {
        const char* text;
        const char* pattern;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"hello world", "world", 0, 6},
        {"hello world", "o", 5, 7},
        {"hello world", "hello", 1, -1},
        {"hello world", "World", 0, -1},  // case counts
        {"hello world", "d", 10, 10},
        {"hello world", "ld", 10, -1},  // fewer characters left than searched for
        {"hello world", "", 0, 0},
        {"hello world", "", 5, 0},  // an empty text is found at 0 whatever the start
        {"hello world", "", 11, 0},
        {"hello world", "", 12, -1},  // start beyond the end
        {"hello world", "h", 12, -1},
        {"hello world", "h", -1, -1},
        {"", "", 0, 0},
        {"", "a", 0, -1},
        {"abc", "abcd", 0, -1},
        {"aaaaab", "aab", 0, 3},
        {"\xE9t\xE9 \xFF\x80", "\xFF\x80", 0, 4},
        // "@b" and "AB" have one hash (64*32+98 = 65*32+66): the characters decide.
        {"x@b@bAB", "AB", 0, 5},
        {"@b", "AB", 0, -1},
    };
    for (BOOL verify : {0, 1}) {
        SetStringFindVerify(verify);
        for (const Case& c : cases) {
            EXPECT_EQ(CSharedString(c.text).Find(CSharedString(c.pattern), c.start), c.expected)
                << "'" << c.text << "' '" << c.pattern << "' " << c.start << " verify " << verify;
        }
    }
}

std::string RandomBytes(std::mt19937& rng, size_t length, const std::string& alphabet)
{
    std::string s(length, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

// Find agrees with std::string_view::find on random byte strings, high bytes
// included. Small alphabets give many partial and real matches.
TEST_F(SharedStringTest, FindMatchesStringView)
{
    std::string wide;
    for (int b = 1; b < 256; ++b)
        wide.push_back(char(b));
    const std::string alphabets[] = {"ab", "\x80\xFF", "a\xE9\x80", "@bAB", wide};

    std::mt19937 rng(20261214);
    int matches = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        std::string text = RandomBytes(rng, rng() % 120, alphabet);
        std::string pattern;
        if (round % 3 == 0 && !text.empty()) {
            size_t pos = rng() % text.size();
            pattern = text.substr(pos, 1 + rng() % 12);
        } else {
            pattern = RandomBytes(rng, 1 + rng() % 6, alphabet);
        }
        int start = int(rng() % (text.size() + 3));
        SetStringFindVerify(BOOL(round & 1));

        size_t want = std::string_view(text).find(pattern, size_t(start));
        int expected = want == std::string_view::npos ? -1 : int(want);
        matches += expected >= 0;
        ASSERT_EQ(CSharedString(text.c_str()).Find(CSharedString(pattern.c_str()), start), expected)
            << "round " << round << " start " << start;
    }
    EXPECT_GT(matches, 1000);

    // A long text of every byte value, searched for pieces of itself.
    std::string text = RandomBytes(rng, 20000, wide);
    CSharedString haystack(text.c_str());
    for (int round = 0; round < 200; ++round) {
        size_t pos = rng() % text.size();
        std::string pattern = text.substr(pos, 1 + rng() % 64);
        int start = int(rng() % text.size());
        size_t want = std::string_view(text).find(pattern, size_t(start));
        ASSERT_EQ(haystack.Find(CSharedString(pattern.c_str()), start), want == std::string_view::npos ? -1 : int(want))
            << "round " << round;
    }
}

TEST_F(SharedStringTest, FindCharAndFindLastOf)
{
    CSharedString path("/dir/sub/file.txt");
    EXPECT_EQ(path.FindChar('/'), 0);
    EXPECT_EQ(path.FindChar('.'), 13);
    EXPECT_EQ(path.FindChar('?'), -1);
    EXPECT_EQ(path.FindChar('\0'), -1);  // the terminator is not in the text
    EXPECT_EQ(CSharedString("\x80\xFF").FindChar('\xFF'), 1);

    struct Case {
        const char* text;
        const char* set;
        int pos;
        int expected;
    };
    const Case cases[] = {
        {"/dir/sub/file.txt", "/", 17, 8},  // pos at the length: from the last character down
        {"/dir/sub/file.txt", "/", 99, 8},
        {"/dir/sub/file.txt", "/", 8, 8},
        {"/dir/sub/file.txt", "/", 7, 4},
        {"/dir/sub/file.txt", "/.", 17, 13},
        {"/dir/sub/file.txt", "t", 16, 16},
        {"/dir/sub/file.txt", "/", 0, 0},
        {"/dir/sub/file.txt", "?#", 17, -1},
        {"/dir/sub/file.txt", "", 17, -1},
        {"/dir/sub/file.txt", nullptr, 17, -1},
        {"/dir/sub/file.txt", "/", -1, -1},
        {"", "/", 0, -1},
        {"a\xE9"
         "b",
         "\xE9", 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSharedString(c.text).FindLastOf(c.set, c.pos), c.expected)
            << c.text << " " << (c.set ? c.set : "NULL") << " " << c.pos;
    }
}

TEST_F(SharedStringTest, Trim)
{
    struct Case {
        const char* text;
        int mode;
        char c;
        int start;
        int length;
    };
    const Case cases[] = {
        {"   ", 2, ' ', -1, 0}, {"   ", 0, ' ', -1, 0},     {"   ", 1, ' ', 0, 0},      {"", 2, ' ', -1, 0},
        {"", 1, ' ', 0, 0},     {"  ab c  ", 0, ' ', 2, 6}, {"  ab c  ", 1, ' ', 0, 6}, {"  ab c  ", 2, ' ', 2, 4},
        {"ab", 2, ' ', 0, 2},   {"//a//", 2, '/', 2, 1},    {"x", 2, 'x', -1, 0},
    };
    for (const Case& c : cases) {
        CSharedString s(c.text);
        CSharedSubString sub = s.Trim(c.mode, c.c);
        EXPECT_EQ(sub.m_nStart, c.start) << "'" << c.text << "' mode " << c.mode;
        EXPECT_EQ(sub.m_nLength, c.length) << "'" << c.text << "' mode " << c.mode;
        EXPECT_EQ(sub.m_string.GetData(), s.GetData());
    }
}

TEST_F(SharedStringTest, CStringHelpers)
{
    struct Skip {
        const char* text;
        int skipped;
    };
    const Skip skips[] = {
        {"abc", 0}, {"  abc", 2}, {"\t\r\n\v\f x", 6}, {"   ", 3}, {"", 0}, {"\xA0x", 0}, {"\x85x", 0},
    };
    for (const Skip& s : skips) {
        const char* p = s.text;
        SkipWhiteSpace(&p);
        EXPECT_EQ(p - s.text, s.skipped) << s.text;
    }
    char writable[] = " \tw";
    char* w = writable;
    SkipWhiteSpace(&w);
    EXPECT_EQ(w, writable + 2);
    const char* null = nullptr;
    SkipWhiteSpace(&null);
    EXPECT_EQ(null, nullptr);

    EXPECT_EQ(CountChar("{\\rtf{a}{b}}", '{'), 3);
    EXPECT_EQ(CountChar("{\\rtf{a}{b}}", '}'), 3);
    EXPECT_EQ(CountChar("abc", 'x'), 0);
    EXPECT_EQ(CountChar("abc", '\0'), 0);
    EXPECT_EQ(CountChar(nullptr, 'a'), 0);
    EXPECT_EQ(CountChar("\xE9\xE9", '\xE9'), 2);

    CScopedCharBuffer line(6);
    std::memcpy(line.Get(), "LINE\r\n", 6);
    EXPECT_EQ(std::string_view(line.Get(), 6), "LINE\r\n");
}

TEST_F(SharedStringTest, BrowserGrowthStep)
{
    SetStringGrowthStep(256);
    CSharedString s;
    EXPECT_EQ(s.GetData()->m_nCapacity, 63u);
    s.AppendText(std::string(64, 'p').c_str());
    EXPECT_EQ(s.GetData()->m_nCapacity, 319u);
    s.AppendText(std::string(256, 'p').c_str());
    EXPECT_EQ(s.GetData()->m_nCapacity, 319u + 256u);
    EXPECT_EQ(s.GetLength(), 320);
}

// The search's operator bytes, kept apart so a literal after one is not read
// as part of its hexadecimal escape.
const std::string kEol = "\xA4", kAny = "\xAE", kClass = "\xDB", kStart = "\xDE", kStar = "\xAA", kPlus = "\xAB",
                  kOpt = "\xBF";

// A class operator with its 16-byte bit set over the given characters.
std::string CharClass(std::string_view chars)
{
    std::string set(16, '\0');
    for (char c : chars)
        set[(BYTE(c) / 8) % 16] = char(BYTE(set[(BYTE(c) / 8) % 16]) | (1 << (BYTE(c) % 8)));
    return kClass + set;
}

TEST_F(SharedStringTest, TextSearchOperators)
{
    struct Case {
        std::string text, pattern;
        int pos, length;
    };
    const std::string digits = CharClass("0123456789");
    const Case cases[] = {
        // The mail replies: anywhere in the text, case-sensitive.
        {"+OK 2 320", "+OK", 0, 3},
        {"banner +OK ready", "+OK", 7, 3},
        {"-ERR no +OK", "+OK", 8, 3},
        {"+ok", "+OK", -1, 0},
        {"+OK 2 320", " ", 3, 1},
        // Any character but a line feed.
        {"xxabc", "a" + kAny + "c", 2, 3},
        {"a\nc", "a" + kAny + "c", -1, 0},
        // End of line: before a line feed or at the end, taking nothing.
        {"abc\nd", "c" + kEol, 2, 1},
        {"abcd", "c" + kEol, -1, 0},
        {"abcd", "d" + kEol, 3, 1},
        // Start of text: only at the first position.
        {"ab", kStart + "b", -1, 0},
        {"ab", kStart + "a", 0, 1},
        // Repeats take all they can and give back what the rest needs.
        {"abcbc", "a" + kStar + kAny + "c", 0, 5},
        {"ab", "a" + kStar + "x" + "b", 0, 2},
        {"ab", "a" + kPlus + "x" + "b", -1, 0},
        {"axxb", "a" + kPlus + "x" + "b", 0, 4},
        {"color", "colo" + kOpt + "ur", 0, 5},
        {"colour", "colo" + kOpt + "ur", 0, 6},
        {"aaa", kPlus + "a", 0, 3},
        {"xaaay", "a" + kStar + "a", 1, 3},
        // Classes: a bit set over 0..127; higher codes wrap onto it.
        {"+OK 12 345", "+OK " + kPlus + digits, 0, 6},
        {"+OK x", "+OK " + digits, -1, 0},
        {"\xC8", CharClass("H"), 0, 1},
        // A repeat with nothing after it stands for itself.
        {"a\xAA", "a" + kStar, 0, 2},
        // A repeated end of line is there once or not.
        {"abc", "c" + kStar + kEol, 2, 1},
        // An empty pattern matches at once; an empty text only an end of
        // line, alone or after the start of the text.
        {"abc", "", 0, 0},
        {"", kEol, 0, 0},
        {"", kStart, 0, 0},
        {"", kStart + kEol, 0, 0},
        {"", kStart + "a", -1, 0},
        {"", kStar + "a", -1, 0},
        {"", "", -1, 0},
        {"", "a", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " / " + testing::PrintToString(c.pattern));
        CSharedString text(c.text.c_str());
        int length = -1;
        EXPECT_EQ(text.Index(c.pattern.data(), c.pattern.size(), length), c.pos);
        if (c.pos >= 0) {
            EXPECT_EQ(length, c.length);
        }
        // The plain form reads the pattern to its first zero byte.
        if (c.pattern.find('\0') == std::string::npos) {
            EXPECT_EQ(bool(text.Contains(c.pattern.c_str())), c.pos >= 0);
        }
    }
}

TEST_F(SharedStringTest, TextSearchRepeatsStayLinearOnLongTexts)
{
    // Four repeats of the same item over a long run that never ends in the
    // wanted byte: a search that tried every split would never finish.
    const std::string run(20000, 'a');
    CSharedString text(run.c_str());
    const std::string pattern = kStar + "a" + kStar + "a" + kStar + "a" + kStar + "a" + "b";
    int length = 0;
    EXPECT_EQ(text.Index(pattern.c_str(), length), -1);
    CSharedString ended((run + "b").c_str());
    EXPECT_EQ(ended.Index(pattern.c_str(), length), 0);
    EXPECT_EQ(length, 20001);
}

}  // namespace
