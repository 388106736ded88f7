#include "platform/ui/columnlist.h"
#include "platform/ui/wnd_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {
QTreeWidget* Tree(const CWnd* pWnd)
{
    return qobject_cast<QTreeWidget*>(GetWidget(pWnd));
}

void Notify(HWND hWnd, UINT nCode)
{
    if (!IsWindow(hWnd))
        return;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr)
        pParent->SendMessage(WM_COMMAND, MAKELONG(WORD(pWnd->GetDlgCtrlID()), WORD(nCode)),
                             reinterpret_cast<LPARAM>(hWnd));
}
}  // namespace

BOOL CColumnList::Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, "ColumnList", lpszName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID);
}

HWIDGET CColumnList::CreateWidget(HWIDGET hParent, const CREATESTRUCT&)
{
    QWidget* pParent = QtWidget(hParent);
    auto* tree = new QTreeWidget(pParent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    // By handle, not through this object: it may hand the window on.
    const HWND self = m_hWnd;
    // Only the user's own changes notify: the calls below block the signals.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [self] { Notify(self, LBN_SELCHANGE); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [self] { Notify(self, LBN_DBLCLK); });
    tree->header()->setSectionsClickable(true);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [self, tree](int nColumn) {
        tree->setProperty("velnaroSortColumn", nColumn);
        Notify(self, CLN_SORTCHANGE);
    });
    return WidgetHandle(tree);
}

void CColumnList::SetColumns(const std::vector<CString>& headings)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    QStringList labels;
    for (const CString& s : headings)
        labels << ToQString(s);
    tree->setColumnCount(int(labels.size()));
    tree->setHeaderLabels(labels);
}

void CColumnList::SetColumnWidth(int nColumn, int cx)
{
    if (QTreeWidget* tree = Tree(this))
        tree->setColumnWidth(nColumn, cx);
}

int CColumnList::GetColumnWidth(int nColumn) const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->columnWidth(nColumn) : 0;
}

int CColumnList::GetClientWidth() const
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return 0;
    // Before the list is first shown its viewport has no size yet.
    const int w = tree->viewport()->width();
    return tree->isVisible() || w > 0 ? w : tree->width() - 2 * tree->frameWidth();
}

int CColumnList::AddRow(const std::vector<CString>& texts, DWORD_PTR dwData)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return -1;
    QSignalBlocker block(tree);
    auto* item = new QTreeWidgetItem(tree);
    for (size_t i = 0; i < texts.size(); ++i)
        item->setText(int(i), ToQString(texts[i]));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(dwData));
    return tree->indexOfTopLevelItem(item);
}

void CColumnList::DeleteAllRows()
{
    if (QTreeWidget* tree = Tree(this)) {
        QSignalBlocker block(tree);
        tree->clear();
    }
}

int CColumnList::GetRowCount() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->topLevelItemCount() : 0;
}

CString CColumnList::GetRowText(int nRow, int nColumn) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    return item ? FromQString(item->text(nColumn)) : CString();
}

DWORD_PTR CColumnList::GetRowData(int nRow) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    return item ? DWORD_PTR(item->data(0, Qt::UserRole).toULongLong()) : 0;
}

int CColumnList::GetSelectedRow() const
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return -1;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? -1 : tree->indexOfTopLevelItem(selected.first());
}

void CColumnList::SelectRow(int nRow)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    tree->clearSelection();
    if (QTreeWidgetItem* item = tree->topLevelItem(nRow)) {
        item->setSelected(true);
        tree->setCurrentItem(item);
    }
}

int CColumnList::GetSortColumn() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->property("velnaroSortColumn").toInt() : 0;
}
