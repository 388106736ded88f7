// The shared dates: the forms mail, news and HTTP servers write, and the
// date columns of FTP listings.
#include "common/dates.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(Dates, InternetDateTable)
{
    struct Case {
        const char* text;
        bool ok;
        int y, mo, d, h, mi, s, zone;
        bool bZone;
    };
    const Case cases[] = {
        // RFC 1123, RFC 850 and asctime, as HTTP/1.0 reads them.
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, 1994, 11, 6, 8, 49, 37, 0, true},
        {"Sunday, 06-Nov-94 08:49:37 GMT", true, 1994, 11, 6, 8, 49, 37, 0, true},
        {"Sun Nov  6 08:49:37 1994", true, 1994, 11, 6, 8, 49, 37, 0, false},
        // RFC 822 as mail writes it: no weekday, two-digit years, no seconds,
        // numeric and named zones, comments.
        {"5 Mar 96 14:02 -0500", true, 1996, 3, 5, 14, 2, 0, -300, true},
        {"Tue, 1 Feb 2005 10:00:00 +0130 (CET)", true, 2005, 2, 1, 10, 0, 0, 90, true},
        {"Mon, 3 Jan 00 23:59:59 pdt", true, 2000, 1, 3, 23, 59, 59, -420, true},
        {"Thu, 13 Feb 1969 23:32:54 -0330", true, 1969, 2, 13, 23, 32, 54, -210, true},
        {"1 jan 2038 00:00:00 +0000", true, 2038, 1, 1, 0, 0, 0, 0, true},
        {"1 Jan 2010 00:00:00 XYZ", true, 2010, 1, 1, 0, 0, 0, 0, false},  // no zone read
        // What is no date.
        {"", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"yesterday", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"32 Jan 2000 00:00:00", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"1 Foo 2000 00:00:00", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"1 Jan 2000", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"1 Jan 2000 24:00:00", false, 0, 0, 0, 0, 0, 0, 0, false},
        {"1 Jan 20000 00:00:00", false, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDateFields d;
        ASSERT_EQ(ParseInternetDate(c.text, d), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(d.nYear, c.y);
        EXPECT_EQ(d.nMonth, c.mo);
        EXPECT_EQ(d.nDay, c.d);
        EXPECT_EQ(d.nHour, c.h);
        EXPECT_EQ(d.nMinute, c.mi);
        EXPECT_EQ(d.nSecond, c.s);
        EXPECT_EQ(d.nZoneMinutes, c.zone);
        EXPECT_EQ(d.bZone, c.bZone);
    }

    // The three HTTP forms name one moment; zones move it.
    CDateFields d;
    ASSERT_TRUE(ParseInternetDate("Sun, 06 Nov 1994 08:49:37 GMT", d));
    EXPECT_EQ(DateFieldsToUtc(d), 784111777);
    EXPECT_FALSE(d.bAsctime);
    ASSERT_TRUE(ParseInternetDate("Sun Nov  6 08:49:37 1994", d));
    EXPECT_EQ(DateFieldsToUtc(d), 784111777);
    EXPECT_TRUE(d.bAsctime);
    ASSERT_TRUE(ParseInternetDate("Sun, 06 Nov 1994 03:49:37 EST", d));
    EXPECT_EQ(DateFieldsToUtc(d), 784111777);
    ASSERT_TRUE(ParseInternetDate("Sat, 5 Nov 1994 23:59:37 -0850", d));
    EXPECT_EQ(DateFieldsToUtc(d), 784111777);

    // The one month table.
    EXPECT_EQ(MonthFromName("nov"), 11);
    EXPECT_EQ(MonthFromName("DEC"), 12);
    EXPECT_EQ(MonthFromName("November"), 0);
    EXPECT_STREQ(MonthAbbreviation(1), "Jan");
    EXPECT_STREQ(MonthAbbreviation(13), "");
    EXPECT_EQ(FullYear(69), 2069);
    EXPECT_EQ(FullYear(70), 1970);
    EXPECT_EQ(FullYear(1901), 1901);
}

TEST(Dates, UnixListingDateTable)
{
    // Local times both ways, so the table holds in any zone.
    const time_t now = MakeLocalTime(2024, 6, 15, 12, 0);
    ASSERT_NE(now, -1);
    struct Case {
        const char* text;
        time_t expected;  // -1: refused
    };
    const Case cases[] = {
        {"Jun 15 11:59", MakeLocalTime(2024, 6, 15, 11, 59)},
        // A server's clock may run up to a day ahead of ours: later today and
        // tomorrow are this year; past a day ahead it is last year's date.
        {"Jun 15 12:01", MakeLocalTime(2024, 6, 15, 12, 1)},
        {"Jun 15 23:59", MakeLocalTime(2024, 6, 15, 23, 59)},
        {"Jun 16 12:00", MakeLocalTime(2024, 6, 16, 12, 0)},
        {"Jun 16 12:01", MakeLocalTime(2023, 6, 16, 12, 1)},
        {"dec  1 09:05", MakeLocalTime(2023, 12, 1, 9, 5)},
        {"Nov  6  1994 rest.txt", MakeLocalTime(1994, 11, 6, 0, 0)},
        {"Feb 31  1994", MakeLocalTime(1994, 2, 31, 0, 0)},  // mktime's reading of an odd day
        {"Foo  6  1994", -1},
        {"Nov     1994", -1},
        {"Nov  6 xx:yy", -1},
        {"Nov 99  1994", -1},
        {"Nov  6", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        time_t t = 0;
        EXPECT_EQ(ParseUnixListingDate(c.text, now, t), c.expected != -1);
        EXPECT_EQ(t, c.expected);
    }
    // Around New Year a server already in the next year lists its date in
    // that year; one still in the old year keeps it.
    const time_t newYearsEve = MakeLocalTime(2024, 12, 31, 23, 0);
    for (const auto& [text, expected] : std::vector<std::pair<const char*, time_t>>{
             {"Jan  1 00:30", MakeLocalTime(2025, 1, 1, 0, 30)},
             {"Dec 31 22:00", MakeLocalTime(2024, 12, 31, 22, 0)},
             {"Jan  2 00:30", MakeLocalTime(2024, 1, 2, 0, 30)},
         }) {
        SCOPED_TRACE(text);
        time_t t = 0;
        EXPECT_TRUE(ParseUnixListingDate(text, newYearsEve, t));
        EXPECT_EQ(t, expected);
    }
    EXPECT_EQ(MakeLocalTime(1899, 1, 1, 0, 0), -1);
    EXPECT_EQ(MakeLocalTime(2000, 13, 1, 0, 0), -1);
    // The zone's offset is whole minutes and within a day.
    EXPECT_LT(std::abs(LocalZoneMinutes(now)), 24 * 60);
}
