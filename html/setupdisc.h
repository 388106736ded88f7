// The hand-off to a provider's setup program on its setup disc: the macro
// command "setup" and the dialog that asks for the disc.
#pragma once
#include "platform/ui/dialog.h"

class Element_VELNARO;

class CSetupDiscDlg : public CDialog {
public:
    explicit CSetupDiscDlg(LPCTSTR lpszLocation, CWnd* pParent = nullptr);

    // The setup program at the location (with no location, at the root of
    // the first CD-ROM drive): TRUE when it is there, and its path on disk
    // becomes the location.
    BOOL FindSetupProgram();
    // IDOK when the setup program is found without asking, else IDCANCEL.
    int FindWithoutPrompt();

    void OnOK() override;

    CString m_strLocation;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

// "setup": hands the page's program name and password to the setup program
// through the system profile, finds the program and, when the user goes
// ahead, starts it and closes Velnaro.
void RunSetup(Element_VELNARO& step);
