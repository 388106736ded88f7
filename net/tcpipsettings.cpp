/*
 * Puts dial-up settings in place: TCP/IP values in the registry, the dial script's path in
 * core.ini, and the script itself, made from a template. WriteTcpIpSettings checks the name
 * servers before it opens the key, then replaces single values and extends lists through the
 * helpers above it. ApplyDialerSettings settles which script an entry uses, and GenerateDialScript
 * fills the template that DialScriptTemplatePath derives from a script's path.
 */
#include "net/tcpipsettings.h"

#include "net/netbase.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/system/ras.h"
#include "platform/base/registry.h"
#include "platform/base/safefile.h"

#include <cstring>
#include <string>

const char kTcpIpKey[] = "System\\CurrentControlSet\\Services\\VxD\\MSTCP\\";

namespace {

constexpr LONG kNotFound = 2;
constexpr LONG kInvalidParameter = 87;
constexpr DWORD kMaxTemplate = 100000;

LONG SetString(HKEY hKey, LPCTSTR pszName, const CString& strValue)
{
    return RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                         DWORD(strValue.GetLength()));
}

// Whether the comma-separated list holds the item (letter case aside, as
// for host names).
bool ListHolds(const CString& strList, const CString& strItem)
{
    for (int nStart = 0; nStart <= strList.GetLength();) {
        int nComma = strList.Find(',', nStart);
        if (nComma < 0)
            nComma = strList.GetLength();
        CString strPart = strList.Mid(nStart, nComma - nStart);
        strPart.TrimLeft();
        strPart.TrimRight();
        if (strPart.CompareNoCase(strItem) == 0)
            return true;
        nStart = nComma + 1;
    }
    return false;
}

// The current value, a comma and each item of the argument the value does
// not hold yet; the argument alone when there is no value yet. Installing
// the same provider twice must not list its servers twice.
LONG AppendString(HKEY hKey, LPCTSTR pszName, const CString& strValue)
{
    char buf[512];
    DWORD cb = sizeof buf;
    DWORD dwType = 0;
    const LONG rc = RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<LPBYTE>(buf), &cb);
    // A missing value is an empty start; other errors, among them a value larger than the buffer,
    // are returned before anything is written, so a list that could not be read whole is never
    // replaced.
    if (rc != 0 && rc != kNotFound)
        return rc;
    CString strCurrent;
    if (rc == 0)
        strCurrent = CString(buf, int(strnlen(buf, cb)));
    if (strCurrent.IsEmpty())
        return SetString(hKey, pszName, strValue);
    CString strNew = strCurrent;
    for (int nStart = 0; nStart <= strValue.GetLength();) {
        int nComma = strValue.Find(',', nStart);
        if (nComma < 0)
            nComma = strValue.GetLength();
        CString strItem = strValue.Mid(nStart, nComma - nStart);
        strItem.TrimLeft();
        strItem.TrimRight();
        // Compared with the list as it grows, so an item repeated within the argument is added
        // once too. "a, b" on top of "a" gives "a,b".
        if (!strItem.IsEmpty() && !ListHolds(strNew, strItem))
            strNew += "," + strItem;
        nStart = nComma + 1;
    }
    return strNew == strCurrent ? 0 : SetString(hKey, pszName, strNew);
}

bool IsGiven(LPCTSTR psz) { return psz && *psz; }

}  // namespace

BOOL IsStrictDottedAddress(const CString& strText)
{
    int nParts = 0;
    int nDigits = 0;
    int nValue = 0;
    for (int i = 0; i <= strText.GetLength(); ++i) {
        const char ch = i < strText.GetLength() ? strText[i] : '.';
        if (ch >= '0' && ch <= '9') {
            if (++nDigits > 3)
                return FALSE;
            nValue = nValue * 10 + (ch - '0');
        } else if (ch == '.') {
            if (nDigits == 0 || nValue > 255)
                return FALSE;
            ++nParts;
            nDigits = nValue = 0;
        } else {
            return FALSE;
        }
    }
    return nParts == 4;
}

LONG WriteTcpIpSettings(LPCTSTR pszDomain, LPCTSTR pszEnableDNS, LPCTSTR pszHostName, LPCTSTR pszLanabase,
                        LPCTSTR pszLMHostFile, LPCTSTR pszNameServer, LPCTSTR pszNameServer1, LPCTSTR pszNameServer2,
                        LPCTSTR pszNodeType, LPCTSTR pszScopeID, LPCTSTR pszSearchList)
{
    // Values that come from a page: a name server is an address and nothing else.
    for (LPCTSTR psz : {pszNameServer, pszNameServer1, pszNameServer2})
        if (IsGiven(psz) && !IsStrictDottedAddress(psz))
            return kInvalidParameter;

    // Nothing has been changed up to here, so a refused name server leaves all the values as they
    // were.
    HKEY hKey = nullptr;
    if (LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTcpIpKey, 0, KEY_ALL_ACCESS, &hKey))
        return rc;
    struct Value {
        LPCTSTR pszName;
        LPCTSTR pszArg;
        bool bAppend;
    };
    const Value values[] = {
        {"Domain", pszDomain, false},           {"EnableDNS", pszEnableDNS, false},
        {"HostName", pszHostName, false},       {"Lanabase", pszLanabase, false},
        {"LMHostFile", pszLMHostFile, false},   {"NameServer", pszNameServer, true},
        {"NameServer1", pszNameServer1, false}, {"NameServer2", pszNameServer2, false},
        {"NodeType", pszNodeType, false},       {"ScopeID", pszScopeID, false},
        {"SearchList", pszSearchList, true},
    };
    LONG rc = 0;
    for (const Value& v : values) {
        // Null and empty both mean leave the value alone, so this function cannot clear one.
        if (!IsGiven(v.pszArg))
            continue;
        rc = v.bAppend ? AppendString(hKey, v.pszName, v.pszArg) : SetString(hKey, v.pszName, v.pszArg);
        // The first failure ends the loop; values written before it stay, and the key is closed
        // either way.
        if (rc)
            break;
    }
    RegCloseKey(hKey);
    return rc;
}

BOOL ApplyDialerSettings(RASENTRY* pEntry, CString& strExternal)
{
    strExternal.Empty();
    if (!pEntry)
        return FALSE;
    const CString strBase = GetNetBaseDirectory();
    const CString strIni = strBase + "velnaro.ini";
    CString strScript(pEntry->szScript, int(strnlen(pEntry->szScript, sizeof pEntry->szScript)));

    char buf[256];
    GetPrivateProfileString("dialing", "scriptfile", "", buf, sizeof buf, strIni);
    // A script named in the ini file wins over the one in the entry and is copied into the entry.
    // strncpy writes no terminator when the text fills the field, hence the explicit zero.
    if (buf[0]) {
        strScript = buf;
        std::strncpy(pEntry->szScript, buf, sizeof pEntry->szScript - 1);
        pEntry->szScript[sizeof pEntry->szScript - 1] = 0;
    }
    GetPrivateProfileString("dialing", "external", "", buf, sizeof buf, strIni);
    const CString strDialer = buf;

    if (strScript.IsEmpty())
        return FALSE;  // an outside dialer only goes with a script
    const CString strCore = strBase + "core.ini";
    WritePrivateProfileString("serial_0", "scriptfile", strScript, strCore);
    WritePrivateProfileString("wsaslip", "scriptfile", strScript, strCore);
    if (!strDialer.IsEmpty())
        strExternal = strDialer;
    return TRUE;
}

CString DialScriptTemplatePath(const CString& strScriptPath)
{
    // "C:/Dir/LOGIN.SCP" becomes "C:/Dir/login.w31". The last four characters are cut without a
    // look at them, so the path has to end in a dot and a three-letter extension. Without a slash
    // nSlash is -1 and the whole text is the name.
    CString strPath = strScriptPath;
    // Only the name is lower-cased: the directories are the ones on disk.
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    CString strName = strPath.Mid(nSlash + 1);
    strName.MakeLower();
    strPath = strPath.Left(nSlash + 1) + strName;
    return strPath.Left(std::max(0, strPath.GetLength() - 4)) + ".w31";
}

BOOL GenerateDialScript(const CString& strScriptPath, const CString& strM, const CString& strN, const CString& strU,
                        const CString& strP)
{
    if (strScriptPath.IsEmpty())
        return FALSE;
    const CString strTemplate = DialScriptTemplatePath(strScriptPath);

    // The template is read before the script is touched, so a missing one
    // leaves the script as it was.
    std::string strText;
    CFile in;
    if (!in.Open(strTemplate, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        strText.resize(kMaxTemplate);
        DWORD nRead = 0;
        while (nRead < kMaxTemplate) {
            const UINT n = in.Read(strText.data() + nRead, UINT(kMaxTemplate - nRead));
            if (n == 0)
                break;
            nRead += n;
        }
        strText.resize(nRead);
        in.Close();
    } catch (const CFileException&) {
        in.Abort();
        return FALSE;
    }

    // One pass over the template: text put in by a marker is never searched
    // for markers again. Markers with no value stay as they are.
    const CString* values[4] = {&strM, &strN, &strU, &strP};
    const char kMarkers[] = "mnup";
    std::string strOut;
    strOut.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '$' && i + 1 < strText.size()) {
            const char* pMarker = std::strchr(kMarkers, strText[i + 1]);
            // strchr also finds the null that ends kMarkers, and a null byte after a $ would then
            // index past the four values; the second test prevents that.
            if (pMarker && strText[i + 1] && !values[pMarker - kMarkers]->IsEmpty()) {
                strOut += values[pMarker - kMarkers]->str();
                ++i;
                continue;
            }
        }
        // Everything else is copied, including a $ at the very end and a marker without a value.
        // With strU "a$pb", the text "$u" becomes "a$pb" and its $p is left alone.
        strOut += strText[i];
    }
    // The script now holds the filled-in values as plain text, hence the owner-only flag.
    return WriteFileSafely(strScriptPath, strOut, CSafeFile::ownerOnly);
}
