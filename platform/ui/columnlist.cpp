#include "platform/ui/columnlist.h"
#include "platform/ui/wnd_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/draw/resfile_p.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Selection order: each selected row gets the next number when selected.
constexpr int kSelectionOrderRole = Qt::UserRole + 1;

qulonglong NextSelectionStamp(QTreeWidget* tree)
{
    const qulonglong n = tree->property("velnaroSelectionStamp").toULongLong() + 1;
    tree->setProperty("velnaroSelectionStamp", n);
    return n;
}

QTreeWidget* Tree(const CWnd* pWnd) { return qobject_cast<QTreeWidget*>(GetWidget(pWnd)); }

// A row of the list, with its sort keys kept beside it.
class CColumnListItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 17;
    explicit CColumnListItem(QTreeWidget* tree) : QTreeWidgetItem(tree, kType) {}

    void SetSortKey(int nColumn, const CString& strKey)
    {
        if (m_keys.size() <= size_t(nColumn))
            m_keys.resize(size_t(nColumn) + 1);
        m_keys[size_t(nColumn)] = std::string(strKey.c_str(), size_t(strKey.GetLength()));
    }
    const std::optional<std::string>& GetSortKey(int nColumn) const
    {
        static const std::optional<std::string> s_none;
        return size_t(nColumn) < m_keys.size() ? m_keys[size_t(nColumn)] : s_none;
    }
    using Keys = std::vector<std::optional<std::string>>;
    Keys& GetKeys() { return m_keys; }

private:
    Keys m_keys;
};

// The keys of a row; a row of another kind has none (an empty list).
CColumnListItem::Keys& KeysOf(QTreeWidgetItem* item, CColumnListItem::Keys& none)
{
    none.clear();
    return item->type() == CColumnListItem::kType ? static_cast<CColumnListItem*>(item)->GetKeys() : none;
}

}  // namespace

// The shape of a cursor handle on a widget (cursor.cpp).
void SetWidgetCursorShape(QWidget* w, HCURSOR hCursor);

namespace {

void Notify(HWND hWnd, UINT nCode)
{
    if (!IsWindow(hWnd))
        return;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr)
        pParent->SendMessage(WM_COMMAND, MAKELONG(WORD(pWnd->GetDlgCtrlID()), WORD(nCode)),
                             reinterpret_cast<LPARAM>(hWnd));
}
class CFocusWatch : public QObject {
public:
    CFocusWatch(QObject* pParent, HWND hWnd) : QObject(pParent), m_hWnd(hWnd) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            Notify(m_hWnd, LBN_SETFOCUS);
        return false;
    }

private:
    HWND m_hWnd;
};

// Selected rows dragged with the left button. A press on a selected row is
// held back, so the selection stays for the drag; let go without a drag it
// acts as the click it was.
class CDragWatch : public QObject {
public:
    CDragWatch(QTreeWidget* tree, HWND hWnd) : QObject(tree), m_tree(tree), m_hWnd(hWnd) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            m_bDragging = false;
            m_pPressed = nullptr;
            if (me->button() != Qt::LeftButton || (me->modifiers() & Qt::ShiftModifier))
                return false;
            QTreeWidgetItem* item = m_tree->itemAt(me->position().toPoint());
            if (!item || !item->isSelected())
                return false;
            m_pPressed = item;
            m_press = me->position().toPoint();
            m_modifiers = me->modifiers();
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!m_pPressed || !(me->buttons() & Qt::LeftButton))
                return false;
            if (!m_bDragging) {
                if ((me->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
                    return true;
                m_bDragging = true;
                m_tree->setProperty("velnaroDragCtrl", bool((m_modifiers | me->modifiers()) & Qt::ControlModifier));
                m_tree->setProperty("velnaroDropPoint", m_tree->viewport()->mapToGlobal(m_press));
                Notify(m_hWnd, CLN_BEGINDRAG);
            }
            const bool overList = m_tree->viewport()->rect().contains(me->position().toPoint());
            m_tree->viewport()->setCursor(overList ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
            m_tree->setProperty("velnaroDropPoint", me->globalPosition().toPoint());
            Notify(m_hWnd, CLN_DRAGMOVE);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!m_pPressed || me->button() != Qt::LeftButton)
                return false;
            QTreeWidgetItem* item = m_pPressed;
            m_pPressed = nullptr;
            if (m_bDragging) {
                m_bDragging = false;
                m_tree->viewport()->unsetCursor();
                m_tree->setProperty("velnaroDropPoint", me->globalPosition().toPoint());
                Notify(m_hWnd, CLN_DROP);
                return true;
            }
            // The click that was held back: Ctrl takes the row out of the
            // selection, a plain click leaves it alone selected.
            if (m_modifiers & Qt::ControlModifier) {
                item->setSelected(false);
            } else {
                m_tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            // The press before it may have been held back, which leaves the
            // view without the pressed row it checks a double click against:
            // the double click is told here, once, whichever row it is on.
            auto* me = static_cast<QMouseEvent*>(e);
            QTreeWidgetItem* item = me->button() == Qt::LeftButton ? m_tree->itemAt(me->position().toPoint()) : nullptr;
            if (!item)
                return false;
            m_pPressed = nullptr;
            emit m_tree->itemDoubleClicked(item, m_tree->columnAt(int(me->position().x())));
            return true;
        }
        default: return false;
        }
    }

private:
    QTreeWidget* m_tree;
    HWND m_hWnd;
    QTreeWidgetItem* m_pPressed = nullptr;
    QPoint m_press;
    Qt::KeyboardModifiers m_modifiers;
    bool m_bDragging = false;
};
}  // namespace

BOOL CColumnList::Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, "ColumnList", lpszName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID);
}

HWIDGET CColumnList::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    QWidget* pParent = QtWidget(hParent);
    auto* tree = new QTreeWidget(pParent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setSelectionMode((DWORD(cs.style) & CLS_MULTIPLESEL) ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    // By handle, not through this object: it may hand the window on.
    const HWND self = m_hWnd;
    // Only the user's own changes notify: the calls below block the signals.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [self] { Notify(self, LBN_SELCHANGE); });
    // Rows the user selects are numbered in turn: the selection is answered
    // in the order it was made.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                     [tree](const QItemSelection& selected, const QItemSelection&) {
                         // A sort moves the rows' numbers along with them.
                         if (tree->property("velnaroSorting").toBool())
                             return;
                         for (const QModelIndex& index : selected.indexes())
                             if (index.column() == 0)
                                 if (QTreeWidgetItem* item = tree->topLevelItem(index.row()))
                                     item->setData(0, kSelectionOrderRole, NextSelectionStamp(tree));
                     });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [self, tree](QTreeWidgetItem*, int nColumn) {
        tree->setProperty("velnaroClickedColumn", nColumn);
        Notify(self, LBN_DBLCLK);
    });
    // The parent hears when the list takes the focus, and a right click as
    // WM_CONTEXTMENU with the list's handle and the screen point.
    tree->installEventFilter(new CFocusWatch(tree, self));
    if (DWORD(cs.style) & CLS_MULTIPLESEL)
        tree->viewport()->installEventFilter(new CDragWatch(tree, self));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [self, tree](const QPoint& at) {
        if (!IsWindow(self))
            return;
        CWnd* pWnd = CWnd::FromHandlePermanent(self);
        CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr;
        const QPoint g = tree->viewport()->mapToGlobal(at);
        if (pParent)
            pParent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self),
                                 MAKELPARAM(WORD(int16_t(g.x())), WORD(int16_t(g.y()))));
    });
    tree->header()->setSectionsClickable(true);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [self, tree](int nColumn) {
        const bool again = tree->property("velnaroSortColumn").toInt() == nColumn;
        tree->setProperty("velnaroSortDescending", again && !tree->property("velnaroSortDescending").toBool());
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

int CColumnList::GetHeadingWidth(int nColumn) const
{
    QTreeWidget* tree = Tree(this);
    return tree && nColumn >= 0 && nColumn < tree->columnCount() ? tree->header()->sectionSizeHint(nColumn) : 0;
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

void CColumnList::SetColumnAlignment(int nColumn, int nAlign)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || nColumn < 0)
        return;
    const int flags = (nAlign == 2   ? Qt::AlignRight
                       : nAlign == 1 ? Qt::AlignHCenter
                                     : Qt::AlignLeft) |
                      Qt::AlignVCenter;
    QVariantList alignments = tree->property("velnaroAlignments").toList();
    while (alignments.size() <= nColumn)
        alignments.append(int(Qt::AlignLeft | Qt::AlignVCenter));
    alignments[nColumn] = flags;
    tree->setProperty("velnaroAlignments", alignments);
    if (QTreeWidgetItem* header = tree->headerItem())
        header->setTextAlignment(nColumn, Qt::Alignment(flags));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setTextAlignment(nColumn, Qt::Alignment(flags));
}

int CColumnList::AddRow(const std::vector<CString>& texts, DWORD_PTR dwData)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return -1;
    QSignalBlocker block(tree);
    auto* item = new CColumnListItem(tree);
    const QVariantList alignments = tree->property("velnaroAlignments").toList();
    for (size_t i = 0; i < texts.size(); ++i) {
        item->setText(int(i), ToQString(texts[i]));
        if (int(i) < alignments.size())
            item->setTextAlignment(int(i), Qt::Alignment(alignments[int(i)].toInt()));
    }
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(dwData));
    // A new item goes last; asking the tree for its index would search.
    return tree->topLevelItemCount() - 1;
}

void CColumnList::SetRowText(int nRow, int nColumn, const CString& strText)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item || nColumn < 0)
        return;
    QSignalBlocker block(tree);
    item->setText(nColumn, ToQString(strText));
}

int CColumnList::GetClickedColumn() const
{
    QTreeWidget* tree = Tree(this);
    const QVariant v = tree ? tree->property("velnaroClickedColumn") : QVariant();
    return v.isValid() ? v.toInt() : -1;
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

void CColumnList::DeleteRow(int nRow)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || nRow < 0 || nRow >= tree->topLevelItemCount())
        return;
    QSignalBlocker block(tree);
    delete tree->takeTopLevelItem(nRow);
}

void CColumnList::DeleteRows(const std::vector<int>& rows)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    QAbstractItemModel* model = tree->model();
    // From the last run back, so the rows before keep their numbers.
    for (size_t nEnd = rows.size(); nEnd > 0;) {
        size_t nBegin = nEnd - 1;
        while (nBegin > 0 && rows[nBegin - 1] == rows[nBegin] - 1)
            --nBegin;
        const int nFirst = rows[nBegin];
        const int nCount = int(nEnd - nBegin);
        if (nFirst >= 0 && nFirst + nCount <= tree->topLevelItemCount())
            model->removeRows(nFirst, nCount);
        nEnd = nBegin;
    }
}

BOOL CColumnList::IsRowSelected(int nRow) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    return item && item->isSelected();
}

void CColumnList::SetRowSelected(int nRow, BOOL bSelect)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item || bool(bSelect) == item->isSelected())
        return;
    QSignalBlocker block(tree);
    QSignalBlocker blockSelection(tree->selectionModel());
    if (bSelect && tree->selectionMode() == QAbstractItemView::SingleSelection)
        tree->clearSelection();
    item->setSelected(bSelect != FALSE);
    if (bSelect)
        item->setData(0, kSelectionOrderRole, NextSelectionStamp(tree));
}

void CColumnList::GetSelectedRows(std::vector<int>& rows) const
{
    rows.clear();
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    std::vector<std::pair<qulonglong, int>> stamped;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->isSelected())
            stamped.emplace_back(item->data(0, kSelectionOrderRole).toULongLong(), i);
    }
    std::stable_sort(stamped.begin(), stamped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& s : stamped)
        rows.push_back(s.second);
}

int CColumnList::GetCurrentRow() const
{
    QTreeWidget* tree = Tree(this);
    // The model's index knows its row; asking the tree for the item's row would search.
    const QModelIndex index = tree ? tree->currentIndex() : QModelIndex();
    return index.isValid() && !index.parent().isValid() ? index.row() : -1;
}

void CColumnList::SetCurrentRow(int nRow)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    QSignalBlocker blockSelection(tree->selectionModel());
    tree->setCurrentItem(tree->topLevelItem(nRow), 0, QItemSelectionModel::NoUpdate);
}

void CColumnList::SetTopRow(int nRow)
{
    QTreeWidget* tree = Tree(this);
    if (QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr)
        tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int CColumnList::GetTopRow() const
{
    QTreeWidget* tree = Tree(this);
    if (!tree || tree->topLevelItemCount() == 0)
        return -1;
    // Rows scroll one at a time: the scroll position is the first row shown.
    return std::min(tree->verticalScrollBar()->value(), tree->topLevelItemCount() - 1);
}

void CColumnList::SetRowBold(int nRow, BOOL bBold)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item)
        return;
    for (int c = 0; c < tree->columnCount(); ++c) {
        QFont font = item->font(c);
        font.setBold(bBold != FALSE);
        item->setFont(c, font);
    }
}

void CColumnList::SetRowPicture(int nRow, UINT nIDBitmap)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    QPixmap picture;
    if (item && LoadResourcePixmap("bitmap", nIDBitmap, picture))
        item->setIcon(0, QIcon(picture));
}

void CColumnList::SortRows(int nColumn, BOOL bDescending)
{
    if (QTreeWidget* tree = Tree(this)) {
        tree->setProperty("velnaroSortColumn", nColumn);
        tree->setProperty("velnaroSortDescending", bDescending != FALSE);
    }
    SortRows(nColumn);
}

void CColumnList::SortRows(int nColumn)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    QSignalBlocker blockSelection(tree->selectionModel());
    if (tree->property("velnaroSortColumn").toInt() != nColumn)
        tree->setProperty("velnaroSortDescending", false);
    const bool descending = tree->property("velnaroSortDescending").toBool();
    tree->setProperty("velnaroSortColumn", nColumn);
    if (nColumn < 0 || nColumn >= tree->columnCount())
        return;
    QTreeWidgetItem* root = tree->invisibleRootItem();
    const int nRows = root->childCount();
    QItemSelectionModel* selectionModel = tree->selectionModel();
    // The selected rows, from the selection's ranges: asking every row
    // would look each one up in them.
    std::vector<char> selected(static_cast<size_t>(nRows));
    for (const QItemSelectionRange& range : selectionModel->selection())
        if (!range.parent().isValid())
            for (int i = std::max(range.top(), 0); i <= range.bottom() && i < nRows; ++i)
                selected[size_t(i)] = 1;
    // What the rows are ordered by, side by side in one buffer: the sort
    // then compares in one place instead of visiting a row object (and its
    // keys) for each comparison. Past the start all keys share, the next
    // sixteen bytes of each key are held as two numbers, which settle
    // nearly every comparison without reading the key.
    struct Row {
        uint64_t nHigh;
        uint64_t nLow;
        uint32_t nKeyAt;
        uint32_t nKeyLength;
        int nIndex;
        bool bKey;  // the row has a key for the column
        bool bSelected;
    };
    std::vector<Row> rows(static_cast<size_t>(nRows));
    std::vector<QTreeWidgetItem*> items(static_cast<size_t>(nRows));
    std::string keys;
    bool bAllKeys = true;
    for (int i = 0; i < nRows; ++i) {
        QTreeWidgetItem* item = root->child(i);
        items[size_t(i)] = item;
        Row& row = rows[size_t(i)];
        row = {0, 0, uint32_t(keys.size()), 0, i, false, selected[size_t(i)] != 0};
        if (item->type() == CColumnListItem::kType)
            if (const auto& key = static_cast<CColumnListItem*>(item)->GetSortKey(nColumn)) {
                keys += *key;
                row.nKeyLength = uint32_t(key->size());
                row.bKey = true;
            }
        bAllKeys = bAllKeys && row.bKey;
    }
    const auto keyOf = [&](const Row& row) { return std::string_view(keys.data() + row.nKeyAt, row.nKeyLength); };
    // Without keys the texts, case folded, by the rows' first places.
    std::vector<QString> folded;
    if (!bAllKeys) {
        folded.resize(size_t(nRows));
        for (int i = 0; i < nRows; ++i)
            folded[size_t(i)] = items[size_t(i)]->text(nColumn).toCaseFolded();
    } else if (nRows > 0) {
        size_t nCommon = rows[0].nKeyLength;
        for (const Row& row : rows) {
            const std::string_view first = keyOf(rows[0]), key = keyOf(row);
            size_t n = 0;
            while (n < nCommon && n < key.size() && key[n] == first[n])
                ++n;
            nCommon = n;
        }
        // Bytes past a key's end count as zero: keys equal there are
        // compared whole, so a shorter key still comes first.
        const auto number = [](std::string_view key, size_t nFrom) {
            uint64_t n = 0;
            for (size_t i = nFrom; i < nFrom + 8; ++i)
                n = (n << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
            return n;
        };
        for (Row& row : rows) {
            row.nHigh = number(keyOf(row), nCommon);
            row.nLow = number(keyOf(row), nCommon + 8);
        }
    }
    const auto less = [&](const Row& a, const Row& b) {
        if (!bAllKeys && !(a.bKey && b.bKey))
            return folded[size_t(a.nIndex)] < folded[size_t(b.nIndex)];
        if (a.nHigh != b.nHigh)
            return a.nHigh < b.nHigh;
        if (a.nLow != b.nLow)
            return a.nLow < b.nLow;
        return keyOf(a) < keyOf(b);
    };
    // Equal rows keep their order either way round: their first places
    // decide between them, which also spares the sort a buffer of its own.
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (descending ? less(b, a) : less(a, b))
            return true;
        if (descending ? less(a, b) : less(b, a))
            return false;
        return a.nIndex < b.nIndex;
    });
    bool bMoved = false;
    for (int i = 0; i < nRows && !bMoved; ++i)
        bMoved = rows[size_t(i)].nIndex != i;
    if (!bMoved)
        return;
    // The row objects stay in their places and what they hold moves: each
    // takes the texts, pictures, fonts, colours, data, selection number and
    // keys of the row that belongs there now, one cycle of the reordering
    // at a time. Taking every row out of the view and putting it back costs
    // the view many times the sort itself.
    const int nCurrent = selectionModel->currentIndex().isValid() && !selectionModel->currentIndex().parent().isValid()
                             ? selectionModel->currentIndex().row()
                             : -1;
    QTreeWidgetItem spare;
    CColumnListItem::Keys spareKeys, none;
    std::vector<char> placed(static_cast<size_t>(nRows));
    int nNewCurrent = -1;
    for (int nStart = 0; nStart < nRows; ++nStart) {
        if (rows[size_t(nStart)].nIndex == nCurrent)
            nNewCurrent = nStart;
        if (placed[size_t(nStart)] || rows[size_t(nStart)].nIndex == nStart)
            continue;
        spare = *items[size_t(nStart)];
        spareKeys = std::move(KeysOf(items[size_t(nStart)], none));
        for (int j = nStart;;) {
            placed[size_t(j)] = 1;
            const int k = rows[size_t(j)].nIndex;
            if (k == nStart) {
                *items[size_t(j)] = spare;
                KeysOf(items[size_t(j)], none) = std::move(spareKeys);
                break;
            }
            *items[size_t(j)] = *items[size_t(k)];
            KeysOf(items[size_t(j)], none) = std::move(KeysOf(items[size_t(k)], none));
            j = k;
        }
    }
    // The selection follows the rows, as ranges; the selection numbers
    // moved with the rows and are not given anew.
    QAbstractItemModel* model = tree->model();
    const int nLastColumn = std::max(tree->columnCount() - 1, 0);
    QItemSelection selection;
    for (int i = 0; i < nRows;) {
        if (!rows[size_t(i)].bSelected) {
            ++i;
            continue;
        }
        int nEnd = i;
        while (nEnd + 1 < nRows && rows[size_t(nEnd + 1)].bSelected)
            ++nEnd;
        selection.append(QItemSelectionRange(model->index(i, 0), model->index(nEnd, nLastColumn)));
        i = nEnd + 1;
    }
    tree->setProperty("velnaroSorting", true);
    blockSelection.unblock();
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    blockSelection.reblock();
    tree->setProperty("velnaroSorting", false);
    // The current row moves with its row, without scrolling the list to it.
    if (nNewCurrent >= 0)
        selectionModel->setCurrentIndex(model->index(nNewCurrent, 0), QItemSelectionModel::NoUpdate);
    tree->viewport()->update();
}

int CColumnList::FindRowByPrefix(int nStart, int nColumn, const CString& strPrefix) const
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return -1;
    const int n = tree->topLevelItemCount();
    const int start = nStart < 0 || nStart >= n ? 0 : nStart;
    const QString prefix = ToQString(strPrefix);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (tree->topLevelItem(i)->text(nColumn).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void CColumnList::SetRowColor(int nRow, COLORREF crText)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item)
        return;
    const QColor color(int(crText & 0xFF), int((crText >> 8) & 0xFF), int((crText >> 16) & 0xFF));
    for (int c = 0; c < tree->columnCount(); ++c)
        item->setForeground(c, color);
}

void CColumnList::SetSortKey(int nRow, int nColumn, const CString& strKey)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item || nColumn < 0)
        return;
    if (item->type() == CColumnListItem::kType)
        static_cast<CColumnListItem*>(item)->SetSortKey(nColumn, strKey);
}

void CColumnList::SetClipText(BOOL bClip)
{
    if (QTreeWidget* tree = Tree(this))
        tree->setTextElideMode(bClip ? Qt::ElideNone : Qt::ElideRight);
}

int CColumnList::RowFromPoint(CPoint point) const
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return -1;
    // The point is in the list's own coordinates; rows lie in its viewport.
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
    QTreeWidgetItem* item = tree->itemAt(at);
    return item ? tree->indexOfTopLevelItem(item) : -1;
}

CPoint CColumnList::GetDropPoint() const
{
    QTreeWidget* tree = Tree(this);
    const QPoint at = tree ? tree->property("velnaroDropPoint").toPoint() : QPoint();
    return CPoint(at.x(), at.y());
}

void CColumnList::SetDragCursor(HCURSOR hCursor)
{
    if (QTreeWidget* tree = Tree(this))
        SetWidgetCursorShape(tree->viewport(), hCursor);
}

BOOL CColumnList::IsDragWithCtrl() const
{
    QTreeWidget* tree = Tree(this);
    return tree && tree->property("velnaroDragCtrl").toBool();
}

CString CColumnList::GetColumnHeading(int nColumn) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* header = tree ? tree->headerItem() : nullptr;
    return header && nColumn >= 0 ? FromQString(header->text(nColumn)) : CString();
}

BOOL CColumnList::IsRowBold(int nRow) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    return item && item->font(0).bold();
}

COLORREF CColumnList::GetRowColor(int nRow) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nRow) : nullptr;
    if (!item)
        return 0;
    const QColor c = item->foreground(0).color();
    return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
}
