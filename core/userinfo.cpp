/*
 * Holds one account and converts it to and from its stored form. Names are written in a
 * reversible, position-dependent transform, while a password is written only as a marked one-way
 * hash. Setters keep a new password as plain text in memory until Serialize hashes it, so the
 * password check handles both forms. Loading also accepts older forms of password, birth year and
 * directory and brings them to the current shape.
 */
#include "core/userinfo.h"

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/system/passwordhash.h"

#include <cstring>

IMPLEMENT_SERIAL(CUserInfo, CObject, 1)

const char kPasswordHashMarker[] = "#";

namespace {

// The reversible character transform of the stored form: a rotation of the
// byte values 1..255 that changes with the position, so no byte becomes 0.
BYTE Rotate(BYTE ch, int nIndex, bool bForward)
{
    if (ch == 0)
        return 0;
    // At index 0 the shift is 85, so 'A' (65) becomes 64 + 85 + 1 = 150. Going back, (149 + 255 -
    // 85) % 255 + 1 gives 65 again. Adding 255 keeps the backward sum from going negative.
    const int nShift = (0x55 + 13 * nIndex) % 255;
    const int nValue = ch - 1;
    return BYTE((bForward ? nValue + nShift : nValue + 255 - nShift) % 255 + 1);
}

CString LowerAsciiLetters(LPCTSTR psz)
{
    // Only A to Z change, independent of the locale. Stored hashes are made from this form, so a
    // different folding would stop existing passwords from matching.
    CString str(psz);
    for (int i = 0; i < str.GetLength(); ++i) {
        const char ch = str[i];
        if (ch >= 'A' && ch <= 'Z')
            str.SetAt(i, char(ch - 'A' + 'a'));
    }
    return str;
}

BOOL IsMarkedHash(const CString& str)
{
    // The marker alone is not enough: a typed password that merely begins with "#" is still text
    // unless the rest has the form of a hash.
    const int nMarker = int(std::strlen(kPasswordHashMarker));
    return str.GetLength() > nMarker && std::strncmp(str, kPasswordHashMarker, size_t(nMarker)) == 0 &&
           IsPasswordHash(static_cast<LPCTSTR>(str) + nMarker);
}

// Directories of older files may be absolute paths ending in USERS\U3.
CString DirectoryFromFile(const CString& strStored)
{
    const int nUsers = strStored.Find("USERS");
    if (nUsers < 0)
        return strStored;
    // Skips the five letters of USERS and the separator after them, so a path ending in USERS\U3
    // gives U3.
    return strStored.Mid(nUsers + 5 + 1);
}

}  // namespace

CString EncodeStoredForm(const CString& strText)
{
    // The leading bar tells transformed text from plain text; an empty string is stored as the bar
    // alone.
    CString str("|");
    for (int i = 0; i < strText.GetLength(); ++i)
        str += char(Rotate(BYTE(strText[i]), i, true));
    return str;
}

CString DecodeStoredForm(const CString& strStored)
{
    // Text without the bar is taken as plain and returned unchanged.
    if (strStored.IsEmpty() || strStored[0] != '|')
        return strStored;
    CString str;
    // The bar moves the characters up by one, so i - 1 restores the index each was encoded with.
    for (int i = 1; i < strStored.GetLength(); ++i)
        str += char(Rotate(BYTE(strStored[i]), i - 1, false));
    return str;
}

CUserInfo::CUserInfo() : m_strName("Administrator") {}

CUserInfo::CUserInfo(LPCTSTR pszName, LPCTSTR pszPassword, LONG nBirthDay, LONG nBirthMonth, LONG nBirthYear,
                     LONG nScreening, BOOL bAdministrator)
    : m_strName(pszName),
      m_strPassword(pszPassword),
      m_nBirthDay(nBirthDay),
      m_nBirthMonth(nBirthMonth),
      m_nBirthYear(NormalizeBirthYear(nBirthYear)),
      m_nScreening(nScreening),
      m_bAdministrator(bAdministrator),
      m_bFilterOn(TRUE),
      m_nCaution{0, 0, 0, 9, 0, 0, 9, 0, 0},
      m_nLabelThreshold(0)
{}

LONG CUserInfo::NormalizeBirthYear(LONG nYear)
{
    if (nYear <= 0)
        return 0;
    // Two-digit years belong to the 1900s: 85 becomes 1985 and 5 becomes 1905, while 2004 stays.
    // Zero and negative years become 0, meaning no date.
    return nYear < 100 ? 1900 + nYear : nYear;
}

BOOL CUserInfo::IsValidDirectoryName(const CString& strName)
{
    // Accepts "U" with one to nine digits, such as U3; a lone "U" is too short.
    if (strName.GetLength() < 2 || strName.GetLength() > 10 || strName[0] != 'U')
        return FALSE;
    for (int i = 1; i < strName.GetLength(); ++i)
        if (strName[i] < '0' || strName[i] > '9')
            return FALSE;
    return TRUE;
}

void CUserInfo::SetName(LPCTSTR pszName)
{
    m_strName = pszName;
    m_bModified = TRUE;
}

void CUserInfo::SetPassword(LPCTSTR pszPassword)
{
    m_strPassword = pszPassword;
    m_bModified = TRUE;
}

BOOL CUserInfo::IsPasswordHashed() const { return IsMarkedHash(m_strPassword); }

BOOL CUserInfo::CheckPassword(LPCTSTR pszTyped) const
{
    // Passwords ignore the case of ASCII letters. Serialize lowers the text before hashing, so the
    // typed text must be lowered the same way.
    const CString strTyped = LowerAsciiLetters(pszTyped);
    if (IsPasswordHashed())
        return CheckPasswordHash(static_cast<LPCTSTR>(strTyped),
                                 static_cast<LPCTSTR>(m_strPassword) + std::strlen(kPasswordHashMarker))
                   ? TRUE
                   : FALSE;
    return strTyped == LowerAsciiLetters(m_strPassword);
}

// Leaves out m_bModified, the set-by-hand flags and m_pAccount; a caller that needs them sets them
// itself, as TransferUsers does.
void CUserInfo::Copy(const CUserInfo& other)
{
    m_strName = other.m_strName;
    m_strPassword = other.m_strPassword;
    m_strDirectory = other.m_strDirectory;
    m_nBirthDay = other.m_nBirthDay;
    m_nBirthMonth = other.m_nBirthMonth;
    m_nBirthYear = other.m_nBirthYear;
    m_nScreening = other.m_nScreening;
    m_bAdministrator = other.m_bAdministrator;
    m_bFilterOn = other.m_bFilterOn;
    for (int i = 0; i < kCautionCount; ++i)
        m_nCaution[i] = other.m_nCaution[i];
    m_nLabelThreshold = other.m_nLabelThreshold;
}

// Names and directories match regardless of case, and the fields Copy leaves out are not compared.
BOOL CUserInfo::operator==(const CUserInfo& other) const
{
    if (m_strName.CompareNoCase(other.m_strName) != 0 || m_strPassword.CompareNoCase(other.m_strPassword) != 0 ||
        m_strDirectory.CompareNoCase(other.m_strDirectory) != 0)
        return FALSE;
    if (m_nBirthDay != other.m_nBirthDay || m_nBirthMonth != other.m_nBirthMonth ||
        m_nBirthYear != other.m_nBirthYear || m_nScreening != other.m_nScreening ||
        m_bAdministrator != other.m_bAdministrator || m_bFilterOn != other.m_bFilterOn ||
        m_nLabelThreshold != other.m_nLabelThreshold)
        return FALSE;
    for (int i = 0; i < kCautionCount; ++i)
        if (m_nCaution[i] != other.m_nCaution[i])
            return FALSE;
    return TRUE;
}

// The loading branch has to read the fields in exactly the order the storing branch writes them,
// as the archive carries no field names.
void CUserInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Only a one-way hash of the password is ever written; text typed
        // since the last save is hashed now, and the hash kept in memory.
        if (!m_strPassword.IsEmpty() && !IsPasswordHashed()) {
            const std::string hash = HashPassword(static_cast<LPCTSTR>(LowerAsciiLetters(m_strPassword)));
            // Without a hash the save is abandoned before any of this account's fields are
            // written, so the plain text never reaches the archive.
            if (hash.empty())
                AfxThrowArchiveException(CArchiveException::generic, ar.GetArchiveName());
            m_strPassword = CString(kPasswordHashMarker) + hash.c_str();
        }
        ar << EncodeStoredForm(m_strName);
        ar << m_strPassword;
        ar << m_nBirthDay << m_nBirthMonth << m_nBirthYear << m_nScreening << m_bAdministrator;
        ar << m_strDirectory;
        ar << m_bFilterOn;
        for (LONG nCaution : m_nCaution)
            ar << nCaution;
        ar << m_nLabelThreshold << m_bModified;
    } else {
        CString strName, strPassword, strDirectory;
        ar >> strName >> strPassword;
        ar >> m_nBirthDay >> m_nBirthMonth >> m_nBirthYear >> m_nScreening >> m_bAdministrator;
        ar >> strDirectory;
        ar >> m_bFilterOn;
        for (LONG& nCaution : m_nCaution)
            ar >> nCaution;
        ar >> m_nLabelThreshold >> m_bModified;

        m_strName = DecodeStoredForm(strName);
        // A hash stays as it is; the old reversible form and older clear
        // text are held as text until the next save hashes them.
        m_strPassword = IsMarkedHash(strPassword) ? strPassword : DecodeStoredForm(strPassword);
        // Files may hold two-digit years, so they are widened on loading just as in the
        // constructor.
        m_nBirthYear = NormalizeBirthYear(m_nBirthYear);
        m_strDirectory = DirectoryFromFile(strDirectory);
        // Anything but "U" and digits could name a place outside the users
        // directory; such an account gets a new directory when loaded.
        if (!IsValidDirectoryName(m_strDirectory))
            m_strDirectory.Empty();
    }
}
