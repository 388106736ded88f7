/*
 * Applies the mail preferences' font and colours to a message body control. The caller keeps the
 * font and brush between the two calls.
 */
#include "mail/msgbodylook.h"

#include "core/maildata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "platform/draw/dc.h"
#include "platform/ui/wnd.h"
#include "resources/controls.h"

void SetUpMessageBodyLook(CWnd* pBody, CFont& font, CBrush& brush)
{
    if (!g_pApp)
        return;
    const CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    // The control does not own its font, so the caller's CFont must outlive its use there.
    if (pBody && mail.m_fontDisplay.CreateFont(font))
        pBody->SetFont(&font, TRUE);
    brush.CreateSolidBrush(mail.m_crBackground);
}

CBrush* ColourMessageBody(CDC* pDC, CWnd* pWnd, CBrush& brush, CBrush* pDefault)
{
    if (!pDC || !pWnd || pWnd->GetDlgCtrlID() != IDC_MSG_BODY || !brush.IsValid() || !g_pApp)
        return pDefault;
    const CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    pDC->SetTextColor(mail.m_fontDisplay.m_crColor);
    pDC->SetBkColor(mail.m_crBackground);
    // Points to the caller's own brush, which must stay alive while the control is painted.
    return &brush;
}
