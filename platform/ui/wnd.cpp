/*
 * Implements the window object on top of Qt widgets. A window is an entry in the window table,
 * holding title, style, id and children, plus a widget that may be made later or not at all.
 * Messages enter at WindowProc, which records them on a stack, tries the message map through
 * OnWndMsg and falls back to DefWindowProc; Default() runs that fallback for the innermost
 * message. CreateEx registers the handle before it makes the widget and sends the creation
 * messages. DestroyWindow takes this down again and ends with PostNcDestroy, after which the
 * object may no longer exist.
 */
#include "platform/ui/wnd.h"

#include "platform/ui/caret.h"
#include "platform/draw/dc_p.h"

#include "platform/ui/app.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/controls_p.h"
#include "platform/draw/look.h"
#include "platform/ui/menu_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox_p.h"
#include "platform/ui/placement_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/wndextra.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wndwidget_p.h"

// Puts back the shape a WM_SETCURSOR handler changed (cursor.cpp).
void ResetWidgetCursor(QWidget* w);

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <set>
#include <string>

// Registers nothing: the name is built from the style alone, so style 3 gives "Afx:3", and the
// three handles are ignored. The set keeps each name once and its nodes do not move, so the
// returned pointer stays valid while the program runs.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HANDLE, HANDLE, HANDLE)
{
    static std::set<std::string> names;
    char buf[32];
    std::snprintf(buf, sizeof buf, "Afx:%x", nClassStyle);
    return names.insert(buf).first->c_str();
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {
// The messages being handled, innermost last, for Default(). Kept outside the
// window objects because a handler may delete its window.
std::vector<MSG>& CurrentMessages()
{
    static std::vector<MSG> stack;
    return stack;
}

// As an int this is the lowest possible value, so a coordinate or size must be compared with it
// before being used as a number.
constexpr int kUseDefault = int(0x80000000u);

// The QPointer turns null by itself when the widget is deleted, so ReleaseCapture and GetCapture
// do not touch a dead widget.
QPointer<QWidget> g_captureWidget;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // A window still alive here can no longer reach the derived handlers;
    // take it out of the table so nothing is delivered to this object again.
    if (m_hWnd)
        DestroyWindow();
    // DestroyWindow releases the widget on its normal path; this catches one that is left when
    // there was no handle or the table no longer knew it.
    if (GetWidget(this)) {
        ReleaseWidget(GetWidget(this));
        m_hWidget = nullptr;
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// A standard control is tried first, and a plain widget serves when CreateControlWidget gives
// none. Classes such as CScrollView override this to supply a widget of their own.
HWIDGET CWnd::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    QWidget* pParent = QtWidget(hParent);
    if (QWidget* control = CreateControlWidget(this, pParent, cs))
        return WidgetHandle(control);
    return WidgetHandle(new CPlainWidget(this, pParent));
}

// Moves an existing window from the object that holds it to this one; no window is created and no
// creation messages are sent. Fails if this object already has a window, if the handle has no
// object, or if the window is already this object's.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    WindowInfo* info = LookupWindow(hWnd);
    if (m_hWnd || !info || !info->pWnd || info->pWnd == this)
        return FALSE;
    CWnd* old = info->pWnd;
    // This object takes the window over; the object that made it lets go.
    m_hWnd = hWnd;
    m_hWidget = old->m_hWidget;
    m_pFont = old->m_pFont;
    info->pWnd = this;
    // Events find their window object through this property (see WndFromWidget), so it must follow
    // the change of owner.
    if (GetWidget(this))
        GetWidget(this)->setProperty("velnaroWnd", QVariant::fromValue<void*>(static_cast<void*>(this)));
    // The old object is emptied before PostNcDestroy: if it deletes itself there, its destructor
    // finds no handle or widget and leaves the window alone.
    old->m_hWnd = nullptr;
    old->m_hWidget = nullptr;
    old->PostNcDestroy();
    // A control class that paints itself takes the painting and the mouse
    // over from the standard control underneath.
    if (GetWidget(this) && FindMessageEntry(WM_PAINT, 0, 0))
        GetWidget(this)->setProperty("velnaroPaint", true);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* item = pParent ? pParent->GetDlgItem(int(nID)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Makes the window in fixed steps: PreCreateWindow, table entry, widget, WM_NCCREATE, WM_CREATE,
// then showing it. Returns TRUE only if the window still exists at the end; a refusal at either
// message destroys what was made so far.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // The fields follow the order of the Windows structure, with height before width and y before
    // x; swapping them would compile without complaint.
    CREATESTRUCT cs{lpParam,
                    nullptr,
                    reinterpret_cast<void*>(nIDorHMenu),
                    hWndParent,
                    nHeight,
                    nWidth,
                    y,
                    x,
                    LONG(dwStyle),
                    lpszWindowName,
                    lpszClassName,
                    dwExStyle};
    // PreCreateWindow may change any field, so everything below reads cs and not the parameters.
    if (!PreCreateWindow(cs))
        return FALSE;
    if (cs.hwndParent && !IsWindow(cs.hwndParent))
        return FALSE;
    HWND hWnd = RegisterWindowHandle(this, cs.hwndParent);
    WindowInfo* info = LookupWindow(hWnd);
    info->className = cs.lpszClass ? cs.lpszClass : "";
    info->title = cs.lpszName ? cs.lpszName : "";
    info->style = DWORD(cs.style);
    info->exStyle = cs.dwExStyle;
    info->id = reinterpret_cast<UINT_PTR>(cs.hMenu);
    // Handle and table entry are in place before the widget is made and before any message is
    // sent, so handlers can already use GetStyle, GetParent or create children.
    m_hWnd = hWnd;

    // Windows that can be seen get their widget now: children of a shown
    // window, and top-level windows with a caption or that are visible.
    // Hidden message-only windows (sockets) never get one.
    CWnd* pParent = WindowFromHandle(cs.hwndParent);
    DWORD style = DWORD(cs.style);
    bool child = (style & WS_CHILD) != 0;
    // A child whose parent has no widget gets none here either; EnsureWidgetHandle can make both
    // later.
    if ((child && pParent && GetWidget(pParent)) ||
        (!child && (style & (WS_VISIBLE | WS_CAPTION | WS_POPUP | WS_THICKFRAME)))) {
        m_hWidget = CreateWidget(child ? pParent->m_hWidget : nullptr, cs);
        if (GetWidget(this)) {
            GetWidget(this)->setProperty("velnaroWnd", QVariant::fromValue<void*>(static_cast<void*>(this)));
            if (child) {
                // A child has no default placement: default values become 0, and negative sizes
                // are raised to 0.
                GetWidget(this)->setGeometry(cs.x == kUseDefault ? 0 : cs.x, cs.y == kUseDefault ? 0 : cs.y,
                                             std::max(0, cs.cx == kUseDefault ? 0 : cs.cx),
                                             std::max(0, cs.cy == kUseDefault ? 0 : cs.cy));
            } else {
                // A tool window without a caption is a tip: no frame, no
                // focus, and with WS_EX_TRANSPARENT the clicks go through.
                const DWORD ex = cs.dwExStyle;
                // WS_CAPTION consists of two bits, one of which is WS_BORDER. Comparing with the
                // whole mask keeps a window that merely has a border from counting as captioned.
                if ((ex & WS_EX_TOOLWINDOW) && (style & WS_CAPTION) != WS_CAPTION)
                    GetWidget(this)->setWindowFlags(
                        Qt::ToolTip | ((ex & WS_EX_TRANSPARENT) ? Qt::WindowTransparentForInput : Qt::WindowFlags()));
                // A pop-up without a caption (a start-up picture) has no
                // frame either.
                else if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
                    GetWidget(this)->setWindowFlags(GetWidget(this)->windowFlags() | Qt::FramelessWindowHint);
                if (ex & WS_EX_NOACTIVATE)
                    GetWidget(this)->setAttribute(Qt::WA_ShowWithoutActivating);
                // Only a size with both sides positive is applied. A default width leads to the
                // cascaded frame size for captioned windows that are not pop-ups; in other cases
                // the widget keeps the size it has.
                if (cs.cx != kUseDefault && cs.cx > 0 && cs.cy > 0) {
                    GetWidget(this)->resize(cs.cx, cs.cy);
                } else if (cs.cx == kUseDefault && (style & WS_CAPTION) == WS_CAPTION && !(style & WS_POPUP)) {
                    // A frame with the default size: a usable one, cascaded.
                    const QRect rc = DefaultFrameGeometry(nullptr);
                    GetWidget(this)->resize(rc.size());
                    if (cs.x == kUseDefault)
                        GetWidget(this)->move(rc.topLeft());
                }
                if (cs.x != kUseDefault)
                    GetWidget(this)->move(cs.x, cs.y);
            }
            if (cs.lpszName)
                GetWidget(this)->setWindowTitle(ToQString(cs.lpszName));
            GetWidget(this)->setEnabled(!(style & WS_DISABLED));
            // A child with its own WM_PAINT handler is marked as painting itself, unless making
            // the widget has already decided the matter by setting the property.
            if (child && FindMessageEntry(WM_PAINT, 0, 0) && !GetWidget(this)->property("velnaroPaint").isValid())
                GetWidget(this)->setProperty("velnaroPaint", true);
        }
    }
    LPARAM lp = reinterpret_cast<LPARAM>(&cs);
    // WM_NCCREATE must answer nonzero, WM_CREATE anything but -1. m_hWnd is tested each time
    // because a handler may have destroyed the window already.
    if (!WindowProc(WM_NCCREATE, 0, lp) && m_hWnd) {
        DestroyWindow();
        return FALSE;
    }
    if (m_hWnd && WindowProc(WM_CREATE, 0, lp) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Shown only after WM_CREATE, so children made in that handler appear together with the
    // window. The style is read from the table again, since a handler may have changed it.
    if (m_hWnd && GetWidget(this) && (GetStyle() & WS_VISIBLE))
        GetWidget(this)->show();
    return m_hWnd != nullptr;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, LPVOID lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

// Returns FALSE if there is no live window. WM_DESTROY still finds the children alive;
// WM_NCDESTROY comes when they are gone but the handle still resolves.
BOOL CWnd::DestroyWindow()
{
    // Kept in a local because handlers may clear m_hWnd; the checks below ask the table about this
    // value.
    HWND hWnd = m_hWnd;
    if (!hWnd || !IsWindow(hWnd))
        return FALSE;
    WindowProc(WM_DESTROY, 0, 0);
    // Children go after their parent has seen WM_DESTROY, as Windows does.
    if (WindowInfo* info = LookupWindow(hWnd)) {
        // A copy, since destroying a child may change the parent's list during the walk.
        std::vector<HWND> children = info->children;
        for (HWND child : children)
            if (CWnd* c = WindowFromHandle(child))
                c->DestroyWindow();
    }
    // A handler may have destroyed this window in a nested call, which then did all the remaining
    // steps. Nothing of the object is touched before this check.
    if (!IsWindow(hWnd))
        return TRUE;
    WindowProc(WM_NCDESTROY, 0, 0);
    KillWindowTimers(hWnd);
    DestroyCaretOfWindow(hWnd);
    UnregisterWindowHandle(hWnd);
    if (m_hWnd == hWnd)
        m_hWnd = nullptr;
    if (GetWidget(this)) {
        ReleaseWidget(GetWidget(this));
        m_hWidget = nullptr;
    }
    // Must stay the last step: an override may delete the object, so no member may be used
    // afterwards.
    PostNcDestroy();
    return TRUE;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return WindowFromHandle(hWnd); }

// Climbs from the widget to the nearest one that carries a window object, so an inner widget of a
// composite control resolves to the control's window. Returns null when no ancestor carries one.
CWnd* WndFromWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property("velnaroWnd");
        if (v.isValid())
            return static_cast<CWnd*>(v.value<void*>());
    }
    return nullptr;
}

// Makes the missing widget of a window that was registered without one. It does not show the
// widget, and without a handle there is nothing to make.
HWIDGET CWnd::EnsureWidgetHandle()
{
    if (m_hWidget || !m_hWnd)
        return m_hWidget;
    CWnd* pParent = GetParent();
    // The parent's widget comes first, because a child's widget is created inside it.
    QWidget* pw = pParent ? EnsureWidget(pParent) : nullptr;
    // Apart from style and parent all fields stay zero, so a CreateWidget override reached from
    // here must cope with a null class name and an empty size.
    CREATESTRUCT cs{};
    cs.style = LONG(GetStyle());
    cs.hwndParent = pParent ? pParent->m_hWnd : nullptr;
    m_hWidget = CreateWidget((GetStyle() & WS_CHILD) ? WidgetHandle(pw) : nullptr, cs);
    if (GetWidget(this)) {
        GetWidget(this)->setProperty("velnaroWnd", QVariant::fromValue<void*>(static_cast<void*>(this)));
        GetWidget(this)->setWindowTitle(ToQString(GetWindowTextPtr()));
    }
    return m_hWidget;
}

CWnd* CWnd::GetParent() const { return WindowFromHandle(::GetParent(m_hWnd)); }

UINT CWnd::GetDlgCtrlID() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? UINT(info->id) : 0;
}

DWORD CWnd::GetStyle() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? info->style : 0;
}

// The pointer leads into the table's own string; it holds until the title changes or the window's
// entry goes.
const char* CWnd::GetWindowTextPtr() const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    return info ? info->title.c_str() : "";
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

namespace {
void SendToChildren(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    WindowInfo* info = LookupWindow(hWnd);
    if (!info)
        return;
    // A handler may create or destroy windows; walk a copy, skip the dead.
    std::vector<HWND> children = info->children;
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        ::SendMessage(child, message, wParam, lParam);
        // The child may have been destroyed by its own handler; the nested call then finds no
        // table entry and returns.
        if (bDeep)
            SendToChildren(child, message, wParam, lParam, bDeep);
    }
}
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL)
{
    SendToChildren(m_hWnd, message, wParam, lParam, bDeep);
}

// The single entry for messages to this object: the message map first, then the default handling
// if nothing took the message.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a decision of "now" lets the close go on; otherwise it ends here, without reaching a
    // handler or the default that would destroy the window.
    if (message == WM_CLOSE && DeferCloseUnderModal(m_hWnd, message, wParam, lParam) != CloseDecision::now)
        return 0;
    // Push and pop must stay paired, as a handler may send further messages that stack on top.
    // After a handler has taken the message no member is used, because the handler may have
    // deleted the object.
    CurrentMessages().push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    CurrentMessages().pop_back();
    return result;
}

// Set when a key message reaches the default handling (wndevents.cpp).
extern bool g_bKeyPassedOn;

LRESULT CWnd::Default()
{
    if (CurrentMessages().empty())
        return 0;
    // Taken by value: the default handling may send more messages, which can make the vector grow
    // and move its elements.
    MSG m = CurrentMessages().back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Commands and notifications are routed through their own virtual functions, not looked up by
// message number. TRUE means handled, which keeps WindowProc from calling DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    // A handler found here counts as handled whatever it returns, so it must call Default() itself
    // if it wants the standard behaviour as well.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0)) {
        *pResult = e->pfn(this, 0, wParam, lParam, nullptr);
        return TRUE;
    }
    return FALSE;
}

// The low word of wParam is the id and the high word the notification code; lParam is zero for
// menus and accelerators.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0) {
        // A menu item or accelerator: refuse a command whose update disables it.
        CCmdUI state;
        state.m_nID = nID;
        state.DoUpdate(this, FALSE);
        // A disabled command is reported as handled, so it goes no further.
        if (!state.m_bEnabled)
            return TRUE;
        // The high word differs between menu items and accelerators; the fixed code lets both
        // reach the same command entry.
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // An entry must match both the notification code and the id of the control that sent it.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, hdr->code, UINT(hdr->idFrom))) {
        *pResult = e->pfn(this, UINT(hdr->idFrom), 0, lParam, nullptr);
        return TRUE;
    }
    return FALSE;
}

// The end of the line for messages no handler took, and for those passed on through Default().
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_CHAR)
        g_bKeyPassedOn = true;
    LRESULT controlResult = 0;
    // A widget that stands for a control may answer first, so a text message can be served from
    // the control before the title in the table is considered.
    if (GetWidget(this) && HandleControlMessage(this, message, wParam, lParam, &controlResult))
        return controlResult;
    switch (message) {
    // Must be TRUE, or CreateEx would destroy the new window at once.
    case WM_NCCREATE: return TRUE;
    case WM_SETCURSOR:
        // The window's own shape again after a handler set one.
        ResetWidgetCursor(GetWidget(this));
        return FALSE;
    case WM_SETTEXT:
        if (WindowInfo* info = LookupWindow(m_hWnd)) {
            info->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (GetWidget(this))
                GetWidget(this)->setWindowTitle(ToQString(info->title.c_str()));
            return TRUE;
        }
        return 0;
    case WM_GETTEXTLENGTH: return LRESULT(std::strlen(GetWindowTextPtr()));
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        const char* t = GetWindowTextPtr();
        // wParam counts the terminating zero: "Hello" with a buffer of 4 copies "Hel", adds the
        // zero and returns 3.
        size_t n = std::min(std::strlen(t), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t, n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    // Closing destroys the window unless a handler takes the message, so a window that asks first
    // calls Default() only after the user agrees.
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_DRAWITEM:
        // Reflected: an owner-drawn control paints itself.
        if (auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam))
            if (auto* pButton = dynamic_cast<CButton*>(WindowFromHandle(dis->hwndItem))) {
                pButton->DrawItem(dis);
                return TRUE;
            }
        return FALSE;
    case WM_ERASEBKGND:
        // Here wParam carries a CDC pointer, not a device context handle as on Windows; the result
        // 1 says the background is filled.
        if (CDC* pDC = reinterpret_cast<CDC*>(wParam)) {
            CRect rc;
            GetClientRect(&rc);
            pDC->FillSolidRect(&rc, GetSysColor(COLOR_WINDOW));
            return 1;
        }
        return 0;
    case WM_SETFONT:
        // Only the pointer is kept, and WM_GETFONT hands it out again, so the font object must
        // stay alive while the window refers to it.
        m_pFont = reinterpret_cast<CFont*>(wParam);
        if (m_pFont && GetWidget(this))
            GetWidget(this)->setFont(GetQFont(*m_pFont));
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_pFont);
    case WM_QUERYNEWPALETTE: return 0;
    }
    return 0;
}

void CWnd::PostNcDestroy() {}

void CWnd::WinHelp(DWORD dwData, UINT nCmd)
{
    CWinApp* app = AfxGetApp();
    WinHelpRequest(m_hWnd, app ? app->m_pszHelpFilePath : nullptr, nCmd, dwData);
}

// Default handlers.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// These handlers ignore their arguments: calling the base with altered values still passes on the
// message as it first arrived.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

// Showing and placing.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    WindowInfo* info = LookupWindow(m_hWnd);
    if (!info)
        return FALSE;
    // The result tells whether the window was visible before the call, not whether the call
    // worked.
    BOOL wasVisible = (info->style & WS_VISIBLE) != 0;
    // Hiding does not create a widget just to hide it; any other command makes one if it is
    // missing.
    QWidget* w = nCmdShow == SW_HIDE ? GetWidget(this) : EnsureWidget(this);
    if (nCmdShow == SW_HIDE)
        info->style &= ~WS_VISIBLE;
    else
        info->style |= WS_VISIBLE;
    if (w) {
        // A window shown or restored lies wholly on the screen.
        if (w->isWindow() && nCmdShow != SW_HIDE && nCmdShow != SW_SHOWMAXIMIZED && nCmdShow != SW_MINIMIZE &&
            nCmdShow != SW_SHOWMINIMIZED && nCmdShow != SW_SHOWMINNOACTIVE)
            KeepOnScreen(w);
        switch (nCmdShow) {
        case SW_HIDE: w->hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
        case SW_SHOWMAXIMIZED: w->showMaximized(); break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: w->showNormal(); break;
        default:
            // A plain show() would leave a minimized window minimized.
            if (w->isMinimized())
                w->showNormal();
            else
                w->show();
        }
        // Commands outside this list, such as SW_SHOWNA, show the window without raising or
        // activating it.
        if (w->isWindow() && (nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE ||
                              nCmdShow == SW_SHOWMAXIMIZED)) {
            w->raise();
            w->activateWindow();
        }
    }
    return wasVisible;
}

// The style bit is required. Beyond that only a top-level widget is asked whether Qt shows it, so
// a child in a hidden parent still counts as visible. On the "offscreen" platform the style bit
// alone decides.
BOOL CWnd::IsWindowVisible() const
{
    return (GetStyle() & WS_VISIBLE) &&
           (!GetWidget(this) || GetWidget(this)->isVisible() || !GetWidget(this)->isWindow() ||
            QGuiApplication::platformName() == "offscreen");
}

BOOL CWnd::IsIconic() const { return GetWidget(this) && GetWidget(this)->isMinimized(); }
BOOL CWnd::IsZoomed() const { return GetWidget(this) && GetWidget(this)->isMaximized(); }

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    WindowInfo* info = LookupWindow(m_hWnd);
    if (!info)
        return FALSE;
    // As with ShowWindow, the earlier state is returned: TRUE if the window was disabled before.
    BOOL wasDisabled = (info->style & WS_DISABLED) != 0;
    if (bEnable)
        info->style &= ~WS_DISABLED;
    else
        info->style |= WS_DISABLED;
    if (GetWidget(this))
        GetWidget(this)->setEnabled(bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && !(GetStyle() & WS_DISABLED); }

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    // Sent as a message so that a handler or a control can take part; a null string clears the
    // text.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowText(LPTSTR buf, int nMaxCount) const
{
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(buf)));
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One more byte than the length, for the zero WM_GETTEXT writes. The string is then built from
    // the number of characters actually copied.
    std::string buf(size_t(n) + 1, '\0');
    int got = GetWindowText(buf.data(), n + 1);
    rString = CString(buf.data(), got);
}

int CWnd::GetWindowTextLength() const { return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH)); }

void CWnd::MoveWindow(int x, int y, int w, int h, BOOL)
{
    if (QWidget* widget = EnsureWidget(this)) {
        // A top-level window is placed in screen coordinates and kept on the screen; a child is
        // placed within its parent, with no such correction.
        if (widget->isWindow()) {
            widget->setProperty("velnaroPlaced", true);
            widget->move(x, y);
            widget->resize(std::max(0, w), std::max(0, h));
            KeepOnScreen(widget);
        } else {
            widget->setGeometry(x, y, std::max(0, w), std::max(0, h));
        }
    }
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

// The window to insert after is ignored: the stacking order can only be left as it is or changed
// by raising this window to the top.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget* w = EnsureWidget(this);
    if (!w)
        return FALSE;
    if (!(nFlags & SWP_NOMOVE)) {
        if (w->isWindow())
            w->setProperty("velnaroPlaced", true);
        w->move(x, y);
    }
    if (!(nFlags & SWP_NOSIZE)) {
        // A dialog's window has the fixed size of its template; a program
        // that sizes it chooses a new fixed size.
        if (w->isWindow() && w->minimumSize() == w->maximumSize())
            w->setFixedSize(std::max(0, cx), std::max(0, cy));
        else
            w->resize(std::max(0, cx), std::max(0, cy));
    }
    if (w->isWindow() && !(nFlags & SWP_NOMOVE && nFlags & SWP_NOSIZE))
        KeepOnScreen(w);
    // SW_SHOWNA shows the window without activating it; activation is left to the caller.
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    // Either flag alone is enough to prevent the raise.
    if (!(nFlags & SWP_NOZORDER) && !(nFlags & SWP_NOACTIVATE))
        w->raise();
    return TRUE;
}

void CWnd::GetClientRect(LPRECT r) const
{
    if (!r)
        return;
    // A default QRect has width and height 0, so a window without a widget reports an empty area.
    QRect q = GetWidget(this) ? GetWidget(this)->rect() : QRect();
    *r = CRect(0, 0, q.width(), q.height());
}

void CWnd::GetWindowRect(LPRECT r) const
{
    if (!r)
        return;
    if (!GetWidget(this)) {
        *r = CRect();
        return;
    }
    // A top-level window is measured with its frame, a child by its place on the screen. Right and
    // bottom are computed from the size because QRect::right() is one less: left 10 and width 100
    // give 110 here, not 109.
    QRect g = GetWidget(this)->isWindow() ? GetWidget(this)->frameGeometry()
                                          : QRect(GetWidget(this)->mapToGlobal(QPoint(0, 0)), GetWidget(this)->size());
    *r = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

namespace {
// Client to screen coordinates (toScreen) or back; a window without a widget
// leaves them as they are.
void MapPoint(const QWidget* w, LPPOINT p, bool toScreen)
{
    if (!p || !w)
        return;
    QPoint q = toScreen ? w->mapToGlobal(QPoint(p->x, p->y)) : w->mapFromGlobal(QPoint(p->x, p->y));
    p->x = q.x();
    p->y = q.y();
}

void MapRect(const QWidget* w, LPRECT r, bool toScreen)
{
    if (!r)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    MapPoint(w, &a, toScreen);
    MapPoint(w, &b, toScreen);
    *r = CRect(a.x, a.y, b.x, b.y);
}
}  // namespace

void CWnd::ClientToScreen(LPPOINT p) const { MapPoint(GetWidget(this), p, true); }
void CWnd::ClientToScreen(LPRECT r) const { MapRect(GetWidget(this), r, true); }
void CWnd::ScreenToClient(LPPOINT p) const { MapPoint(GetWidget(this), p, false); }
void CWnd::ScreenToClient(LPRECT r) const { MapRect(GetWidget(this), r, false); }

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* w = EnsureWidget(this);
    if (!w)
        return;
    QRect area;
    // A top-level window without an alternate owner uses its parent; an owner that is missing or
    // not visible leaves the primary screen's work area.
    CWnd* owner = pAlternateOwner ? pAlternateOwner : (w->isWindow() ? GetParent() : nullptr);
    if (QWidget* o = owner ? GetWidget(owner) : nullptr; o && o->isVisible())
        // A child owner (a wizard's page) counts where it lies on the screen.
        area = o->isWindow() ? o->frameGeometry() : QRect(o->mapToGlobal(QPoint(0, 0)), o->size());
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    else
        area = QRect(0, 0, 1024, 768);
    QSize size = w->isWindow() ? w->frameGeometry().size() : w->size();
    // With an area starting at 200 and 1000 wide, a window 400 wide goes to 200 + (1000 - 400) / 2
    // = 500. The size includes the frame of a top-level window.
    w->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    // As the class library centres: never past the work area's edges.
    KeepOnScreen(w);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    if (!p || !m_hWnd)
        return FALSE;
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    // The order of the tests matters: a hidden window reports SW_HIDE even if it is also minimized
    // or maximized.
    p->showCmd = !IsWindowVisible() ? SW_HIDE
                 : IsIconic()       ? SW_SHOWMINIMIZED
                 : IsZoomed()       ? SW_SHOWMAXIMIZED
                                    : SW_SHOWNORMAL;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    // For a top-level window this is the rectangle it returns to when restored, not its present
    // maximized or minimized one. If Qt has no valid one, the current geometry is used below.
    QRect g = GetWidget(this)
                  ? (GetWidget(this)->isWindow() ? GetWidget(this)->normalGeometry() : GetWidget(this)->geometry())
                  : QRect();
    if (GetWidget(this) && !g.isValid())
        g = GetWidget(this)->geometry();
    p->rcNormalPosition = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p)
{
    if (!p || !m_hWnd)
        return FALSE;
    const RECT& r = p->rcNormalPosition;
    if (QWidget* w = EnsureWidget(this)) {
        // The rectangle GetWindowPlacement reports, without the frame around
        // it: a placement read back and applied leaves the window in place.
        w->setGeometry(r.left, r.top, std::max(1, int(r.right - r.left)), std::max(1, int(r.bottom - r.top)));
        // A placement from another screen or an older run may not fit.
        if (w->isWindow()) {
            KeepUsableSize(w);
            KeepOnScreen(w);
        }
    }
    // Shown after the geometry is set, so a maximized window has this rectangle to return to.
    ShowWindow(int(p->showCmd));
    return TRUE;
}

void CWnd::Invalidate(BOOL)
{
    // update() only schedules the painting, and Qt merges several requests; UpdateWindow paints at
    // once.
    if (GetWidget(this))
        GetWidget(this)->update();
}

void CWnd::InvalidateRect(LPCRECT r, BOOL)
{
    if (!GetWidget(this))
        return;
    if (r)
        GetWidget(this)->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
    else
        GetWidget(this)->update();
}

void CWnd::UpdateWindow()
{
    QWidget* w = GetWidget(this);
    if (!w)
        return;
    // A window just shown paints here and now, as it would once the display
    // reports it exposed: the caller may run a long while before any event
    // is handled. Nothing else of the event queue runs meanwhile. A Wayland
    // surface takes no picture before the compositor has configured it, so
    // there the window paints when it is exposed, as before.
    static const bool bEarlyPaint = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Qt skips the repaint of a top-level window that is not marked as mapped, so the mark is set
    // early for one that is visible and already has its native window.
    if (bEarlyPaint && w->isWindow() && w->isVisible() && w->windowHandle() && !w->testAttribute(Qt::WA_Mapped))
        w->setAttribute(Qt::WA_Mapped);
    w->repaint();
}

void CWnd::SetFont(CFont* pFont, BOOL) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont), 1); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)); }

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (QWidget* w = EnsureWidget(this)) {
        // The top-level window is activated first, since a widget receives keyboard input only
        // while its window is active.
        if (w->window())
            w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus() { return WndFromWidget(QApplication::focusWidget()); }

CWnd* CWnd::GetActiveWindow() { return WndFromWidget(QApplication::activeWindow()); }

BOOL CWnd::SetForegroundWindow()
{
    if (QWidget* w = EnsureWidget(this)) {
        w->window()->raise();
        w->window()->activateWindow();
        return TRUE;
    }
    return FALSE;
}

void CWnd::BringWindowToTop()
{
    if (QWidget* w = EnsureWidget(this))
        w->window()->raise();
}

CWnd* CWnd::GetLastActivePopup() const
{
    // The active modal window owned by this one, else itself.
    if (QWidget* modal = QApplication::activeModalWidget())
        if (CWnd* p = WndFromWidget(modal))
            return p;
    return const_cast<CWnd*>(this);
}

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* p = this;
    // Stops at the first window without WS_CHILD, so a button on a page in a dialog yields the
    // dialog, and a pop-up yields itself even if it has a parent.
    while (p && (p->GetStyle() & WS_CHILD) && p->GetParent())
        p = p->GetParent();
    return const_cast<CWnd*>(p);
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    // Remembered so that ReleaseCapture, which has no window argument, knows which widget to
    // release. A window without a widget grabs nothing.
    g_captureWidget = GetWidget(this);
    if (GetWidget(this))
        GetWidget(this)->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    if (g_captureWidget)
        g_captureWidget->releaseMouse();
    g_captureWidget = nullptr;
    return TRUE;
}

CWnd* CWnd::GetCapture() { return g_captureWidget ? WndFromWidget(g_captureWidget) : nullptr; }

CWnd* CWnd::GetDescendantWindow(int nID, BOOL) const
{
    // The window's own children first, then theirs.
    if (CWnd* child = GetDlgItem(nID))
        return child;
    WindowInfo* info = LookupWindow(m_hWnd);
    if (!info)
        return nullptr;
    // Each child's whole subtree is searched before the next child, so with a repeated id the
    // first match in that order wins.
    for (HWND child : info->children)
        if (CWnd* c = WindowFromHandle(child))
            if (CWnd* found = c->GetDescendantWindow(nID))
                return found;
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    if (!info)
        return nullptr;
    if (nCmd == GW_CHILD)
        return info->children.empty() ? nullptr : WindowFromHandle(info->children.front());
    if (nCmd == GW_OWNER)
        return m_pOwner;
    if (nCmd == GW_HWNDNEXT) {
        WindowInfo* parent = LookupWindow(info->hWndParent);
        if (!parent)
            return nullptr;
        // Siblings follow the order of the parent's child list, which raising a widget does not
        // change. The last one has no successor and gives null.
        auto it = std::find(parent->children.begin(), parent->children.end(), m_hWnd);
        if (it != parent->children.end() && ++it != parent->children.end())
            return WindowFromHandle(*it);
    }
    return nullptr;
}

// Looks at direct children only and returns the first match, so with duplicate ids the later ones
// stay out of reach; GetDescendantWindow goes deeper.
CWnd* CWnd::GetDlgItem(int nID) const
{
    WindowInfo* info = LookupWindow(m_hWnd);
    if (!info)
        return nullptr;
    for (HWND child : info->children) {
        WindowInfo* ci = LookupWindow(child);
        // The cast lets negative ids match: an id stored as 0xFFFFFFFF is found when asked for as
        // -1.
        if (ci && int(ci->id) == nID)
            return ci->pWnd;
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR s)
{
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(s);
}

int CWnd::GetDlgItemText(int nID, CString& r) const
{
    // Emptied first, so a missing item gives an empty string and the result 0.
    r.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(r);
    return r.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR s, int n) const
{
    if (CWnd* p = GetDlgItem(nID))
        return p->GetWindowText(s, n);
    // Without the item the buffer still ends up as a valid empty string, provided it has room for
    // the zero.
    if (s && n > 0)
        s[0] = 0;
    return 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    SendDlgItemMessage(nIDButton, 0x00F1 /* BM_SETCHECK */, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return UINT(const_cast<CWnd*>(this)->SendDlgItemMessage(nIDButton, 0x00F0 /* BM_GETCHECK */));
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    // Both ends are included: ids 10 to 12 with 11 chosen send 0, 1, 0. A choice outside the range
    // clears them all.
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == check);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* p = GetDlgItem(nID);
    return p ? p->SendMessage(message, wParam, lParam) : 0;
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // Only the pointer is kept, and DrawMenuBar reads it on each call, so the menu must outlive
    // its use here. Null takes the bar away.
    m_pMenu = pMenu;
    DrawMenuBar();
    return TRUE;
}

void CWnd::DrawMenuBar()
{
    QWidget* w = EnsureWidget(this);
    // A main window has its own place for a menu bar; any other widget needs a layout to hold it,
    // and without one no bar is shown.
    if (auto* mw = qobject_cast<QMainWindow*>(w)) {
        if (m_pMenu)
            BuildMenuBar(*m_pMenu, mw, this);
        else
            mw->setMenuBar(nullptr);
    } else if (w && w->layout()) {
        // A dialog (a property sheet with a menu) shows it above its layout.
        if (m_pMenu)
            BuildMenuBar(*m_pMenu, w, this);
        else
            w->layout()->setMenuBar(nullptr);
    }
}

// Returns the former parent, or null if either handle is unknown or both are the same. The table
// is changed first, then the widgets if both windows have one.
HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    WindowInfo* child = LookupWindow(hWndChild);
    WindowInfo* parent = LookupWindow(hWndNewParent);
    if (!child || !parent || hWndChild == hWndNewParent)
        return nullptr;
    const HWND hOld = child->hWndParent;
    if (hOld == hWndNewParent)
        return hOld;
    // The child lists and hWndParent must agree: DestroyWindow and the searches walk the lists,
    // while GetParent reads the other direction.
    if (WindowInfo* old = LookupWindow(hOld))
        std::erase(old->children, hWndChild);
    child->hWndParent = hWndNewParent;
    parent->children.push_back(hWndChild);
    CWnd* pChild = child->pWnd;
    CWnd* pParent = parent->pWnd;
    QWidget* w = pChild ? GetWidget(pChild) : nullptr;
    QWidget* p = pParent ? EnsureWidget(pParent) : nullptr;
    if (w && p) {
        // Qt hides a widget and moves it to the origin when its parent changes, so both are saved
        // and put back. isVisibleTo gives the widget's own state even while the old parent is
        // hidden.
        const bool visible = w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w);
        const QPoint at = w->pos();
        w->setParent(p);
        w->move(at);
        w->setVisible(visible);
    }
    return hOld;
}

// Handle-level calls.
BOOL IsWindowVisible(HWND hWnd)
{
    CWnd* p = WindowFromHandle(hWnd);
    return p && p->IsWindowVisible();
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    CWnd* p = WindowFromHandle(hWnd);
    return p ? p->ShowWindow(nCmdShow) : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    CWnd* p = WindowFromHandle(hWnd);
    return p ? p->SetForegroundWindow() : FALSE;
}

HWND GetFocus()
{
    CWnd* p = CWnd::GetFocus();
    return p ? p->m_hWnd : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    // An unknown handle leaves the focus where it is and returns null.
    CWnd* p = WindowFromHandle(hWnd);
    CWnd* old = p ? p->SetFocus() : nullptr;
    return old ? old->m_hWnd : nullptr;
}

HWND GetActiveWindow()
{
    CWnd* p = CWnd::GetActiveWindow();
    return p ? p->m_hWnd : nullptr;
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    CWnd* owner = WindowFromHandle(hWnd);
    // The box belongs to the whole top-level window, even when the caller names a child inside it.
    if (owner)
        owner = owner->GetTopLevelParent();
    return ShowMessageBox(owner ? GetWidget(owner) : nullptr, ToQString(lpText ? lpText : ""),
                          ToQString(lpCaption ? lpCaption : "Error"), uType);
}

void ReleaseWidget(QWidget* w)
{
    if (!w)
        return;
    // Cut before hide(), which can itself cause events: from here on WndFromWidget no longer leads
    // from this widget to the window object, which may be about to go.
    w->setProperty("velnaroWnd", QVariant());
    w->hide();
    // Children that belong to other windows were released on their own;
    // the rest go with this widget, later, in case we are inside its event.
    if (w->parentWidget())
        w->setParent(nullptr);
    w->deleteLater();
}
