// The browser's small dialogs: Open Internet Location (an address and its
// kind), View Source (the page's text) and Authorization (a name and a
// password for a protected page).
#pragma once
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"

class COpenLocationDlg : public CDialog {
public:
    explicit COpenLocationDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // Puts the prefix of string nPrefixID ("http://", "ftp://", "gopher://")
    // in front of the location in place of its own scheme.
    void SetScheme(UINT nPrefixID);

    CEdit m_editLocation;
    CString m_strLocation;
    int m_nKind = 0;  // 0 HTTP, 1 Gopher, 2 FTP

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHttp();
    afx_msg void OnGopher();
    afx_msg void OnFtp();
    DECLARE_MESSAGE_MAP()
};

class CViewSourceDlg : public CDialog {
public:
    explicit CViewSourceDlg(CWnd* pParent = nullptr);
    CString m_strSource;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CFont m_fixedFont;  // the source's columns line up
};

class CAuthorizationDlg : public CDialog {
public:
    explicit CAuthorizationDlg(CWnd* pParent = nullptr);
    CString m_strName;
    CString m_strPassword;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
