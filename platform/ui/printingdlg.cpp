/*
 * Shows a small window while a print job runs and tells the code driving the job whether the user
 * has cancelled it. The constructor makes sure the template exists, Create fills in the names and
 * disables the parent, and SetPageText and CheckAborted can then be called as pages go by.
 * Cancelling only sets a flag; the window stays until DestroyWindow, which also enables the parent
 * again.
 */
#include "platform/ui/printingdlg.h"

#include "platform/ui/afxres.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndtable.h"

namespace {
void RegisterPrintingTemplate()
{
    // Each dialog object comes through here, so a template already in the table under this id is
    // kept.
    if (FindDialogResource(AFX_IDD_PRINTDLG))
        return;
    RegisterDialogResource({AFX_IDD_PRINTDLG,
                            "Printing",
                            160,
                            88,
                            {
                                {DlgCtl::Static, AFX_IDC_PRINT_DOCNAME, "", 6, 8, 148, 8, SS_CENTER | SS_NOPREFIX},
                                {DlgCtl::Static, 0xFFFF, "on the", 6, 18, 148, 8, SS_CENTER},
                                {DlgCtl::Static, AFX_IDC_PRINT_PRINTERNAME, "", 6, 28, 148, 8, SS_CENTER | SS_NOPREFIX},
                                {DlgCtl::Static, AFX_IDC_PRINT_PORTNAME, "", 6, 38, 148, 8, SS_CENTER | SS_NOPREFIX},
                                {DlgCtl::Static, AFX_IDC_PRINT_PAGENUM, "", 6, 50, 148, 8, SS_CENTER | SS_NOPREFIX},
                                {DlgCtl::DefPushButton, IDCANCEL, "Cancel", 55, 66, 50, 14, WS_GROUP | WS_TABSTOP},
                            }});
}
}  // namespace

CPrintingDialog::CPrintingDialog() { RegisterPrintingTemplate(); }

BOOL CPrintingDialog::Create(CWnd* pParent, const CString& strDocument, const CString& strPrinter,
                             const CString& strPort)
{
    if (!CDialog::Create(AFX_IDD_PRINTDLG, pParent))
        return FALSE;
    SetDlgItemText(AFX_IDC_PRINT_DOCNAME, strDocument);
    SetDlgItemText(AFX_IDC_PRINT_PRINTERNAME, strPrinter);
    SetDlgItemText(AFX_IDC_PRINT_PORTNAME, strPort);
    // A parent that was already disabled is not remembered, so DestroyWindow will not enable a
    // window that something else had disabled.
    if (pParent && pParent->IsWindowEnabled()) {
        pParent->EnableWindow(FALSE);
        m_pDisabled = pParent;
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CPrintingDialog::SetPageText(const CString& strText) { SetDlgItemText(AFX_IDC_PRINT_PAGENUM, strText); }

BOOL CPrintingDialog::CheckAborted()
{
    // The click on Cancel is itself a waiting message, so the flag is read only after pumping.
    PumpWaitingMessages();
    return m_bAborted;
}

// The base handler is not called, so the window stays up; nothing clears the flag again.
void CPrintingDialog::OnCancel() { m_bAborted = TRUE; }

BOOL CPrintingDialog::DestroyWindow()
{
    // The parent first, so the focus has somewhere to go.
    if (m_pDisabled && ::IsWindow(m_pDisabled->GetSafeHwnd()))
        m_pDisabled->EnableWindow(TRUE);
    m_pDisabled = nullptr;
    return CDialog::DestroyWindow();
}
