// The standard controls as Qt widgets, answering the control messages and
// notifying their parent with WM_COMMAND as Windows controls do. Each control
// class has its own file; here the window class picks the kind, and the text
// messages every kind answers are handled.
#include "platform/ui/controls_p.h"
#include "platform/ui/wnd_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/ui/lineedit_p.h"
#include "platform/ui/textedit_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <cstring>

// The message carries the control's id in the low word of wParam and the code in the high word: id
// 5 with code 0x300 gives 0x03000005. SendMessage returns only after the parent has handled it, so
// the handler's effects are already in place when the caller goes on.
void NotifyParent(HWND h, UINT code)
{
    WindowInfo* info = LookupWindow(h);
    // A handle no longer in the window table, or a window with no parent, has nobody to tell, so
    // the notification is dropped silently.
    if (!info || !info->hWndParent)
        return;
    ::SendMessage(info->hWndParent, WM_COMMAND, MAKELONG(WORD(info->id), WORD(code)), reinterpret_cast<LPARAM>(h));
}

// Null gives an empty string. Only the pair is replaced, so a CR or LF standing alone stays in the
// text.
QString FromCrLf(const char* s)
{
    QString q = ToQString(s ? s : "");
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

// Expects bare LF line ends: text that already held CR LF would come out as CR CR LF. The result
// is longer than the widget's text, as "a\nb" becomes four characters, and WM_GETTEXTLENGTH counts
// that longer form.
CString ToCrLf(const QString& q)
{
    QString t = q;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(t);
}

BOOL CreateControl(CWnd* w, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // CreateEx takes a size, not the far corner: left 10 and right 60 make a width of 50. WS_CHILD
    // is added here, so callers need not pass it.
    return w->CreateEx(0, cls, text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id);
}

namespace {
// The comparison ignores case, so "Button" matches "BUTTON"; a null class name matches nothing.
bool IsClass(const CREATESTRUCT& cs, const char* name)
{
    return cs.lpszClass && CString(cs.lpszClass).CompareNoCase(name) == 0;
}

// Kinds without a settable text, such as lists, sliders and combo boxes that are not editable,
// fall through unchanged.
void SetText(QWidget* w, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = dynamic_cast<CLineEditWidget*>(w))
        e->setText(text);
    else if (auto* p = dynamic_cast<CTextEditWidget*>(w))
        p->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(text);
}

// WM_GETTEXT and WM_GETTEXTLENGTH from text the control holds.
void AnswerText(const CString& t, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    if (message == WM_GETTEXTLENGTH) {
        *r = t.GetLength();
    } else if (lParam && wParam > 0) {
        // The buffer size in wParam includes the closing zero, so one place is kept for it:
        // "Hello" with wParam 4 copies "Hel" and returns 3. With a null or zero-sized buffer
        // nothing is written and *r keeps the caller's 0.
        int n = std::min(t.GetLength(), int(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), size_t(n));
        reinterpret_cast<char*>(lParam)[n] = 0;
        *r = n;
    }
}
}  // namespace

QWidget* CreateControlWidget(CWnd* pWnd, QWidget* pParent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    const QString text = ToQString(cs.lpszName ? cs.lpszName : "");
    if (IsClass(cs, "BUTTON"))
        return CreateButtonWidget(pWnd, pParent, style, text);
    if (IsClass(cs, "EDIT"))
        return CreateEditWidget(pWnd, pParent, style, cs);
    if (IsClass(cs, "STATIC"))
        return CreateStaticWidget(pWnd, pParent, style, text);
    if (IsClass(cs, "LISTBOX"))
        return CreateListBoxWidget(pWnd, pParent, style);
    if (IsClass(cs, "COMBOBOX"))
        return CreateComboBoxWidget(pWnd, pParent, style);
    if (IsClass(cs, "msctls_trackbar32"))
        return CreateSliderWidget(pWnd, pParent, style);
    if (IsClass(cs, "msctls_progress32"))
        return CreateProgressWidget(pWnd, pParent);
    if (IsClass(cs, "msctls_updown32"))
        return CreateUpDownWidget(pWnd, pParent, style);
    return nullptr;
}

BOOL HandleControlMessage(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    QWidget* w = GetWidget(pWnd);
    // A widget without this property is left to other handling, even if its Qt class is one of
    // those below.
    if (!w || !w->property("velnaroWnd").isValid())
        return FALSE;
    // Asked before the casts, because the up-down control has no cast of its own in the list
    // below.
    if (HandleUpDownMessage(w, message, wParam, lParam, r))
        return TRUE;
    auto* line = dynamic_cast<CLineEditWidget*>(w);
    auto* multi = dynamic_cast<CTextEditWidget*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    auto* list = qobject_cast<QListWidget*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    auto* slider = qobject_cast<QSlider*>(w);
    auto* progress = qobject_cast<QProgressBar*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    auto* group = qobject_cast<QGroupBox*>(w);
    // The result is cleared only past this test, so that the handlers below start from 0.
    if (!(line || multi || button || list || combo || slider || progress || label || group))
        return FALSE;
    *r = 0;
    // Text messages: the window table keeps the text; edits keep their own.
    if (message == WM_SETTEXT) {
        const char* s = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Buttons, labels and group boxes answer WM_GETTEXT from this title, so it must change
        // together with the widget.
        if (WindowInfo* info = LookupWindow(pWnd->m_hWnd))
            info->title = s;
        // Multi-line edits hold bare LF inside the widget; the WM_GETTEXT branch below turns it
        // back into CR LF.
        if (multi)
            multi->setPlainText(FromCrLf(s));
        else
            SetText(w, ToQString(s));
        *r = TRUE;
        return TRUE;
    }
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        if (multi)
            AnswerText(ToCrLf(multi->toPlainText()), message, wParam, lParam, r);
        else if (line)
            AnswerText(FromQString(line->text()), message, wParam, lParam, r);
        else if (combo)
            AnswerText(FromQString(combo->currentText()), message, wParam, lParam, r);
        else
            return FALSE;  // the window table's text
        return TRUE;
    }
    if (button)
        return HandleButtonMessage(button, message, wParam, r);
    if (line || multi)
        return HandleEditMessage(w, message, wParam, lParam, r);
    if (list)
        return HandleListBoxMessage(pWnd, list, message, wParam, lParam, r);
    if (combo)
        return HandleComboBoxMessage(pWnd, combo, message, wParam, lParam, r);
    if (slider)
        return HandleSliderMessage(slider, message, lParam, r);
    if (progress)
        return HandleProgressMessage(progress, message, wParam, lParam, r);
    // Labels and group boxes end here, having only the text messages above.
    return FALSE;
}
