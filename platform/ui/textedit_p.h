// The widget of a multi-line edit control. It holds the text as paragraphs
// (the text between line ends), each with the places its lines shown break
// at, worked out a bounded piece at a time: a change re-breaks from the
// line before it until the breaks meet the old ones again, and a paint lays
// out only the lines it shows. So a key typed in a paragraph of megabytes
// costs what it changes, not what the paragraph holds. Its calls are named
// as QPlainTextEdit's, whose place it takes.
#pragma once
#include "platform/ui/editparts_p.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <vector>

class CTextEditWidget : public QAbstractScrollArea, public CEditCore {
public:
    explicit CTextEditWidget(QWidget* pParent = nullptr);
    ~CTextEditWidget() override;

    // The text, its line ends as "\n". Setting it puts the cursor at the
    // start and clears the undo history and the modified mark.
    QString toPlainText() const;
    void setPlainText(const QString& text);
    // The characters of the text, each line end one.
    int length() const;
    int paragraphCount() const { return int(m_paragraphs.size()); }

    // Positions count the characters of the text, each line end one; the
    // program counts each line end two (CR LF). These turn one count into
    // the other (a position inside a CR LF is the next line's start).
    int PositionFromCrLf(int nCrLf) const;
    int PositionToCrLf(int nPos) const;

    // Positions (the cursor's and the selection's too) count the characters
    // of the text, each line end one. Selects from nAnchor to nCursor (each
    // kept inside the text).
    void setSelection(int nAnchor, int nCursor);
    void selectAll() override;

    // The user's editing and the program's: each is one step of the undo
    // history.
    void insertPlainText(const QString& text);
    void removeSelectedText();

    void setReadOnly(bool bReadOnly);
    void ensureCursorVisible();

    // Where each line the paragraph is shown over begins, as positions in
    // the paragraph.
    std::vector<int> LineStarts(int nParagraph);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

    // ---- the text, as the editing needs it
    int TextLength() const override { return length(); }
    QString TextRange(int nPos, int nLength) const override;
    // Puts text in the place of the nLength characters at nPos: the
    // paragraphs it touches, their lines and the counts.
    void ReplaceText(int nPos, int nLength, const QString& text) override;
    void FollowText() override;
    void MoveCursor(int nPos, bool bMark) override { MoveCursor(nPos, bMark, false); }
    int NextChar(int nPos) const override;
    int PreviousChar(int nPos) const override;
    int NextWord(int nPos) const override;
    int PreviousWord(int nPos) const override;
    int PositionAtPoint(QPointF at) override { return PositionAt(at.toPoint()); }
    QRect CursorRect() override;
    void SelectWordAt(int nPos) override;
    // Line ends as the text holds them.
    QString FromClipboard(QString text) const override;

private:
    // A paragraph, and where its lines shown begin (the first at 0) for the
    // width m_nBrokenFor; none while it has not been broken for the width.
    struct CParagraph {
        QString text;
        std::vector<int> lines;
    };
    // A place in the text: the paragraph and the position inside it.
    struct CPlace {
        int nParagraph = 0;
        int nIndex = 0;
    };

    // ---- the text's places
    CPlace PlaceOf(int nPos) const;
    int PositionOf(const CPlace& place) const;
    void RenumberFrom(int nParagraph) const;

    // ---- breaking paragraphs into lines
    int LineWidth() const;
    int LineHeight() const;
    QTextOption LineOption(bool bWrap) const;
    // Breaks text from nFrom (a line's start) on, a bounded piece at a time,
    // appending the starts of the lines it makes to lines, up to its end or
    // until a start at or after nSettled is one of known (starts that are a
    // line's wherever a line reaches them, in order), from where known holds:
    // the rest of known is appended then.
    void BreakLines(const QString& text, int nFrom, std::vector<int>& lines, const std::vector<int>& known = {},
                    int nSettled = 0);
    // The lines of text, whose part before nAt is as it was when lines were
    // its lines: broken again, in place, from the line before nAt on, up to
    // one of known.
    void Rebreak(const QString& text, std::vector<int>& lines, int nAt, const std::vector<int>& known, int nSettled);
    // The starts of old at or after nFrom, moved by nShift.
    static std::vector<int> Moved(const std::vector<int>& old, int nFrom, int nShift);
    void EnsureBroken();
    void BreakAll();
    // Lines shown before each paragraph, counted again from nParagraph on.
    void RecountFrom(int nParagraph);
    int LineCount() const;
    // The paragraph and its line shown as line nLine of the whole text.
    CPlace LinePlace(int nLine) const;
    int LineOf(const CPlace& place) const;
    int LineEnd(const CParagraph& paragraph, int nLine) const;
    void LayOutLine(QTextLayout& layout, int nParagraph, int nLine, int nPreeditAt = -1) const;

    // ---- moves
    // bKeepGoal: the column a move up or down keeps stays.
    void MoveCursor(int nPos, bool bMark, bool bKeepGoal);
    // A step by pStep inside the paragraph at nPos, forward or back; from
    // the paragraph's end or start, a step over its line end.
    int StepIn(int nPos, bool bForward, int (*pStep)(const QString&, int)) const;
    // The keys to the ends of lines and of the text, and those that move
    // between lines, and those that type a line end or a tab.
    bool RunEndKey(QKeyEvent* e);
    bool RunLinesKey(QKeyEvent* e);
    bool RunBreakKey(QKeyEvent* e);
    // The position a line up or down (nLines), at the column the cursor
    // keeps while it moves so.
    int PositionLinesAway(int nLines);
    int LineStartOf(int nPos);
    int LineEndOf(int nPos);

    // ---- the view
    void UpdateScrollBar();
    int TopLine() const;
    QPoint TextOrigin() const;
    int PositionAt(QPoint at);
    qreal CursorX(int nPos);

    std::vector<CParagraph> m_paragraphs;
    // The position of each paragraph's first character, right up to
    // m_nNumbered; and the lines shown before each.
    mutable std::vector<int> m_starts;
    mutable int m_nNumbered = 0;
    std::vector<int> m_linesBefore;
    int m_nBrokenFor = -1;  // the width the lines were broken for

    qreal m_goalX = -1;  // the column a move up or down keeps
};
