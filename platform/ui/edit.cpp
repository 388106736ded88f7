// Edit controls: one line (CLineEditWidget) or several (CTextEditWidget).
#include "platform/ui/controls_p.h"

#include "platform/draw/look_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/ctlcolor.h"
#include "platform/ui/lineedit_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/textedit_p.h"
#include "platform/ui/wndtable.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <type_traits>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return CreateControl(this, "EDIT", "", s, r, p, id); }

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    // The caret is scrolled into view by a second message, after the selection has moved.
    SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // Both start at 0, so an unanswered message reads as an empty selection at the start. The
    // values come through the pointers at full width, not from the packed 16-bit result.
    DWORD a = 0, b = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = int(a);
    nEndChar = int(b);
}

namespace {
// An edit control tells its parent when it gains and loses the focus.
template <class Base> class TEditWidget : public TWndWidget<Base> {
public:
    // The arguments after pWnd go on to the base widget's constructor, so the same template wraps
    // the one-line and the multi-line widget.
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
        // Cleared first, so that a mark left by an earlier click is not taken for this one.
        // HandleEditMessage sets it if the message reaches the default handling.
        this->setProperty("velnaroEditMenu", false);
        // Each coordinate travels as a signed 16-bit value, x in the low word: -3 is sent as
        // 0xFFFD.
        const QPoint p = e->pos();
        ::SendMessage(m_hSelf, WM_RBUTTONUP, 0, MAKELPARAM(WORD(int16_t(p.x())), WORD(int16_t(p.y()))));
        if (IsWindow(m_hSelf) && this->property("velnaroEditMenu").toBool())
            Base::contextMenuEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        // The notice comes last, so nothing of the widget is touched after the parent's handler
        // has run.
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
            // Chosen at compile time, since only the text box has a viewport to fill. Just the
            // area being painted is filled, before the base draws the text over it.
            if constexpr (std::is_base_of_v<CTextEditWidget, Base>) {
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
        // A local copy, because the parent's handler may destroy the control and its members with
        // it.
        const HWND hSelf = m_hSelf;
        const WindowInfo* info = LookupWindow(hSelf);
        if (!info || !info->hWndParent)
            return false;
        // The parent is always asked starting from the control's own look, not from the colours it
        // gave last time.
        const QPalette own = m_bColoured ? m_ownPalette : this->palette();
        CDC dc;
        // The device context starts with the control's own colours, so a parent that returns only
        // a brush leaves the text colour as it was.
        dc.SetTextColor(QColorToColorRef(own.color(QPalette::Active, QPalette::Text)));
        dc.SetBkColor(QColorToColorRef(own.color(QPalette::Active, QPalette::Base)));
        // Read-only and disabled edit controls ask as static ones, as on Windows.
        const UINT message = this->isReadOnly() || !this->isEnabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        const auto* pBrush = reinterpret_cast<const CBrush*>(
            ::SendMessage(info->hWndParent, message, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(hSelf)));
        // A parent that destroyed the control gets no painting.
        if (!IsWindow(hSelf))
            return false;
        // Without a usable brush the parent does not colour the control, and any earlier colouring
        // is undone.
        if (!pBrush || !pBrush->IsValid() || pBrush->m_bNull) {
            if (!m_bColoured)
                return false;
            m_bColoured = false;
            this->setPalette(m_ownPalette);
            return true;
        }
        QPalette wanted = own;
        wanted.setColor(QPalette::Base, ColorRefToQColor(pBrush->m_color));
        // The text colour is set for the active and inactive states only, so a disabled control
        // keeps its greyed text.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            wanted.setColor(g, QPalette::Text, ColorRefToQColor(dc.GetTextColor()));
        const QPalette now = this->palette();
        // Unchanged colours must not set the palette again: that asks for a repaint, and each
        // paint would cause the next.
        if (m_bColoured &&
            now.color(QPalette::Active, QPalette::Base) == wanted.color(QPalette::Active, QPalette::Base) &&
            now.color(QPalette::Active, QPalette::Text) == wanted.color(QPalette::Active, QPalette::Text))
            return false;
        // Saved only on the first colouring; later the current palette already holds the parent's
        // colours.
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

QWidget* CreateEditWidget(CWnd* pWnd, QWidget* pParent, DWORD style, const CREATESTRUCT& cs)
{
    const HWND self = pWnd->m_hWnd;
    auto notify = [self](UINT code) { NotifyParent(self, code); };
    if (style & ES_MULTILINE) {
        auto* e = new TEditWidget<CTextEditWidget>(self, pWnd, pParent);
        // The text is set before the change callback is attached, so the initial contents send no
        // EN_CHANGE. The one-line widget below gets its text in the constructor for the same
        // effect.
        e->setPlainText(FromCrLf(cs.lpszName));
        e->setReadOnly(style & ES_READONLY);
        e->m_onChanged = [notify] { notify(EN_CHANGE); };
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

BOOL HandleEditMessage(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    // The widget must be one of these two kinds: the cases below take multi as valid whenever line
    // is null. TRUE means the message was handled, and r is written only by those that have a
    // result.
    auto* line = dynamic_cast<CLineEditWidget*>(w);
    auto* multi = dynamic_cast<CTextEditWidget*>(w);
    switch (message) {
    case EM_SETSEL: {
        // A multi-line control holds LF line ends; the program counts CR LF.
        int a = int(wParam), b = int(lParam);
        // Negative values have a meaning of their own and are not converted. In "ab\r\ncd" the
        // program's offset 4, before "c", is 3 in the text held here.
        if (multi) {
            if (a >= 0)
                a = multi->PositionFromCrLf(a);
            if (b >= 0)
                b = multi->PositionFromCrLf(b);
        }
        int len = line ? int(line->text().size()) : multi->length();
        // A start of -1 drops the selection and leaves the caret where it is, whatever the end
        // says.
        if (a == -1) {
            a = b = line ? line->cursorPosition() : multi->cursorPosition();
        }
        // A negative or too large end means the end of the text: with 10 characters, 0 and -1
        // select everything, and 2 and 15 select from 2 to 10.
        if (b < 0 || b > len)
            b = len;
        a = std::clamp(a, 0, len);
        // The one-line widget takes a start and a length, the other a start and an end.
        if (line)
            line->setSelection(a, b - a);
        else
            multi->setSelection(a, b);
        return TRUE;
    }
    case EM_GETSEL: {
        int a, b;
        if (line) {
            a = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            b = line->hasSelectedText() ? line->selectionEnd() : a;
        } else {
            a = multi->PositionToCrLf(multi->selectionStart());
            b = multi->PositionToCrLf(multi->selectionEnd());
        }
        // Either pointer may be null. The packed result holds only the low 16 bits of each
        // position, so 70000 comes back there as 4464; long texts need the pointers.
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
        // A limit of 0 stands for 32767 characters. The multi-line control accepts the message but
        // sets no limit.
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
    case EM_CANUNDO: *r = line ? line->isUndoAvailable() : multi->isUndoAvailable(); return TRUE;
    // The result is read before undoing, because the undo itself changes what is still available.
    case EM_UNDO:
    case WM_UNDO:
        *r = line ? line->isUndoAvailable() : multi->isUndoAvailable();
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
    // With nothing selected the message is still handled but changes nothing.
    case WM_CLEAR:
        // Removes the selection only, as the Delete key does.
        if (line && line->hasSelectedText())
            line->del();
        else if (multi && multi->hasSelectedText())
            multi->removeSelectedText();
        return TRUE;
    case WM_SETREDRAW:
        w->setUpdatesEnabled(wParam != 0);
        // What changed while updates were off was not drawn, so turning them on asks for a full
        // repaint.
        if (wParam)
            w->update();
        return TRUE;
    case WM_RBUTTONUP:
        // The default handling: the edit menu (see the widget).
        w->setProperty("velnaroEditMenu", true);
        return TRUE;
    // Paragraphs are counted, so a long line wrapped over several rows counts once.
    case EM_GETLINECOUNT: *r = multi ? multi->paragraphCount() : 1; return TRUE;
    case EM_GETMODIFY: *r = line ? line->isModified() : multi->isModified(); return TRUE;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam);
        else
            multi->setModified(wParam);
        return TRUE;
    }
    // FALSE leaves the message to the caller, with r untouched.
    return FALSE;
}
