// Combo boxes: drop-down lists, drop-down and simple combo boxes.
#include "platform/ui/controls_p.h"

#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <string>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "COMBOBOX", "", s, r, p, id);
}

void CComboBox::GetLBText(int i, CString& r) const
{
    int n = int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, WPARAM(i)));
    if (n < 0) {
        r.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
    r = CString(buf.c_str(), n);
}

namespace {
class CComboItems : public IItemList {
public:
    explicit CComboItems(QComboBox* pCombo) : m_pCombo(pCombo) {}
    int Count() const override { return m_pCombo->count(); }
    QString Text(int i) const override { return m_pCombo->itemText(i); }
    void Insert(int at, const QString& text) override
    {
        QSignalBlocker block(m_pCombo);
        m_pCombo->insertItem(at, text);
        // A drop-down list shows nothing until an item is chosen.
        if (m_pCombo->count() == 1 && !m_pCombo->isEditable())
            m_pCombo->setCurrentIndex(-1);
    }
    void Remove(int i) override
    {
        QSignalBlocker block(m_pCombo);
        m_pCombo->removeItem(i);
    }
    void Clear() override
    {
        QSignalBlocker block(m_pCombo);
        m_pCombo->clear();
    }
    int Current() const override { return m_pCombo->currentIndex(); }
    void SetCurrent(int i) override
    {
        QSignalBlocker block(m_pCombo);
        m_pCombo->setCurrentIndex(i);
        if (i < 0 && m_pCombo->isEditable())
            m_pCombo->setEditText(QString());
    }
    qlonglong Data(int i) const override { return m_pCombo->itemData(i).toLongLong(); }
    void SetData(int i, qlonglong data) override { m_pCombo->setItemData(i, QVariant::fromValue(data)); }

private:
    QComboBox* m_pCombo;
};

// The combo-box messages that have a list-box one; 0 for none.
UINT ListMessage(UINT message)
{
    switch (message) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_SETCURSEL: return LB_SETCURSEL;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_SELECTSTRING: return LB_SELECTSTRING;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    default: return 0;
    }
}
}  // namespace

namespace {
// Tells the parent before the list drops down, so that it can fill it.
class CComboWidget : public TWndWidget<QComboBox> {
public:
    CComboWidget(CWnd* pWnd, QWidget* pParent) : TWndWidget<QComboBox>(pWnd, pParent), m_hWnd(pWnd->m_hWnd) {}
    void showPopup() override
    {
        NotifyParent(m_hWnd, CBN_DROPDOWN);
        if (IsWindow(m_hWnd))
            QComboBox::showPopup();
    }
    // A choice made in the dropped list is taken as the list closes; the
    // choice follows at once, so the mark lasts only this turn of the loop.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        m_bListClosing = true;
        QTimer::singleShot(0, this, [this] { m_bListClosing = false; });
    }
    bool TakeListChoice()
    {
        const bool bChosen = m_bListClosing;
        m_bListClosing = false;
        return bChosen;
    }

private:
    HWND m_hWnd;
    bool m_bListClosing = false;
};

// The edit part of a drop-down combo box has no window of its own here: the
// keys it lets go of reach the combo box's window as WM_KEYUP. The box itself
// holds the keyboard focus for its edit part and hands the keys on by direct
// calls, so they are watched at the box, where the window system delivers
// them.
class CComboEditKeys : public QObject {
public:
    CComboEditKeys(HWND hWnd, QObject* pParent) : QObject(pParent), m_hWnd(hWnd) {}
    bool eventFilter(QObject* pWatched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            if (const UINT vk = CWndEvents::KeyToVirtualKey(static_cast<QKeyEvent*>(e)->key()); vk && IsWindow(m_hWnd))
                ::SendMessage(m_hWnd, WM_KEYUP, vk, MAKELPARAM(1, 0));
        }
        return QObject::eventFilter(pWatched, e);
    }

private:
    HWND m_hWnd;
};
}  // namespace

QWidget* CreateComboBoxWidget(CWnd* pWnd, QWidget* pParent, DWORD style)
{
    const HWND self = pWnd->m_hWnd;
    auto* c = new CComboWidget(pWnd, pParent);
    c->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
    c->setInsertPolicy(QComboBox::NoInsert);
    // The height a template gives a drop-down combo box includes its
    // dropped list; the box itself is one line high.
    if ((style & 0x3) != CBS_SIMPLE)
        c->setMaximumHeight(c->sizeHint().height());
    // A choice from the dropped list ends it: the choice is made, then taken.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [self, c] {
        const bool bFromList = c->TakeListChoice();
        NotifyParent(self, CBN_SELCHANGE);
        if (bFromList && IsWindow(self))
            NotifyParent(self, CBN_SELENDOK);
    });
    if (c->isEditable()) {
        QObject::connect(c, &QComboBox::editTextChanged, c, [self] { NotifyParent(self, CBN_EDITCHANGE); });
        c->installEventFilter(new CComboEditKeys(self, c));
    }
    return c;
}

BOOL HandleComboBoxMessage(CWnd* pWnd, QComboBox* pCombo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    // The clipboard commands of the edit part.
    if (QLineEdit* pEdit = pCombo->lineEdit();
        pEdit && (message == WM_CUT || message == WM_COPY || message == WM_PASTE)) {
        if (message == WM_CUT)
            pEdit->cut();
        else if (message == WM_COPY)
            pEdit->copy();
        else
            pEdit->paste();
        *r = 0;
        return TRUE;
    }
    if (message == CB_LIMITTEXT) {
        if (pCombo->lineEdit())
            pCombo->lineEdit()->setMaxLength(wParam ? int(wParam) : 32767);
        *r = TRUE;
        return TRUE;
    }
    const UINT m = ListMessage(message);
    if (!m)
        return FALSE;
    CComboItems items(pCombo);
    return HandleItemListMessage(items, (pWnd->GetStyle() & CBS_SORT) != 0, m, wParam, lParam, r);
}
