/*
 * Wraps the dial-up service: it finds the service's functions at run time, writes phone book
 * entries, lists and ends connections, and starts calls. Service calls go through one function
 * table, g_ras, which constructing a CRasManager fills; methods test m_bBound or rely on their
 * caller having done so. An entry is written in two steps, first its properties and then its dial
 * parameters with user name and password. A call is a CRasEntryRec handed to the registered dial
 * services or, for Dial, an external program. RasDialNotifier posts a call's progress to the
 * window named by SetDialNotifyWindow.
 */
#include "net/rasmanager.h"

#include "net/appdata.h"
#include "net/netbase.h"
#include "net/tcpipsettings.h"
#include "platform/system/dataprotect.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/system/process.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/base/registered.h"
#include "platform/base/str.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/app.h"
#include "platform/base/lasterror.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

const char kPhonebookFileName[] = "Velnaro.pbk";
const char kTelephonyFileName[] = "Telephon.dat";
const char kSignUpEntryName[] = "Velnaro Setup";

// Shared by all managers and records. The slots are null until a manager has bound them, so code
// that can run without one, such as ShowDialError and the CRasEntryRec constructor, tests its slot
// first.
RasFunctionTable g_ras{};

const UINT WM_RASDIALEVENT_REG = RegisterWindowMessage("RasDialEvent");

namespace {

HWND g_hDialNotifyWnd = nullptr;

// Cuts the text to what fits and always ends it: a field of 4 takes "abcdef" as "abc". Bytes after
// the end mark keep what they held.
template <size_t N> void SetText(char (&dst)[N], const CString& src)
{
    const size_t n = std::min<size_t>(size_t(src.GetLength()), N - 1);
    std::memcpy(dst, src.c_str(), n);
    dst[n] = 0;
}

// strnlen stops at the end of the field, so one filled to its last byte without an end mark is not
// read past.
template <size_t N> CString GetText(const char (&src)[N]) { return CString(src, int(strnlen(src, N))); }

int AppMessageBox(const CString& strText, UINT nType) { return AfxMessageBox(strText, nType); }

// Every byte of a record that carried a password is cleared after use.
template <class T> void Wipe(T& record) { std::memset(static_cast<void*>(&record), 0, sizeof record); }

// The service's default entry properties in a zeroed record.
bool ReadDefaultProperties(const CString& strPhonebook, RASENTRY& entry)
{
    DWORD cb = 0;
    g_ras.RasGetEntryProperties(strPhonebook, "", nullptr, &cb, nullptr, nullptr);
    std::memset(&entry, 0, sizeof entry);
    // A service that reports a smaller record gets its own size; one that reports a larger one, or
    // none, gets ours. Callers go on when the read fails, so the record is cleared and its size
    // set beforehand.
    entry.dwSize = cb ? std::min<DWORD>(cb, sizeof entry) : DWORD(sizeof entry);
    DWORD cbRead = sizeof entry;
    return g_ras.RasGetEntryProperties(strPhonebook, "", &entry, &cbRead, nullptr, nullptr) == 0;
}

void SetAddress(RASIPADDR& addr, const CString& strText)
{
    BYTE b[4];
    ParseDottedAddress(strText, b);
    addr = {b[0], b[1], b[2], b[3]};
}

// What differs between a provider's entry and the sign-up entry; every other
// field is the same for both.
struct EntryFields {
    DWORD dwOptions;
    const CString& strArea;
    const CString& strLocal;
    const CString& strNameServer;
    const CString& strAltNameServer;
    DWORD dwProtocols;
    DWORD dwFraming;
    CString strScript;
    const CString& strDeviceType;
    const CString& strDeviceName;
};

// Overwrites the defaults field by field; what is not named here keeps the value
// ReadDefaultProperties got from the service.
void FillEntry(RASENTRY& entry, const EntryFields& f)
{
    entry.dwfOptions = f.dwOptions;
    entry.dwCountryID = 1;
    entry.dwCountryCode = 1;
    SetText(entry.szAreaCode, f.strArea);
    SetText(entry.szLocalPhoneNumber, f.strLocal);
    entry.dwAlternateOffset = 0;
    entry.ipaddr = {0, 0, 0, 0};
    SetAddress(entry.ipaddrDns, f.strNameServer);
    SetAddress(entry.ipaddrDnsAlt, f.strAltNameServer);
    entry.ipaddrWins = {0, 0, 0, 0};
    entry.ipaddrWinsAlt = {0, 0, 0, 0};
    entry.dwFrameSize = 0;
    entry.dwfNetProtocols = f.dwProtocols;
    entry.dwFramingProtocol = f.dwFraming;
    SetText(entry.szScript, f.strScript);
    entry.szAutodialDll[0] = 0;
    entry.szAutodialFunc[0] = 0;
    SetText(entry.szDeviceType, f.strDeviceType);
    SetText(entry.szDeviceName, f.strDeviceName);
    entry.szX25PadType[0] = entry.szX25Address[0] = entry.szX25Facilities[0] = entry.szX25UserData[0] = 0;
    entry.dwChannels = 2;
    entry.dwReserved1 = entry.dwReserved2 = 0;
}

}  // namespace

// ---- CRasEntryRec ----

CRasEntryRec::CRasEntryRec(const CString& strEntryName, const CString& strUserName, const CString& strPassword)
    : m_strEntryName(strEntryName),
      m_strUserName(strUserName),
      m_strPassword(strPassword),
      m_strPhonebookPath(GetNetBaseDirectory() + kPhonebookFileName),
      m_strTelephonyPath(GetNetBaseDirectory() + kTelephonyFileName)
{
    // Without the function the record still carries its names and paths but has no properties, so
    // m_pProperties must be tested before use, as GetLocalPhoneNumber does.
    if (!g_ras.RasGetEntryProperties)
        return;
    DWORD cb = 0;
    g_ras.RasGetEntryProperties(m_strPhonebookPath, m_strEntryName, nullptr, &cb, nullptr, nullptr);
    // Allocated with calloc to go with the free in the destructor.
    auto* pEntry = static_cast<RASENTRY*>(std::calloc(1, sizeof(RASENTRY)));
    if (!pEntry)
        return;
    pEntry->dwSize = sizeof(RASENTRY);
    DWORD cbEntry = sizeof(RASENTRY);
    // An entry that is not in the phone book yet ends here too. That is no error: the record just
    // stays without properties.
    if (g_ras.RasGetEntryProperties(m_strPhonebookPath, m_strEntryName, pEntry, &cbEntry, nullptr, nullptr) != 0) {
        std::free(pEntry);
        return;
    }
    m_pProperties = pEntry;
}

CRasEntryRec::~CRasEntryRec() { std::free(m_pProperties); }

CString CRasEntryRec::GetLocalPhoneNumber() const
{
    return m_pProperties ? GetText(m_pProperties->szLocalPhoneNumber) : CString();
}

// ---- Binding ----

BOOL CRasManager::BindRasFunctions()
{
    // A library already loaded is used as it is. RNAPH32.DLL may be missing, as it only supplies
    // what RASAPI32.DLL does not export; without RASAPI32.DLL nothing is bound.
    m_hRnaph = GetModuleHandle("RNAPH32.DLL");
    if (!m_hRnaph)
        m_hRnaph = LoadLibrary("RNAPH32.DLL");
    m_hRasApi = GetModuleHandle("RASAPI32.DLL");
    if (!m_hRasApi)
        m_hRasApi = LoadLibrary("RASAPI32.DLL");
    if (!m_hRasApi)
        return FALSE;

    struct Binding {
        const char* pszName;
        void* pSlot;
    };
    const Binding bindings[] = {
        {"RasSetEntryDialParams", &g_ras.RasSetEntryDialParams},
        {"RasHangUpA", &g_ras.RasHangUp},
        {"RasDialA", &g_ras.RasDial},
        {"RasEnumConnectionsA", &g_ras.RasEnumConnections},
        {"RasGetConnectStatusA", &g_ras.RasGetConnectStatus},
        {"RasEnumDevices", &g_ras.RasEnumDevices},
        {"RasGetEntryProperties", &g_ras.RasGetEntryProperties},
        {"RasSetEntryProperties", &g_ras.RasSetEntryProperties},
        {"RasValidateEntryName", &g_ras.RasValidateEntryName},
        {"RasDeleteEntry", &g_ras.RasDeleteEntry},
        {"RasEnumEntries", &g_ras.RasEnumEntries},
        {"RasGetEntryDialParams", &g_ras.RasGetEntryDialParams},
        {"RasEditPhonebookEntry", &g_ras.RasEditPhonebookEntry},
        {"RasCreatePhonebookEntry", &g_ras.RasCreatePhonebookEntry},
        {"XRasGetDeviceInfo", &g_ras.XRasGetDeviceInfo},
        {"XRasSetDeviceInfo", &g_ras.XRasSetDeviceInfo},
        {"XRasEditModemEntry", &g_ras.XRasEditModemEntry},
        {"XRasSetPortInfo", &g_ras.XRasSetPortInfo},
        {"XRasGetModemTypeInfo", &g_ras.XRasGetModemTypeInfo},
        {"RasSetPortInfo", &g_ras.RasSetPortInfo},
        {"XRasGetPortInfo", &g_ras.XRasGetPortInfo},
        {"XRasSetCurModemInfo", &g_ras.XRasSetCurModemInfo},
        {"RasGetErrorString", &g_ras.RasGetErrorString},
        {"XRasGetLocation", &g_ras.XRasGetLocation},
        {"XRasReconcileNumberToDial", &g_ras.XRasReconcileNumberToDial},
        {"XRasSetCurrentLocation", &g_ras.XRasSetCurrentLocation},
        {"XRasEnumLocations", &g_ras.XRasEnumLocations},
    };
    // Fails to compile when a slot is added to the table without a binding, or the reverse.
    static_assert(std::size(bindings) == 27 && sizeof(RasFunctionTable) == 27 * sizeof(FARPROC));
    for (const Binding& b : bindings) {
        FARPROC pfn = GetProcAddress(m_hRasApi, b.pszName);
        if (!pfn && m_hRnaph)
            pfn = GetProcAddress(m_hRnaph, b.pszName);
        // One missing function makes the whole result FALSE, though slots already filled stay
        // filled. A single slot that is not null therefore does not prove a complete binding;
        // m_bBound does.
        if (!pfn)
            return FALSE;
        // Copies the pointer's bytes, since each slot has a function pointer type of its own that
        // is not known here.
        std::memcpy(b.pSlot, &pfn, sizeof pfn);
    }
    return TRUE;
}

// Clears the table for every manager, not just this one, and leaves m_bBound as it was, so no
// manager may be used afterwards until one is constructed anew.
void CRasManager::ReleaseRasFunctions() { g_ras = RasFunctionTable{}; }

// ---- Construction ----

void CRasManager::Construct()
{
    m_strPhonebookPath = GetNetBaseDirectory() + kPhonebookFileName;
    m_strTelephonyPath = GetNetBaseDirectory() + kTelephonyFileName;
    m_bBound = BindRasFunctions();
    if (m_bBound)
        m_nDeviceCount = EnumDevices(m_deviceNames, m_deviceTypes);
}

CRasManager::CRasManager() { Construct(); }

CRasManager::CRasManager(const CString& strProviderName, const CString& strNumberDescription,
                         const CString& strAreaCode, const CString& strPhoneNumber, DWORD dwFramingProtocol,
                         const CString& strNameServer, const CString& strAltNameServer, const CString& strDeviceName,
                         const CString& strDeviceType, int nTerminalOption, const CString& strScriptName)
{
    Construct();
    CreateProviderEntry(strProviderName, strNumberDescription, strAreaCode, strPhoneNumber, dwFramingProtocol,
                        strNameServer, strAltNameServer, strDeviceName, strDeviceType, nTerminalOption, strScriptName);
}

DWORD CRasManager::CreateEntry(const CString& strProviderName, const CString& strNumberDescription,
                               const CString& strAreaCode, const CString& strPhoneNumber, DWORD dwFramingProtocol,
                               const CString& strNameServer, const CString& strAltNameServer,
                               const CString& strDeviceName, const CString& strDeviceType, int nTerminalOption,
                               const CString& strScriptName)
{
    // The constructor does the work but can return nothing; its outcome is left in
    // m_dwCreateResult and read back here.
    CRasManager manager(strProviderName, strNumberDescription, strAreaCode, strPhoneNumber, dwFramingProtocol,
                        strNameServer, strAltNameServer, strDeviceName, strDeviceType, nTerminalOption, strScriptName);
    return manager.GetCreateResult();
}

CRasManager::~CRasManager() { DeleteEntries(); }

void CRasManager::DeleteEntries()
{
    // m_entries owns its records, so pointers handed out by GetEntry are dead after this. The
    // names go too, as both lists share one index.
    for (CObject* p : m_entries)
        delete p;
    m_entries.RemoveAll();
    m_entryNames.RemoveAll();
}

// ---- Devices and entries ----

int CRasManager::EnumDevices(CStringArray& names, CStringArray& types)
{
    names.RemoveAll();
    types.RemoveAll();
    DWORD cb = 0;
    DWORD nCount = 0;
    g_ras.RasEnumDevices(nullptr, &cb, &nCount);
    if (nCount == 0)
        return 0;
    std::vector<RASDEVINFO> devices(nCount);
    devices[0].dwSize = sizeof(RASDEVINFO);
    cb = DWORD(nCount * sizeof(RASDEVINFO));
    if (g_ras.RasEnumDevices(devices.data(), &cb, &nCount) != 0)
        return 0;
    for (DWORD i = 0; i < nCount && i < devices.size(); ++i) {
        names.Add(GetText(devices[i].szDeviceName));
        types.Add(GetText(devices[i].szDeviceType));
    }
    if (names.GetSize() == 0)
        return 0;
    // Listing has a side effect: the first device found is handed to the service each time.
    g_ras.XRasSetDeviceInfo(types[0], names[0]);
    return names.GetSize();
}

// Returns 0 with both lists filled. RASMGR_ERRORSHOWN tells the caller that the user has already
// seen a message, RASMGR_NOPHONEBOOK is returned in silence, and a failure of the second try comes
// back as the service's own code.
DWORD CRasManager::EnumEntries()
{
    DeleteEntries();
    m_nEntryCount = 0;
    std::vector<RASENTRYNAME> names(1);
    names[0].dwSize = sizeof(RASENTRYNAME);
    DWORD cb = sizeof(RASENTRYNAME);
    DWORD nCount = 0;
    DWORD rc = g_ras.RasEnumEntries(nullptr, m_strPhonebookPath, names.data(), &cb, &nCount);
    if (rc == ERROR_BUFFER_TOO_SMALL) {
        try {
            // cb is now the size needed. The extra record leaves room for an entry added between
            // the two calls: 3 entries give an array of 4.
            names.assign(cb / sizeof(RASENTRYNAME) + 1, RASENTRYNAME{});
        } catch (const std::bad_alloc&) {
            ShowDialError(RASMGR_NOMEMORY, FALSE);
            return RASMGR_NOMEMORY;
        }
        names[0].dwSize = sizeof(RASENTRYNAME);
        cb = DWORD(names.size() * sizeof(RASENTRYNAME));
        rc = g_ras.RasEnumEntries(nullptr, m_strPhonebookPath, names.data(), &cb, &nCount);
        if (rc)
            return rc;
    } else if (rc == ERROR_CANNOT_OPEN_PHONEBOOK) {
        return RASMGR_NOPHONEBOOK;
    } else if (rc) {
        ShowDialError(rc, FALSE);
        return RASMGR_ERRORSHOWN;
    }
    m_nEntryCount = int(nCount);
    for (DWORD i = 0; i < nCount && i < names.size(); ++i) {
        const CString strName = GetText(names[i].szEntryName);
        m_entryNames.Add(strName);
        // Each record reads its own properties from the phone book as it is made. It is added in
        // step with its name, so an index means the same entry in both lists.
        m_entries.Add(new CRasEntryRec(strName, CString(), CString()));
    }
    return 0;
}

CRasEntryRec* CRasManager::GetEntry(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_entries.GetSize())
        return nullptr;
    return static_cast<CRasEntryRec*>(m_entries[nIndex]);
}

// ---- Connections ----

DWORD CRasManager::ListConnections(std::vector<RASCONN>& conns)
{
    conns.assign(1, RASCONN{});
    conns[0].dwSize = sizeof(RASCONN);
    DWORD cb = sizeof(RASCONN);
    DWORD nCount = 0;
    DWORD rc = g_ras.RasEnumConnections(conns.data(), &cb, &nCount);
    if (rc == ERROR_BUFFER_TOO_SMALL) {
        try {
            conns.assign(cb / sizeof(RASCONN) + 1, RASCONN{});
        } catch (const std::bad_alloc&) {
            conns.clear();
            return RASMGR_NOMEMORY;
        }
        conns[0].dwSize = sizeof(RASCONN);
        cb = DWORD(conns.size() * sizeof(RASCONN));
        rc = g_ras.RasEnumConnections(conns.data(), &cb, &nCount);
    }
    if (rc) {
        conns.clear();
        return rc;
    }
    // Cuts the array to what was found; with no connection the record it started with goes too, so
    // an empty array means none.
    conns.resize(std::min<size_t>(nCount, conns.size()));
    return 0;
}

BOOL CRasManager::GetConnectionStatus(const CString& strEntryName, CString& strText)
{
    strText = "";
    std::vector<RASCONN> conns;
    if (!m_bBound || ListConnections(conns))
        return FALSE;
    for (const RASCONN& c : conns) {
        if (GetText(c.szEntryName).CompareNoCase(strEntryName) != 0)
            continue;
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        if (g_ras.RasGetConnectStatus(c.hrasconn, &status) == 0 && status.rasconnstate == RASCS_Connected) {
            m_hActiveConnection = c.hrasconn;
            strText = "Connected";
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Has two uses. Without bHangUp it returns the first connected call and, if asked, its entry name.
// With bHangUp it ends that call and returns 0, so the result does not tell whether there was one.
HRASCONN CRasManager::FindActiveConnection(BOOL bHangUp, CString* pstrEntryName)
{
    if (!m_bBound)
        return 0;
    std::vector<RASCONN> conns;
    if (DWORD rc = ListConnections(conns)) {
        ShowDialError(rc == RASMGR_NOMEMORY ? DWORD(ERROR_BUFFER_TOO_SMALL) : rc, FALSE);
        return 0;
    }
    for (const RASCONN& c : conns) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        if (g_ras.RasGetConnectStatus(c.hrasconn, &status) != 0 || status.rasconnstate != RASCS_Connected)
            continue;
        if (!bHangUp) {
            if (pstrEntryName)
                *pstrEntryName = GetText(c.szEntryName);
            return c.hrasconn;
        }
        g_ras.RasHangUp(c.hrasconn);
        if (m_hActiveConnection == c.hrasconn)
            m_hActiveConnection = 0;
        return 0;
    }
    // Nothing connected: a call still dialing or failed is the last one
    // listed, and is let go only when the caller asked for a hang-up.
    if (bHangUp && !conns.empty())
        g_ras.RasHangUp(conns.back().hrasconn);
    return 0;
}

void CRasManager::DeleteEntry(const CString& strEntryName)
{
    if (!m_bBound)
        return;
    // ERROR_ALREADY_EXISTS is how the service says that the entry is there; on any other answer
    // nothing is deleted.
    if (g_ras.RasValidateEntryName(m_strPhonebookPath, strEntryName) == ERROR_ALREADY_EXISTS)
        g_ras.RasDeleteEntry(m_strPhonebookPath, strEntryName);
}

// TRUE means that the user wants to dial again; without bOfferRetry the answer is always FALSE. It
// also works when the service is not bound, with a general text in place of the service's.
BOOL CRasManager::ShowDialError(DWORD dwCode, BOOL bOfferRetry)
{
    char buf[256] = {};
    const bool bHasText = g_ras.RasGetErrorString && g_ras.RasGetErrorString(UINT(dwCode), buf, sizeof buf) == 0;
    CString strText;
    if (!bHasText) {
        // Codes from 600 on are the dial-up service's own, so the number is shown: 650 gives
        // "(650)", while 5 gives only the general text.
        if (dwCode >= 600)
            strText.Format("(%ld)\nDialing Error!", LONG(dwCode));
        else
            strText = "\nUnknown Dialing Error!";
    } else if (dwCode == ERROR_NO_DIALTONE) {
        strText = "\nMake sure your modem is connected to the phone line properly.";
    } else if (dwCode == ERROR_PPP_NO_PROTOCOLS_CONFIGURED) {
        strText = "\nYour network protocol is either not configured or configured incorrectly. Check your "
                  "settings in the Dial-Up Network properties or network configuration.";
    } else {
        strText = buf;
    }
    if (bOfferRetry) {
        strText += "\nDo you want to try dialing again?";
        MessageBeep(0);
        return AppMessageBox(strText, MB_TASKMODAL | MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    MessageBeep(0);
    AppMessageBox(strText, MB_TASKMODAL | MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// ---- Creating a provider's entry ----

void CRasManager::CreateProviderEntry(const CString& strProviderName, const CString& strNumberDescription,
                                      const CString& strAreaCode, const CString& strPhoneNumber,
                                      DWORD dwFramingProtocol, const CString& strNameServer,
                                      const CString& strAltNameServer, CString strDeviceName, CString strDeviceType,
                                      int nTerminalOption, const CString& strScriptName)
{
    if (!m_bBound) {
        m_dwCreateResult = ERROR_UNKNOWN;
        return;
    }
    // Provider "Acme" with the description "Home" makes the entry "Acme - Home", so one provider
    // can have an entry for each number.
    CString strEntryName = strProviderName;
    if (!strNumberDescription.IsEmpty())
        strEntryName += " - " + strNumberDescription;
    // These values come from pages: names stay names, addresses addresses.
    if (!IsBareFileName(strEntryName) || (!strScriptName.IsEmpty() && !IsBareFileName(strScriptName))) {
        m_dwCreateResult = ERROR_INVALID_NAME;
        return;
    }
    // FillEntry passes addresses through ParseDottedAddress, which accepts almost anything, so
    // malformed ones are refused here. Empty ones are allowed and become 0.0.0.0.
    if ((!strNameServer.IsEmpty() && !IsStrictDottedAddress(strNameServer)) ||
        (!strAltNameServer.IsEmpty() && !IsStrictDottedAddress(strAltNameServer))) {
        m_dwCreateResult = ERROR_INVALID_PARAMETER;
        return;
    }

    if (strDeviceName.IsEmpty()) {
        CStringArray names, types;
        if (EnumDevices(names, types) > 0) {
            strDeviceName = names[0];
            strDeviceType = types[0];
        }
    }

    RASENTRY entry;
    ReadDefaultProperties(m_strPhonebookPath, entry);

    CString strLocal, strArea;
    SplitPhoneNumber(strPhoneNumber, strLocal, strArea);
    if (strArea.IsEmpty() && !strAreaCode.IsEmpty())
        strArea = strAreaCode;
    // A number such as "212-" leaves no local part after the split; the text is then used as
    // given.
    if (strLocal.IsEmpty() && !strPhoneNumber.IsEmpty())
        strLocal = strPhoneNumber;

    // Indexed by nTerminalOption; the four values differ only in the bits 0x40 and 0x80. An option
    // outside 0 to 3 takes the first, which the sign-up entry uses too.
    static const DWORD kOptions[4] = {0xA31D, 0xA35D, 0xA39D, 0xA3DD};
    FillEntry(entry, {kOptions[nTerminalOption >= 0 && nTerminalOption <= 3 ? nTerminalOption : 0], strArea, strLocal,
                      strNameServer, strAltNameServer, RASNP_Ip, dwFramingProtocol,
                      strScriptName.IsEmpty() ? CString() : GetNetBaseDirectory() + strScriptName + ".scr",
                      strDeviceType, strDeviceName});

    // Only a name the service rejects stops here. An entry that exists already is no obstacle:
    // RasSetEntryProperties overwrites it, so creating a provider's entry again updates it.
    if (g_ras.RasValidateEntryName(m_strPhonebookPath, strEntryName) == ERROR_INVALID_NAME) {
        m_dwCreateResult = ERROR_INVALID_NAME;
        return;
    }
    if (DWORD rc = g_ras.RasSetEntryProperties(m_strPhonebookPath, strEntryName, &entry, entry.dwSize, nullptr, 0)) {
        m_dwCreateResult = rc;
        return;
    }

    // The user name and password are not part of the properties and need a call of their own,
    // which must come after the entry exists.
    RASDIALPARAMS params{};
    params.dwSize = sizeof params;
    SetText(params.szEntryName, strEntryName);
    SetText(params.szPhoneNumber, strLocal);
    {
        CAppData appData;
        // Looked up by the provider's name, not the entry's, which may carry the description. An
        // unknown provider leaves the user name and password empty.
        if (CProviderEntry* pProvider = appData.FindProvider(strProviderName)) {
            SetText(params.szUserName, pProvider->login_name);
            SetText(params.szPassword, pProvider->login_password);
        }
    }
    // FALSE tells the service to store the password instead of removing a stored one.
    m_dwCreateResult = g_ras.RasSetEntryDialParams(m_strPhonebookPath, &params, FALSE);
    Wipe(params);
}

// ---- The sign-up call ----

DWORD CRasManager::ConnectSignUp(const CString& strDeviceName, const CString& strDeviceType, const CString& strAreaCode,
                                 const CString& strPhoneNumber)
{
    if (!m_bBound)
        return ERROR_UNKNOWN;
    const SignUpSettings signUp = ReadSignUpSettings();

    RASENTRY entry;
    ReadDefaultProperties(m_strPhonebookPath, entry);
    FillEntry(entry, {0xA31D, strAreaCode, strPhoneNumber, signUp.strNameServer, signUp.strAltNameServer,
                      RASNP_NetBEUI | RASNP_Ipx | RASNP_Ip, RASFP_Ppp, CString(), strDeviceType, strDeviceName});

    // Clears away an entry of this name before it is written afresh. From here on each return
    // deletes it again, since its dial parameters hold the sign-up password.
    DeleteEntry(kSignUpEntryName);
    g_ras.RasSetEntryProperties(m_strPhonebookPath, kSignUpEntryName, &entry, entry.dwSize, nullptr, 0);

    RASDIALPARAMS params{};
    params.dwSize = sizeof params;
    SetText(params.szEntryName, CString(kSignUpEntryName));
    SetText(params.szPhoneNumber, strPhoneNumber);
    SetText(params.szUserName, signUp.strUserName);
    SetText(params.szPassword, signUp.strPassword);
    g_ras.RasSetEntryDialParams(m_strPhonebookPath, &params, FALSE);
    Wipe(params);

    // Looks for a call that is up on an entry of this phone book. The question is asked once, for
    // the first one found, and refusing it ends the sign-up.
    if (EnumEntries() == 0) {
        for (int i = 0; i < m_entryNames.GetSize(); ++i) {
            CString strStatus;
            if (!GetConnectionStatus(m_entryNames[i], strStatus))
                continue;
            MessageBeep(0);
            const CString strText = "You are currently dialed into: " + m_entryNames[i] + "\n" +
                                    "Do you want to hangup so you can continue with the setup process? " +
                                    "If you choose NO, the setup process will not be completed!";
            if (AppMessageBox(strText, MB_TASKMODAL | MB_YESNO | MB_ICONQUESTION) != IDYES) {
                DeleteEntry(kSignUpEntryName);  // the sign-up entry lives only for the call
                return RASMGR_SIGNUPREFUSED;
            }
            break;
        }
    }
    // Runs also when the loop found nothing, which lets go of a call that is still dialing or has
    // failed.
    FindActiveConnection(TRUE);

    auto* pEntry = new (std::nothrow) CRasEntryRec(kSignUpEntryName, signUp.strUserName, signUp.strPassword);
    if (!pEntry) {
        DeleteEntry(kSignUpEntryName);
        return RASMGR_NORECORD;
    }
    if (pEntry->m_pProperties)
        SetText(pEntry->m_pProperties->szLocalPhoneNumber, strPhoneNumber);
    CheckModemPort();
    const DWORD dwResult = RunDialDialog(pEntry);
    DeleteEntry(kSignUpEntryName);
    delete pEntry;
    return dwResult;
}

void CRasManager::CheckModemPort()
{
    if (!m_bBound || g_ras.XRasGetPortInfo())
        return;
    // 1 means that the settings were accepted, and the port information they left is passed on to
    // the service; otherwise the message warns that defaults are in use.
    if (g_ras.XRasEditModemEntry(nullptr) == 1) {
        if (const RASPORTINFO* pInfo = g_ras.XRasGetPortInfo())
            g_ras.RasSetPortInfo(pInfo);
        return;
    }
    AppMessageBox(CString("You cancelled setting up your modem. Default settings have been set. They may be "
                          "incorrect. ") +
                      "If you have trouble dialing, edit your modem settings by clicking the Modem button.",
                  MB_TASKMODAL | MB_OK | MB_ICONEXCLAMATION);
}

// Needs a device and a record, then goes one of two ways: through the registered dial services, or
// to an external dialer if the settings name one. For the latter 0 means only that the program
// started, not that a connection stands.
DWORD CRasManager::Dial(const CString& strEntryName, const CString& strUserName, const CString& strPassword)
{
    auto* pEntry = m_bBound ? new (std::nothrow) CRasEntryRec(strEntryName, strUserName, strPassword) : nullptr;
    if (m_nDeviceCount == 0) {
        delete pEntry;
        return RASMGR_NODEVICE;
    }
    if (!pEntry)
        return RASMGR_NORECORD;
    CheckModemPort();
    CString strExternal;
    ApplyDialerSettings(pEntry->m_pProperties, strExternal);
    DWORD dwResult = 0;
    if (strExternal.IsEmpty()) {
        dwResult = RunDialDialog(pEntry);
    } else {
        // An argument vector, never a shell; a dialer that does not start
        // is a failure, not a connection.
        ArgVector argv = SplitCommandLine(strExternal.str());
        // Each word is converted by itself after the split, so a blank in a converted path cannot
        // break it into two arguments.
        for (std::string& word : argv)
            word = NativePath(word.c_str());
        if (argv.empty() || StartProgram(argv) <= 0)
            dwResult = ERROR_UNKNOWN;
    }
    delete pEntry;
    return dwResult;
}

// ---- Helpers ----

BOOL SplitPhoneNumber(LPCTSTR pszText, CString& strLocalNumber, CString& strAreaCode)
{
    // Null leaves both outputs untouched; any other text returns TRUE, even if nothing could be
    // split off.
    if (!pszText)
        return FALSE;
    CString strText = pszText;
    strText.TrimLeft();
    const int nSep = strText.FindOneOf("-. )");
    bool bSplit = false;
    if (nSep < 0) {
        // Without a separator, ten or more characters are taken as area code and number together:
        // "2125551234" gives "212" and "5551234", while "5551234" stays whole.
        if (strText.GetLength() >= 10) {
            strAreaCode = strText.Left(3);
            strLocalNumber = strText.Mid(3);
            bSplit = true;
        }
    } else if (nSep >= 3) {
        // The three characters before the first separator are the area code: "(212) 555-1234" has
        // it at index 4, giving "212" and, once trimmed, "555-1234". A separator before index 3,
        // as in "1-800-555-1234", splits nothing.
        strAreaCode = strText.Mid(nSep - 3, 3);
        strLocalNumber = strText.Mid(nSep + 1);
        bSplit = true;
    }
    if (bSplit) {
        strAreaCode.TrimLeft();
        strAreaCode.TrimRight();
        strLocalNumber.TrimLeft();
        strLocalNumber.TrimRight();
    } else {
        strAreaCode.Empty();
        strLocalNumber = strText;
    }
    return TRUE;
}

void ParseDottedAddress(const CString& strText, BYTE bytes[4])
{
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    if (strText.IsEmpty())
        return;
    auto value = [](const CString& strPart) {
        // At most three characters count, and reading stops at the first that is no digit. The
        // byte keeps the low eight bits, so "300" gives 44.
        const CString str = strPart.Left(3);
        int n = 0;
        for (int i = 0; i < str.GetLength() && str[i] >= '0' && str[i] <= '9'; ++i)
            n = n * 10 + (str[i] - '0');
        return BYTE(n);
    };
    int nStart = 0;
    for (int i = 0; i < 3; ++i) {
        const int nDot = strText.Find('.', nStart);
        if (nDot < 0)
            break;
        bytes[i] = value(strText.Mid(nStart, nDot - nStart));
        nStart = nDot + 1;
    }
    const int nLastDot = strText.ReverseFind('.');
    bytes[3] = value(strText.Mid(nLastDot + 1));
}

BOOL IsBareFileName(const CString& strName)
{
    // CreateProviderEntry builds a script's path from such a name, so separators, a drive colon
    // and "..", which could lead out of the base directory, are refused, and an empty name too.
    if (strName.IsEmpty() || strName.Find("..") >= 0 || strName.FindOneOf("/\\:") >= 0)
        return FALSE;
    for (int i = 0; i < strName.GetLength(); ++i)
        if (BYTE(strName[i]) < 0x20)
            return FALSE;
    return TRUE;
}

SignUpSettings ReadSignUpSettings()
{
    const CString strIni = GetNetBaseDirectory() + "velnaro.ini";
    SignUpSettings s;
    s.strUserName = ReadProfileString("SignUp", "UserName", "velnaro", strIni);
    std::string strClear;
    UnprotectSecret(ReadProfileString("SignUp", "Password", "", strIni).view(), strClear);
    s.strPassword = CString(std::move(strClear));
    s.strNameServer = ReadProfileString("SignUp", "NameServer", "", strIni);
    s.strAltNameServer = ReadProfileString("SignUp", "AltNameServer", "", strIni);
    return s;
}

IDialServices& DialServices() { return RegisteredOrDefault<IDialServices>(); }

// Only the pointer is kept, so the object must live as long as calls can be made.
void RegisterDialServices(IDialServices* pServices) { Registered<IDialServices>() = pServices; }

DWORD RunDialDialog(CRasEntryRec* pEntry) { return DialServices().RunDialDialog(pEntry, nullptr); }

// Pass null before the window is destroyed, or later events are posted to a dead handle.
void SetDialNotifyWindow(HWND hWnd) { g_hDialNotifyWnd = hWnd; }

HWND GetDialNotifyWindow() { return g_hDialNotifyWnd; }

// Posts instead of sending, so the callback returns at once and the window handles the event in
// its own thread, with the state in wParam and the error in lParam.
void RasDialNotifier(UINT, RASCONNSTATE state, DWORD dwError)
{
    // No window: the dialog is gone and the event is dropped.
    if (g_hDialNotifyWnd)
        PostMessage(g_hDialNotifyWnd, WM_RASDIALEVENT_REG, WPARAM(state), LPARAM(dwError));
}
