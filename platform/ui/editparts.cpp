/*
 * Turns keys, input method events, mouse clicks and menu commands into changes of a text that the
 * deriving widget stores and lays out. An edit runs as a step: BeginStep notes the cursor and
 * anchor, Replace records and applies replacements, and EndStep files the step in the undo
 * history, then has the view follow and tells m_onChanged. Undo and redo play the recorded
 * replacements back through ReplaceText, so that they are not recorded again. Nearly everything
 * here reads or moves the pair m_nCursor and m_nAnchor, which are equal when nothing is selected.
 * The free functions before the class hold no state and find boundaries, judge keys and build the
 * menu.
 */
#include "platform/ui/editparts_p.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace {
// How far a move by words and by characters looks from where it starts.
constexpr int kWordReach = 256;
// Counted in UTF-16 units, as QString positions are, so 32 units hold 16 surrogate pairs.
constexpr int kClusterReach = 32;
// The text the input method is told around the cursor, each side.
constexpr int kSurroundingReach = 256;
}  // namespace

bool IsStandardKey(QKeyEvent* e, std::initializer_list<QKeySequence::StandardKey> keys)
{
    for (QKeySequence::StandardKey key : keys)
        if (e->matches(key))
            return true;
    return false;
}

// Judges by the first character of the key's text. Format characters, such as a zero-width joiner,
// pass before the modifiers are looked at, since some layouts type them with Control held.
bool IsTypedText(QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    // The keypad flag is dropped so that it cannot hide a Control chord. The comparison is exact:
    // Control or Control+Shift is refused, while Control+Alt is not and goes on to the printable
    // test.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A character outside the basic plane comes as two surrogates, neither printable alone, so a
    // complete pair is let through here.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Cuts out at most 32 units from nPos and asks for the first grapheme boundary in them. With an
// "e" and a combining accent at 5, the boundary is at 2 in the piece and the result is 7. At or
// past the end the answer is the text's size.
int NextCharIn(const QString& text, int nPos)
{
    const int nSize = int(text.size());
    if (nPos >= nSize)
        return nSize;
    const int nCount = std::min(nSize - nPos, kClusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(nPos, nCount));
    const qsizetype n = finder.toNextBoundary();
    return nPos + (n > 0 ? int(n) : nCount);
}

// The mirror of NextCharIn: the piece ends at nPos and the search goes back from its end. For nPos
// 100 the piece is 68 to 100; if the last character is a single unit, the boundary is at 31 and
// the result is 68 + 31 = 99.
int PreviousCharIn(const QString& text, int nPos)
{
    if (nPos <= 0)
        return 0;
    const int nStart = std::max(0, nPos - kClusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(nStart, nPos - nStart));
    finder.toEnd();
    const qsizetype n = finder.toPreviousBoundary();
    return n >= 0 ? nStart + int(n) : nStart;
}

// The layout is used for its word boundaries alone, so no lines are made in it. A word longer than
// 256 units is crossed in several moves, as the end of the piece counts as a stop.
int NextWordIn(const QString& text, int nPos)
{
    const int nSize = int(text.size());
    if (nPos >= nSize)
        return nSize;
    const int nCount = std::min(nSize - nPos, kWordReach);
    QTextLayout layout(text.mid(nPos, nCount));
    return nPos + layout.nextCursorPosition(0, QTextLayout::SkipWords);
}

int PreviousWordIn(const QString& text, int nPos)
{
    if (nPos <= 0)
        return 0;
    const int nStart = std::max(0, nPos - kWordReach);
    QTextLayout layout(text.mid(nStart, nPos - nStart));
    // The piece ends at nPos, so the start position inside it is its whole length, and nStart
    // turns the answer back into a position of the full text.
    return nStart + layout.previousCursorPosition(nPos - nStart, QTextLayout::SkipWords);
}

void AddSelection(QList<QTextLayout::FormatRange>& selections, int nFrom, int nTo, const QPalette& palette)
{
    if (nTo <= nFrom)
        return;
    // nTo itself is not covered: 3 to 7 gives start 3 and length 4.
    QTextLayout::FormatRange range;
    range.start = nFrom;
    range.length = nTo - nFrom;
    range.format.setBackground(palette.brush(QPalette::Highlight));
    range.format.setForeground(palette.brush(QPalette::HighlightedText));
    selections.append(range);
}

// Returns while the menu is still open, so the menu lives on the heap and deletes itself on
// closing. Whatever a command needs later must be held by the action's own lambda, by value.
void PopUpEditMenu(QWidget* pOwner, const QPoint& globalPos, const CEditMenuState& state,
                   const std::function<void(EditCommand)>& run)
{
    auto* pMenu = new QMenu(pOwner);
    pMenu->setObjectName(QStringLiteral("qt_edit_menu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(pOwner);
    auto add = [&](const char* pszText, QKeySequence::StandardKey key, bool bEnabled, EditCommand command) {
        // The context is QLineEdit so that Qt's own translations of these entries are found; the
        // source texts have to match Qt's for that.
        QString text = QCoreApplication::translate("QLineEdit", pszText);
        const QString shortcut =
            key == QKeySequence::UnknownKey ? QString() : QKeySequence(key).toString(QKeySequence::NativeText);
        // What follows a tab is drawn in the menu's shortcut column. No shortcut is set on the
        // action itself, so the key still reaches the box as a key event.
        if (!shortcut.isEmpty())
            text += u'\t' + shortcut;
        QAction* pAction = pMenu->addAction(text);
        pAction->setEnabled(bEnabled);
        // Here run is copied, since the caller's function may be gone when the entry is chosen.
        // The QPointer turns null if the owner is destroyed first, and the command is then
        // dropped.
        QObject::connect(pAction, &QAction::triggered, pMenu, [owner, run, command] {
            if (owner)
                run(command);
        });
    };
    if (!state.bReadOnly) {
        add("&Undo", QKeySequence::Undo, state.bCanUndo, EditCommand::undo);
        add("&Redo", QKeySequence::Redo, state.bCanRedo, EditCommand::redo);
        pMenu->addSeparator();
        add("Cu&t", QKeySequence::Cut, state.bCanCopy, EditCommand::cut);
    }
    add("&Copy", QKeySequence::Copy, state.bCanCopy, EditCommand::copy);
    if (!state.bReadOnly) {
        // The clipboard is asked once, while the menu is being built; the entry does not follow a
        // later change of it.
        add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), EditCommand::paste);
        add("Delete", QKeySequence::UnknownKey, state.bCanDelete, EditCommand::del);
    }
    pMenu->addSeparator();
    add("Select All", QKeySequence::SelectAll, state.bCanSelectAll, EditCommand::selectAll);
    pMenu->popup(globalPos);
}

bool IsOwnShortcut(QKeyEvent* e, bool bReadOnly, bool bLines)
{
    using K = QKeySequence;
    if (IsStandardKey(e, {K::Copy, K::MoveToNextWord, K::MoveToPreviousWord, K::MoveToStartOfLine, K::MoveToEndOfLine,
                          K::MoveToStartOfBlock, K::MoveToEndOfBlock, K::MoveToStartOfDocument, K::MoveToEndOfDocument,
                          K::SelectNextWord, K::SelectPreviousWord, K::SelectStartOfLine, K::SelectEndOfLine,
                          K::SelectStartOfBlock, K::SelectEndOfBlock, K::SelectStartOfDocument, K::SelectAll,
                          K::SelectEndOfDocument}))
        return true;
    // A one-line box clears itself on the key that deletes a whole line.
    if (IsStandardKey(e, {K::Paste, K::Cut, K::Redo, K::Undo}) || (!bLines && e->matches(K::DeleteCompleteLine)))
        return !bReadOnly;
    // The chords were dealt with above. From here on a key counts with no modifier but Shift and
    // the keypad flag.
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier && mods != Qt::KeypadModifier &&
        mods != (Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    const int key = e->key();
    // Qt numbers the keys that stand for characters below Key_Escape, so the first test takes in
    // letters, digits and punctuation in one go.
    if (key < Qt::Key_Escape || key == Qt::Key_Delete || key == Qt::Key_Home || key == Qt::Key_End ||
        key == Qt::Key_Backspace || key == Qt::Key_Left || key == Qt::Key_Right)
        return true;
    return bLines && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                      key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab);
}

// ---- CEditCore ------------------------------------------------------------------------------

CEditCore::CEditCore(QWidget* pOwner, QWidget* pView) : m_pOwner(pOwner), m_pView(pView) {}

CEditCore::~CEditCore() = default;

void CEditCore::ClearHistory()
{
    m_undo.clear();
    m_redo.clear();
}

// Leaves the cursor and the anchor alone, so whoever sets a new text has to bring them into its
// range.
void CEditCore::ResetEditing()
{
    ClearHistory();
    m_bJoinTyping = false;
    m_bModified = false;
    m_strPreedit.clear();
}

// Steps may nest, and each call needs its EndStep. Only the outermost call saves the cursor and
// anchor, so it must come before the edit moves them, or an undo would put them back in the wrong
// place.
void CEditCore::BeginStep()
{
    if (m_nStepDepth++ > 0)
        return;
    m_step = CEditStep();
    m_step.nCursorBefore = m_nCursor;
    m_step.nAnchorBefore = m_nAnchor;
    m_bChangedInStep = false;
}

// Call it inside a step. It does not set the cursor; the caller does that afterwards. Replacing
// nothing with nothing is not recorded, so a step made of such calls leaves no trace.
void CEditCore::Replace(int nPos, int nLength, const QString& text)
{
    if (nLength == 0 && text.isEmpty())
        return;
    // The old characters are read before ReplaceText overwrites them. The position is valid for
    // the text as the earlier parts of the step have left it.
    m_step.parts.push_back({nPos, TextRange(nPos, nLength), text});
    ReplaceText(nPos, nLength, text);
    Replaced(nPos, nLength, int(text.size()));
    m_bChangedInStep = true;
}

void CEditCore::EndStep(bool bTyping)
{
    if (--m_nStepDepth > 0)
        return;
    // A step that changed nothing, such as Backspace at the start of the text, keeps the redo
    // history and adds no empty undo.
    if (!m_bChangedInStep)
        return;
    m_step.nCursorAfter = m_nCursor;
    m_step.nAnchorAfter = m_nAnchor;
    // A box that hides its text keeps none of it in its history.
    if (!ShowsText())
        m_step.parts.clear();
    // Typing and deleting without a move between are one step, as in QLineEdit.
    if (bTyping && m_bJoinTyping && !m_undo.empty()) {
        // The joined step keeps its first cursor and takes over the newest end. Typing "a" then
        // "b" in an empty box gives one step with two parts, cursor 0 before and 2 after, and one
        // undo removes both.
        CEditStep& last = m_undo.back();
        for (CReplacement& part : m_step.parts)
            last.parts.push_back(std::move(part));
        last.nCursorAfter = m_step.nCursorAfter;
        last.nAnchorAfter = m_step.nAnchorAfter;
    } else {
        m_undo.push_back(std::move(m_step));
    }
    m_step = CEditStep();
    // Both neighbours have to be typing to join. After a typed letter a paste makes its own step
    // and sets this to false, so the next letter starts a third step.
    m_bJoinTyping = bTyping;
    // The redo steps hold positions in the text as it was before this change and would no longer
    // fit.
    m_redo.clear();
    m_bModified = true;
    FollowText();
    StartBlinking();
    m_pView->update();
    // Told last, so that the callback meets the history, the modified mark and the cursor already
    // up to date.
    TextChanged();
}

// Needs an open step, since it records through Replace. The start is kept first and both ends are
// then set to it, as they would otherwise point at removed text.
void CEditCore::RemoveSelection()
{
    if (!hasSelectedText())
        return;
    const int nStart = selectionStart();
    Replace(nStart, selectionEnd() - nStart, QString());
    m_nCursor = m_nAnchor = nStart;
}

void CEditCore::InsertTyped(QString text, bool bTyping)
{
    if (m_bReadOnly)
        return;
    text = Fitted(std::move(text));
    // Text that Fitted reduced to nothing still goes on when there is a selection, which is then
    // removed.
    if (text.isEmpty() && !hasSelectedText())
        return;
    // Typing "x" over "cde" at 2 to 5 records two parts, the removal at 2 and the insertion at 2,
    // and leaves the cursor at 3. As one step, a single undo brings "cde" back.
    BeginStep();
    RemoveSelection();
    Replace(m_nCursor, 0, text);
    m_nCursor = m_nAnchor = m_nCursor + int(text.size());
    EndStep(bTyping);
}

void CEditCore::DeleteSelection()
{
    if (m_bReadOnly)
        return;
    BeginStep();
    RemoveSelection();
    EndStep(false);
}

// Without a selection it removes the whole grapheme cluster after the cursor, unlike Backspace.
// The cursor keeps its position because the text goes from behind it.
void CEditCore::DeleteForward(bool bTyping)
{
    if (m_bReadOnly)
        return;
    BeginStep();
    if (hasSelectedText())
        RemoveSelection();
    else if (m_nCursor < TextLength())
        Replace(m_nCursor, NextChar(m_nCursor) - m_nCursor, QString());
    EndStep(bTyping);
}

void CEditCore::Backspace()
{
    if (m_bReadOnly)
        return;
    BeginStep();
    if (hasSelectedText()) {
        RemoveSelection();
    } else if (m_nCursor > 0) {
        // One code point back (a character and its combining marks go one
        // at a time, as in QLineEdit and QPlainTextEdit).
        int nPos = m_nCursor - 1;
        // A surrogate pair must go whole, or half a character would remain. With a pair at 4 and 5
        // and the cursor at 6, nPos starts at 5, the two units from 4 match, and 4 to 6 is
        // removed. With the cursor at 1 there is no unit before to look at.
        if (nPos > 0) {
            const QString pair = TextRange(nPos - 1, 2);
            if (pair.size() == 2 && pair.at(0).isHighSurrogate() && pair.at(1).isLowSurrogate())
                --nPos;
        }
        Replace(nPos, m_nCursor - nPos, QString());
        m_nCursor = m_nAnchor = nPos;
    }
    EndStep(true);
}

void CEditCore::copy() const
{
    // An empty selection leaves the clipboard as it is, and a box that hides its text never puts
    // it there.
    if (hasSelectedText() && ShowsText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void CEditCore::cut()
{
    if (m_bReadOnly || !hasSelectedText())
        return;
    // Copying comes first, because DeleteSelection leaves no selection to copy.
    copy();
    DeleteSelection();
}

void CEditCore::paste()
{
    if (m_bReadOnly)
        return;
    const QString clip = FromClipboard(QGuiApplication::clipboard()->text());
    if (!clip.isEmpty() || hasSelectedText())
        InsertTyped(clip, false);
}

// Does not look at m_bReadOnly; RunEditKey and the menu do so before they call it.
void CEditCore::undo()
{
    if (m_undo.empty())
        return;
    CEditStep step = std::move(m_undo.back());
    m_undo.pop_back();
    // Last part first, since each position counts on the parts before it. For "x" typed over "cde"
    // at 2, the "x" is taken out at 2 and then "cde" is put back at 2.
    for (auto it = step.parts.rbegin(); it != step.parts.rend(); ++it)
        ReplaceText(it->nPos, int(it->strInserted.size()), it->strRemoved);
    m_nCursor = step.nCursorBefore;
    m_nAnchor = step.nAnchorBefore;
    // Filed before StepApplied, so that the callback there gets the right answer from
    // isRedoAvailable.
    m_redo.push_back(std::move(step));
    StepApplied();
}

void CEditCore::redo()
{
    if (m_redo.empty())
        return;
    CEditStep step = std::move(m_redo.back());
    m_redo.pop_back();
    // First part first, the order in which the positions were recorded.
    for (const CReplacement& part : step.parts)
        ReplaceText(part.nPos, int(part.strRemoved.size()), part.strInserted);
    m_nCursor = step.nCursorAfter;
    m_nAnchor = step.nAnchorAfter;
    m_undo.push_back(std::move(step));
    StepApplied();
}

void CEditCore::StepApplied()
{
    // A key typed after an undo or redo must open a step of its own, not grow the one now on top
    // of the history.
    m_bJoinTyping = false;
    m_bModified = true;
    FollowText();
    m_pView->update();
    TextChanged();
}

void CEditCore::TextChanged()
{
    // Calling an empty std::function throws, so a box without a listener is passed over.
    if (m_onChanged)
        m_onChanged();
}

// ---- keys, the input method and the mouse --------------------------------------------------

bool CEditCore::RunEditKey(QKeyEvent* e)
{
    using K = QKeySequence;
    if (e->matches(K::Undo)) {
        // The key still counts as handled in a read-only box, so it is not offered on as something
        // else.
        if (!m_bReadOnly)
            undo();
    } else if (e->matches(K::Redo)) {
        if (!m_bReadOnly)
            redo();
    } else if (e->matches(K::SelectAll)) {
        selectAll();
    } else if (e->matches(K::Cut)) {
        cut();
    } else if (e->matches(K::Copy)) {
        copy();
    } else if (e->matches(K::Paste)) {
        paste();
    } else {
        return false;
    }
    return true;
}

// Finds the key in a table of standard moves and runs the matching step function from the cursor.
// The entries point to virtual methods, so the widget's own override is what runs.
bool CEditCore::RunMoveKey(QKeyEvent* e)
{
    using K = QKeySequence;
    struct CMove {
        K::StandardKey key;
        int (CEditCore::*pStep)(int) const;
        bool bMark;
    };
    // A step from the cursor, whatever was selected, as before.
    static const CMove kMoves[] = {
        {K::MoveToNextChar, &CEditCore::NextChar, false}, {K::MoveToPreviousChar, &CEditCore::PreviousChar, false},
        {K::SelectNextChar, &CEditCore::NextChar, true},  {K::SelectPreviousChar, &CEditCore::PreviousChar, true},
        {K::MoveToNextWord, &CEditCore::NextWord, false}, {K::MoveToPreviousWord, &CEditCore::PreviousWord, false},
        {K::SelectNextWord, &CEditCore::NextWord, true},  {K::SelectPreviousWord, &CEditCore::PreviousWord, true},
    };
    for (const CMove& move : kMoves) {
        if (e->matches(move.key)) {
            MoveCursor((this->*move.pStep)(m_nCursor), move.bMark);
            return true;
        }
    }
    return false;
}

bool CEditCore::RunDeleteKey(QKeyEvent* e)
{
    using K = QKeySequence;
    if (e->matches(K::Delete)) {
        DeleteForward(true);
    } else if (e->matches(K::DeleteEndOfWord)) {
        // DeleteForward refuses a read-only box by itself, but the selection would already have
        // been changed by then.
        if (!m_bReadOnly) {
            // The word is selected first and then deleted as a selection. The step begins after
            // that, so its saved cursor and anchor span the word, and an undo shows it selected
            // again. An existing selection is deleted alone.
            if (!hasSelectedText())
                MoveCursor(NextWord(m_nCursor), true);
            DeleteForward(false);
        }
    } else if (e->matches(K::DeleteStartOfWord)) {
        if (!m_bReadOnly) {
            if (!hasSelectedText())
                MoveCursor(PreviousWord(m_nCursor), true);
            DeleteForward(false);
        }
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        Backspace();
    } else {
        return false;
    }
    return true;
}

bool CEditCore::RunTypingKey(QKeyEvent* e)
{
    if (m_bReadOnly || !IsTypedText(e))
        return false;
    // The key is reported as taken even if Fitted lets none of its text in.
    InsertTyped(e->text(), true);
    return true;
}

bool CEditCore::TakeInputMethod(QInputMethodEvent* e)
{
    if (m_bReadOnly) {
        e->ignore();
        return false;
    }
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        // With no replacement asked for, the current selection stays and the committed text takes
        // its place.
        if (e->replacementStart() != 0 || e->replacementLength() > 0) {
            const int nLength = TextLength();
            // The start counts from the cursor. With the cursor at 10, start -3 and length 3
            // select 7 to 10, which InsertTyped then replaces. Clamping keeps both ends inside the
            // text.
            const int nFrom = std::clamp(m_nCursor + e->replacementStart(), 0, nLength);
            const int nTo = std::clamp(nFrom + e->replacementLength(), 0, nLength);
            m_nAnchor = nFrom;
            m_nCursor = nTo;
        }
        // Cleared before the insertion, because EndStep has the view follow the text and the old
        // composition would still be there beside its committed form.
        m_strPreedit.clear();
        InsertTyped(e->commitString(), true);
    }
    // The composition is kept apart from the text and the history until it is committed. Its caret
    // stands at its end unless a Cursor attribute places it.
    m_strPreedit = e->preeditString();
    m_nPreeditCursor = int(m_strPreedit.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_nPreeditCursor = a.start;
    return true;
}

std::optional<QVariant> CEditCore::AnswerInputMethod(Qt::InputMethodQuery query, const QString& text, int nBase) const
{
    // The text around the cursor, no more than the input method needs.
    const int nIndex = m_nCursor - nBase;
    // The window around the cursor, as indexes into text; the cursor must lie in text. With
    // m_nCursor 1000, nBase 600 and 500 characters, nIndex is 400 and the window is 144 to 500.
    const int nFrom = std::max(0, nIndex - kSurroundingReach);
    const int nTo = std::min(int(text.size()), nIndex + kSurroundingReach);
    const bool bHidden = !ShowsText();
    switch (query) {
    case Qt::ImEnabled: return QVariant(m_pOwner->isEnabled() && !m_bReadOnly);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return QVariant(const_cast<CEditCore*>(this)->CursorRect().translated(m_pView->mapTo(m_pOwner, QPoint())));
    case Qt::ImFont: return QVariant(m_pOwner->font());
    // Counted from nFrom, where the surrounding text begins: 400 - 144 = 256 in that example. An
    // anchor at 610 has index 10, is clamped to 144 and is told as 0.
    case Qt::ImCursorPosition: return QVariant(nIndex - nFrom);
    case Qt::ImAnchorPosition: return QVariant(std::clamp(m_nAnchor - nBase, nFrom, nTo) - nFrom);
    case Qt::ImSurroundingText: return QVariant(bHidden ? QString() : text.mid(nFrom, nTo - nFrom));
    case Qt::ImCurrentSelection: {
        const int nStart = std::clamp(selectionStart() - nBase, nFrom, nTo);
        const int nEnd = std::clamp(selectionEnd() - nBase, nFrom, nTo);
        return QVariant(bHidden ? QString() : text.mid(nStart, nEnd - nStart));
    }
    case Qt::ImTextBeforeCursor: return QVariant(bHidden ? QString() : text.mid(nFrom, nIndex - nFrom));
    case Qt::ImTextAfterCursor: return QVariant(bHidden ? QString() : text.mid(nIndex, nTo - nIndex));
    case Qt::ImHints: return QVariant(int(m_pOwner->inputMethodHints()));
    default: return std::nullopt;
    }
}

bool CEditCore::IsThirdClick(QPoint at)
{
    // The click must come within the double click interval and less than the drag distance away,
    // counted as horizontal plus vertical offset.
    if (!m_sinceDoubleClick.isValid() || m_sinceDoubleClick.elapsed() >= QApplication::doubleClickInterval() ||
        (at - m_doubleClickAt).manhattanLength() >= QApplication::startDragDistance())
        return false;
    // Used up by this click, so that a fourth quick click is not taken for another third one.
    m_sinceDoubleClick.invalidate();
    return true;
}

void CEditCore::DragMouse(QMouseEvent* e)
{
    // A move event names no button of its own, so the set of buttons held down is tested.
    if (e->buttons() & Qt::LeftButton)
        MoveCursor(PositionAtPoint(e->position()), true);
}

void CEditCore::DoubleClickMouse(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    SelectWordAt(PositionAtPoint(e->position()));
    m_sinceDoubleClick.start();
    m_doubleClickAt = e->position().toPoint();
}

void CEditCore::ReleaseMouse(QMouseEvent* e)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    // Only platforms with a separate mouse selection, such as X11, go on from here.
    if (!pClipboard->supportsSelection())
        return;
    if (e->button() == Qt::LeftButton && hasSelectedText() && ShowsText()) {
        pClipboard->setText(selectedText(), QClipboard::Selection);
    } else if (e->button() == Qt::MiddleButton && !m_bReadOnly && m_pView->rect().contains(e->position().toPoint())) {
        const QString text = pClipboard->text(QClipboard::Selection);
        // The move without marking drops the selection first, so the text goes in at the click and
        // replaces nothing.
        MoveCursor(PositionAtPoint(e->position()), false);
        InsertTyped(text, false);
    }
}

void CEditCore::PopUpMenu(QContextMenuEvent* e)
{
    const int nLength = TextLength();
    CEditMenuState state;
    state.bReadOnly = m_bReadOnly;
    state.bCanUndo = isUndoAvailable();
    state.bCanRedo = isRedoAvailable();
    state.bCanCopy = hasSelectedText() && ShowsText();
    state.bCanDelete = hasSelectedText();
    // Off for an empty text and for one already selected from 0 to its end.
    state.bCanSelectAll = nLength > 0 && !(selectionStart() == 0 && selectionEnd() == nLength);
    // The lambda holds this and runs after PopUpMenu has returned. PopUpEditMenu checks that
    // m_pOwner still exists, so this object has to live as long as that widget.
    PopUpEditMenu(m_pOwner, e->globalPos(), state, [this](EditCommand command) {
        switch (command) {
        case EditCommand::undo: undo(); break;
        case EditCommand::redo: redo(); break;
        case EditCommand::cut: cut(); break;
        case EditCommand::copy: copy(); break;
        case EditCommand::paste: paste(); break;
        case EditCommand::del: DeleteSelection(); break;
        case EditCommand::selectAll: selectAll(); break;
        }
    });
}

// ---- the caret ------------------------------------------------------------------------------

void CEditCore::StartBlinking()
{
    m_bCursorOn = true;
    // The flash time covers one showing and one hiding, so each half gets its own tick: 1000 ms
    // gives a timer of 500 ms. Below 2 the half would be 0 and the timer would fire without pause,
    // so the caret stays steady.
    const int nFlash = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_pOwner->hasFocus() && !m_bReadOnly && nFlash >= 2)
        m_blink.start(nFlash / 2, m_pOwner);
    else
        m_blink.stop();
}

// Does not repaint; the caret leaves the screen with the next update of the view.
void CEditCore::StopBlinking()
{
    m_blink.stop();
    m_bCursorOn = false;
}

bool CEditCore::Blink(QTimerEvent* e)
{
    if (e->timerId() != m_blink.timerId())
        return false;
    m_bCursorOn = !m_bCursorOn;
    // The timer belongs to m_pOwner but the caret is painted on m_pView, so that is the one
    // updated, and just where the caret stands.
    m_pView->update(CursorRect());
    return true;
}
