/*
 * Shows a prompt and an edit field; the caller fills the strings before the dialog opens, and
 * m_strText travels to and from the field through DoDataExchange.
 */
#include "news/inputdlg.h"

#include "resources/controls.h"
#include "resources/templates.h"

CInputDialog::CInputDialog(CWnd* pParent) : CDialog(IDD_NEWS_INPUT, pParent) {}

BOOL CInputDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // An empty caption or prompt leaves the template's own text.
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (!m_strPrompt.IsEmpty())
        if (CWnd* pPrompt = GetDlgItem(IDC_INPUT_PROMPT))
            pPrompt->SetWindowText(m_strPrompt);
    return TRUE;
}

void CInputDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_TEXT, m_strText);
}
