#include "telnet/telnetline.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kFore = 0xC0C0C0;
constexpr COLORREF kBack = 0x000000;

class CRecordingHost : public ITelnetTerminalHost {
public:
    std::string answers;
    int beeps = 0;
    std::vector<std::string> scrolls;
    void Beep() override { ++beeps; }
    void SendAnswer(const char* pData, int nLength) override { answers.append(pData, size_t(nLength)); }
    void ScrollRows(int nTop, int nBottom, int nLines) override
    {
        scrolls.push_back(std::to_string(nTop) + ".." + std::to_string(nBottom) + (nLines > 0 ? " up" : " down"));
    }
    void ScrolledIntoHistory(int) override { scrolls.push_back("history"); }
};

void Feed(CTelnetTerminal& t, const std::string& bytes)
{
    for (char c : bytes)
        t.ProcessByte(&c);
}

std::string Row(const CTelnetTerminal& t, int nRow)
{
    return std::string(t.ScreenLine(nRow).m_chars, CTelnetTerminal::kDefaultColumns);
}

// The row's text without its trailing spaces.
std::string Text(const CTelnetTerminal& t, int nRow)
{
    std::string s = Row(t, nRow);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

struct ScreenCase {
    const char* name;
    std::string input;
    int row, column;
    std::map<int, std::string> rows;  // rows whose text is checked
};

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

// Numbered lines 1..24 on the screen, the cursor left at the last one.
std::string Numbered()
{
    std::string s;
    for (int i = 1; i <= 24; ++i)
        s += "L" + std::to_string(i) + (i < 24 ? "\r\n" : "");
    return s;
}

TEST(TelnetTerminal, ScreenEdgeCases)
{
    const std::string esc = "\x1b";
    const std::vector<ScreenCase> cases = {
        {"81 characters wrap", Repeat('a', 80) + "b", 1, 1, {{0, Repeat('a', 80)}, {1, "b"}}},
        {"80 characters leave the cursor past the end", Repeat('a', 80), 0, 80, {{1, ""}}},
        {"CUP", esc + "[5;10H", 4, 9, {}},
        {"CUP home", "xy" + esc + "[H", 0, 0, {}},
        {"CUP clamped", esc + "[99;200H", 23, 79, {}},
        {"f as H", esc + "[3;4f", 2, 3, {}},
        {"ESC H alone does nothing", "ab" + esc + "H", 0, 2, {}},
        {"save and restore", esc + "[3;4H" + esc + "7" + esc + "[10;10H" + esc + "8", 2, 3, {}},
        {"CSI s and u", esc + "[3;4H" + esc + "[s" + esc + "[H" + esc + "[u", 2, 3, {}},
        {"CSI 3 s saves nothing", esc + "[3;4H" + esc + "[3s" + esc + "[H" + esc + "8", 0, 0, {}},
        {"moves clamp", esc + "[5A" + esc + "[30B" + esc + "[90C" + esc + "[3D", 23, 76, {}},
        {"ESC D is a line feed", "ab" + esc + "D", 1, 2, {}},
        {"private modes change nothing visible", "ab" + esc + "[?1h" + esc + "[?7l" + "c", 0, 3, {{0, "abc"}}},
        {"TAB from 10 keeps the cells", Repeat('x', 20) + "\r" + esc + "[10C\t", 0, 16, {{0, Repeat('x', 20)}}},
        {"TAB near the end stops at 79", Repeat('x', 75) + "\t", 0, 79, {{0, Repeat('x', 75)}}},
        {"TAB at the last stop stays", esc + "[80G" + esc + "[1;80H\t", 0, 79, {}},
        {"charset designations are consumed whole", esc + "(B" + "A" + esc + ")0" + "B", 0, 2, {{0, "AB"}}},
        {"SO and SI do not print",
         "a\x0E"
         "b\x0F"
         "c",
         0,
         3,
         {{0, "abc"}}},
        {"ESC E is CR and LF", "abc" + esc + "Ed", 1, 1, {{1, "d"}}},
        {"BS past the last column goes back from the last",
         Repeat('a', 80) + "\bX",
         0,
         79,
         {{0, Repeat('a', 78) + "Xa"}}},
        {"EL past the last column erases the last", Repeat('a', 80) + esc + "[K", 0, 80, {{0, Repeat('a', 79)}}},
        {"an 80-character line then CR LF wraps nothing",
         Repeat('a', 80) + "\r\nb",
         1,
         1,
         {{0, Repeat('a', 80)}, {1, "b"}}},
        {"DECALN fills the screen with E", "x" + esc + "#8", 0, 1, {{0, Repeat('E', 80)}, {23, Repeat('E', 80)}}},
        {"double-size lines stay single", "ab" + esc + "#3c", 0, 3, {{0, "abc"}}},
        {"CR inside a sequence acts, the sequence goes on", "abcde" + esc + "[\r3C", 0, 3, {{0, "abcde"}}},
        {"BS inside a sequence acts", "abc" + esc + "[\b" + "1C", 0, 3, {}},
        {"CAN abandons a sequence", esc + "[1\x18" + "A", 0, 1, {{0, "A"}}},
        {"ESC restarts a sequence", esc + "[12" + esc + "[2;3H", 1, 2, {}},
        {"over-long parameter dropped", esc + "[" + Repeat('7', 100) + ";5H", 0, 4, {}},
        {"huge parameter clamps", esc + "[99999999999999B" + esc + "[99999999999999999999C", 23, 79, {}},
        {"unknown final ends the sequence", esc + "[5zQ", 0, 1, {{0, "Q"}}},
        {"EL to end", "abcdef\r" + esc + "[2C" + esc + "[K", 0, 2, {{0, "ab"}}},
        {"EL to start", "abcdef\r" + esc + "[2C" + esc + "[1K", 0, 2, {{0, "   def"}}},
        {"EL whole", "abcdef" + esc + "[2K", 0, 6, {{0, ""}}},
        {"ED below", "ab\r\ncd\r\nef" + esc + "[2;2H" + esc + "[J", 1, 1, {{0, "ab"}, {1, "c"}, {2, ""}}},
        {"ED above", "ab\r\ncd\r\nef" + esc + "[2;1H" + esc + "[1J", 1, 0, {{0, ""}, {1, " d"}, {2, "ef"}}},
        {"ED all", "ab\r\ncd" + esc + "[2J", 1, 2, {{0, ""}, {1, ""}}},
        {"region scroll",
         Numbered() + esc + "[5;10r" + esc + "[10;1H\nX",
         9,
         1,
         {{3, "L4"}, {4, "L6"}, {8, "L10"}, {9, "X"}, {10, "L11"}, {23, "L24"}}},
        {"reverse index at region top",
         Numbered() + esc + "[5;10r" + esc + "[5;1H" + esc + "M",
         4,
         0,
         {{4, ""}, {5, "L5"}, {9, "L9"}, {10, "L11"}}},
        {"reverse index above the top row stays", "a" + esc + "M", 0, 1, {}},
        {"region with origin mode homes to its top", esc + "[?6h" + esc + "[5;10r", 4, 0, {}},
        {"region top past bottom is one line", esc + "[?6h" + esc + "[20;8r", 7, 0, {}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTelnetTerminal t;
        t.ResetTerminal(kFore, kBack);
        Feed(t, c.input);
        EXPECT_EQ(t.m_nRow, c.row);
        EXPECT_EQ(t.m_nColumn, c.column);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(Text(t, row), text) << "row " << row;
    }
}

TEST(TelnetTerminal, RegionScrollKeepsHistoryAndOtherLines)
{
    CRecordingHost host;
    CTelnetTerminal t(&host);
    t.ResetTerminal(kFore, kBack);
    Feed(t, Numbered() + "\x1b[5;10r\x1b[10;1H\n\n");
    EXPECT_EQ(t.m_nTop, 0);
    EXPECT_EQ(host.scrolls, (std::vector<std::string>{"4..9 up", "4..9 up"}));
    EXPECT_EQ(Text(t, 3), "L4");
    EXPECT_EQ(Text(t, 4), "L7");
    EXPECT_EQ(Text(t, 10), "L11");
}

TEST(TelnetTerminal, HistoryKeepsTheLatest126Lines)
{
    CTelnetTerminal t;
    t.ResetTerminal(kFore, kBack);
    std::string s;
    for (int i = 0; i < 224; ++i)
        s += "n" + std::to_string(i) + "\r\n";
    Feed(t, s);
    EXPECT_EQ(t.m_nTop, CTelnetTerminal::kMaxTop);
    EXPECT_EQ(t.LineCount(), 150);
    EXPECT_EQ(t.m_nRow, 23);
    // 224 lines were written and the screen's last row is empty: the 126
    // before the screen are n75..n200.
    EXPECT_EQ(std::string(t.Line(0).m_chars, 3), "n75");
    EXPECT_EQ(Text(t, 0), "n201");
    EXPECT_EQ(Text(t, 22), "n223");
    Feed(t, std::string(200, '\n'));
    EXPECT_EQ(t.m_nTop, 126);
    EXPECT_EQ(t.LineCount(), 150);
}

TEST(TelnetTerminal, RenditionColoursAndAttributes)
{
    CTelnetTerminal t;
    t.ResetTerminal(kFore, kBack);
    Feed(t, "a\x1b[31;1mb\x1b[mc\x1b[35;46md\x1b[0me\x1b[7mf\x1b[0;32;44mg");
    const CTelnetLine& line = t.ScreenLine(0);
    struct Cell {
        COLORREF fore, back;
        DWORD attr;
    };
    const Cell want[] = {
        {kFore, kBack, 0},        // a
        {0x0000FF, kBack, 1},     // b: red, bold
        {kFore, kBack, 0},        // c: ESC [ m resets
        {0xFF00FF, 0xFFFF00, 0},  // d: magenta on cyan
        {kFore, kBack, 0},        // e: ESC [ 0 m resets
        {kBack, kFore, 0},        // f: reverse
        {0x00FF00, 0xFF0000, 0},  // g
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line.m_crFore[i], want[i].fore);
        EXPECT_EQ(line.m_crBack[i], want[i].back);
        EXPECT_EQ(line.m_dwAttr[i], want[i].attr);
    }
    // Erased cells take the current colours and no attribute.
    Feed(t, "\x1b[1;41m\x1b[2K");
    EXPECT_EQ(line.m_crBack[0], 0x0000FFu);
    EXPECT_EQ(line.m_dwAttr[1], 0u);
}

TEST(TelnetTerminal, StatusReportsAndBell)
{
    CRecordingHost host;
    CTelnetTerminal t(&host);
    t.ResetTerminal(kFore, kBack);
    Feed(t, "\x1b[5;12H\x1b[6n\x1b[5n\a");
    EXPECT_EQ(host.answers, "\x1b[5;12R\x1b[0n");
    EXPECT_EQ(host.beeps, 1);
    // Past the last column the cursor reports the last column.
    host.answers.clear();
    Feed(t, "\r" + Repeat('x', 80) + "\x1b[6n");
    EXPECT_EQ(host.answers, "\x1b[5;80R");
}

// The DEC private modes a host sets and takes back, one or several in one
// sequence: application cursor keys (1) and origin mode (6); a reset ends both.
TEST(TelnetTerminal, PrivateModesSetAndReset)
{
    CTelnetTerminal t;
    t.ResetTerminal(kFore, kBack);
    const struct {
        const char* input;
        int cursorKeys, origin;
    } steps[] = {
        {"\x1b[?1h", 1, 0}, {"\x1b[?1l", 0, 0},   {"\x1b[?6;1h", 1, 1}, {"\x1b[?6l", 1, 0},
        {"\x1b[1l", 1, 0},  {"\x1b[?1;6l", 0, 0}, {"\x1b[?1h", 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.input + 1);
        Feed(t, step.input);
        EXPECT_EQ(t.m_bApplicationCursorKeys, step.cursorKeys);
        EXPECT_EQ(t.m_bOriginMode, step.origin);
    }
    t.ResetTerminal(kFore, kBack);
    EXPECT_EQ(t.m_bApplicationCursorKeys, 0);
}

// The character sets: G0 and G1 chosen by ESC ( and ESC ), shown by SI and
// SO; the line-drawing set marks its cells, the UK set has the pound sign.
TEST(TelnetTerminal, CharacterSetsAndLineDrawing)
{
    CTelnetTerminal t;
    t.ResetTerminal(kFore, kBack);
    // top's way: G1 is line drawing, SO and SI switch around it.
    Feed(t, "\x1b)0a\x0Elqk\x0F"
            "b\x1b(0x\x1b(B_\x1b(A#");
    const CTelnetLine& line = t.ScreenLine(0);
    EXPECT_EQ(std::string(line.m_chars, 8), "alqkbx_\xA3");
    const DWORD kDraw = CTelnetLine::kLineDrawing;
    const DWORD want[8] = {0, kDraw, kDraw, kDraw, 0, kDraw, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(line.m_dwAttr[i], want[i]) << i;
    // Characters outside the figures' range stay letters in the set.
    Feed(t, "\r\n\x1b(0AZ\x1b(B");
    EXPECT_EQ(t.ScreenLine(1).m_dwAttr[0], 0u);
    // A new session starts in ASCII.
    Feed(t, "\x0E");
    t.ResetTerminal(kFore, kBack);
    Feed(t, "q");
    EXPECT_EQ(t.ScreenLine(0).m_dwAttr[0], 0u);
}

// Text from the host is UTF-8; bytes that are not stand for themselves in
// the code page, and characters the code page lacks are marked.
TEST(TelnetTerminal, Utf8TextAndWhatIsNotUtf8)
{
    const struct {
        const char* name;
        std::string input;
        std::string shown;
        DWORD attr0;
    } cases[] = {
        {"code page letters", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", 0},
        {"Latin-1 byte alone", "caf\xE9!", "caf\xE9!", 0},
        {"lead byte cut short", "\xC3x", "\xC3x", 0},
        {"overlong form", "\xE0\x80\xAFz", "\xE0\x80\xAFz", 0},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", 0},
        {"box drawing becomes line drawing", "\xE2\x94\x8C\xE2\x94\x80", "lq", CTelnetLine::kLineDrawing},
        {"outside the code page", "\xCE\xA9=", "?=", 0},
        {"wide takes two cells", "\xE4\xB8\xAD|", "??|", 0},
        {"combining mark takes none", "e\xCC\x81.", "e.", 0},
        {"an escape ends a character", "\xC3\x1b[2Cx", "\xC3  x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTelnetTerminal t;
        t.ResetTerminal(kFore, kBack);
        Feed(t, c.input);
        EXPECT_EQ(Text(t, 0), c.shown);
        EXPECT_EQ(t.ScreenLine(0).m_dwAttr[0], c.attr0);
    }
}

// A new size keeps the cursor's line on the screen, the history's depth and
// nothing past the new width.
TEST(TelnetTerminal, ResizeKeepsTheCursorLineAndTheHistory)
{
    CTelnetTerminal t;
    t.ResetTerminal(kFore, kBack);
    Feed(t, Numbered() + std::string(20, 'x'));
    t.Resize(10, 20);
    EXPECT_EQ(t.Rows(), 10);
    EXPECT_EQ(t.Columns(), 20);
    EXPECT_EQ(t.LineCount(), 10 + CTelnetTerminal::kMaxTop);
    EXPECT_EQ(t.m_nRow, 9);
    EXPECT_EQ(t.m_nColumn, 20);  // the next character wraps
    EXPECT_EQ(Text(t, 0), "L15");
    EXPECT_EQ(Text(t, 9), "L24xxxxxxxxxxxxxxxxx");
    EXPECT_EQ(Text(t, 8), "L23");
    // The region is the new screen: a line feed scrolls it.
    Feed(t, "\r\nnext");
    EXPECT_EQ(Text(t, 9), "next");
    EXPECT_EQ(Text(t, 0), "L16");
    // Wider again: the cut cells stay blank; taller: blank rows below.
    t.Resize(30, 100);
    EXPECT_EQ(t.LineCount(), 30 + CTelnetTerminal::kMaxTop);
    EXPECT_EQ(Text(t, 8), "L24xxxxxxxxxxxxxxxxx");
    EXPECT_EQ(Text(t, 10), "");
    EXPECT_EQ(t.m_nRow, 9);
    Feed(t, "\x1b[99;999H\x1b[6n");
    EXPECT_EQ(t.m_nRow, 29);
    EXPECT_EQ(t.m_nColumn, 99);
    // Sizes beyond what a line holds are clamped.
    t.Resize(0, 1000);
    EXPECT_EQ(t.Rows(), 1);
    EXPECT_EQ(t.Columns(), CTelnetTerminal::kMaxColumns);
    EXPECT_EQ(t.m_nRow, 0);
}

}  // namespace
