// The VT100 model next to libvterm: escape streams fed to both at 24 by 80
// must give the same screen text, renditions, colours, cursor and answers,
// apart from the named deviations at the end, where the model keeps its own
// behaviour on purpose.
#include "telnet/telnetline.h"

#include "platform/base/codepage.h"

#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// The model is built without a size and so has its defaults, and libvterm is given the same two
// figures. The streams write widths such as 80 and 85 out as numbers, so another default would
// change what they exercise.
constexpr int kRows = CTelnetTerminal::kDefaultRows;
constexpr int kColumns = CTelnetTerminal::kDefaultColumns;
// Indexed by the ANSI colour number, 0 to 7. A COLORREF keeps red in its lowest byte, so entry 1,
// 0x0000FF, is red and entry 4, 0xFF0000, is blue.
constexpr COLORREF kColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr COLORREF kDefaultFore = 0x000000, kDefaultBack = 0xFFFFFF;

// Gathers the replies the model sends while a stream is played, in the order sent. The bell is
// dropped, so beeps play no part in the comparison.
class CAnswers : public ITelnetTerminalHost {
public:
    void Beep() override {}
    void SendAnswer(const char* pData, int nLength) override { answers.append(pData, size_t(nLength)); }
    std::string answers;
};

// One cell as it finally looks. Reverse video has no field of its own: it shows as exchanged fore
// and back colours.
struct Cell {
    char32_t ch;
    COLORREF fore, back;
    bool bold, underline;
    bool operator==(const Cell&) const = default;
};

// The figures of the VT100's line-drawing set as Unicode shows them.
char32_t LineDrawingCharacter(char ch)
{
    switch (ch) {
    case 'j': return 0x2518;
    case 'k': return 0x2510;
    case 'l': return 0x250C;
    case 'm': return 0x2514;
    case 'n': return 0x253C;
    case 'q': return 0x2500;
    case 't': return 0x251C;
    case 'u': return 0x2524;
    case 'v': return 0x2534;
    case 'w': return 0x252C;
    case 'x': return 0x2502;
    case '`': return 0x25C6;
    case 'a': return 0x2592;
    // U+FFFF is not a character, so a figure used in a stream needs its own case above before its
    // cell can match.
    default: return char32_t(0xFFFF);  // not compared here
    }
}

struct Screen {
    Cell cells[kRows][kColumns];
    int row, column;
    std::string answers;
};

Screen FromModel(const std::string& stream)
{
    // The host is declared before the terminal that points to it, so it is destroyed after it.
    CAnswers host;
    CTelnetTerminal term(&host);
    term.ResetTerminal(kDefaultFore, kDefaultBack);
    // The loop variable is a copy, so the pointer handed to ProcessByte cannot reach the stream
    // itself.
    for (char ch : stream)
        term.ProcessByte(&ch);
    Screen s{};
    for (int r = 0; r < kRows; ++r) {
        const CTelnetLine& line = term.ScreenLine(r);
        for (int c = 0; c < kColumns; ++c) {
            const char ch = line.m_chars[c];
            const DWORD attr = line.m_dwAttr[c];
            // The line-drawing flag is tested first, since the same byte means something else
            // under it: 'q' is then U+2500, not a letter. A zero byte is an unwritten cell and
            // counts as a space. The rest are Windows-1252, so 0x80 becomes U+20AC; the BYTE cast
            // keeps such values from turning negative where char is signed.
            const char32_t shown = (attr & CTelnetLine::kLineDrawing) ? LineDrawingCharacter(ch)
                                   : ch == 0                          ? U' '
                                                                      : char32_t(Cp1252ToUnicode(BYTE(ch)));
            // The colours are taken as stored, with no exchange for reverse video. The model must
            // therefore already keep reversed cells with their colours swapped.
            s.cells[r][c] = {shown, line.m_crFore[c], line.m_crBack[c], (attr & CTelnetLine::kBold) != 0,
                             (attr & CTelnetLine::kUnderline) != 0};
        }
    }
    s.row = term.m_nRow;
    s.column = std::min(term.m_nColumn, kColumns - 1);  // a pending wrap shows on the last column
    s.answers = host.answers;
    return s;
}

COLORREF ColourOf(const VTermColor& colour, COLORREF crDefault)
{
    // A default colour is known by its flag, and the value it carries is libvterm's own choice, so
    // it is replaced by the test's default before any index is looked at.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return crDefault;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 8)
        return kColours[colour.indexed.idx];
    // This value is neither in kColours nor a default, so such a cell is bound to differ. SGR 91
    // gives index 9 in libvterm and ends here.
    return 0x123456;  // a colour the model cannot show
}

void CollectOutput(const char* s, size_t len, void* user) { static_cast<std::string*>(user)->append(s, len); }

// Plays the stream into a fresh libvterm and reads it back in the same form as FromModel. bUtf8
// sets how libvterm reads bytes above 0x7F; the model is given no such switch.
Screen FromVterm(const std::string& stream, bool bUtf8)
{
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, bUtf8 ? 1 : 0);
    std::string answers;
    // The callback, the screen layer and its reset all have to be in place before the first input
    // byte, or replies and cells would be lost.
    vterm_output_set_callback(vt, CollectOutput, &answers);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, stream.data(), stream.size());
    Screen s{};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            // Defaults are resolved before the swap, so reversed plain text becomes 0xFFFFFF on
            // 0x000000 instead of two unresolved defaults.
            COLORREF fore = ColourOf(cell.fg, kDefaultFore), back = ColourOf(cell.bg, kDefaultBack);
            if (cell.attrs.reverse)
                std::swap(fore, back);
            // Only the first code point of a cell is compared; zero marks an empty cell and
            // becomes a space, as in FromModel.
            const uint32_t ch = cell.chars[0];
            s.cells[r][c] = {ch == 0 ? U' ' : char32_t(ch), fore, back, cell.attrs.bold != 0,
                             cell.attrs.underline != 0};
        }
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    s.row = pos.row;
    s.column = std::min(pos.col, kColumns - 1);
    s.answers = answers;
    // The screen and state belong to vt and go with it, so everything needed has been copied into
    // s by now.
    vterm_free(vt);
    return s;
}

// Empty when equal; else where they first differ.
std::string Difference(const Screen& a, const Screen& b)
{
    // Cells are searched row by row, and the first mismatch ends the search. The cursor is
    // compared only when all cells agree, and the answers only when the cursor agrees too.
    std::ostringstream out;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (!(a.cells[r][c] == b.cells[r][c])) {
                const Cell &x = a.cells[r][c], &y = b.cells[r][c];
                // Row and column are written before std::hex takes effect, so they stay decimal
                // while characters and colours are in hexadecimal.
                out << "cell " << r << "," << c << ": model U+" << std::hex << uint32_t(x.ch) << " " << x.fore << "/"
                    << x.back << " bold " << x.bold << " underline " << x.underline << ", libvterm U+" << uint32_t(y.ch)
                    << " " << y.fore << "/" << y.back << " bold " << y.bold << " underline " << y.underline;
                return out.str();
            }
    if (a.row != b.row || a.column != b.column)
        out << "cursor: model " << a.row << "," << a.column << ", libvterm " << b.row << "," << b.column;
    else if (a.answers != b.answers)
        out << "answers differ";
    return out.str();
}

// Fills the screen with rows that can be told apart, "a0 some text on this row" down to "x23 ...".
// The last row gets no line end, so nothing has scrolled yet and the cursor waits on the bottom
// row; one more CR LF scrolls by one.
std::string Fill()
{
    std::string s;
    for (int r = 0; r < kRows; ++r) {
        s += std::string(1, char('a' + r % 26)) + std::to_string(r) + " some text on this row";
        if (r + 1 < kRows)
            s += "\r\n";
    }
    return s;
}

// A macro, not a constant, so that it joins with the string literals beside it. An octal escape
// ends after three digits, so a digit that follows is not swallowed.
#define ESC "\033"

TEST(VtermDifferential, SameScreensAsLibvterm)
{
    // For the right margin, 85 w's fill row 0 and put 5 on row 1, the v's fill row 2, and only the
    // x moves on to row 3. For the control inside a sequence, the CR acts at once and the move by
    // 2 still follows, so y lands in column 2. The status reports must yield ESC [0n and then ESC
    // [7;12R.
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {
        {"plain text and line ends", "hello\r\nworld\r\n\r\nthird"},
        {"backspace and carriage return", "abcdef\b\bXY\rZ"},
        {"tab stops", "a\tb\tc\r\n\t\t\tx"},
        {"wrap at the right margin", std::string(85, 'w') + "\r\n" + std::string(80, 'v') + "x"},
        {"cursor moves", "start" ESC "[5;10Hat5,10" ESC "[2A"
                         "up" ESC "[3B"
                         "down" ESC "[4C"
                         "right" ESC "[2D"
                         "L"},
        {"moves stop at the edges", ESC "[99;99Hx" ESC "[99A"
                                        "y" ESC "[99D"
                                        "z" ESC "[99B" ESC "[99C"
                                        "q"},
        {"home", "abc" ESC "[H"
                 "X" ESC "[;5H"
                 "Y"},
        {"erase display below", Fill() + ESC "[10;5H" ESC "[J"},
        {"erase display above", Fill() + ESC "[10;5H" ESC "[1J"},
        {"erase whole display", Fill() + ESC "[10;5H" ESC "[2J"
                                             "x"},
        {"erase line right, left, whole", Fill() + ESC "[3;5H" ESC "[K" ESC "[4;5H" ESC "[1K" ESC "[5;5H" ESC "[2K"},
        {"scrolling off the bottom", Fill() + "\r\nnew bottom\r\nanother"},
        {"scrolling region", Fill() + ESC "[5;10r" ESC "[10;1H\r\nin region\r\nagain"},
        {"index and reverse index in a region", Fill() + ESC "[5;10r" ESC "[10;1H" ESC "D"
                                                             "idx" ESC "[5;1H" ESC "M"
                                                             "rev"},
        {"reverse index at the top", Fill() + ESC "[H" ESC "M"
                                                  "top"},
        {"renditions", "n" ESC "[1mb" ESC "[7mr" ESC "[0mn" ESC "[1;7mbr" ESC "[mx"},
        {"colours", ESC "[31mred" ESC "[42mongreen" ESC "[35;46mmc" ESC "[0m plain" ESC "[37;40mwb"},
        {"save and restore the cursor", "ab" ESC "7" ESC "[10;10Hmid" ESC "8"
                                        "back"},
        {"status reports", ESC "[5n" ESC "[7;12H" ESC "[6n"},
        {"character sets consumed whole", ESC "(B"
                                              "ab" ESC ")0"
                                              "cd"},
        {"controls inside a sequence", "x" ESC "[\r2Cy"},
        {"cancel inside a sequence", "ab" ESC "[3\030cd"},
        {"line drawing through SO and SI", ESC ")0a\016lqkxmj\017b" ESC "(0tuvwn`a" ESC "(Bq"},
        {"the UK set's pound", ESC "(A#" ESC "(B#"},
        {"underline", ESC "[4mu" ESC "[24mn" ESC "[4;1mub" ESC "[0mx"},
        {"a line exactly as wide, then CR LF", std::string(80, 'a') + "\r\nb"},
        {"backspace past the last column", std::string(80, 'a') + "\bX"},
        {"erasing past the last column", std::string(80, 'a') + ESC "[K\r\n" + std::string(80, 'b') + ESC "[J"},
        {"status report past the last column", std::string(80, 'a') + ESC "[6n"},
        {"cursor moves past the last column", std::string(80, 'a') + ESC "[2Dx" + std::string(5, 'c') + ESC "[A!"},
        {"next line", "abc" ESC "Ed" ESC "E"},
        {"alignment pattern", "xy" ESC "#8"},
    };
    for (const auto& c : cases) {
        // Comparing the text with "" prints the first difference on failure. Both terminals are
        // new for each stream, so no case depends on another.
        EXPECT_EQ(Difference(FromModel(c.stream), FromVterm(c.stream, false)), "") << c.name;
    }
    // UTF-8 text: code page letters, box drawing, and the same line drawn
    // with the line-drawing set.
    const struct {
        // In the wrap case the 79 a's leave one column: the first two-byte letter takes column 79
        // and the second starts row 1, each filling a single cell.
        const char* name;
        std::string stream;
    } utf8[] = {
        {"letters of the code page", "caf\xC3\xA9 \xE2\x82\xAC 5\xC2\xB0"},
        {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98"},
        {"a character split by a wrap", std::string(79, 'a') + "\xC3\xA9\xC3\xA9"},
    };
    for (const auto& c : utf8) {
        EXPECT_EQ(Difference(FromModel(c.stream), FromVterm(c.stream, true)), "") << c.name;
    }
}

// Where the model differs on purpose; each is pinned so that a change of
// either side shows.
TEST(VtermDifferential, NamedDeviations)
{
    // With origin mode, libvterm counts row 2 from the region's top and writes x on row 5, counted
    // from zero, while the model writes it on row 1.
    const struct {
        const char* name;
        std::string stream;
    } deviations[] = {
        // The cursor position ignores origin mode.
        {"origin mode", ESC "[5;10r" ESC "[?6h" ESC "[2;1Hx"},
        // ESC [ M is reverse index, not delete line.
        {"ESC [ M", Fill() + ESC "[5;1H" ESC "[M"},
        // Lines scrolled in take the reset colours, not the current background.
        {"scrolled-in line colours", ESC "[44m" + Fill() + "\r\n\r\n"},
        // The bright colours (90 to 97) are ignored.
        {"bright colours ignored", ESC "[91mbright"},
    };
    for (const auto& d : deviations) {
        // Any difference satisfies this check, so a stream here should hold nothing else on which
        // the two sides disagree.
        EXPECT_NE(Difference(FromModel(d.stream), FromVterm(d.stream, false)), "") << d.name;
    }
}

}  // namespace
