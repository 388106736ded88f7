// The VT100 terminal's model: stored lines, the screen (24 by 80 unless the
// window gives it another size) inside a buffer that keeps 126 more lines
// above it as the scroll-back, the cursor, attribute and character-set
// state, and the interpreter of the host's bytes. The Telnet document owns
// one and hears what it changes through ITelnetTerminalHost; the terminal
// view paints from it.
#pragma once
#include "platform/base/object.h"
#include "platform/base/wintypes.h"
#include <array>
#include <memory>
#include <vector>

class CTelnetLine : public CObject {
public:
    static constexpr int kCells = 132;
    // Attribute bits of a cell. A line-drawing cell holds the character that
    // selects its figure in the VT100's special graphics set ('q' a
    // horizontal line, 'x' a vertical one, 'l' a top-left corner, ...).
    static constexpr DWORD kBold = 1, kUnderline = 2, kLineDrawing = 4;

    CTelnetLine(COLORREF crFore, COLORREF crBack);
    // Cells from nFirst on become spaces in these colours.
    void Blank(int nFirst, COLORREF crFore, COLORREF crBack);

    char m_chars[kCells];
    COLORREF m_crFore[kCells];
    COLORREF m_crBack[kCells];
    DWORD m_dwAttr[kCells];
};

// What the model tells its owner; the defaults do nothing but beep.
class ITelnetTerminalHost {
public:
    virtual ~ITelnetTerminalHost() = default;
    // Cells of one screen row, first to last inclusive, have changed.
    virtual void InvalidateCells(int nRow, int nFirst, int nLast) { (void)nRow, (void)nFirst, (void)nLast; }
    // Screen rows top..bottom moved up (nLines 1) or down (-1) by one row;
    // the row scrolled in is already in the model.
    virtual void ScrollRows(int nTop, int nBottom, int nLines) { (void)nTop, (void)nBottom, (void)nLines; }
    // The whole screen moved up into the history; nTop is the new top index.
    virtual void ScrolledIntoHistory(int nTop) { (void)nTop; }
    virtual void CaretMoved() {}
    virtual void Beep();
    // An answer for the host (device status reports).
    virtual void SendAnswer(const char* pData, int nLength) { (void)pData, (void)nLength; }
};

class CTelnetTerminal {
public:
    static constexpr int kDefaultRows = 24;
    static constexpr int kDefaultColumns = 80;
    static constexpr int kMaxRows = 150;
    static constexpr int kMaxColumns = CTelnetLine::kCells;
    static constexpr int kMaxTop = 126;  // lines of history kept above the screen
    static constexpr int kSlots = 15;
    static constexpr int kSlotSize = 81;

    explicit CTelnetTerminal(ITelnetTerminalHost* pHost = nullptr);
    ~CTelnetTerminal();

    void SetHost(ITelnetTerminalHost* pHost);
    // New lines in the colours given, which become the defaults too.
    void ResetTerminal(COLORREF crFore, COLORREF crBack);
    // A new screen size, each clamped to 1..the maximum: the cursor's line
    // stays on the screen (lines above it pass into the history when the
    // screen gets shorter), cells past the new width are blanked and the
    // scrolling region becomes the whole screen.
    void Resize(int nRows, int nColumns);
    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }

    // One byte from the host. Text is UTF-8; a byte that cannot begin or
    // continue a UTF-8 character stands for itself in the program's code
    // page, so older hosts still show their accented letters.
    void ProcessByte(const char* pByte);
    // Adds one byte of an escape sequence; 1 when it was the final byte.
    int CollectSequenceByte(int nByte);

    // The stored line at a buffer index, and the screen's rows.
    const CTelnetLine& Line(int nIndex) const { return *m_lines[size_t(nIndex)]; }
    CTelnetLine& Line(int nIndex) { return *m_lines[size_t(nIndex)]; }
    const CTelnetLine& ScreenLine(int nRow) const { return Line(m_nTop + nRow); }
    int LineCount() const { return int(m_lines.size()); }

    int m_nTop = 0;
    int m_nRow = 0;
    int m_nColumn = 0;  // Columns() when the next character wraps first
    COLORREF m_crFore = 0, m_crBack = 0xFFFFFF;
    COLORREF m_crDefaultFore = 0, m_crDefaultBack = 0xFFFFFF;
    int m_bBold = 0;
    int m_bUnderline = 0;
    int m_bReverse = 0;
    int m_nRegionTop = 0, m_nRegionBottom = kDefaultRows - 1;
    int m_bOriginMode = 0;
    // Set by the host (ESC [ ? 1 h): the cursor keys send ESC O and their
    // letter instead of ESC [ and the letter.
    int m_bApplicationCursorKeys = 0;
    int m_nSavedRow = 0, m_nSavedColumn = 0;
    int m_bInSequence = 0, m_bBracketSeen = 0, m_bQuestionSeen = 0;
    // G0 and G1: 'B' ASCII, '0' line drawing, 'A' United Kingdom; SO shows
    // G1 and SI G0.
    char m_charsets[2] = {'B', 'B'};
    int m_nShift = 0;

private:
    enum { kStart, kNumber, kQuoted, kAfterQuote, kIntermediate };
    struct Slot {
        char text[kSlotSize];
        int nLength;
        bool bTooLong;
    };

    void StartSequence();
    void Dispatch();
    void DispatchIntermediate();
    int Parameter(int nIndex) const;
    int ParameterCount() const { return m_nFinalSlot; }
    void NextSlot();
    void StoreInSlot(int nByte);
    void Control(int nByte);
    void Text(int nByte);
    void FlushPendingUtf8();
    void PrintCodePoint(char32_t c);
    void Print(char ch, DWORD dwExtra = 0);
    void LineFeed();
    void ReverseIndex();
    void ScrollRegionUp();
    void Erase(int nRow, int nFirst, int nLast);
    void SelectRendition();
    void Answer(const char* pszText);
    void AlignmentPattern();
    int LastColumn() const { return m_nColumn < m_nColumns ? m_nColumn : m_nColumns - 1; }

    ITelnetTerminalHost* m_pHost;
    int m_nRows = kDefaultRows;
    int m_nColumns = kDefaultColumns;
    std::vector<std::unique_ptr<CTelnetLine>> m_lines;
    std::array<Slot, kSlots> m_slots{};
    int m_nSlot = 0;
    int m_nCollector = kStart;
    int m_nFinal = 0;
    int m_nFinalSlot = 0;
    int m_nIntermediate = 0;  // '(' ')' or '#' before the final byte
    BOOL m_bCollected = FALSE;
    // A UTF-8 character in the making: its bytes so far and how many more.
    unsigned char m_utf8[4] = {};
    int m_nUtf8Have = 0, m_nUtf8Need = 0;
};
