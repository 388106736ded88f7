// The VT100 terminal's model: stored lines, the screen of 24 by 80 inside a
// buffer of 150 lines (the lines above the screen are the scroll-back), the
// cursor and attribute state, and the interpreter of the host's bytes. The
// terminal view owns one and paints from it; what the model changes reaches
// the view through CTelnetTerminalHost.
#pragma once
#include "platform/base/object.h"
#include "platform/base/wintypes.h"
#include <array>
#include <memory>
#include <vector>

class CTelnetLine : public CObject {
public:
    static constexpr int kCells = 132;
    CTelnetLine(COLORREF crFore, COLORREF crBack);

    char m_chars[kCells];
    COLORREF m_crFore[kCells];
    COLORREF m_crBack[kCells];
    DWORD m_dwAttr[kCells];  // 0 normal, 1 bold
};

// What the model asks of the window that shows it; the defaults do nothing
// but beep.
class CTelnetTerminalHost {
public:
    virtual ~CTelnetTerminalHost() = default;
    // Cells of one screen row, first to last inclusive, need repainting.
    virtual void InvalidateCells(int nRow, int nFirst, int nLast) { (void)nRow, (void)nFirst, (void)nLast; }
    // Screen rows top..bottom moved up (nLines 1) or down (-1) by one row;
    // the row scrolled in is already in the model.
    virtual void ScrollRows(int nTop, int nBottom, int nLines) { (void)nTop, (void)nBottom, (void)nLines; }
    // The whole screen moved up into the history; nTop is the new top index.
    virtual void ScrolledIntoHistory(int nTop) { (void)nTop; }
    virtual void UpdateNow() {}
    virtual void CaretMoved() {}
    virtual void Beep();
    // An answer for the host (device status reports).
    virtual void SendAnswer(const char* pData, int nLength) { (void)pData, (void)nLength; }
};

class CTelnetTerminal {
public:
    static constexpr int kRows = 24;
    static constexpr int kColumns = 80;
    static constexpr int kBufferLines = 150;
    static constexpr int kMaxTop = kBufferLines - kRows;  // 126 lines of history
    static constexpr int kSlots = 15;
    static constexpr int kSlotSize = 81;

    explicit CTelnetTerminal(CTelnetTerminalHost* pHost = nullptr);
    ~CTelnetTerminal();

    void SetHost(CTelnetTerminalHost* pHost);
    // New lines in the colours given, which become the defaults too.
    void ResetTerminal(COLORREF crFore, COLORREF crBack);
    void ProcessByte(const char* pByte);
    // Adds one byte of an escape sequence; 1 when it was the final byte.
    int CollectSequenceByte(int nByte);

    // The stored line at a buffer index, and the screen's rows.
    const CTelnetLine& Line(int nIndex) const { return *m_lines[size_t(nIndex)]; }
    const CTelnetLine& ScreenLine(int nRow) const { return Line(m_nTop + nRow); }
    int LineCount() const { return int(m_lines.size()); }

    int m_nTop = 0;
    int m_nRow = 0;
    int m_nColumn = 0;
    COLORREF m_crFore = 0, m_crBack = 0xFFFFFF;
    COLORREF m_crDefaultFore = 0, m_crDefaultBack = 0xFFFFFF;
    int m_bBold = 0;
    int m_bReverse = 0;
    int m_nRegionTop = 0, m_nRegionBottom = kRows - 1;
    int m_bOriginMode = 0;
    int m_nSavedRow = 0, m_nSavedColumn = 0;
    int m_bInSequence = 0, m_bBracketSeen = 0, m_bQuestionSeen = 0;

private:
    enum { kStart, kNumber, kQuoted, kAfterQuote, kCharset };
    struct Slot {
        char text[kSlotSize];
        int nLength;
        bool bTooLong;
    };

    void StartSequence();
    void Dispatch();
    int Parameter(int nIndex) const;
    int ParameterCount() const { return m_nFinalSlot; }
    void NextSlot();
    void StoreInSlot(int nByte);
    void Control(int nByte);
    void Print(char ch);
    void LineFeed();
    void ReverseIndex();
    void ScrollRegionUp();
    void Erase(int nRow, int nFirst, int nLast);
    void SelectRendition();
    void Answer(const char* pszText);

    CTelnetTerminalHost* m_pHost;
    std::vector<std::unique_ptr<CTelnetLine>> m_lines;
    std::array<Slot, kSlots> m_slots{};
    int m_nSlot = 0;
    int m_nCollector = kStart;
    int m_nFinal = 0;
    int m_nFinalSlot = 0;
    BOOL m_bCollected = FALSE;
};
