// The monitor dialogs: Select News Monitor picks one of the eight monitors,
// Monitor Properties edits a monitor's name and picture.
#pragma once
#include "platform/ui/dialog.h"

class CSelectMonitorDlg : public CDialog {
public:
    explicit CSelectMonitorDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // After OK: the chosen monitor's number (1..8).
    int m_nMonitor = -1;

protected:
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

class CMonitorPropertiesDlg : public CDialog {
public:
    explicit CMonitorPropertiesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Set before the dialog runs, read after OK. The monitor file is carried
    // through unchanged.
    CString m_strName;
    CString m_strImage;
    CString m_strMonitorFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The members into the controls without the image box's own change
    // clearing the subject.
    void ShowValues();
    void ClearSubject();

    afx_msg void OnSubjectChange();
    afx_msg void OnChooseImage();
    afx_msg void OnImageChange();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bShowing = FALSE;
};

// TRUE when the text has at least n characters; otherwise tells the user.
BOOL CheckMinimumLength(const CString& strText, int n);
// TRUE when the file (a bare name means one in the run-time resource
// directory) is a Windows bitmap; otherwise tells the user what is wrong.
BOOL ValidateBitmapFile(const CString& strName);
