#include "core/alerts.h"

#include "platform/base/str.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/wnd.h"

int VelnaroMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return MessageBox(hOwner, lpszText, lpszCaption, nType);
}

namespace {
// The window itself, or its own dialog that has the focus: the box stands
// over what the user looks at, and belongs to the window either way.
const CWnd* BoxOwnerIn(const CWnd* pWnd)
{
    CWnd* pFocus = CWnd::GetFocus();
    for (const CWnd* w = pFocus; w && pWnd; w = w->GetParent())
        if (w == pWnd)
            return pFocus;
    return pWnd;
}
}  // namespace

int AskInWindow(const CWnd* pWnd, LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption)
{
    const CWnd* pOwner = BoxOwnerIn(pWnd);
    if (!lpszCaption)
        return AfxMessageBox(pOwner, lpszText, nType);
    return VelnaroMessageBox(pOwner ? pOwner->m_hWnd : nullptr, lpszText, lpszCaption, nType);
}

int AskInWindow(const CWnd* pWnd, UINT nIDPrompt, UINT nType)
{
    CString strText;
    LookupString(nIDPrompt, strText);
    return AfxMessageBox(BoxOwnerIn(pWnd), strText, nType, HID_BASE_PROMPT + nIDPrompt);
}

int VelnaroAlert(const CString& text, UINT type)
{
    if ((type & MB_ICONMASK) == MB_ICONHAND)
        MessageBeep(MB_ICONHAND);
    return AfxMessageBox(text, type);
}
