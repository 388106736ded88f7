// The provider dialogs: the Internet Providers list (template 137), one
// provider's information (1587) and its billing and service information
// (415), over the provider database "appdata.dat".
#pragma once
#include "platform/ui/dialog.h"

#include <memory>
#include "resources/controls.h"
#include "resources/templates.h"

class CAppData;
class CProviderEntry;

class CInternetProvidersDlg : public CDialog {
public:
    explicit CInternetProvidersDlg(CWnd* pParent = nullptr);
    ~CInternetProvidersDlg() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void FillList();
    void UpdateButtons();
    afx_msg void OnBrowse();
    afx_msg void OnProperties();
    afx_msg void OnCreate();
    afx_msg void OnRemove();

    std::unique_ptr<CAppData> m_pAppData;
    DECLARE_MESSAGE_MAP()
};

// Edits a copy of the provider: Cancel, here or after the billing dialog,
// leaves the record as it was. A name another provider of the database
// already has is refused.
class CProviderInfoDlg : public CDialog {
public:
    CProviderInfoDlg(CProviderEntry* pEntry, CWnd* pParent, const CAppData* pAppData = nullptr);
    ~CProviderInfoDlg() override;

    CString m_strName;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strPopServer;
    CString m_strSmtpServer;
    CString m_strNewsServer;
    CString m_strClarinet;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnInformation();

    CProviderEntry* m_pEntry;
    std::unique_ptr<CProviderEntry> m_pCopy;
    const CAppData* m_pAppData;
    DECLARE_MESSAGE_MAP()
};

class CBillingInfoDlg : public CDialog {
public:
    CBillingInfoDlg(CWnd* pParent, CProviderEntry* pEntry);
    ~CBillingInfoDlg() override;

    CString m_strHomePage;
    CString m_strBillingMail;
    CString m_strBillingPhone;
    float m_fMonthlyFee = 0;
    float m_fCostPerHour = 0;
    float m_fFreeHours = 0;
    UINT m_nBillingDay = 0;
    float m_fCharges = 0;
    CString m_strServiceHomePage;
    CString m_strServiceMail;
    CString m_strServicePhone;
    CString m_strServicePolicy;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnFeeKillFocus();

    CProviderEntry* m_pEntry;
    float m_fSavedMonthlyFee = 0;
    float m_fSavedFreeHours = 0;
    float m_fSavedCostPerHour = 0;
    BOOL m_bInFeeCheck = FALSE;
    BOOL m_bCheckDay = FALSE;  // the day's range is checked when the dialog is confirmed
    DECLARE_MESSAGE_MAP()
};

// Runs the Internet Providers dialog modally. The providers are every
// account's: for a user who may not change them (CanChangeInstallation)
// nothing is shown, IDCANCEL.
INT_PTR RunInternetProvidersDialog(CWnd* pParent);
