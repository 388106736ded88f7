// List boxes.
#include "platform/ui/controls_p.h"

#include "platform/ui/messages.h"
#include "platform/ui/wndextra.h"

#include <QEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <string>

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "LISTBOX", "", s, r, p, id);
}

void CListBox::GetText(int i, CString& r) const
{
    int n = GetTextLen(i);
    // A negative length is the error answer for a row that does not exist; the caller then gets an
    // empty string, not its old contents.
    if (n < 0) {
        r.Empty();
        return;
    }
    // One more than the length, for the terminating zero that LB_GETTEXT writes.
    std::string buf(size_t(n) + 1, '\0');
    const_cast<CListBox*>(this)->SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
    r = CString(buf.c_str(), n);
}

namespace {
// Lets the item-list code shared through IItemList work on a QListWidget. It does not own the list
// and lives only while one message is handled. The methods that take a row don't check it, so the
// row must exist.
class CListWidgetItems : public IItemList {
public:
    explicit CListWidgetItems(QListWidget* pList) : m_pList(pList) {}
    int Count() const override { return m_pList->count(); }
    QString Text(int i) const override { return m_pList->item(i)->text(); }
    void Insert(int at, const QString& text) override { m_pList->insertItem(at, text); }
    // takeItem only detaches the item and hands it to the caller, so it has to be deleted here.
    void Remove(int i) override { delete m_pList->takeItem(i); }
    void Clear() override { m_pList->clear(); }
    int Current() const override { return m_pList->currentRow(); }
    void SetCurrent(int i) override
    {
        // A choice made by the program must not reach the parent as LBN_SELCHANGE, which the
        // list's signals would send.
        QSignalBlocker block(m_pList);
        m_pList->setCurrentRow(i);
    }
    qlonglong Data(int i) const override { return m_pList->item(i)->data(Qt::UserRole).toLongLong(); }
    void SetData(int i, qlonglong data) override { m_pList->item(i)->setData(Qt::UserRole, QVariant::fromValue(data)); }

private:
    QListWidget* m_pList;
};

// A list that gains the focus with nothing chosen keeps nothing chosen: the
// view would make its first row the current one, which the list reports as
// the user's choice.
class CNoChoiceOnFocus : public QObject {
public:
    // Being the list's child, the filter is destroyed with it and needs no other owner.
    explicit CNoChoiceOnFocus(QListWidget* pList) : QObject(pList), m_pList(pList) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Setting "no current row" outright tells the view one was chosen.
        if (e->type() == QEvent::FocusIn && m_pList->currentRow() < 0) {
            QSignalBlocker block(m_pList);
            m_pList->setCurrentIndex(QModelIndex());
        }
        // The event still goes on to the list, which handles the focus as usual.
        return false;
    }

private:
    QListWidget* m_pList;
};
}  // namespace

QWidget* CreateListBoxWidget(CWnd* pWnd, QWidget* pParent, DWORD dwStyle)
{
    const HWND self = pWnd->m_hWnd;
    auto* l = new TWndWidget<QListWidget>(pWnd, pParent);
    // Rows stay where they are put; LBS_SORT is passed on to HandleItemListMessage instead.
    l->setSortingEnabled(false);
    // With both style bits set, the extended mode wins. Lists of several choices report changes of
    // the selection, and single-choice lists report changes of the current row, so only the latter
    // need the focus filter.
    if (dwStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        l->setSelectionMode((dwStyle & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::MultiSelection);
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [self] { NotifyParent(self, LBN_SELCHANGE); });
    } else {
        QObject::connect(l, &QListWidget::currentRowChanged, l, [self] { NotifyParent(self, LBN_SELCHANGE); });
        l->installEventFilter(new CNoChoiceOnFocus(l));
    }
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [self] { NotifyParent(self, LBN_DBLCLK); });
    return l;
}

BOOL HandleListBoxMessage(CWnd* pWnd, QListWidget* pList, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    const bool multi = pList->selectionMode() == QAbstractItemView::MultiSelection ||
                       pList->selectionMode() == QAbstractItemView::ExtendedSelection;
    switch (message) {
    case LB_SETSEL: {
        const int i = int(intptr_t(lParam));
        if (!multi || i < -1 || i >= pList->count()) {
            *r = LB_ERR;
            return TRUE;
        }
        QSignalBlocker block(pList);
        // Row -1 stands for all: in a list of 4, -1 runs from 0 to 3, while 2 touches only row 2.
        // The blocker above keeps the parent from hearing of it.
        for (int k = i < 0 ? 0 : i; k < (i < 0 ? pList->count() : i + 1); ++k)
            pList->item(k)->setSelected(wParam != 0);
        *r = 0;
        return TRUE;
    }
    case LB_GETSEL: {
        const int i = int(intptr_t(wParam));
        *r = i >= 0 && i < pList->count() ? (pList->item(i)->isSelected() ? 1 : 0) : LB_ERR;
        return TRUE;
    }
    case LB_GETSELCOUNT:
    // Both messages count the selected rows from the top; only LB_GETSELITEMS writes to the
    // buffer, and wParam is its size. With three rows selected and room for two, it stores the
    // first two and answers 2.
    case LB_GETSELITEMS: {
        if (!multi) {
            *r = LB_ERR;
            return TRUE;
        }
        int n = 0;
        int* out = reinterpret_cast<int*>(lParam);
        for (int k = 0; k < pList->count(); ++k) {
            if (!pList->item(k)->isSelected())
                continue;
            if (message == LB_GETSELITEMS) {
                if (n >= int(wParam))
                    break;
                out[n] = k;
            }
            ++n;
        }
        *r = n;
        return TRUE;
    }
    default: break;
    }
    CListWidgetItems items(pList);
    return HandleItemListMessage(items, (pWnd->GetStyle() & LBS_SORT) != 0, message, wParam, lParam, r);
}
