// The one-line edit control's widget: the whole text in one string, and a
// layout of the characters from the first one shown to the box's right edge.
#include "platform/ui/lineedit_p.h"

#include "platform/ui/editparts_p.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLine>
#include <QTextOption>

namespace {
// The room QLineEdit leaves between the inside of its frame and the text.
constexpr int kHorizontalMargin = 2;
// Used only by the two size hints; LineRect centres the text in the height the box really has.
constexpr int kVerticalMargin = 1;
// The most characters laid out at once, whatever their widths: a run of
// characters that take no room stops here.
constexpr int kMostLaidOut = 4096;
// Lays the text out as one unwrapped line. createLine makes a line even for an empty text, so
// callers can read lineAt(0) without asking first.
void LayOut(QTextLayout& layout, const QString& text, const QFont& font, Qt::LayoutDirection direction,
            int nPreeditAt = -1, const QString& strPreedit = QString())
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    // Trailing blanks have to count in naturalTextWidth, which the scrolling code compares with
    // the box's width; a text ending in spaces would otherwise measure too short.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    // Position -1 with an empty string takes away the composition text of an earlier layout, since
    // m_layout is used again and again.
    layout.setPreeditArea(strPreedit.isEmpty() ? -1 : nPreeditAt, strPreedit);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}
}  // namespace

CLineEditWidget::CLineEditWidget(const QString& text, QWidget* pParent)
    : QWidget(pParent), CEditCore(this, this), m_text(text)
{
    m_nCursor = m_nAnchor = int(m_text.size());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    // QTextLayout normally drops its shaping data after endLayout. Keeping it lets a blink of the
    // caret repaint without shaping the characters again.
    m_layout.setCacheEnabled(true);
}

CLineEditWidget::~CLineEditWidget() = default;

// ---- the text, the cursor and the selection ------------------------------------

void CLineEditWidget::setText(const QString& text)
{
    // Compared before the assignment, while the old text still exists. TextChanged runs last, so
    // whoever it tells finds the text, cursor and layout already in agreement.
    const bool bChanged = text != m_text;
    m_text = text;
    m_nCursor = m_nAnchor = int(m_text.size());
    ResetEditing();
    Invalidate();
    KeepCursorShown();
    update();
    if (bChanged)
        TextChanged();
}

// The anchor stays at nStart and the cursor takes the other end, so setSelection(5, -2) gives
// anchor 5 and cursor 3. In a text of 10 characters, setSelection(8, 5) ends at 10. A start
// outside the text changes nothing at all.
void CLineEditWidget::setSelection(int nStart, int nLength)
{
    const int nSize = int(m_text.size());
    if (nStart < 0 || nStart > nSize)
        return;
    m_bJoinTyping = false;
    m_nAnchor = nStart;
    m_nCursor = std::clamp(nStart + nLength, 0, nSize);
    if (nLength == 0)
        m_nAnchor = m_nCursor;
    KeepCursorShown();
    StartBlinking();
    update();
}

void CLineEditWidget::selectAll()
{
    m_bJoinTyping = false;
    m_nAnchor = 0;
    m_nCursor = int(m_text.size());
    KeepCursorShown();
    update();
}

void CLineEditWidget::deselect()
{
    // The cursor stays where it is and the anchor comes to it, so the view never scrolls here.
    if (!hasSelectedText())
        return;
    m_nAnchor = m_nCursor;
    update();
}

// The selection is whatever lies between anchor and cursor, and bMark keeps the anchor. With
// anchor 2 and cursor 5, moving to 8 selects 2 to 8 when bMark is set, and otherwise leaves both
// at 8 with nothing selected.
void CLineEditWidget::MoveCursor(int nPos, bool bMark)
{
    nPos = std::clamp(nPos, 0, int(m_text.size()));
    // A call that changes neither the cursor nor the selection leaves m_bJoinTyping as it was.
    if (nPos != m_nCursor || (!bMark && m_nAnchor != nPos))
        m_bJoinTyping = false;
    m_nCursor = nPos;
    if (!bMark)
        m_nAnchor = nPos;
    KeepCursorShown();
    StartBlinking();
    update();
}

// ---- editing --------------------------------------------------------------------

void CLineEditWidget::ReplaceText(int nPos, int nLength, const QString& text)
{
    // Changes only the string and marks the layout stale. The cursor, the anchor and m_nFirst may
    // point past the new end until Replaced and KeepCursorShown have put them right.
    m_text.replace(nPos, nLength, text);
    Invalidate();
}

// Corrects m_nFirst after a change. With m_nFirst at 10, three characters at 2 replaced by one
// move it to 8, and the same characters stay in view. A change from 8 to 13 straddles it, so the
// view then starts at 8. A change that starts after it leaves it alone.
void CLineEditWidget::Replaced(int nPos, int nLength, int nInserted)
{
    // The characters shown stay where they were when the change is before them.
    if (nPos + nLength <= m_nFirst)
        m_nFirst += nInserted - nLength;
    else if (nPos < m_nFirst)
        m_nFirst = nPos;
}

// Cuts a text to what may still go in, counting the selection as room because it will be replaced.
// With a limit of 10, a full box and 3 characters selected, the room is 10 - (10 - 3) = 3.
QString CLineEditWidget::Fitted(QString text) const
{
    const int nSize = int(m_text.size());
    const int nSelected = selectionEnd() - selectionStart();
    // A text the program set longer than the limit stays whole: typing adds
    // nothing to it, and replaces a selection only by as much as it takes.
    const int nRoom = std::max(m_nLimit, nSize) - (nSize - nSelected);
    if (text.size() > nRoom) {
        text.truncate(std::max(0, nRoom));
        // The cut may fall inside a surrogate pair. The first half alone is no character, so it
        // goes too and the result is one unit shorter than the room.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

void CLineEditWidget::insert(const QString& text) { InsertTyped(text, false); }

void CLineEditWidget::del() { DeleteForward(false); }

void CLineEditWidget::undo()
{
    // A password box keeps no history of what it hid: undo clears the box,
    // as the standard password box does, and nothing can bring a cut or
    // typed-over password back.
    if (m_bPassword && isUndoAvailable()) {
        // StepApplied comes last, once the text, cursor, anchor and first shown character all
        // describe the empty box. Without an undo step the call goes on to the common undo below.
        ClearHistory();
        m_text.clear();
        m_nCursor = m_nAnchor = m_nFirst = 0;
        StepApplied();
        return;
    }
    CEditCore::undo();
}

// Invalidate has to come first: KeepCursorShown measures through EnsureLayout, which returns at
// once while the old layout is still marked as good.
void CLineEditWidget::FollowText()
{
    Invalidate();
    KeepCursorShown();
}

void CLineEditWidget::setReadOnly(bool bReadOnly)
{
    // A read-only box takes no input-method text and paints no caret, but its cursor still moves,
    // as selecting text needs it.
    m_bReadOnly = bReadOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !bReadOnly);
    setCursor(bReadOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (hasFocus())
        StartBlinking();
    update();
}

void CLineEditWidget::setPassword(bool bPassword)
{
    // What the box held before it hid its text is no history to keep.
    if (bPassword && !m_bPassword)
        ClearHistory();
    m_bPassword = bPassword;
    setInputMethodHints(bPassword ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase |
                                        Qt::ImhNoPredictiveText
                                  : Qt::ImhNone);
    // DisplayText now gives other characters for the same text, so a layout made from the earlier
    // ones is stale.
    Invalidate();
    update();
}

// ---- moves by characters and words ------------------------------------------

int CLineEditWidget::NextChar(int nPos) const { return NextCharIn(m_text, nPos); }

int CLineEditWidget::PreviousChar(int nPos) const { return PreviousCharIn(m_text, nPos); }

// Stopping at the words of a hidden text would show where its blanks are, so a word move goes
// right to the end, and PreviousWord to the start.
int CLineEditWidget::NextWord(int nPos) const { return m_bPassword ? int(m_text.size()) : NextWordIn(m_text, nPos); }

int CLineEditWidget::PreviousWord(int nPos) const { return m_bPassword ? 0 : PreviousWordIn(m_text, nPos); }

void CLineEditWidget::SelectWordAt(int nPos)
{
    const int nSize = int(m_text.size());
    if (m_bPassword) {
        selectAll();
        return;
    }
    // Searching back from one past nPos lets a click on a word's first character find that word
    // and not the one before it.
    const int nStart = PreviousWord(std::min(nPos + 1, nSize));
    int nEnd = NextWord(nStart);
    // Takes the blanks after the word off the selection. If the word starts at 0 and the next at 4
    // with one blank between, nEnd goes from 4 to 3. It stops at nPos, so a click among the blanks
    // keeps those before the click.
    while (nEnd > nPos && nEnd > nStart && m_text.at(nEnd - 1).isSpace())
        --nEnd;
    // Two moves: the first puts the anchor at the word's start, the second takes the cursor to its
    // end and keeps that anchor.
    MoveCursor(nStart, false);
    MoveCursor(nEnd, true);
}

// ---- layout ------------------------------------------------------------------------

void CLineEditWidget::InitPanel(QStyleOptionFrame* pOption) const
{
    // initFrom also fills in the rectangle and the state, so it must run before the lines that
    // change them. Painting, LineRect and the size hints all use this one description, which keeps
    // the style's answers consistent.
    pOption->initFrom(this);
    pOption->rect = contentsRect();
    pOption->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, pOption, this);
    pOption->midLineWidth = 0;
    pOption->state |= QStyle::State_Sunken;
    if (m_bReadOnly)
        pOption->state |= QStyle::State_ReadOnly;
    pOption->features = QStyleOptionFrame::None;
}

// One font height tall and centred: with 21 pixels inside the frame and a font height of 16, the
// text starts (21 - 16 + 1) / 2 = 3 pixels down. In a very narrow box the width can be zero or
// negative, which callers have to allow for.
QRect CLineEditWidget::LineRect() const
{
    QStyleOptionFrame panel;
    InitPanel(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const int nHeight = fontMetrics().height();
    return QRect(r.x() + kHorizontalMargin, r.y() + (r.height() - nHeight + 1) / 2, r.width() - 2 * kHorizontalMargin,
                 nHeight);
}

// Gives one unit for each unit of m_text, so that a layout position plus m_nFirst is a text
// position. For the same reason a surrogate pair in a password shows as two password characters.
QString CLineEditWidget::DisplayText(int nFrom, int nCount) const
{
    if (m_bPassword) {
        QStyleOptionFrame panel;
        InitPanel(&panel);
        return QString(nCount, QChar(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &panel, this)));
    }
    QString text = m_text.mid(nFrom, nCount);
    // Line breaks and other control characters show as blanks, as in QLineEdit.
    for (QChar& c : text)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter)
            c = u' ';
    return text;
}

// Guesses how many characters fill the box and doubles the guess until they do. A width of 200
// with an average character of 7 starts at 2 * 200 / 7 + 16 = 73 characters. The cost depends on
// what is shown, not on the length of the text.
void CLineEditWidget::EnsureLayout()
{
    if (m_bLaidOut)
        return;
    const int nSize = int(m_text.size());
    // The text may have become shorter since the last layout.
    m_nFirst = std::clamp(m_nFirst, 0, nSize);
    const int nWidth = std::max(1, LineRect().width());
    const int nAverage = std::max(1, fontMetrics().averageCharWidth());
    int nCount = std::min(nSize - m_nFirst, std::min(kMostLaidOut, 2 * nWidth / nAverage + 16));
    // The composition text is laid out at the cursor, or not at all when the cursor is outside the
    // characters laid out.
    const int nPreeditAt = m_nCursor >= m_nFirst ? m_nCursor - m_nFirst : -1;
    for (;;) {
        // Never ends between the halves of a surrogate pair. This can take nCount one past
        // kMostLaidOut, which the test below with >= allows.
        if (nCount > 0 && m_nFirst + nCount < nSize && m_text.at(m_nFirst + nCount - 1).isHighSurrogate())
            ++nCount;
        LayOut(m_layout, DisplayText(m_nFirst, nCount), font(), layoutDirection(),
               nPreeditAt <= nCount ? nPreeditAt : -1, m_strPreedit);
        if (m_layout.lineAt(0).naturalTextWidth() >= nWidth || m_nFirst + nCount >= nSize || nCount >= kMostLaidOut)
            break;
        nCount = std::min({nSize - m_nFirst, nCount * 2, kMostLaidOut});
    }
    m_nLaidOutCount = nCount;
    m_bLaidOut = true;
}

// Works backwards from nEnd, doubling the run until it is wider than the box or reaches the text's
// start. It uses a layout of its own, so m_layout and its flag stay untouched, and it measures
// without composition text. A box without room gives nEnd itself.
int CLineEditWidget::FirstEndingAt(int nEnd)
{
    const int nWidth = LineRect().width() - 1;  // the cursor's column stays inside
    if (nEnd <= 0 || nWidth <= 0)
        return std::max(0, nEnd);
    const int nAverage = std::max(1, fontMetrics().averageCharWidth());
    int nCount = std::min(nEnd, std::min(kMostLaidOut, 2 * nWidth / nAverage + 16));
    QTextLayout layout;
    int nStart = 0;
    qreal width = 0;
    for (;;) {
        nStart = nEnd - nCount;
        // A run that would begin with the second half of a surrogate pair takes in the first half
        // as well.
        if (nStart > 0 && m_text.at(nStart).isLowSurrogate()) {
            --nStart;
            ++nCount;
        }
        LayOut(layout, DisplayText(nStart, nCount), font(), layoutDirection());
        width = layout.lineAt(0).naturalTextWidth();
        if (width > nWidth || nStart == 0 || nCount >= kMostLaidOut)
            break;
        nCount = std::min({nEnd, nCount * 2, kMostLaidOut});
    }
    if (width <= nWidth)
        return nStart;
    // The first character from which the rest up to nEnd fits.
    const QTextLine line = layout.lineAt(0);
    // What sticks out on the left has to go: with a run of 250 and room for 200, x is 50.
    // xToCursor gives the nearest boundary, which may lie before 50, so the loop steps on until
    // the rest really fits.
    const qreal x = width - nWidth;
    int nPos = line.xToCursor(x);
    while (nPos < nCount && line.cursorToX(nPos) < x)
        nPos = layout.nextCursorPosition(nPos);
    return nStart + nPos;
}

// Scrolls as little as needed: a cursor left of the view becomes its first character, one beyond
// the right edge is brought to that edge. It first clamps cursor and anchor, so it is also what
// makes them valid after the text has become shorter.
void CLineEditWidget::KeepCursorShown()
{
    const int nSize = int(m_text.size());
    m_nCursor = std::clamp(m_nCursor, 0, nSize);
    m_nAnchor = std::clamp(m_nAnchor, 0, nSize);
    const int nWidth = LineRect().width();
    // Without room there is nothing to scroll; resizeEvent calls this again once the box has a
    // width.
    if (nWidth <= 0)
        return;
    if (m_nCursor < m_nFirst || m_nFirst > nSize) {
        m_nFirst = std::min(m_nCursor, nSize);
        Invalidate();
    }
    EnsureLayout();
    // The count is tested first because XOf clamps to the last character laid out, and so would
    // give a cursor beyond it a place inside the box.
    if (m_nCursor > m_nFirst + m_nLaidOutCount || XOf(m_nCursor) >= nWidth) {
        m_nFirst = FirstEndingAt(m_nCursor);
        Invalidate();
        return;
    }
    // Characters hidden on the left while the text ends short of the right
    // edge: the text moves right.
    if (m_nFirst > 0 && m_nFirst + m_nLaidOutCount >= nSize && m_layout.lineAt(0).naturalTextWidth() + 1 < nWidth) {
        m_nFirst = FirstEndingAt(nSize);
        Invalidate();
    }
}

// Measured from LineRect's left edge. Characters after the cursor stand behind the composition
// text: with m_nFirst 10, cursor 12 and 3 units being composed, position 14 is at layout position
// 4 + 3 = 7.
qreal CLineEditWidget::XOf(int nPos)
{
    EnsureLayout();
    int nLocal = std::clamp(nPos - m_nFirst, 0, m_nLaidOutCount);
    if (!m_strPreedit.isEmpty() && nPos > m_nCursor)
        nLocal += int(m_strPreedit.size());
    return m_layout.lineAt(0).cursorToX(nLocal);
}

// The reverse of XOf, but x is in widget coordinates.
int CLineEditWidget::PosAt(qreal x)
{
    EnsureLayout();
    const QRect rcLine = LineRect();
    const qreal rel = x - rcLine.x();
    // Beyond either edge: one character further, so that a drag moves on.
    if (rel < 0 && m_nFirst > 0)
        return PreviousChar(m_nFirst);
    // The inner call is exactly on the edge, not beyond it, so this goes only one level deep.
    if (rel > rcLine.width())
        return NextChar(PosAt(rcLine.x() + rcLine.width()));
    int nLocal = m_layout.lineAt(0).xToCursor(rel);
    // With the cursor at layout position 2 and 3 units being composed, 7 goes back to 4, while a
    // point inside the composition text gives 2, the cursor itself.
    if (!m_strPreedit.isEmpty() && nLocal > m_nCursor - m_nFirst)
        nLocal = std::max(m_nCursor - m_nFirst, nLocal - int(m_strPreedit.size()));
    return std::clamp(m_nFirst + std::min(nLocal, m_nLaidOutCount), 0, int(m_text.size()));
}

QRect CLineEditWidget::CursorRect()
{
    const QRect rcLine = LineRect();
    const int x = rcLine.x() + qRound(XOf(m_nCursor));
    // Five pixels wider than the caret on each side: a caret of 1 pixel at x 40 gives 35 to 45.
    return QRect(x - 5, rcLine.y(), 10 + style()->pixelMetric(QStyle::PM_TextCursorWidth), rcLine.height() + 1);
}

// ---- painting and the caret ---------------------------------------------------

void CLineEditWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    InitPanel(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect rcInside = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(rcInside);
    EnsureLayout();
    const QRect rcLine = LineRect();
    const QTextLine line = m_layout.lineAt(0);
    // A character from a taller fallback font can raise the line's ascent. Drawing higher by the
    // difference, 4 pixels for 18 against 14, keeps the baseline where the box's own font has it.
    const QPointF topLeft(rcLine.x(), rcLine.y() - (line.ascent() - fontMetrics().ascent()));
    const QPalette pal = palette();
    painter.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        int nFrom = std::max(selectionStart(), m_nFirst) - m_nFirst;
        int nTo = std::min(selectionEnd(), m_nFirst + m_nLaidOutCount) - m_nFirst;
        if (!m_strPreedit.isEmpty()) {
            // Keeps the composition text out of the highlight. With 2 units composed at cursor 3,
            // a selection of 3 to 6 is drawn as 5 to 8; with the cursor at 6, the selection's end,
            // it stays 3 to 6.
            const int nAt = m_nCursor - m_nFirst;
            nFrom += nFrom >= nAt && nAt >= 0 ? int(m_strPreedit.size()) : 0;
            nTo += nTo > nAt && nAt >= 0 ? int(m_strPreedit.size()) : 0;
        }
        AddSelection(selections, nFrom, nTo, pal);
    }
    m_layout.draw(&painter, topLeft, selections, rcInside);
    if (m_bCursorOn && hasFocus() && !m_bReadOnly && m_nCursor >= m_nFirst && m_nCursor <= m_nFirst + m_nLaidOutCount) {
        // While text is being composed the caret stands inside it, m_nPreeditCursor units after
        // the cursor.
        const int nAt = m_nCursor - m_nFirst + (m_strPreedit.isEmpty() ? 0 : m_nPreeditCursor);
        m_layout.drawCursor(&painter, topLeft, nAt, style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}

void CLineEditWidget::timerEvent(QTimerEvent* e)
{
    if (!Blink(e))
        QWidget::timerEvent(e);
}

void CLineEditWidget::changeEvent(QEvent* e)
{
    // A new font, style or direction changes the measurements and so needs a new layout and
    // perhaps a scroll; the other changes only need a repaint.
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        Invalidate();
        KeepCursorShown();
        update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange: update(); break;
    default: break;
    }
    QWidget::changeEvent(e);
}

void CLineEditWidget::resizeEvent(QResizeEvent* e)
{
    Invalidate();
    KeepCursorShown();
    QWidget::resizeEvent(e);
}

QSize CLineEditWidget::sizeHint() const
{
    // The style may set the font when it polishes the widget, so this comes before the font is
    // measured.
    ensurePolished();
    const QFontMetrics fm(font());
    const int nIcon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // At least as high as a small icon less 2, and never under 14: a font height of 13 with icons
    // of 16 gives 14, plus 2 for the margins.
    const int h = std::max(fm.height(), std::max(14, nIcon - 2)) + 2 * kVerticalMargin;
    const int w = fm.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame panel;
    InitPanel(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(w, h), this);
}

QSize CLineEditWidget::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const int h = fm.height() + std::max(2 * kVerticalMargin, fm.leading());
    const int w = fm.maxWidth();
    QStyleOptionFrame panel;
    InitPanel(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(w, h), this);
}

// ---- keys ------------------------------------------------------------------------------

bool CLineEditWidget::event(QEvent* e)
{
    // The keys the box acts on itself go to it, not to a menu's
    // accelerator, as QLineEdit keeps them.
    if (e->type() == QEvent::ShortcutOverride && IsOwnShortcut(static_cast<QKeyEvent*>(e), m_bReadOnly, false))
        e->accept();
    return QWidget::event(e);
}

void CLineEditWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The dialog's default button.
        e->ignore();
        return;
    }
    // The first handler that takes the key ends the chain, so the order decides between them. A
    // key none of them takes stays unaccepted and goes on to the parent.
    e->setAccepted(RunEditKey(e) || RunEndKey(e) || RunMoveKey(e) || RunDeleteKey(e) || RunClearKey(e) ||
                   RunTypingKey(e));
}

bool CLineEditWidget::RunEndKey(QKeyEvent* e)
{
    using K = QKeySequence;
    const int nSize = int(m_text.size());
    // In a single line the start of the line, the block and the document are one place, so all
    // their keys act alike.
    if (IsStandardKey(e, {K::MoveToStartOfLine, K::MoveToStartOfBlock, K::MoveToStartOfDocument}))
        MoveCursor(0, false);
    else if (IsStandardKey(e, {K::MoveToEndOfLine, K::MoveToEndOfBlock, K::MoveToEndOfDocument}))
        MoveCursor(nSize, false);
    else if (IsStandardKey(e, {K::SelectStartOfLine, K::SelectStartOfBlock, K::SelectStartOfDocument}))
        MoveCursor(0, true);
    else if (IsStandardKey(e, {K::SelectEndOfLine, K::SelectEndOfBlock, K::SelectEndOfDocument}))
        MoveCursor(nSize, true);
    else
        return false;
    return true;
}

bool CLineEditWidget::RunClearKey(QKeyEvent* e)
{
    if (!e->matches(QKeySequence::DeleteCompleteLine))
        return false;
    // A read-only box still reports the key as taken. Otherwise copy and del work on the
    // selection, which is why selectAll comes first.
    if (!m_bReadOnly) {
        selectAll();
        copy();
        del();
    }
    return true;
}

// ---- the input method -----------------------------------------------------------------

void CLineEditWidget::inputMethodEvent(QInputMethodEvent* e)
{
    if (!TakeInputMethod(e))
        return;
    // The composition text is part of the layout, so it needs a new one even though m_text may be
    // the same.
    Invalidate();
    KeepCursorShown();
    update();
}

QVariant CLineEditWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A text the program set beyond the limit reports its own length, so the input method is never
    // told a maximum below what the box already holds.
    if (query == Qt::ImMaximumTextLength)
        return std::max(m_nLimit, int(m_text.size()));
    if (std::optional<QVariant> answer = AnswerInputMethod(query, m_text, 0))
        return *answer;
    return QWidget::inputMethodQuery(query);
}

// ---- the mouse ---------------------------------------------------------------------------

void CLineEditWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (IsThirdClick(e->position().toPoint())) {
        selectAll();
        return;
    }
    MoveCursor(PosAt(e->position().x()), e->modifiers() & Qt::ShiftModifier);
}

void CLineEditWidget::mouseMoveEvent(QMouseEvent* e) { DragMouse(e); }

void CLineEditWidget::mouseReleaseEvent(QMouseEvent* e) { ReleaseMouse(e); }

void CLineEditWidget::mouseDoubleClickEvent(QMouseEvent* e) { DoubleClickMouse(e); }

// ---- the focus and the edit menu ------------------------------------------------------------

void CLineEditWidget::focusInEvent(QFocusEvent* e)
{
    const Qt::FocusReason reason = e->reason();
    // Only arriving by keyboard selects everything. A click leaves the cursor to mousePressEvent,
    // and an existing selection is kept.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    StartBlinking();
    update();
    QWidget::focusInEvent(e);
}

void CLineEditWidget::focusOutEvent(QFocusEvent* e)
{
    const Qt::FocusReason reason = e->reason();
    // Switching windows or opening a pop-up, such as the edit menu, keeps the selection, so that
    // the menu still has something to act on.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_bJoinTyping = false;
    StopBlinking();
    update();
    QWidget::focusOutEvent(e);
}

void CLineEditWidget::contextMenuEvent(QContextMenuEvent* e) { PopUpMenu(e); }
