// The dial-up stand-in's exported calls: the entries of the phone book,
// the devices, the port, the dialing locations and the error texts, and the
// two modules' export tables. The phone book file and the simulated modem
// are in rasphonebook.cpp and rasmodem.cpp.
#include "platform/system/ras_p.h"

#include "platform/base/registry.h"
#include "platform/base/str.h"
#include "platform/base/lasterror.h"
#include "platform/ui/msgbox_p.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

using namespace rasstandin;

namespace {

// Overwrites the stored dialing fields of an entry that must already exist, then writes the whole
// book back. The entry's properties, which RasSetEntryPropertiesImpl sets, stay as they were.
DWORD RasSetEntryDialParamsImpl(LPCSTR lpszPhonebook, RASDIALPARAMS* p, BOOL fRemovePassword)
{
    // The size is checked before anything else is read from the structure, as a caller built with
    // another layout would have its fields elsewhere.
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
    // Removal wins over whatever szPassword holds: the plain text, the flag and both other stored
    // forms go together, so that none of them can bring the password back.
    if (fRemovePassword) {
        e->strPassword.clear();
        e->bHasPassword = false;
        e->strSealed.clear();
        e->strStored.clear();
    } else {
        e->strPassword = GetText(p->szPassword);
        e->bHasPassword = !e->strPassword.empty();  // an empty password is no saved one
        // An empty password leaves strSealed alone; only a new password or fRemovePassword drops
        // it.
        if (e->bHasPassword)
            e->strSealed.clear();
    }
    return SavePhonebook(lpszPhonebook, book);
}

// Lists the simulated modems, at most the two device names known here. Without an installed modem
// the answer is success with a count of 0, and neither the buffer nor its size is touched.
DWORD RasEnumDevicesImpl(RASDEVINFO* p, DWORD* lpcb, DWORD* lpcDevices)
{
    if (DWORD rc = CheckEnumArgs(p, lpcb, lpcDevices))
        return rc;
    if (!RasService().bModemInstalled) {
        *lpcDevices = 0;
        return 0;
    }
    const DWORD nCount = DWORD(RasService().nModems);
    *lpcDevices = nCount;
    // The count is already stored at this point, so a caller whose buffer is refused still learns
    // how many devices there are.
    if (DWORD rc = SizeEnumBuffer(p, lpcb, nCount))
        return rc;
    for (DWORD i = 0; i < nCount; ++i) {
        RASDEVINFO& r = p[i];
        r = RASDEVINFO{};
        r.dwSize = sizeof(RASDEVINFO);
        // Index 0 is the first modem and every later index the second, so with nModems at 2 the
        // list holds one of each. XRasSetDeviceInfoImpl accepts these same pairs of type and name.
        SetText(r.szDeviceType, i == 0 ? RASDT_Modem : kSecondModemType);
        SetText(r.szDeviceName, i == 0 ? kModemName : kSecondModemName);
    }
    return 0;
}

// Fills in what a new entry starts from. Everything not set here is zero or empty, and the device
// fields stay empty too when no modem is installed.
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
    if (RasService().bModemInstalled) {
        SetText(e.szDeviceType, RASDT_Modem);
        SetText(e.szDeviceName, kModemName);
    }
    e.dwChannels = 1;
}

// Works in two steps for the caller: a first call with a null buffer or too small a size gets the
// size needed, a second one gets the properties. An empty name asks for the defaults and needs no
// phone book.
DWORD RasGetEntryPropertiesImpl(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRY* p, DWORD* lpdwEntrySize, BYTE*,
                                DWORD* lpdwDeviceInfoSize)
{
    if (!lpdwEntrySize)
        return ERROR_INVALID_PARAMETER;
    // No device data is ever delivered, so its size is reported as 0 on each path from here on,
    // failures included.
    if (lpdwDeviceInfoSize)
        *lpdwDeviceInfoSize = 0;
    // This comes before the look at p->dwSize, because p may be null when only the size is asked
    // for.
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
    // The copy has just overwritten dwSize with the stored value; the caller gets the size of the
    // structure it really holds.
    p->dwSize = sizeof(RASENTRY);
    return 0;
}

// Creates the entry or replaces its properties. The name is checked before the book is loaded, so
// a bad name never reaches the file.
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
    // A new entry has only its name and properties; its dialing fields stay at their defaults
    // until RasSetEntryDialParamsImpl fills them. The pointer is taken after the insertion, which
    // may move the entries.
    if (!e) {
        book.emplace_back();
        e = &book.back();
        e->strName = lpszEntry;
    }
    e->props = *p;
    return SavePhonebook(lpszPhonebook, book);
}

// Answers whether a new entry could take this name: 0 when it is well formed and free,
// ERROR_ALREADY_EXISTS when it is well formed but taken. Nothing is written.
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
    // FindEntry gives a pointer into the book, and its distance from the first element is the
    // index to erase: a pointer to the third entry gives 2. The pointer must not be used after
    // this.
    book.erase(book.begin() + (e - book.data()));
    return SavePhonebook(lpszPhonebook, book);
}

// Lists the entry names in the order the book holds them. The first argument is ignored.
DWORD RasEnumEntriesImpl(LPCSTR, LPCSTR lpszPhonebook, RASENTRYNAME* p, DWORD* lpcb, DWORD* lpcEntries)
{
    if (DWORD rc = CheckEnumArgs(p, lpcb, lpcEntries))
        return rc;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    *lpcEntries = DWORD(book.size());
    // An empty book is a success with count 0, and the caller's buffer size is left as it was.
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

// The reading side of RasSetEntryDialParamsImpl: szEntryName goes in, the other fields come out.
DWORD RasGetEntryDialParamsImpl(LPCSTR lpszPhonebook, RASDIALPARAMS* p, BOOL* lpfPassword)
{
    if (!p || p->dwSize != sizeof(RASDIALPARAMS))
        return ERROR_INVALID_SIZE;
    // Cleared before the book is read, so a load failure or an unknown entry leaves the caller
    // with FALSE and not with an old value.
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
    // Without a saved password the field is emptied, so nothing the caller had in it can pass for
    // one.
    SetText(p->szPassword, e->bHasPassword ? e->strPassword : std::string());
    SetText(p->szDomain, e->strDomain);
    if (lpfPassword)
        *lpfPassword = e->bHasPassword;
    return 0;
}

// There is no device data to hand out: the call succeeds with a size of 0.
DWORD XRasGetDeviceInfoImpl(LPCSTR, LPCSTR, BYTE*, DWORD* lpcb)
{
    if (lpcb)
        *lpcb = 0;
    return 0;
}

// Checks a choice of device without storing it. Type and name have to match as a pair, ignoring
// case: the first modem's type with the second one's name is refused unless the two modems share
// it.
DWORD XRasSetDeviceInfoImpl(LPCSTR lpszDeviceType, LPCSTR lpszDeviceName)
{
    if (!RasService().bModemInstalled || !lpszDeviceType || !lpszDeviceName)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    const bool bFirst = EqualNoCase1252(lpszDeviceType, RASDT_Modem) && EqualNoCase1252(lpszDeviceName, kModemName);
    const bool bSecond = RasService().nModems > 1 && EqualNoCase1252(lpszDeviceType, kSecondModemType) &&
                         EqualNoCase1252(lpszDeviceName, kSecondModemName);
    if (!bFirst && !bSecond)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    return 0;
}

// Returns 1 when the user agrees and 2 otherwise; these are answers, not error codes, and 0 is
// never returned. Agreeing marks the port as configured but leaves the stored port settings as
// they are.
DWORD XRasEditModemEntryImpl(HWND)
{
    const int nAnswer = ShowMessageBox(nullptr,
                                       QStringLiteral("Set up the simulated modem with its standard settings "
                                                      "(57600 bits per second, 8 data bits, no parity, 1 stop bit)?"),
                                       QStringLiteral("Modem Properties"), MB_OKCANCEL | MB_ICONQUESTION);
    if (nAnswer != IDOK)
        return 2;
    RasService().bPortConfigured = true;
    return 1;
}

// Accepts the settings and drops them; RasSetPortInfoImpl is the call that keeps them.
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
    Service& s = RasService();
    if (!s.bModemInstalled)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    // The settings and the flag are set together, as XRasGetPortInfoImpl hands out the port only
    // once the flag is set.
    s.port = *p;
    s.bPortConfigured = true;
    return 0;
}

// Gives the address of the service's own port record, not a copy: a later RasSetPortInfoImpl
// changes what the caller sees through it. Null until a modem is installed and the port
// configured.
const RASPORTINFO* XRasGetPortInfoImpl()
{
    Service& s = RasService();
    return s.bModemInstalled && s.bPortConfigured ? &s.port : nullptr;
}

DWORD XRasSetCurModemInfoImpl(LPCSTR) { return 0; }

struct ErrorText {
    UINT nCode;
    const char* pszText;
};
// Searched from the top by exact code, so the order of the rows matters only if a code were listed
// twice.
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
    // An unknown code gives an empty string along with the error, so a caller that ignores the
    // result still has a terminated text to show.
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

// Never produces a number: it empties the output and fails whatever it is given, which leaves the
// caller with the number stored in the entry.
DWORD XRasReconcileNumberToDialImpl(LPCSTR, LPCSTR, LPCSTR, DWORD, LPSTR lpszNumber, DWORD cb)
{
    CopyOut(lpszNumber, cb, "");
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

DWORD XRasSetCurrentLocationImpl(DWORD dwLocationID)
{
    // Only the one existing location can be chosen, so this call can never set dwCurrentLocation
    // to anything but kLocationID.
    if (dwLocationID != kLocationID)
        return ERROR_INVALID_PARAMETER;
    RasService().dwCurrentLocation = dwLocationID;
    return 0;
}

DWORD XRasEnumLocationsImpl(RASLOCATION* p, DWORD* lpcb, DWORD* lpcLocations, DWORD* lpdwCurrentID)
{
    if (!lpcb || !lpcLocations)
        return ERROR_INVALID_PARAMETER;
    if (lpdwCurrentID)
        *lpdwCurrentID = RasService().dwCurrentLocation;
    *lpcLocations = 1;
    // The current id and the count are filled in before this, so they reach the caller even when
    // the buffer is refused; the record is written only after it.
    if (DWORD rc = SizeEnumBuffer(p, lpcb, 1))
        return rc;
    *p = RASLOCATION{};
    p->dwSize = sizeof(RASLOCATION);
    p->dwLocationID = kLocationID;
    SetText(p->szLocationName, kLocationName);
    return 0;
}

// Brings functions of differing signatures to the one pointer type the table holds. The signature
// is lost on the way, so a caller has to convert the pointer back to the exact type before
// calling.
template <class F> FARPROC Proc(F f) { return AsProc(f); }

// Both modules' exports in one table: the RAS interface's first, then the
// modem and location helpers'.
const ModuleExport kExports[] = {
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
    // The helpers' module starts here.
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
// The number of rows before the helpers' module. It has to change with every row added to or taken
// from the first group: with 27 rows and 16 here, the second module gets 11, and a forgotten
// update would move a row into the wrong module.
constexpr size_t kRasApiExportCount = 16;

}  // namespace

const ModuleExport* RasApiExports(size_t* pnCount)
{
    *pnCount = kRasApiExportCount;
    return kExports;
}

// Shares the table with RasApiExports and starts where that one ends, so each row belongs to
// exactly one module.
const ModuleExport* RnaphExports(size_t* pnCount)
{
    *pnCount = std::size(kExports) - kRasApiExportCount;
    return kExports + kRasApiExportCount;
}

// Makes sure this registry key exists, since RegCreateKey opens a key that is there and creates
// one that is not. The handle is closed at once, and a failure is passed over.
void RasApiAttach()
{
    HKEY hKey = nullptr;
    if (RegCreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP", &hKey) == 0)
        RegCloseKey(hKey);
}
