/*
 * Shows the rows of a CTreeRowList as a tree with columns, in a scroll area that paints its own
 * rows under a header view. CTreeWnd keeps the list and passes its calls on to the widget, which
 * finds its owner and the rows again through the window handle at each use. Clicks and keys change
 * the selection in the list and then notify the owner, and after it the parent window. Places on
 * screen are indices into a cached list of shown rows, not row numbers, and Shown() must be called
 * to bring that cache up to date. The caret and the anchor are kept as row ids.
 */
#include "platform/ui/treewnd.h"
#include "platform/ui/wndwidget_p.h"

#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/draw/resfile_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <map>

namespace {
constexpr int kIndent = 16;
constexpr int kButton = 9;
constexpr int kPicture = 16;

// A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
QColor ToQColor(COLORREF cr) { return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF)); }

class CTreeWidget : public QAbstractScrollArea {
public:
    CTreeWidget(HWND hWnd, QWidget* pParent, bool bMultiple)
        : QAbstractScrollArea(pParent), m_hWnd(hWnd), m_bMultiple(bMultiple)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The model never gets rows; it is there to give the header its sections and their titles.
        m_pModel = new QStandardItemModel(0, 0, this);
        m_pHeader = new QHeaderView(Qt::Horizontal, this);
        m_pHeader->setModel(m_pModel);
        m_pHeader->setStretchLastSection(false);
        m_pHeader->setSectionsMovable(false);
        m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
        // The signal also comes when the program sets widths, so m_bSettingColumns holds the
        // notification back then. The rows are repainted either way, as they take their columns
        // from the header.
        QObject::connect(m_pHeader, &QHeaderView::sectionResized, this, [this](int, int, int) {
            viewport()->update();
            if (!m_bSettingColumns)
                Notify(TWN_COLUMNSCHANGED);
        });
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { viewport()->update(); });
        LayOutHeader();
    }

    // The cast is unchecked: m_hWnd must belong to a CTreeWnd. The result is null once the handle
    // is no longer in the permanent map, so callers test it.
    CTreeWnd* Owner() const { return static_cast<CTreeWnd*>(CWnd::FromHandlePermanent(m_hWnd)); }
    CTreeRowList* Rows() const
    {
        CTreeWnd* p = Owner();
        return p ? p->GetRows() : nullptr;
    }

    // Tells the owner first, then its parent by WM_COMMAND, with the control's id in the low word
    // and the code in the high word.
    void Notify(UINT nCode)
    {
        if (!IsWindow(m_hWnd))
            return;
        CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd);
        if (auto* pTree = dynamic_cast<CTreeWnd*>(pWnd))
            pTree->OnTreeNotify(nCode);
        // OnTreeNotify may have destroyed the window, so the handle is tested again before pWnd is
        // used.
        if (!IsWindow(m_hWnd))
            return;
        if (CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr)
            pParent->SendMessage(WM_COMMAND, MAKELONG(WORD(pWnd->GetDlgCtrlID()), WORD(nCode)),
                                 reinterpret_cast<LPARAM>(m_hWnd));
    }

    // The rows whose ancestors are expanded, made again when the list changed.
    const std::vector<int>& Shown()
    {
        CTreeRowList* pRows = Rows();
        if (!pRows) {
            m_shown.clear();
            m_pSeen = nullptr;
            return m_shown;
        }
        // Another list, a new change count or the stale mark each make the cache invalid. The
        // result is a reference to m_shown, so a later call can change what an earlier caller
        // holds.
        if (pRows != m_pSeen || pRows->GetChangeCount() != m_nStamp || m_bStale) {
            pRows->GetShownRows(m_shown);
            m_pSeen = pRows;
            m_nStamp = pRows->GetChangeCount();
            m_bStale = false;
            // Must follow the refill, as the range is worked out from m_shown. It reads the member
            // directly, so it doesn't come back into Shown().
            UpdateScrollRange();
        }
        return m_shown;
    }
    void MarkStale() { m_bStale = true; }

    // At least 18 pixels, so that a picture fits with a pixel above and below; a font 20 pixels
    // high makes it 22.
    int RowHeight() const { return std::max(kPicture + 2, QFontMetrics(m_font).height() + 2); }
    // Counts whole rows only: a viewport of 100 pixels with rows of 18 gives 5. The minimum of 1
    // keeps a page step moving in a very low window.
    int PageRows() const { return std::max(1, viewport()->height() / RowHeight()); }
    void UpdateScrollRange()
    {
        const int n = int(m_shown.size());
        // The bar counts rows, not pixels. With 30 rows and 10 to a page it runs from 0 to 20, so
        // the last page ends with the last row.
        verticalScrollBar()->setRange(0, std::max(0, n - PageRows()));
        verticalScrollBar()->setPageStep(PageRows());
    }
    // The index into the shown rows at a viewport y; -1 below the last.
    int ShownIndexAt(int y)
    {
        const std::vector<int>& shown = Shown();
        const int i = verticalScrollBar()->value() + y / RowHeight();
        // The division rounds towards zero, so a y of -5 would count as the top row; the test of y
        // keeps that out.
        return y >= 0 && i < int(shown.size()) ? i : -1;
    }
    int ShownIndexOf(int nRow)
    {
        const std::vector<int>& shown = Shown();
        // The binary search needs the shown rows in ascending order. A row under a collapsed
        // parent isn't among them and gives -1.
        auto it = std::lower_bound(shown.begin(), shown.end(), nRow);
        return it != shown.end() && *it == nRow ? int(it - shown.begin()) : -1;
    }
    int ButtonLeft(int nRow) const
    {
        CTreeRowList* pRows = Rows();
        // A row at level 2 has its button at 2 + 2 * 16 = 34.
        return 2 + (pRows ? pRows->GetLevel(nRow) : 0) * kIndent;
    }

    void SetColumns(const std::vector<TREECOLUMN>& columns)
    {
        m_columns = columns;
        // Stays set through the column count and the widths, so that the program's own change
        // sends no TWN_COLUMNSCHANGED.
        m_bSettingColumns = true;
        m_pModel->setColumnCount(int(columns.size()));
        for (int i = 0; i < int(columns.size()); ++i)
            m_pModel->setHeaderData(i, Qt::Horizontal, ToQString(columns[size_t(i)].strTitle));
        ApplyWidths();
        m_bSettingColumns = false;
        viewport()->update();
    }
    void ApplyWidths()
    {
        int nFixed = 0;
        for (const TREECOLUMN& c : m_columns)
            nFixed += c.cx >= 0 ? c.cx : 0;
        // A column with a negative cx takes the width the fixed ones leave: in 400 pixels, beside
        // columns of 100 and 150, it gets 150. If the fixed ones are already too wide it gets 0.
        const int nRest = std::max(0, ClientWidth() - nFixed);
        // SetColumns calls this with the flag already set, so the old value is put back rather
        // than false.
        const bool bWas = m_bSettingColumns;
        m_bSettingColumns = true;
        for (int i = 0; i < int(m_columns.size()); ++i)
            m_pHeader->resizeSection(i, m_columns[size_t(i)].cx >= 0 ? m_columns[size_t(i)].cx : nRest);
        m_bSettingColumns = bWas;
    }
    int ClientWidth() const
    {
        // Before it is first shown the viewport has no size of its own yet.
        return isVisible() ? viewport()->width() : width();
    }
    int ColumnWidth(int n) const { return n >= 0 && n < m_pHeader->count() ? m_pHeader->sectionSize(n) : 0; }
    int ColumnCount() const { return m_pHeader->count(); }

    void SetTreeFont(const QFont& font)
    {
        m_font = font;
        // The row height follows the font, and with it the number of rows to a page.
        UpdateScrollRange();
        viewport()->update();
    }
    void SetTitleFont(const QFont& font)
    {
        m_pHeader->setFont(font);
        LayOutHeader();
    }

    void LayOutHeader()
    {
        // The header is a child of the scroll area, not of the viewport, so the top margin has to
        // free the strip it lies in. Its width follows the viewport and is set again on each
        // resize.
        const int h = m_pHeader->sizeHint().height();
        setViewportMargins(0, h, 0, 0);
        m_pHeader->setGeometry(0, 0, viewport()->width(), h);
    }

    void EnsureShown(int nIndex)
    {
        // Scrolls no further than needed. With 10 rows to a page and the top at 5, index 14 moves
        // nothing and index 15 makes the top 6.
        QScrollBar* bar = verticalScrollBar();
        if (nIndex < bar->value())
            bar->setValue(nIndex);
        else if (nIndex >= bar->value() + PageRows())
            bar->setValue(nIndex - PageRows() + 1);
    }

    // What a click does to the selection; TRUE when it changed.
    bool SelectByClick(int nRow, bool bCtrl, bool bShift)
    {
        CTreeRowList* pRows = Rows();
        if (!pRows || nRow < 0)
            return false;
        // The selection is compared before and after, so that a click on the one row already
        // selected returns false and its callers send no TWN_SELCHANGE.
        std::vector<int> before;
        pRows->GetSelectedRows(before);
        // A Shift click selects from the anchor to the row and leaves the anchor where it is, so
        // the next Shift click spans from the same row. With Ctrl held too, the earlier selection
        // stays.
        if (m_bMultiple && bShift && m_anchor) {
            const int nAnchor = pRows->GetRowOf(m_anchor);
            int a = ShownIndexOf(nAnchor), b = ShownIndexOf(nRow);
            // The anchor may lie under a collapsed parent by now; the range then shrinks to the
            // clicked row.
            if (a < 0)
                a = b;
            if (!bCtrl)
                pRows->Select(-1, FALSE);
            const std::vector<int>& shown = Shown();
            // Runs over shown indices, so rows hidden between the two ends are not selected. An
            // anchor at 6 and a click at 3 select 3 to 6.
            for (int i = std::min(a, b); i <= std::max(a, b); ++i)
                pRows->Select(shown[size_t(i)], TRUE);
        } else if (m_bMultiple && bCtrl) {
            pRows->Select(nRow, !pRows->IsSelected(nRow));
            m_anchor = pRows->GetRowId(nRow);
        } else {
            pRows->Select(-1, FALSE);
            pRows->Select(nRow, TRUE);
            m_anchor = pRows->GetRowId(nRow);
        }
        // Kept as an id, and turned back into a row number by GetRowOf at each use, because row
        // numbers can shift when the list changes.
        m_caret = pRows->GetRowId(nRow);
        std::vector<int> after;
        pRows->GetSelectedRows(after);
        viewport()->update();
        return before != after;
    }

    HWND m_hWnd;
    bool m_bMultiple;
    QHeaderView* m_pHeader;
    QStandardItemModel* m_pModel;
    std::vector<TREECOLUMN> m_columns;
    bool m_bSettingColumns = false;
    QFont m_font;
    std::vector<int> m_shown;
    // The list and the change count m_shown was made from; Shown() compares both with the present
    // ones.
    const CTreeRowList* m_pSeen = nullptr;
    unsigned m_nStamp = 0;
    bool m_bStale = true;
    CTreeRowList::ROWID m_caret = nullptr;
    CTreeRowList::ROWID m_anchor = nullptr;
    // Pictures by resource id, filled as rows are painted. One that failed to load stays here as a
    // null pixmap, so it isn't tried again at each paint.
    std::map<UINT, QPixmap> m_pictures;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        // A new size changes the header's width and the rows to a page. The column widths are left
        // as they are.
        LayOutHeader();
        UpdateScrollRange();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Qt::white);
        CTreeRowList* pRows = Rows();
        CTreeWnd* pOwner = Owner();
        if (!pRows || !pOwner)
            return;
        const std::vector<int>& shown = Shown();
        const int h = RowHeight();
        // Read after Shown(), which may have changed the range and so moved the bar.
        const int nFirst = verticalScrollBar()->value();
        // Goes on while a row's top is inside the viewport, so the last one may be cut off: 100
        // pixels with rows of 18 paint 6 rows, though a page counts 5.
        for (int i = nFirst; i < int(shown.size()) && (i - nFirst) * h < viewport()->height(); ++i)
            PaintRow(painter, *pRows, shown[size_t(i)], (i - nFirst) * h, h);
    }

    void PaintRow(QPainter& painter, CTreeRowList& rows, int nRow, int y, int h)
    {
        TREEROWATTR attr;
        // The owner's picture goes in first, as a default the row painter can replace.
        if (CTreeWnd* pOwner = Owner())
            attr.nPicture = pOwner->GetStatePicture(nRow);
        if (ITreeRowPainterOf())
            ITreeRowPainterOf()->GetRowAttributes(nRow, attr);
        const bool bSelected = rows.IsSelected(nRow);
        const int nWidth = viewport()->width();
        if (bSelected)
            painter.fillRect(0, y, nWidth, h, QColor(0, 0, 128));
        // A row's own font changes its text only; the row height still comes from m_font.
        QFont font = attr.pFont && attr.pFont->Impl() ? GetQFont(*attr.pFont) : m_font;
        painter.setFont(font);
        painter.setPen(bSelected ? QColor(Qt::white) : ToQColor(attr.crText));
        int x = ButtonLeft(nRow);
        // Only rows with children get a button: a minus when expanded, with the upright stroke
        // added to make a plus when collapsed. Saving the painter keeps the text's pen from being
        // lost.
        if (rows.GetFirstChild(nRow) >= 0) {
            const int by = y + (h - kButton) / 2;
            painter.save();
            painter.setPen(QColor(128, 128, 128));
            painter.fillRect(x, by, kButton, kButton, Qt::white);
            // A one pixel pen draws a rectangle one pixel larger than its size, hence the minus 1.
            painter.drawRect(x, by, kButton - 1, kButton - 1);
            painter.setPen(Qt::black);
            painter.drawLine(x + 2, by + kButton / 2, x + kButton - 3, by + kButton / 2);
            if (!rows.IsExpanded(nRow))
                painter.drawLine(x + kButton / 2, by + 2, x + kButton / 2, by + kButton - 3);
            painter.restore();
        }
        // Rows without a button skip its width too, so that the texts of one level line up.
        x += kButton + 3;
        if (attr.nPicture) {
            auto it = m_pictures.find(attr.nPicture);
            if (it == m_pictures.end()) {
                QPixmap pixmap;
                LoadResourcePixmap("bitmap", attr.nPicture, pixmap);
                it = m_pictures.emplace(attr.nPicture, pixmap).first;
            }
            if (!it->second.isNull())
                painter.drawPixmap(x, y + (h - kPicture) / 2, kPicture, kPicture, it->second);
            // The room is kept even if the picture failed to load.
            x += kPicture + 2;
        }
        for (int c = 0; c < ColumnCount(); ++c) {
            const int left = m_pHeader->sectionViewportPosition(c);
            const int right = left + m_pHeader->sectionSize(c);
            // The first column's text starts after the indent, the button and the picture; the
            // others start 2 pixels in.
            const int textLeft = c == 0 ? std::max(left, x) : left + 2;
            // No room is left for text. At level 2 with a picture the text begins at 34 + 12 + 18
            // = 64, so a first column 40 wide shows none.
            if (right - 2 <= textLeft)
                continue;
            const QRect r(textLeft, y, right - 2 - textLeft, h);
            painter.drawText(
                r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter.fontMetrics().elidedText(ToQString(rows.GetText(nRow, c)), Qt::ElideRight, r.width()));
        }
        // Drawn last, so that it lies over the text and the selection's fill.
        if (CTreeRowList* p = Rows(); p && m_caret && p->GetRowOf(m_caret) == nRow && hasFocus()) {
            painter.setPen(QPen(bSelected ? Qt::white : Qt::black, 1, Qt::DotLine));
            painter.drawRect(0, y, nWidth - 1, h - 1);
        }
    }

    ITreeRowPainter* ITreeRowPainterOf() const
    {
        CTreeWnd* p = Owner();
        return p ? p->GetRowPainter() : nullptr;
    }

    static UINT FlagsOf(Qt::KeyboardModifiers keys)
    {
        return (keys & Qt::ControlModifier ? MK_CONTROL : 0) | (keys & Qt::ShiftModifier ? MK_SHIFT : 0);
    }
    void NoteFlags(QMouseEvent* e)
    {
        // Stored before any notification of the click, so that a handler can learn which keys were
        // held.
        if (CTreeWnd* p = Owner())
            p->SetNotifyFlags(FlagsOf(e->modifiers()));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        NoteFlags(e);
        CTreeRowList* pRows = Rows();
        const int i = ShownIndexAt(int(e->position().y()));
        if (!pRows || i < 0)
            return;
        // m_shown can be read directly here, as ShownIndexAt has just brought it up to date.
        const int nRow = m_shown[size_t(i)];
        if (e->button() == Qt::RightButton) {
            // A right click on a selected row leaves the selection alone, so a command can apply
            // to several rows; on another row it selects that one first.
            if (!pRows->IsSelected(nRow) && SelectByClick(nRow, false, false))
                Notify(TWN_SELCHANGE);
            Notify(TWN_RBUTTONDOWN);
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        const int x = int(e->position().x());
        const int bx = ButtonLeft(nRow);
        // The zone is 2 pixels wider than the button: 2 to 12 at level 0. The widget doesn't
        // expand the row itself; it moves the caret there and leaves the rest to whoever handles
        // the notification. The selection stays.
        if (x >= bx && x < bx + kButton + 2 && pRows->GetFirstChild(nRow) >= 0) {
            m_caret = pRows->GetRowId(nRow);
            Notify(TWN_EXPANDBUTTON);
            viewport()->update();
            return;
        }
        if (SelectByClick(nRow, e->modifiers() & Qt::ControlModifier, e->modifiers() & Qt::ShiftModifier))
            Notify(TWN_SELCHANGE);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || ShownIndexAt(int(e->position().y())) < 0)
            return;
        NoteFlags(e);
        // Selects nothing itself: Qt delivers the first click as an ordinary press, which has done
        // that already.
        Notify(TWN_DBLCLK);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        CTreeRowList* pRows = Rows();
        const std::vector<int>& shown = Shown();
        // Is -1 without a caret, or when its row is hidden; Up and Down then both lead to the
        // first row.
        int i = pRows && m_caret ? ShownIndexOf(pRows->GetRowOf(m_caret)) : -1;
        // -2 marks a key that doesn't move the caret. -1 wouldn't do, as End gives it for an empty
        // list.
        int nTo = -2;
        switch (e->key()) {
        case Qt::Key_Up: nTo = std::max(0, i - 1); break;
        case Qt::Key_Down: nTo = i + 1; break;
        case Qt::Key_PageUp: nTo = std::max(0, i - PageRows()); break;
        case Qt::Key_PageDown: nTo = i + PageRows(); break;
        case Qt::Key_Home: nTo = 0; break;
        case Qt::Key_End: nTo = int(shown.size()) - 1; break;
        default: break;
        }
        if (nTo != -2 && pRows && !shown.empty()) {
            nTo = std::clamp(nTo, 0, int(shown.size()) - 1);
            EnsureShown(nTo);
            // A move selects as a click does, and Shift extends from the anchor. Ctrl is not
            // passed on, so with it a move still selects the single row.
            if (SelectByClick(shown[size_t(nTo)], false, m_bMultiple && (e->modifiers() & Qt::ShiftModifier)))
                Notify(TWN_SELCHANGE);
            return;
        }
        // The rest is the owner's (Escape, Delete, the number pad's signs).
        if (IsWindow(m_hWnd)) {
            CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd);
            CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr;
            UINT vk = CWndEvents::KeyToVirtualKey(e->key());
            // The number pad's signs have virtual keys of their own, which the key code alone
            // can't tell from the main keyboard's.
            if (e->modifiers() & Qt::KeypadModifier) {
                if (e->key() == Qt::Key_Plus)
                    vk = VK_ADD;
                else if (e->key() == Qt::Key_Minus)
                    vk = VK_SUBTRACT;
            }
            // Goes to the parent, not to the tree window, and not at all for keys without a
            // virtual key.
            if (pParent && vk)
                pParent->SendMessage(WM_KEYDOWN, vk, 0);
        }
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QAbstractScrollArea::focusInEvent(e);
        // The caret's frame is painted only with the focus, so gaining or losing it needs a
        // repaint.
        viewport()->update();
        Notify(TWN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QAbstractScrollArea::focusOutEvent(e);
        viewport()->update();
    }
};

// Null when the window's widget is of another kind or missing, so the methods below test it before
// use.
CTreeWidget* TreeOf(const CWnd* pWnd) { return dynamic_cast<CTreeWidget*>(GetWidget(pWnd)); }

}  // namespace

BOOL CTreeWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, "SoftelTreeControl", "", dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID);
}

HWIDGET CTreeWnd::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    // The widget gets the handle rather than this object, and looks the object up through it.
    auto* pTree = new CTreeWidget(m_hWnd, QtWidget(hParent), (DWORD(cs.style) & TWS_MULTIPLESEL) != 0);
    pTree->setProperty("velnaroWnd", QVariant::fromValue<void*>(static_cast<void*>(this)));
    return WidgetHandle(pTree);
}

void CTreeWnd::SetRows(CTreeRowList* pRows)
{
    m_pRows = pRows;
    if (CTreeWidget* p = TreeOf(this)) {
        // The ids came from the list used before and mean nothing in another. The stale mark
        // forces a refill even when the same list is set again, and Shown() sets the scroll range
        // at once rather than at the next paint.
        p->m_caret = p->m_anchor = nullptr;
        p->MarkStale();
        p->Shown();
        p->viewport()->update();
    }
}

void CTreeWnd::SetColumns(const std::vector<TREECOLUMN>& columns)
{
    if (CTreeWidget* p = TreeOf(this))
        p->SetColumns(columns);
}

int CTreeWnd::GetColumnCount() const
{
    CTreeWidget* p = TreeOf(this);
    return p ? p->ColumnCount() : 0;
}

int CTreeWnd::GetColumnWidth(int nColumn) const
{
    CTreeWidget* p = TreeOf(this);
    return p ? p->ColumnWidth(nColumn) : 0;
}

void CTreeWnd::SetTreeFont(const CFont* pFont)
{
    CTreeWidget* p = TreeOf(this);
    if (p && pFont && pFont->Impl())
        p->SetTreeFont(GetQFont(*pFont));
}

void CTreeWnd::SetTitleFont(const CFont* pFont)
{
    CTreeWidget* p = TreeOf(this);
    if (p && pFont && pFont->Impl())
        p->SetTitleFont(GetQFont(*pFont));
}

int CTreeWnd::GetClientWidth() const
{
    CTreeWidget* p = TreeOf(this);
    return p ? p->ClientWidth() : 0;
}

void CTreeWnd::SetRedraw(BOOL bRedraw)
{
    // Remembered even without a widget. Turning it on again paints once for all that changed
    // meanwhile.
    m_bRedraw = bRedraw;
    if (CTreeWidget* p = TreeOf(this)) {
        p->viewport()->setUpdatesEnabled(bRedraw != 0);
        if (bRedraw)
            p->viewport()->update();
    }
}

void CTreeWnd::RepaintTree()
{
    CTreeWidget* p = TreeOf(this);
    if (!p || !m_bRedraw)
        return;
    // Brings the rows and the scroll range up to date before repaint(), which paints at once
    // instead of queueing as update() does.
    p->Shown();
    p->viewport()->repaint();
}

void CTreeWnd::RepaintRow(int nRow)
{
    (void)nRow;
    // Repaints the whole viewport, whichever row is given; Qt merges queued updates, so a run of
    // these calls costs little.
    if (CTreeWidget* p = TreeOf(this); p && m_bRedraw)
        p->viewport()->update();
}

int CTreeWnd::GetCaretRow() const
{
    CTreeWidget* p = TreeOf(this);
    return p && m_pRows && p->m_caret ? m_pRows->GetRowOf(p->m_caret) : -1;
}

void CTreeWnd::SetCaretRow(int nRow)
{
    if (CTreeWidget* p = TreeOf(this); p && m_pRows) {
        // A negative row takes the caret away. The anchor goes with it, so a later Shift click
        // spans from here. Neither the selection changes nor is a notification sent.
        p->m_caret = nRow >= 0 ? m_pRows->GetRowId(nRow) : nullptr;
        p->m_anchor = p->m_caret;
        p->viewport()->update();
    }
}

void CTreeWnd::EnsureVisible(int nRow)
{
    CTreeWidget* p = TreeOf(this);
    if (!p || !m_pRows || nRow < 0 || nRow >= m_pRows->GetCount())
        return;
    // Must come first: a row under a collapsed parent has no shown index to scroll to.
    m_pRows->MakeShown(nRow);
    const int i = p->ShownIndexOf(nRow);
    if (i >= 0)
        p->EnsureShown(i);
}

int CTreeWnd::GetTopRow() const
{
    CTreeWidget* p = TreeOf(this);
    if (!p)
        return -1;
    const std::vector<int>& shown = p->Shown();
    const int i = p->verticalScrollBar()->value();
    return i < int(shown.size()) ? shown[size_t(i)] : -1;
}

std::vector<int> CTreeWnd::GetShownRows() const
{
    CTreeWidget* p = TreeOf(this);
    // Returns a copy, which later changes to the cache don't touch.
    return p ? p->Shown() : std::vector<int>();
}

void CTreeWnd::SetStatePictures(UINT nClosed, UINT nOpen, UINT nLeaf)
{
    m_nClosedPicture = nClosed;
    m_nOpenPicture = nOpen;
    m_nLeafPicture = nLeaf;
    if (CTreeWidget* p = TreeOf(this); p && m_bRedraw)
        p->viewport()->update();
}

UINT CTreeWnd::GetStatePicture(int nRow) const
{
    if (!m_pRows || nRow < 0 || nRow >= m_pRows->GetCount())
        return 0;
    // The row's own picture wins; then a row without children gets the leaf picture, and the
    // others one by whether they are expanded. 0 means no picture.
    if (const UINT nOwn = m_pRows->GetPicture(nRow))
        return nOwn;
    if (m_pRows->GetFirstChild(nRow) < 0)
        return m_nLeafPicture;
    return m_pRows->IsExpanded(nRow) ? m_nOpenPicture : m_nClosedPicture;
}

BOOL CTreeWnd::GetRowRect(int nRow, CRect& rect) const
{
    CTreeWidget* p = TreeOf(this);
    if (!p || !m_pRows)
        return FALSE;
    // A hidden row has index -1, and one above the top also comes out negative, so one test covers
    // both.
    const int i = p->ShownIndexOf(nRow) - p->verticalScrollBar()->value();
    if (i < 0 || i * p->RowHeight() >= p->viewport()->height())
        return FALSE;
    // The result counts from the widget's corner, header included: under a header of 20 pixels,
    // the third visible row of 18 begins at 20 + 36 = 56.
    const QPoint origin = p->viewport()->mapTo(p, QPoint(0, i * p->RowHeight()));
    rect.SetRect(origin.x(), origin.y(), origin.x() + p->viewport()->width(), origin.y() + p->RowHeight());
    return TRUE;
}

int CTreeWnd::RowFromPoint(CPoint point) const
{
    CTreeWidget* p = TreeOf(this);
    if (!p || !m_pRows)
        return -1;
    const QPoint at = p->viewport()->mapFrom(p, QPoint(point.x, point.y));
    // Keeps out points on the header or the scroll bar, which lie outside the viewport.
    if (!p->viewport()->rect().contains(at))
        return -1;
    const int i = p->ShownIndexAt(at.y());
    return i >= 0 ? p->Shown()[size_t(i)] : -1;
}

void CTreeWnd::ClickRow(int nRow, UINT nFlags)
{
    // Set before the notification, as with a real click; none is sent when the selection stays the
    // same.
    m_nNotifyFlags = nFlags;
    if (CTreeWidget* p = TreeOf(this); p && p->SelectByClick(nRow, nFlags & MK_CONTROL, nFlags & MK_SHIFT))
        p->Notify(TWN_SELCHANGE);
}

void CTreeWnd::DoubleClickRow(int nRow, UINT nFlags)
{
    ClickRow(nRow);
    // ClickRow has just stored flags of its own, so these are set again for the double click.
    m_nNotifyFlags = nFlags;
    if (CTreeWidget* p = TreeOf(this))
        p->Notify(TWN_DBLCLK);
}

void CTreeWnd::RightClickRow(int nRow)
{
    CTreeWidget* p = TreeOf(this);
    if (!p || !m_pRows)
        return;
    // Follows mousePressEvent: the change of selection is told before the button.
    if (!m_pRows->IsSelected(nRow) && p->SelectByClick(nRow, false, false))
        p->Notify(TWN_SELCHANGE);
    p->Notify(TWN_RBUTTONDOWN);
}

void CTreeWnd::ClickExpandButton(int nRow, UINT nFlags)
{
    m_nNotifyFlags = nFlags;
    if (CTreeWidget* p = TreeOf(this); p && m_pRows) {
        // Moved before the notification, so that a handler can get the row from GetCaretRow.
        p->m_caret = m_pRows->GetRowId(nRow);
        p->Notify(TWN_EXPANDBUTTON);
    }
}
