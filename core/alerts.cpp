/*
 * Message boxes for the rest of the program: questions owned by a given window, alerts and
 * failed-save notices, which end in either MessageBox or AfxMessageBox.
 */
#include "core/alerts.h"

#include "platform/base/str.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/wnd.h"

int VelnaroMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return MessageBox(hOwner, lpszText, lpszCaption, nType);
}

int AskInWindow(const CWnd* pWnd, LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption)
{
    // Without a caption of its own the box takes the AfxMessageBox route; only a captioned one
    // needs the null window test below.
    if (!lpszCaption)
        return AfxMessageBox(pWnd, lpszText, nType);
    return VelnaroMessageBox(pWnd ? pWnd->m_hWnd : nullptr, lpszText, lpszCaption, nType);
}

int AskInWindow(const CWnd* pWnd, UINT nIDPrompt, UINT nType)
{
    CString strText;
    LookupString(nIDPrompt, strText);
    return AfxMessageBox(pWnd, strText, nType, HID_BASE_PROMPT + nIDPrompt);
}

int VelnaroAlert(const CString& text, UINT type)
{
    // The type also carries button flags, so the icon bits are masked out first: MB_YESNO |
    // MB_ICONHAND still beeps.
    if ((type & MB_ICONMASK) == MB_ICONHAND)
        MessageBeep(MB_ICONHAND);
    return AfxMessageBox(text, type);
}

void TellNotSaved(LPCTSTR pszWhat, const CString& strPath, LPCTSTR pszMeaning)
{
    CString strText;
    strText.Format("The %s could not be saved to %s: %s.", pszWhat, strPath.c_str(),
                   pszMeaning ? pszMeaning : "the changes made since it was last saved are not in the file");
    VelnaroAlert(strText, MB_OK | MB_ICONEXCLAMATION);
}
