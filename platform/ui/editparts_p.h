// What the one-line and the multi-line edit widgets share: the keys that
// type text, and the standard edit menu.
#pragma once
#include <QKeyEvent>
#include <QKeySequence>
#include <QPoint>
#include <QString>

#include <functional>
#include <initializer_list>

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
