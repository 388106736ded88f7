#include "platform/ui/editparts_p.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace {
// How far a move by words and by characters looks from where it starts.
constexpr int kWordReach = 256;
constexpr int kClusterReach = 32;
}  // namespace

bool IsStandardKey(QKeyEvent* e, std::initializer_list<QKeySequence::StandardKey> keys)
{
    for (QKeySequence::StandardKey key : keys)
        if (e->matches(key))
            return true;
    return false;
}

bool IsTypedText(QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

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
    return nStart + layout.previousCursorPosition(nPos - nStart, QTextLayout::SkipWords);
}

void PopUpEditMenu(QWidget* pOwner, const QPoint& globalPos, const CEditMenuState& state,
                   const std::function<void(EditCommand)>& run)
{
    auto* pMenu = new QMenu(pOwner);
    pMenu->setObjectName(QStringLiteral("qt_edit_menu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(pOwner);
    auto add = [&](const char* pszText, QKeySequence::StandardKey key, bool bEnabled, EditCommand command) {
        QString text = QCoreApplication::translate("QLineEdit", pszText);
        const QString shortcut =
            key == QKeySequence::UnknownKey ? QString() : QKeySequence(key).toString(QKeySequence::NativeText);
        if (!shortcut.isEmpty())
            text += u'\t' + shortcut;
        QAction* pAction = pMenu->addAction(text);
        pAction->setEnabled(bEnabled);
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
        add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), EditCommand::paste);
        add("Delete", QKeySequence::UnknownKey, state.bCanDelete, EditCommand::del);
    }
    pMenu->addSeparator();
    add("Select All", QKeySequence::SelectAll, state.bCanSelectAll, EditCommand::selectAll);
    pMenu->popup(globalPos);
}
