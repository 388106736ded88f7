#include "platform/system/ras.h"

#include "platform/system/dataprotect.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox_p.h"
#include "platform/base/registry.h"
#include "platform/base/safefile.h"
#include "platform/base/str.h"
#include "platform/base/lasterror.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kPhonebookHeader[] = "Velnaro phone book 1";
constexpr char kPasswordKeptFormat[] =
    "The password of the phone-book entry %s could not be protected for saving, so it was not saved. The password "
    "saved before is kept.";
constexpr char kModemName[] = "Simulated Modem";
// A second device that tests can install; its name sorts before the first.
constexpr char kSecondModemName[] = "Second Simulated Modem";
constexpr char kSecondModemType[] = "isdn";
constexpr char kLocationName[] = "Default Location";
constexpr DWORD kLocationID = 0;

template <size_t N> void SetText(char (&dst)[N], const std::string& src)
{
    const size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

template <size_t N> std::string GetText(const char (&src)[N])
{
    return std::string(src, strnlen(src, N));
}

void CopyOut(LPSTR lpsz, DWORD cb, const std::string& src)
{
    if (!lpsz || cb == 0)
        return;
    const size_t n = std::min<size_t>(src.size(), cb - 1);
    std::memcpy(lpsz, src.data(), n);
    lpsz[n] = 0;
}

// ---- Phone book file ----
// "Velnaro phone book 1", then per entry an "Entry=" line followed by its
// "Key=Value" lines. Values escape control bytes and "%" as %XX. The
// stored password is protected per user and never written in the clear.

struct PhonebookEntry {
    std::string strName;
    RASENTRY props{};
    std::string strDialNumber, strCallback, strUserName, strPassword, strDomain;
    bool bHasPassword = false;
    // A stored password this user's key could not open (the key missing or
    // damaged): written back as it was until a new one is typed.
    std::string strSealed;
    // The password's stored form as read: written again when a new password
    // cannot be protected, so nothing is lost.
    std::string strStored;
};
using Phonebook = std::vector<PhonebookEntry>;

std::string Escape(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || !std::isxdigit((unsigned char)s[i + 1]) || !std::isxdigit((unsigned char)s[i + 2]))
            return false;
        out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

std::string AddrText(const RASIPADDR& a)
{
    return std::to_string(a.a) + "." + std::to_string(a.b) + "." + std::to_string(a.c) + "." + std::to_string(a.d);
}

bool ParseAddr(const std::string& s, RASIPADDR& a)
{
    unsigned v[4];
    char extra;
    if (std::sscanf(s.c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &extra) != 4)
        return false;
    for (unsigned x : v)
        if (x > 255)
            return false;
    a = {BYTE(v[0]), BYTE(v[1]), BYTE(v[2]), BYTE(v[3])};
    return true;
}

struct TextField {
    const char* pszKey;
    char* (*pfn)(RASENTRY&);
    size_t cb;
};
#define RAS_TEXT(key, member) {key, [](RASENTRY& e) { return e.member; }, sizeof(RASENTRY::member)}
const TextField kTextFields[] = {
    RAS_TEXT("AreaCode", szAreaCode),           RAS_TEXT("PhoneNumber", szLocalPhoneNumber),
    RAS_TEXT("Script", szScript),               RAS_TEXT("AutodialDll", szAutodialDll),
    RAS_TEXT("AutodialFunc", szAutodialFunc),   RAS_TEXT("DeviceType", szDeviceType),
    RAS_TEXT("DeviceName", szDeviceName),       RAS_TEXT("X25PadType", szX25PadType),
    RAS_TEXT("X25Address", szX25Address),       RAS_TEXT("X25Facilities", szX25Facilities),
    RAS_TEXT("X25UserData", szX25UserData),
};
#undef RAS_TEXT

// A number or address of the entry under its key in the file.
template <class T>
struct EntryField {
    const char* pszKey;
    T* (*pfn)(RASENTRY&);
};
using NumberField = EntryField<DWORD>;
using AddrField = EntryField<RASIPADDR>;
#define RAS_FIELD(key, member) {key, [](RASENTRY& e) { return &e.member; }}
const NumberField kNumberFields[] = {
    RAS_FIELD("Options", dwfOptions),           RAS_FIELD("CountryID", dwCountryID),
    RAS_FIELD("CountryCode", dwCountryCode),    RAS_FIELD("AlternateOffset", dwAlternateOffset),
    RAS_FIELD("FrameSize", dwFrameSize),        RAS_FIELD("NetProtocols", dwfNetProtocols),
    RAS_FIELD("FramingProtocol", dwFramingProtocol), RAS_FIELD("Channels", dwChannels),
    RAS_FIELD("Reserved1", dwReserved1),        RAS_FIELD("Reserved2", dwReserved2),
};
const AddrField kAddrFields[] = {
    RAS_FIELD("IpAddress", ipaddr),         RAS_FIELD("NameServer", ipaddrDns),
    RAS_FIELD("AltNameServer", ipaddrDnsAlt), RAS_FIELD("WinsServer", ipaddrWins),
    RAS_FIELD("AltWinsServer", ipaddrWinsAlt),
};
#undef RAS_FIELD

void AddLine(std::string& out, const char* pszKey, const std::string& strValue)
{
    out.append(pszKey).append(1, '=').append(strValue).append(1, '\n');
}

// The names of entries whose password could not be protected (their stored
// form from before is written instead) go to *pKept.
std::string Serialize(const Phonebook& book, std::vector<std::string>* pKept)
{
    std::string out(kPhonebookHeader);
    out += '\n';
    for (const PhonebookEntry& entry : book) {
        RASENTRY e = entry.props;
        out += '\n';
        AddLine(out, "Entry", Escape(entry.strName));
        for (const NumberField& f : kNumberFields)
            AddLine(out, f.pszKey, std::to_string(*f.pfn(e)));
        for (const AddrField& f : kAddrFields)
            AddLine(out, f.pszKey, AddrText(*f.pfn(e)));
        for (const TextField& f : kTextFields)
            AddLine(out, f.pszKey, Escape(std::string(f.pfn(e), strnlen(f.pfn(e), f.cb))));
        AddLine(out, "DialNumber", Escape(entry.strDialNumber));
        AddLine(out, "CallbackNumber", Escape(entry.strCallback));
        AddLine(out, "UserName", Escape(entry.strUserName));
        AddLine(out, "Domain", Escape(entry.strDomain));
        if (entry.bHasPassword) {
            std::string strSealed = ProtectSecret(entry.strPassword);
            if (strSealed.empty()) {
                strSealed = entry.strStored;
                pKept->push_back(entry.strName);
            }
            if (!strSealed.empty())
                AddLine(out, "Password", strSealed);
        } else if (!entry.strSealed.empty())
            AddLine(out, "Password", entry.strSealed);
    }
    return out;
}

bool ApplyLine(PhonebookEntry& entry, const std::string& strKey, const std::string& strRaw)
{
    std::string strValue;
    if (!Unescape(strRaw, strValue))
        return false;
    for (const NumberField& f : kNumberFields) {
        if (strKey == f.pszKey) {
            char* pEnd = nullptr;
            errno = 0;
            const unsigned long v = std::strtoul(strValue.c_str(), &pEnd, 10);
            if (strValue.empty() || *pEnd || errno || v > 0xFFFFFFFFul)
                return false;
            *f.pfn(entry.props) = DWORD(v);
            return true;
        }
    }
    for (const AddrField& f : kAddrFields)
        if (strKey == f.pszKey)
            return ParseAddr(strValue, *f.pfn(entry.props));
    for (const TextField& f : kTextFields) {
        if (strKey == f.pszKey) {
            const size_t n = std::min(strValue.size(), f.cb - 1);
            char* p = f.pfn(entry.props);
            std::memcpy(p, strValue.data(), n);
            p[n] = 0;
            return true;
        }
    }
    if (strKey == "DialNumber")
        entry.strDialNumber = strValue;
    else if (strKey == "CallbackNumber")
        entry.strCallback = strValue;
    else if (strKey == "UserName")
        entry.strUserName = strValue;
    else if (strKey == "Domain")
        entry.strDomain = strValue;
    else if (strKey == "Password") {
        entry.strStored = strValue;
        std::string strClear;
        if (!UnprotectSecret(strValue, strClear)) {
            entry.strSealed = strValue;  // not ours to open now, nor to drop
            return true;
        }
        entry.strPassword = strClear;
        entry.bHasPassword = true;
    } else {
        return false;
    }
    return true;
}

// 0, or 621 (cannot be read) / 622 (not a phone book). A missing file is an
// empty phone book.
DWORD LoadPhonebook(LPCSTR lpszPhonebook, Phonebook& book)
{
    book.clear();
    if (!lpszPhonebook || !*lpszPhonebook)
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    CFile file;
    CFileException error;
    if (!file.Open(lpszPhonebook, CFile::modeRead | CFile::shareDenyWrite, &error))
        return error.m_cause == CFileException::fileNotFound ? 0 : ERROR_CANNOT_OPEN_PHONEBOOK;
    std::string strData;
    try {
        char buf[4096];
        for (UINT n; (n = file.Read(buf, sizeof buf)) > 0;)
            strData.append(buf, n);
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    }
    size_t pos = 0;
    bool bHeader = false;
    while (pos < strData.size()) {
        size_t end = strData.find('\n', pos);
        if (end == std::string::npos)
            end = strData.size();
        std::string strLine = strData.substr(pos, end - pos);
        pos = end + 1;
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!bHeader) {
            if (strLine != kPhonebookHeader)
                return ERROR_CANNOT_LOAD_PHONEBOOK;
            bHeader = true;
            continue;
        }
        if (strLine.empty())
            continue;
        const size_t eq = strLine.find('=');
        if (eq == std::string::npos)
            return ERROR_CANNOT_LOAD_PHONEBOOK;
        const std::string strKey = strLine.substr(0, eq);
        const std::string strValue = strLine.substr(eq + 1);
        if (strKey == "Entry") {
            PhonebookEntry entry;
            entry.props.dwSize = sizeof(RASENTRY);
            if (!Unescape(strValue, entry.strName) || entry.strName.empty())
                return ERROR_CANNOT_LOAD_PHONEBOOK;
            book.push_back(std::move(entry));
            continue;
        }
        if (book.empty() || !ApplyLine(book.back(), strKey, strValue))
            return ERROR_CANNOT_LOAD_PHONEBOOK;
    }
    return bHeader || strData.empty() ? 0 : ERROR_CANNOT_LOAD_PHONEBOOK;
}

DWORD SavePhonebook(LPCSTR lpszPhonebook, const Phonebook& book)
{
    std::vector<std::string> kept;
    if (!WriteFileSafely(lpszPhonebook, Serialize(book, &kept), CSafeFile::ownerOnly))
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    for (const std::string& strName : kept) {
        CString strText;
        strText.Format(kPasswordKeptFormat, strName.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}

PhonebookEntry* FindEntry(Phonebook& book, LPCSTR lpszEntry)
{
    if (!lpszEntry)
        return nullptr;
    for (PhonebookEntry& e : book)
        if (EqualNoCase1252(e.strName, lpszEntry))
            return &e;
    return nullptr;
}

bool IsValidEntryName(LPCSTR lpszEntry)
{
    if (!lpszEntry || !*lpszEntry || *lpszEntry == '.' || std::strlen(lpszEntry) > size_t(RAS_MaxEntryName))
        return false;
    for (const char* p = lpszEntry; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == '\\' || *p == '/')
            return false;
    return true;
}

// ---- The simulated modem and its calls ----

struct Connection {
    HRASCONN hConn = 0;
    std::string strEntry;
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD dwError = 0;
    bool bEnded = false;  // connected, failed or dropped: no more states
    size_t nStep = 0;
    RASDIALFUNC pfnNotifier = nullptr;
    std::unique_ptr<QTimer> timer;
};

struct Service {
    bool bInitialised = false;
    bool bModemInstalled = true;
    bool bPortConfigured = true;
    ModemOutcome outcome = ModemOutcome::Connect;
    int nStepMs = 400;
    RASPORTINFO port{};
    std::vector<std::unique_ptr<Connection>> connections;
    HRASCONN hNext = 0x100;
    DWORD dwCurrentLocation = kLocationID;
    int nModems = 1;
};

void ReadSettings(Service& s)
{
    s.outcome = ModemOutcome::Connect;
    if (const char* psz = std::getenv("VELNARO_MODEM_RESULT")) {
        const std::string str = psz;
        if (str == "busy") s.outcome = ModemOutcome::Busy;
        else if (str == "noanswer") s.outcome = ModemOutcome::NoAnswer;
        else if (str == "nodialtone") s.outcome = ModemOutcome::NoDialTone;
        else if (str == "badpassword") s.outcome = ModemOutcome::BadPassword;
        else if (str == "port") s.outcome = ModemOutcome::PortNotConfigured;
        else if (str == "dropped") s.outcome = ModemOutcome::Dropped;
    }
    s.nStepMs = 400;
    if (const char* psz = std::getenv("VELNARO_MODEM_STEP_MS"))
        s.nStepMs = std::clamp(std::atoi(psz), 0, 10000);
}

Service& TheService()
{
    static Service s;
    if (!s.bInitialised) {
        s.bInitialised = true;
        ReadSettings(s);
        s.port = {sizeof(RASPORTINFO), 57600, 8, 0, 0, "COM2"};
    }
    return s;
}

Connection* FindConnection(HRASCONN h)
{
    for (auto& c : TheService().connections)
        if (c->hConn == h)
            return c.get();
    return nullptr;
}

// The states a call walks through, and where each failure strikes.
const RASCONNSTATE kWalk[] = {
    RASCS_OpenPort,      RASCS_PortOpened,    RASCS_ConnectDevice,      RASCS_DeviceConnected,
    RASCS_AllDevicesConnected, RASCS_StartAuthentication, RASCS_Authenticate, RASCS_Authenticated,
    RASCS_LogonNetwork,  RASCS_Connected,
};

DWORD FailureAt(RASCONNSTATE state, ModemOutcome outcome)
{
    switch (outcome) {
    case ModemOutcome::PortNotConfigured: return state == RASCS_OpenPort ? ERROR_PORT_NOT_CONFIGURED : 0;
    case ModemOutcome::Busy: return state == RASCS_ConnectDevice ? ERROR_LINE_BUSY : 0;
    case ModemOutcome::NoAnswer: return state == RASCS_ConnectDevice ? ERROR_NO_ANSWER : 0;
    case ModemOutcome::NoDialTone: return state == RASCS_ConnectDevice ? ERROR_NO_DIALTONE : 0;
    case ModemOutcome::BadPassword: return state == RASCS_Authenticate ? ERROR_AUTHENTICATION_FAILURE : 0;
    default: return 0;
    }
}

void Step(HRASCONN h)
{
    Connection* c = FindConnection(h);
    if (!c || c->bEnded)
        return;
    const ModemOutcome outcome = TheService().outcome;
    RASCONNSTATE state = kWalk[c->nStep++];
    DWORD dwError = FailureAt(state, outcome);
    if (outcome == ModemOutcome::Dropped && state == RASCS_Connected)
        state = RASCS_Disconnected;  // the line drops without an error code
    c->state = state;
    c->dwError = dwError;
    if (dwError || state == RASCS_Connected || state == RASCS_Disconnected || c->nStep >= std::size(kWalk)) {
        c->bEnded = true;
        c->timer->stop();
    }
    // The notifier only posts; it may still end the call, so nothing of the
    // connection is touched afterwards.
    if (c->pfnNotifier)
        c->pfnNotifier(WM_RASDIALEVENT, state, dwError);
}

// ---- The exported functions ----

DWORD RasSetEntryDialParamsImpl(LPCSTR lpszPhonebook, RASDIALPARAMS* p, BOOL fRemovePassword)
{
    if (!p || p->dwSize != sizeof(RASDIALPARAMS))
        return ERROR_INVALID_SIZE;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    PhonebookEntry* e = FindEntry(book, p->szEntryName);
    if (!e)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    e->strDialNumber = GetText(p->szPhoneNumber);
    e->strCallback = GetText(p->szCallbackNumber);
    e->strUserName = GetText(p->szUserName);
    e->strDomain = GetText(p->szDomain);
    if (fRemovePassword) {
        e->strPassword.clear();
        e->bHasPassword = false;
        e->strSealed.clear();
        e->strStored.clear();
    } else {
        e->strPassword = GetText(p->szPassword);
        e->bHasPassword = !e->strPassword.empty();  // an empty password is no saved one
        if (e->bHasPassword)
            e->strSealed.clear();
    }
    return SavePhonebook(lpszPhonebook, book);
}

DWORD RasHangUpImpl(HRASCONN h)
{
    auto& conns = TheService().connections;
    for (auto it = conns.begin(); it != conns.end(); ++it) {
        if ((*it)->hConn == h) {
            conns.erase(it);
            return 0;
        }
    }
    return ERROR_INVALID_HANDLE;
}

DWORD RasDialImpl(void*, LPCSTR lpszPhonebook, RASDIALPARAMS* p, DWORD dwNotifierType, void* lpvNotifier,
                  LPHRASCONN lphRasConn)
{
    if (!lphRasConn)
        return ERROR_INVALID_PARAMETER;
    *lphRasConn = 0;
    if (!p || p->dwSize != sizeof(RASDIALPARAMS))
        return ERROR_INVALID_SIZE;
    if (dwNotifierType != 0 || !lpvNotifier)
        return ERROR_INVALID_PARAMETER;
    Service& s = TheService();
    if (!s.bModemInstalled)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    if (!FindEntry(book, p->szEntryName))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    for (auto& c : s.connections)
        if (!c->bEnded || c->state == RASCS_Connected)
            return ERROR_PORT_ALREADY_OPEN;  // one modem, one call
    auto c = std::make_unique<Connection>();
    c->hConn = s.hNext++;
    c->strEntry = GetText(p->szEntryName);
    c->pfnNotifier = reinterpret_cast<RASDIALFUNC>(lpvNotifier);
    c->timer = std::make_unique<QTimer>();
    c->timer->setInterval(s.nStepMs);
    const HRASCONN h = c->hConn;
    QObject::connect(c->timer.get(), &QTimer::timeout, [h] { Step(h); });
    c->timer->start();
    s.connections.push_back(std::move(c));
    *lphRasConn = h;
    return 0;
}

// The enumerations' arguments: both counts there, and a caller's array
// whose first record carries its size.
template <class T>
DWORD CheckEnumArgs(const T* p, const DWORD* lpcb, const DWORD* lpcCount)
{
    if (!lpcb || !lpcCount)
        return ERROR_INVALID_PARAMETER;
    if (p && p->dwSize != sizeof(T))
        return ERROR_INVALID_SIZE;
    return 0;
}

// Gives the caller the size nCount records need; an array that is missing
// or shorter gets ERROR_BUFFER_TOO_SMALL.
template <class T>
DWORD SizeEnumBuffer(const T* p, DWORD* lpcb, size_t nCount)
{
    const DWORD cbNeed = DWORD(nCount * sizeof(T));
    const bool bShort = !p || *lpcb < cbNeed;
    *lpcb = cbNeed;
    return bShort ? ERROR_BUFFER_TOO_SMALL : 0;
}

DWORD RasEnumConnectionsImpl(RASCONN* lprasconn, DWORD* lpcb, DWORD* lpcConnections)
{
    if (DWORD rc = CheckEnumArgs(lprasconn, lpcb, lpcConnections))
        return rc;
    auto& conns = TheService().connections;
    *lpcConnections = DWORD(conns.size());
    if (conns.empty())
        return 0;
    if (DWORD rc = SizeEnumBuffer(lprasconn, lpcb, conns.size()))
        return rc;
    for (size_t i = 0; i < conns.size(); ++i) {
        RASCONN& r = lprasconn[i];
        r = RASCONN{};
        r.dwSize = sizeof(RASCONN);
        r.hrasconn = conns[i]->hConn;
        SetText(r.szEntryName, conns[i]->strEntry);
        SetText(r.szDeviceType, RASDT_Modem);
        SetText(r.szDeviceName, kModemName);
    }
    return 0;
}

DWORD RasGetConnectStatusImpl(HRASCONN h, RASCONNSTATUS* p)
{
    if (!p || p->dwSize != sizeof(RASCONNSTATUS))
        return ERROR_INVALID_SIZE;
    Connection* c = FindConnection(h);
    if (!c)
        return ERROR_INVALID_HANDLE;
    p->rasconnstate = c->state;
    p->dwError = c->dwError;
    SetText(p->szDeviceType, RASDT_Modem);
    SetText(p->szDeviceName, kModemName);
    return 0;
}

DWORD RasEnumDevicesImpl(RASDEVINFO* p, DWORD* lpcb, DWORD* lpcDevices)
{
    if (DWORD rc = CheckEnumArgs(p, lpcb, lpcDevices))
        return rc;
    if (!TheService().bModemInstalled) {
        *lpcDevices = 0;
        return 0;
    }
    const DWORD nCount = DWORD(TheService().nModems);
    *lpcDevices = nCount;
    if (DWORD rc = SizeEnumBuffer(p, lpcb, nCount))
        return rc;
    for (DWORD i = 0; i < nCount; ++i) {
        RASDEVINFO& r = p[i];
        r = RASDEVINFO{};
        r.dwSize = sizeof(RASDEVINFO);
        SetText(r.szDeviceType, i == 0 ? RASDT_Modem : kSecondModemType);
        SetText(r.szDeviceName, i == 0 ? kModemName : kSecondModemName);
    }
    return 0;
}

void DefaultEntry(RASENTRY& e)
{
    e = RASENTRY{};
    e.dwSize = sizeof(RASENTRY);
    e.dwfOptions = RASEO_UseCountryAndAreaCodes | RASEO_IpHeaderCompression | RASEO_RemoteDefaultGateway |
                   RASEO_ModemLights | RASEO_SwCompression;
    e.dwCountryID = 1;
    e.dwCountryCode = 1;
    e.dwfNetProtocols = RASNP_Ip;
    e.dwFramingProtocol = RASFP_Ppp;
    if (TheService().bModemInstalled) {
        SetText(e.szDeviceType, RASDT_Modem);
        SetText(e.szDeviceName, kModemName);
    }
    e.dwChannels = 1;
}

DWORD RasGetEntryPropertiesImpl(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRY* p, DWORD* lpdwEntrySize,
                                BYTE*, DWORD* lpdwDeviceInfoSize)
{
    if (!lpdwEntrySize)
        return ERROR_INVALID_PARAMETER;
    if (lpdwDeviceInfoSize)
        *lpdwDeviceInfoSize = 0;
    if (!p || *lpdwEntrySize < sizeof(RASENTRY)) {
        *lpdwEntrySize = sizeof(RASENTRY);
        return ERROR_BUFFER_TOO_SMALL;
    }
    if (p->dwSize != sizeof(RASENTRY))
        return ERROR_INVALID_SIZE;
    if (!lpszEntry || !*lpszEntry) {
        DefaultEntry(*p);
        return 0;
    }
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    PhonebookEntry* e = FindEntry(book, lpszEntry);
    if (!e)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    *p = e->props;
    p->dwSize = sizeof(RASENTRY);
    return 0;
}

DWORD RasSetEntryPropertiesImpl(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRY* p, DWORD dwEntrySize, BYTE*, DWORD)
{
    if (!IsValidEntryName(lpszEntry))
        return ERROR_INVALID_NAME;
    if (!p || p->dwSize != sizeof(RASENTRY) || dwEntrySize < sizeof(RASENTRY))
        return ERROR_INVALID_SIZE;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    PhonebookEntry* e = FindEntry(book, lpszEntry);
    if (!e) {
        book.emplace_back();
        e = &book.back();
        e->strName = lpszEntry;
    }
    e->props = *p;
    return SavePhonebook(lpszPhonebook, book);
}

DWORD RasValidateEntryNameImpl(LPCSTR lpszPhonebook, LPCSTR lpszEntry)
{
    if (!IsValidEntryName(lpszEntry))
        return ERROR_INVALID_NAME;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    return FindEntry(book, lpszEntry) ? ERROR_ALREADY_EXISTS : 0;
}

DWORD RasDeleteEntryImpl(LPCSTR lpszPhonebook, LPCSTR lpszEntry)
{
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    PhonebookEntry* e = FindEntry(book, lpszEntry);
    if (!e)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    book.erase(book.begin() + (e - book.data()));
    return SavePhonebook(lpszPhonebook, book);
}

DWORD RasEnumEntriesImpl(LPCSTR, LPCSTR lpszPhonebook, RASENTRYNAME* p, DWORD* lpcb, DWORD* lpcEntries)
{
    if (DWORD rc = CheckEnumArgs(p, lpcb, lpcEntries))
        return rc;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    *lpcEntries = DWORD(book.size());
    if (book.empty())
        return 0;
    if (DWORD rc = SizeEnumBuffer(p, lpcb, book.size()))
        return rc;
    for (size_t i = 0; i < book.size(); ++i) {
        p[i].dwSize = sizeof(RASENTRYNAME);
        SetText(p[i].szEntryName, book[i].strName);
    }
    return 0;
}

DWORD RasGetEntryDialParamsImpl(LPCSTR lpszPhonebook, RASDIALPARAMS* p, BOOL* lpfPassword)
{
    if (!p || p->dwSize != sizeof(RASDIALPARAMS))
        return ERROR_INVALID_SIZE;
    if (lpfPassword)
        *lpfPassword = FALSE;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    PhonebookEntry* e = FindEntry(book, p->szEntryName);
    if (!e)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    SetText(p->szPhoneNumber, e->strDialNumber);
    SetText(p->szCallbackNumber, e->strCallback);
    SetText(p->szUserName, e->strUserName);
    SetText(p->szPassword, e->bHasPassword ? e->strPassword : std::string());
    SetText(p->szDomain, e->strDomain);
    if (lpfPassword)
        *lpfPassword = e->bHasPassword;
    return 0;
}

DWORD XRasGetDeviceInfoImpl(LPCSTR, LPCSTR, BYTE*, DWORD* lpcb)
{
    if (lpcb)
        *lpcb = 0;
    return 0;
}

DWORD XRasSetDeviceInfoImpl(LPCSTR lpszDeviceType, LPCSTR lpszDeviceName)
{
    if (!TheService().bModemInstalled || !lpszDeviceType || !lpszDeviceName)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    const bool bFirst = EqualNoCase1252(lpszDeviceType, RASDT_Modem) && EqualNoCase1252(lpszDeviceName, kModemName);
    const bool bSecond = TheService().nModems > 1 && EqualNoCase1252(lpszDeviceType, kSecondModemType) &&
                         EqualNoCase1252(lpszDeviceName, kSecondModemName);
    if (!bFirst && !bSecond)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    return 0;
}

DWORD XRasEditModemEntryImpl(HWND)
{
    const int nAnswer = ShowMessageBox(nullptr,
                                       QStringLiteral("Set up the simulated modem with its standard settings "
                                                      "(57600 bits per second, 8 data bits, no parity, 1 stop bit)?"),
                                       QStringLiteral("Modem Properties"), MB_OKCANCEL | MB_ICONQUESTION);
    if (nAnswer != IDOK)
        return 2;
    TheService().bPortConfigured = true;
    return 1;
}

DWORD XRasSetPortInfoImpl(const RASPORTINFO*) { return 0; }
DWORD XRasGetModemTypeInfoImpl(LPCSTR, BYTE*, DWORD* lpcb)
{
    if (lpcb)
        *lpcb = 0;
    return 0;
}

DWORD RasSetPortInfoImpl(const RASPORTINFO* p)
{
    if (!p || p->dwSize != sizeof(RASPORTINFO))
        return ERROR_INVALID_SIZE;
    Service& s = TheService();
    if (!s.bModemInstalled)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    s.port = *p;
    s.bPortConfigured = true;
    return 0;
}

const RASPORTINFO* XRasGetPortInfoImpl()
{
    Service& s = TheService();
    return s.bModemInstalled && s.bPortConfigured ? &s.port : nullptr;
}

DWORD XRasSetCurModemInfoImpl(LPCSTR) { return 0; }

struct ErrorText {
    UINT nCode;
    const char* pszText;
};
const ErrorText kErrorTexts[] = {
    {PENDING, "An operation is pending."},
    {ERROR_INVALID_PORT_HANDLE, "The port handle is invalid."},
    {ERROR_PORT_ALREADY_OPEN, "The port is already open."},
    {ERROR_BUFFER_TOO_SMALL, "The caller's buffer is too small."},
    {ERROR_DEVICE_DOES_NOT_EXIST, "The device does not exist."},
    {ERROR_CANNOT_OPEN_PHONEBOOK, "Cannot open the phone book file."},
    {ERROR_CANNOT_LOAD_PHONEBOOK, "Cannot load the phone book file."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "Cannot find the phone book entry."},
    {ERROR_CANNOT_WRITE_PHONEBOOK, "Cannot write the phone book file."},
    {ERROR_CORRUPT_PHONEBOOK, "Invalid information found in the phone book file."},
    {ERROR_DISCONNECTION, "The connection was closed."},
    {ERROR_USER_DISCONNECTION, "The connection was closed by the user."},
    {ERROR_INVALID_SIZE, "Incorrect structure size detected."},
    {ERROR_UNKNOWN, "An unknown error occurred."},
    {ERROR_FROM_DEVICE, "Your modem has reported an error."},
    {ERROR_PORT_NOT_CONFIGURED, "The port is not configured for dial-up networking."},
    {ERROR_LINE_BUSY, "The line is busy."},
    {ERROR_NO_ANSWER, "The computer you are dialing is not answering."},
    {ERROR_NO_DIALTONE, "There is no dial tone."},
    {ERROR_AUTHENTICATION_FAILURE, "Access was denied because the user name or password is not valid."},
    {ERROR_PPP_NO_PROTOCOLS_CONFIGURED, "No network protocols could be agreed with the server."},
};

DWORD RasGetErrorStringImpl(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize)
{
    if (!lpszErrorString || cBufSize == 0)
        return ERROR_INVALID_PARAMETER;
    for (const ErrorText& t : kErrorTexts) {
        if (t.nCode == uErrorValue) {
            CopyOut(lpszErrorString, cBufSize, t.pszText);
            return 0;
        }
    }
    lpszErrorString[0] = 0;
    return ERROR_INVALID_PARAMETER;
}

// One dialing location; the number to dial is the entry's own.
DWORD XRasGetLocationImpl(LPSTR lpszLocation, DWORD cb)
{
    if (!lpszLocation || cb == 0)
        return ERROR_INVALID_PARAMETER;
    CopyOut(lpszLocation, cb, kLocationName);
    return 0;
}

DWORD XRasReconcileNumberToDialImpl(LPCSTR, LPCSTR, LPCSTR, DWORD, LPSTR lpszNumber, DWORD cb)
{
    CopyOut(lpszNumber, cb, "");
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

DWORD XRasSetCurrentLocationImpl(DWORD dwLocationID)
{
    if (dwLocationID != kLocationID)
        return ERROR_INVALID_PARAMETER;
    TheService().dwCurrentLocation = dwLocationID;
    return 0;
}

DWORD XRasEnumLocationsImpl(RASLOCATION* p, DWORD* lpcb, DWORD* lpcLocations, DWORD* lpdwCurrentID)
{
    if (!lpcb || !lpcLocations)
        return ERROR_INVALID_PARAMETER;
    if (lpdwCurrentID)
        *lpdwCurrentID = TheService().dwCurrentLocation;
    *lpcLocations = 1;
    if (DWORD rc = SizeEnumBuffer(p, lpcb, 1))
        return rc;
    *p = RASLOCATION{};
    p->dwSize = sizeof(RASLOCATION);
    p->dwLocationID = kLocationID;
    SetText(p->szLocationName, kLocationName);
    return 0;
}

template <class F> FARPROC Proc(F f) { return reinterpret_cast<FARPROC>(f); }

}  // namespace

// The editors of the service (platform/rasui.cpp).
DWORD RasEditPhonebookEntryImpl(HWND hwnd, LPCSTR lpszPhonebook, LPCSTR lpszEntry);
DWORD RasCreatePhonebookEntryImpl(HWND hwnd, LPCSTR lpszPhonebook);

const ModuleExport* RasApiExports(size_t* pnCount)
{
    static const ModuleExport exports[] = {
        {"RasSetEntryDialParams", Proc(&RasSetEntryDialParamsImpl)},
        {"RasHangUpA", Proc(&RasHangUpImpl)},
        {"RasDialA", Proc(&RasDialImpl)},
        {"RasEnumConnectionsA", Proc(&RasEnumConnectionsImpl)},
        {"RasGetConnectStatusA", Proc(&RasGetConnectStatusImpl)},
        {"RasEnumDevices", Proc(&RasEnumDevicesImpl)},
        {"RasGetEntryProperties", Proc(&RasGetEntryPropertiesImpl)},
        {"RasSetEntryProperties", Proc(&RasSetEntryPropertiesImpl)},
        {"RasValidateEntryName", Proc(&RasValidateEntryNameImpl)},
        {"RasDeleteEntry", Proc(&RasDeleteEntryImpl)},
        {"RasEnumEntries", Proc(&RasEnumEntriesImpl)},
        {"RasGetEntryDialParams", Proc(&RasGetEntryDialParamsImpl)},
        {"RasEditPhonebookEntry", Proc(&RasEditPhonebookEntryImpl)},
        {"RasCreatePhonebookEntry", Proc(&RasCreatePhonebookEntryImpl)},
        {"RasSetPortInfo", Proc(&RasSetPortInfoImpl)},
        {"RasGetErrorString", Proc(&RasGetErrorStringImpl)},
    };
    *pnCount = std::size(exports);
    return exports;
}

const ModuleExport* RnaphExports(size_t* pnCount)
{
    static const ModuleExport exports[] = {
        {"XRasGetDeviceInfo", Proc(&XRasGetDeviceInfoImpl)},
        {"XRasSetDeviceInfo", Proc(&XRasSetDeviceInfoImpl)},
        {"XRasEditModemEntry", Proc(&XRasEditModemEntryImpl)},
        {"XRasSetPortInfo", Proc(&XRasSetPortInfoImpl)},
        {"XRasGetModemTypeInfo", Proc(&XRasGetModemTypeInfoImpl)},
        {"XRasGetPortInfo", Proc(&XRasGetPortInfoImpl)},
        {"XRasSetCurModemInfo", Proc(&XRasSetCurModemInfoImpl)},
        {"XRasGetLocation", Proc(&XRasGetLocationImpl)},
        {"XRasReconcileNumberToDial", Proc(&XRasReconcileNumberToDialImpl)},
        {"XRasSetCurrentLocation", Proc(&XRasSetCurrentLocationImpl)},
        {"XRasEnumLocations", Proc(&XRasEnumLocationsImpl)},
    };
    *pnCount = std::size(exports);
    return exports;
}

void SetModemOutcome(ModemOutcome outcome) { TheService().outcome = outcome; }
void SetModemStepDelay(int nMilliseconds) { TheService().nStepMs = std::clamp(nMilliseconds, 0, 10000); }
void SetModemInstalled(bool bInstalled) { TheService().bModemInstalled = bInstalled; }
void SetModemCount(int nModems) { TheService().nModems = std::clamp(nModems, 1, 2); }
void SetModemPortConfigured(bool bConfigured) { TheService().bPortConfigured = bConfigured; }

void ResetRasStandIn()
{
    Service& s = TheService();
    s.connections.clear();
    s.bModemInstalled = true;
    s.nModems = 1;
    s.bPortConfigured = true;
    s.dwCurrentLocation = kLocationID;
    s.port = {sizeof(RASPORTINFO), 57600, 8, 0, 0, "COM2"};
    ReadSettings(s);
}

void RasApiAttach()
{
    HKEY hKey = nullptr;
    if (RegCreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP", &hKey) == 0)
        RegCloseKey(hKey);
}

size_t RasStandInConnectionCount() { return TheService().connections.size(); }
