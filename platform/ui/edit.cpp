// Edit controls: one line (CLineEditWidget) or several (QPlainTextEdit).
#include "platform/ui/controls_p.h"

#include "platform/draw/look_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/ctlcolor.h"
#include "platform/ui/lineedit_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <type_traits>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateControl(this, "EDIT", "", s, r, p, id); }

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD a = 0, b = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = int(a);
    nEndChar = int(b);
}

namespace {
// An edit control tells its parent when it gains and loses the focus.
template <class Base> class TEditWidget : public TWndWidget<Base> {
public:
    template <class... Args>
    TEditWidget(HWND hWnd, CWnd* pWnd, Args&&... args)
        : TWndWidget<Base>(pWnd, std::forward<Args>(args)...), m_hSelf(hWnd)
    {}

protected:
    // The right button's release goes to the window first; only its default
    // handling shows the edit menu, so a control that answers it itself has
    // its own menu instead.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        this->setProperty("velnaroEditMenu", false);
        const QPoint p = e->pos();
        ::SendMessage(m_hSelf, WM_RBUTTONUP, 0, MAKELPARAM(WORD(int16_t(p.x())), WORD(int16_t(p.y()))));
        if (IsWindow(m_hSelf) && this->property("velnaroEditMenu").toBool())
            Base::contextMenuEvent(e);
    }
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
    // Every paint asks the parent for the colours first. A text box's
    // background was filled before it is asked, so new colours fill it again.
    void paintEvent(QPaintEvent* e) override
    {
        if (TakeParentColours()) {
            if constexpr (std::is_base_of_v<QPlainTextEdit, Base>) {
                QPainter painter(this->viewport());
                painter.fillRect(e->rect(), this->palette().color(QPalette::Base));
            }
        }
        Base::paintEvent(e);
    }

private:
    // TRUE when the colours changed.
    bool TakeParentColours()
    {
        const HWND hSelf = m_hSelf;
        const WindowInfo* info = LookupWindow(hSelf);
        if (!info || !info->hWndParent)
            return false;
        const QPalette own = m_bColoured ? m_ownPalette : this->palette();
        CDC dc;
        dc.SetTextColor(QColorToColorRef(own.color(QPalette::Active, QPalette::Text)));
        dc.SetBkColor(QColorToColorRef(own.color(QPalette::Active, QPalette::Base)));
        const UINT message = this->isReadOnly() || !this->isEnabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        const auto* pBrush = reinterpret_cast<const CBrush*>(
            ::SendMessage(info->hWndParent, message, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(hSelf)));
        // A parent that destroyed the control gets no painting.
        if (!IsWindow(hSelf))
            return false;
        if (!pBrush || !pBrush->IsValid() || pBrush->m_bNull) {
            if (!m_bColoured)
                return false;
            m_bColoured = false;
            this->setPalette(m_ownPalette);
            return true;
        }
        QPalette wanted = own;
        wanted.setColor(QPalette::Base, ColorRefToQColor(pBrush->m_color));
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            wanted.setColor(g, QPalette::Text, ColorRefToQColor(dc.GetTextColor()));
        const QPalette now = this->palette();
        if (m_bColoured &&
            now.color(QPalette::Active, QPalette::Base) == wanted.color(QPalette::Active, QPalette::Base) &&
            now.color(QPalette::Active, QPalette::Text) == wanted.color(QPalette::Active, QPalette::Text))
            return false;
        if (!m_bColoured)
            m_ownPalette = own;
        m_bColoured = true;
        this->setPalette(wanted);
        return true;
    }

    HWND m_hSelf;
    // The control's look before its parent coloured it.
    QPalette m_ownPalette;
    bool m_bColoured = false;
};
}  // namespace

namespace {
// The lines of a multi-line control break at spaces, and a word longer than
// the line anywhere. Qt finds where such a word breaks by looking along the
// rest of the word for every line it makes, so one unbroken word of a
// megabyte took minutes; while the text holds a word longer than
// kLongestWord the control breaks every line at any character instead,
// which costs as much as the text is long. Only spaces and tabs end a word
// here: whatever else may break a line, a word counted too long is merely
// broken anywhere.
class CEditLayout : public QPlainTextDocumentLayout {
public:
    static constexpr int kLongestWord = 4096;

    // Lays out the edit's text from now on.
    explicit CEditLayout(QPlainTextEdit* pEdit) : QPlainTextDocumentLayout(new QTextDocument(pEdit)), m_pEdit(pEdit)
    {
        document()->setDocumentLayout(this);
        pEdit->setDocument(document());
        pEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        if (m_bSwitching) {
            m_bLaidOutWhole = true;
        } else {
            QTextDocument* pDoc = document();
            const QTextBlock first = pDoc->findBlock(from), last = pDoc->findBlock(from + charsAdded);
            const bool bLong = HasLongWord(first, last.isValid() ? last.next() : QTextBlock()) ||
                               (m_bAnywhere && HasLongWord(pDoc->begin(), QTextBlock()));
            if (bLong != m_bAnywhere) {
                // The document lays itself out again whole with the new
                // breaks, through this function: this change with the rest.
                m_bAnywhere = bLong;
                m_bSwitching = true;
                m_bLaidOutWhole = false;
                m_pEdit->setWordWrapMode(bLong ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
                m_bSwitching = false;
                if (m_bLaidOutWhole)
                    return;
            }
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    // TRUE when a block from first up to (not including) end holds a word
    // longer than kLongestWord.
    static bool HasLongWord(QTextBlock block, const QTextBlock& end)
    {
        for (; block.isValid() && block != end; block = block.next()) {
            if (block.length() <= kLongestWord)
                continue;
            const QString text = block.text();
            int run = 0;
            for (const QChar c : text) {
                run = c == u' ' || c == u'\t' ? 0 : run + 1;
                if (run > kLongestWord)
                    return true;
            }
        }
        return false;
    }

    QPlainTextEdit* m_pEdit;
    bool m_bAnywhere = false;
    bool m_bSwitching = false;
    bool m_bLaidOutWhole = false;
};
}  // namespace

QWidget* CreateEditWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const CREATESTRUCT& cs)
{
    const HWND self = pWnd->m_hWnd;
    auto notify = [self](UINT code) { NotifyParent(self, code); };
    if (style & ES_MULTILINE) {
        auto* e = new TEditWidget<QPlainTextEdit>(self, pWnd, pParent);
        new CEditLayout(e);
        e->setPlainText(FromCrLf(cs.lpszName));
        e->setReadOnly(style & ES_READONLY);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [notify] { notify(EN_CHANGE); });
        return e;
    }
    // The text limit holds for typing only; WM_SETTEXT may set more, as on
    // Windows, and the box shows a text of any length without laying it out
    // whole.
    auto* e = new TEditWidget<CLineEditWidget>(self, pWnd, ToQString(cs.lpszName ? cs.lpszName : ""), pParent);
    e->setReadOnly(style & ES_READONLY);
    e->setPassword(style & ES_PASSWORD);
    e->m_onChanged = [notify] { notify(EN_CHANGE); };
    return e;
}

namespace {
// A multi-line control holds LF line ends; the program counts CR LF. These
// turn a position in the program's count into the control's and back.
int ToWidgetPos(const QString& text, int pos)
{
    int crlf = 0, i = 0;
    for (; i < text.size() && crlf < pos; ++i)
        crlf += text[i] == u'\n' ? 2 : 1;
    return i;
}

int FromWidgetPos(const QString& text, int pos)
{
    pos = std::clamp(pos, 0, int(text.size()));
    return pos + int(text.left(pos).count(u'\n'));
}
}  // namespace

BOOL HandleEditMessage(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    auto* line = dynamic_cast<CLineEditWidget*>(w);
    auto* multi = qobject_cast<QPlainTextEdit*>(w);
    switch (message) {
    case EM_SETSEL: {
        int a = int(wParam), b = int(lParam);
        if (multi) {
            const QString text = multi->toPlainText();
            if (a >= 0)
                a = ToWidgetPos(text, a);
            if (b >= 0)
                b = ToWidgetPos(text, b);
        }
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
            b = line->hasSelectedText() ? line->selectionEnd() : a;
        } else {
            const QString text = multi->toPlainText();
            a = FromWidgetPos(text, multi->textCursor().selectionStart());
            b = FromWidgetPos(text, multi->textCursor().selectionEnd());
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
            line->setTypingLimit(wParam ? int(wParam) : 32767);
        return TRUE;
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam);
        else
            multi->setReadOnly(wParam);
        *r = TRUE;
        return TRUE;
    case EM_SCROLLCARET:
        if (multi)
            multi->ensureCursorVisible();
        *r = TRUE;
        return TRUE;
    case EM_CANUNDO: *r = line ? line->isUndoAvailable() : multi->document()->isUndoAvailable(); return TRUE;
    case EM_UNDO:
    case WM_UNDO:
        *r = line ? line->isUndoAvailable() : multi->document()->isUndoAvailable();
        if (line)
            line->undo();
        else
            multi->undo();
        return TRUE;
    case WM_CUT:
        if (line)
            line->cut();
        else
            multi->cut();
        return TRUE;
    case WM_COPY:
        if (line)
            line->copy();
        else
            multi->copy();
        return TRUE;
    case WM_PASTE:
        if (line)
            line->paste();
        else
            multi->paste();
        return TRUE;
    case WM_CLEAR:
        // Removes the selection only, as the Delete key does.
        if (line && line->hasSelectedText())
            line->del();
        else if (multi && multi->textCursor().hasSelection()) {
            QTextCursor c = multi->textCursor();
            c.removeSelectedText();
            multi->setTextCursor(c);
        }
        return TRUE;
    case WM_SETREDRAW:
        w->setUpdatesEnabled(wParam != 0);
        if (wParam)
            w->update();
        return TRUE;
    case WM_RBUTTONUP:
        // The default handling: the edit menu (see the widget).
        w->setProperty("velnaroEditMenu", true);
        return TRUE;
    case EM_GETLINECOUNT: *r = multi ? multi->document()->blockCount() : 1; return TRUE;
    case EM_GETMODIFY: *r = line ? line->isModified() : multi->document()->isModified(); return TRUE;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam);
        else
            multi->document()->setModified(wParam);
        return TRUE;
    }
    return FALSE;
}
