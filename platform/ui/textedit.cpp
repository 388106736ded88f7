// The multi-line edit control's widget: the text as paragraphs, each with
// its line breaks, and a layout of only the lines a paint shows.
#include "platform/ui/textedit_p.h"

#include "platform/ui/editparts_p.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {
// The room between the inside of the frame and the text, as
// QPlainTextEdit's document leaves it.
constexpr int kMargin = 4;
// Text is broken into lines a piece of at least this many characters at a
// time (more when the lines are long): each piece costs what it holds, so
// neither a long paragraph nor a word longer than a line costs more than its
// length, and a change costs the pieces around it.
constexpr int kLeastPiece = 1024;
// A paragraph this long is given room to grow when it is set.
constexpr qsizetype kRoomyParagraph = 65536;
}  // namespace

// The text always holds at least one paragraph and each paragraph at least one line, starting at
// 0. Code such as LineCount and length calls back() on these vectors without a check, so an empty
// text is one empty paragraph, not an empty vector.
CTextEditWidget::CTextEditWidget(QWidget* pParent) : QAbstractScrollArea(pParent), CEditCore(this, viewport())
{
    m_paragraphs.resize(1);
    m_paragraphs[0].lines = {0};
    m_starts = {0};
    // Entries of m_starts below m_nNumbered are valid; PlaceOf fills in the rest when it is next
    // called. Entry 0 is always 0, so the count never falls below 1.
    m_nNumbered = 1;
    m_linesBefore = {0};
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's value counts text lines, not pixels: a step of 1 scrolls by one line.
    verticalScrollBar()->setSingleStep(1);
}

CTextEditWidget::~CTextEditWidget() = default;

// ---- the text's places ------------------------------------------------------------------

void CTextEditWidget::RenumberFrom(int nParagraph) const
{
    // Only lowers the mark, so an earlier change whose starts are still waiting to be renumbered
    // is not forgotten. The work itself is left to PlaceOf, which lets several edits in a row pay
    // for it once.
    m_nNumbered = std::min(m_nNumbered, std::max(1, nParagraph));
}

// Turns a position in the whole text into a paragraph and an index in it, first bringing m_starts
// up to date. The break between paragraphs counts as one character: "ab\ncd" has starts {0, 3}, so
// position 2 is the end of paragraph 0 and position 3 is index 0 of paragraph 1.
CTextEditWidget::CPlace CTextEditWidget::PlaceOf(int nPos) const
{
    const int nCount = int(m_paragraphs.size());
    m_starts.resize(size_t(nCount));
    for (; m_nNumbered < nCount; ++m_nNumbered)
        m_starts[size_t(m_nNumbered)] =
            m_starts[size_t(m_nNumbered - 1)] + int(m_paragraphs[size_t(m_nNumbered - 1)].text.size()) + 1;
    // Out-of-range positions go to the nearest end of the text, so callers may pass a start plus a
    // length that runs past it.
    nPos = std::clamp(nPos, 0, m_starts.back() + int(m_paragraphs.back().text.size()));
    const int nParagraph = int(std::upper_bound(m_starts.begin(), m_starts.end(), nPos) - m_starts.begin()) - 1;
    return {nParagraph, nPos - m_starts[size_t(nParagraph)]};
}

int CTextEditWidget::PositionOf(const CPlace& place) const
{
    PlaceOf(0);  // numbers every paragraph
    return m_starts[size_t(place.nParagraph)] + place.nIndex;
}

// Converts a position counted with two characters per line end into one counted with a single
// character. In "ab\ncd" the start of "cd" is 4 there and 3 here; 3 there lies between the two
// characters of the line end and also gives 3.
int CTextEditWidget::PositionFromCrLf(int nCrLf) const
{
    PlaceOf(0);
    // Each line end counts two there: paragraph p starts p later.
    int nParagraph = 0;
    // Finds the last paragraph whose two-character start is not past nCrLf. That start is
    // m_starts[p] + p, which is stored nowhere, so the search is written out here.
    for (int nLow = 0, nHigh = int(m_paragraphs.size()) - 1; nLow <= nHigh;) {
        const int nMid = (nLow + nHigh) / 2;
        if (m_starts[size_t(nMid)] + nMid <= nCrLf) {
            nParagraph = nMid;
            nLow = nMid + 1;
        } else {
            nHigh = nMid - 1;
        }
    }
    // The maximum with 0 covers a negative nCrLf, for which the search leaves paragraph 0.
    const int nIndex = std::max(0, nCrLf - m_starts[size_t(nParagraph)] - nParagraph);
    const int nSize = int(m_paragraphs[size_t(nParagraph)].text.size());
    // Inside a line end: the next paragraph's start.
    if (nIndex > nSize)
        return size_t(nParagraph + 1) < m_paragraphs.size() ? m_starts[size_t(nParagraph + 1)]
                                                            : m_starts[size_t(nParagraph)] + nSize;
    return m_starts[size_t(nParagraph)] + nIndex;
}

// Each paragraph before the position adds one character for its line end, so the paragraph's
// number is the whole difference.
int CTextEditWidget::PositionToCrLf(int nPos) const { return nPos + PlaceOf(nPos).nParagraph; }

// Counts one character for each break between paragraphs, through the + 1 that PlaceOf puts into
// the starts.
int CTextEditWidget::length() const
{
    PlaceOf(0);
    return m_starts.back() + int(m_paragraphs.back().text.size());
}

QString CTextEditWidget::toPlainText() const { return TextRange(0, length()); }

// Both ends pass through PlaceOf and are clamped, so a range past the end yields what there is.
// Paragraphs do not hold their line breaks; they are put back here as '\n'.
QString CTextEditWidget::TextRange(int nPos, int nLength) const
{
    const CPlace from = PlaceOf(nPos), to = PlaceOf(nPos + nLength);
    if (from.nParagraph == to.nParagraph)
        return m_paragraphs[size_t(from.nParagraph)].text.mid(from.nIndex, to.nIndex - from.nIndex);
    QString text;
    text.reserve(std::max(0, nLength));
    text += QStringView(m_paragraphs[size_t(from.nParagraph)].text).mid(from.nIndex);
    for (int p = from.nParagraph + 1; p <= to.nParagraph; ++p) {
        text += u'\n';
        text += p < to.nParagraph ? QStringView(m_paragraphs[size_t(p)].text)
                                  : QStringView(m_paragraphs[size_t(p)].text).left(to.nIndex);
    }
    return text;
}

// ---- breaking paragraphs into lines -------------------------------------------------------

int CTextEditWidget::LineWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int CTextEditWidget::LineHeight() const { return std::max(1, fontMetrics().height()); }

// Wrapping is on while BreakLines looks for the line starts, and off when LayOutLine lays out one
// line already found, which must stay a single line. Direction and tab distance have to be the
// same in both, or a drawn line would not fit the width it was broken for.
QTextOption CTextEditWidget::LineOption(bool bWrap) const
{
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(bWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(80);
    return option;
}

// Appends the line starts of text from nFrom on, as indexes into the paragraph. known holds starts
// that were right before a change, already moved to their new indexes, and nSettled is the index
// from which the text is unchanged. With known empty, the text is broken to its end.
void CTextEditWidget::BreakLines(const QString& text, int nFrom, std::vector<int>& lines, const std::vector<int>& known,
                                 int nSettled)
{
    // Pushed before anything else, so even an empty paragraph gets its one line.
    lines.push_back(nFrom);
    const int nSize = int(text.size());
    const int nWidth = LineWidth();
    // Enough characters for a few lines.
    int nPiece = std::max(kLeastPiece, 8 * nWidth / std::max(1, fontMetrics().averageCharWidth()));
    int nStart = nFrom;
    while (nStart < nSize) {
        int nCount = std::min(nSize - nStart, nPiece);
        // Keeps a surrogate pair whole: a piece that would end on the first half takes the second
        // half too.
        if (nStart + nCount < nSize && text.at(nStart + nCount - 1).isHighSurrogate())
            ++nCount;
        const bool bLast = nStart + nCount >= nSize;
        QTextLayout layout(text.mid(nStart, nCount), font());
        layout.setTextOption(LineOption(true));
        layout.beginLayout();
        std::vector<int> starts;
        // The layout counts from the piece's start; adding nStart makes the starts indexes into
        // the paragraph.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(nWidth);
            starts.push_back(nStart + line.textStart());
        }
        layout.endLayout();
        // Unless the piece reaches the text's end, its last two lines may
        // have been cut short by it: they are broken again with the next.
        size_t nKept = starts.size();
        if (!bLast) {
            // With fewer than four lines, too little would remain after giving up the last two, so
            // the same start is tried with a piece twice as long. That ends at the latest when the
            // piece reaches the end of the text.
            if (starts.size() < 4) {
                nPiece *= 2;
                continue;
            }
            nKept = starts.size() - 2;
        }
        // Entry 0 is nStart, which is in lines already. If a piece that is not the last gives 10
        // lines, nKept is 8: starts 1 to 8 are added, and the next piece begins at start 8, whose
        // line is then broken afresh with the text that follows.
        for (size_t i = 1; i < nKept + (bLast ? 0 : 1); ++i) {
            const int nLine = starts[i];
            lines.push_back(nLine);
            // Past the change, a start known to be one: from here on the
            // lines are the known ones.
            if (nLine >= nSettled && !known.empty()) {
                // A line's breaks depend only on the text from its start on. Once a new line
                // begins where a known one did, in unchanged text, the rest must come out the same
                // and is copied, which keeps typing in a long paragraph cheap.
                const auto it = std::lower_bound(known.begin(), known.end(), nLine);
                if (it != known.end() && *it == nLine) {
                    lines.insert(lines.end(), it + 1, known.end());
                    return;
                }
            }
        }
        if (bLast)
            return;
        nStart = starts[nKept];
    }
}

// Picks the line starts at or after nFrom and shifts them to where a change puts them. With {0,
// 40, 80, 120}, nFrom 50 and nShift 3 the result is {83, 123}. old must be in ascending order.
std::vector<int> CTextEditWidget::Moved(const std::vector<int>& old, int nFrom, int nShift)
{
    std::vector<int> moved;
    for (auto it = std::lower_bound(old.begin(), old.end(), nFrom); it != old.end(); ++it)
        moved.push_back(*it + nShift);
    return moved;
}

// Breaks a changed paragraph again from shortly before nAt. text is the new text, while lines
// still holds the old starts; those before the change remain valid and are kept.
void CTextEditWidget::Rebreak(const QString& text, std::vector<int>& lines, int nAt, const std::vector<int>& known,
                              int nSettled)
{
    if (lines.empty())
        lines = {0};
    // A change may pull a word of its line back onto the line before.
    const size_t nLine = size_t(std::upper_bound(lines.begin(), lines.end(), nAt) - lines.begin());
    // nLine counts the starts up to nAt, so nLine - 1 is the line changed and nLine - 2 the one
    // before it. With {0, 40, 80} and nAt 85, nFirst is 1: the lines are broken again from 40 on.
    const size_t nFirst = nLine >= 2 ? nLine - 2 : 0;
    const int nFrom = lines[nFirst];
    // The start at nFirst is dropped too, because BreakLines pushes nFrom itself.
    lines.resize(nFirst);
    BreakLines(text, nFrom, lines, known, nSettled);
}

// Breaks every paragraph, whatever was known before, and notes the width the lines are now good
// for. It has to be called directly when the text or font is replaced, since EnsureBroken notices
// a change of width only.
void CTextEditWidget::BreakAll()
{
    m_nBrokenFor = LineWidth();
    for (CParagraph& paragraph : m_paragraphs) {
        paragraph.lines.clear();
        BreakLines(paragraph.text, 0, paragraph.lines);
    }
    RecountFrom(0);
}

// Called before line starts are used, because the viewport's width can change between calls, for
// instance when the scroll bar appears or goes.
void CTextEditWidget::EnsureBroken()
{
    if (m_nBrokenFor != LineWidth())
        BreakAll();
}

// Sums up how many lines come before each paragraph, from nParagraph on. Unlike the starts in
// m_starts this is done at once, so the paragraphs' own lines must be final before the call.
void CTextEditWidget::RecountFrom(int nParagraph)
{
    const size_t nCount = m_paragraphs.size();
    m_linesBefore.resize(nCount);
    for (size_t p = size_t(std::max(0, nParagraph)); p < nCount; ++p)
        m_linesBefore[p] = p ? m_linesBefore[p - 1] + int(m_paragraphs[p - 1].lines.size()) : 0;
}

int CTextEditWidget::LineCount() const { return m_linesBefore.back() + int(m_paragraphs.back().lines.size()); }

CTextEditWidget::CPlace CTextEditWidget::LinePlace(int nLine) const
{
    nLine = std::clamp(nLine, 0, LineCount() - 1);
    const int nParagraph =
        int(std::upper_bound(m_linesBefore.begin(), m_linesBefore.end(), nLine) - m_linesBefore.begin()) - 1;
    return {nParagraph, nLine - m_linesBefore[size_t(nParagraph)]};
}

// An index where one line ends and the next begins counts as the next line's start. LineEndOf,
// PositionLinesAway and PositionAt step back a character at such a break for this reason.
int CTextEditWidget::LineOf(const CPlace& place) const
{
    const std::vector<int>& lines = m_paragraphs[size_t(place.nParagraph)].lines;
    const int nLine = int(std::upper_bound(lines.begin(), lines.end(), place.nIndex) - lines.begin()) - 1;
    return m_linesBefore[size_t(place.nParagraph)] + std::max(0, nLine);
}

// The index just past the line, which is the next line's start. It takes in the blank the line was
// broke at, if there is one.
int CTextEditWidget::LineEnd(const CParagraph& paragraph, int nLine) const
{
    return size_t(nLine + 1) < paragraph.lines.size() ? paragraph.lines[size_t(nLine + 1)] : int(paragraph.text.size());
}

// Lays out a single line of a paragraph, so positions in the layout count from the line's start
// and callers add or subtract it. Text being composed by the input method is shown within the line
// at nPreeditAt without breaking the paragraph again.
void CTextEditWidget::LayOutLine(QTextLayout& layout, int nParagraph, int nLine, int nPreeditAt) const
{
    const CParagraph& paragraph = m_paragraphs[size_t(nParagraph)];
    const int nStart = paragraph.lines[size_t(nLine)];
    layout.setText(paragraph.text.mid(nStart, LineEnd(paragraph, nLine) - nStart));
    layout.setFont(font());
    layout.setTextOption(LineOption(false));
    layout.setPreeditArea(m_strPreedit.isEmpty() ? -1 : nPreeditAt, m_strPreedit);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

std::vector<int> CTextEditWidget::LineStarts(int nParagraph)
{
    EnsureBroken();
    return m_paragraphs.at(size_t(nParagraph)).lines;
}

// ---- the text, the cursor and the selection -----------------------------------------------

void CTextEditWidget::setPlainText(const QString& text)
{
    m_paragraphs.clear();
    for (qsizetype nFrom = 0;;) {
        const qsizetype nEnd = text.indexOf(u'\n', nFrom);
        // A length of -1 takes the rest of the text. Text that ends in '\n' therefore gets an
        // empty last paragraph, and empty text gets one empty paragraph.
        m_paragraphs.push_back({text.mid(nFrom, nEnd < 0 ? -1 : nEnd - nFrom), {}});
        if (nEnd < 0)
            break;
        nFrom = nEnd + 1;
    }
    // A long paragraph gets room to grow, so the first keys typed into it
    // do not move all of it to a larger block.
    for (CParagraph& paragraph : m_paragraphs)
        if (paragraph.text.size() >= kRoomyParagraph)
            paragraph.text.reserve(paragraph.text.size() + paragraph.text.size() / 8);
    // All starts but the first belong to the old text. They must be given up before anything below
    // asks for a place.
    m_nNumbered = 1;
    // The new paragraphs have no lines yet, and EnsureBroken would skip them if the width is
    // unchanged.
    BreakAll();
    m_nCursor = m_nAnchor = 0;
    m_goalX = -1;
    ResetEditing();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Comes last, so whoever is told of the change finds the text, lines, cursor and scroll bar in
    // agreement.
    TextChanged();
}

// The anchor is the end that stays put, and it may lie after the cursor. Unlike MoveCursor,
// nothing here scrolls to the cursor.
void CTextEditWidget::setSelection(int nAnchor, int nCursor)
{
    const int nLength = length();
    m_bJoinTyping = false;
    m_nAnchor = std::clamp(nAnchor, 0, nLength);
    m_nCursor = std::clamp(nCursor, 0, nLength);
    m_goalX = -1;
    StartBlinking();
    viewport()->update();
}

void CTextEditWidget::selectAll() { setSelection(0, length()); }

// With bMark the anchor stays and the selection grows or shrinks; without it the selection
// collapses at nPos. bKeepGoal is for moves up and down, which must keep aiming at the x they
// started from. nPos may be out of range.
void CTextEditWidget::MoveCursor(int nPos, bool bMark, bool bKeepGoal)
{
    nPos = std::clamp(nPos, 0, length());
    // Moving the cursor or dropping a selection ends a run of joined typing; a call that changes
    // neither leaves it going.
    if (nPos != m_nCursor || (!bMark && m_nAnchor != nPos))
        m_bJoinTyping = false;
    m_nCursor = nPos;
    if (!bMark)
        m_nAnchor = nPos;
    if (!bKeepGoal)
        m_goalX = -1;
    ensureCursorVisible();
    StartBlinking();
    viewport()->update();
}

// Steps by a function that knows one paragraph's text only. At the paragraph's edge the step is
// over the line break, which is one position: in "ab\ncd", forward from 2 gives 3. At the ends of
// the text the result is -1 or one past the length, so callers must clamp it as MoveCursor does.
int CTextEditWidget::StepIn(int nPos, bool bForward, int (*pStep)(const QString&, int)) const
{
    const CPlace place = PlaceOf(nPos);
    const QString& text = m_paragraphs[size_t(place.nParagraph)].text;
    if (bForward ? place.nIndex >= text.size() : place.nIndex == 0)
        return nPos + (bForward ? 1 : -1);
    return nPos - place.nIndex + pStep(text, place.nIndex);
}

int CTextEditWidget::NextChar(int nPos) const { return StepIn(nPos, true, NextCharIn); }

int CTextEditWidget::PreviousChar(int nPos) const { return StepIn(nPos, false, PreviousCharIn); }

int CTextEditWidget::NextWord(int nPos) const { return StepIn(nPos, true, NextWordIn); }

int CTextEditWidget::PreviousWord(int nPos) const { return StepIn(nPos, false, PreviousWordIn); }

void CTextEditWidget::SelectWordAt(int nPos)
{
    const CPlace place = PlaceOf(nPos);
    const QString& text = m_paragraphs[size_t(place.nParagraph)].text;
    const int nBase = nPos - place.nIndex;
    // Looking back from one past the index lets a word that starts right at nPos be found, instead
    // of the word before it. The minimum keeps this within the text at the paragraph's end.
    const int nStart = PreviousWordIn(text, std::min(place.nIndex + 1, int(text.size())));
    int nEnd = NextWordIn(text, nStart);
    // Leaves out the blanks after the word, but does not go back beyond the place asked for. In
    // "one two" with nPos 1, an end of 4 becomes 3.
    while (nEnd > place.nIndex && nEnd > nStart && text.at(nEnd - 1).isSpace())
        --nEnd;
    // The first move sets the anchor at the word's start, the second extends the selection and
    // leaves the cursor at its end.
    MoveCursor(nBase + nStart, false);
    MoveCursor(nBase + nEnd, true);
}

int CTextEditWidget::LineStartOf(int nPos)
{
    EnsureBroken();
    const CPlace place = PlaceOf(nPos);
    const CPlace line = LinePlace(LineOf(place));
    // nPos - place.nIndex is where the paragraph starts in the whole text; the line's start within
    // the paragraph is added to it.
    return nPos - place.nIndex + m_paragraphs[size_t(line.nParagraph)].lines[size_t(line.nIndex)];
}

int CTextEditWidget::LineEndOf(int nPos)
{
    EnsureBroken();
    const CPlace place = PlaceOf(nPos);
    const CPlace line = LinePlace(LineOf(place));
    const CParagraph& paragraph = m_paragraphs[size_t(line.nParagraph)];
    // For "one two" broken into lines at 0 and 4, the end of the first line is 4, which as a
    // cursor position belongs to the second line. The step back below makes it 3.
    int nEnd = LineEnd(paragraph, line.nIndex);
    // A line a break ends (not the paragraph's last) ends before the blank
    // it broke at, so the cursor stays on it.
    if (nEnd < int(paragraph.text.size()) && nEnd > paragraph.lines[size_t(line.nIndex)])
        nEnd = PreviousCharIn(paragraph.text, nEnd);
    return nPos - place.nIndex + nEnd;
}

// Gives the position nLines below the cursor (above, if negative) without moving it. Lines past
// either end are clamped to the first or last.
int CTextEditWidget::PositionLinesAway(int nLines)
{
    EnsureBroken();
    // The x is taken once and kept over a run of vertical moves, so passing through a short line
    // does not pull the cursor to the left for good. Other moves and edits reset it to -1.
    if (m_goalX < 0)
        m_goalX = CursorX(m_nCursor);
    const int nLine = std::clamp(LineOf(PlaceOf(m_nCursor)) + nLines, 0, LineCount() - 1);
    const CPlace line = LinePlace(nLine);
    QTextLayout layout;
    LayOutLine(layout, line.nParagraph, line.nIndex);
    const CParagraph& paragraph = m_paragraphs[size_t(line.nParagraph)];
    const int nStart = paragraph.lines[size_t(line.nIndex)];
    int nIndex = nStart + layout.lineAt(0).xToCursor(m_goalX);
    const int nEnd = LineEnd(paragraph, line.nIndex);
    // An x to the right of a wrapped line gives its end, which would put the cursor on the next
    // line; the last character's start keeps it on this one.
    if (nIndex >= nEnd && nEnd < int(paragraph.text.size()) && nEnd > nStart)
        nIndex = PreviousCharIn(paragraph.text, nEnd);
    return PositionOf({line.nParagraph, nIndex});
}

// ---- editing ----------------------------------------------------------------------------

void CTextEditWidget::ReplaceText(int nPos, int nLength, const QString& text)
{
    // The old line starts are reused below, so they must fit the current width before the text
    // changes.
    EnsureBroken();
    const CPlace from = PlaceOf(nPos), to = PlaceOf(nPos + nLength);
    const int nNewLine = int(text.indexOf(u'\n'));
    if (nNewLine < 0 && from.nParagraph == to.nParagraph) {
        // Inside one paragraph: its lines again from the change on, until
        // they meet the lines after it.
        CParagraph& paragraph = m_paragraphs[size_t(from.nParagraph)];
        const int nShift = int(text.size()) - (to.nIndex - from.nIndex);
        // Taken before Rebreak cuts the old starts off. Replacing 2 characters at index 10 by 5
        // gives nShift 3: an old start at 40 is expected at 43, and the text is settled from 15
        // on.
        const std::vector<int> known = Moved(paragraph.lines, to.nIndex, nShift);
        paragraph.text.replace(from.nIndex, to.nIndex - from.nIndex, text);
        Rebreak(paragraph.text, paragraph.lines, from.nIndex, known, from.nIndex + int(text.size()));
    } else {
        // The first paragraph keeps its start, the last its end; what comes
        // between them is new. The lines of the first are broken again from
        // the change on, those of the last until they meet its lines after
        // the change.
        std::vector<QString> pieces;
        // Gives at least one piece. Exactly one means the new text has no line break but the range
        // covers some, so the first and last paragraphs become one.
        for (qsizetype nFrom = 0;;) {
            const qsizetype nEnd = text.indexOf(u'\n', nFrom);
            pieces.push_back(text.mid(nFrom, nEnd < 0 ? -1 : nEnd - nFrom));
            if (nEnd < 0)
                break;
            nFrom = nEnd + 1;
        }
        CParagraph last;
        // The end of the last paragraph is copied before the first is moved away, since both are
        // the same one when a line break is typed into a paragraph.
        last.text = m_paragraphs[size_t(to.nParagraph)].text.mid(to.nIndex);
        // Shifted by -to.nIndex, the starts count from the beginning of the copied end.
        const std::vector<int> lastLines = Moved(m_paragraphs[size_t(to.nParagraph)].lines, to.nIndex, -to.nIndex);
        std::vector<CParagraph> made(pieces.size());
        made.front() = std::move(m_paragraphs[size_t(from.nParagraph)]);
        made.front().text.truncate(from.nIndex);
        made.front().text += pieces.front();
        if (pieces.size() > 1) {
            // The first paragraph now ends with its piece, so none of the lines that followed the
            // change can be met again.
            Rebreak(made.front().text, made.front().lines, from.nIndex, {}, 0);
            for (size_t i = 1; i < pieces.size(); ++i) {
                made[i].text = pieces[i];
                if (i + 1 < pieces.size())
                    BreakLines(made[i].text, 0, made[i].lines);
            }
        }
        // The last paragraph's end joins the last piece: its lines after the
        // change hold once a line meets one of them.
        CParagraph& back = made.back();
        // nJoin is where the change begins in the last new paragraph: its start if it is a new
        // one, or the old index if all was joined into the first. nKept is where the old end
        // begins in it, and so where the text is settled.
        const int nJoin = pieces.size() > 1 ? 0 : from.nIndex;
        const int nKept = nJoin + int(pieces.back().size());
        back.text += last.text;
        std::vector<int> known;
        known.reserve(lastLines.size());
        for (const int nLine : lastLines)
            known.push_back(nLine + nKept);
        if (pieces.size() > 1)
            back.lines = {0};
        Rebreak(back.text, back.lines, nJoin, known, nKept);
        // Takes out the whole range, with to's paragraph included; its remaining text is already
        // in made.back().
        m_paragraphs.erase(m_paragraphs.begin() + from.nParagraph, m_paragraphs.begin() + to.nParagraph + 1);
        m_paragraphs.insert(m_paragraphs.begin() + from.nParagraph, std::make_move_iterator(made.begin()),
                            std::make_move_iterator(made.end()));
    }
    // The first paragraph still starts where it did, so only later starts are outdated. Both calls
    // must come before the next look-up of a place or line, which would otherwise mix new
    // paragraphs with old counts.
    RenumberFrom(from.nParagraph + 1);
    RecountFrom(from.nParagraph);
}

void CTextEditWidget::insertPlainText(const QString& text) { InsertTyped(text, false); }

void CTextEditWidget::removeSelectedText() { DeleteSelection(); }

QString CTextEditWidget::FromClipboard(QString text) const
{
    // Pairs go first: were lone '\r' replaced before them, "\r\n" would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void CTextEditWidget::FollowText()
{
    // The remembered x came from the text before the change.
    m_goalX = -1;
    UpdateScrollBar();
    ensureCursorVisible();
}

void CTextEditWidget::setReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !bReadOnly);
    if (hasFocus())
        StartBlinking();
    viewport()->update();
}

// ---- the view ---------------------------------------------------------------------------

void CTextEditWidget::UpdateScrollBar()
{
    EnsureBroken();
    // Counts whole lines, and at least one, even if the viewport is lower than a line. For a
    // height of 104 and lines of 20, 5 are shown, so 12 lines give a range of 0 to 7.
    const int nShown = std::max(1, (viewport()->height() - kMargin) / LineHeight());
    QScrollBar* pBar = verticalScrollBar();
    pBar->setPageStep(nShown);
    pBar->setRange(0, std::max(0, LineCount() - nShown));
}

int CTextEditWidget::TopLine() const { return verticalScrollBar()->value(); }

QPoint CTextEditWidget::TextOrigin() const { return QPoint(kMargin, kMargin); }

void CTextEditWidget::ensureCursorVisible()
{
    // The range must fit the current lines first, because setValue clamps to it and could stop
    // short of a line just added.
    UpdateScrollBar();
    const int nLine = LineOf(PlaceOf(m_nCursor));
    const int nShown = std::max(1, (viewport()->height() - kMargin) / LineHeight());
    QScrollBar* pBar = verticalScrollBar();
    if (nLine < pBar->value())
        pBar->setValue(nLine);
    else if (nLine >= pBar->value() + nShown)
        pBar->setValue(nLine - nShown + 1);
}

int CTextEditWidget::PositionAt(QPoint at)
{
    EnsureBroken();
    // Division rounds toward zero, so a point above the text needs one line less. With an origin
    // of 4 and lines of 20, y = -10 gives 0 and then -1, the line above the top one. A drag above
    // the box can thus reach lines scrolled out of view.
    const int nLine =
        std::clamp(TopLine() + (at.y() - TextOrigin().y()) / LineHeight() - (at.y() < TextOrigin().y() ? 1 : 0), 0,
                   LineCount() - 1);
    const CPlace line = LinePlace(nLine);
    QTextLayout layout;
    LayOutLine(layout, line.nParagraph, line.nIndex);
    const CParagraph& paragraph = m_paragraphs[size_t(line.nParagraph)];
    const int nStart = paragraph.lines[size_t(line.nIndex)];
    int nIndex = nStart + layout.lineAt(0).xToCursor(at.x() - TextOrigin().x());
    const int nEnd = LineEnd(paragraph, line.nIndex);
    if (nIndex >= nEnd && nEnd < int(paragraph.text.size()) && nEnd > nStart)
        nIndex = PreviousCharIn(paragraph.text, nEnd);
    return PositionOf({line.nParagraph, nIndex});
}

// Measured from the line's left edge, without the margin; CursorRect adds TextOrigin.
qreal CTextEditWidget::CursorX(int nPos)
{
    EnsureBroken();
    const CPlace place = PlaceOf(nPos);
    const CPlace line = LinePlace(LineOf(place));
    QTextLayout layout;
    LayOutLine(layout, line.nParagraph, line.nIndex);
    return layout.lineAt(0).cursorToX(place.nIndex - m_paragraphs[size_t(line.nParagraph)].lines[size_t(line.nIndex)]);
}

QRect CTextEditWidget::CursorRect()
{
    EnsureBroken();
    const int nLine = LineOf(PlaceOf(m_nCursor));
    // Counted from the top line, so y is negative or below the viewport when the cursor's line is
    // scrolled out of view.
    const int y = TextOrigin().y() + (nLine - TopLine()) * LineHeight();
    const int x = TextOrigin().x() + qRound(CursorX(m_nCursor));
    return QRect(x - 5, y, 10 + style()->pixelMetric(QStyle::PM_TextCursorWidth), LineHeight() + 1);
}

void CTextEditWidget::paintEvent(QPaintEvent*)
{
    EnsureBroken();
    QPainter painter(viewport());
    const QPalette pal = palette();
    painter.fillRect(viewport()->rect(), pal.base());
    painter.setPen(pal.text().color());
    const int nHeight = LineHeight();
    const CPlace cursor = PlaceOf(m_nCursor);
    const int nSelStart = selectionStart(), nSelEnd = selectionEnd();
    // The caret is left out in a read-only box, though a selection is still drawn there.
    const bool bCaret = m_bCursorOn && hasFocus() && !m_bReadOnly;
    const int nLines = LineCount();
    int y = TextOrigin().y();
    // Starts at the top line and stops at the bottom edge, so a paint lays out only the lines
    // shown, however long the text is.
    for (int nLine = TopLine(); nLine < nLines && y < viewport()->height(); ++nLine, y += nHeight) {
        const CPlace line = LinePlace(nLine);
        const CParagraph& paragraph = m_paragraphs[size_t(line.nParagraph)];
        const int nStart = paragraph.lines[size_t(line.nIndex)], nEnd = LineEnd(paragraph, line.nIndex);
        const bool bLastOfParagraph = nEnd >= int(paragraph.text.size());
        // The cursor's line: where a break and the next line's start meet,
        // the cursor is at the next line's start.
        const bool bCursorHere = line.nParagraph == cursor.nParagraph && cursor.nIndex >= nStart &&
                                 (cursor.nIndex < nEnd || (bLastOfParagraph && cursor.nIndex == nEnd));
        QTextLayout layout;
        // Composed text goes into the cursor's line alone; -1 keeps it out of the others.
        LayOutLine(layout, line.nParagraph, line.nIndex, bCursorHere ? cursor.nIndex - nStart : -1);
        QList<QTextLayout::FormatRange> selections;
        const int nLinePos = PositionOf({line.nParagraph, nStart});
        // Selection ends are made relative to the line. For a line over 10 to 20 inside its
        // paragraph, a selection of 15 to 30 gives 5 to 10. A line outside the selection gets an
        // nTo below nFrom: 25 to 30 gives 15 and 10.
        const int nFrom = std::max(nSelStart, nLinePos) - nLinePos;
        // A selection over the paragraph's end shows on its line end too.
        const int nTo = std::min(nSelEnd, nLinePos + (nEnd - nStart) + (bLastOfParagraph ? 1 : 0)) - nLinePos;
        AddSelection(selections, nFrom, nTo, pal);
        const QPointF topLeft(TextOrigin().x(), y);
        layout.draw(&painter, topLeft, selections);
        if (bCaret && bCursorHere) {
            // While text is being composed, the caret stands inside it, m_nPreeditCursor past the
            // place where it is inserted.
            const int nAt = cursor.nIndex - nStart + (m_strPreedit.isEmpty() ? 0 : m_nPreeditCursor);
            layout.drawCursor(&painter, topLeft, nAt, style()->pixelMetric(QStyle::PM_TextCursorWidth));
        }
    }
}

void CTextEditWidget::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The lines are broken for the new width, and the cursor's line stays shown.
    EnsureBroken();
    UpdateScrollBar();
    ensureCursorVisible();
}

// The bar counts lines, so the distances passed in are not pixels and the contents cannot be
// shifted by them; all is painted again.
void CTextEditWidget::scrollContentsBy(int, int) { viewport()->update(); }

void CTextEditWidget::timerEvent(QTimerEvent* e)
{
    if (!Blink(e))
        QAbstractScrollArea::timerEvent(e);
}

void CTextEditWidget::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // These change how wide or how directed the text is while LineWidth may stay the same, so
        // EnsureBroken would keep the old lines.
        BreakAll();
        UpdateScrollBar();
        viewport()->update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange: viewport()->update(); break;
    default: break;
    }
}

// ---- keys ---------------------------------------------------------------------------------

bool CTextEditWidget::event(QEvent* e)
{
    // The keys the box acts on itself go to it, not to a menu's
    // accelerator, as QPlainTextEdit keeps them.
    if (e->type() == QEvent::ShortcutOverride && IsOwnShortcut(static_cast<QKeyEvent*>(e), m_bReadOnly, true))
        e->accept();
    return QAbstractScrollArea::event(e);
}

void CTextEditWidget::keyPressEvent(QKeyEvent* e)
{
    // The handlers are asked in turn and the first to take the key ends the search. A key none of
    // them takes stays unaccepted, and Qt passes it on to the parent widget.
    e->setAccepted(RunEditKey(e) || RunEndKey(e) || RunMoveKey(e) || RunLinesKey(e) || RunDeleteKey(e) ||
                   RunBreakKey(e) || RunTypingKey(e));
}

bool CTextEditWidget::RunEndKey(QKeyEvent* e)
{
    using K = QKeySequence;
    // One branch serves both moving and selecting; whether the selecting key matched decides if
    // the anchor stays. The block keys below act on the line as shown, not on the whole paragraph.
    if (e->matches(K::MoveToStartOfDocument) || e->matches(K::SelectStartOfDocument))
        MoveCursor(0, e->matches(K::SelectStartOfDocument));
    else if (e->matches(K::MoveToEndOfDocument) || e->matches(K::SelectEndOfDocument))
        MoveCursor(length(), e->matches(K::SelectEndOfDocument));
    else if (IsStandardKey(e, {K::MoveToStartOfLine, K::MoveToStartOfBlock}))
        MoveCursor(LineStartOf(m_nCursor), false);
    else if (IsStandardKey(e, {K::MoveToEndOfLine, K::MoveToEndOfBlock}))
        MoveCursor(LineEndOf(m_nCursor), false);
    else if (IsStandardKey(e, {K::SelectStartOfLine, K::SelectStartOfBlock}))
        MoveCursor(LineStartOf(m_nCursor), true);
    else if (IsStandardKey(e, {K::SelectEndOfLine, K::SelectEndOfBlock}))
        MoveCursor(LineEndOf(m_nCursor), true);
    else
        return false;
    return true;
}

bool CTextEditWidget::RunLinesKey(QKeyEvent* e)
{
    using K = QKeySequence;
    const int nShown = std::max(1, (viewport()->height() - kMargin) / LineHeight());
    if (e->matches(K::MoveToNextLine) || e->matches(K::SelectNextLine)) {
        MoveCursor(PositionLinesAway(1), e->matches(K::SelectNextLine), true);
    } else if (e->matches(K::MoveToPreviousLine) || e->matches(K::SelectPreviousLine)) {
        MoveCursor(PositionLinesAway(-1), e->matches(K::SelectPreviousLine), true);
    } else if (e->matches(K::MoveToNextPage) || e->matches(K::SelectNextPage)) {
        const int nTo = PositionLinesAway(nShown);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + nShown);
        MoveCursor(nTo, e->matches(K::SelectNextPage), true);
    } else if (e->matches(K::MoveToPreviousPage) || e->matches(K::SelectPreviousPage)) {
        const int nTo = PositionLinesAway(-nShown);
        verticalScrollBar()->setValue(verticalScrollBar()->value() - nShown);
        MoveCursor(nTo, e->matches(K::SelectPreviousPage), true);
    } else {
        return false;
    }
    return true;
}

bool CTextEditWidget::RunBreakKey(QKeyEvent* e)
{
    // In a read-only box these go on to the dialog.
    if (m_bReadOnly)
        return false;
    // Shift+Enter makes the same line break as Enter. With any other modifier, such as Ctrl, the
    // key is not taken here.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        InsertTyped(QStringLiteral("\n"), true);
    else if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier)
        InsertTyped(QStringLiteral("\t"), true);
    else
        return false;
    return true;
}

// ---- the input method ---------------------------------------------------------------------

void CTextEditWidget::inputMethodEvent(QInputMethodEvent* e)
{
    if (!TakeInputMethod(e))
        return;
    ensureCursorVisible();
    viewport()->update();
}

QVariant CTextEditWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method is told of the cursor's paragraph.
    const CPlace place = PlaceOf(m_nCursor);
    if (std::optional<QVariant> answer =
            AnswerInputMethod(query, m_paragraphs[size_t(place.nParagraph)].text, m_nCursor - place.nIndex))
        return *answer;
    return QAbstractScrollArea::inputMethodQuery(query);
}

// ---- the mouse ----------------------------------------------------------------------------

void CTextEditWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    if (IsThirdClick(at)) {
        // A third click selects the paragraph.
        const CPlace place = PlaceOf(PositionAt(at));
        // Selects from the paragraph's start to the end of its text; the line break after it is
        // not included.
        const int nStart = PositionOf({place.nParagraph, 0});
        MoveCursor(nStart, false);
        MoveCursor(nStart + int(m_paragraphs[size_t(place.nParagraph)].text.size()), true);
        return;
    }
    // Shift keeps the anchor, so the click extends the selection to the point.
    MoveCursor(PositionAt(at), e->modifiers() & Qt::ShiftModifier);
}

void CTextEditWidget::mouseMoveEvent(QMouseEvent* e) { DragMouse(e); }

void CTextEditWidget::mouseReleaseEvent(QMouseEvent* e) { ReleaseMouse(e); }

void CTextEditWidget::mouseDoubleClickEvent(QMouseEvent* e) { DoubleClickMouse(e); }

// ---- the focus and the edit menu ------------------------------------------------------------

void CTextEditWidget::focusInEvent(QFocusEvent* e)
{
    StartBlinking();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void CTextEditWidget::focusOutEvent(QFocusEvent* e)
{
    // Typing after the focus returns does not join what was typed before it left.
    m_bJoinTyping = false;
    StopBlinking();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void CTextEditWidget::contextMenuEvent(QContextMenuEvent* e) { PopUpMenu(e); }
