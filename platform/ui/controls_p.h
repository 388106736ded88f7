// The standard controls on Qt's side: what the files of the control classes
// share, and each kind's widget and messages.
#pragma once
#include "platform/ui/dialog.h"
#include "platform/ui/wndwidget_p.h"

#include <QString>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QProgressBar;
class QSlider;

// The widget of a control window of one of the control classes ("BUTTON",
// "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "msctls_trackbar32",
// "msctls_progress32", "msctls_updown32"); null for other classes.
QWidget* CreateControlWidget(CWnd* pWnd, QWidget* pParent, const CREATESTRUCT& cs);
// The control messages of such a window; FALSE when it is not a control.
BOOL HandleControlMessage(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// Notifications find the control by its handle when they happen: the object
// that made the control may have handed it to another (SubclassWindow) and
// be gone by now.
void NotifyParent(HWND hWnd, UINT code);

// Edit controls keep CR LF line ends, as the program's text splicing expects.
QString FromCrLf(const char* s);
CString ToCrLf(const QString& q);

// Creates the control's window of class cls (the Create calls of the classes).
BOOL CreateControl(CWnd* pWnd, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT id);

// Each kind's widget for its window, and the kind's own messages (TRUE when
// the message was the control's; *r holds the result).
QWidget* CreateButtonWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const QString& text);
BOOL HandleButtonMessage(QAbstractButton* pButton, UINT message, WPARAM wParam, LRESULT* r);
QWidget* CreateEditWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const CREATESTRUCT& cs);
BOOL HandleEditMessage(QWidget* pEdit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
QWidget* CreateStaticWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const QString& text);
QWidget* CreateListBoxWidget(CWnd* pWnd, QWidget* pParent, DWORD dwStyle);
BOOL HandleListBoxMessage(CWnd* pWnd, QListWidget* pList, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
QWidget* CreateComboBoxWidget(CWnd* pWnd, QWidget* pParent, DWORD style);
BOOL HandleComboBoxMessage(CWnd* pWnd, QComboBox* pCombo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
QWidget* CreateSliderWidget(CWnd* pWnd, QWidget* pParent, DWORD style);
BOOL HandleSliderMessage(QSlider* pSlider, UINT message, LPARAM lParam, LRESULT* r);
QWidget* CreateProgressWidget(CWnd* pWnd, QWidget* pParent);
BOOL HandleProgressMessage(QProgressBar* pProgress, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
QWidget* CreateUpDownWidget(CWnd* pWnd, QWidget* pParent, DWORD style);
// FALSE when w is not an up-down control's widget or the message is not its.
BOOL HandleUpDownMessage(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);

// The strings of a list box or of a combo box's list, for the list-box
// messages both answer (a combo box's own map onto them).
class IItemList {
public:
    virtual ~IItemList() = default;
    virtual int Count() const = 0;
    virtual QString Text(int i) const = 0;
    virtual void Insert(int at, const QString& text) = 0;
    virtual void Remove(int i) = 0;
    virtual void Clear() = 0;
    virtual int Current() const = 0;
    // Quietly: the program's own selection is no user's choice.
    virtual void SetCurrent(int i) = 0;
    virtual qlonglong Data(int i) const = 0;
    virtual void SetData(int i, qlonglong data) = 0;
};
// The LB_ messages over a list; bSorted: added strings go in order.
BOOL HandleItemListMessage(IItemList& items, bool bSorted, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
