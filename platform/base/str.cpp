/*
 * Carries out the searching, cutting, trimming and replacing behind the byte string, and the
 * Windows-1252 case mapping its comparisons rest on. Positions and counts arrive as signed int and
 * are brought into range before they become size_t, where a negative number would turn into a huge
 * one. The editing methods change the one std::string in place or build a new text and move it in
 * at the end. Comparisons without regard to case go through a table of lower-case bytes, while the
 * C-string forms stop at the first NUL.
 */
#include "platform/base/str.h"

#include <algorithm>
#include <cstring>
#include "platform/base/stringtable.h"

BYTE CharUpper1252(BYTE ch)
{
    if (ch >= 'a' && ch <= 'z')
        return BYTE(ch - 0x20);
    // The accented small letters lie 0x20 above their capitals: 0xE9 gives 0xC9. 0xF7 is the
    // division sign, and subtracting would make it the multiplication sign 0xD7.
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)
        return BYTE(ch - 0x20);
    // These pairs break the 0x20 rule. For 0xFF it would give 0xDF, the sharp s, which is itself a
    // small letter and maps to itself here.
    switch (ch) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return ch;
    }
}

namespace {

constexpr BYTE Lower1252(BYTE ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return BYTE(ch + 0x20);
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)
        return BYTE(ch + 0x20);
    switch (ch) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return ch;
    }
}

// Every byte's lower case, looked up: comparisons fold each byte they read.
struct LowerTable {
    BYTE lower[256] = {};
    constexpr LowerTable()
    {
        for (int i = 0; i < 256; ++i)
            lower[i] = Lower1252(BYTE(i));
    }
};
// Computed at compile time, so comparisons made while other static objects are being constructed
// already find it filled.
constexpr LowerTable kLower;

}  // namespace

BYTE CharLower1252(BYTE ch) { return kLower.lower[ch]; }

int CompareNoCase1252(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Without the cast a signed char would index below the table: byte 0xE9 would read as -23.
        const BYTE ca = kLower.lower[BYTE(a[i])];
        const BYTE cb = kLower.lower[BYTE(b[i])];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With the common part equal, the shorter text sorts first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CString::Compare(const char* psz) const
{
    // strcmp promises only the sign of its result, so it is brought to -1, 0 or 1. A null argument
    // compares as empty text.
    int r = std::strcmp(m_s.c_str(), psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* psz) const
{
    // Up to the first NUL on both sides, as the C runtime compares.
    return CompareNoCase1252(std::string_view(m_s.c_str()), std::string_view(psz ? psz : ""));
}

// A start past the end makes the count negative, which the other form turns into 0 and so an empty
// result.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst > len)
        nFirst = len;
    // The start has to be clamped first, so that len - nFirst is not negative. Comparing with the
    // remainder also avoids the overflow nFirst + nCount could have. With length 5, Mid(3, 10)
    // yields the last 2 characters.
    if (nCount > len - nFirst)
        nCount = len - nFirst;
    return CString(m_s.substr(size_t(nFirst), size_t(nCount)));
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    return CString(m_s.substr(0, size_t(std::min(nCount, GetLength()))));
}

CString CString::Right(int nCount) const
{
    int len = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount > len)
        nCount = len;
    return CString(m_s.substr(size_t(len - nCount)));
}

void CString::MakeUpper()
{
    for (char& c : m_s)
        c = char(CharUpper1252(BYTE(c)));
}

void CString::MakeLower()
{
    for (char& c : m_s)
        c = char(CharLower1252(BYTE(c)));
}

// Blank and the range tab to carriage return, whatever the locale. The no-break space 0xA0 is not
// trimmed.
static bool IsSpaceC(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpaceC(m_s[i]))
        ++i;
    m_s.erase(0, i);
}

void CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsSpaceC(m_s[n - 1]))
        --n;
    m_s.resize(n);
}

void CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == chTarget)
        ++i;
    m_s.erase(0, i);
}

void CString::TrimRight(char chTarget)
{
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == chTarget)
        --n;
    m_s.resize(n);
}

void CString::TrimLeft(const char* pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return;
    size_t i = 0;
    // strchr also finds the terminator of the set, so without the test for NUL an embedded NUL
    // would count as a character to trim.
    while (i < m_s.size() && m_s[i] && std::strchr(pszTargets, m_s[i]))
        ++i;
    m_s.erase(0, i);
}

void CString::TrimRight(const char* pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return;
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] && std::strchr(pszTargets, m_s[n - 1]))
        --n;
    m_s.resize(n);
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    if (chOld == chNew)
        return 0;
    for (char& c : m_s)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    // An empty pattern would match at every position without moving on, and the loop below would
    // never end.
    size_t oldLen = pszOld ? std::strlen(pszOld) : 0;
    if (oldLen == 0)
        return 0;
    std::string_view repl(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(pszOld, pos, oldLen);
        if (hit == std::string::npos)
            break;
        out.append(m_s, pos, hit - pos);
        out.append(repl);
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and returns 2.
        pos = hit + oldLen;
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        // The old text stays intact until here, so both arguments may point into this very string.
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int nIndex, char ch)
{
    // A negative index inserts at the front, one past the end appends.
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_s.insert(size_t(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    if (psz)
        m_s.insert(size_t(nIndex), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    int len = GetLength();
    if (nCount > 0 && nIndex < len)
        m_s.erase(size_t(nIndex), size_t(std::min(nCount, len - nIndex)));
    return GetLength();
}

int CString::Find(char ch) const { return Find(ch, 0); }

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart >= GetLength())
        return -1;
    size_t p = m_s.find(ch, size_t(nStart));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* pszSub) const { return Find(pszSub, 0); }

int CString::Find(const char* pszSub, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // Unlike the search for a character, a start equal to the length is allowed: an empty pattern
    // is found there, so Find("", 3) in "abc" returns 3.
    if (nStart > GetLength())
        return -1;
    size_t p = m_s.find(pszSub ? pszSub : "", size_t(nStart));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* pszCharSet) const
{
    if (!pszCharSet || !*pszCharSet)
        return -1;
    size_t p = m_s.find_first_of(pszCharSet);
    return p == std::string::npos ? -1 : int(p);
}

BOOL CString::LoadString(UINT nID)
{
    CString text;
    if (!LookupString(nID, text))
        return FALSE;
    *this = std::move(text);
    return TRUE;
}

char* CString::GetBuffer(int nMinBufLength)
{
    // Grows but never shrinks, keeping the present text and filling the new room with NULs. Until
    // ReleaseBuffer, GetLength counts that filling too.
    if (nMinBufLength > GetLength())
        m_s.resize(size_t(nMinBufLength), '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first NUL: after GetBuffer(10) and writing "abc" with its
    // terminator, 3 characters remain. The bound keeps the scan inside the string.
    if (nNewLength < 0)
        nNewLength = int(strnlen(m_s.c_str(), m_s.size()));
    if (size_t(nNewLength) < m_s.size())
        m_s.resize(size_t(nNewLength));
}

void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    std::string out;
    for (const char* p = lpszFormat ? lpszFormat : ""; *p; ++p) {
        // One digit only, so "%10" is "%1" followed by "0". Reading p[1] is at worst reading the
        // terminator. A "%" before anything else is copied as it stands.
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            int i = p[1] - '1';
            // A placeholder with no text, or a null one, vanishes from the result.
            if (i < nString && rglpsz[i])
                out += rglpsz[i];
            ++p;
        } else {
            out += *p;
        }
    }
    // Assigned last, so the format and the texts may point into rString itself.
    rString = CString(std::move(out));
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString fmt;
    // If the entry is absent, fmt stays empty and so rString ends up empty.
    fmt.LoadString(nIDS);
    LPCTSTR a[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, fmt, a, 2);
}
