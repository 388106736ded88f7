// The widget of a one-line edit control. It holds a text of any length whole
// and lays out only the characters it shows: a line of megabytes costs a key
// its copy of the text, and a paint or a blink of the caret no more than a
// short line does. Its calls are named as QLineEdit's, whose place it takes.
#pragma once
#include "platform/ui/editparts_p.h"

#include <QString>
#include <QTextLayout>
#include <QWidget>

class QStyleOptionFrame;

class CLineEditWidget : public QWidget, public CEditCore {
public:
    explicit CLineEditWidget(const QString& text, QWidget* pParent = nullptr);
    ~CLineEditWidget() override;

    const QString& text() const { return m_text; }
    // The program's own text, whole whatever the typing limit: the cursor
    // goes to its end, the undo history and the modified mark are cleared.
    void setText(const QString& text);

    // As QLineEdit: a negative length selects backwards from start.
    void setSelection(int nStart, int nLength);
    void selectAll() override;
    void deselect();

    // The user's editing: each is one step of the undo history, and typed
    // or pasted text stops at the typing limit.
    void insert(const QString& text);
    void del();
    void undo() override;

    void setReadOnly(bool bReadOnly);
    void setPassword(bool bPassword);
    // The most characters typing makes (EM_LIMITTEXT); a longer text the
    // program set stays whole, and typing into it adds nothing.
    void setTypingLimit(int nLimit) { m_nLimit = nLimit; }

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

    // ---- the text, as the editing needs it
    int TextLength() const override { return int(m_text.size()); }
    QString TextRange(int nPos, int nLength) const override { return m_text.mid(nPos, nLength); }
    void ReplaceText(int nPos, int nLength, const QString& text) override;
    void Replaced(int nPos, int nLength, int nInserted) override;
    void FollowText() override;
    void MoveCursor(int nPos, bool bMark) override;
    int NextChar(int nPos) const override;
    int PreviousChar(int nPos) const override;
    // A hidden text is one word.
    int NextWord(int nPos) const override;
    int PreviousWord(int nPos) const override;
    int PositionAtPoint(QPointF at) override { return PosAt(at.x()); }
    QRect CursorRect() override;
    void SelectWordAt(int nPos) override;
    bool ShowsText() const override { return !m_bPassword; }
    // Cut to the typing limit.
    QString Fitted(QString text) const override;

private:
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
    // The keys to the ends of the line, and the one that clears it.
    bool RunEndKey(QKeyEvent* e);
    bool RunClearKey(QKeyEvent* e);
    qreal XOf(int nPos);
    int PosAt(qreal x);

    QString m_text;
    int m_nFirst = 0;  // the first character shown
    int m_nLimit = 32767;
    bool m_bPassword = false;

    QTextLayout m_layout;
    bool m_bLaidOut = false;
    int m_nLaidOutCount = 0;  // characters laid out from m_nFirst
};
