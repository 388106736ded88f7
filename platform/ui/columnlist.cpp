#include "platform/ui/columnlist.h"
#include "platform/ui/wnd_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/draw/resfile_p.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QChar>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

// One row of the list: what it shows and what it holds.
struct CRow {
    QStringList texts;
    DWORD_PTR dwData = 0;
    // Selection order: each selected row gets the next number when selected.
    qulonglong nSelectionStamp = 0;
    QIcon picture;
    QColor color;  // invalid until one is set
    bool bBold = false;
    int nBranch = CLB_NONE;
};

// The room kept for branch buttons before the first column, and the box
// drawn in its middle, as a tree draws it.
constexpr int kBranchRoom = 16;
constexpr int kBranchBox = 9;

const QString& TextOf(const CRow& row, int nColumn)
{
    static const QString s_none;
    return nColumn >= 0 && nColumn < row.texts.size() ? row.texts[nColumn] : s_none;
}

// A UTF-16 code unit case folded, outside surrogate pairs.
unsigned FoldUnit(char16_t u)
{
    if (u < 0x80)
        return unsigned(u) - 'A' < 26u ? unsigned(u) + 32 : unsigned(u);
    return unsigned(QChar::toCaseFolded(char32_t(u)));
}

// Whether folding unit by unit gives what QString::toCaseFolded gives for
// every unit outside surrogate pairs (folding never changing a text's
// length); checked once.
bool UnitFoldingHolds()
{
    static const bool s_bHolds = [] {
        QString units;
        units.reserve(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u)
            if (!QChar::isSurrogate(u))
                units.append(QChar(char16_t(u)));
        const QString folded = units.toCaseFolded();
        if (folded.size() != units.size())
            return false;
        for (qsizetype i = 0; i < units.size(); ++i)
            if (folded[i].unicode() != FoldUnit(units[i].unicode()))
                return false;
        return true;
    }();
    return s_bHolds;
}

// Strings of a column, one or none a row, side by side in one buffer, with
// each row's place in it kept in the rows' order: a sort reads them there
// rather than from each row apart, and moving the rows moves only their
// places. A string replaced or a row taken out leaves its units behind
// until they are as many as those in use. Compared unit by unit as unsigned
// numbers, a shorter string first where it is the start of a longer.
template <typename Unit> class CUnitColumn {
public:
    static constexpr unsigned kUnitBits = 8 * sizeof(Unit);
    size_t Count() const { return m_spans.size(); }
    bool Has(size_t i) const { return m_spans[i].bHas; }
    size_t Size(size_t i) const { return m_spans[i].nLength; }
    unsigned At(size_t i, size_t n) const { return std::make_unsigned_t<Unit>(m_units[m_spans[i].nStart + n]); }
    std::basic_string_view<Unit> View(size_t i) const
    {
        return {m_units.data() + m_spans[i].nStart, m_spans[i].nLength};
    }
    // Each string lies apart from the one before: a sort fetches those it
    // reads next meanwhile.
    void Prefetch(size_t i) const { __builtin_prefetch(m_units.data() + m_spans[i].nStart); }

    void Append(std::basic_string_view<Unit> units) { m_spans.push_back(Store(units)); }
    // Rows without one.
    void AppendNone(size_t nCount) { m_spans.resize(m_spans.size() + nCount); }
    void Set(size_t nRow, std::basic_string_view<Unit> units)
    {
        m_nLeft += m_spans[nRow].nLength;
        m_spans[nRow] = Store(units);
        Compact();
    }
    void Erase(size_t nRow, size_t nCount)
    {
        for (size_t i = nRow; i < nRow + nCount; ++i)
            m_nLeft += m_spans[i].nLength;
        m_spans.erase(m_spans.begin() + ptrdiff_t(nRow), m_spans.begin() + ptrdiff_t(nRow + nCount));
        Compact();
    }
    // Puts the row that was at order[i] at i. The places are written to a
    // second array kept for the next time.
    void Reorder(const std::vector<int>& order)
    {
        m_moved.resize(m_spans.size());
        for (size_t i = 0; i < order.size(); ++i)
            m_moved[i] = m_spans[size_t(order[i])];
        m_spans.swap(m_moved);
    }

private:
    struct Span {
        size_t nStart = 0;
        uint32_t nLength = 0;
        bool bHas = false;
    };
    Span Store(std::basic_string_view<Unit> units)
    {
        const Span span{m_units.size(), uint32_t(units.size()), true};
        m_units.append(units);
        return span;
    }
    // Units left behind are dropped once they are as many as those in use.
    void Compact()
    {
        if (m_nLeft < 4096 || m_nLeft < m_units.size() - m_nLeft)
            return;
        std::basic_string<Unit> units;
        units.reserve(m_units.size() - m_nLeft);
        for (Span& span : m_spans) {
            const size_t nStart = units.size();
            units.append(m_units, span.nStart, span.nLength);
            span.nStart = nStart;
        }
        m_units.swap(units);
        m_nLeft = 0;
    }

    std::basic_string<Unit> m_units;
    std::vector<Span> m_spans;  // in the rows' order
    std::vector<Span> m_moved;  // what a reorder writes
    size_t m_nLeft = 0;         // units no row uses
};

// The texts of a column case folded.
class CFoldedColumn : public CUnitColumn<char16_t> {
public:
    void Append(const QString& text) { CUnitColumn::Append(Fold(text)); }
    void Set(size_t nRow, const QString& text) { CUnitColumn::Set(nRow, Fold(text)); }

private:
    std::u16string_view Fold(const QString& text)
    {
        const auto* p = reinterpret_cast<const char16_t*>(text.constData());
        const size_t nSize = size_t(text.size());
        m_folded.resize(nSize);
        bool bWhole = !UnitFoldingHolds();
        for (size_t k = 0; k < nSize && !bWhole; ++k) {
            bWhole = QChar::isSurrogate(p[k]);
            m_folded[k] = char16_t(FoldUnit(p[k]));
        }
        if (bWhole) {
            // Surrogate pairs fold as the characters they make.
            const QString folded = text.toCaseFolded();
            m_folded.assign(reinterpret_cast<const char16_t*>(folded.constData()), size_t(folded.size()));
        }
        return m_folded;
    }

    std::u16string m_folded;
};

// What a column sorts its rows by in place of their texts; no row has one
// until one is set.
using KeyColumn = CUnitColumn<char>;

// A key in a sort of keys (OrderOfKeys): the key's next sixteen bytes of
// units as two numbers, its place and its length.
struct SortEntry {
    uint64_t nHigh;
    uint64_t nLow;
    uint32_t nKey;
    uint32_t nLength;
};

// The arrays a sort works in. A list keeps them from one sort to the next,
// grown to its largest sort so far: sorting a large list again then works
// in memory the program already has, where arrays made afresh each time
// are mapped and cleared page by page by the system, which cost more than
// the sort itself. Emptying the list lets them go.
struct CSortSpace {
    std::vector<SortEntry> entries, spare;
    std::vector<int> order;
    std::vector<int> newRowOf;
    std::vector<std::unique_ptr<CRow>> rows;

    // The first nCount elements of the array, which it grows to hold them;
    // those it had keep what they held.
    template <typename T> static T* Room(std::vector<T>& v, size_t nCount)
    {
        if (v.size() < nCount)
            v.resize(nCount);
        return v.data();
    }
};

// The rows and headings of a list. The rows are kept in one array in their
// order, so that a sort puts them all in their new places in one step and
// the view, the selection and the current row follow in one layout change.
class CColumnListModel : public QAbstractTableModel {
public:
    explicit CColumnListModel(QObject* pParent) : QAbstractTableModel(pParent), m_headings{QStringLiteral("1")} {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.parent().isValid() || size_t(index.row()) >= m_rows.size())
            return {};
        const CRow& row = *m_rows[size_t(index.row())];
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return TextOf(row, c);
        case Qt::TextAlignmentRole: return Alignment(c);
        case Qt::FontRole:
            if (row.bBold) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole: return row.color.isValid() ? QVariant(QBrush(row.color)) : QVariant();
        case Qt::DecorationRole: return c == 0 && !row.picture.isNull() ? QVariant(row.picture) : QVariant();
        default: return {};
        }
    }
    QVariant headerData(int nSection, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || nSection < 0 || nSection >= m_headings.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_headings[nSection];
        if (role == Qt::TextAlignmentRole)
            return Alignment(nSection);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || nRow < 0 || nCount <= 0 || size_t(nRow) + size_t(nCount) > m_rows.size())
            return false;
        beginRemoveRows(QModelIndex(), nRow, nRow + nCount - 1);
        m_rows.erase(m_rows.begin() + nRow, m_rows.begin() + nRow + nCount);
        for (CFoldedColumn& folded : m_folded)
            folded.Erase(size_t(nRow), size_t(nCount));
        for (KeyColumn& keys : m_keys)
            if (keys.Count() > 0)
                keys.Erase(size_t(nRow), size_t(nCount));
        endRemoveRows();
        return true;
    }

    CRow* Row(int nRow) const
    {
        return nRow >= 0 && size_t(nRow) < m_rows.size() ? m_rows[size_t(nRow)].get() : nullptr;
    }
    int Append(std::unique_ptr<CRow> row)
    {
        const int n = int(m_rows.size());
        beginInsertRows(QModelIndex(), n, n);
        if (m_folded.size() < size_t(row->texts.size())) {
            const size_t nOld = m_folded.size();
            m_folded.resize(size_t(row->texts.size()));
            for (size_t c = nOld; c < m_folded.size(); ++c)
                m_folded[c].AppendNone(m_rows.size());
        }
        for (size_t c = 0; c < m_folded.size(); ++c)
            m_folded[c].Append(TextOf(*row, int(c)));
        m_rows.push_back(std::move(row));
        for (KeyColumn& keys : m_keys)
            if (keys.Count() > 0)
                keys.AppendNone(1);
        endInsertRows();
        return n;
    }
    void Clear()
    {
        beginResetModel();
        m_rows.clear();
        m_folded.clear();
        m_keys.clear();
        m_space = CSortSpace();
        endResetModel();
    }
    // The headings of the first columns; the list never has fewer columns
    // than it had, and a column without a heading is named by its number.
    void SetHeadings(const QStringList& headings)
    {
        const int nOld = int(m_headings.size()), nNew = int(headings.size());
        if (nNew > nOld) {
            beginInsertColumns(QModelIndex(), nOld, nNew - 1);
            m_headings = headings;
            endInsertColumns();
        } else {
            for (int i = 0; i < nNew; ++i)
                m_headings[i] = headings[i];
        }
        if (nNew > 0)
            emit headerDataChanged(Qt::Horizontal, 0, nNew - 1);
    }
    void SetAlignment(int nColumn, int nFlags)
    {
        if (m_alignments.size() <= size_t(nColumn))
            m_alignments.resize(size_t(nColumn) + 1, 0);
        m_alignments[size_t(nColumn)] = nFlags;
        if (nColumn < m_headings.size())
            emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
        if (!m_rows.empty() && nColumn < m_headings.size())
            emit dataChanged(index(0, nColumn), index(int(m_rows.size()) - 1, nColumn), {Qt::TextAlignmentRole});
    }
    // The row's look changed: the view draws it again.
    void RowChanged(int nRow)
    {
        if (!m_headings.isEmpty())
            emit dataChanged(index(nRow, 0), index(nRow, int(m_headings.size()) - 1));
    }
    // Puts the row that was at order[i] at i, for every i, in one step. The
    // selection, the current row and every other index held on a row stay
    // with their rows.
    void Reorder(const std::vector<int>& order)
    {
        m_bReordering = true;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The rows move to the spare array (of rows moved away before), which
        // then becomes the rows' own.
        std::vector<std::unique_ptr<CRow>>& rows = m_space.rows;
        rows.resize(m_rows.size());
        int* const newRowOf = CSortSpace::Room(m_space.newRowOf, m_rows.size());
        for (size_t i = 0; i < order.size(); ++i) {
            rows[i] = std::move(m_rows[size_t(order[i])]);
            newRowOf[size_t(order[i])] = int(i);
        }
        m_rows.swap(rows);
        for (CFoldedColumn& folded : m_folded)
            folded.Reorder(order);
        for (KeyColumn& keys : m_keys)
            if (keys.Count() > 0)
                keys.Reorder(order);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& held : from)
            to.append(index(newRowOf[size_t(held.row())], held.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        m_bReordering = false;
    }
    // The row's text in the column was set.
    void TextChanged(int nRow, int nColumn)
    {
        if (m_folded.size() <= size_t(nColumn)) {
            const size_t nOld = m_folded.size();
            m_folded.resize(size_t(nColumn) + 1);
            for (size_t c = nOld; c < m_folded.size(); ++c)
                m_folded[c].AppendNone(m_rows.size());
        }
        m_folded[size_t(nColumn)].Set(size_t(nRow), TextOf(*m_rows[size_t(nRow)], nColumn));
        RowChanged(nRow);
    }
    // The column's texts case folded; none when no row has a text there.
    const CFoldedColumn* Folded(int nColumn) const
    {
        return nColumn >= 0 && size_t(nColumn) < m_folded.size() ? &m_folded[size_t(nColumn)] : nullptr;
    }
    void SetKey(int nRow, int nColumn, std::string_view key)
    {
        if (m_keys.size() <= size_t(nColumn))
            m_keys.resize(size_t(nColumn) + 1);
        KeyColumn& keys = m_keys[size_t(nColumn)];
        if (keys.Count() == 0)
            keys.AppendNone(m_rows.size());
        keys.Set(size_t(nRow), key);
    }
    // The column's keys; none (Count 0) until a row has one.
    const KeyColumn& Keys(int nColumn) const
    {
        static const KeyColumn s_none;
        return size_t(nColumn) < m_keys.size() ? m_keys[size_t(nColumn)] : s_none;
    }
    bool IsReordering() const { return m_bReordering; }
    CSortSpace& SortSpace() { return m_space; }
    qulonglong NextSelectionStamp() { return ++m_nSelectionStamp; }

private:
    QVariant Alignment(int nColumn) const
    {
        return size_t(nColumn) < m_alignments.size() && m_alignments[size_t(nColumn)] != 0
                   ? QVariant(m_alignments[size_t(nColumn)])
                   : QVariant();
    }

    std::vector<std::unique_ptr<CRow>> m_rows;
    std::vector<CFoldedColumn> m_folded;  // by column
    std::vector<KeyColumn> m_keys;        // by column
    QStringList m_headings;
    std::vector<int> m_alignments;  // 0 where none was set
    qulonglong m_nSelectionStamp = 0;
    bool m_bReordering = false;
    CSortSpace m_space;
};

// The view tells the parent of a change of selection the user made; the
// calls of CColumnList block its signals while they change it. With branch
// buttons shown it draws them in the room the view keeps before the first
// column (the room of a tree's top level) and tells a press on one.
class CColumnListView : public QTreeView {
public:
    CColumnListView(QWidget* pParent, HWND hWnd) : QTreeView(pParent), m_hWnd(hWnd) {}

    // The row whose branch button is at a point of the viewport; -1 when
    // none is there.
    int BranchRowAt(QPoint at) const
    {
        if (!rootIsDecorated())
            return -1;
        const QModelIndex index = indexAt(at);
        const int left = header()->sectionViewportPosition(0);
        if (!index.isValid() || at.x() < left || at.x() >= left + std::min(indentation(), columnWidth(0)))
            return -1;
        const CRow* row = ListModel()->Row(index.row());
        return row && row->nBranch != CLB_NONE ? index.row() : -1;
    }

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        QTreeView::selectionChanged(selected, deselected);
        if (!signalsBlocked())
            Notify(m_hWnd, LBN_SELCHANGE);
    }

    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        const CRow* row = ListModel()->Row(index.row());
        if (!rootIsDecorated() || !row || row->nBranch == CLB_NONE || rect.width() < kBranchBox)
            return;
        const QRect box(rect.left() + (rect.width() - kBranchBox) / 2, rect.top() + (rect.height() - kBranchBox) / 2,
                        kBranchBox, kBranchBox);
        painter->save();
        painter->fillRect(box, Qt::white);
        painter->setPen(QColor(128, 128, 128));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        const int x = box.left() + kBranchBox / 2, y = box.top() + kBranchBox / 2;
        painter->drawLine(box.left() + 2, y, box.right() - 2, y);
        if (row->nBranch == CLB_CLOSED)
            painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!PressBranchButton(e))
            QTreeView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The second press of a double click came before it and was a click
        // on the button already.
        if (e->button() == Qt::LeftButton && BranchRowAt(e->position().toPoint()) >= 0) {
            e->accept();
            return;
        }
        QTreeView::mouseDoubleClickEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_bBranchPressed)
            QTreeView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release of a press on a branch button selects nothing.
        if (std::exchange(m_bBranchPressed, false))
            return;
        QTreeView::mouseReleaseEvent(e);
    }

private:
    CColumnListModel* ListModel() const { return static_cast<CColumnListModel*>(model()); }

    // A left press on a row's branch button: the row becomes the current one
    // and the parent is told. FALSE when the press is elsewhere.
    bool PressBranchButton(QMouseEvent* e)
    {
        const int nRow = e->button() == Qt::LeftButton ? BranchRowAt(e->position().toPoint()) : -1;
        if (nRow < 0)
            return false;
        e->accept();
        m_bBranchPressed = true;
        selectionModel()->setCurrentIndex(model()->index(nRow, 0), QItemSelectionModel::NoUpdate);
        // The parent may rebuild the rows, or close the list.
        const HWND self = m_hWnd;
        Notify(self, CLN_EXPANDBUTTON);
        if (IsWindow(self))
            viewport()->update();
        return true;
    }

    HWND m_hWnd;
    bool m_bBranchPressed = false;
};

QTreeView* Tree(const CWnd* pWnd) { return qobject_cast<QTreeView*>(GetWidget(pWnd)); }

CColumnListModel* Model(const QTreeView* tree)
{
    return tree ? static_cast<CColumnListModel*>(tree->model()) : nullptr;
}

CColumnListModel* Model(const CWnd* pWnd) { return Model(Tree(pWnd)); }

CRow* RowOf(const CWnd* pWnd, int nRow)
{
    CColumnListModel* model = Model(pWnd);
    return model ? model->Row(nRow) : nullptr;
}

// The places of keys (a column's sort keys or folded texts) in their order, greatest first when descending; equal
// keys keep their places' order either way round. The start all keys share
// is skipped; then the next sixteen bytes of units, as two numbers, order
// the keys by a radix sort, and keys those units leave equal are ordered the
// same way by the next sixteen bytes, and so on: the cost grows with the
// keys' units and not faster.
template <typename Keys> const std::vector<int>& OrderOfKeys(const Keys& keys, bool bDescending, CSortSpace& space)
{
    constexpr unsigned kBits = Keys::kUnitBits;
    constexpr size_t kPerNumber = 64 / kBits;
    constexpr size_t kUnits = 2 * kPerNumber;  // in the two numbers
    const size_t nKeys = keys.Count();
    size_t nCommon = nKeys > 0 ? keys.Size(0) : 0;
    constexpr size_t kAhead = 16;
    for (size_t i = 1; i < nKeys && nCommon > 0; ++i) {
        if (i + kAhead < nKeys)
            keys.Prefetch(i + kAhead);
        const size_t nMax = std::min(nCommon, keys.Size(i));
        size_t n = 0;
        while (n < nMax && keys.At(i, n) == keys.At(0, n))
            ++n;
        nCommon = n;
    }
    using Entry = SortEntry;
    // The units from nFrom on; units past a key's end count as zero.
    const auto fill = [&](Entry& e, size_t nFrom) {
        uint64_t numbers[2] = {0, 0};
        for (size_t k = 0; k < kUnits; ++k) {
            const size_t at = nFrom + k;
            uint64_t& n = numbers[k / kPerNumber];
            n = (n << kBits) | (at < e.nLength ? keys.At(e.nKey, at) : 0u);
        }
        e.nHigh = numbers[0];
        e.nLow = numbers[1];
    };
    const auto sameNumbers = [](const Entry& a, const Entry& b) { return a.nHigh == b.nHigh && a.nLow == b.nLow; };
    const auto byNumbers = [bDescending](const Entry& a, const Entry& b) {
        if (a.nHigh != b.nHigh)
            return bDescending ? a.nHigh > b.nHigh : a.nHigh < b.nHigh;
        if (a.nLow != b.nLow)
            return bDescending ? a.nLow > b.nLow : a.nLow < b.nLow;
        return a.nKey < b.nKey;
    };
    Entry* const entries = CSortSpace::Room(space.entries, nKeys);
    for (size_t i = 0; i < nKeys; ++i)
        entries[i] = {0, 0, uint32_t(i), uint32_t(keys.Size(i))};
    // Keys in a part of the entries are in their places' order and equal in
    // their units up to nFrom.
    struct Part {
        size_t nBegin, nEnd, nFrom;
    };
    std::vector<Part> parts{{0, nKeys, nCommon}};
    while (!parts.empty()) {
        const Part part = parts.back();
        parts.pop_back();
        Entry* const first = entries + part.nBegin;
        const size_t nCount = part.nEnd - part.nBegin;
        for (size_t i = 0; i < nCount; ++i) {
            if (i + kAhead < nCount)
                keys.Prefetch(first[i + kAhead].nKey);
            fill(first[i], part.nFrom);
        }
        if (nCount <= 512) {
            std::sort(first, first + nCount, byNumbers);
        } else {
            // One stable pass a byte, from the least significant; a byte
            // every key has the same needs none.
            const auto digit = [](const Entry& e, int p) {
                return unsigned(p < 8 ? e.nLow >> (8 * p) : e.nHigh >> (8 * (p - 8))) & 0xFFu;
            };
            std::vector<std::array<size_t, 256>> counts(16);
            for (size_t i = 0; i < nCount; ++i)
                for (int p = 0; p < 16; ++p)
                    ++counts[size_t(p)][digit(first[i], p)];
            Entry* from = first;
            Entry* to = CSortSpace::Room(space.spare, nKeys) + part.nBegin;
            for (int p = 0; p < 16; ++p) {
                std::array<size_t, 256>& count = counts[size_t(p)];
                if (count[digit(from[0], p)] == nCount)
                    continue;
                size_t nAt = 0;
                for (unsigned d = 0; d < 256; ++d) {
                    const unsigned bucket = bDescending ? 255 - d : d;
                    const size_t n = count[bucket];
                    count[bucket] = nAt;
                    nAt += n;
                }
                for (size_t i = 0; i < nCount; ++i)
                    to[count[digit(from[i], p)]++] = from[i];
                std::swap(from, to);
            }
            if (from != first)
                std::copy(from, from + nCount, first);
        }
        // Keys the numbers leave equal: those that go on are ordered by
        // their next units; those that end there differ at most in units of
        // zero past the shorter's end.
        const size_t nNext = part.nFrom + kUnits;
        for (size_t i = 0; i < nCount;) {
            size_t j = i + 1;
            bool bLonger = first[i].nLength > nNext, bLengthsDiffer = false;
            for (; j < nCount && sameNumbers(first[j], first[i]); ++j) {
                bLonger = bLonger || first[j].nLength > nNext;
                bLengthsDiffer = bLengthsDiffer || first[j].nLength != first[i].nLength;
            }
            if (j - i > 1 && bLonger)
                parts.push_back({part.nBegin + i, part.nBegin + j, nNext});
            else if (j - i > 1 && bLengthsDiffer)
                std::sort(first + i, first + j, [bDescending](const Entry& a, const Entry& b) {
                    if (a.nLength != b.nLength)
                        return bDescending ? a.nLength > b.nLength : a.nLength < b.nLength;
                    return a.nKey < b.nKey;
                });
            i = j;
        }
    }
    std::vector<int>& order = space.order;
    order.resize(nKeys);
    for (size_t i = 0; i < nKeys; ++i)
        order[i] = int(entries[i].nKey);
    return order;
}

// The rows' first places in the order of the column's texts, case ignored;
// two rows that both have a key compare by their keys. Rows that compare
// equal keep their order either way round.
const std::vector<int>& OrderByTexts(CColumnListModel& model, int nColumn, bool bDescending)
{
    CSortSpace& space = model.SortSpace();
    const int nRows = model.rowCount();
    const KeyColumn& keys = model.Keys(nColumn);
    bool bAnyKey = false;
    for (size_t i = 0; i < keys.Count() && !bAnyKey; ++i)
        bAnyKey = keys.Has(i);
    if (!bAnyKey) {
        if (const CFoldedColumn* folded = model.Folded(nColumn))
            return OrderOfKeys(*folded, bDescending, space);
        // No row has a text there: all are equal.
        std::vector<int>& order = space.order;
        order.resize(static_cast<size_t>(nRows));
        for (int i = 0; i < nRows; ++i)
            order[size_t(i)] = i;
        return order;
    }
    std::vector<QString> folded(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
        folded[size_t(i)] = TextOf(*model.Row(i), nColumn).toCaseFolded();
    const auto compare = [&](int a, int b) {
        const size_t i = size_t(a), j = size_t(b);
        if (i < keys.Count() && j < keys.Count() && keys.Has(i) && keys.Has(j))
            return keys.View(i).compare(keys.View(j));
        return folded[i].compare(folded[j]);
    };
    std::vector<int>& order = space.order;
    order.resize(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
        order[size_t(i)] = i;
    // The first places decide between equal rows, which also spares the
    // sort a buffer of its own.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int n = compare(a, b);
        if (n != 0)
            return bDescending ? n > 0 : n < 0;
        return a < b;
    });
    return order;
}

// A double click on a row, in the column given (-1 past the last).
void DoubleClicked(HWND hWnd, QTreeView* tree, int nColumn)
{
    if (tree->signalsBlocked())
        return;
    tree->setProperty("velnaroClickedColumn", nColumn);
    Notify(hWnd, LBN_DBLCLK);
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
    CDragWatch(QTreeView* tree, HWND hWnd) : QObject(tree), m_tree(tree), m_hWnd(hWnd) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            m_bDragging = false;
            m_pressed = QPersistentModelIndex();
            if (me->button() != Qt::LeftButton || (me->modifiers() & Qt::ShiftModifier) ||
                OnBranchButton(me->position().toPoint()))
                return false;
            const QModelIndex row = RowAt(me->position().toPoint());
            if (!row.isValid() || !m_tree->selectionModel()->isSelected(row))
                return false;
            m_pressed = row;
            m_press = me->position().toPoint();
            m_modifiers = me->modifiers();
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!m_pressed.isValid() || !(me->buttons() & Qt::LeftButton))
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
            if (!m_pressed.isValid() || me->button() != Qt::LeftButton)
                return false;
            const QModelIndex row = m_pressed;
            m_pressed = QPersistentModelIndex();
            if (m_bDragging) {
                m_bDragging = false;
                m_tree->viewport()->unsetCursor();
                m_tree->setProperty("velnaroDropPoint", me->globalPosition().toPoint());
                Notify(m_hWnd, CLN_DROP);
                return true;
            }
            // The click that was held back: Ctrl takes the row out of the
            // selection, a plain click leaves it alone selected.
            if (m_modifiers & Qt::ControlModifier)
                m_tree->selectionModel()->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            else
                m_tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            // The press before it may have been held back, which leaves the
            // view without the pressed row it checks a double click against:
            // the double click is told here, once, whichever row it is on.
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton || !RowAt(me->position().toPoint()).isValid() ||
                OnBranchButton(me->position().toPoint()))
                return false;
            m_pressed = QPersistentModelIndex();
            DoubleClicked(m_hWnd, m_tree, m_tree->columnAt(int(me->position().x())));
            return true;
        }
        default: return false;
        }
    }

private:
    // A press there is the view's: a branch button.
    bool OnBranchButton(QPoint at) const { return static_cast<CColumnListView*>(m_tree)->BranchRowAt(at) >= 0; }
    // The first cell of the row at a point of the viewport.
    QModelIndex RowAt(QPoint at) const
    {
        const QModelIndex index = m_tree->indexAt(at);
        return index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
    }

    QTreeView* m_tree;
    HWND m_hWnd;
    QPersistentModelIndex m_pressed;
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
    // By handle, not through this object: it may hand the window on.
    const HWND self = m_hWnd;
    auto* tree = new CColumnListView(pParent, self);
    auto* model = new CColumnListModel(tree);
    tree->setModel(model);
    tree->setRootIsDecorated(false);
    tree->setIndentation(kBranchRoom);
    tree->setItemsExpandable(false);
    tree->setSelectionMode((DWORD(cs.style) & CLS_MULTIPLESEL) ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    // Rows the user selects are numbered in turn: the selection is answered
    // in the order it was made.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                     [model](const QItemSelection& selected, const QItemSelection&) {
                         // A sort moves the rows' numbers along with them.
                         if (model->IsReordering())
                             return;
                         for (const QItemSelectionRange& range : selected)
                             if (range.left() == 0 && !range.parent().isValid())
                                 for (int i = std::max(range.top(), 0); i <= range.bottom(); ++i)
                                     if (CRow* row = model->Row(i))
                                         row->nSelectionStamp = model->NextSelectionStamp();
                     });
    QObject::connect(tree, &QAbstractItemView::doubleClicked, tree,
                     [self, tree](const QModelIndex& index) { DoubleClicked(self, tree, index.column()); });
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
    CColumnListModel* model = Model(this);
    if (!model)
        return;
    QStringList labels;
    for (const CString& s : headings)
        labels << ToQString(s);
    model->SetHeadings(labels);
}

void CColumnList::SetColumnWidth(int nColumn, int cx)
{
    if (QTreeView* tree = Tree(this))
        tree->setColumnWidth(nColumn, cx);
}

int CColumnList::GetColumnWidth(int nColumn) const
{
    QTreeView* tree = Tree(this);
    return tree ? tree->columnWidth(nColumn) : 0;
}

int CColumnList::GetHeadingWidth(int nColumn) const
{
    QTreeView* tree = Tree(this);
    return tree && nColumn >= 0 && nColumn < tree->model()->columnCount() ? tree->header()->sectionSizeHint(nColumn)
                                                                          : 0;
}

int CColumnList::GetClientWidth() const
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return 0;
    // Before the list is first shown its viewport has no size yet.
    const int w = tree->viewport()->width();
    return tree->isVisible() || w > 0 ? w : tree->width() - 2 * tree->frameWidth();
}

void CColumnList::SetColumnAlignment(int nColumn, int nAlign)
{
    CColumnListModel* model = Model(this);
    if (!model || nColumn < 0)
        return;
    const int flags = (nAlign == 2   ? Qt::AlignRight
                       : nAlign == 1 ? Qt::AlignHCenter
                                     : Qt::AlignLeft) |
                      Qt::AlignVCenter;
    model->SetAlignment(nColumn, flags);
}

int CColumnList::AddRow(const std::vector<CString>& texts, DWORD_PTR dwData)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return -1;
    QSignalBlocker block(tree);
    auto row = std::make_unique<CRow>();
    row->texts.reserve(qsizetype(texts.size()));
    for (const CString& text : texts)
        row->texts.append(ToQString(text));
    row->dwData = dwData;
    return Model(tree)->Append(std::move(row));
}

void CColumnList::SetRowText(int nRow, int nColumn, const CString& strText)
{
    CRow* row = RowOf(this, nRow);
    if (!row || nColumn < 0)
        return;
    while (row->texts.size() <= nColumn)
        row->texts.append(QString());
    row->texts[nColumn] = ToQString(strText);
    Model(this)->TextChanged(nRow, nColumn);
}

int CColumnList::GetClickedColumn() const
{
    QTreeView* tree = Tree(this);
    const QVariant v = tree ? tree->property("velnaroClickedColumn") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void CColumnList::DeleteAllRows()
{
    if (QTreeView* tree = Tree(this)) {
        QSignalBlocker block(tree);
        tree->selectionModel()->clear();
        Model(tree)->Clear();
    }
}

int CColumnList::GetRowCount() const
{
    CColumnListModel* model = Model(this);
    return model ? model->rowCount() : 0;
}

CString CColumnList::GetRowText(int nRow, int nColumn) const
{
    const CRow* row = RowOf(this, nRow);
    return row ? FromQString(TextOf(*row, nColumn)) : CString();
}

DWORD_PTR CColumnList::GetRowData(int nRow) const
{
    const CRow* row = RowOf(this, nRow);
    return row ? row->dwData : 0;
}

int CColumnList::GetSelectedRow() const
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return -1;
    for (const QItemSelectionRange& range : tree->selectionModel()->selection())
        if (range.isValid() && !range.parent().isValid())
            return range.top();
    return -1;
}

void CColumnList::SelectRow(int nRow)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    tree->clearSelection();
    const QModelIndex index = tree->model()->index(nRow, 0);
    if (index.isValid()) {
        tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tree->setCurrentIndex(index);
    }
}

int CColumnList::GetSortColumn() const
{
    QTreeView* tree = Tree(this);
    return tree ? tree->property("velnaroSortColumn").toInt() : 0;
}

void CColumnList::DeleteRow(int nRow)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    Model(tree)->removeRows(nRow, 1);
}

void CColumnList::DeleteRows(const std::vector<int>& rows)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    CColumnListModel* model = Model(tree);
    const int nRows = model->rowCount();
    std::vector<char> gone(static_cast<size_t>(nRows));
    int nGone = 0;
    for (int r : rows) {
        if (r < 0 || r >= nRows || gone[size_t(r)])
            continue;
        gone[size_t(r)] = 1;
        ++nGone;
    }
    if (nGone == 0)
        return;
    // The first row shown stays the first shown, or the next that stays; the
    // current row stays, or the row before it that stays takes its place.
    const int nTop = GetTopRow();
    const int nCurrent = GetCurrentRow();
    int nNewTop = 0, nNewCurrent = -1, nKept = 0;
    for (int i = 0; i < nRows; ++i) {
        if (i == nTop)
            nNewTop = nKept;
        if (i == nCurrent)
            nNewCurrent = gone[size_t(i)] ? nKept - 1 : nKept;
        nKept += !gone[size_t(i)];
    }
    if (nCurrent >= 0 && nNewCurrent < 0 && nKept > 0)
        nNewCurrent = 0;
    if (nGone <= 32) {
        // A few rows: each run taken out in one step, from the last back, so
        // the rows before keep their numbers. (Each moves every row behind it.)
        for (int nEnd = nRows; nEnd > 0;) {
            if (!gone[size_t(nEnd - 1)]) {
                --nEnd;
                continue;
            }
            int nBegin = nEnd - 1;
            while (nBegin > 0 && gone[size_t(nBegin - 1)])
                --nBegin;
            model->removeRows(nBegin, nEnd - nBegin);
            nEnd = nBegin;
        }
    } else {
        // Many rows: the rows that stay move up in one step, as a sort moves
        // them (with their selection), and the rows that go, gathered at the
        // end, are taken out in one step.
        std::vector<int>& order = model->SortSpace().order;
        order.clear();
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < nRows; ++i)
                if (bool(gone[size_t(i)]) == bool(pass))
                    order.push_back(i);
        model->Reorder(order);
        model->removeRows(nKept, nGone);
    }
    QSignalBlocker blockSelection(tree->selectionModel());
    if (nNewCurrent >= 0)
        tree->selectionModel()->setCurrentIndex(model->index(nNewCurrent, 0), QItemSelectionModel::NoUpdate);
    if (nTop >= 0 && nKept > 0)
        tree->verticalScrollBar()->setValue(std::min(nNewTop, nKept - 1));
}

BOOL CColumnList::IsRowSelected(int nRow) const
{
    QTreeView* tree = Tree(this);
    const QModelIndex index = tree ? tree->model()->index(nRow, 0) : QModelIndex();
    return index.isValid() && tree->selectionModel()->isSelected(index);
}

void CColumnList::SetRowSelected(int nRow, BOOL bSelect)
{
    QTreeView* tree = Tree(this);
    const QModelIndex index = tree ? tree->model()->index(nRow, 0) : QModelIndex();
    if (!index.isValid() || bool(bSelect) == bool(tree->selectionModel()->isSelected(index)))
        return;
    QSignalBlocker block(tree);
    QSignalBlocker blockSelection(tree->selectionModel());
    if (bSelect && tree->selectionMode() == QAbstractItemView::SingleSelection)
        tree->clearSelection();
    tree->selectionModel()->select(index, (bSelect ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                              QItemSelectionModel::Rows);
    if (bSelect)
        Model(tree)->Row(nRow)->nSelectionStamp = Model(tree)->NextSelectionStamp();
}

void CColumnList::GetSelectedRows(std::vector<int>& rows) const
{
    rows.clear();
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    CColumnListModel* model = Model(tree);
    // The selected rows from the selection's ranges, each once.
    for (const QItemSelectionRange& range : tree->selectionModel()->selection())
        if (range.isValid() && !range.parent().isValid())
            for (int i = range.top(); i <= range.bottom(); ++i)
                rows.push_back(i);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [model](int a, int b) { return model->Row(a)->nSelectionStamp < model->Row(b)->nSelectionStamp; });
}

int CColumnList::GetCurrentRow() const
{
    QTreeView* tree = Tree(this);
    const QModelIndex index = tree ? tree->currentIndex() : QModelIndex();
    return index.isValid() && !index.parent().isValid() ? index.row() : -1;
}

void CColumnList::SetCurrentRow(int nRow)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    QSignalBlocker blockSelection(tree->selectionModel());
    tree->selectionModel()->setCurrentIndex(tree->model()->index(nRow, 0), QItemSelectionModel::NoUpdate);
}

void CColumnList::SetTopRow(int nRow)
{
    QTreeView* tree = Tree(this);
    const QModelIndex index = tree ? tree->model()->index(nRow, 0) : QModelIndex();
    if (index.isValid())
        tree->scrollTo(index, QAbstractItemView::PositionAtTop);
}

int CColumnList::GetTopRow() const
{
    QTreeView* tree = Tree(this);
    const int nRows = tree ? tree->model()->rowCount() : 0;
    if (nRows == 0)
        return -1;
    // Rows scroll one at a time: the scroll position is the first row shown.
    return std::min(tree->verticalScrollBar()->value(), nRows - 1);
}

void CColumnList::SetRowBold(int nRow, BOOL bBold)
{
    if (CRow* row = RowOf(this, nRow)) {
        row->bBold = bBold != FALSE;
        Model(this)->RowChanged(nRow);
    }
}

void CColumnList::SetRowPicture(int nRow, UINT nIDBitmap)
{
    CRow* row = RowOf(this, nRow);
    QPixmap picture;
    if (row && LoadResourcePixmap("bitmap", nIDBitmap, picture)) {
        row->picture = QIcon(picture);
        Model(this)->RowChanged(nRow);
    }
}

void CColumnList::SortRows(int nColumn, BOOL bDescending)
{
    if (QTreeView* tree = Tree(this)) {
        tree->setProperty("velnaroSortColumn", nColumn);
        tree->setProperty("velnaroSortDescending", bDescending != FALSE);
    }
    SortRows(nColumn);
}

void CColumnList::SortRows(int nColumn)
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return;
    QSignalBlocker block(tree);
    if (tree->property("velnaroSortColumn").toInt() != nColumn)
        tree->setProperty("velnaroSortDescending", false);
    const bool descending = tree->property("velnaroSortDescending").toBool();
    tree->setProperty("velnaroSortColumn", nColumn);
    CColumnListModel* model = Model(tree);
    if (nColumn < 0 || nColumn >= model->columnCount())
        return;
    const KeyColumn& keys = model->Keys(nColumn);
    bool bAllKeys = keys.Count() > 0;
    for (size_t i = 0; i < keys.Count() && bAllKeys; ++i)
        bAllKeys = keys.Has(i);
    const std::vector<int>& rows =
        bAllKeys ? OrderOfKeys(keys, descending, model->SortSpace()) : OrderByTexts(*model, nColumn, descending);
    bool bMoved = false;
    for (size_t i = 0; i < rows.size() && !bMoved; ++i)
        bMoved = rows[i] != int(i);
    // The rows move in one step; the selection, its order and the current
    // row go with them, and the list keeps its scroll position.
    if (bMoved)
        model->Reorder(rows);
}

int CColumnList::FindRowByPrefix(int nStart, int nColumn, const CString& strPrefix) const
{
    CColumnListModel* model = Model(this);
    if (!model)
        return -1;
    const int n = model->rowCount();
    const int start = nStart < 0 || nStart >= n ? 0 : nStart;
    const QString prefix = ToQString(strPrefix);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (TextOf(*model->Row(i), nColumn).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void CColumnList::SetRowColor(int nRow, COLORREF crText)
{
    if (CRow* row = RowOf(this, nRow)) {
        row->color = QColor(int(crText & 0xFF), int((crText >> 8) & 0xFF), int((crText >> 16) & 0xFF));
        Model(this)->RowChanged(nRow);
    }
}

void CColumnList::SetSortKey(int nRow, int nColumn, const CString& strKey)
{
    if (!RowOf(this, nRow) || nColumn < 0)
        return;
    Model(this)->SetKey(nRow, nColumn, std::string_view(strKey.c_str(), size_t(strKey.GetLength())));
}

void CColumnList::SetClipText(BOOL bClip)
{
    if (QTreeView* tree = Tree(this))
        tree->setTextElideMode(bClip ? Qt::ElideNone : Qt::ElideRight);
}

int CColumnList::RowFromPoint(CPoint point) const
{
    QTreeView* tree = Tree(this);
    if (!tree)
        return -1;
    // The point is in the list's own coordinates; rows lie in its viewport.
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
    const QModelIndex index = tree->indexAt(at);
    return index.isValid() ? index.row() : -1;
}

CPoint CColumnList::GetDropPoint() const
{
    QTreeView* tree = Tree(this);
    const QPoint at = tree ? tree->property("velnaroDropPoint").toPoint() : QPoint();
    return CPoint(at.x(), at.y());
}

void CColumnList::SetDragCursor(HCURSOR hCursor)
{
    if (QTreeView* tree = Tree(this))
        SetWidgetCursorShape(tree->viewport(), hCursor);
}

BOOL CColumnList::IsDragWithCtrl() const
{
    QTreeView* tree = Tree(this);
    return tree && tree->property("velnaroDragCtrl").toBool();
}

CString CColumnList::GetColumnHeading(int nColumn) const
{
    CColumnListModel* model = Model(this);
    return model ? FromQString(model->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString()) : CString();
}

BOOL CColumnList::IsRowBold(int nRow) const
{
    const CRow* row = RowOf(this, nRow);
    return row && row->bBold;
}

COLORREF CColumnList::GetRowColor(int nRow) const
{
    const CRow* row = RowOf(this, nRow);
    if (!row || !row->color.isValid())
        return 0;
    const QColor& c = row->color;
    return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void CColumnList::ShowBranchButtons(BOOL bShow)
{
    if (QTreeView* tree = Tree(this))
        tree->setRootIsDecorated(bShow != FALSE);
}

void CColumnList::SetRowBranch(int nRow, int nBranch)
{
    CRow* row = RowOf(this, nRow);
    if (!row || row->nBranch == nBranch)
        return;
    row->nBranch = nBranch;
    // The button lies outside the row's cells, which a change of the row
    // repaints.
    Tree(this)->viewport()->update();
}

int CColumnList::GetRowBranch(int nRow) const
{
    const CRow* row = RowOf(this, nRow);
    return row ? row->nBranch : CLB_NONE;
}
