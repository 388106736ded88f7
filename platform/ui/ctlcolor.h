// Control colours chosen by the parent: before an edit control paints, it
// sends its parent WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when it is read-only
// or disabled) with a device context in wParam and its own handle in
// lParam. The parent may set the context's text colour and answer a brush:
// the control then paints its background with the brush's colour and its
// text in the text colour. An answer of 0 (the default handling) keeps the
// control's own look. Check boxes and radio buttons send WM_CTLCOLORBTN the
// same way before they paint; of the answer they take the brush's colour
// for their background.
#pragma once
#include "platform/draw/dc.h"
#include "platform/ui/cmdtarget.h"

constexpr UINT WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT CTLCOLOR_EDIT = 1, CTLCOLOR_BTN = 3, CTLCOLOR_STATIC = 6;

// The three messages reach one handler:
//   CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
// whose default colouring is Default().
#define VELNARO_CTLCOLOR(msg, kind)                                          \
    VELNARO_WM(msg,                                                          \
               return reinterpret_cast<LRESULT>(VELNARO_THIS(t)->OnCtlColor( \
                   reinterpret_cast<CDC*>(wParam), CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)), kind));)
#define ON_WM_CTLCOLOR()                             \
    VELNARO_CTLCOLOR(WM_CTLCOLOREDIT, CTLCOLOR_EDIT) \
    VELNARO_CTLCOLOR(WM_CTLCOLORBTN, CTLCOLOR_BTN) VELNARO_CTLCOLOR(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)
