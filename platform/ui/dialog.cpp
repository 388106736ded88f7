/*
 * Runs dialogs, their data exchange and property sheets on Qt widgets. CreateFromTemplate makes
 * the window, then the template's controls, then sends WM_INITDIALOG, whose default handler fills
 * the controls through DoDataExchange. DoModal waits in RunModalWindow until EndDialog has set the
 * result and the ended flag or the window is gone, and destroys the window afterwards. The DDX and
 * DDV functions report bad input by throwing from CDataExchange::Fail, which UpdateData turns into
 * FALSE. A property sheet stacks child dialogs as its pages, makes them when first shown and lets
 * the page being left refuse.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/placement_p.h"

#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/base/exceptions.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/base/stringtable.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wndwidget_p.h"
#include "platform/ui/lineedit_p.h"
#include "platform/ui/textedit_p.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <map>
#include <string>
#include <cfloat>
#include <cmath>

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMsg)
    ON_WM_CLOSE()
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

namespace {
// A control made from a template item belongs to its dialog window. It is an
// object of the control's own class, so callers may cast what GetDlgItem gives.
template <class TBase> class TTemplateControl : public TBase {
protected:
    // The object goes with its window, so it must come from new, and a pointer got from GetDlgItem
    // is dead once the dialog is destroyed.
    void PostNcDestroy() override { delete this; }
};

CWnd* NewTemplateControl(DlgCtl kind)
{
    switch (kind) {
    case DlgCtl::PushButton:
    case DlgCtl::DefPushButton:
    case DlgCtl::CheckBox:
    case DlgCtl::AutoCheckBox:
    case DlgCtl::RadioButton:
    case DlgCtl::AutoRadioButton:
    case DlgCtl::GroupBox: return new TTemplateControl<CButton>;
    case DlgCtl::Static:
    case DlgCtl::Icon: return new TTemplateControl<CStatic>;
    case DlgCtl::Edit:
    case DlgCtl::MultiLineEdit: return new TTemplateControl<CEdit>;
    case DlgCtl::ListBox: return new TTemplateControl<CListBox>;
    case DlgCtl::ComboBox:
    case DlgCtl::DropDownList: return new TTemplateControl<CComboBox>;
    case DlgCtl::Trackbar: return new TTemplateControl<CSliderCtrl>;
    case DlgCtl::Progress: return new TTemplateControl<CProgressCtrl>;
    case DlgCtl::UpDown: return new TTemplateControl<CSpinButtonCtrl>;
    case DlgCtl::Custom: break;
    }
    // A custom item comes here only when no factory is registered for its class name, as
    // CreateControls looks for one first.
    return new TTemplateControl<CWnd>;
}

// The window class and styles a kind brings along. The item's own styles are added to these, so a
// template can add a style but cannot take one of these away.
struct KindInfo {
    const char* cls;
    DWORD style;
};

KindInfo KindOf(DlgCtl kind)
{
    switch (kind) {
    case DlgCtl::PushButton: return {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP};
    case DlgCtl::DefPushButton: return {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP};
    case DlgCtl::CheckBox: return {"BUTTON", BS_CHECKBOX | WS_TABSTOP};
    case DlgCtl::AutoCheckBox: return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP};
    // Unlike push buttons and check boxes, a radio button brings no WS_TABSTOP: Tab stops at it
    // only when its item adds the style.
    case DlgCtl::RadioButton: return {"BUTTON", BS_RADIOBUTTON};
    case DlgCtl::AutoRadioButton: return {"BUTTON", BS_AUTORADIOBUTTON};
    case DlgCtl::GroupBox: return {"BUTTON", BS_GROUPBOX};
    case DlgCtl::Static: return {"STATIC", SS_LEFT};
    case DlgCtl::Edit: return {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER};
    case DlgCtl::MultiLineEdit: return {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP | WS_BORDER};
    case DlgCtl::ListBox: return {"LISTBOX", LBS_NOTIFY | WS_TABSTOP | WS_BORDER};
    case DlgCtl::ComboBox: return {"COMBOBOX", CBS_DROPDOWN | WS_TABSTOP};
    case DlgCtl::DropDownList: return {"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP};
    case DlgCtl::Trackbar: return {"msctls_trackbar32", WS_TABSTOP};
    case DlgCtl::Progress: return {"msctls_progress32", 0};
    case DlgCtl::UpDown: return {"msctls_updown32", 0};
    case DlgCtl::Icon: return {"STATIC", SS_ICON};
    case DlgCtl::Custom: return {"STATIC", 0};
    }
    return {"STATIC", 0};
}

std::map<std::string, CONTROLFACTORY>& ControlClasses()
{
    // Made on first use, so classes can be registered while other files' static objects are still
    // being set up.
    static std::map<std::string, CONTROLFACTORY> classes;
    return classes;
}

void CreateControls(CWnd* pDlg, const DLGDEF* def)
{
    if (!def)
        return;
    std::vector<QLabel*> labels;  // waiting for the control their mnemonic moves to
    CWnd* pPrevious = nullptr;
    for (const DLGITEMDEF& item : def->items) {
        KindInfo k = KindOf(item.kind);
        CWnd* ctl = nullptr;
        const char* text = item.pszText;
        // For a custom item the text is the name of a registered class. When a factory is found
        // the name becomes the window class and the control starts with an empty text; otherwise
        // the item becomes a plain static window that keeps the name as its text.
        if (item.kind == DlgCtl::Custom && item.pszText)
            if (CONTROLFACTORY pfnNew = GetControlClass(item.pszText)) {
                // Nothing here deletes the new object, so a factory must make one that frees
                // itself with its window, as the template controls do.
                ctl = pfnNew();
                k.cls = item.pszText;
                text = "";
            }
        if (!ctl)
            ctl = NewTemplateControl(item.kind);
        // A radio button after a non-radio control starts a group.
        ctl->CreateEx(0, k.cls, text, WS_CHILD | WS_VISIBLE | k.style | item.dwStyle, DluToPixelsX(item.x),
                      DluToPixelsY(item.y), DluToPixelsX(item.cx), DluToPixelsY(item.cy), pDlg->m_hWnd, item.nID);
        // An up-down control's automatic buddy is the control made before it.
        if (item.kind == DlgCtl::UpDown && (item.dwStyle & UDS_AUTOBUDDY) && pPrevious)
            ctl->SendMessage(UDM_SETBUDDY, WPARAM(pPrevious->m_hWnd));
        pPrevious = ctl;
        // A label's mnemonic moves the focus to the next control that takes it.
        QWidget* w = GetWidget(ctl);
        // Labels wait until a control with WS_TABSTOP comes, and several may wait for the same
        // one. In the order label, group box, edit box, the group box has no tab stop and is
        // passed over, and the edit box becomes the label's buddy. A label with no such control
        // after it keeps the buddy it had.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            labels.push_back(label);
        } else if (w && ((k.style | item.dwStyle) & WS_TABSTOP)) {
            for (QLabel* l : labels)
                l->setBuddy(w);
            labels.clear();
        }
    }
}

}  // namespace

BOOL RegisterControlClass(LPCTSTR lpszClassName, CONTROLFACTORY pfnNew)
{
    if (!lpszClassName || !*lpszClassName || !pfnNew)
        return FALSE;
    // The first registration of a name stays; a second one changes nothing and returns FALSE.
    return ControlClasses().emplace(lpszClassName, pfnNew).second;
}

CONTROLFACTORY GetControlClass(LPCTSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    auto it = ControlClasses().find(lpszClassName);
    return it == ControlClasses().end() ? nullptr : it->second;
}

namespace {
// "%1" and "%2" of a class-library prompt.
CString FormatPrompt(UINT nID, const CString& a, const CString& b = CString())
{
    CString s;
    LookupString(nID, s);
    // The first place of each mark is filled: "%1 to %2" with 1 and 10 becomes "1 to 10". A prompt
    // without a mark stays as it is.
    for (auto [key, val] : {std::pair<const char*, const CString*>{"%1", &a}, {"%2", &b}}) {
        int at = s.Find(key);
        if (at >= 0)
            s = s.Left(at) + *val + s.Mid(at + 2);
    }
    return s;
}

// The first control in the order the controls were made that Tab stops
// at, visible and enabled, takes the focus; an edit box among them has its
// text selected, as Tab selects it, so typing replaces what was there.
void FocusFirstTabStop(CWnd* pDlg)
{
    WindowInfo* info = LookupWindow(pDlg->m_hWnd);
    if (!info)
        return;
    for (HWND h : info->children) {
        CWnd* ctl = CWnd::FromHandlePermanent(h);
        QWidget* w = ctl ? GetWidget(ctl) : nullptr;
        // isHidden is asked, not isVisible: the dialog is not on screen yet, and until then
        // isVisible is false for its controls.
        if (!w || !(ctl->GetStyle() & WS_TABSTOP) || w->isHidden() || !w->isEnabled())
            continue;
        w->setFocus(Qt::TabFocusReason);
        if (dynamic_cast<CLineEditWidget*>(w) || dynamic_cast<CTextEditWidget*>(w))
            ::SendMessage(h, EM_SETSEL, 0, -1);
        return;
    }
}

class CDialogWidget : public TWndWidget<QDialog> {
public:
    using TWndWidget<QDialog>::TWndWidget;

protected:
    bool event(QEvent* e) override
    {
        // Enter and Escape become the default button and Cancel, as in a dialog box.
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            CWnd* dlg = WndFromWidget(this);
            // Enter on a focused push button is left to Qt, so that this button is pressed and not
            // the default one.
            if (dlg && (ke->key() == Qt::Key_Escape || ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                                                        !qobject_cast<QPushButton*>(focusWidget())))) {
                UINT id = ke->key() == Qt::Key_Escape ? UINT(IDCANCEL) : UINT(IDOK);
                // Enter sends the id of the button marked as default, whatever that id is, and
                // IDOK when there is none. The command is posted, so the dialog may end in its
                // handler without this key event still being under way inside it.
                if (id == IDOK)
                    for (QPushButton* b : findChildren<QPushButton*>())
                        if (b->isDefault())
                            if (CWnd* w = WndFromWidget(b))
                                id = w->GetDlgCtrlID();
                ::PostMessage(dlg->m_hWnd, WM_COMMAND, id, 0);
                return true;
            }
        }
        return TWndWidget<QDialog>::event(e);
    }
};
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{}

CDialog::~CDialog()
{
    // By now the derived class's part is gone, so messages sent while the window is destroyed
    // reach CDialog's functions and not the overrides. A class that needs them must destroy its
    // window earlier.
    if (m_hWnd)
        DestroyWindow();
}

HWIDGET CDialog::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    QWidget* pParent = QtWidget(hParent);
    if (cs.style & WS_CHILD)
        return WidgetHandle(new CPlainWidget(this, pParent));  // a page or form: a plain child
    auto* d = new CDialogWidget(this, pParent);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    return WidgetHandle(d);
}

BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd, DWORD dwStyle)
{
    const DLGDEF* def = FindDialogResource(m_nIDTemplate);
    // Without a template the dialog still opens, 300 by 200 pixels with no caption and no
    // controls.
    int w = def ? DluToPixelsX(def->cx) : 300, h = def ? DluToPixelsY(def->cy) : 200;
    if (!CreateEx(0, "#32770", def ? def->pszCaption : "", dwStyle | (def ? def->dwStyle : 0), 0, 0, w, h,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, (dwStyle & WS_CHILD) ? m_nIDTemplate : 0))
        return FALSE;
    if (GetWidget(this)) {
        GetWidget(this)->setProperty("velnaroPaint", false);
        if (dwStyle & WS_CHILD) {
            // A page or form paints nothing itself: it shows the dialog
            // background behind its controls.
            GetWidget(this)->setAttribute(Qt::WA_OpaquePaintEvent, false);
            GetWidget(this)->setAutoFillBackground(true);
            // A page may grow with the sheet around it but never gets smaller than its template; a
            // dialog of its own keeps the template's size exactly.
            GetWidget(this)->setMinimumSize(w, h);
        } else
            GetWidget(this)->setFixedSize(w, h);
    }
    // The controls must exist before WM_INITDIALOG, because its handler exchanges data with them.
    CreateControls(this, def);
    // A dialog that leaves the focus to the dialog manager gets it on its
    // first control, as by Tab.
    if (SendMessage(WM_INITDIALOG, 0, 0) && !(dwStyle & WS_CHILD))
        FocusFirstTabStop(this);
    return TRUE;
}

// Where Windows puts a dialog: centred on its owner when the template asks
// for it or when it runs modal (the class library centres those); else at
// the template's position, the owner's client origin.
static void PlaceDialog(CWnd* pDlg, CWnd* pOwner, bool bCentre)
{
    QWidget* w = GetWidget(pDlg);
    // A child page has no place of its own on the screen.
    if (!w || !w->isWindow())
        return;
    if (!w->testAttribute(Qt::WA_Resized))
        w->adjustSize();  // the size it would take when shown
    // A dialog that placed itself while it initialised stays there, as far
    // as the screen allows.
    if (w->property("velnaroPlaced").toBool()) {
        KeepOnScreen(w);
        return;
    }
    if (bCentre || (pDlg->GetStyle() & DS_CENTER)) {
        pDlg->CenterWindow(pOwner);
    } else if (pOwner && GetWidget(pOwner)) {
        // The owner's client corner (0, 0) in screen coordinates becomes the dialog's top left
        // corner.
        POINT origin{0, 0};
        pOwner->ClientToScreen(&origin);
        w->move(origin.x, origin.y);
    }
    KeepOnScreen(w);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(pParentWnd, WS_POPUP | WS_CAPTION | WS_SYSMENU))
        return FALSE;
    // Placed before it is shown, so that the window does not jump. Create then returns at once and
    // the dialog lives on without a loop.
    PlaceDialog(this, pParentWnd, false);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Runs a modal dialog or sheet that is up: the responder's script at once,
// or, with an answer delay, from a timer inside the dialog's own loop; else
// the user answers. The loop belongs to the owner's top-level window.
template <class End>
static void RunModalWindow(CWnd* pDlg, CWnd* pOwner, const BOOL& bEnded, const ModalQuestion& q, End end)
{
    // bEnded refers to the dialog object's own flag, so an EndDialog from a handler is seen by the
    // checks below. The object must therefore outlive this call, while its window need not: hence
    // the handle.
    const HWND h = pDlg->m_hWnd;
    CModalResponder* r = CModalResponder::Current();
    CModalResponder::DialogScript script;
    if (r) {
        // The responder is asked for its script even when the dialog has already ended while it
        // initialised; the script is then not run.
        script = r->TakeDialogScript(q);
        if (r->AnswerDelay() <= 0) {
            if (!bEnded) {
                int result = script(pDlg);
                // The script may press a button that ends the dialog, or destroy the window. Its
                // return value becomes the result only when neither has happened.
                if (!bEnded && IsWindow(h))
                    end(result);
            }
            return;
        }
    }
    if (bEnded)
        return;
    if (GetWidget(pDlg)) {
        GetWidget(pDlg)->setWindowModality(Qt::ApplicationModal);
        GetWidget(pDlg)->show();
        // The widget is the timer's context, so the timer dies with the widget. The dialog may
        // also have ended during the delay, which the first check in the lambda catches.
        if (script)
            QTimer::singleShot(r->AnswerDelay(), GetWidget(pDlg), [pDlg, h, &bEnded, script, end] {
                if (!IsWindow(h) || bEnded)
                    return;
                int result = script(pDlg);
                if (IsWindow(h) && !bEnded)
                    end(result);
            });
    }
    CWnd* pTop = pOwner ? pOwner->GetTopLevelParent() : nullptr;
    // Ended from outside (its window closes) as by the user's Escape: the
    // dialog's own Cancel runs, and may ask and keep it.
    RunModalLoop([h, &bEnded] { return IsWindow(h) && !bEnded; }, pTop ? pTop->m_hWnd : nullptr, FALSE,
                 [h] { ::SendMessage(h, WM_COMMAND, IDCANCEL, 0); });
}

INT_PTR CDialog::DoModal()
{
    // Both are reset so that one object can run several times. The result stays -1 when the window
    // goes away without EndDialog.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // With no parent given, the main window is the owner.
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateFromTemplate(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME))
        return -1;
    // OnInitDialog may already have ended the dialog; then there is nothing to place, and
    // RunModalWindow returns without showing it.
    if (!m_bEnded && IsWindow(m_hWnd))
        PlaceDialog(this, parent, true);
    HWND h = m_hWnd;
    ModalQuestion q;
    q.kind = ModalQuestion::Dialog;
    // The caption and the template id tell a responder which dialog is asking.
    q.text = ToQString(GetWindowTextPtr()).toStdString();
    q.id = m_nIDTemplate;
    RunModalWindow(this, parent, m_bEnded, q, [this](int result) { EndDialog(result); });
    int result = m_nModalResult;
    // A handler or script may have destroyed the window already, so the handle taken before the
    // loop is checked first.
    if (IsWindow(h))
        DestroyWindow();
    return result;
}

LRESULT CDialog::OnInitDialogMsg(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands and their update requests that the dialog does not take go on to the application;
    // control notifications and ids from 0xF000 up stop here.
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID >= 0xF000)
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

// A window that exchanges no data needs no override: UpdateData then succeeds without doing
// anything.
void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // FALSE copies the members to the controls, TRUE reads the controls back. Values are stored
    // one by one, so after a failure the members exchanged before the faulty control already hold
    // their new values.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;  // the exchange put the focus on the control at fault
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnOKCommand() { OnOK(); }
void CDialog::OnCancelCommand() { OnCancel(); }

void CDialog::OnClose() { OnCancel(); }

void CDialog::EndDialog(int nResult)
{
    // The window is only hidden here. DoModal destroys it after its loop; a dialog opened with
    // Create stays as a hidden window until something destroys it. A child page is not even
    // hidden.
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (GetWidget(this) && !(GetStyle() & WS_CHILD))
        GetWidget(this)->hide();
}

void CreateDialogControls(CWnd* pParent, const DLGDEF* def) { CreateControls(pParent, def); }

// Data exchange.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* ctl = m_pDlgWnd->GetDlgItem(nIDC);
    // Remembered for what follows in DoDataExchange: Fail puts the focus on this control and
    // DDV_MaxChars sets its limit. A DDV call must therefore come right after the DDX call of the
    // same control.
    m_hWndLastControl = ctl ? ctl->m_hWnd : nullptr;
    m_bEditLastControl = FALSE;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears it. It makes Fail select the text, so that typing
    // replaces the bad input.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        if (CWnd* ctl = CWnd::FromHandlePermanent(m_hWndLastControl)) {
            ctl->SetFocus();
            if (m_bEditLastControl)
                ctl->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    // Thrown in both directions, so code after Fail does not run and the value being exchanged
    // stays as it was.
    AfxThrowUserException();
}

namespace {
CString ControlText(CDataExchange*, HWND h)
{
    CString s;
    if (CWnd* w = CWnd::FromHandlePermanent(h))
        w->GetWindowText(s);
    return s;
}

void SetControlText(HWND h, const CString& s)
{
    if (CWnd* w = CWnd::FromHandlePermanent(h))
        w->SetWindowText(s);
}

template <class T>
void TextNumber(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi, UINT prompt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString s = ControlText(pDX, h);
        s.TrimLeft();
        s.TrimRight();
        const char* p = s;
        char* end = nullptr;
        // strtoll and strtoull report a number too large for them only through errno, which they
        // do not clear on success.
        errno = 0;
        long long v = isSigned ? std::strtoll(p, &end, 10) : (long long)std::strtoull(p, &end, 10);
        // The whole text must be one number within the bounds: an empty box, "12x" and, for a
        // BYTE, "300" all fail. The minus sign is tested for unsigned values because strtoull
        // accepts it and wraps the number round.
        if (!*p || !end || *end || errno || v < lo || v > hi || (!isSigned && s[0] == '-')) {
            AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = T(v);
    } else {
        CString s;
        if (isSigned)
            s.Format("%lld", (long long)value);
        else
            s.Format("%llu", (unsigned long long)value);
        SetControlText(h, s);
    }
}

template <class T> void TextReal(CDataExchange* pDX, int nIDC, T& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString s = ControlText(pDX, h);
        s.TrimLeft();
        s.TrimRight();
        const char* p = s;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // Besides text that is no number this rejects "inf" and "nan", which strtod accepts, and
        // numbers too large for a double, which it turns into infinity.
        if (!*p || !end || *end || !std::isfinite(v)) {
            AfxMessageBox(AFX_IDP_PARSE_REAL, MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = T(v);
    } else {
        CString s;
        // Only as many digits as the type surely holds: a float 0.1 is 0.100000001490116 as a
        // double, but with FLT_DIG (6) digits it shows as 0.1.
        s.Format("%.*g", sizeof(T) == sizeof(float) ? FLT_DIG : DBL_DIG, double(value));
        SetControlText(h, s);
    }
}

template <class T> void MinMax(CDataExchange* pDX, T value, T lo, T hi, UINT prompt, const char* fmt)
{
    // Both bounds are allowed values. Nothing is checked on the way to the controls, so a member
    // out of range is still shown.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString a, b;
    a.Format(fmt, lo);
    b.Format(fmt, hi);
    AfxMessageBox(FormatPrompt(prompt, a, b), MB_OK | MB_ICONEXCLAMATION, prompt);
    pDX->Fail();
}
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(pDX, h);
    else
        SetControlText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& v)
{
    TextNumber(pDX, nIDC, v, true, INT32_MIN, INT32_MAX, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& v)
{
    TextNumber(pDX, nIDC, v, false, 0, UINT32_MAX, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& v)
{
    TextNumber(pDX, nIDC, v, true, INT16_MIN, INT16_MAX, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& v) { TextNumber(pDX, nIDC, v, false, 0, 255, AFX_IDP_PARSE_BYTE); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& v) { TextReal(pDX, nIDC, v); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& v) { TextReal(pDX, nIDC, v); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = int(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX->PrepareCtrl(nIDC);
    WindowInfo* me = LookupWindow(first);
    WindowInfo* parent = me ? LookupWindow(me->hWndParent) : nullptr;
    // When the first button is not in the dialog, value stays as it was.
    if (!parent)
        return;
    auto& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), first);
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (auto j = it; j != sib.end(); ++j) {
        WindowInfo* wi = LookupWindow(*j);
        // The group runs from the first button, in the order the controls were made, to the next
        // one with WS_GROUP. The first usually has that style itself and is let through.
        if (!wi || (j != it && (wi->style & WS_GROUP)))
            break;
        // A control of another kind ends the group as well. With three buttons and the second
        // checked, value becomes 1; going the other way, 1 checks the second and clears the
        // others, and -1 clears all three.
        if (wi->className != "BUTTON" ||
            ((wi->style & BS_TYPEMASK) != BS_RADIOBUTTON && (wi->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON))
            break;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(*j, BM_GETCHECK, 0, 0))
                value = index;
        } else {
            ::SendMessage(*j, BM_SETCHECK, index == value, 0);
        }
        ++index;
    }
}

namespace {
// The selection of a list box or combo box, by index.
void ExchangeSelection(CDataExchange* pDX, int nIDC, int& index, UINT getMessage, UINT setMessage)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessage(h, getMessage, 0, 0));
    else
        ::SendMessage(h, setMessage, WPARAM(intptr_t(index)), 0);
}
}  // namespace

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeSelection(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // DoDataExchange runs at each UpdateData, but a control can be attached once only; later
    // rounds find the handle set and leave.
    if (rControl.m_hWnd)
        return;
    pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd))
        AfxThrowNotSupportedException();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // The length is checked when the text is read. On the way to the control the limit is set in
    // the edit box instead, so a longer text can hardly be typed at all.
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        CString n;
        n.Format("%d", nChars);
        AfxMessageBox(FormatPrompt(AFX_IDP_PARSE_STRING_SIZE, n), MB_OK | MB_ICONEXCLAMATION,
                      AFX_IDP_PARSE_STRING_SIZE);
        pDX->Fail();
    } else if (!pDX->m_bSaveAndValidate && pDX->m_hWndLastControl) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) { MinMax(pDX, v, lo, hi, AFX_IDP_PARSE_INT_RANGE, "%d"); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT v, UINT lo, UINT hi)
{
    MinMax(pDX, v, lo, hi, AFX_IDP_PARSE_INT_RANGE, "%u");
}

// Property pages.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    // A caption id wins over the caption of the template.
    if (nIDCaption)
        LookupString(nIDCaption, m_strCaption);
    else if (const DLGDEF* def = FindDialogResource(nIDTemplate))
        m_strCaption = def->pszCaption ? def->pszCaption : "";
}

BOOL CPropertyPage::OnSetActive()
{
    if (!m_hWnd)
        return FALSE;
    // Runs each time the page is shown, so the controls take the members' values again, including
    // those another page has changed.
    UpdateData(FALSE);
    return TRUE;
}

// Leaving a page stores its data; bad input returns FALSE and keeps the page in front.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Replaces the dialog's own OnOK and does not end anything: the data was stored in OnKillActive,
// and the sheet closes itself.
void CPropertyPage::OnOK() { m_bModified = FALSE; }
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// 0 lets the sheet go to the neighbouring page; GoTo explains the other answers.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Property sheets: a dialog with the pages stacked, tabs for a normal sheet,
// Back/Next/Finish for a wizard.
struct CPropertySheet::Parts {
    // These only point to widgets that belong to the sheet's Qt dialog. Depending on m_bWizard
    // some stay null: a normal sheet has tabs and OK, a wizard has Back, Next and Finish.
    QStackedWidget* stack = nullptr;
    QTabBar* tabs = nullptr;
    QPushButton* back = nullptr;
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_nStartPage(iSelectPage), m_strCaption(pszCaption), m_pParentWnd(pParentWnd)
{}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_nStartPage(iSelectPage), m_pParentWnd(pParentWnd)
{
    LookupString(nIDCaption, m_strCaption);
}

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
    delete m_parts;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    // The sheet keeps just the pointer and never deletes the page, so the page must live as long
    // as the sheet uses it.
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_parts && m_parts->tabs)
        m_parts->tabs->addTab(ToQString(pPage->m_strCaption));
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[size_t(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_nActive); }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[size_t(i)] == pPage)
            return i;
    return -1;
}

HWIDGET CPropertySheet::CreateWidget(HWIDGET hParent, const CREATESTRUCT&)
{
    QWidget* pParent = QtWidget(hParent);
    auto* d = new CDialogWidget(this, pParent);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Frees the record of an earlier run; the widgets it named are not deleted with it.
    delete m_parts;
    m_parts = new Parts;
    auto* layout = new QVBoxLayout(d);
    if (!m_bWizard) {
        m_parts->tabs = new QTabBar(d);
        layout->addWidget(m_parts->tabs);
    }
    m_parts->stack = new QStackedWidget(d);
    layout->addWidget(m_parts->stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const HWND self = m_hWnd;  // by handle: the object may be gone before the buttons
    auto add = [&](const char* text, int button) {
        auto* b = new QPushButton(QString::fromLatin1(text), d);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [self, button] {
            if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(self)))
                sheet->PressButton(button);
        });
        buttons->addWidget(b);
        return b;
    };
    if (m_bWizard) {
        m_parts->back = add("< &Back", PSBTN_BACK);
        m_parts->next = add("&Next >", PSBTN_NEXT);
        m_parts->finish = add("Finish", PSBTN_FINISH);
        m_parts->cancel = add("Cancel", PSBTN_CANCEL);
    } else {
        m_parts->ok = add("OK", PSBTN_OK);
        m_parts->cancel = add("Cancel", PSBTN_CANCEL);
    }
    layout->addLayout(buttons);
    return WidgetHandle(d);
}

BOOL CPropertySheet::Activate(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (!page)
        return FALSE;
    if (!page->m_hWnd) {
        // Pages are made when first shown.
        if (!page->CreateFromTemplate(this, WS_CHILD))
            return FALSE;
        if (QWidget* w = GetWidget(page))
            m_parts->stack->addWidget(w);
    }
    // Set only once the page's window exists: when it cannot be made, the old page stays the
    // active one.
    m_nActive = nPage;
    if (QWidget* w = GetWidget(page))
        m_parts->stack->setCurrentWidget(w);
    if (m_parts->tabs) {
        // Moving the tab in code would otherwise signal currentChanged and come back into
        // SetActivePage.
        QSignalBlocker block(m_parts->tabs);
        m_parts->tabs->setCurrentIndex(nPage);
    }
    page->OnSetActive();
    UpdateButtons();
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Before the sheet is up this only chooses the page DoModal starts with.
    if (!m_hWnd) {
        m_nStartPage = UINT(nPage);
        return TRUE;
    }
    // The page being left checks its data first and may refuse. A wizard's Back comes this way
    // too, so it also needs valid input.
    if (CPropertyPage* cur = GetActivePage(); cur && cur->m_hWnd && nPage != m_nActive && !cur->OnKillActive())
        return FALSE;
    return Activate(nPage);
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // The flags are kept even when there are no buttons yet; Activate applies them later.
    m_dwWizButtons = dwFlags;
    UpdateButtons();
}

void CPropertySheet::UpdateButtons()
{
    if (!m_parts || !m_bWizard)
        return;
    m_parts->back->setEnabled(m_dwWizButtons & PSWIZB_BACK);
    // Finish takes the place of Next. PSWIZB_DISABLEDFINISH shows it greyed, as only PSWIZB_FINISH
    // enables it.
    bool finish = m_dwWizButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    m_parts->next->setVisible(!finish);
    m_parts->next->setEnabled(m_dwWizButtons & PSWIZB_NEXT);
    m_parts->finish->setVisible(finish);
    m_parts->finish->setEnabled(m_dwWizButtons & PSWIZB_FINISH);
    if (!m_strFinishText.IsEmpty())
        m_parts->finish->setText(ToQString(m_strFinishText));
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT)
{
    m_strCaption = lpszText;
    if (m_hWnd)
        SetWindowText(lpszText);
}

// A page answer: 0 the neighbouring page, -1 stay, else a page's template id.
void CPropertySheet::GoTo(LRESULT target, int step)
{
    if (target == -1)
        return;
    // From page 1 with step +1 the answer 0 leads to page 2, while an answer of 130 leads to the
    // page made from template 130 wherever it stands. An unknown id gives -1, and a step past
    // either end leaves the range; both keep the current page.
    int to = m_nActive + step;
    if (target != 0) {
        to = -1;
        for (int i = 0; i < GetPageCount(); ++i)
            if (LRESULT(m_pages[size_t(i)]->m_nIDTemplate) == target)
                to = i;
    }
    if (to < 0 || to >= GetPageCount())
        return;
    SetActivePage(to);
}

void CPropertySheet::PressButton(int nButton)
{
    CPropertyPage* page = GetActivePage();
    switch (nButton) {
    case PSBTN_BACK:
        // The flag is checked as well as the button being greyed, because PressButton can be
        // called from code without a click.
        if (page && (m_dwWizButtons & PSWIZB_BACK))
            GoTo(page->OnWizardBack(), -1);
        break;
    case PSBTN_NEXT:
        if (page && (m_dwWizButtons & PSWIZB_NEXT))
            GoTo(page->OnWizardNext(), +1);
        break;
    case PSBTN_FINISH:
        // The page's data is stored before OnWizardFinish sees it, and either step may keep the
        // wizard open. The pages' OnOK is not called on this way out.
        if (page && (m_dwWizButtons & PSWIZB_FINISH) && page->OnKillActive() && page->OnWizardFinish())
            EndDialog(ID_WIZFINISH);
        break;
    case PSBTN_OK:
    case PSBTN_APPLYNOW:
        // Only the active page is checked here: the others passed OnKillActive when they were
        // left.
        if (page && !page->OnKillActive())
            break;
        // Pages never shown have no window and hear nothing, neither here nor on Cancel.
        for (CPropertyPage* p : m_pages)
            if (p->m_hWnd)
                p->OnOK();
        // Apply does the same work as OK but leaves the sheet open.
        if (nButton == PSBTN_OK)
            EndDialog(IDOK);
        break;
    case PSBTN_CANCEL:
        if (page && !page->OnQueryCancel())
            break;
        for (CPropertyPage* p : m_pages)
            if (p->m_hWnd)
                p->OnCancel();
        EndDialog(IDCANCEL);
        break;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Escape, and an end from outside, are the Cancel button: the pages
    // hear of it (they may ask), and the sheet may refuse it.
    if (LOWORD(wParam) == IDCANCEL) {
        PressButton(PSBTN_CANCEL);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The close box too, unless a question of the sheet is up.
    if (message == WM_CLOSE) {
        // Other decisions leave the sheet as it is. In each case 0 is returned without the default
        // handling, so the close box never destroys the window directly.
        if (DeferCloseUnderModal(m_hWnd, message, wParam, lParam) == CloseDecision::now)
            PressButton(PSBTN_CANCEL);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CPropertySheet::EndDialog(int nEndID)
{
    m_nResult = nEndID;
    m_bEnded = TRUE;
    if (GetWidget(this))
        GetWidget(this)->hide();
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

INT_PTR CPropertySheet::DoModal()
{
    m_bEnded = FALSE;
    // A window that goes away without EndDialog counts as cancelled.
    m_nResult = IDCANCEL;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateEx(0, "#32770", m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                  parent ? parent->m_hWnd : nullptr, 0))
        return -1;
    HWND h = m_hWnd;
    // The tabs are added before the signal is connected: Qt makes the first tab current and
    // signals it, which would activate page 0 ahead of the start page.
    if (m_parts && m_parts->tabs) {
        for (CPropertyPage* p : m_pages)
            m_parts->tabs->addTab(ToQString(p->m_strCaption));
        // By handle, as the buttons: the tab bar may outlive the sheet object.
        QObject::connect(m_parts->tabs, &QTabBar::currentChanged, m_parts->tabs, [h](int i) {
            auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(h));
            // The tab bar has already moved when the signal comes, so a refused change must put it
            // back. The blocker keeps that from asking the page a second time.
            if (sheet && !sheet->SetActivePage(i)) {
                QSignalBlocker block(sheet->m_parts->tabs);
                sheet->m_parts->tabs->setCurrentIndex(sheet->m_nActive);
            }
        });
    }
    // Called directly, not through WM_INITDIALOG, and before DoModal makes the start page.
    OnInitDialog();
    // A start page out of range, such as 5 in a sheet of three, becomes page 0.
    Activate(int(m_nStartPage < m_pages.size() ? m_nStartPage : 0));
    // Placed after the first page is in the stack, since the sheet is made without a size and
    // takes it from its contents.
    PlaceDialog(this, parent, true);
    ModalQuestion q;
    q.kind = ModalQuestion::Dialog;
    q.text = ToQString(m_strCaption).toStdString();
    RunModalWindow(this, parent, m_bEnded, q, [this](int result) { EndDialog(result); });
    int result = m_nResult;
    // The page objects stay with their owner; without their windows, a later DoModal makes them
    // afresh.
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->DestroyWindow();
    if (IsWindow(h))
        DestroyWindow();
    m_nActive = -1;
    return result;
}
