// The dial-up stand-in's pieces its files share: the phone book
// (rasphonebook.cpp), the simulated modem (rasmodem.cpp) and the exported
// calls (ras.cpp).
#pragma once
#include "platform/system/ras.h"

#include "platform/base/lasterror.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// How the simulated call ends. The user's choice is the environment
// variable VELNARO_MODEM_RESULT ("connect", "busy", "noanswer",
// "nodialtone", "badpassword", "port", "dropped": the line drops after the
// log-on, without an error code); tests set it (SetModemOutcome).
enum class ModemOutcome { Connect, Busy, NoAnswer, NoDialTone, BadPassword, PortNotConfigured, Dropped };
// What answers the service's phone-book editors instead of a person in tests.
using PhonebookEditorScript = bool (*)(std::string& strEntryName, RASENTRY& entry);

namespace rasstandin {

inline constexpr char kModemName[] = "Simulated Modem";
// A second device that tests can install; its name sorts before the first.
inline constexpr char kSecondModemName[] = "Second Simulated Modem";
inline constexpr char kSecondModemType[] = "isdn";
inline constexpr char kLocationName[] = "Default Location";
inline constexpr DWORD kLocationID = 0;

template <size_t N> void SetText(char (&dst)[N], const std::string& src)
{
    const size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

template <size_t N> std::string GetText(const char (&src)[N]) { return std::string(src, strnlen(src, N)); }

inline void CopyOut(LPSTR lpsz, DWORD cb, const std::string& src)
{
    if (!lpsz || cb == 0)
        return;
    const size_t n = std::min<size_t>(src.size(), cb - 1);
    std::memcpy(lpsz, src.data(), n);
    lpsz[n] = 0;
}

// ---- The phone book file (rasphonebook.cpp) ----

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

// 0, or 621 (cannot be read) / 622 (not a phone book). A missing file is an
// empty phone book.
DWORD LoadPhonebook(LPCSTR lpszPhonebook, Phonebook& book);
DWORD SavePhonebook(LPCSTR lpszPhonebook, const Phonebook& book);
PhonebookEntry* FindEntry(Phonebook& book, LPCSTR lpszEntry);
bool IsValidEntryName(LPCSTR lpszEntry);

// ---- The simulated modem (rasmodem.cpp) ----

struct Connection;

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

Service& RasService();

DWORD RasHangUpImpl(HRASCONN h);
DWORD RasDialImpl(void*, LPCSTR lpszPhonebook, RASDIALPARAMS* p, DWORD dwNotifierType, void* lpvNotifier,
                  LPHRASCONN lphRasConn);
DWORD RasEnumConnectionsImpl(RASCONN* lprasconn, DWORD* lpcb, DWORD* lpcConnections);
DWORD RasGetConnectStatusImpl(HRASCONN h, RASCONNSTATUS* p);

// ---- The enumerations ----

// The enumerations' arguments: both counts there, and a caller's array
// whose first record carries its size.
template <class T> DWORD CheckEnumArgs(const T* p, const DWORD* lpcb, const DWORD* lpcCount)
{
    if (!lpcb || !lpcCount)
        return ERROR_INVALID_PARAMETER;
    if (p && p->dwSize != sizeof(T))
        return ERROR_INVALID_SIZE;
    return 0;
}

// Gives the caller the size nCount records need; an array that is missing
// or shorter gets ERROR_BUFFER_TOO_SMALL.
template <class T> DWORD SizeEnumBuffer(const T* p, DWORD* lpcb, size_t nCount)
{
    const DWORD cbNeed = DWORD(nCount * sizeof(T));
    const bool bShort = !p || *lpcb < cbNeed;
    *lpcb = cbNeed;
    return bShort ? ERROR_BUFFER_TOO_SMALL : 0;
}

}  // namespace rasstandin

// The editors of the service (rasui.cpp).
DWORD RasEditPhonebookEntryImpl(HWND hwnd, LPCSTR lpszPhonebook, LPCSTR lpszEntry);
DWORD RasCreatePhonebookEntryImpl(HWND hwnd, LPCSTR lpszPhonebook);
