// The dial-up stand-in's phone book file.
// "Velnaro phone book 1", then per entry an "Entry=" line followed by its
// "Key=Value" lines. Values escape control bytes and "%" as %XX. The
// stored password is protected per user and never written in the clear.
#include "platform/base/hexdigits.h"
#include "platform/system/ras_p.h"

#include "platform/system/dataprotect.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/base/safefile.h"
#include "platform/base/str.h"
#include "platform/base/lasterror.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace rasstandin {

namespace {

// Turns a phone book file into a list of entries and back. LoadPhonebook splits the text into
// lines, opens a new entry at each "Entry" line and hands the other lines to ApplyLine;
// SavePhonebook writes the text that Serialize builds. Both directions walk the same field tables,
// so a field added to a table is written and read under one key. An unknown key makes the whole
// file unreadable to the loader, so a key written outside the tables needs its own branch in
// ApplyLine. Callers change the list in memory, and nothing reaches the disk until SavePhonebook.
constexpr char kPhonebookHeader[] = "Velnaro phone book 1";
constexpr char kPasswordKeptFormat[] =
    "The password of the phone-book entry %s could not be protected for saving, so it was not saved. The password "
    "saved before is kept.";

// A line break inside a value would end its line early, so control bytes must be escaped, and "%"
// too because it starts an escape: "50%" becomes "50%25". "=" can stay, since the loader splits at
// the first one only.
std::string Escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            AppendHexEscape(out, '%', c);
        } else {
            out += char(c);
        }
    }
    return out;
}

// Undoes Escape. A "%" without two hex digits after it fails the whole value, and out may then
// hold the part decoded so far.
bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        const int nHigh = i + 2 < s.size() ? HexDigitValue(static_cast<unsigned char>(s[i + 1])) : -1;
        const int nLow = i + 2 < s.size() ? HexDigitValue(static_cast<unsigned char>(s[i + 2])) : -1;
        if (nHigh < 0 || nLow < 0)
            return false;
        // For "%25" the digits 2 and 5 give 0x25, which is "%" again.
        out += char(nHigh << 4 | nLow);
        // Skips the two digits; the loop's own step then moves past the last of them.
        i += 2;
    }
    return true;
}

std::string AddrText(const RASIPADDR& a)
{
    return std::to_string(a.a) + "." + std::to_string(a.b) + "." + std::to_string(a.c) + "." + std::to_string(a.d);
}

// Accepts exactly four numbers from 0 to 255 and leaves the address untouched on failure.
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

// Ties a key to a text buffer in RASENTRY. The accessor returns a bare pointer, which has lost the
// array's size, so cb carries it, room for the NUL included.
struct TextField {
    const char* pszKey;
    char* (*pfn)(RASENTRY&);
    size_t cb;
};
#define RAS_TEXT(key, member)                                               \
    {                                                                       \
        key, [](RASENTRY& e) { return e.member; }, sizeof(RASENTRY::member) \
    }
const TextField kTextFields[] = {
    RAS_TEXT("AreaCode", szAreaCode),
    RAS_TEXT("PhoneNumber", szLocalPhoneNumber),
    RAS_TEXT("Script", szScript),
    RAS_TEXT("AutodialDll", szAutodialDll),
    RAS_TEXT("AutodialFunc", szAutodialFunc),
    RAS_TEXT("DeviceType", szDeviceType),
    RAS_TEXT("DeviceName", szDeviceName),
    RAS_TEXT("X25PadType", szX25PadType),
    RAS_TEXT("X25Address", szX25Address),
    RAS_TEXT("X25Facilities", szX25Facilities),
    RAS_TEXT("X25UserData", szX25UserData),
};
#undef RAS_TEXT

// A number or address of the entry under its key in the file.
template <class T> struct EntryField {
    const char* pszKey;
    T* (*pfn)(RASENTRY&);
};
using NumberField = EntryField<DWORD>;
using AddrField = EntryField<RASIPADDR>;
#define RAS_FIELD(key, member)                     \
    {                                              \
        key, [](RASENTRY& e) { return &e.member; } \
    }
// dwSize is not in the table because it describes the record, not the entry; LoadPhonebook sets it
// itself.
const NumberField kNumberFields[] = {
    RAS_FIELD("Options", dwfOptions),
    RAS_FIELD("CountryID", dwCountryID),
    RAS_FIELD("CountryCode", dwCountryCode),
    RAS_FIELD("AlternateOffset", dwAlternateOffset),
    RAS_FIELD("FrameSize", dwFrameSize),
    RAS_FIELD("NetProtocols", dwfNetProtocols),
    RAS_FIELD("FramingProtocol", dwFramingProtocol),
    RAS_FIELD("Channels", dwChannels),
    RAS_FIELD("Reserved1", dwReserved1),
    RAS_FIELD("Reserved2", dwReserved2),
};
const AddrField kAddrFields[] = {
    RAS_FIELD("IpAddress", ipaddr),
    RAS_FIELD("NameServer", ipaddrDns),
    RAS_FIELD("AltNameServer", ipaddrDnsAlt),
    RAS_FIELD("WinsServer", ipaddrWins),
    RAS_FIELD("AltWinsServer", ipaddrWinsAlt),
};
#undef RAS_FIELD

// Writes the value as it is given, so free text must go through Escape first.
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
        // A working copy, because the tables' accessors take a non-const RASENTRY and the book is
        // const here.
        RASENTRY e = entry.props;
        out += '\n';
        AddLine(out, "Entry", Escape(entry.strName));
        for (const NumberField& f : kNumberFields)
            AddLine(out, f.pszKey, std::to_string(*f.pfn(e)));
        for (const AddrField& f : kAddrFields)
            AddLine(out, f.pszKey, AddrText(*f.pfn(e)));
        // strnlen stops at the buffer's size, so a text that fills its buffer without a NUL is not
        // read past the end.
        for (const TextField& f : kTextFields)
            AddLine(out, f.pszKey, Escape(std::string(f.pfn(e), strnlen(f.pfn(e), f.cb))));
        AddLine(out, "DialNumber", Escape(entry.strDialNumber));
        AddLine(out, "CallbackNumber", Escape(entry.strCallback));
        AddLine(out, "UserName", Escape(entry.strUserName));
        AddLine(out, "Domain", Escape(entry.strDomain));
        // A password known in the clear is protected anew at each save. If that gives nothing, the
        // form read from the file is written instead and the entry's name is noted for
        // SavePhonebook's message. With no earlier form either, the Password line is left out.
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

// Stores one line's value in the entry. False means a bad escape, a bad number or address, or an
// unknown key, and LoadPhonebook then refuses the file.
bool ApplyLine(PhonebookEntry& entry, const std::string& strKey, const std::string& strRaw)
{
    std::string strValue;
    if (!Unescape(strRaw, strValue))
        return false;
    for (const NumberField& f : kNumberFields) {
        if (strKey == f.pszKey) {
            char* pEnd = nullptr;
            // strtoul sets errno on overflow but does not clear it on success, so an old value
            // would look like a failure.
            errno = 0;
            const unsigned long v = std::strtoul(strValue.c_str(), &pEnd, 10);
            // Empty text needs its own test, since strtoul stops at its NUL just as after a good
            // number. *pEnd refuses "12x". The last comparison matters where unsigned long has 64
            // bits: 4294967296 fits there but not in a DWORD.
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
            // Text too long for its buffer is cut, not refused: szAreaCode has 11 bytes, so it
            // keeps the first 10 characters and a NUL.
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
        // Kept whether or not the password can be opened, because Serialize falls back on it when
        // protecting fails.
        entry.strStored = strValue;
        std::string strClear;
        // A password that cannot be opened does not fail the load. bHasPassword stays false, and
        // that sends Serialize to the branch that writes strSealed back unchanged.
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

}  // namespace

// Clears the book first, but a failure partway through leaves the entries read so far in it, so
// callers must check the result before using the book.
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
        // Steps over the line break. After a last line without one, this lands beyond the end and
        // stops the loop.
        pos = end + 1;
        // Accepts files whose lines end in CR LF.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // The header must be the very first line; even a blank line before it makes the file
        // invalid.
        if (!bHeader) {
            if (strLine != kPhonebookHeader)
                return ERROR_CANNOT_LOAD_PHONEBOOK;
            bHeader = true;
            continue;
        }
        if (strLine.empty())
            continue;
        // Splits at the first "=" only, so "UserName=a=b" gives the value "a=b".
        const size_t eq = strLine.find('=');
        if (eq == std::string::npos)
            return ERROR_CANNOT_LOAD_PHONEBOOK;
        const std::string strKey = strLine.substr(0, eq);
        const std::string strValue = strLine.substr(eq + 1);
        // The lines that follow belong to this entry until the next "Entry" line. Two entries with
        // the same name are both kept, and FindEntry then finds the first.
        if (strKey == "Entry") {
            PhonebookEntry entry;
            entry.props.dwSize = sizeof(RASENTRY);
            if (!Unescape(strValue, entry.strName) || entry.strName.empty())
                return ERROR_CANNOT_LOAD_PHONEBOOK;
            book.push_back(std::move(entry));
            continue;
        }
        // A field line before the first "Entry" line has no entry to go to and makes the file
        // invalid.
        if (book.empty() || !ApplyLine(book.back(), strKey, strValue))
            return ERROR_CANNOT_LOAD_PHONEBOOK;
    }
    // A file of zero bytes passes as an empty phone book, like a missing one.
    return bHeader || strData.empty() ? 0 : ERROR_CANNOT_LOAD_PHONEBOOK;
}

DWORD SavePhonebook(LPCSTR lpszPhonebook, const Phonebook& book)
{
    std::vector<std::string> kept;
    if (!WriteFileSafely(lpszPhonebook, Serialize(book, &kept), CSafeFile::ownerOnly))
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    // The messages wait until the write has succeeded, because they tell the user what the file
    // now holds.
    for (const std::string& strName : kept) {
        CString strText;
        strText.Format(kPasswordKeptFormat, strName.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}

// Returns the first match, or null. The pointer leads into the book's vector, so adding or
// removing entries can make it invalid.
PhonebookEntry* FindEntry(Phonebook& book, LPCSTR lpszEntry)
{
    if (!lpszEntry)
        return nullptr;
    for (PhonebookEntry& e : book)
        if (EqualNoCase1252(e.strName, lpszEntry))
            return &e;
    return nullptr;
}

// Allows 1 to 256 bytes, with no leading dot, control bytes or slashes of either kind. It does not
// look for an existing entry of that name.
bool IsValidEntryName(LPCSTR lpszEntry)
{
    if (!lpszEntry || !*lpszEntry || *lpszEntry == '.' || std::strlen(lpszEntry) > size_t(RAS_MaxEntryName))
        return false;
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
    // names with accented letters would be refused.
    for (const char* p = lpszEntry; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == '\\' || *p == '/')
            return false;
    return true;
}

}  // namespace rasstandin
