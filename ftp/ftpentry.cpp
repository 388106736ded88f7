#include "ftp/ftpentry.h"

#include "common/dates.h"
#include "platform/base/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kTypeMask = 0xF000, kTypeDirectory = 0x4000, kTypeRegular = 0x8000, kTypeLink = 0xA000;
constexpr int kDosDirectory = 0x10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpaces(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// A word of the line: its start and length; the pointer moves past it.
struct Word {
    const char* p = nullptr;
    size_t n = 0;
    bool IsNumber() const
    {
        if (n == 0)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!IsDigit(p[i]))
                return false;
        return true;
    }
    // Servers send UTF-8 or their own 8-bit text; it is shown in the code page.
    CString Text() const { return FromUtf8OrCodePage(std::string_view(p, n)); }
};

Word NextWord(const char*& p)
{
    p = SkipSpaces(p);
    Word w;
    w.p = p;
    while (*p && *p != ' ')
        ++p;
    w.n = size_t(p - w.p);
    return w;
}

// Leading digits as a number; saturates instead of wrapping on long runs.
unsigned long ReadNumber(const char* p, size_t n, bool* pAny = nullptr)
{
    unsigned long v = 0;
    size_t i = 0;
    for (; i < n && IsDigit(p[i]); ++i)
        v = v > 0xFFFFFFFFFFFFul ? v : v * 10 + unsigned(p[i] - '0');
    if (pAny)
        *pAny = i > 0;
    return v;
}

bool IsDotName(const CString& s) { return s.IsEmpty() || s == "." || s == ".."; }

// "dd-dd-" at the start: the DOS/Windows NT listing form.
bool BeginsWithDosDate(const char* p)
{
    return IsDigit(p[0]) && IsDigit(p[1]) && p[2] == '-' && IsDigit(p[3]) && IsDigit(p[4]) && p[5] == '-';
}

void AppendDosAttributes(int nAttributes, CString& strText)
{
    strText.Format("%c%c%c%c", (nAttributes & 0x01) ? 'r' : '-', (nAttributes & 0x20) ? 'a' : '-',
                   (nAttributes & 0x04) ? 's' : '-', (nAttributes & 0x02) ? 'h' : '-');
}

}  // namespace

void FormatEntryDateTime(time_t t, CString& strDate, CString& strTime)
{
    strDate.Empty();
    strTime.Empty();
    if (t == -1)
        return;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return;
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    strDate.Format("%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, (tm.tm_year + 1900) % 100);
    strTime.Format("%02d:%02d%s", hour, tm.tm_min, tm.tm_hour < 12 ? "am" : "pm");
}

CString FromServerName(const CString& strServerName) { return FromUtf8OrCodePage(strServerName.view()); }
CString ToServerName(const CString& strName) { return CString(ToUtf8(strName.view())); }

void CFtpDirEntry::SetServerName(std::string_view name)
{
    m_strServerName = CString(name);
    m_strName = FromUtf8OrCodePage(name);
}

void CFtpDirEntry::GetDateTimeText(CString& strDate, CString& strTime) const
{
    FormatEntryDateTime(m_time, strDate, strTime);
}

int CFtpUnixEntry::ParseLine(char* pszLine)
{
    const char* p = pszLine;
    Word mode = NextWord(p);
    if (mode.n == 0)
        return 0;
    auto at = [&](size_t i) { return i < mode.n ? mode.p[i] : '-'; };
    int attributes = mode.p[0] == 'd' ? kTypeDirectory : mode.p[0] == 'l' ? kTypeLink : kTypeRegular;
    static const int bits[9] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1};
    for (size_t i = 0; i < 9; ++i) {
        char c = at(i + 1);
        if (i == 2 || i == 5 || i == 8) {
            const int special = i == 2 ? 0x800 : i == 5 ? 0x400 : 0x200;
            const char lower = i == 8 ? 't' : 's', upper = i == 8 ? 'T' : 'S';
            if (c == lower)
                attributes |= special | bits[i];
            else if (c == upper)
                attributes |= special;
            else if (c == 'x')
                attributes |= bits[i];
        } else if (c != '-') {
            attributes |= bits[i];
        }
    }

    // Some servers leave out the link count; the word is then the owner.
    const char* afterMode = p;
    Word links = NextWord(p);
    if (links.IsNumber())
        m_nLinks = int(ReadNumber(links.p, links.n) & 0x7FFFFFFF);
    else
        p = afterMode;
    m_strOwner = NextWord(p).Text();

    const char* afterOwner = p;
    Word fourth = NextWord(p);
    const char* afterFourth = p;
    Word fifth = NextWord(p);
    Word size;
    if (fourth.IsNumber() && !(fifth.n && IsDigit(fifth.p[0]))) {
        m_strGroup.Empty();
        size = fourth;
        p = afterFourth;
    } else {
        m_strGroup = fourth.Text();
        size = fifth;
    }
    (void)afterOwner;
    m_nSize = ReadNumber(size.p, size.n);

    // Month, day and either "hh:mm" or a year, twelve characters in all.
    const char* date = SkipSpaces(p);
    if (std::strlen(date) < 12)
        return 0;
    time_t t = -1;
    if (!ParseUnixListingDate(std::string_view(date, 12), std::time(nullptr), t))
        return 0;
    m_time = t;

    const char* name = SkipSpaces(date + 12);
    // A link shows under its own name; where it points is the server's
    // business, never a name or path of ours.
    const char* arrow = (attributes & kTypeMask) == kTypeLink ? std::strstr(name, " -> ") : nullptr;
    SetServerName(arrow ? std::string_view(name, size_t(arrow - name)) : std::string_view(name));
    m_bIsLink = arrow != nullptr;
    m_nAttributes = attributes;
    return IsDotName(m_strServerName) ? 0 : 1;
}

int CFtpUnixEntry::IsDirectory() const { return (m_nAttributes & kTypeMask) == kTypeDirectory || m_bIsLink; }

void CFtpUnixEntry::GetAttributeText(CString& strText) const
{
    const int type = m_nAttributes & kTypeMask;
    char s[11];
    s[0] = type == kTypeRegular ? '-' : type == kTypeDirectory ? 'd' : type == kTypeLink ? 'l' : '?';
    static const int bits[9] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1};
    static const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s[i + 1] = (m_nAttributes & bits[i]) ? letters[i] : '-';
    if (m_nAttributes & 0x800)
        s[3] = (m_nAttributes & 0x40) ? 's' : 'S';
    if (m_nAttributes & 0x400)
        s[6] = (m_nAttributes & 0x8) ? 's' : 'S';
    if (m_nAttributes & 0x200)
        s[9] = (m_nAttributes & 0x1) ? 't' : 'T';
    s[10] = 0;
    strText = s;
}

int CFtpDosEntry::ParseLine(char* pszLine)
{
    const char* p = pszLine;
    if (!BeginsWithDosDate(p))
        return 0;
    const int nMonth = int(ReadNumber(p, 2)), nDay = int(ReadNumber(p + 3, 2));
    size_t yearLength = 0;
    while (IsDigit(p[6 + yearLength]) && yearLength < 4)
        ++yearLength;
    int nYear = int(ReadNumber(p + 6, yearLength));
    // Two-digit years below 70 are this century's: "05" is 2005, not 1905.
    if (yearLength == 2)
        nYear = FullYear(nYear);
    else if (yearLength != 4)
        return 0;
    p += 6 + yearLength;

    Word time = NextWord(p);
    const char* colon = static_cast<const char*>(std::memchr(time.p, ':', time.n));
    int nHour = -1, nMinute = -1;
    if (colon) {
        bool bHour = false, bMinute = false;
        nHour = int(ReadNumber(time.p, size_t(colon - time.p), &bHour));
        nMinute = int(ReadNumber(colon + 1, size_t(time.p + time.n - colon - 1), &bMinute));
        if (!bHour || !bMinute)
            nHour = -1;
    }
    const std::string timeText(time.p, time.n);
    if (timeText.find('P') != std::string::npos || timeText.find('p') != std::string::npos) {
        if (nHour >= 1 && nHour <= 11)
            nHour += 12;
    } else if (nHour == 12 && (timeText.find('A') != std::string::npos || timeText.find('a') != std::string::npos)) {
        nHour = 0;
    }
    m_time = MakeLocalTime(nYear, nMonth, nDay, nHour, nMinute);

    const char* afterTime = p;
    Word column = NextWord(p);
    if (column.n == 5 && std::strncmp(column.p, "<DIR>", 5) == 0) {
        m_nAttributes = kDosDirectory;
        m_nSize = 0;
    } else if (column.IsNumber()) {
        m_nAttributes = 0;
        m_nSize = ReadNumber(column.p, column.n);
    } else {
        m_nAttributes = 0;
        m_nSize = 0;
        p = afterTime;
    }
    // The rest of the line is the name, blanks and all.
    SetServerName(SkipSpaces(p));
    return IsDotName(m_strServerName) ? 0 : 1;
}

void CFtpDosEntry::GetAttributeText(CString& strText) const { AppendDosAttributes(m_nAttributes, strText); }

int CFtpLocalEntry::InitLocal(const char* pszName, int nAttributes, unsigned long nSize, time_t fileTime, int nLinks,
                              const char* pszOwner, const char* pszGroup)
{
    m_strName = pszName;
    m_nAttributes = nAttributes;
    m_nSize = nSize;
    m_nLinks = nLinks;
    m_strOwner = pszOwner ? pszOwner : "";
    m_strGroup = pszGroup ? pszGroup : "";
    m_strDateText.Empty();
    m_strTimeText.Empty();
    m_time = -1;
    std::tm tm{};
    if (fileTime == -1 || !localtime_r(&fileTime, &tm))
        return 1;
    tm.tm_sec = 0;
    m_time = std::mktime(&tm);
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    m_strDateText.Format("%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, (tm.tm_year + 1900) % 100);
    m_strTimeText.Format("%02d:%02d %s", hour, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return 1;
}

void CFtpLocalEntry::GetDateTimeText(CString& strDate, CString& strTime) const
{
    strDate = m_strDateText;
    strTime = m_strTimeText;
}

void CFtpLocalEntry::GetAttributeText(CString& strText) const { AppendDosAttributes(m_nAttributes, strText); }

CFtpDirEntry* CreateEntryForLine(const char* pszLine, int nServerType)
{
    // Windows NT and "Type: L8" PC servers may send either form; the DOS form
    // is known by its leading date.
    if ((nServerType == FTPSERVER_WINNT || nServerType == FTPSERVER_PC_L8) && BeginsWithDosDate(pszLine))
        return new CFtpDosEntry;
    return new CFtpUnixEntry;
}

void ParseListLines(char*& pText, int nServerType, CObArray& directories, CObArray& files)
{
    for (;;) {
        char* end = std::strpbrk(pText, "\r\n");
        if (!end)
            return;
        *end = '\0';
        if (*pText) {
            CFtpDirEntry* pEntry = CreateEntryForLine(pText, nServerType);
            if (!pEntry->ParseLine(pText))
                delete pEntry;
            else if (pEntry->IsDirectory())
                directories.Add(pEntry);
            else
                files.Add(pEntry);
        }
        pText = end + 1;
    }
}

CString CFtpDirEntry::FormatSize(uint64_t nSize)
{
    CString strText;
    if (nSize < 1000) {
        strText.Format("%5dK", nSize == 0 ? 0 : 1);
        return strText;
    }
    const double k = double(nSize) / 1024;
    if (k + 0.999 < 1000) {
        strText.Format("%5dK", int(k + 0.5));
        return strText;
    }
    // Every unit is 1024 of the one below, and each figure is rounded once:
    // the one-decimal forms are left to the formatting's own rounding, so a
    // megabyte of 1,048,576 bytes shows 1.0M, not 1.1M.
    const double m = k / 1024;
    if (m < 9.9)
        strText.Format("%5.1fM", m);
    else if (m < 1000)
        strText.Format("%5dM", int(m + 0.5));
    else if (const double g = m / 1024; g < 9.9)
        strText.Format("%5.1fG", g);
    else if (g < 1000)
        strText.Format("%5dG", int(g + 0.5));
    else if (const double t = g / 1024; t < 9.9)
        strText.Format("%5.1fT", t);
    else
        strText.Format("%5.0fT", t);
    return strText;
}

CString GetExtensionKey(const CString& strName)
{
    const int nDot = strName.ReverseFind('.');
    return nDot < 0 ? CString(" ") : strName.Mid(nDot + 1);
}

void SortEntries(CObArray& entries, int nSortKey)
{
    // A merge sort on keys taken out once (names and extensions without
    // regard to case in the code page, times as signed 32-bit numbers,
    // sizes as unsigned 64-bit ones): a listing of a hundred thousand entries
    // sorts in a blink, and entries with equal keys keep the order they
    // came in.
    struct CKeyed {
        std::string text;
        uint64_t number = 0;
        CObject* pEntry = nullptr;
    };
    const auto folded = [](const CString& str) {
        std::string s(str.c_str());  // up to the first NUL, as CompareNoCase reads it
        for (char& c : s)
            c = char(CharLower1252(BYTE(c)));
        return s;
    };
    std::vector<CKeyed> keyed(size_t(entries.GetSize()));
    for (int i = 0; i < entries.GetSize(); ++i) {
        const auto& entry = *static_cast<const CFtpDirEntry*>(entries[i]);
        CKeyed& k = keyed[size_t(i)];
        k.pEntry = entries[i];
        switch (nSortKey) {
        // Times as signed 32-bit numbers, shifted so that they order unsigned.
        case FTP_SORT_DATE: k.number = uint64_t(int64_t(int32_t(entry.m_time)) + (int64_t(1) << 31)); break;
        case FTP_SORT_SIZE: k.number = uint64_t(entry.m_nSize); break;
        case FTP_SORT_EXTENSION: k.text = folded(GetExtensionKey(entry.m_strName)); break;
        default: k.text = folded(entry.m_strName); break;
        }
    }
    const bool bNumber = nSortKey == FTP_SORT_DATE || nSortKey == FTP_SORT_SIZE;
    std::stable_sort(keyed.begin(), keyed.end(), [bNumber](const CKeyed& a, const CKeyed& b) {
        return bNumber ? a.number < b.number : a.text < b.text;
    });
    for (int i = 0; i < entries.GetSize(); ++i)
        entries[i] = keyed[size_t(i)].pEntry;
}
