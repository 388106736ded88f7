/*
 * Turns the lines of a server's listing into row objects, formats their columns and sorts them.
 * TakeListEntries pulls lines, lets CreateEntryForLine choose the class, and has the new object
 * fill itself through ParseLine; a refused line's object is deleted, the others go to the
 * directory or the file array. Local rows skip parsing: InitLocal fills them and prepares their
 * date and time texts. SortEntries reorders only the pointers in an array, so the rows themselves
 * stay where they are.
 */
#include "ftp/ftpentry.h"

#include "common/dates.h"
#include "platform/base/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An empty name counts as a dot name too, so both ParseLine methods refuse a line that yields no
// name.
bool IsDotName(const CString& s) { return s.IsEmpty() || s == "." || s == ".."; }

// The places are fixed as r, a, s, h, which is not the order of the bits: 0x03 gives "r--h".
void AppendDosAttributes(int nAttributes, CString& strText)
{
    strText.Format("%c%c%c%c", (nAttributes & 0x01) ? 'r' : '-', (nAttributes & 0x20) ? 'a' : '-',
                   (nAttributes & 0x04) ? 's' : '-', (nAttributes & 0x02) ? 'h' : '-');
}

}  // namespace

void FormatEntryDateTime(time_t t, CString& strDate, CString& strTime)
{
    // Both texts are cleared first, so each early return leaves them empty rather than holding the
    // caller's old values.
    strDate.Empty();
    strTime.Empty();
    if (t == -1)
        return;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return;
    // Hours 0 and 12 both show as 12: 00:05 becomes "12:05am", and 13:05 becomes "01:05pm".
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    strDate.Format("%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, (tm.tm_year + 1900) % 100);
    strTime.Format("%02d:%02d%s", hour, tm.tm_min, tm.tm_hour < 12 ? "am" : "pm");
}

CString FromServerName(const CString& strServerName) { return FromUtf8OrCodePage(strServerName.view()); }
CString ToServerName(const CString& strName) { return CString(ToUtf8(strName.view())); }

// Sets both names together, so the shown name cannot drift from the bytes that go back to the
// server.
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
    CFtpListLine line;
    // UNIX listings commonly give recent dates without a year, so the reader is handed the current
    // time as a reference.
    if (!ReadUnixListLine(pszLine, std::time(nullptr), line))
        return 0;
    m_nAttributes = line.nMode;
    m_nLinks = line.nLinks;
    // Servers send UTF-8 or their own 8-bit text; it is shown in the code page.
    m_strOwner = FromUtf8OrCodePage(line.owner);
    m_strGroup = FromUtf8OrCodePage(line.group);
    m_nSize = line.nSize;
    m_time = line.time;
    SetServerName(line.name);
    m_bIsLink = line.bTarget;
    // The name is tested last, when the fields are already set, so an object that returned 0 is
    // partly filled and must be thrown away.
    return IsDotName(m_strServerName) ? 0 : 1;
}

// A link counts as a directory, which makes TakeListEntries put it in the directory array; code
// that descends must ask IsLink as well.
int CFtpUnixEntry::IsDirectory() const { return (m_nAttributes & FTPMODE_TYPE) == FTPMODE_DIRECTORY || m_bIsLink; }

void CFtpUnixEntry::GetAttributeText(CString& strText) const
{
    const int type = m_nAttributes & FTPMODE_TYPE;
    char s[11];
    s[0] = type == FTPMODE_REGULAR ? '-' : type == FTPMODE_DIRECTORY ? 'd' : type == FTPMODE_LINK ? 'l' : '?';
    // The bits run from the owner's read to the others' execute, in step with the letters: mode
    // 0x1ED (octal 755) gives "rwxr-xr-x".
    static const int bits[9] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1};
    static const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s[i + 1] = (m_nAttributes & bits[i]) ? letters[i] : '-';
    // The three special bits share the execute places, so they must be applied after the loop. A
    // small letter means that execute is set as well, a capital that it is not: octal 4755 gives
    // "rws", 4655 gives "rwS".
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
    CFtpListLine line;
    if (!ReadDosListLine(pszLine, line))
        return 0;
    m_time = line.time;
    m_nAttributes = line.nMode;
    m_nSize = line.nSize;
    SetServerName(line.name);
    return IsDotName(m_strServerName) ? 0 : 1;
}

void CFtpDosEntry::GetAttributeText(CString& strText) const { AppendDosAttributes(m_nAttributes, strText); }

// Returns 1 even when the time is missing or cannot be converted; the entry then has m_time -1 and
// empty date and time texts.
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
    // Dropping the seconds makes files of the same minute equal for the date sort: 10:15:42 is
    // stored as 10:15:00.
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

// The caller owns the new object, which holds nothing of the line until ParseLine is called on it.
CFtpDirEntry* CreateEntryForLine(const char* pszLine, int nServerType)
{
    // Windows NT and "Type: L8" PC servers may send either form; the DOS form
    // is known by its leading date.
    if ((nServerType == FTPSERVER_WINNT || nServerType == FTPSERVER_PC_L8) && BeginsWithDosDate(pszLine))
        return new CFtpDosEntry;
    return new CFtpUnixEntry;
}

int TakeListEntries(CFtpListLines& lines, int nServerType, int nMaxLines, CObArray& directories, CObArray& files,
                    BOOL& bMore)
{
    bMore = FALSE;
    int nTaken = 0;
    std::string strLine;
    while (lines.TakeLine(strLine)) {
        if (nTaken >= nMaxLines) {
            bMore = TRUE;
            break;
        }
        // Refused lines count as well, so the result can be larger than the number of entries
        // added.
        ++nTaken;
        // The class is chosen before parsing because ParseLine may change the line's buffer.
        CFtpDirEntry* pEntry = CreateEntryForLine(strLine.c_str(), nServerType);
        if (!pEntry->ParseLine(strLine.data()))
            delete pEntry;
        else if (pEntry->IsDirectory())
            directories.Add(pEntry);
        else
            files.Add(pEntry);
    }
    return nTaken;
}

CString CFtpDirEntry::FormatSize(uint64_t nSize)
{
    CString strText;
    // Small files are never shown as empty: 1 to 999 bytes give 1K, and only 0 gives 0K.
    if (nSize < 1000) {
        strText.Format("%5dK", nSize == 0 ? 0 : 1);
        return strText;
    }
    const double k = double(nSize) / 1024;
    // From 999.001K the figure moves on to megabytes, so the K form never passes three digits:
    // 1,023,000 bytes are 999.02K and show as 1.0M.
    if (k + 0.999 < 1000) {
        strText.Format("%5dK", int(k + 0.5));
        return strText;
    }
    // Every unit is 1024 of the one below, and each figure is rounded once:
    // the one-decimal forms are left to the formatting's own rounding, so a
    // megabyte of 1,048,576 bytes shows 1.0M, not 1.1M.
    const double m = k / 1024;
    // Below 9.9 a unit shows one decimal, from there on a whole number: 5,767,168 bytes give 5.5M
    // and 10,485,760 give 10M. T is the last unit and has no upper limit.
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
    // A name ending in a dot has an empty key, which sorts before the single space of a name
    // without a dot. ".profile" has the key "profile".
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
        // The cast is unchecked: the array may hold nothing but CFtpDirEntry objects.
        const auto& entry = *static_cast<const CFtpDirEntry*>(entries[i]);
        CKeyed& k = keyed[size_t(i)];
        k.pEntry = entries[i];
        // A missing time of -1 becomes 2,147,483,647, one below the key of time 0, so it sorts
        // just before 1970. An unknown sort key falls back to the name.
        switch (nSortKey) {
        // Times as signed 32-bit numbers, shifted so that they order unsigned.
        case FTP_SORT_DATE: k.number = uint64_t(int64_t(int32_t(entry.m_time)) + (int64_t(1) << 31)); break;
        case FTP_SORT_SIZE: k.number = uint64_t(entry.m_nSize); break;
        case FTP_SORT_EXTENSION: k.text = folded(GetExtensionKey(entry.m_strName)); break;
        default: k.text = folded(entry.m_strName); break;
        }
    }
    // This must name the same keys that fill number above; a numeric key left out here would
    // compare empty texts and leave the order unchanged.
    const bool bNumber = nSortKey == FTP_SORT_DATE || nSortKey == FTP_SORT_SIZE;
    std::stable_sort(keyed.begin(), keyed.end(), [bNumber](const CKeyed& a, const CKeyed& b) {
        return bNumber ? a.number < b.number : a.text < b.text;
    });
    // The sorted keys hold each pointer exactly once, so writing them back neither loses nor
    // doubles an entry the array owns.
    for (int i = 0; i < entries.GetSize(); ++i)
        entries[i] = keyed[size_t(i)].pEntry;
}
