// The news window's one-line input dialog: a prompt and an edit field; the
// caller sets the caption, the prompt, the text and the help id.
#pragma once
#include "platform/ui/dialog.h"

class CInputDialog : public CDialog {
public:
    explicit CInputDialog(CWnd* pParent = nullptr);

    CString m_strText;
    CString m_strCaption;
    CString m_strPrompt;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
