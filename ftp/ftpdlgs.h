// The FTP window's dialogs: the site list and one site's settings, and the
// rename, directory and drive dialogs of its commands.
#pragma once
#include "ftp/ftpsites.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include <memory>

class CFTPDoc;
class CFont;

// The 14 server type texts of the site dialog's type box.
extern const char* const kFtpServerTypeTexts[14];

class CFtpSiteInfoDlg : public CDialog {
public:
    CFtpSiteInfoDlg(CFtpConnectionArray* pSites, CWnd* pParent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Fills the eight fields from a site, and a new site from them.
    void TakeSite(const CFtpConnection& site);
    CFtpConnection* MakeSite() const;

    CFtpConnectionArray* m_pSites;
    CString m_strName, m_strAddress, m_strDescription, m_strType = "Auto Detect";
    CString m_strUser, m_strPassword, m_strAccount, m_strInitialDirectory;
};

class CFtpSitesDlg : public CDialog {
public:
    // nComboIndex is the sites box's position: 0 not connected, n site n - 1.
    CFtpSitesDlg(CFTPDoc* pDoc, CWnd* pParent, int nComboIndex, BOOL bConnected);
    ~CFtpSitesDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Sorts the document's list by the sort column and shows it.
    void FillList();
    void SelectByName(const CString& strName);
    // The row of that site, or none.
    void SelectSite(const CFtpConnection* pSite);
    CColumnList& GetList() { return m_list; }

    CFTPDoc* m_pDoc;
    int m_nSelectedIndex;
    BOOL m_bConnected;
    CFtpConnection* m_pCurrentSite = nullptr;
    int m_bConnectChosen = 0;

    afx_msg void OnConnect();
    afx_msg void OnCreateSite();
    afx_msg void OnRemove();
    afx_msg void OnProperties();
    afx_msg void OnSelectionChange();
    afx_msg void OnSortChange();

protected:
    void UpdateConnectButton();
    DECLARE_MESSAGE_MAP()

private:
    CColumnList m_list;
    std::unique_ptr<CFont> m_pListFont;
};

class CFtpRenameDlg : public CDialog {
public:
    explicit CFtpRenameDlg(CWnd* pParent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_strCurrentDirectory, m_strFrom, m_strTo;
};

class CFtpChangeDirDlg : public CDialog {
public:
    explicit CFtpChangeDirDlg(CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_strCurrentDirectory, m_strNewDirectory;
};

class CFtpCreateDirDlg : public CDialog {
public:
    explicit CFtpCreateDirDlg(CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_strName;
};

class CFtpSelectDriveDlg : public CDialog {
public:
    CFtpSelectDriveDlg(CFTPDoc* pDoc, CWnd* pParent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CColumnList& GetList() { return m_list; }

    CFTPDoc* m_pDoc;
    int m_nSelectedIndex = -1;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CColumnList m_list;
};
