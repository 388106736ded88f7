// The view of a column list, and where one of its rows is drawn: across
// all its columns, in the coordinates of the view's viewport.
#pragma once
#include "platform/ui/columnlist.h"
#include "platform/ui/wnd_p.h"

#include <QTreeView>

inline QTreeView* ListView(const CColumnList& list) { return qobject_cast<QTreeView*>(GetWidget(&list)); }

inline QPoint RowCentre(const CColumnList& list, int nRow)
{
    QTreeView* view = ListView(list);
    const QModelIndex first = view->model()->index(nRow, 0);
    const QModelIndex last = first.sibling(nRow, view->model()->columnCount() - 1);
    return (view->visualRect(first) | view->visualRect(last)).center();
}

// The middle of the room a list shown as a tree keeps before a row's first
// column, where the row's branch button is drawn.
inline QPoint BranchButtonCentre(const CColumnList& list, int nRow)
{
    QTreeView* view = ListView(list);
    const QRect first = view->visualRect(view->model()->index(nRow, 0));
    return {first.left() - view->indentation() / 2, first.center().y()};
}
