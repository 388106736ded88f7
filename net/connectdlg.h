// "Connect to the Internet" (template 1588): the phone book's entries with
// their numbers and whether they are connected, and Dial, Disconnect,
// Create, Delete and Properties. It keeps one CRasManager while it is open
// and replaces it whenever the phone book changes.
//
// CConnectDlg holds the dialog's fields and handlers; its window and the
// connection list are reached through IConnectView.
#pragma once
#include "platform/system/ras.h"
#include "platform/base/str.h"
#include "resources/controls.h"
#include "resources/templates.h"

class CRasEntryRec;
class CRasManager;

// What the Connect dialog needs of its window and its three-column list.
class IConnectView {
public:
    virtual ~IConnectView() = default;
    virtual HWND GetWindow() = 0;  // the parent of the service's editors
    virtual void EnableControl(UINT nID, BOOL bEnable) = 0;
    virtual int GetListClientWidth() = 0;
    virtual void SetColumnWidths(int nConnection, int nPhoneNumber, int nStatus) = 0;
    virtual void ResetList() = 0;
    virtual int AddRow(const CString& strName, const CString& strPhone, const CString& strStatus,
                       CRasEntryRec* pEntry) = 0;
    virtual int GetRowCount() = 0;
    virtual int GetSelectedRow() = 0;  // -1 when none
    virtual void SelectRow(int nRow) = 0;
    virtual CString GetRowStatus(int nRow) = 0;
    virtual CRasEntryRec* GetRowData(int nRow) = 0;
    virtual void ShowWarning(const CString& strText) = 0;  // beep, task-modal warning box
    virtual void EndDialog(int nResult) = 0;
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

class CConnectDlg {
public:
    explicit CConnectDlg(IConnectView* pView);
    ~CConnectDlg();
    CConnectDlg(const CConnectDlg&) = delete;
    CConnectDlg& operator=(const CConnectDlg&) = delete;

    BOOL OnInitDialog();
    DWORD FillList();
    void OnSelectionChange();
    void OnDial();
    void OnDisconnect();
    void OnCreateEntry();
    void OnDeleteEntry();
    void OnProperties();
    void OnCancel();

    HRASCONN GetConnectedConnection() const { return m_hConnected; }

private:
    void ReplaceManager();
    void SetButtons(BOOL bDial, BOOL bDisconnect);

    IConnectView* m_pView;
    CRasManager* m_pManager = nullptr;
    HRASCONN m_hConnected = 0;
    CString m_strPhonebookPath;
    CString m_strTelephonyPath;
};

extern const char kNoRasText[];
