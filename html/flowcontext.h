// The layout state of a page: lines run from a left to a right margin and
// stack downwards. Margins live on stacks whose entries may hold only for a
// given height, which is how floats and indented blocks narrow the lines
// beside them.
#pragma once
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

// A margin that holds without limit.
constexpr LONG kOpenEndedMargin = 0xFFFFFF;
// The farthest a place on a page lies from the page's origin, across or
// down: no page comes near it, and the sum of two places still fits the
// integers. Places that a page's sizes add up are held within it.
constexpr LONG kMaxPagePlace = 0x3FFFFFFF;
inline LONG AddPlaces(LONG a, LONG b)
{
    const long long n = (long long)a + b;
    return LONG(n > kMaxPagePlace ? kMaxPagePlace : n < -kMaxPagePlace ? -kMaxPagePlace : n);
}
// Remaining heights below this belong to margins of limited height (floats).
constexpr LONG kLimitedMarginBound = 0x7FFFFF;

class CMarginStack {
public:
    struct Entry {
        LONG x;
        LONG height;
        LONG remaining;
    };

    // Drops the saved entries; the margin in force becomes the only saved
    // one and x the open-ended current margin.
    void Reset(LONG x);
    void Push(LONG x, LONG height);
    void Indent(LONG dx) { Push(m_nX + dx, kOpenEndedMargin); }
    void PushFor(LONG dx, LONG height) { Push(m_nX + dx, height); }
    // Consumes dy of the current margin's height; an exhausted margin is
    // popped.
    void Advance(LONG dy);
    // The last saved margin becomes current; the distance consumed under the
    // popped one counts for it too.
    void Pop();

    LONG GetX() const { return m_nX; }
    LONG GetHeight() const { return m_nHeight; }
    LONG GetRemaining() const { return m_nRemaining; }
    int GetCount() const { return int(m_saved.size()); }

private:
    std::vector<Entry> m_saved;
    LONG m_nX = 0;
    LONG m_nHeight = kOpenEndedMargin;
    LONG m_nRemaining = kOpenEndedMargin;
};

// Flow flags.
enum : DWORD {
    FLOW_ENDEDBLANK = 0x1,   // the last text run ended with a blank
    FLOW_BREAKOK = 0x2,      // a line break is allowed after the last element
    FLOW_RETRY = 0x4,        // the current line is laid out a second time
    FLOW_PROVISIONAL = 0x8,  // in a table pass that only measures: not placed on pages
};

// Continuation values besides a text offset.
enum { CONT_FINISHED = -2, CONT_RESTART = -1 };

// List-level kinds.
enum : BYTE {
    LIST_UL = 0x01,
    LIST_OL = 0x02,
    LIST_MENU = 0x04,
    LIST_DIR = 0x08,
    LIST_INDENTED = 0x10,
};
constexpr int kListLevels = 16;  // record 0 is outside any list

struct CListLevel {
    SHORT counter = 0;
    BYTE kind = 0;
    BYTE marker = 0;
};

// Vertical positions are relative to m_nOrigin, a document y.
class CFlowContext {
public:
    // Ends the current line; an empty line stays.
    void NewLine(LONG nExtra);
    // Moves below the floats of the given sides (1 left, 2 right).
    void ClearFloats(int nSides);
    void EndBlock();

    // Opens a list level; beyond the last record no level is opened, and the
    // matching CloseListLevel closes nothing. Returns the record in force.
    CListLevel& OpenListLevel(BYTE kind, BYTE marker);
    void CloseListLevel();
    CListLevel& GetListLevel() { return m_aListLevels[m_nListDepth]; }

    LONG m_nItemX = 0;
    LONG m_nLineTop = 0;
    LONG m_nPenX = 0;
    LONG m_nLineBottom = 0;
    LONG m_nOrigin = 0;
    DWORD m_dwFlags = 0;
    COLORREF m_crText = 0;
    COLORREF m_crLink = 0xFF0000;
    COLORREF m_crActiveLink = 0xFF0000;
    COLORREF m_crVisitedLink = 0x800080;
    BOOL m_bRepeat = FALSE;
    CMarginStack m_left;
    CMarginStack m_right;
    LONG m_nElemAscent = 0;
    LONG m_nElemDescent = 0;
    LONG m_nLineAscent = 0;
    LONG m_nLineDescent = 0;
    int m_nContinuation = CONT_FINISHED;
    CListLevel m_aListLevels[kListLevels];
    int m_nListDepth = 0;
    int m_nListOverflow = 0;  // levels opened beyond the last record
    int m_nCurrentIndex = 0;
    int m_nLineStartIndex = 0;
    int m_nBreakIndex = -1;
    DWORD m_dwLineStyle = 0;
};

// Counters shared by the elements of one layout pass.
struct CLayoutCounters {
    int nBlockquoteDepth = 0;
    int nAddressDepth = 0;
    int nDefListDepth = 0;
    int nDefIndentDepth = 0;
    // Measured once, in the screen's default font.
    BOOL bMarkersMeasured = FALSE;
    CSize sizeNumberMarker;  // "123._"
    CSize sizeBulletMarker;  // "__"
    LONG nMarkerDescent = 0;
    // Counts layout passes from the top, so a nested table knows whether
    // its content can have changed since it was last measured.
    unsigned nPass = 0;
    // Lines move to the next page: a height depends on where it falls.
    BOOL bPaging = FALSE;
    LONG nPageHeight = 0;
};
CLayoutCounters& LayoutCounters();
