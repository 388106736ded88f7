// "Internet Connection" (template 448): dials one phone-book entry and shows
// the progress until the connection is made or fails. The result is 0 when
// connected, the service's error code, 665 when the modem port has no
// settings, or 2 when the user cancelled.
//
// CDialDlg holds the dialog's fields and handlers; the window it runs in
// (its controls, its "RasDialEvent" target) is reached through IDialView.
#pragma once
#include "platform/base/collections.h"
#include "platform/system/ras.h"
#include "platform/base/str.h"
#include "resources/controls.h"
#include "resources/templates.h"

class CRasEntryRec;

// What the dial dialog needs of its window and controls.
class IDialView {
public:
    virtual ~IDialView() = default;
    virtual HWND GetNotifyWindow() = 0;  // receives "RasDialEvent"
    virtual void SetTitle(const CString& strTitle) = 0;
    virtual void EnableControl(UINT nID, BOOL bEnable) = 0;
    virtual void SetCheck(UINT nID, BOOL bChecked) = 0;
    virtual BOOL GetCheck(UINT nID) = 0;
    virtual void SetText(UINT nID, const CString& strText) = 0;
    // Data exchange of the three edit fields (password, user name, number).
    virtual void ExchangeFields(CString& strPassword, CString& strUserName, CString& strPhoneNumber,
                                BOOL bSaveAndValidate) = 0;
    virtual void AddLocation(const CString& strName, DWORD dwID) = 0;
    // Selects the location of exactly that name, else the first; none when empty.
    virtual void SelectLocation(const CString& strName) = 0;
    virtual BOOL GetSelectedLocation(CString& strName, DWORD& dwID) = 0;
    virtual void EndDialog(int nResult) = 0;
    virtual BOOL IsEnded() = 0;
    virtual void ShowWarning(const CString& strText) = 0;  // beep, task-modal warning box
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

class CDialDlg {
public:
    CDialDlg(CRasEntryRec* pEntry, IDialView* pView);
    ~CDialDlg();
    CDialDlg(const CDialDlg&) = delete;
    CDialDlg& operator=(const CDialDlg&) = delete;

    BOOL OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnRasDialEvent(DWORD dwState, DWORD dwError);
    void OnLocationChange();
    void OnPhoneNumberChange();
    // The window is going: no more events reach it, and a dial script that
    // holds the password is removed.
    void OnDestroy();

    CString m_strPassword;
    CString m_strUserName;
    CString m_strPhoneNumber;
    const RASDIALPARAMS& GetDialParams() const { return m_params; }

private:
    void UpdateData(BOOL bSave) { m_pView->ExchangeFields(m_strPassword, m_strUserName, m_strPhoneNumber, bSave); }
    CString NumberToDial(const CString& strLocation, DWORD dwLocationID);
    void Finish(int nResult);
    BOOL IsSignUp() const;

    CRasEntryRec* m_pEntry;
    IDialView* m_pView;
    RASDIALPARAMS m_params{};
    CStringArray m_locationNames;
    CDWordArray m_locationIDs;
    CString m_strPhonebookPath;
    CString m_strTelephonyPath;
    CString m_strGeneratedScript;
    HWND m_hNotifyWnd = nullptr;
};

// The connection handle of the call being dialed (process-wide).
extern HRASCONN g_hDialConnection;

// The progress text of a connection state; null for states without one.
const char* DialStateText(DWORD dwState);
