// Edit controls: one line (QLineEdit) or several (QPlainTextEdit).
#include "platform/ui/controls_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/ui/messages.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateControl(this, "EDIT", "", s, r, p, id); }

namespace {
// An edit control tells its parent when it gains and loses the focus.
template <class Base>
class TEditWidget : public TWndWidget<Base> {
public:
    template <class... Args>
    TEditWidget(HWND hWnd, CWnd* pWnd, Args&&... args) : TWndWidget<Base>(pWnd, std::forward<Args>(args)...), m_hSelf(hWnd)
    {
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        NotifyParent(m_hSelf, EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        NotifyParent(m_hSelf, EN_KILLFOCUS);
    }

private:
    HWND m_hSelf;
};
}  // namespace

QWidget* CreateEditWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const CREATESTRUCT& cs)
{
    const HWND self = pWnd->m_hWnd;
    auto notify = [self](UINT code) { NotifyParent(self, code); };
    if (style & ES_MULTILINE) {
        auto* e = new TEditWidget<QPlainTextEdit>(self, pWnd, pParent);
        e->setPlainText(FromCrLf(cs.lpszName));
        e->setReadOnly(style & ES_READONLY);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [notify] { notify(EN_CHANGE); });
        return e;
    }
    auto* e = new TEditWidget<QLineEdit>(self, pWnd, ToQString(cs.lpszName ? cs.lpszName : ""), pParent);
    e->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    QObject::connect(e, &QLineEdit::textChanged, e, [notify] { notify(EN_CHANGE); });
    // The text limit holds for typing only; WM_SETTEXT may set more, as on Windows.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        int limit = e->property("velnaroLimit").isValid() ? e->property("velnaroLimit").toInt() : 32767;
        if (t.size() > limit) {
            int pos = std::min(e->cursorPosition(), limit);
            e->setText(t.left(limit));
            e->setCursorPosition(pos);
        }
    });
    return e;
}

BOOL HandleEditMessage(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* multi = qobject_cast<QPlainTextEdit*>(w);
    switch (message) {
    case EM_SETSEL: {
        int a = int(wParam), b = int(lParam);
        int len = line ? int(line->text().size()) : int(multi->toPlainText().size());
        if (a == -1) {
            a = b = line ? line->cursorPosition() : multi->textCursor().position();
        }
        if (b < 0 || b > len)
            b = len;
        a = std::clamp(a, 0, len);
        if (line)
            line->setSelection(a, b - a);
        else {
            QTextCursor c = multi->textCursor();
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
        return TRUE;
    }
    case EM_GETSEL: {
        int a, b;
        if (line) {
            a = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            b = line->hasSelectedText() ? a + int(line->selectedText().size()) : a;
        } else {
            a = multi->textCursor().selectionStart();
            b = multi->textCursor().selectionEnd();
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
        *r = LRESULT(MAKELONG(WORD(a), WORD(b)));
        return TRUE;
    }
    case EM_REPLACESEL: {
        QString t = FromCrLf(reinterpret_cast<const char*>(lParam));
        if (line)
            line->insert(t);
        else
            multi->insertPlainText(t);
        return TRUE;
    }
    case EM_LIMITTEXT:
        if (line)
            line->setProperty("velnaroLimit", wParam ? int(wParam) : 32767);
        return TRUE;
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam);
        else
            multi->setReadOnly(wParam);
        *r = TRUE;
        return TRUE;
    case EM_GETLINECOUNT:
        *r = multi ? multi->document()->blockCount() : 1;
        return TRUE;
    case EM_GETMODIFY:
        *r = line ? line->isModified() : multi->document()->isModified();
        return TRUE;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam);
        else
            multi->document()->setModified(wParam);
        return TRUE;
    }
    return FALSE;
}
