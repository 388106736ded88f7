// The standard controls as Qt widgets, answering the control messages and
// notifying their parent with WM_COMMAND as Windows controls do.
#include "platform/ui/dialog.h"

#include "platform/draw/dc.h"
#include "platform/ui/messages.h"
#include "platform/draw/qtstr.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wndwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {
// Notifications find the control by its handle when they happen: the object
// that made the control may have handed it to another (SubclassWindow) and
// be gone by now.
void Notify(HWND h, UINT code)
{
    WindowInfo* info = LookupWindow(h);
    if (!info || !info->hWndParent)
        return;
    ::SendMessage(info->hWndParent, WM_COMMAND, MAKELONG(WORD(info->id), WORD(code)), reinterpret_cast<LPARAM>(h));
}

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
        Notify(m_hSelf, EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        Notify(m_hSelf, EN_KILLFOCUS);
    }

private:
    HWND m_hSelf;
};

// Edit controls keep CR LF line ends, as the program's text splicing expects.
QString FromCrLf(const char* s)
{
    QString q = ToQString(s ? s : "");
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

CString ToCrLf(const QString& q)
{
    QString t = q;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(t);
}

bool IsClass(const CREATESTRUCT& cs, const char* name)
{
    return cs.lpszClass && CString(cs.lpszClass).CompareNoCase(name) == 0;
}

void SetText(QWidget* w, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(text);
}

// The trackbar's scroll codes.
constexpr WORD TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
               TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

// A slider reports the user's moves only, as a trackbar does: setting its
// range or position from code tells the parent nothing. Moves by key or
// click end with TB_ENDTRACK when the key or button is let go; a drag sends
// TB_THUMBTRACK as it goes and TB_THUMBPOSITION where it ends.
class CSliderWidget : public TWndWidget<QSlider> {
public:
    CSliderWidget(HWND hWnd, CWnd* pWnd, Qt::Orientation o, QWidget* pParent)
        : TWndWidget<QSlider>(pWnd, o, pParent), m_hSelf(hWnd)
    {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            switch (action) {
            case SliderSingleStepAdd: Scroll(TB_LINEDOWN); break;
            case SliderSingleStepSub: Scroll(TB_LINEUP); break;
            case SliderPageStepAdd: Scroll(TB_PAGEDOWN); break;
            case SliderPageStepSub: Scroll(TB_PAGEUP); break;
            case SliderToMinimum: Scroll(TB_TOP); break;
            case SliderToMaximum: Scroll(TB_BOTTOM); break;
            case SliderMove: Scroll(TB_THUMBTRACK); break;
            default: break;
            }
        });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] { Scroll(TB_THUMBPOSITION); });
    }

protected:
    // The trackbar's keys: left and up, and Page Up, go towards the minimum
    // whichever way the slider stands.
    static SliderAction KeyAction(int key)
    {
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Up: return SliderSingleStepSub;
        case Qt::Key_Right: case Qt::Key_Down: return SliderSingleStepAdd;
        case Qt::Key_PageUp: return SliderPageStepSub;
        case Qt::Key_PageDown: return SliderPageStepAdd;
        case Qt::Key_Home: return SliderToMinimum;
        case Qt::Key_End: return SliderToMaximum;
        default: return SliderNoAction;
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        SliderAction action = KeyAction(e->key());
        if (action == SliderNoAction) {
            QSlider::keyPressEvent(e);
            return;
        }
        triggerAction(action);
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QSlider::keyReleaseEvent(e);
        if (KeyAction(e->key()) != SliderNoAction && !e->isAutoRepeat())
            Scroll(TB_ENDTRACK);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QSlider::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            Scroll(TB_ENDTRACK);
    }

private:
    void Scroll(WORD code)
    {
        WindowInfo* me = LookupWindow(m_hSelf);
        if (!me || !me->hWndParent)
            return;
        WORD pos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? WORD(sliderPosition()) : 0;
        ::SendMessage(me->hWndParent, orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, pos),
                      reinterpret_cast<LPARAM>(m_hSelf));
    }
    HWND m_hSelf;
};

LRESULT ItemIndex(int i) { return i < 0 ? LRESULT(-1) : LRESULT(i); }

// Prefix search, case-insensitive, from after start, wrapping.
int FindPrefix(const QStringList& items, int start, const QString& text, bool exact)
{
    int n = int(items.size());
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (start < 0)
            i = k - 1;
        const QString& s = items[i];
        if (exact ? s.compare(text, Qt::CaseInsensitive) == 0 : s.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
}

QWidget* CreateControlWidget(CWnd* pWnd, QWidget* pParent, const CREATESTRUCT& cs)
{
    DWORD style = DWORD(cs.style);
    QString text = ToQString(cs.lpszName ? cs.lpszName : "");
    const HWND self = pWnd->m_hWnd;
    auto notify = [self](UINT code) { Notify(self, code); };
    if (IsClass(cs, "BUTTON")) {
        DWORD kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX)
            return new TWndWidget<QGroupBox>(pWnd, text, pParent);
        QAbstractButton* b;
        if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE) {
            auto* c = new TWndWidget<QCheckBox>(pWnd, text, pParent);
            c->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
            b = c;
        } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
            auto* r = new TWndWidget<QRadioButton>(pWnd, text, pParent);
            r->setAutoExclusive(false); // groups follow WS_GROUP, handled on click
            b = r;
        } else {
            auto* p = new TWndWidget<QPushButton>(pWnd, text, pParent);
            p->setAutoDefault(false);
            p->setDefault(kind == BS_DEFPUSHBUTTON);
            b = p;
        }
        QObject::connect(b, &QAbstractButton::clicked, b, [notify, self, kind, b] {
            if (!IsWindow(self))
                return;
            if (kind == BS_AUTORADIOBUTTON) {
                // Auto radio buttons uncheck the others of their group.
                WindowInfo* me = LookupWindow(self);
                WindowInfo* parent = me ? LookupWindow(me->hWndParent) : nullptr;
                if (parent) {
                    auto& sib = parent->children;
                    auto it = std::find(sib.begin(), sib.end(), self);
                    auto first = it;
                    while (first != sib.begin() && !(LookupWindow(*first)->style & WS_GROUP))
                        --first;
                    for (auto j = first; j != sib.end(); ++j) {
                        if (j != first && (LookupWindow(*j)->style & WS_GROUP))
                            break;
                        if (*j != self)
                            ::SendMessage(*j, BM_SETCHECK, 0, 0);
                    }
                    ::SendMessage(self, BM_SETCHECK, 1, 0);
                }
            } else if (kind == BS_RADIOBUTTON || kind == BS_CHECKBOX || kind == BS_3STATE) {
                // Plain check boxes and radio buttons change only when their owner says so.
                b->setChecked(!b->isChecked());
            }
            notify(BN_CLICKED);
        });
        return b;
    }
    if (IsClass(cs, "EDIT")) {
        QWidget* w;
        if (style & ES_MULTILINE) {
            auto* e = new TEditWidget<QPlainTextEdit>(self, pWnd, pParent);
            e->setPlainText(FromCrLf(cs.lpszName));
            e->setReadOnly(style & ES_READONLY);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [notify] { notify(EN_CHANGE); });
            w = e;
        } else {
            auto* e = new TEditWidget<QLineEdit>(self, pWnd, text, pParent);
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
            w = e;
        }
        return w;
    }
    if (IsClass(cs, "STATIC")) {
        auto* l = new TWndWidget<QLabel>(pWnd, pParent);
        l->setTextFormat(Qt::PlainText);
        // "&" marks a mnemonic ("&&" is one "&"), which a label shows only
        // with a buddy: itself until a dialog gives it the next control.
        if (!(style & SS_NOPREFIX))
            l->setBuddy(l);
        l->setText(text);
        DWORD a = style & 0xF;
        l->setAlignment((a == SS_CENTER ? Qt::AlignHCenter : a == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    }
    if (IsClass(cs, "LISTBOX")) {
        auto* l = new TWndWidget<QListWidget>(pWnd, pParent);
        l->setSortingEnabled(false);
        QObject::connect(l, &QListWidget::currentRowChanged, l, [notify] { notify(LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [notify] { notify(LBN_DBLCLK); });
        return l;
    }
    if (IsClass(cs, "COMBOBOX")) {
        auto* c = new TWndWidget<QComboBox>(pWnd, pParent);
        c->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
        c->setInsertPolicy(QComboBox::NoInsert);
        // The height a template gives a drop-down combo box includes its
        // dropped list; the box itself is one line high.
        if ((style & 0x3) != CBS_SIMPLE)
            c->setMaximumHeight(c->sizeHint().height());
        QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [notify] { notify(CBN_SELCHANGE); });
        if (c->isEditable())
            QObject::connect(c, &QComboBox::editTextChanged, c, [notify] { notify(CBN_EDITCHANGE); });
        return c;
    }
    if (IsClass(cs, "msctls_trackbar32")) {
        auto* s = new CSliderWidget(self, pWnd, (style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, pParent);
        s->setRange(0, 100);
        s->setInvertedAppearance(style & TBS_VERT);  // a trackbar's minimum is at its top
        return s;
    }
    if (IsClass(cs, "msctls_progress32")) {
        auto* p = new TWndWidget<QProgressBar>(pWnd, pParent);
        p->setRange(0, 100);
        p->setTextVisible(false);
        return p;
    }
    return nullptr;
}

BOOL HandleControlMessage(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    QWidget* w = pWnd->GetWidget();
    if (!w || !w->property("velnaroWnd").isValid())
        return FALSE;
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* multi = qobject_cast<QPlainTextEdit*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    auto* list = qobject_cast<QListWidget*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    auto* slider = qobject_cast<QSlider*>(w);
    auto* progress = qobject_cast<QProgressBar*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    auto* group = qobject_cast<QGroupBox*>(w);
    if (!(line || multi || button || list || combo || slider || progress || label || group))
        return FALSE;
    *r = 0;
    // Text messages: the window table keeps the text; edits keep their own.
    if (message == WM_SETTEXT) {
        const char* s = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (WindowInfo* info = LookupWindow(pWnd->m_hWnd))
            info->title = s;
        if (multi)
            multi->setPlainText(FromCrLf(s));
        else
            SetText(w, ToQString(s));
        *r = TRUE;
        return TRUE;
    }
    if ((message == WM_GETTEXT || message == WM_GETTEXTLENGTH) && (line || multi || (combo && combo->isEditable()))) {
        CString t = multi ? ToCrLf(multi->toPlainText()) : FromQString(line ? line->text() : combo->currentText());
        if (message == WM_GETTEXTLENGTH) {
            *r = t.GetLength();
        } else if (lParam && wParam > 0) {
            int n = std::min(t.GetLength(), int(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), size_t(n));
            reinterpret_cast<char*>(lParam)[n] = 0;
            *r = n;
        }
        return TRUE;
    }
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        if (combo) {
            CString t = FromQString(combo->currentText());
            if (message == WM_GETTEXTLENGTH)
                *r = t.GetLength();
            else if (lParam && wParam > 0) {
                int n = std::min(t.GetLength(), int(wParam) - 1);
                std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), size_t(n));
                reinterpret_cast<char*>(lParam)[n] = 0;
                *r = n;
            }
            return TRUE;
        }
        return FALSE; // the window table's text
    }
    if (button) {
        switch (message) {
        case BM_GETCHECK:
            if (auto* c = qobject_cast<QCheckBox*>(button); c && c->isTristate())
                *r = c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : c->isChecked();
            else
                *r = button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            return TRUE;
        case BM_SETCHECK:
            if (auto* c = qobject_cast<QCheckBox*>(button); c && wParam == BST_INDETERMINATE) {
                c->setTristate(true);
                c->setCheckState(Qt::PartiallyChecked);
            } else {
                button->setCheckable(true);
                button->setChecked(wParam != 0);
            }
            return TRUE;
        case BM_CLICK:
            button->click();
            return TRUE;
        }
        return FALSE;
    }
    if (line || multi) {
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
    auto items = [&]() {
        QStringList l;
        if (list)
            for (int i = 0; i < list->count(); ++i)
                l << list->item(i)->text();
        else
            for (int i = 0; i < combo->count(); ++i)
                l << combo->itemText(i);
        return l;
    };
    if (list || combo) {
        const bool isList = list != nullptr;
        int count = isList ? list->count() : combo->count();
        auto textArg = [&] { return ToQString(reinterpret_cast<const char*>(lParam)); };
        auto sorted = [&] { return (pWnd->GetStyle() & (isList ? LBS_SORT : CBS_SORT)) != 0; };
        UINT m = message;
        if (!isList) {
            // The combo-box messages mapped onto the list-box ones.
            switch (message) {
            case CB_ADDSTRING: m = LB_ADDSTRING; break;
            case CB_INSERTSTRING: m = LB_INSERTSTRING; break;
            case CB_DELETESTRING: m = LB_DELETESTRING; break;
            case CB_RESETCONTENT: m = LB_RESETCONTENT; break;
            case CB_SETCURSEL: m = LB_SETCURSEL; break;
            case CB_GETCURSEL: m = LB_GETCURSEL; break;
            case CB_GETLBTEXT: m = LB_GETTEXT; break;
            case CB_GETLBTEXTLEN: m = LB_GETTEXTLEN; break;
            case CB_GETCOUNT: m = LB_GETCOUNT; break;
            case CB_SELECTSTRING: m = LB_SELECTSTRING; break;
            case CB_FINDSTRING: m = LB_FINDSTRING; break;
            case CB_FINDSTRINGEXACT: m = LB_FINDSTRINGEXACT; break;
            case CB_GETITEMDATA: m = LB_GETITEMDATA; break;
            case CB_SETITEMDATA: m = LB_SETITEMDATA; break;
            case CB_LIMITTEXT:
                if (combo->lineEdit())
                    combo->lineEdit()->setMaxLength(wParam ? int(wParam) : 32767);
                *r = TRUE;
                return TRUE;
            default: return FALSE;
            }
        }
        auto insertAt = [&](int at, const QString& t) {
            if (at < 0 || at > count)
                at = count;
            if (isList)
                list->insertItem(at, t);
            else {
                QSignalBlocker block(combo);
                combo->insertItem(at, t);
                if (combo->count() == 1 && !combo->isEditable())
                    combo->setCurrentIndex(-1);
            }
            return at;
        };
        auto setCur = [&](int i) {
            if (isList) {
                QSignalBlocker block(list);
                list->setCurrentRow(i);
            } else {
                QSignalBlocker block(combo);
                combo->setCurrentIndex(i);
                if (i < 0 && combo->isEditable())
                    combo->setEditText(QString());
            }
        };
        switch (m) {
        case LB_ADDSTRING: {
            QString t = textArg();
            int at = count;
            if (sorted()) {
                QStringList l = items();
                at = 0;
                while (at < count && l[at].compare(t, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            *r = insertAt(at, t);
            return TRUE;
        }
        case LB_INSERTSTRING:
            *r = insertAt(int(intptr_t(wParam)), textArg());
            return TRUE;
        case LB_DELETESTRING:
            if (int(wParam) >= count) {
                *r = -1;
                return TRUE;
            }
            if (isList)
                delete list->takeItem(int(wParam));
            else {
                QSignalBlocker block(combo);
                combo->removeItem(int(wParam));
            }
            *r = count - 1;
            return TRUE;
        case LB_RESETCONTENT:
            if (isList)
                list->clear();
            else {
                QSignalBlocker block(combo);
                combo->clear();
            }
            return TRUE;
        case LB_SETCURSEL: {
            int i = int(intptr_t(wParam));
            if (i >= count)
                i = -1;
            setCur(i);
            *r = i < 0 ? -1 : i;
            return TRUE;
        }
        case LB_GETCURSEL:
            *r = ItemIndex(isList ? list->currentRow() : combo->currentIndex());
            return TRUE;
        case LB_GETTEXT:
        case LB_GETTEXTLEN: {
            int i = int(wParam);
            if (i < 0 || i >= count) {
                *r = -1;
                return TRUE;
            }
            CString t = FromQString(isList ? list->item(i)->text() : combo->itemText(i));
            if (m == LB_GETTEXT && lParam)
                std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), size_t(t.GetLength()) + 1);
            *r = t.GetLength();
            return TRUE;
        }
        case LB_GETCOUNT:
            *r = count;
            return TRUE;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            int i = FindPrefix(items(), int(intptr_t(wParam)), textArg(), m == LB_FINDSTRINGEXACT);
            if (m == LB_SELECTSTRING && i >= 0)
                setCur(i);
            *r = ItemIndex(i);
            return TRUE;
        }
        case LB_GETITEMDATA: {
            int i = int(wParam);
            QVariant v = i >= 0 && i < count ? (isList ? list->item(i)->data(Qt::UserRole) : combo->itemData(i)) : QVariant();
            *r = i >= 0 && i < count ? LRESULT(v.toLongLong()) : -1;
            return TRUE;
        }
        case LB_SETITEMDATA: {
            int i = int(wParam);
            if (i < 0 || i >= count) {
                *r = -1;
                return TRUE;
            }
            if (isList)
                list->item(i)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(lParam));
            else
                combo->setItemData(i, QVariant::fromValue<qlonglong>(lParam));
            return TRUE;
        }
        }
        return FALSE;
    }
    if (slider) {
        switch (message) {
        // While the user's move is reported the slider's value is not yet
        // set; the position already is.
        case TBM_GETPOS: *r = slider->sliderPosition(); return TRUE;
        case TBM_SETPOS: slider->setValue(int(lParam)); return TRUE;
        case TBM_SETRANGE: slider->setRange(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
        case TBM_SETRANGEMIN: slider->setMinimum(int(lParam)); return TRUE;
        case TBM_SETRANGEMAX: slider->setMaximum(int(lParam)); return TRUE;
        case TBM_GETRANGEMIN: *r = slider->minimum(); return TRUE;
        case TBM_GETRANGEMAX: *r = slider->maximum(); return TRUE;
        }
        return FALSE;
    }
    if (progress) {
        switch (message) {
        case PBM_SETRANGE: progress->setRange(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
        case PBM_SETPOS: *r = progress->value(); progress->setValue(int(wParam)); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

namespace {
BOOL MakeControl(CWnd* w, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return w->CreateEx(0, cls, text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id);
}
}

BOOL CButton::Create(LPCTSTR t, DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "BUTTON", t, s, r, p, id); }
BOOL CEdit::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "EDIT", "", s, r, p, id); }
BOOL CStatic::Create(LPCTSTR t, DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "STATIC", t, s, r, p, id); }
BOOL CListBox::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "LISTBOX", "", s, r, p, id); }
BOOL CComboBox::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "COMBOBOX", "", s, r, p, id); }
BOOL CSliderCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "msctls_trackbar32", "", s, r, p, id); }
BOOL CProgressCtrl::Create(DWORD s, const RECT& r, CWnd* p, UINT id) { return MakeControl(this, "msctls_progress32", "", s, r, p, id); }

void CStatic::SetBitmap(CBitmap* pBitmap)
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label)
        return;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (pBitmap && pBitmap->GetPixmap())
        label->setPixmap(*pBitmap->GetPixmap());
    else if (pBitmap && pBitmap->GetImage())
        label->setPixmap(QPixmap::fromImage(*pBitmap->GetImage()));
    else
        label->clear();
}

void CEdit::SetSel(int a, int b, BOOL) { SendMessage(EM_SETSEL, WPARAM(intptr_t(a)), LPARAM(b)); }

void CEdit::GetSel(int& a, int& b) const
{
    DWORD s = 0, e = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    a = int(s);
    b = int(e);
}

void CEdit::ReplaceSel(LPCTSTR t, BOOL) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(t)); }

void CListBox::GetText(int i, CString& r) const
{
    int n = GetTextLen(i);
    if (n < 0) {
        r.Empty();
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    const_cast<CListBox*>(this)->SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
    r = CString(buf.c_str(), n);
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
