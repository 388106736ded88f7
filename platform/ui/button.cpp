// Buttons: push buttons, check boxes, radio buttons and group boxes.
#include "platform/ui/controls_p.h"

#include "platform/draw/dc_p.h"
#include "platform/draw/look_p.h"
#include "platform/ui/ctlcolor.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR t, DWORD s, const RECT& r, CWnd* p, UINT id)
{
    return CreateControl(this, "BUTTON", t, s, r, p, id);
}

// Does nothing by default: a BS_OWNERDRAW button shows only what an override of this method or the
// parent's WM_DRAWITEM handler paints.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {
// Auto radio buttons uncheck the others of their group.
void CheckInGroup(HWND self)
{
    // A group runs from a child with WS_GROUP up to the next child that has it. With children A
    // (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, clears A and B, stops at D
    // and then checks C.
    WindowInfo* me = LookupWindow(self);
    WindowInfo* parent = me ? LookupWindow(me->hWndParent) : nullptr;
    if (!parent)
        return;
    auto& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), self);
    auto first = it;
    // The test looks at the clicked button itself first, so one that carries WS_GROUP starts its
    // own group. Without any WS_GROUP the group starts at the parent's first child.
    while (first != sib.begin() && !(LookupWindow(*first)->style & WS_GROUP))
        --first;
    for (auto j = first; j != sib.end(); ++j) {
        // The start of the group is exempt, as its own WS_GROUP would otherwise end the loop at
        // once.
        if (j != first && (LookupWindow(*j)->style & WS_GROUP))
            break;
        if (*j != self)
            ::SendMessage(*j, BM_SETCHECK, 0, 0);
    }
    ::SendMessage(self, BM_SETCHECK, 1, 0);
}
// A check box or radio button: before it paints, its parent may choose the
// background (WM_CTLCOLORBTN, see ctlcolor.h).
template <class Base> class TParentColouredButton : public TWndWidget<Base> {
public:
    TParentColouredButton(CWnd* pWnd, const QString& text, QWidget* pParent)
        : TWndWidget<Base>(pWnd, text, pParent), m_hSelf(pWnd->m_hWnd)
    {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const WindowInfo* info = LookupWindow(m_hSelf);
        if (info && info->hWndParent) {
            CDC dc;
            dc.SetTextColor(QColorToColorRef(this->palette().color(QPalette::WindowText)));
            const auto* pBrush = reinterpret_cast<const CBrush*>(::SendMessage(
                info->hWndParent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hSelf)));
            // A parent that destroyed the control gets no painting.
            if (!IsWindow(m_hSelf))
                return;
            // A null, invalid or hollow brush leaves the background as Qt paints it.
            if (pBrush && pBrush->IsValid() && !pBrush->m_bNull) {
                // The painter must be gone before the base class paints, since Qt allows one
                // active painter on a widget at a time; hence the inner block.
                QPainter painter(this);
                painter.fillRect(e->rect(), ColorRefToQColor(pBrush->m_color));
            }
        }
        TWndWidget<Base>::paintEvent(e);
    }

private:
    // Kept as a handle so that paintEvent can ask whether the control survived the message to its
    // parent before it touches the widget again.
    HWND m_hSelf;
};

// A BS_OWNERDRAW button: its parent is asked to paint it (WM_DRAWITEM),
// which hands the record to the button's own DrawItem by default.
class COwnerDrawWidget : public TWndWidget<QPushButton> {
public:
    COwnerDrawWidget(CWnd* pWnd, const QString& text, QWidget* pParent) : TWndWidget<QPushButton>(pWnd, text, pParent)
    {
        // In a dialog Qt would otherwise make the button the default one whenever it has the
        // focus.
        setAutoDefault(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        CWnd* pWnd = WndFromWidget(this);
        if (!pWnd || !pWnd->m_hWnd)
            return;
        QPainter painter(this);
        CDC dc;
        AttachPainter(dc, &painter);
        // The states add up: a pressed button that has the focus gives ODS_SELECTED | ODS_FOCUS.
        UINT state = 0;
        if (isDown())
            state |= ODS_SELECTED;
        if (hasFocus())
            state |= ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        // The record and the DC live on this stack frame, so a handler may use them only until it
        // returns. The rectangle is the whole widget, starting at 0, 0.
        DRAWITEMSTRUCT dis{ODT_BUTTON, pWnd->GetDlgCtrlID(),          0, ODA_DRAWENTIRE, state, pWnd->m_hWnd,
                           &dc,        RECT{0, 0, width(), height()}, 0};
        HWND hParent = ::GetParent(pWnd->m_hWnd);
        // The parent comes first; the button's own DrawItem is called directly only when there is
        // no parent to ask.
        if (hParent)
            ::SendMessage(hParent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        else if (auto* pButton = dynamic_cast<CButton*>(pWnd))
            pButton->DrawItem(&dis);
        // The DC only borrows the painter, which belongs to this function, and gives it back
        // before both go out of scope.
        dc.Detach();
    }
};
}  // namespace

QWidget* CreateButtonWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const QString& text)
{
    const HWND self = pWnd->m_hWnd;
    DWORD kind = style & BS_TYPEMASK;
    // A group box leaves here because QGroupBox is no QAbstractButton and has no click to report
    // in this way.
    if (kind == BS_GROUPBOX)
        return new TWndWidget<QGroupBox>(pWnd, text, pParent);
    QAbstractButton* b;
    if (kind == BS_OWNERDRAW) {
        b = new COwnerDrawWidget(pWnd, text, pParent);
    } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE) {
        auto* c = new TParentColouredButton<QCheckBox>(pWnd, text, pParent);
        c->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        b = c;
    } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        auto* r = new TParentColouredButton<QRadioButton>(pWnd, text, pParent);
        r->setAutoExclusive(false);  // groups follow WS_GROUP, handled on click
        b = r;
    } else {
        auto* p = new TWndWidget<QPushButton>(pWnd, text, pParent);
        p->setAutoDefault(false);
        // A kind not named above also ends up as a push button; only BS_DEFPUSHBUTTON answers the
        // Enter key as the dialog's default.
        p->setDefault(kind == BS_DEFPUSHBUTTON);
        b = p;
    }
    // The button is also the context object, so the connection ends with it. The handle is
    // captured by value and tested before anything else is done with the button.
    QObject::connect(b, &QAbstractButton::clicked, b, [self, kind, b] {
        if (!IsWindow(self))
            return;
        // Qt has already toggled the button when clicked arrives. An auto radio button that was on
        // is therefore off here, and CheckInGroup turns it on again; an auto check box needs no
        // step, as Qt's toggle is the wanted result.
        if (kind == BS_AUTORADIOBUTTON) {
            CheckInGroup(self);
        } else if (kind == BS_RADIOBUTTON || kind == BS_CHECKBOX || kind == BS_3STATE) {
            // Plain check boxes and radio buttons change only when their owner says so.
            b->setChecked(!b->isChecked());
        }
        // Sent last, so that a handler that asks for the check state gets the settled one.
        NotifyParent(self, BN_CLICKED);
    });
    return b;
}

// TRUE means the message was dealt with. Only BM_GETCHECK writes to r; the other messages leave
// the caller's value as it was.
BOOL HandleButtonMessage(QAbstractButton* button, UINT message, WPARAM wParam, LRESULT* r)
{
    switch (message) {
    case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(button); c && c->isTristate())
            *r = c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : c->isChecked();
        else
            *r = button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return TRUE;
    case BM_SETCHECK:
        // Asking for the third state turns a two-state box into a three-state one.
        if (auto* c = qobject_cast<QCheckBox*>(button); c && wParam == BST_INDETERMINATE) {
            c->setTristate(true);
            c->setCheckState(Qt::PartiallyChecked);
        } else {
            // Qt ignores setChecked on a button that is not checkable, which a push button is not
            // at first. Neither call emits clicked, so the parent is not notified.
            button->setCheckable(true);
            button->setChecked(wParam != 0);
        }
        return TRUE;
    // Unlike BM_SETCHECK this goes through clicked, with the group handling and BN_CLICKED that
    // follow from it.
    case BM_CLICK: button->click(); return TRUE;
    }
    return FALSE;
}
