// What the one-line and the multi-line edit widgets share: the keys that
// type text, the standard edit menu, and the editing itself.
#pragma once
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QContextMenuEvent;
class QInputMethodEvent;
class QMouseEvent;
class QPalette;
class QTimerEvent;
class QWidget;

bool IsStandardKey(QKeyEvent* e, std::initializer_list<QKeySequence::StandardKey> keys);

// Text a key types: printable, and not a Control chord (AltGr, which is
// Control and Alt together, types).
bool IsTypedText(QKeyEvent* e);

// Moves in a text by characters (grapheme clusters, looking no further than
// a few code points) and by words (looking a bounded way): the position
// after or before nPos.
int NextCharIn(const QString& text, int nPos);
int PreviousCharIn(const QString& text, int nPos);
int NextWordIn(const QString& text, int nPos);
int PreviousWordIn(const QString& text, int nPos);

// The characters nFrom to nTo of a line laid out, shown selected in the
// palette's highlight (none when nTo is not after nFrom).
void AddSelection(QList<QTextLayout::FormatRange>& selections, int nFrom, int nTo, const QPalette& palette);

enum class EditCommand { undo, redo, cut, copy, paste, del, selectAll };

// What the edit menu offers.
struct CEditMenuState {
    bool bReadOnly = false;
    bool bCanUndo = false, bCanRedo = false;
    bool bCanCopy = false;  // cut too, unless read-only
    bool bCanDelete = false;
    bool bCanSelectAll = false;
};

// The standard edit menu at the screen point; a command chosen runs on the
// widget while it is still there.
void PopUpEditMenu(QWidget* pOwner, const QPoint& globalPos, const CEditMenuState& state,
                   const std::function<void(EditCommand)>& run);

// What a box shows of the key: whether it is one the box acts on itself,
// which a menu's accelerator must not take (bLines: a box of many lines,
// which keeps the keys that move between them and type line ends and tabs).
bool IsOwnShortcut(QKeyEvent* e, bool bReadOnly, bool bLines);

// The editing both edit widgets do the same way: the cursor and the
// selection, the undo history, the clipboard, the caret's blinking, the
// input method and the keys and mouse clicks that edit. A widget holds its
// text as it likes and lays it out itself: it gives its text, replaces in
// it and shows a change.
class CEditCore {
public:
    int cursorPosition() const { return m_nCursor; }
    bool hasSelectedText() const { return m_nCursor != m_nAnchor; }
    int selectionStart() const { return std::min(m_nCursor, m_nAnchor); }
    int selectionEnd() const { return std::max(m_nCursor, m_nAnchor); }
    QString selectedText() const { return TextRange(selectionStart(), selectionEnd() - selectionStart()); }
    virtual void selectAll() = 0;

    // The user's editing: each is one step of the undo history.
    void cut();
    void copy() const;
    void paste();
    virtual void undo();
    void redo();
    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    bool isReadOnly() const { return m_bReadOnly; }
    bool isModified() const { return m_bModified; }
    void setModified(bool bModified) { m_bModified = bModified; }

    // Called after every change of the text, the program's and the user's.
    std::function<void()> m_onChanged;

protected:
    // pOwner: the widget that has the focus and the timer; pView: the one
    // the text is painted on (the same, or the owner's viewport).
    CEditCore(QWidget* pOwner, QWidget* pView);
    virtual ~CEditCore();
    CEditCore(const CEditCore&) = delete;
    CEditCore& operator=(const CEditCore&) = delete;

    // ---- what the widget gives
    virtual int TextLength() const = 0;
    virtual QString TextRange(int nPos, int nLength) const = 0;
    // Puts text in the place of the nLength characters at nPos.
    virtual void ReplaceText(int nPos, int nLength, const QString& text) = 0;
    // After a replacement the user made (not an undo or redo of one).
    virtual void Replaced(int /*nPos*/, int /*nLength*/, int /*nInserted*/) {}
    // The view follows a change of the text: its layout, and the cursor shown.
    virtual void FollowText() = 0;
    // The cursor moved by the user or the program (bMark: the anchor stays).
    virtual void MoveCursor(int nPos, bool bMark) = 0;
    virtual int NextChar(int nPos) const = 0;
    virtual int PreviousChar(int nPos) const = 0;
    virtual int NextWord(int nPos) const = 0;
    virtual int PreviousWord(int nPos) const = 0;
    // The position a click at the point of the view is at.
    virtual int PositionAtPoint(QPointF at) = 0;
    virtual void SelectWordAt(int nPos) = 0;
    virtual QRect CursorRect() = 0;
    // Whether the selection may leave the box (a hidden text may not) and
    // the steps of the history keep the text they changed.
    virtual bool ShowsText() const { return true; }
    // What is typed or pasted, as the box takes it.
    virtual QString Fitted(QString text) const { return text; }
    virtual QString FromClipboard(QString text) const { return text; }

    // ---- editing
    void ClearHistory();
    // The history, the modified mark and the input method's text cleared,
    // as for a text set anew.
    void ResetEditing();
    // The same as one part of the step being made.
    void Replace(int nPos, int nLength, const QString& text);
    void BeginStep();
    // bTyping: a key's typing or deleting, which the next such key joins.
    void EndStep(bool bTyping);
    void InsertTyped(QString text, bool bTyping);
    void RemoveSelection();
    void DeleteSelection();
    void DeleteForward(bool bTyping);
    void Backspace();
    void TextChanged();
    // After an undo or redo step: the text changed, and is shown and told.
    void StepApplied();

    // ---- keys, the input method and the mouse
    // Each acts on the key and says so when it is one of theirs: the edit
    // commands; the moves by characters and words; the keys that delete;
    // the keys that type.
    bool RunEditKey(QKeyEvent* e);
    bool RunMoveKey(QKeyEvent* e);
    bool RunDeleteKey(QKeyEvent* e);
    bool RunTypingKey(QKeyEvent* e);
    // False when the box takes no input.
    bool TakeInputMethod(QInputMethodEvent* e);
    // The answer to a query about the text around the cursor, from the
    // part of the text that holds it (text, its first character at nBase),
    // or to another the widgets answer the same; none to the rest.
    std::optional<QVariant> AnswerInputMethod(Qt::InputMethodQuery query, const QString& text, int nBase) const;
    // A click that follows a double click closely.
    bool IsThirdClick(QPoint at);
    void DragMouse(QMouseEvent* e);
    void ReleaseMouse(QMouseEvent* e);
    void DoubleClickMouse(QMouseEvent* e);
    void PopUpMenu(QContextMenuEvent* e);

    // ---- the caret
    void StartBlinking();
    void StopBlinking();
    // False when the timer is not the caret's.
    bool Blink(QTimerEvent* e);

    QWidget* const m_pOwner;
    QWidget* const m_pView;
    int m_nCursor = 0, m_nAnchor = 0;
    bool m_bReadOnly = false, m_bModified = false;
    bool m_bJoinTyping = false;  // the last step was typing that the next key may join
    QString m_strPreedit;
    int m_nPreeditCursor = 0;
    bool m_bCursorOn = false;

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
    std::vector<CEditStep> m_undo, m_redo;
    CEditStep m_step;      // the step being made
    int m_nStepDepth = 0;  // BeginStep calls not yet ended
    bool m_bChangedInStep = false;

    QBasicTimer m_blink;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};
