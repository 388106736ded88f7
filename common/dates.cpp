/*
 * Parses date text in two separate ways and converts between calendar fields and seconds since
 * 1970. Header dates are cut into words, read by position into CDateFields, and become UTC through
 * DateFieldsToUtc, which never consults the machine's time zone. Listing dates are read by column
 * and go through mktime, so their result depends on the local zone. Both paths share the month
 * table and Number, whose -1 for bad text is what the range checks catch. The functions keep no
 * state between calls.
 */
#include "common/dates.h"

#include "platform/base/str.h"

#include <string>
#include <vector>

namespace {

// Order matters: MonthFromName returns the index plus one, and MonthAbbreviation subtracts it
// again.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// A run of at most nMax decimal digits that is the whole text; -1 otherwise.
int Number(std::string_view s, size_t nMax)
{
    // The length limit also keeps n from overflowing, since callers ask for at most four digits.
    // Signs and blanks fail the digit test, so a valid result is never negative and -1 is
    // unambiguous.
    if (s.empty() || s.size() > nMax)
        return -1;
    int n = 0;
    for (char ch : s) {
        if (!IsDigit(ch))
            return -1;
        n = n * 10 + (ch - '0');
    }
    return n;
}

bool IsAllLetters(std::string_view s)
{
    if (s.empty())
        return false;
    for (char ch : s)
        if (!IsLetter(ch))
            return false;
    return true;
}

// "hh:mm" or "hh:mm:ss".
bool ParseClock(std::string_view s, CDateFields& out)
{
    const size_t c1 = s.find(':');
    if (c1 == std::string_view::npos)
        return false;
    const size_t c2 = s.find(':', c1 + 1);
    // One digit is enough, so "8:49" passes. A third colon ends up in the seconds text, where
    // Number refuses it.
    const int h = Number(s.substr(0, c1), 2);
    const int m = Number(s.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1), 2);
    const int sec = c2 == std::string_view::npos ? 0 : Number(s.substr(c2 + 1), 2);
    // Second 60 is let through for a leap second; out is written after this test, so a bad clock
    // leaves it untouched.
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 60)
        return false;
    out.nHour = h;
    out.nMinute = m;
    out.nSecond = sec;
    return true;
}

// The words of a date: blanks and commas separate them, a comment in
// parentheses is left out, and RFC 850's "06-Nov-94" is three words.
std::vector<std::string_view> DateWords(std::string_view text)
{
    // The words are views into text, so they are valid no longer than the caller's buffer.
    std::vector<std::string_view> words;
    int nComment = 0;
    size_t nStart = std::string_view::npos;
    // Ends the word that began at nStart, if one is open, and so may be called at every separator.
    auto flush = [&](size_t nEnd) {
        if (nStart == std::string_view::npos)
            return;
        const std::string_view word = text.substr(nStart, nEnd - nStart);
        nStart = std::string_view::npos;
        const size_t d1 = word.find('-');
        const size_t d2 = d1 == std::string_view::npos ? d1 : word.find('-', d1 + 1);
        // Splitting needs two hyphens with letters alone between them: "06-Nov-94" has them at 2
        // and 6 and gives "06", "Nov", "94". "1994-11-06" and a zone such as "-0800" stay whole.
        if (d1 != std::string_view::npos && d1 > 0 && d2 != std::string_view::npos &&
            IsAllLetters(word.substr(d1 + 1, d2 - d1 - 1))) {
            words.push_back(word.substr(0, d1));
            words.push_back(word.substr(d1 + 1, d2 - d1 - 1));
            words.push_back(word.substr(d2 + 1));
            return;
        }
        words.push_back(word);
    };
    // The limit bounds the work on long input. It is tested between characters, so a last
    // hyphenated word can bring the count to 18.
    for (size_t i = 0; i < text.size() && words.size() < 16; ++i) {
        const char ch = text[i];
        // The parenthesis also ends a word, so "GMT(comment)" still yields "GMT". Depth is counted
        // because comments nest; an unclosed one swallows the rest of the text.
        if (ch == '(') {
            flush(i);
            ++nComment;
        } else if (ch == ')') {
            if (nComment > 0)
                --nComment;
        } else if (nComment > 0) {
        } else if (ch == ' ' || ch == '\t' || ch == ',' || ch == '\r' || ch == '\n') {
            flush(i);
        } else if (nStart == std::string_view::npos) {
            nStart = i;
        }
    }
    flush(text.size());
    return words;
}

}  // namespace

int MonthFromName(std::string_view word)
{
    // Full names such as "November" are refused here, before the table is searched.
    if (word.size() != 3)
        return 0;
    for (int m = 0; m < 12; ++m)
        if (EqualNoCase1252(word, kMonths[m]))
            return m + 1;
    return 0;
}

const char* MonthAbbreviation(int nMonth) { return nMonth >= 1 && nMonth <= 12 ? kMonths[nMonth - 1] : ""; }

int FullYear(int nYear)
{
    if (nYear >= 70 && nYear <= 99)
        return nYear + 1900;
    if (nYear >= 0 && nYear <= 69)
        return nYear + 2000;
    return nYear;
}

bool ZoneMinutes(std::string_view zone, int& nMinutes)
{
    nMinutes = 0;
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        // The four digits are read as one number and split: "-0530" gives 530, then 5 * 60 + 30 =
        // 330, then -330.
        const int n = Number(zone.substr(1), 4);
        if (n < 0 || n % 100 > 59)
            return false;
        nMinutes = (n / 100) * 60 + n % 100;
        if (zone[0] == '-')
            nMinutes = -nMinutes;
        return true;
    }
    static const struct {
        const char* name;
        int hours;
    } kNames[] = {{"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4},
                  {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const auto& z : kNames) {
        if (EqualNoCase1252(zone, z.name)) {
            nMinutes = z.hours * 60;
            return true;
        }
    }
    return false;
}

bool ParseInternetDate(std::string_view text, CDateFields& out)
{
    // Clears whatever an earlier call left. A failure further down can still leave the clock
    // fields set, so out counts only when the result is TRUE.
    out = CDateFields();
    std::vector<std::string_view> words = DateWords(text);
    size_t i = 0;
    // A weekday (any word of letters that is no month) may come first.
    if (i < words.size() && IsAllLetters(words[i]) && MonthFromName(words[i]) == 0)
        ++i;
    // Past the last word this gives an empty view, which Number, MonthFromName, ParseClock and
    // ZoneMinutes all reject, so short input needs no bounds checks below.
    auto word = [&](size_t k) { return i + k < words.size() ? words[i + k] : std::string_view(); };
    int nDay = -1, nMonth = 0, nYear = -1;
    size_t nZoneWord = 0;
    if (MonthFromName(word(0)) != 0) {
        // asctime: month, day, time, year.
        nMonth = MonthFromName(word(0));
        nDay = Number(word(1), 2);
        if (!ParseClock(word(2), out))
            return false;
        nYear = Number(word(3), 4);
        nZoneWord = 4;
        out.bAsctime = true;
    } else {
        nDay = Number(word(0), 2);
        nMonth = MonthFromName(word(1));
        nYear = Number(word(2), 4);
        if (!ParseClock(word(3), out))
            return false;
        nZoneWord = 4;
    }
    if (nDay < 1 || nDay > 31 || nMonth == 0 || nYear < 0)
        return false;
    out.nDay = nDay;
    out.nMonth = nMonth;
    out.nYear = FullYear(nYear);
    // An absent or unknown zone does not fail the parse: bZone stays false and the offset 0, so
    // DateFieldsToUtc takes the time as UTC.
    out.bZone = ZoneMinutes(word(nZoneWord), out.nZoneMinutes);
    return true;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
    // era -1 and yoe 399, keeping yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March becomes month 0 and February 11. (153 * month + 2) / 5 is the number of days before
    // that month: 0 for March, 31 for April, 245 for November.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1 January 1970.
    // That date itself gives era 4, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

int64_t DateFieldsToUtc(const CDateFields& date)
{
    // A month or day still at its default 0 counts as 1, because DaysFromCivil expects both to
    // start at 1.
    const int64_t days =
        DaysFromCivil(date.nYear, unsigned(date.nMonth ? date.nMonth : 1), unsigned(date.nDay ? date.nDay : 1));
    // The offset is subtracted because it counts east: 10:00 at +0100 is 09:00 UTC.
    return days * 86400 + date.nHour * 3600LL + date.nMinute * 60LL + date.nSecond - date.nZoneMinutes * 60LL;
}

time_t MakeLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    // mktime would carry an out-of-range field into the next unit instead of refusing it, so the
    // limits are tested first.
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMinute < 0 || nMinute > 59 ||
        nSecond < 0 || nSecond > 60 || nYear < 1900 || nYear > 9999)
        return -1;
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMinute;
    tm.tm_sec = nSecond;
    // A negative value makes mktime work out for itself whether daylight saving time applies on
    // that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

int LocalZoneMinutes(time_t t)
{
    std::tm local{}, gmt{};
    localtime_r(&t, &local);
    gmtime_r(&t, &gmt);
    // Both calendar readings taken as if they were universal time: their
    // difference is the zone's offset.
    const int64_t nLocal =
        DaysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) * 86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // The dates have to take part, not just the clocks: 23:30 UTC on the 5th and 01:30 local on
    // the 6th differ by 120 minutes, not by -1320.
    const int64_t nUniversal =
        DaysFromCivil(gmt.tm_year + 1900, unsigned(gmt.tm_mon + 1), unsigned(gmt.tm_mday)) * 86400 +
        gmt.tm_hour * 3600 + gmt.tm_min * 60 + gmt.tm_sec;
    return int((nLocal - nUniversal) / 60);
}

bool ParseUnixListingDate(std::string_view text, time_t now, time_t& out)
{
    constexpr time_t kServerClockAhead = 24 * 60 * 60;
    out = -1;
    if (text.size() < 12)
        return false;
    // Cutting to twelve characters keeps a file name that follows from being read as part of the
    // date.
    text = text.substr(0, 12);
    const int nMonth = MonthFromName(text.substr(0, 3));
    if (nMonth == 0)
        return false;
    size_t q = 3;
    while (q < text.size() && text[q] == ' ')
        ++q;
    size_t nDayEnd = q;
    while (nDayEnd < text.size() && IsDigit(text[nDayEnd]))
        ++nDayEnd;
    // With no digits the view is empty and Number gives -1. Day 0 gets past this test, but
    // MakeLocalTime refuses it later.
    const int nDay = Number(text.substr(q, nDayEnd - q), 2);
    if (nDay < 0)
        return false;
    q = nDayEnd;
    while (q < text.size() && text[q] == ' ')
        ++q;
    const std::string_view rest = text.substr(q);
    std::tm today{};
    localtime_r(&now, &today);
    time_t t = -1;
    const size_t nColon = rest.find(':');
    if (nColon != std::string_view::npos) {
        // Leading digits of each side, as the listing pads them.
        size_t e = nColon + 1;
        while (e < rest.size() && IsDigit(rest[e]))
            ++e;
        const int nHour = Number(rest.substr(0, nColon), 2);
        const int nMinute = Number(rest.substr(nColon + 1, e - nColon - 1), 2);
        if (nHour < 0 || nMinute < 0)
            return false;
        // The latest of the year before, this year and the next that is
        // not later than now, give or take a server's clock that runs
        // ahead of ours by up to a day: a file of today from such a server
        // is of today, not of a year ago.
        const time_t tLatest = now + kServerClockAhead;
        // Seen on 1 January 1995, "Dec 31 23:00" would lie ahead in 1995, so 1994 is taken. Seen
        // at 20:00 on 31 December 1994, "Jan  1 02:00" fits within a day ahead as 1995, so the
        // next year wins.
        t = MakeLocalTime(today.tm_year + 1900, nMonth, nDay, nHour, nMinute);
        if (t != -1 && t > tLatest) {
            t = MakeLocalTime(today.tm_year + 1899, nMonth, nDay, nHour, nMinute);
        } else if (const time_t tNext = MakeLocalTime(today.tm_year + 1901, nMonth, nDay, nHour, nMinute);
                   tNext != -1 && tNext <= tLatest) {
            t = tNext;
        }
    } else {
        size_t e = 0;
        while (e < rest.size() && IsDigit(rest[e]))
            ++e;
        const int nYear = Number(rest.substr(0, e), 4);
        if (nYear < 0)
            return false;
        t = MakeLocalTime(nYear, nMonth, nDay, 0, 0);
    }
    if (t == -1)
        return false;
    out = t;
    return true;
}
