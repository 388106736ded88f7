// The widget of a one-line edit control. It holds a text of any length whole
// and lays out only the characters it shows: a line of megabytes costs a key
// its copy of the text, and a paint or a blink of the caret no more than a
// short line does. Its calls are named as QLineEdit's, whose place it takes.
#pragma once
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

class QStyleOptionFrame;

class CLineEditWidget : public QWidget {
public:
    explicit CLineEditWidget(const QString& text, QWidget* pParent = nullptr);
    ~CLineEditWidget() override;

    const QString& text() const { return m_text; }
    // The program's own text, whole whatever the typing limit: the cursor
    // goes to its end, the undo history and the modified mark are cleared.
    void setText(const QString& text);

    int cursorPosition() const { return m_nCursor; }
    // As QLineEdit: a negative length selects backwards from start.
    void setSelection(int nStart, int nLength);
    bool hasSelectedText() const { return m_nCursor != m_nAnchor; }
    int selectionStart() const { return std::min(m_nCursor, m_nAnchor); }
    int selectionEnd() const { return std::max(m_nCursor, m_nAnchor); }
    QString selectedText() const;
    void selectAll();
    void deselect();

    // The user's editing: each is one step of the undo history, and typed
    // or pasted text stops at the typing limit.
    void insert(const QString& text);
    void del();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    bool isReadOnly() const { return m_bReadOnly; }
    void setReadOnly(bool bReadOnly);
    void setPassword(bool bPassword);
    bool isModified() const { return m_bModified; }
    void setModified(bool bModified) { m_bModified = bModified; }
    // The most characters typing makes (EM_LIMITTEXT); a longer text the
    // program set stays whole, and typing into it adds nothing.
    void setTypingLimit(int nLimit) { m_nLimit = nLimit; }

    // Called after every change of the text, the program's and the user's.
    std::function<void()> m_onChanged;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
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
    void resizeEvent(QResizeEvent* e) override;

private:
    // One replacement in the text: at nPos, strRemoved gave way to strInserted.
    struct CReplacement {
        int nPos = 0;
        QString strRemoved, strInserted;
    };
    // What one undo takes back: the replacements in order, and the cursor
    // and anchor before and after them.
    struct CEditStep {
        std::vector<CReplacement> parts;
        int nCursorBefore = 0, nAnchorBefore = 0, nCursorAfter = 0, nAnchorAfter = 0;
    };

    void InitPanel(QStyleOptionFrame* pOption) const;
    // Where the text goes: the box's inside less its margins.
    QRect LineRect() const;
    // The characters shown, from the first, laid out; made again only when
    // the text, the first character, the font or the width changed.
    void EnsureLayout();
    void Invalidate() { m_bLaidOut = false; }
    QString DisplayText(int nFrom, int nCount) const;
    // The first character to show so that the text up to nEnd ends at the
    // box's right edge.
    int FirstEndingAt(int nEnd);
    void KeepCursorShown();
    // After an undo or redo step: the text changed, and is shown and told.
    void StepApplied();
    qreal XOf(int nPos);
    int PosAt(qreal x);
    int NextChar(int nPos) const;
    int PreviousChar(int nPos) const;
    int NextWord(int nPos) const;
    int PreviousWord(int nPos) const;
    void SelectWordAt(int nPos);

    // The cursor moved by the user or the program (bMark: the anchor stays).
    void MoveCursor(int nPos, bool bMark);
    void Replace(int nPos, int nLength, const QString& text);
    void BeginStep();
    // bTyping: a key's typing or deleting, which the next such key joins.
    void EndStep(bool bTyping);
    // What is typed or pasted in place of the selection, cut to the limit.
    void InsertTyped(QString text, bool bTyping);
    void RemoveSelection();
    void DeleteForward(bool bTyping);
    void Backspace();
    void TextChanged();
    void StartBlinking();
    void StopBlinking();
    QRect CursorRect();

    QString m_text;
    int m_nCursor = 0, m_nAnchor = 0;
    int m_nFirst = 0;  // the first character shown
    int m_nLimit = 32767;
    bool m_bReadOnly = false, m_bPassword = false, m_bModified = false;

    std::vector<CEditStep> m_undo, m_redo;
    CEditStep m_step;      // the step being made
    int m_nStepDepth = 0;  // BeginStep calls not yet ended
    bool m_bChangedInStep = false;
    bool m_bJoinTyping = false;  // the last step was typing that the next key may join

    QTextLayout m_layout;
    bool m_bLaidOut = false;
    int m_nLaidOutCount = 0;  // characters laid out from m_nFirst
    QString m_strPreedit;
    int m_nPreeditCursor = 0;

    QBasicTimer m_blink;
    bool m_bCursorOn = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};
