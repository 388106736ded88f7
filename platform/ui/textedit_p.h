// The widget of a multi-line edit control. It holds the text as paragraphs
// (the text between line ends), each with the places its lines shown break
// at, worked out a bounded piece at a time: a change re-breaks from the
// line before it until the breaks meet the old ones again, and a paint lays
// out only the lines it shows. So a key typed in a paragraph of megabytes
// costs what it changes, not what the paragraph holds. Its calls are named
// as QPlainTextEdit's, whose place it takes.
#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <vector>

class CTextEditWidget : public QAbstractScrollArea {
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

    // Positions count the characters of the text, each line end one.
    int cursorPosition() const { return m_nCursor; }
    int selectionStart() const { return std::min(m_nCursor, m_nAnchor); }
    int selectionEnd() const { return std::max(m_nCursor, m_nAnchor); }
    bool hasSelectedText() const { return m_nCursor != m_nAnchor; }
    // Selects from nAnchor to nCursor (each kept inside the text).
    void setSelection(int nAnchor, int nCursor);
    QString selectedText() const;
    void selectAll();

    // The user's editing and the program's: each is one step of the undo
    // history.
    void insertPlainText(const QString& text);
    void removeSelectedText();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    bool isReadOnly() const { return m_bReadOnly; }
    void setReadOnly(bool bReadOnly);
    bool isModified() const { return m_bModified; }
    void setModified(bool bModified) { m_bModified = bModified; }
    void ensureCursorVisible();

    // Where each line the paragraph is shown over begins, as positions in
    // the paragraph.
    std::vector<int> LineStarts(int nParagraph);

    // Called after every change of the text, the program's and the user's.
    std::function<void()> m_onChanged;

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
    // One replacement in the text: at nPos, strRemoved gave way to strInserted.
    struct CReplacement {
        int nPos = 0;
        QString strRemoved, strInserted;
    };
    struct CEditStep {
        std::vector<CReplacement> parts;
        int nCursorBefore = 0, nAnchorBefore = 0, nCursorAfter = 0, nAnchorAfter = 0;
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

    // ---- editing
    QString TextRange(int nPos, int nLength) const;
    // Puts text in the place of the nLength characters at nPos: the
    // paragraphs it touches, their lines and the counts.
    void ReplaceText(int nPos, int nLength, const QString& text);
    // The same as one part of the step being made.
    void Replace(int nPos, int nLength, const QString& text);
    void BeginStep();
    void EndStep(bool bTyping);
    void InsertTyped(const QString& text, bool bTyping);
    void RemoveSelection();
    void DeleteForward(bool bTyping);
    void Backspace();
    void StepApplied();
    void TextChanged();
    void MoveCursor(int nPos, bool bMark, bool bKeepGoal = false);
    int NextChar(int nPos) const;
    int PreviousChar(int nPos) const;
    int NextWord(int nPos) const;
    int PreviousWord(int nPos) const;
    void SelectWordAt(int nPos);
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
    QRect CursorRect();
    qreal CursorX(int nPos);
    void StartBlinking();
    void StopBlinking();

    std::vector<CParagraph> m_paragraphs;
    // The position of each paragraph's first character, right up to
    // m_nNumbered; and the lines shown before each.
    mutable std::vector<int> m_starts;
    mutable int m_nNumbered = 0;
    std::vector<int> m_linesBefore;
    int m_nBrokenFor = -1;  // the width the lines were broken for

    int m_nCursor = 0, m_nAnchor = 0;
    qreal m_goalX = -1;  // the column a move up or down keeps
    bool m_bReadOnly = false, m_bModified = false;

    std::vector<CEditStep> m_undo, m_redo;
    CEditStep m_step;
    int m_nStepDepth = 0;
    bool m_bChangedInStep = false;
    bool m_bJoinTyping = false;

    QString m_strPreedit;
    int m_nPreeditCursor = 0;
    QBasicTimer m_blink;
    bool m_bCursorOn = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};
