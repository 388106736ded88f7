// CString: the class library's byte string. Text is held in the Windows-1252
// code page; it meets Unicode only at the Qt boundary (platform/base/codepage.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/base/wintypes.h"

class CArchive;
class CString;

namespace strfmt {
// One argument of Format, captured with its type so that the conversion
// specifications are checked against what was really passed.
struct Arg {
    enum Kind { Int, UInt, Double, Str, Ptr } kind;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char* s;
        const void* p;
    };
    Arg(bool v) : kind(Int), i(v) {}
    Arg(char v) : kind(Int), i(v) {}
    Arg(signed char v) : kind(Int), i(v) {}
    Arg(unsigned char v) : kind(UInt), u(v) {}
    Arg(short v) : kind(Int), i(v) {}
    Arg(unsigned short v) : kind(UInt), u(v) {}
    Arg(int v) : kind(Int), i(v) {}
    Arg(unsigned v) : kind(UInt), u(v) {}
    Arg(long v) : kind(Int), i(v) {}
    Arg(unsigned long v) : kind(UInt), u(v) {}
    Arg(long long v) : kind(Int), i(v) {}
    Arg(unsigned long long v) : kind(UInt), u(v) {}
    Arg(float v) : kind(Double), d(v) {}
    Arg(double v) : kind(Double), d(v) {}
    Arg(const char* v) : kind(Str), s(v) {}
    Arg(char* v) : kind(Str), s(v) {}
    Arg(const unsigned char* v) : kind(Str), s(reinterpret_cast<const char*>(v)) {}
    Arg(unsigned char* v) : kind(Str), s(reinterpret_cast<const char*>(v)) {}
    Arg(const std::string& v) : kind(Str), s(v.c_str()) {}
    Arg(const CString& v);
    template <class T> Arg(T* v) : kind(Ptr), p(v) {}
    template <class T> Arg(const T* v) : kind(Ptr), p(v) {}
    Arg(std::nullptr_t) : kind(Ptr), p(nullptr) {}
};
// printf forms as the Windows C runtime reads them: "l" means 32 bits,
// "I64" and "ll" mean 64 bits, "h" 16 bits.
std::string FormatArgs(const char* fmt, const Arg* args, size_t n);
}

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}
    CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
    CString(const char* pch, int nLength)
        : m_s(pch ? std::string(pch, size_t(nLength < 0 ? 0 : nLength)) : std::string())
    {}
    CString(char ch, int nRepeat = 1) : m_s(size_t(nRepeat < 0 ? 0 : nRepeat), ch) {}
    explicit CString(std::string_view sv) : m_s(sv) {}
    explicit CString(std::string&& s) : m_s(std::move(s)) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz)
    {
        m_s = psz ? psz : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        m_s.assign(1, ch);
        return *this;
    }

    int GetLength() const { return int(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int nIndex) const { return m_s.at(size_t(nIndex)); }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { m_s.at(size_t(nIndex)) = ch; }
    operator LPCTSTR() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* psz)
    {
        if (psz)
            m_s += psz;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_s += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, const char* b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char* a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(char a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    // Byte comparison; CompareNoCase folds case in the Windows-1252 code page.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    void TrimLeft(char chTarget);
    void TrimRight(char chTarget);
    void TrimLeft(const char* pszTargets);
    void TrimRight(const char* pszTargets);

    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    // -1 when not found. Positions and counts are clamped as the class
    // library clamps them.
    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(const char* pszSub) const;
    int Find(const char* pszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    template <class... A> void Format(const char* pszFormat, const A&... args)
    {
        const strfmt::Arg a[] = {strfmt::Arg(args)..., strfmt::Arg(0)};
        m_s = strfmt::FormatArgs(pszFormat, a, sizeof...(A));
    }
    template <class... A> void Format(UINT nFormatID, const A&... args)
    {
        CString fmt;
        if (fmt.LoadString(nFormatID))
            Format(fmt.c_str(), args...);
        else
            m_s.clear();
    }

    // The string table entry, FALSE (and the string left alone) when absent.
    BOOL LoadString(UINT nID);

    // Room for at least nMinBufLength characters plus the terminator; the
    // caller writes into it and then calls ReleaseBuffer.
    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }

    friend CArchive& operator<<(CArchive& ar, const CString& s);
    friend CArchive& operator>>(CArchive& ar, CString& s);

private:
    std::string m_s;
};

inline strfmt::Arg::Arg(const CString& v) : kind(Str), s(v.c_str()) {}

// Windows-1252 case mapping of one byte (what CharUpper/CharLower do).
BYTE CharUpper1252(BYTE ch);
BYTE CharLower1252(BYTE ch);
// Case-insensitive comparison of byte strings in that code page.
int CompareNoCase1252(std::string_view a, std::string_view b);
inline bool EqualNoCase1252(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase1252(a, b) == 0;
}
inline bool StartsWithNoCase1252(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && CompareNoCase1252(text.substr(0, prefix.size()), prefix) == 0;
}

// "%1".."%9" replaced by the given texts in the string-table entry nIDS.
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);

// Hash support so CString can key the standard containers.
template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
