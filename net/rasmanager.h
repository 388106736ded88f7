// The one class that talks to the remote-access service (dial-up
// networking). It is short-lived: each operation builds one, which binds
// the service's functions by name, so the program runs without the service.
// Every phone-book call names the program's own phone book "Velnaro.pbk".
#pragma once
#include "platform/base/collections.h"
#include "platform/system/module.h"
#include "platform/base/object.h"
#include "platform/system/ras.h"
#include "platform/base/str.h"

class CWnd;

// One phone-book entry with its credentials and properties.
class CRasEntryRec : public CObject {
public:
    CRasEntryRec(const CString& strEntryName, const CString& strUserName, const CString& strPassword);
    ~CRasEntryRec() override;
    CRasEntryRec(const CRasEntryRec&) = delete;
    CRasEntryRec& operator=(const CRasEntryRec&) = delete;

    // The local phone number of the properties; empty without them.
    CString GetLocalPhoneNumber() const;

    CString m_strEntryName;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strPhonebookPath;
    CString m_strTelephonyPath;
    RASENTRY* m_pProperties = nullptr;  // owned; null when they cannot be read
};

// Results of the manager besides the service's own codes.
enum : DWORD {
    RASMGR_NOMEMORY = 8,
    RASMGR_NORECORD = 10,
    RASMGR_ERRORSHOWN = 599,
    RASMGR_NOPHONEBOOK = 621,
    RASMGR_NODEVICE = 651,
    RASMGR_SIGNUPREFUSED = 9999,
};

extern const char kPhonebookFileName[];
extern const char kTelephonyFileName[];
extern const char kSignUpEntryName[];

class CRasManager : public CObject {
public:
    CRasManager();
    // Builds the manager, then creates or replaces the phone-book entry for
    // one number of a provider. Values that can come from a page are
    // checked: the script name is a bare name and the name servers are
    // dotted addresses; otherwise nothing is written (see GetCreateResult).
    CRasManager(const CString& strProviderName, const CString& strNumberDescription, const CString& strAreaCode,
                const CString& strPhoneNumber, DWORD dwFramingProtocol, const CString& strNameServer,
                const CString& strAltNameServer, const CString& strDeviceName, const CString& strDeviceType,
                int nTerminalOption, const CString& strScriptName);
    ~CRasManager() override;
    CRasManager(const CRasManager&) = delete;
    CRasManager& operator=(const CRasManager&) = delete;

    // The entry creation above for a caller that wants only its result.
    static DWORD CreateEntry(const CString& strProviderName, const CString& strNumberDescription,
                             const CString& strAreaCode, const CString& strPhoneNumber, DWORD dwFramingProtocol,
                             const CString& strNameServer, const CString& strAltNameServer,
                             const CString& strDeviceName, const CString& strDeviceType, int nTerminalOption,
                             const CString& strScriptName);

    BOOL BindRasFunctions();
    // Clears the process-wide function table; ReleaseLibrary does nothing
    // (the libraries stay loaded).
    void ReleaseRasFunctions();
    void ReleaseLibrary() {}

    int EnumDevices(CStringArray& names, CStringArray& types);
    DWORD EnumEntries();
    CRasEntryRec* GetEntry(int nIndex) const;
    BOOL GetConnectionStatus(const CString& strEntryName, CString& strText);
    // With bHangUp the connected connection (or else the last one listed,
    // a call still dialing or failed) is hung up; without it nothing is.
    // pstrEntryName, when given, receives the connected call's entry name.
    HRASCONN FindActiveConnection(BOOL bHangUp, CString* pstrEntryName = nullptr);
    void DeleteEntry(const CString& strEntryName);
    BOOL ShowDialError(DWORD dwCode, BOOL bOfferRetry);
    DWORD ConnectSignUp(const CString& strDeviceName, const CString& strDeviceType, const CString& strAreaCode,
                        const CString& strPhoneNumber);
    void CheckModemPort();
    DWORD Dial(const CString& strEntryName, const CString& strUserName, const CString& strPassword);

    BOOL IsBound() const { return m_bBound; }
    int GetDeviceCount() const { return m_nDeviceCount; }
    int GetEntryCount() const { return m_nEntryCount; }
    const CStringArray& GetEntryNames() const { return m_entryNames; }
    const CString& GetPhonebookPath() const { return m_strPhonebookPath; }
    DWORD GetCreateResult() const { return m_dwCreateResult; }
    HRASCONN GetActiveConnection() const { return m_hActiveConnection; }

private:
    void Construct();
    void DeleteEntries();
    void CreateProviderEntry(const CString& strProviderName, const CString& strNumberDescription,
                             const CString& strAreaCode, const CString& strPhoneNumber, DWORD dwFramingProtocol,
                             const CString& strNameServer, const CString& strAltNameServer, CString strDeviceName,
                             CString strDeviceType, int nTerminalOption, const CString& strScriptName);
    // The active connections; 0, 8 (no memory) or 599 (any other failure).
    DWORD ListConnections(std::vector<RASCONN>& conns);

    int m_nEntryCount = 0;
    CStringArray m_entryNames;
    CObArray m_entries;
    HRASCONN m_hActiveConnection = 0;
    int m_nDeviceCount = 0;
    HMODULE m_hRasApi = nullptr;
    HMODULE m_hRnaph = nullptr;
    CString m_strPhonebookPath;
    CString m_strTelephonyPath;
    BOOL m_bBound = FALSE;
    CStringArray m_deviceNames;
    CStringArray m_deviceTypes;
    DWORD m_dwCreateResult = 0;
};

// "(555) 123-4567" gives "555" and "123-4567"; FALSE for a null text.
BOOL SplitPhoneNumber(LPCTSTR pszText, CString& strLocalNumber, CString& strAreaCode);
// "a.b.c.d" into four bytes; an empty text gives 0.0.0.0.
void ParseDottedAddress(const CString& strText, BYTE bytes[4]);
// A name without directories or "..", as a script name from a page must be.
BOOL IsBareFileName(const CString& strName);

// The sign-up service's account and name servers: installation settings in
// section "SignUp" of "velnaro.ini" ("UserName", default "velnaro";
// "Password", no default, protected or clear; "NameServer", "AltNameServer").
struct SignUpSettings {
    CString strUserName;
    CString strPassword;
    CString strNameServer;
    CString strAltNameServer;
};
SignUpSettings ReadSignUpSettings();

// A call as the user sees it: the dial dialog the manager runs. The network
// layer registers its dial window at start-up; without it (no user
// interface) dialing reports 2.
class IDialServices {
public:
    virtual ~IDialServices() = default;
    // 0 when connected, the service's error code, 665, or 2 when cancelled.
    virtual DWORD RunDialDialog(CRasEntryRec* /*pEntry*/, CWnd* /*pParent*/) { return 2; }
};
IDialServices& DialServices();
// Null puts the defaults back.
void RegisterDialServices(IDialServices* pServices);
// DialServices().RunDialDialog without a parent.
DWORD RunDialDialog(CRasEntryRec* pEntry);

// The dial notification: the registered message "RasDialEvent" (first
// parameter the connection state, second the error code), posted by
// RasDialNotifier to the notification window. The dial dialog sets the
// window while it is open and clears it when it closes, so late events of
// a call are dropped.
extern const UINT WM_RASDIALEVENT_REG;
void SetDialNotifyWindow(HWND hWnd);
HWND GetDialNotifyWindow();
void RasDialNotifier(UINT unMsg, RASCONNSTATE state, DWORD dwError);

// The bound functions, process-wide (null until bound).
struct RasFunctionTable {
    PFN_RasSetEntryDialParams RasSetEntryDialParams;
    PFN_RasHangUp RasHangUp;
    PFN_RasDial RasDial;
    PFN_RasEnumConnections RasEnumConnections;
    PFN_RasGetConnectStatus RasGetConnectStatus;
    PFN_RasEnumDevices RasEnumDevices;
    PFN_RasGetEntryProperties RasGetEntryProperties;
    PFN_RasSetEntryProperties RasSetEntryProperties;
    PFN_RasValidateEntryName RasValidateEntryName;
    PFN_RasDeleteEntry RasDeleteEntry;
    PFN_RasEnumEntries RasEnumEntries;
    PFN_RasGetEntryDialParams RasGetEntryDialParams;
    PFN_RasEditPhonebookEntry RasEditPhonebookEntry;
    PFN_RasCreatePhonebookEntry RasCreatePhonebookEntry;
    PFN_XRasGetDeviceInfo XRasGetDeviceInfo;
    PFN_XRasSetDeviceInfo XRasSetDeviceInfo;
    PFN_XRasEditModemEntry XRasEditModemEntry;
    PFN_XRasSetPortInfo XRasSetPortInfo;
    PFN_XRasGetModemTypeInfo XRasGetModemTypeInfo;
    PFN_RasSetPortInfo RasSetPortInfo;
    PFN_XRasGetPortInfo XRasGetPortInfo;
    PFN_XRasSetCurModemInfo XRasSetCurModemInfo;
    PFN_RasGetErrorString RasGetErrorString;
    PFN_XRasGetLocation XRasGetLocation;
    PFN_XRasReconcileNumberToDial XRasReconcileNumberToDial;
    PFN_XRasSetCurrentLocation XRasSetCurrentLocation;
    PFN_XRasEnumLocations XRasEnumLocations;
};
extern RasFunctionTable g_ras;
