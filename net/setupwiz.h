// The set-up wizard: the user accounts, the area code and the modem, then
// the installation's local set-up page "autoisp.htm", or the sign-up call
// and the sign-up page, or nothing more for an existing connection.
#pragma once
#include "core/bitmapstatic.h"
#include "platform/base/collections.h"
#include "platform/ui/dialog.h"
#include "resources/controls.h"
#include "resources/templates.h"

class CFont;

// The wizard's flag for the user set-up pages (a first start, and the menu).
constexpr int SETUPWIZ_USERSETUP = 2;

class CSetupWizWelcome : public CPropertyPage {
public:
    CSetupWizWelcome();
    ~CSetupWizWelcome() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

protected:
    afx_msg void OnSetUpUsers();
    CFont* m_pTitleFont = nullptr;
    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

class CSetupWizTelNumPg : public CPropertyPage {
public:
    CSetupWizTelNumPg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    CString m_strAreaCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAreaCodeChange();
    void UpdateButtons();
    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

class CSetupWizSelectPortPg : public CPropertyPage {
public:
    CSetupWizSelectPortPg();
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    CStringArray m_deviceNames;
    CStringArray m_deviceTypes;
    CString m_strDeviceName;
    CString m_strDeviceType;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelectionChange();
    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

class CSetupWizSetupCompleteAutomac : public CPropertyPage {
public:
    CSetupWizSetupCompleteAutomac();
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

protected:
    CBitmapStatic m_picture;
};

class CSetupWizProviderInfoSavedPg : public CPropertyPage {
public:
    CSetupWizProviderInfoSavedPg();
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

protected:
    CBitmapStatic m_picture;
};

class CSetupWizProviderDialinPg : public CPropertyPage {
public:
    CSetupWizProviderDialinPg();
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

protected:
    CBitmapStatic m_picture;
};

class CSetupWizProviderAskPg : public CPropertyPage {
public:
    CSetupWizProviderAskPg();
    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    int m_nProviderChoice = 0;  // 0 select a provider, 1 an existing connection

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoice();
    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

// 1 when the user pressed Finish, 2 otherwise.
int ExecuteSetupWizard(CWnd* pParent, int nFlags);

// The sign-up number of the installation: its digits, the first three the
// area code and the rest the local number.
void SplitSignUpNumber(const CString& strNumber, CString& strAreaCode, CString& strLocalNumber);
// The sign-up page: standard address 13 and its query.
CString BuildSignUpAddress(const CString& strBase, const CString& strAreaCode, const CString& strOem);
