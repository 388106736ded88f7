/*
 * Turns a telnet host's byte stream into a grid of coloured character cells with a scroll-back,
 * one byte per call. ProcessByte gathers UTF-8 characters and escape sequences across calls: text
 * passes through Print into the cell at the cursor, while a sequence is collected into slots and
 * then carried out by Dispatch. Both paths share the cursor, the colours, the scrolling region and
 * m_nTop, the buffer index of screen row 0. Between calls the buffer holds m_nRows + kMaxTop lines
 * and m_nTop stays within 0 to kMaxTop, so m_nTop plus a screen row is a valid index. Changes are
 * reported through m_pHost, except that ResetTerminal reports nothing.
 */
#include "telnet/telnetline.h"
#include "platform/base/codepage.h"
#include "platform/ui/msgbox.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int ESC = 27;

// SGR 30-37 and 40-47 by last digit (0x00BBGGRR): black, red, green, yellow,
// blue, magenta, cyan, white.
constexpr COLORREF g_sgrColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Larger numbers mean nothing on any screen; stopping here keeps a
// long run of digits from overflowing.
constexpr int kParameterLimit = 9999;

// Plain comparisons also hold for a negative value from a signed char, which the C library's
// isdigit does not accept.
bool IsDigit(int b) { return b >= '0' && b <= '9'; }

// Unicode's box drawing and the VT100's line-drawing figures: what a host
// draws with either shows the same. Heavy and double lines are drawn light.
char LineDrawingFor(char32_t c)
{
    // Light, heavy, double and rounded forms share a letter: 0x250C, 0x250F, 0x2554 and 0x256D all
    // give 'l'. The 0 for no match works as false in PrintCodePoint.
    switch (c) {
    case 0x2500:
    case 0x2501:
    case 0x2550: return 'q';
    case 0x2502:
    case 0x2503:
    case 0x2551: return 'x';
    case 0x250C:
    case 0x250F:
    case 0x2554:
    case 0x256D: return 'l';
    case 0x2510:
    case 0x2513:
    case 0x2557:
    case 0x256E: return 'k';
    case 0x2514:
    case 0x2517:
    case 0x255A:
    case 0x2570: return 'm';
    case 0x2518:
    case 0x251B:
    case 0x255D:
    case 0x256F: return 'j';
    case 0x251C:
    case 0x2523:
    case 0x2560: return 't';
    case 0x2524:
    case 0x252B:
    case 0x2563: return 'u';
    case 0x252C:
    case 0x2533:
    case 0x2566: return 'w';
    case 0x2534:
    case 0x253B:
    case 0x2569: return 'v';
    case 0x253C:
    case 0x254B:
    case 0x256C: return 'n';
    case 0x25C6: return '`';
    case 0x2592: return 'a';
    case 0x23BA: return 'o';
    case 0x23BB: return 'p';
    case 0x23BC: return 'r';
    case 0x23BD: return 's';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x03C0: return '{';
    case 0x2260: return '|';
    default: return 0;
    }
}

// Characters a host's terminal shows over two cells: two marks keep the
// rest of the line where the host expects it.
bool IsWide(char32_t c)
{
    // PrintCodePoint asks this only after the code page and the figures have failed, so the answer
    // decides between one '?' and two.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Marks that combine with the character before them, and the C1 controls:
// nothing of their own is shown.
bool TakesNoCell(char32_t c)
{
    // PrintCodePoint tests this before any conversion; otherwise such a mark would take a cell and
    // push the rest of the line to the right.
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

CTelnetLine::CTelnetLine(COLORREF crFore, COLORREF crBack) { Blank(0, crFore, crBack); }

// nFirst must lie in 0..kCells. At kCells nothing is written; beyond it the size below would wrap
// round to a huge number. Attributes are cleared with the characters, so no underline or
// line-drawing bit survives under a space.
void CTelnetLine::Blank(int nFirst, COLORREF crFore, COLORREF crBack)
{
    std::memset(m_chars + nFirst, ' ', size_t(kCells - nFirst));
    std::fill(m_crFore + nFirst, std::end(m_crFore), crFore);
    std::fill(m_crBack + nFirst, std::end(m_crBack), crBack);
    std::fill(m_dwAttr + nFirst, std::end(m_dwAttr), DWORD(0));
}

void ITelnetTerminalHost::Beep() { MessageBeep(0); }

CTelnetTerminal::CTelnetTerminal(ITelnetTerminalHost* pHost)
{
    // ResetTerminal creates the lines; until it has run m_lines is empty and no row may be
    // touched.
    SetHost(pHost);
    ResetTerminal(m_crFore, m_crBack);
}

CTelnetTerminal::~CTelnetTerminal() = default;

// The pointer is kept but not owned, so the host must outlive the terminal or be replaced first.
// Null selects a shared object with the default callbacks, which is why m_pHost is called without
// a test elsewhere.
void CTelnetTerminal::SetHost(ITelnetTerminalHost* pHost)
{
    static ITelnetTerminalHost s_noHost;
    m_pHost = pHost ? pHost : &s_noHost;
}

// Keeps the current size but drops the history, any half-read sequence or character, and the line
// objects themselves: a reference obtained from Line() before this call is dangling after it.
void CTelnetTerminal::ResetTerminal(COLORREF crFore, COLORREF crBack)
{
    m_crFore = m_crDefaultFore = crFore;
    m_crBack = m_crDefaultBack = crBack;
    m_nRow = m_nColumn = m_nSavedRow = m_nSavedColumn = 0;
    m_bBold = m_bUnderline = m_bReverse = m_bOriginMode = m_bApplicationCursorKeys = 0;
    m_nRegionTop = 0;
    m_nRegionBottom = m_nRows - 1;
    m_bInSequence = m_bBracketSeen = m_bQuestionSeen = 0;
    m_charsets[0] = m_charsets[1] = 'B';
    m_nShift = 0;
    m_nUtf8Have = m_nUtf8Need = 0;
    m_slots = {};
    m_nSlot = 0;
    m_nCollector = kStart;
    m_lines.clear();
    for (int i = 0; i < m_nRows + kMaxTop; ++i)
        m_lines.push_back(std::make_unique<CTelnetLine>(crFore, crBack));
    m_nTop = 0;
}

void CTelnetTerminal::Resize(int nRows, int nColumns)
{
    // The upper limit on columns is the fixed cell count of a line, so a column below m_nColumns
    // is always inside the arrays.
    nRows = std::clamp(nRows, 1, kMaxRows);
    nColumns = std::clamp(nColumns, 1, kMaxColumns);
    // An unchanged size leaves the scrolling region as the host set it; any real change resets it
    // below.
    if (nRows == m_nRows && nColumns == m_nColumns)
        return;
    // This covers the history too. Lines store all their cells at any width, so without it old
    // text would reappear when the window is widened again.
    if (nColumns < m_nColumns)
        for (auto& pLine : m_lines)
            pLine->Blank(nColumns, m_crDefaultFore, m_crDefaultBack);
    // The cursor's line stays the screen's last when the screen gets shorter.
    if (m_nRow >= nRows) {
        // Going from 24 rows to 10 with the cursor on row 23 gives a shift of 14: m_nTop grows by
        // 14, the cursor lands on row 9, and it still refers to the same stored line.
        const int nShift = m_nRow - nRows + 1;
        m_nTop += nShift;
        m_nRow -= nShift;
        m_nSavedRow = std::max(0, m_nSavedRow - nShift);
    }
    // The buffer keeps the screen and kMaxTop lines above it: lines below
    // the screen go first, then the oldest.
    const size_t nWant = size_t(nRows + kMaxTop);
    while (m_lines.size() < nWant)
        m_lines.push_back(std::make_unique<CTelnetLine>(m_crDefaultFore, m_crDefaultBack));
    // With 24 rows cut to 10, 150 lines must become 136. If m_nTop went from 0 to 14, the 14
    // surplus lines lie below the screen and are popped. If it went from 126 to 140, none lie
    // below, so the 14 oldest go and m_nTop returns to 126.
    while (m_lines.size() > nWant) {
        if (int(m_lines.size()) > m_nTop + nRows) {
            m_lines.pop_back();
        } else {
            m_lines.erase(m_lines.begin());
            --m_nTop;
        }
    }
    m_nRows = nRows;
    m_nColumns = nColumns;
    m_nRow = std::min(m_nRow, nRows - 1);
    // The cursor may stand at nColumns, meaning that a wrap is pending, so the limit here is one
    // higher than for the saved column.
    m_nColumn = std::min(m_nColumn, nColumns);
    m_nSavedRow = std::min(m_nSavedRow, nRows - 1);
    m_nSavedColumn = std::min(m_nSavedColumn, nColumns - 1);
    m_nRegionTop = 0;
    m_nRegionBottom = nRows - 1;
    for (int r = 0; r < nRows; ++r)
        m_pHost->InvalidateCells(r, 0, nColumns - 1);
    m_pHost->CaretMoved();
}

// An ESC inside an unfinished sequence comes here too and starts afresh. m_nIntermediate has to be
// cleared, or Dispatch would take the new sequence for a character set designation.
void CTelnetTerminal::StartSequence()
{
    m_bInSequence = 1;
    m_slots = {};
    m_nSlot = 0;
    m_nCollector = kStart;
    m_nIntermediate = 0;
    m_bCollected = FALSE;
    m_bBracketSeen = m_bQuestionSeen = 0;
}

// The order of the tests matters: a pending UTF-8 character is settled first, then ESC, then an
// open sequence, and only then is the byte text. State persists between calls, so characters and
// sequences may be split anywhere in the received data.
void CTelnetTerminal::ProcessByte(const char* pByte)
{
    const int b = BYTE(*pByte);
    if (m_nUtf8Need > 0) {
        // The second byte of some leads has a narrower range: overlong forms
        // and surrogates are not characters.
        int nLow = 0x80, nHigh = 0xBF;
        // Only the second byte is restricted by the lead. After 0xF4 it stops at 0x8F, because
        // anything higher would pass 0x10FFFF, the last code point.
        if (m_nUtf8Have == 1) {
            const int nLead = m_utf8[0];
            nLow = nLead == 0xE0 ? 0xA0 : nLead == 0xF0 ? 0x90 : 0x80;
            nHigh = nLead == 0xED ? 0x9F : nLead == 0xF4 ? 0x8F : 0xBF;
        }
        if (b >= nLow && b <= nHigh) {
            m_utf8[m_nUtf8Have++] = BYTE(b);
            if (--m_nUtf8Need == 0) {
                // The lead's length marker is masked off and each further byte adds six bits. For
                // E2 94 80: 0xE2 & 0x0F is 2, then 2 << 6 | 0x14 is 0x94, then 0x94 << 6 | 0 is
                // 0x2500, a horizontal line.
                char32_t c = m_utf8[0] & (m_nUtf8Have == 2 ? 0x1F : m_nUtf8Have == 3 ? 0x0F : 0x07);
                for (int i = 1; i < m_nUtf8Have; ++i)
                    c = (c << 6) | (m_utf8[i] & 0x3F);
                m_nUtf8Have = 0;
                PrintCodePoint(c);
            }
            return;
        }
        // The byte that broke the character off is not part of it and goes on through the tests
        // below. E9 followed by 't' prints E9 as a code page character and then 't' as usual; an
        // ESC here still starts a sequence.
        FlushPendingUtf8();
    }
    if (b == ESC) {
        StartSequence();
        return;
    }
    if (m_bInSequence) {
        if (b < 32) {
            // As a VT100 does: CAN and SUB abandon the sequence, the other
            // controls act at once and the sequence goes on after them.
            if (b == 24 || b == 26)
                m_bInSequence = m_bBracketSeen = m_bQuestionSeen = 0;
            else if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 14 || b == 15)
                Control(b);
            return;
        }
        // '[' and '?' only set flags and never reach the collector, so the byte after '[' still
        // counts as the first. After '(' , ')' or '#' they are that sequence's own final byte
        // instead.
        if (b == '[' && m_nCollector != kIntermediate)
            m_bBracketSeen = 1;
        else if (b == '?' && m_nCollector != kIntermediate)
            m_bQuestionSeen = 1;
        else if (CollectSequenceByte(b)) {
            Dispatch();
            m_bInSequence = m_bBracketSeen = m_bQuestionSeen = 0;
        }
        return;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values past the
    // last code point. These and stray continuation bytes go to Text and are printed as they are.
    if (b >= 0xC2 && b <= 0xF4) {
        m_utf8[0] = BYTE(b);
        m_nUtf8Have = 1;
        // The count is of bytes still to come: 0xC3 waits for one, 0xE2 for two, 0xF0 for three.
        m_nUtf8Need = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        return;
    }
    Text(b);
}

// What was taken for the start of a UTF-8 character was not one: its bytes
// stand for themselves.
void CTelnetTerminal::FlushPendingUtf8()
{
    const int n = m_nUtf8Have;
    m_nUtf8Have = m_nUtf8Need = 0;
    // Print is called directly, since the bytes held are all 0x80 or above and none can be a
    // control.
    for (int i = 0; i < n; ++i)
        Print(char(m_utf8[i]));
}

void CTelnetTerminal::Text(int b)
{
    switch (b) {
    case 0: break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15: Control(b); break;
    default: Print(char(b)); break;
    }
}

void CTelnetTerminal::PrintCodePoint(char32_t c)
{
    if (TakesNoCell(c))
        return;
    // '?' serves as the sign that the code page lacks the character. It cannot be a real question
    // mark, because characters that come this way are 0x80 or above.
    const char ch = UnicodeToCp1252(c);
    if (ch != '?') {
        Print(ch);
        return;
    }
    if (const char figure = LineDrawingFor(c)) {
        Print(figure, CTelnetLine::kLineDrawing);
        return;
    }
    Print('?', 0);
    if (IsWide(c))
        Print('?', 0);
}

// Called for text and also in the middle of an escape sequence, so it must leave the sequence
// state alone.
void CTelnetTerminal::Control(int nByte)
{
    switch (nByte) {
    case 7: m_pHost->Beep(); break;
    case 8:
        // From past the last column the cursor is on the last column first.
        m_nColumn = std::max(LastColumn() - 1, 0);
        m_pHost->CaretMoved();
        break;
    // With 80 columns, column 0 goes to 8 and 8 to 16. From 79, or from 80 with a wrap pending,
    // the result is 79, which also cancels the wrap.
    case 9:
        // To the next stop, leaving the cells as they are; the last column
        // is the last stop.
        m_nColumn = std::min((LastColumn() / 8 + 1) * 8, m_nColumns - 1);
        m_pHost->CaretMoved();
        break;
    case 10: LineFeed(); break;
    case 13:
        m_nColumn = 0;
        m_pHost->CaretMoved();
        break;
    // SO and SI only choose which of the two sets Print consults; the sets themselves are changed
    // by DispatchIntermediate.
    case 14: m_nShift = 1; break;
    case 15: m_nShift = 0; break;
    default: break;
    }
}

void CTelnetTerminal::Print(char ch, DWORD dwExtra)
{
    // The wrap is delayed until a character needs the next line. After this test the column is
    // below m_nColumns, which keeps the writes below within the line.
    if (m_nColumn >= m_nColumns) {
        m_nColumn = 0;
        LineFeed();
    }
    DWORD dwAttr = dwExtra | (m_bBold ? CTelnetLine::kBold : 0) | (m_bUnderline ? CTelnetLine::kUnderline : 0);
    const BYTE b = BYTE(ch);
    // Only seven-bit characters pass through the selected set. In set '0' the letter 'q' keeps its
    // code and gains the line-drawing bit, so the cell records the figure by its selecting letter.
    if (b < 0x80) {
        const char set = m_charsets[m_nShift];
        if (set == '0' && b >= 0x5F && b <= 0x7E)
            dwAttr |= CTelnetLine::kLineDrawing;
        else if (set == 'A' && ch == '#')
            ch = char(0xA3);  // the pound sign
    }
    CTelnetLine& line = *m_lines[size_t(m_nTop + m_nRow)];
    line.m_chars[m_nColumn] = ch;
    // Reverse is applied as the cell is written, while m_crFore and m_crBack stay unswapped.
    // Turning it off therefore needs no restoring of colours, and cells already written keep
    // theirs.
    line.m_crFore[m_nColumn] = m_bReverse ? m_crBack : m_crFore;
    line.m_crBack[m_nColumn] = m_bReverse ? m_crFore : m_crBack;
    line.m_dwAttr[m_nColumn] = dwAttr;
    m_pHost->InvalidateCells(m_nRow, m_nColumn, m_nColumn);
    // May leave the cursor at m_nColumns, one past the last cell; code that needs a real cell uses
    // LastColumn().
    ++m_nColumn;
    m_pHost->CaretMoved();
}

void CTelnetTerminal::LineFeed()
{
    // The column is kept. Only the region's bottom row scrolls; a cursor below the region moves
    // down and then stays on the last screen row.
    if (m_nRow == m_nRegionBottom)
        ScrollRegionUp();
    else if (m_nRow < m_nRows - 1)
        ++m_nRow;
    m_pHost->CaretMoved();
}

void CTelnetTerminal::ScrollRegionUp()
{
    // Only a region covering the whole screen feeds the history. Until m_nTop reaches kMaxTop the
    // screen simply slides one line down the buffer and nothing is copied.
    if (m_nRegionTop == 0 && m_nRegionBottom == m_nRows - 1) {
        if (m_nTop < kMaxTop) {
            ++m_nTop;
        } else {
            // The oldest line leaves the history and is used again at the
            // bottom.
            std::unique_ptr<CTelnetLine> pLine = std::move(m_lines.front());
            m_lines.erase(m_lines.begin());
            pLine->Blank(0, m_crFore, m_crBack);
            m_lines.push_back(std::move(pLine));
        }
        // Once the history is full m_nTop stays at kMaxTop, so the host gets the same number again
        // for each further scroll and cannot detect scrolling by comparing it.
        m_pHost->ScrolledIntoHistory(m_nTop);
        return;
    }
    auto first = m_lines.begin() + m_nTop + m_nRegionTop;
    auto last = m_lines.begin() + m_nTop + m_nRegionBottom + 1;
    // Only the pointers rotate. With a region of rows 4 to 19, the line of row 4 ends up at row
    // 19, where it is blanked as the new row; its text does not enter the history.
    std::rotate(first, first + 1, last);
    (*(last - 1))->Blank(0, m_crFore, m_crBack);
    m_pHost->ScrollRows(m_nRegionTop, m_nRegionBottom, 1);
}

void CTelnetTerminal::ReverseIndex()
{
    // At the region's top the rows move down and the bottom one is lost, even when the region is
    // the whole screen: no line is fetched back from the history. Elsewhere the cursor goes up
    // until row 0.
    if (m_nRow == m_nRegionTop) {
        auto first = m_lines.begin() + m_nTop + m_nRegionTop;
        auto last = m_lines.begin() + m_nTop + m_nRegionBottom + 1;
        std::rotate(first, last - 1, last);
        (*first)->Blank(0, m_crFore, m_crBack);
        m_pHost->ScrollRows(m_nRegionTop, m_nRegionBottom, -1);
    } else if (m_nRow > 0) {
        --m_nRow;
    }
    m_pHost->CaretMoved();
}

void CTelnetTerminal::NextSlot()
{
    // m_nSlot may reach kSlots, which means full: StoreInSlot then drops what comes, so parameters
    // after the fifteenth are ignored while the sequence is still read to its end.
    if (m_nSlot < kSlots)
        ++m_nSlot;
}

void CTelnetTerminal::StoreInSlot(int nByte)
{
    if (m_nSlot >= kSlots)
        return;
    Slot& slot = m_slots[size_t(m_nSlot)];
    if (slot.nLength >= kSlotSize) {
        slot.bTooLong = true;
        return;
    }
    slot.text[slot.nLength++] = char(nByte);
}

// For ESC [ 10;5H the digits fill slot 0, ';' moves to slot 1, '5' goes there, and 'H' opens slot
// 2 and is stored in it. m_nFinalSlot is then 2, the parameter count, and Dispatch sees 10 and 5.
int CTelnetTerminal::CollectSequenceByte(int nByte)
{
    BOOL bFirst = !m_bCollected;
    m_bCollected = TRUE;
    // bNextSlot is true when a number or quoted text is still open, so that the final byte does
    // not join it. With no parameters the final byte sits in slot 0 and the count is 0.
    auto final = [&](bool bNextSlot) {
        if (bNextSlot)
            NextSlot();
        StoreInSlot(nByte);
        m_nFinal = nByte;
        m_nFinalSlot = m_nSlot;
        return 1;
    };
    switch (m_nCollector) {
    case kStart:
        if (nByte == '=' && bFirst && m_bBracketSeen) {
            StoreInSlot(nByte);
            NextSlot();
        } else if (nByte == '"') {
            StoreInSlot(nByte);
            m_nCollector = kQuoted;
        } else if (IsDigit(nByte) && m_bBracketSeen) {
            // Digits count as parameters only after '['. Without it ESC 7 and ESC 8 are complete
            // sequences, and their digit has to end up as the final byte.
            StoreInSlot(nByte);
            m_nCollector = kNumber;
        } else if (nByte == ';') {
            NextSlot();
        } else if ((nByte == '(' || nByte == ')' || nByte == '#') && bFirst && !m_bBracketSeen) {
            // A character set designation or a line attribute: its one byte
            // that follows belongs to it and is not shown.
            m_nIntermediate = nByte;
            m_nCollector = kIntermediate;
        } else {
            return final(false);
        }
        return 0;
    case kNumber:
        if (IsDigit(nByte)) {
            StoreInSlot(nByte);
        } else if (nByte == ';') {
            NextSlot();
            m_nCollector = kStart;
        } else {
            return final(true);
        }
        return 0;
    case kQuoted:
        // Until the closing quote a ';' is part of the text and does not separate parameters.
        StoreInSlot(nByte);
        if (nByte == '"')
            m_nCollector = kAfterQuote;
        return 0;
    case kAfterQuote:
        if (nByte == ';') {
            NextSlot();
            m_nCollector = kStart;
            return 0;
        }
        return final(true);
    case kIntermediate:
    default:
        m_nFinal = nByte;
        // These sequences take no parameters, so the count left by an earlier sequence is cleared.
        m_nFinalSlot = 0;
        return 1;
    }
}

int CTelnetTerminal::Parameter(int nIndex) const
{
    // The slot at m_nFinalSlot holds the final byte and is not a parameter. An absent parameter
    // reads as 0, just like an explicit 0, and callers put in their own default.
    if (nIndex >= m_nFinalSlot || nIndex >= kSlots)
        return 0;
    const Slot& slot = m_slots[size_t(nIndex)];
    // A parameter longer than its slot is dropped rather than cut short.
    if (slot.bTooLong)
        return 0;
    int n = 0;
    for (int i = 0; i < slot.nLength; ++i)
        if (IsDigit(slot.text[i]))
            n = std::min(n * 10 + (slot.text[i] - '0'), kParameterLimit);
    return n;
}

// Both columns are inclusive and must be real cells. Erased cells take the current colours rather
// than the defaults, and reverse has no effect on them.
void CTelnetTerminal::Erase(int nRow, int nFirst, int nLast)
{
    if (nFirst > nLast)
        return;
    CTelnetLine& line = *m_lines[size_t(m_nTop + nRow)];
    for (int i = nFirst; i <= nLast; ++i) {
        line.m_chars[i] = ' ';
        line.m_crFore[i] = m_crFore;
        line.m_crBack[i] = m_crBack;
        line.m_dwAttr[i] = 0;
    }
    m_pHost->InvalidateCells(nRow, nFirst, nLast);
}

void CTelnetTerminal::SelectRendition()
{
    // ESC [ m carries no parameter but still means reset; one pass is forced, in which
    // Parameter(0) gives 0.
    int nCount = std::max(ParameterCount(), 1);
    for (int i = 0; i < nCount; ++i) {
        int n = Parameter(i);
        if (n == 0) {
            m_crFore = m_crDefaultFore;
            m_crBack = m_crDefaultBack;
            m_bBold = m_bUnderline = m_bReverse = 0;
        } else if (n == 1) {
            m_bBold = 1;
        } else if (n == 4) {
            m_bUnderline = 1;
        } else if (n == 7) {
            m_bReverse = 1;
        } else if (n == 22) {
            m_bBold = 0;
        } else if (n == 24) {
            m_bUnderline = 0;
        } else if (n == 27) {
            m_bReverse = 0;
        } else if (n >= 30 && n <= 37) {
            // 31 picks index 1, red. Numbers that no branch matches leave the state as it is.
            m_crFore = g_sgrColours[n - 30];
        } else if (n >= 40 && n <= 47) {
            m_crBack = g_sgrColours[n - 40];
        }
    }
}

void CTelnetTerminal::Answer(const char* pszText) { m_pHost->SendAnswer(pszText, int(std::strlen(pszText))); }

// ESC ( and ESC ) choose what G0 and G1 hold; ESC # 8 fills the screen
// with E's for lining it up. Double-size lines (ESC # 3 to 6) stay single.
void CTelnetTerminal::DispatchIntermediate()
{
    if (m_nIntermediate == '#') {
        if (m_nFinal == '8')
            AlignmentPattern();
        return;
    }
    // A set other than '0' or 'A' falls back to plain ASCII, so an unknown designation cannot
    // leave line drawing switched on.
    char set = 'B';
    if (m_nFinal == '0' || m_nFinal == 'A')
        set = char(m_nFinal);
    m_charsets[m_nIntermediate == ')' ? 1 : 0] = set;
}

void CTelnetTerminal::AlignmentPattern()
{
    for (int r = 0; r < m_nRows; ++r) {
        CTelnetLine& line = *m_lines[size_t(m_nTop + r)];
        // The whole line is blanked first so that cells past the screen's width and old attributes
        // are cleared as well. The default colours are used, and neither cursor nor history is
        // touched.
        line.Blank(0, m_crDefaultFore, m_crDefaultBack);
        std::memset(line.m_chars, 'E', size_t(m_nColumns));
        m_pHost->InvalidateCells(r, 0, m_nColumns - 1);
    }
}

// Runs once the final byte is in. The same letter can mean different things with and without '[',
// so several cases test m_bBracketSeen.
void CTelnetTerminal::Dispatch()
{
    if (m_nIntermediate) {
        DispatchIntermediate();
        return;
    }
    const int p0 = Parameter(0);
    // Moves treat a missing or zero count as 1, while J and K use p0 itself, where 0 is a choice
    // of its own.
    const int n = p0 ? p0 : 1;
    // Past the last column the cursor still stands on it for every move and
    // erase: a line exactly as wide as the screen wraps only when one more
    // character comes.
    const int nLastColumn = LastColumn();
    switch (m_nFinal) {
    case 'A':
        // Vertical moves stop at the edges of the screen, not of the scrolling region, and never
        // scroll.
        m_nRow = std::max(m_nRow - n, 0);
        m_nColumn = nLastColumn;
        break;
    case 'B':
        m_nRow = std::min(m_nRow + n, m_nRows - 1);
        m_nColumn = nLastColumn;
        break;
    case 'C': m_nColumn = std::min(nLastColumn + n, m_nColumns - 1); break;
    case 'D':
        if (m_bBracketSeen)
            m_nColumn = std::max(nLastColumn - n, 0);
        else
            LineFeed();
        break;
    case 'E':
        // ESC E: next line.
        if (!m_bBracketSeen) {
            m_nColumn = 0;
            LineFeed();
        }
        break;
    case 'H':
    case 'f':
        if (m_bBracketSeen) {
            // The host counts from 1: 10;5 becomes row 9, column 4. A missing value gives -1 and
            // is clamped to 0, so ESC [ H goes to the top left corner.
            m_nRow = std::clamp(p0 - 1, 0, m_nRows - 1);
            m_nColumn = std::clamp(Parameter(1) - 1, 0, m_nColumns - 1);
        }
        break;
    case 'J':
        if (p0 == 0) {
            Erase(m_nRow, nLastColumn, m_nColumns - 1);
            for (int r = m_nRow + 1; r < m_nRows; ++r)
                Erase(r, 0, m_nColumns - 1);
        } else if (p0 == 1) {
            for (int r = 0; r < m_nRow; ++r)
                Erase(r, 0, m_nColumns - 1);
            Erase(m_nRow, 0, nLastColumn);
        } else if (p0 == 2) {
            // The rows are blanked in place: the cursor stays where it is and nothing passes into
            // the history.
            for (int r = 0; r < m_nRows; ++r)
                Erase(r, 0, m_nColumns - 1);
        }
        break;
    case 'K':
        if (p0 == 0)
            Erase(m_nRow, nLastColumn, m_nColumns - 1);
        else if (p0 == 1)
            Erase(m_nRow, 0, nLastColumn);
        else if (p0 == 2)
            Erase(m_nRow, 0, m_nColumns - 1);
        break;
    case 'M': ReverseIndex(); break;
    case 'h':
    case 'l':
        // DEC private modes, one or several: cursor keys (1) and origin (6).
        if (m_bBracketSeen && m_bQuestionSeen)
            for (int i = 0; i < std::max(ParameterCount(), 1); ++i) {
                if (Parameter(i) == 1)
                    m_bApplicationCursorKeys = m_nFinal == 'h';
                else if (Parameter(i) == 6)
                    m_bOriginMode = m_nFinal == 'h';
            }
        break;
    case 'm': SelectRendition(); break;
    case 'n': {
        char text[32];
        // Reports the position counted from 1: row 4, column 9 is answered with ESC [5;10R. With a
        // wrap pending the last column is reported, never one past it.
        if (p0 == 6)
            std::snprintf(text, sizeof text, "%c[%d;%dR", ESC, m_nRow + 1, nLastColumn + 1);
        else
            std::snprintf(text, sizeof text, "%c[0n", ESC);
        Answer(text);
        break;
    }
    case 'r': {
        // On 24 rows, 5;20 gives the region 4 to 19, and no parameters give the whole screen. The
        // clamping keeps 0 <= top <= bottom < m_nRows, which the rotations in ScrollRegionUp and
        // ReverseIndex depend on.
        int nTop = std::min(p0 ? p0 : 1, m_nRows);
        int p1 = Parameter(1);
        int nBottom = std::min(p1 ? p1 : m_nRows, m_nRows);
        if (nTop > nBottom)
            nTop = nBottom;
        m_nRegionTop = nTop - 1;
        m_nRegionBottom = nBottom - 1;
        m_nRow = m_bOriginMode ? m_nRegionTop : 0;
        m_nColumn = 0;
        break;
    }
    case '7':
    case 's':
        // Only the position is saved, not colours or sets. A pending wrap is saved with it, as the
        // column may equal m_nColumns. With parameters these letters are ignored.
        if (ParameterCount() == 0) {
            m_nSavedRow = m_nRow;
            m_nSavedColumn = m_nColumn;
        }
        break;
    case '8':
    case 'u':
        if (ParameterCount() == 0) {
            m_nRow = m_nSavedRow;
            m_nColumn = m_nSavedColumn;
        }
        break;
    // An unknown sequence is swallowed whole: it changes nothing and prints nothing.
    default: return;
    }
    m_pHost->CaretMoved();
}
