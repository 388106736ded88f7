/*
 * Reads the installation defaults from one section of a profile file into the fields of
 * COemDefaults. Load resets the object, fetches the whole section as a block of texts, splits each
 * entry at its "=" and looks the key up in tables that pair key names with members. Values pass
 * through ParseFlag, ParseInt or unchanged, depending on where the key is found.
 */
#include "core/oemdefaults.h"

#include "core/alerts.h"
#include "platform/base/profile.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kSectionBufferSize = 0x7FFF;

// Only the word "false", in any case, turns a switch off: installation files
// rely on "0", "no" and an empty value meaning on.
LONG ParseFlag(const CString& strValue) { return strValue.CompareNoCase("false") == 0 ? 0 : 1; }

// As the C library's atoi: leading blanks, a sign, then digits up to the
// first other character; out-of-range values are clamped.
LONG ParseInt(const CString& strValue)
{
    const char* p = strValue;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool bNegative = false;
    // The sign is stepped over whether it is plus or minus. Digits must follow it directly: "-5"
    // gives -5, but "- 5" gives 0.
    if (*p == '+' || *p == '-')
        bNegative = (*p++ == '-');
    long long n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        // Holding n at 2147483648, one past INT_MAX, keeps long digit runs from overflowing and
        // still lets the lowest negative value through. "99999999999" ends as 2147483647 and
        // "-99999999999" as -2147483648.
        if (n > 1LL + INT_MAX)
            n = 1LL + INT_MAX;
    }
    if (bNegative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return LONG(n);
}

}  // namespace

COemDefaults::COemDefaults() = default;

// Assigning a fresh object brings back the initialisers in the class, so a new field needs no line
// here.
void COemDefaults::Reset() { *this = COemDefaults(); }

void COemDefaults::Load(LPCTSTR pszPath)
{
    // Without this, a second Load would keep values from the first for keys that the new file
    // lacks.
    Reset();

    struct FlagKey {
        LPCTSTR key;
        LONG COemDefaults::*member;
    };
    struct StringKey {
        LPCTSTR key;
        CString COemDefaults::*member;
    };
    // Each row ties a key to the member it sets, so a new switch needs only a field and a row. The
    // string table below works the same way.
    static const FlagKey kFlags[] = {
        {"BadKeyWarning", &COemDefaults::m_bBadKeyWarning},
        {"DisableBrowseProviders", &COemDefaults::m_bDisableBrowseProviders},
        {"DisableDeleteServerMail", &COemDefaults::m_bDisableDeleteServerMail},
        {"NoAutoCheckMail", &COemDefaults::m_bNoAutoCheckMail},
        {"NoBackupMail", &COemDefaults::m_bNoBackupMail},
        {"EnableMailLoginAccount", &COemDefaults::m_bEnableMailLoginAccount},
    };
    static const StringKey kStrings[] = {
        {"HomePage", &COemDefaults::m_strHomePage},
        {"ISPSelectPage", &COemDefaults::m_strISPSelectPage},
        {"MailServer", &COemDefaults::m_strMailServer},
        {"MonitorBitmapFilename", &COemDefaults::m_strMonitorBitmapFilename},
        {"MonitorDefaultFilename", &COemDefaults::m_strMonitorDefaultFilename},
        {"MonitorTitle", &COemDefaults::m_strMonitorTitle},
        {"NewsServer", &COemDefaults::m_strNewsServer},
        {"PathCache", &COemDefaults::m_strPathCache},
        {"PathDefaults", &COemDefaults::m_strPathDefaults},
        {"PathLibrary", &COemDefaults::m_strPathLibrary},
        {"PathMail", &COemDefaults::m_strPathMail},
        {"PathRTRes", &COemDefaults::m_strPathRTRes},
        {"PathTemp", &COemDefaults::m_strPathTemp},
        {"PathUsers", &COemDefaults::m_strPathUsers},
        {"PhoneTip", &COemDefaults::m_strPhoneTip},
        {"ReturnAddressLabel", &COemDefaults::m_strReturnAddressLabel},
        {"EmailAccountLabel", &COemDefaults::m_strEmailAccountLabel},
        {"ISPName", &COemDefaults::m_strISPName},
        {"ISPConfigNumber", &COemDefaults::m_strISPConfigNumber},
    };

    std::vector<char> buffer(kSectionBufferSize, '\0');
    const DWORD nLength = GetPrivateProfileSection("Defaults", buffer.data(), kSectionBufferSize, pszPath);
    // A section without entries also gives length 0 and so counts as not found.
    m_bFound = nLength != 0 ? 1 : 0;
    if (nLength == 0)
        return;

    // Entries are NUL-terminated texts ended by an empty one; stay inside
    // what the call returned even if the final terminator is missing.
    const char* p = buffer.data();
    // The end is held to at most 32766, one short of the buffer size, whatever length is returned.
    const char* const pEnd = buffer.data() + (nLength < kSectionBufferSize ? nLength : kSectionBufferSize - 1);
    while (p < pEnd && *p) {
        const size_t nEntry = strnlen(p, size_t(pEnd - p));
        const CString strEntry(p, int(nEntry));
        // If the last entry has no terminator, p lands one past pEnd. That is at most the end of
        // the buffer, and the loop test stops there before reading.
        p += nEntry + 1;

        // The first "=" splits the entry, so later ones belong to the value: "HomePage=a=b" gives
        // the key "HomePage" and the value "a=b".
        const int nEquals = strEntry.Find('=');
        const CString strKey = nEquals >= 0 ? strEntry.Left(nEquals) : strEntry;
        const CString strValue = nEquals >= 0 ? strEntry.Mid(nEquals + 1) : CString();

        bool bKnown = false;
        if (nEquals >= 0) {
            if (strKey.CompareNoCase("BrowserAnimationFrames") == 0) {
                m_nBrowserAnimationFrames = ParseInt(strValue);
                bKnown = true;
            }
            for (const FlagKey& f : kFlags) {
                if (!bKnown && strKey.CompareNoCase(f.key) == 0) {
                    this->*f.member = ParseFlag(strValue);
                    bKnown = true;
                }
            }
            for (const StringKey& s : kStrings) {
                if (!bKnown && strKey.CompareNoCase(s.key) == 0) {
                    // A key that occurs twice is simply assigned twice, so the later entry wins.
                    this->*s.member = strValue;
                    bKnown = true;
                }
            }
        }
        // An entry without "=" names no value; it is reported like an
        // unrecognised key.
        if (!bKnown && m_bBadKeyWarning) {
            // The switch is itself set by this loop, so only unknown keys that come after the
            // BadKeyWarning entry are reported.
            CString strText;
            strText.Format("OEM Defaults file: Unrecognized key \"%s=%s\"", static_cast<LPCTSTR>(strKey),
                           static_cast<LPCTSTR>(strValue));
            VelnaroAlert(strText, MB_OK | MB_ICONWARNING);
        }
    }
}
