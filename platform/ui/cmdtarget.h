// Command targets and message maps: each class keeps a table of handlers
// (message, notification code, id range) chained to its base class's table;
// commands are routed by id as the class library routes them.
#pragma once
#include "platform/base/object.h"
#include "platform/ui/uimsg.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CPoint;
class CScrollBar;

using AFX_PMSG = LRESULT (*)(CCmdTarget* pTarget, UINT nID, WPARAM wParam, LPARAM lParam, void* pExtra);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;          // WM_COMMAND (commands and control notifications), WM_NOTIFY, or a window message
    UINT nCode;             // notification code; CN_UPDATE_COMMAND_UI as unsigned
    UINT nID;               // first id
    UINT nLastID;           // last id
    AFX_PMSG pfn;           // null ends the table
    const UINT* pnMessage;  // registered messages: the variable holding the number
    int nSig;               // 1: the handler answers whether it handled (ON_COMMAND_EX)
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg when the caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    // Searches this object's message maps for a WM_COMMAND entry of the id
    // and code and calls it. With pHandlerInfo, only reports the handler.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Wait cursor for the whole application (counted).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The entry for a window message (not WM_COMMAND) in this object's maps.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT nCode, UINT nID) const;
    friend class CWnd;
};

// Command-enable updates for menu items, tool-bar buttons and other items.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    class CMenu* m_pMenu = nullptr;
    class CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Routes the update through pTarget; without a handler, disables the item
    // when bDisableIfNoHandler and no command handler exists either.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    // What the last update said (for items that are not menus or controls).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;
};

#define afx_msg

// The message-map macros are laid out by hand, one entry kind per line.
// clang-format off

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* GetThisMessageMap();        \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                    \
    {                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                 \
    {0, 0, 0, 0, nullptr, nullptr, 0}};                                                   \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
        return &messageMap;                                                               \
    }

#define VELNARO_THIS(t) static_cast<ThisClass*>(t)
#define VELNARO_ENTRY(msg, code, id, last, body)                                                          \
    {UINT(msg), UINT(code), UINT(id), UINT(last),                                                         \
     [](CCmdTarget* t, [[maybe_unused]] UINT nID, [[maybe_unused]] WPARAM wParam,                          \
        [[maybe_unused]] LPARAM lParam, [[maybe_unused]] void* pExtra) -> LRESULT { body },               \
     nullptr, 0},

// Commands and their updates.
#define ON_COMMAND(id, fn) VELNARO_ENTRY(WM_COMMAND, CN_COMMAND, id, id, VELNARO_THIS(t)->fn(); return TRUE;)
#define ON_COMMAND_RANGE(id1, id2, fn) VELNARO_ENTRY(WM_COMMAND, CN_COMMAND, id1, id2, VELNARO_THIS(t)->fn(nID); return TRUE;)
#define ON_COMMAND_EX(id, fn)                                                                                   \
    {UINT(WM_COMMAND), UINT(CN_COMMAND), UINT(id), UINT(id),                                                    \
     [](CCmdTarget* t, UINT nID, WPARAM, LPARAM, void*) -> LRESULT { return VELNARO_THIS(t)->fn(nID) ? 1 : 0; }, \
     nullptr, 1},
#define ON_UPDATE_COMMAND_UI(id, fn) \
    VELNARO_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, VELNARO_THIS(t)->fn(static_cast<CCmdUI*>(pExtra)); return TRUE;)
#define ON_UPDATE_COMMAND_UI_RANGE(id1, id2, fn) \
    VELNARO_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id1, id2, VELNARO_THIS(t)->fn(static_cast<CCmdUI*>(pExtra)); return TRUE;)
// Control notifications (WM_COMMAND with a code).
#define ON_CONTROL(code, id, fn) VELNARO_ENTRY(WM_COMMAND, code, id, id, VELNARO_THIS(t)->fn(); return TRUE;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
// Plain and registered messages.
#define ON_MESSAGE(msg, fn) VELNARO_ENTRY(msg, 0, 0, 0, return VELNARO_THIS(t)->fn(wParam, lParam);)
#define ON_REGISTERED_MESSAGE(var, fn)                                                                        \
    {0xC000u, 0, 0, 0, [](CCmdTarget* t, UINT, WPARAM wParam, LPARAM lParam, void*) -> LRESULT {               \
         return VELNARO_THIS(t)->fn(wParam, lParam); }, &(var), 0},

// Window messages with the class library's handler forms.
#define VELNARO_WM(msg, call) VELNARO_ENTRY(msg, 0, 0, 0, call)
#define ON_WM_CREATE() VELNARO_WM(WM_CREATE, return VELNARO_THIS(t)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() VELNARO_WM(WM_DESTROY, VELNARO_THIS(t)->OnDestroy(); return 0;)
#define ON_WM_CLOSE() VELNARO_WM(WM_CLOSE, VELNARO_THIS(t)->OnClose(); return 0;)
#define ON_WM_SIZE() VELNARO_WM(WM_SIZE, VELNARO_THIS(t)->OnSize(UINT(wParam), int(int16_t(LOWORD(lParam))), int(int16_t(HIWORD(lParam)))); return 0;)
#define ON_WM_MOVE() VELNARO_WM(WM_MOVE, VELNARO_THIS(t)->OnMove(int(int16_t(LOWORD(lParam))), int(int16_t(HIWORD(lParam)))); return 0;)
#define ON_WM_TIMER() VELNARO_WM(WM_TIMER, VELNARO_THIS(t)->OnTimer(UINT_PTR(wParam)); return 0;)
#define ON_WM_PAINT() VELNARO_WM(WM_PAINT, VELNARO_THIS(t)->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() VELNARO_WM(WM_ERASEBKGND, return VELNARO_THIS(t)->OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));)
#define ON_WM_SETFOCUS() VELNARO_WM(WM_SETFOCUS, VELNARO_THIS(t)->OnSetFocus(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_KILLFOCUS() VELNARO_WM(WM_KILLFOCUS, VELNARO_THIS(t)->OnKillFocus(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_GETMINMAXINFO() VELNARO_WM(WM_GETMINMAXINFO, VELNARO_THIS(t)->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;)
#define ON_WM_PALETTECHANGED() VELNARO_WM(WM_PALETTECHANGED, VELNARO_THIS(t)->OnPaletteChanged(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_QUERYNEWPALETTE() VELNARO_WM(WM_QUERYNEWPALETTE, return VELNARO_THIS(t)->OnQueryNewPalette();)
#define ON_WM_KEYDOWN() VELNARO_WM(WM_KEYDOWN, VELNARO_THIS(t)->OnKeyDown(UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam))); return 0;)
#define ON_WM_KEYUP() VELNARO_WM(WM_KEYUP, VELNARO_THIS(t)->OnKeyUp(UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam))); return 0;)
#define ON_WM_CHAR() VELNARO_WM(WM_CHAR, VELNARO_THIS(t)->OnChar(UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam))); return 0;)
#define VELNARO_MOUSE(msg, fn) VELNARO_WM(msg, VELNARO_THIS(t)->fn(UINT(wParam), CPoint(int(int16_t(LOWORD(lParam))), int(int16_t(HIWORD(lParam))))); return 0;)
#define ON_WM_LBUTTONDOWN() VELNARO_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VELNARO_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VELNARO_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VELNARO_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VELNARO_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() VELNARO_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_HSCROLL() VELNARO_WM(WM_HSCROLL, VELNARO_THIS(t)->OnHScroll(UINT(LOWORD(wParam)), UINT(int16_t(HIWORD(wParam))), reinterpret_cast<CScrollBar*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)))); return 0;)
#define ON_WM_VSCROLL() VELNARO_WM(WM_VSCROLL, VELNARO_THIS(t)->OnVScroll(UINT(LOWORD(wParam)), UINT(int16_t(HIWORD(wParam))), reinterpret_cast<CScrollBar*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)))); return 0;)
#define ON_WM_SETCURSOR() VELNARO_WM(WM_SETCURSOR, return VELNARO_THIS(t)->OnSetCursor(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));)
#define ON_WM_CONTEXTMENU() VELNARO_WM(WM_CONTEXTMENU, VELNARO_THIS(t)->OnContextMenu(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)), CPoint(int(int16_t(LOWORD(lParam))), int(int16_t(HIWORD(lParam))))); return 0;)
#define ON_WM_INITMENUPOPUP() VELNARO_WM(WM_INITMENUPOPUP, VELNARO_THIS(t)->OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), UINT(LOWORD(lParam)), BOOL(HIWORD(lParam))); return 0;)
// clang-format on
