// Dates as the Internet writes them: the one month table, RFC 822/1123 and
// HTTP dates, time zones, and the dates of FTP directory listings.
#pragma once
#include <cstdint>
#include <ctime>
#include <string_view>

// 1..12 for "Jan" .. "Dec" in any case; 0 for any other word.
int MonthFromName(std::string_view word);
// "Jan" .. "Dec"; "" outside 1..12.
const char* MonthAbbreviation(int nMonth);

// A two-digit year as the mail and HTTP dates of the last century write
// it: 70..99 are 1970..1999, 0..69 are 2000..2069; other years stay.
int FullYear(int nYear);

// Minutes east of Greenwich for a zone word: "+hhmm", "-hhmm", "UT", "GMT",
// "Z" and the North American names of RFC 822. FALSE (and 0) for a word
// that is no zone.
bool ZoneMinutes(std::string_view zone, int& nMinutes);

struct CDateFields {
    int nYear = 0;   // four digits
    int nMonth = 0;  // 1..12
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nZoneMinutes = 0;   // east of Greenwich
    bool bZone = false;     // the text named its zone
    bool bAsctime = false;  // read in the asctime order (month, day, time, year)
};

// A date in any form mail, news and HTTP servers send: RFC 822 and RFC 1123
// ("Sun, 06 Nov 1994 08:49:37 GMT", the weekday optional, seconds
// optional, two-digit years allowed), RFC 850 ("Sunday, 06-Nov-94 08:49:37
// GMT") and the C library's asctime ("Sun Nov  6 08:49:37 1994"). FALSE
// when no day, month, year and time can be read.
bool ParseInternetDate(std::string_view text, CDateFields& out);

// Days from 1 January 1970 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t nYear, unsigned nMonth, unsigned nDay);
// Seconds since 1970 (UTC) of the fields, read in their own zone (UTC when
// they name none).
int64_t DateFieldsToUtc(const CDateFields& date);

// The calendar time of a local date and time; -1 when a field is out of
// range or the moment cannot be represented.
time_t MakeLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0);
// Minutes east of Greenwich of the local zone at that moment.
int LocalZoneMinutes(time_t t);

// The date columns of a UNIX directory listing line: a month name, the day,
// and either "hh:mm" (of the year that puts it latest but not more than a
// day after now, a server's clock may run that far ahead: the current year,
// the year before, or the next one around New Year) or a year (at
// midnight), as local time. The text is
// those twelve characters ("Nov  6 08:49", "Nov  6  1994"); FALSE when the
// month is not matched, a number is missing or the date cannot be
// represented.
bool ParseUnixListingDate(std::string_view text, time_t now, time_t& out);
