/*
 * Turns times and spans into text and into 32-bit archive fields. CTime::Format and FormatGmt
 * break the seconds down into a struct tm and hand it to WinStrftime, whose Expand writes each
 * field itself, so names and layouts do not follow the host's locale. CTimeSpan::Format has a
 * smaller loop of its own, since a span has no calendar fields. The constructor goes the other way
 * through mktime.
 */
#include "platform/base/wintime.h"

#include <cstring>
#include <string>
#include "platform/base/archive.h"

namespace {
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// With alt the format "%d" takes v and the extra argument is ignored; otherwise "%0*d" takes width
// first and then v. So 5 at width 2 gives "05", and "5" with alt.
void Num(std::string& out, int v, int width, bool alt)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, alt ? "%d" : "%0*d", alt ? v : width, v);
    out += buf;
}

// Week of the year with weeks starting on firstDay (0 Sunday, 1 Monday).
int WeekNumber(const struct tm* t, int firstDay)
{
    // Days since the week began: with Monday as first day, a Sunday (0) gives 6. If January 1 is a
    // Wednesday, weeks from Sunday give (0+7-3)/7 = 0 for it and (4+7-0)/7 = 1 for Sunday the 5th,
    // so days before the first full week are week 0.
    int wday = (t->tm_wday - firstDay + 7) % 7;
    return (t->tm_yday + 7 - wday) / 7;
}

// Appends to out, which lets the composite forms call it again with a longer format. Those formats
// hold no composite form themselves, so the recursion is one level deep.
bool Expand(std::string& out, const char* format, const struct tm* t)
{
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        bool alt = false;
        if (*p == '#') {
            alt = true;
            ++p;
        }
        // Brought into 0..6, and the month into 0..11, because both index the name tables: a
        // tm_wday of -1 becomes 6 rather than reading before the array.
        int wday = ((t->tm_wday % 7) + 7) % 7;
        int mon = ((t->tm_mon % 12) + 12) % 12;
        switch (*p) {
        case 'a': out.append(kDays[wday], 3); break;
        case 'A': out += kDays[wday]; break;
        case 'b': out.append(kMonths[mon], 3); break;
        case 'B': out += kMonths[mon]; break;
        case 'c':
            if (alt)
                Expand(out, "%A, %B %#d, %Y, %H:%M:%S", t);
            else
                Expand(out, "%m/%d/%y %H:%M:%S", t);
            break;
        case 'x':
            if (alt)
                Expand(out, "%A, %B %#d, %Y", t);
            else
                Expand(out, "%m/%d/%y", t);
            break;
        case 'X': Expand(out, "%H:%M:%S", t); break;
        case 'd': Num(out, t->tm_mday, 2, alt); break;
        case 'H': Num(out, t->tm_hour, 2, alt); break;
        // Hour 0 gives 11 % 12 + 1 = 12, hour 12 gives 23 % 12 + 1 = 12, and hour 13 gives 1.
        case 'I': Num(out, (t->tm_hour + 11) % 12 + 1, 2, alt); break;
        case 'j': Num(out, t->tm_yday + 1, 3, alt); break;
        case 'm': Num(out, mon + 1, 2, alt); break;
        case 'M': Num(out, t->tm_min, 2, alt); break;
        case 'p': out += t->tm_hour < 12 ? "AM" : "PM"; break;
        case 'S': Num(out, t->tm_sec, 2, alt); break;
        case 'U': Num(out, WeekNumber(t, 0), 2, alt); break;
        case 'w': Num(out, wday, 1, alt); break;
        case 'W': Num(out, WeekNumber(t, 1), 2, alt); break;
        case 'y': Num(out, (t->tm_year + 1900) % 100, 2, alt); break;
        case 'Y': Num(out, t->tm_year + 1900, 4, alt); break;
        case 'z':
        case 'Z':
            // tzset fills tzname, whose entry 0 is the standard name and entry 1 the daylight one.
            // An unknown (negative) tm_isdst takes the standard name.
            tzset();
            out += tzname[t->tm_isdst > 0 ? 1 : 0];
            break;
        case '%': out += '%'; break;
        // A format ending in "%" or "%#" stops here; going round the loop would step past the
        // terminator.
        case '\0': return true;
        default: break;  // unknown forms print nothing
        }
    }
    return true;
}
}  // namespace

CString WinStrftime(const char* format, const struct tm* timeptr)
{
    std::string out;
    if (format && timeptr)
        Expand(out, format, timeptr);
    return CString(std::move(out));
}

size_t WinStrftime(char* strDest, size_t maxsize, const char* format, const struct tm* timeptr)
{
    CString s = WinStrftime(format, timeptr);
    if (!strDest || maxsize == 0)
        return 0;
    // The terminator needs a place too, so an 8-character text needs maxsize 9. An empty result
    // also returns 0, so 0 alone does not tell the two cases apart.
    if (size_t(s.GetLength()) >= maxsize) {
        strDest[0] = '\0';
        return 0;
    }
    std::memcpy(strDest, s.c_str(), size_t(s.GetLength()) + 1);
    return size_t(s.GetLength());
}

// Hours, minutes and seconds are what is left after the larger unit: 90061 seconds with "%D
// %H:%M:%S" gives "1 01:01:01". An unknown form is printed as it stands, unlike in WinStrftime. A
// null format gives an empty text.
CString CTimeSpan::Format(LPCTSTR pFormat) const
{
    std::string out;
    char buf[32];
    for (const char* p = pFormat ? pFormat : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'D':
            std::snprintf(buf, sizeof buf, "%ld", long(GetDays()));
            out += buf;
            break;
        case 'H':
            std::snprintf(buf, sizeof buf, "%02d", GetHours());
            out += buf;
            break;
        case 'M':
            std::snprintf(buf, sizeof buf, "%02d", GetMinutes());
            out += buf;
            break;
        case 'S':
            std::snprintf(buf, sizeof buf, "%02d", GetSeconds());
            out += buf;
            break;
        case '%': out += '%'; break;
        // Steps back so that the loop's own ++p lands on the terminator again and ends.
        case '\0': --p; break;
        default:
            out += '%';
            out += *p;
            break;
        }
    }
    return CString(std::move(out));
}

// mktime carries fields that are out of range, so month 13 is January of the next year. When it
// fails it returns -1, which is then the stored time.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = int64_t(mktime(&t));
}

CTime CTime::GetCurrentTime() { return CTime(int64_t(::time(nullptr))); }

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    time_t t = time_t(m_time);
    return localtime_r(&t, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    time_t t = time_t(m_time);
    return gmtime_r(&t, ptm);
}

namespace {
struct tm Local(int64_t v)
{
    // Zeroed first so the fields hold defined values whatever localtime_r does.
    struct tm t = {};
    time_t tt = time_t(v);
    localtime_r(&tt, &t);
    return t;
}
}  // namespace

// struct tm counts years from 1900 and months and weekdays from 0, hence the additions in these
// getters. Each call converts the time anew; GetLocalTm gives all fields for one conversion.
int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

CString CTime::Format(LPCTSTR pFormat) const
{
    struct tm t;
    if (!GetLocalTm(&t))
        return CString();
    return WinStrftime(pFormat, &t);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t;
    if (!GetGmtTm(&t))
        return CString();
    return WinStrftime(pFormat, &t);
}

// Files hold 32-bit seconds, as the 32-bit C runtime's time_t.
CArchive& operator<<(CArchive& ar, CTime time) { return ar << DWORD(uint32_t(time.m_time)); }
CArchive& operator>>(CArchive& ar, CTime& rtime)
{
    DWORD dw;
    ar >> dw;
    // Through int32_t so the sign is extended: 0xFFFFFFFF reads back as -1, a second before 1970,
    // not as a time in 2106.
    rtime.m_time = int64_t(int32_t(dw));
    return ar;
}
CArchive& operator<<(CArchive& ar, CTimeSpan span) { return ar << DWORD(uint32_t(span.GetTimeSpan())); }
CArchive& operator>>(CArchive& ar, CTimeSpan& rspan)
{
    DWORD dw;
    ar >> dw;
    // Sign-extended like a time, so negative spans come back negative.
    rspan = CTimeSpan(int64_t(int32_t(dw)));
    return ar;
}
