#include "telnet/telnetline.h"
#include "platform/ui/msgbox.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int ESC = 27;

// SGR 30-37 and 40-47 by last digit (0x00BBGGRR): black, red, green, yellow,
// blue, magenta, cyan, white.
constexpr COLORREF g_sgrColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Larger numbers mean nothing on a 24 by 80 screen; stopping here keeps a
// long run of digits from overflowing.
constexpr int kParameterLimit = 9999;

bool IsDigit(int b) { return b >= '0' && b <= '9'; }

}  // namespace

CTelnetLine::CTelnetLine(COLORREF crFore, COLORREF crBack)
{
    std::memset(m_chars, ' ', sizeof m_chars);
    std::fill(std::begin(m_crFore), std::end(m_crFore), crFore);
    std::fill(std::begin(m_crBack), std::end(m_crBack), crBack);
    std::fill(std::begin(m_dwAttr), std::end(m_dwAttr), DWORD(0));
}

void CTelnetTerminalHost::Beep() { MessageBeep(0); }

CTelnetTerminal::CTelnetTerminal(CTelnetTerminalHost* pHost)
{
    SetHost(pHost);
    ResetTerminal(m_crFore, m_crBack);
}

CTelnetTerminal::~CTelnetTerminal() = default;

void CTelnetTerminal::SetHost(CTelnetTerminalHost* pHost)
{
    static CTelnetTerminalHost s_noHost;
    m_pHost = pHost ? pHost : &s_noHost;
}

void CTelnetTerminal::ResetTerminal(COLORREF crFore, COLORREF crBack)
{
    m_crFore = m_crDefaultFore = crFore;
    m_crBack = m_crDefaultBack = crBack;
    m_nRow = m_nColumn = m_nSavedRow = m_nSavedColumn = 0;
    m_bBold = m_bReverse = m_bOriginMode = 0;
    m_nRegionTop = 0;
    m_nRegionBottom = kRows - 1;
    m_bInSequence = m_bBracketSeen = m_bQuestionSeen = 0;
    m_slots = {};
    m_nSlot = 0;
    m_nCollector = kStart;
    m_lines.clear();
    for (int i = 0; i < kBufferLines; ++i)
        m_lines.push_back(std::make_unique<CTelnetLine>(crFore, crBack));
    m_nTop = 0;
}

void CTelnetTerminal::StartSequence()
{
    m_bInSequence = 1;
    m_slots = {};
    m_nSlot = 0;
    m_nCollector = kStart;
    m_bCollected = FALSE;
    m_bBracketSeen = m_bQuestionSeen = 0;
}

void CTelnetTerminal::ProcessByte(const char* pByte)
{
    int b = BYTE(*pByte);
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
            else if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13)
                Control(b);
            return;
        }
        if (b == '[' && m_nCollector != kCharset)
            m_bBracketSeen = 1;
        else if (b == '?' && m_nCollector != kCharset)
            m_bQuestionSeen = 1;
        else if (CollectSequenceByte(b)) {
            Dispatch();
            m_pHost->UpdateNow();
            m_bInSequence = m_bBracketSeen = m_bQuestionSeen = 0;
        }
        return;
    }
    switch (b) {
    case 0: break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 13: Control(b); break;
    default: Print(char(b)); break;
    }
}

void CTelnetTerminal::Control(int nByte)
{
    switch (nByte) {
    case 7: m_pHost->Beep(); break;
    case 8:
        if (m_nColumn > 0)
            --m_nColumn;
        m_pHost->CaretMoved();
        break;
    case 9:
        // To the next stop, leaving the cells as they are; the last column
        // is the last stop.
        m_nColumn = std::min((m_nColumn / 8 + 1) * 8, kColumns - 1);
        m_pHost->CaretMoved();
        break;
    case 10:
        LineFeed();
        m_pHost->UpdateNow();
        break;
    case 13:
        m_nColumn = 0;
        m_pHost->CaretMoved();
        break;
    default: break;
    }
}

void CTelnetTerminal::Print(char ch)
{
    if (m_nColumn >= kColumns) {
        m_nColumn = 0;
        LineFeed();
        m_pHost->UpdateNow();
    }
    CTelnetLine& line = *m_lines[size_t(m_nTop + m_nRow)];
    line.m_chars[m_nColumn] = ch;
    line.m_crFore[m_nColumn] = m_bReverse ? m_crBack : m_crFore;
    line.m_crBack[m_nColumn] = m_bReverse ? m_crFore : m_crBack;
    line.m_dwAttr[m_nColumn] = DWORD(m_bBold);
    m_pHost->InvalidateCells(m_nRow, m_nColumn, m_nColumn);
    ++m_nColumn;
    m_pHost->CaretMoved();
}

void CTelnetTerminal::LineFeed()
{
    if (m_nRow == m_nRegionBottom)
        ScrollRegionUp();
    else if (m_nRow < kRows - 1)
        ++m_nRow;
    m_pHost->CaretMoved();
}

void CTelnetTerminal::ScrollRegionUp()
{
    if (m_nRegionTop == 0 && m_nRegionBottom == kRows - 1) {
        if (m_nTop < kMaxTop) {
            ++m_nTop;
        } else {
            m_lines.erase(m_lines.begin());
            m_lines.push_back(std::make_unique<CTelnetLine>(m_crFore, m_crBack));
        }
        m_pHost->ScrolledIntoHistory(m_nTop);
        return;
    }
    auto first = m_lines.begin() + m_nTop + m_nRegionTop;
    auto last = m_lines.begin() + m_nTop + m_nRegionBottom + 1;
    std::rotate(first, first + 1, last);
    *(last - 1) = std::make_unique<CTelnetLine>(m_crFore, m_crBack);
    m_pHost->ScrollRows(m_nRegionTop, m_nRegionBottom, 1);
}

void CTelnetTerminal::ReverseIndex()
{
    if (m_nRow == m_nRegionTop) {
        auto first = m_lines.begin() + m_nTop + m_nRegionTop;
        auto last = m_lines.begin() + m_nTop + m_nRegionBottom + 1;
        std::rotate(first, last - 1, last);
        *first = std::make_unique<CTelnetLine>(m_crFore, m_crBack);
        m_pHost->ScrollRows(m_nRegionTop, m_nRegionBottom, -1);
    } else if (m_nRow > 0) {
        --m_nRow;
    }
    m_pHost->CaretMoved();
}

void CTelnetTerminal::NextSlot()
{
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

int CTelnetTerminal::CollectSequenceByte(int nByte)
{
    BOOL bFirst = !m_bCollected;
    m_bCollected = TRUE;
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
            StoreInSlot(nByte);
            m_nCollector = kNumber;
        } else if (nByte == ';') {
            NextSlot();
        } else if ((nByte == '(' || nByte == ')') && bFirst && !m_bBracketSeen) {
            // A character set designation: its one byte that follows belongs
            // to it and is not shown.
            m_nCollector = kCharset;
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
    case kCharset:
    default:
        m_nFinal = 0;  // designations change nothing here
        m_nFinalSlot = 0;
        return 1;
    }
}

int CTelnetTerminal::Parameter(int nIndex) const
{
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
    int nCount = std::max(ParameterCount(), 1);
    for (int i = 0; i < nCount; ++i) {
        int n = Parameter(i);
        if (n == 0) {
            m_crFore = m_crDefaultFore;
            m_crBack = m_crDefaultBack;
            m_bBold = m_bReverse = 0;
        } else if (n == 1) {
            m_bBold = 1;
        } else if (n == 7) {
            m_bReverse = 1;
        } else if (n >= 30 && n <= 37) {
            m_crFore = g_sgrColours[n - 30];
        } else if (n >= 40 && n <= 47) {
            m_crBack = g_sgrColours[n - 40];
        }
    }
}

void CTelnetTerminal::Answer(const char* pszText) { m_pHost->SendAnswer(pszText, int(std::strlen(pszText))); }

void CTelnetTerminal::Dispatch()
{
    const int p0 = Parameter(0);
    const int n = p0 ? p0 : 1;
    const int nLastColumn = std::min(m_nColumn, kColumns - 1);
    switch (m_nFinal) {
    // A cursor move ends a pending wrap: the cursor stays on the last column.
    case 'A':
        m_nRow = std::max(m_nRow - n, 0);
        m_nColumn = nLastColumn;
        break;
    case 'B':
        m_nRow = std::min(m_nRow + n, kRows - 1);
        m_nColumn = nLastColumn;
        break;
    case 'C': m_nColumn = std::min(nLastColumn + n, kColumns - 1); break;
    case 'D':
        if (m_bBracketSeen)
            m_nColumn = std::max(nLastColumn - n, 0);
        else
            LineFeed();
        break;
    case 'H':
    case 'f':
        if (m_bBracketSeen) {
            m_nRow = std::clamp(p0 - 1, 0, kRows - 1);
            m_nColumn = std::clamp(Parameter(1) - 1, 0, kColumns - 1);
        }
        break;
    case 'J':
        if (p0 == 0) {
            if (m_nColumn < kColumns)
                Erase(m_nRow, m_nColumn, kColumns - 1);
            for (int r = m_nRow + 1; r < kRows; ++r)
                Erase(r, 0, kColumns - 1);
        } else if (p0 == 1) {
            for (int r = 0; r < m_nRow; ++r)
                Erase(r, 0, kColumns - 1);
            Erase(m_nRow, 0, nLastColumn);
        } else if (p0 == 2) {
            for (int r = 0; r < kRows; ++r)
                Erase(r, 0, kColumns - 1);
        }
        break;
    case 'K':
        if (p0 == 0 && m_nColumn < kColumns)
            Erase(m_nRow, m_nColumn, kColumns - 1);
        else if (p0 == 1)
            Erase(m_nRow, 0, nLastColumn);
        else if (p0 == 2)
            Erase(m_nRow, 0, kColumns - 1);
        break;
    case 'M': ReverseIndex(); break;
    case 'h':
    case 'l':
        if (m_bBracketSeen && m_bQuestionSeen && p0 == 6)
            m_bOriginMode = m_nFinal == 'h';
        break;
    case 'm': SelectRendition(); break;
    case 'n': {
        char text[32];
        if (p0 == 6)
            std::snprintf(text, sizeof text, "%c[%d;%dR", ESC, m_nRow + 1, m_nColumn + 1);
        else
            std::snprintf(text, sizeof text, "%c[0n", ESC);
        Answer(text);
        break;
    }
    case 'r': {
        int nTop = std::min(p0 ? p0 : 1, kRows);
        int p1 = Parameter(1);
        int nBottom = std::min(p1 ? p1 : kRows, kRows);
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
    default: return;
    }
    m_pHost->CaretMoved();
}
