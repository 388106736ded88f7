// The class library's printing dialog: shown by the print loop while a job
// runs, it names the document, the printer and the page being printed, and
// its Cancel ends the job before the next page.
#pragma once
#include "platform/ui/dialog.h"

class CPrintingDialog : public CDialog {
public:
    CPrintingDialog();
    // Modeless, over the parent, which stays disabled until the dialog goes.
    BOOL Create(CWnd* pParent, const CString& strDocument, const CString& strPrinter, const CString& strPort);
    void SetPageText(const CString& strText);
    // Lets the user's clicks in; TRUE once Cancel was pressed.
    BOOL CheckAborted();
    BOOL DestroyWindow() override;

protected:
    void OnCancel() override;

private:
    CWnd* m_pDisabled = nullptr;
    BOOL m_bAborted = FALSE;
};
