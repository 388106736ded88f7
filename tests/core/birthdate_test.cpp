// Dates of birth as typed, and the screening level an age gives.
#include "core/birthdate.h"
#include "core/ratedlgs.h"

#include <gtest/gtest.h>

#include <string>

TEST(BirthDate, ParsesTypedDates)
{
    struct Case {
        const char* text;
        bool ok;
        LONG month, day, year;
    };
    const Case cases[] = {
        {"7/4/85", true, 7, 4, 1985},
        {"07/04/1985", true, 7, 4, 1985},
        {"12/31/1999", true, 12, 31, 1999},  // four-digit years are taken
        {"3/15/2012", true, 3, 15, 2012},
        {"2-30-90", true, 2, 30, 1990},  // the day is not checked against the month
        {"1/1/00", true, 1, 1, 1900},    // two digits mean 19xx
        {"1/1/0", true, 1, 1, 1900},
        {"12/31/85abc", true, 12, 31, 1985},  // numbers are read as atoi reads them
        {"3/4", false, 0, 0, 0},
        {"3/4-90", false, 0, 0, 0},  // two different separators
        {"3/4/90/1", false, 0, 0, 0},
        {"13/1/90", false, 0, 0, 0},
        {"0/1/90", false, 0, 0, 0},
        {"1/32/90", false, 0, 0, 0},
        {"1/0/90", false, 0, 0, 0},
        {"1/1/100", false, 0, 0, 0},  // neither two nor four digits
        {"1/1/1899", false, 0, 0, 0},
        {"1/1/-5", false, 0, 0, 0},
        {"1/1/99999999999999999999", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"July 4 1985", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LONG month = -1, day = -1, year = -1;
        EXPECT_EQ(ParseBirthDate(c.text, month, day, year), c.ok ? TRUE : FALSE) << c.text;
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
        EXPECT_EQ(year, c.year) << c.text;
    }
    LONG month = 0, day = 0, year = 0;
    EXPECT_FALSE(ParseBirthDate(nullptr, month, day, year));
}

TEST(BirthDate, RatingFollowsTheAgeReachedToday)
{
    std::tm today{};
    today.tm_year = 2026 - 1900;
    today.tm_mon = 11;  // 15 December 2026
    today.tm_mday = 15;
    struct Case {
        LONG day, month, year;
        LONG rating;
    };
    const Case cases[] = {
        {15, 12, 2005, 4},                   // 21 today
        {16, 12, 2005, 3},                   // 21 tomorrow
        {15, 12, 2009, 3},                   // 17
        {16, 12, 2009, 2},                   // 16 until tomorrow
        {15, 12, 2013, 2},                   // 13 today
        {16, 12, 2013, 1},                   // 12
        {15, 12, 2020, 1},                   // 6
        {16, 12, 2020, 0},                   // 5
        {1, 1, 2026, 0},   {1, 1, 2030, 0},  // not born yet
        {4, 7, 85, 4},                       // two digits: 1985
        {1, 1, 0, 4},                        // 00 is 1900
        {29, 2, 2008, 3},                    // 18: in a year without 29 February it has passed
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRatingForBirthDateOn(c.day, c.month, c.year, today), c.rating)
            << c.day << "/" << c.month << "/" << c.year;
}

TEST(RatingReport, QueryIsEncodedAndCarriesNoCredentials)
{
    struct Case {
        const char* location;
        LONG rating;
        const char* report;
    };
    const Case cases[] = {
        {"http://www.example.com/", 4, "http://r/report?url=http%3A%2F%2Fwww.example.com%2F&rating=4"},
        {"http://joe:secret@www.example.com/a b?x=1&rating=0#top", 2,
         "http://r/report?url=http%3A%2F%2Fwww.example.com%2Fa%20b%3Fx%3D1%26rating%3D0%23top&rating=2"},
        {"ftp://anonymous@ftp.example.com/pub/a@b", 0,
         "http://r/report?url=ftp%3A%2F%2Fftp.example.com%2Fpub%2Fa%40b&rating=0"},
        {"mailto:joe@example.com", 1, "http://r/report?url=mailto%3Ajoe%40example.com&rating=1"},
        {"telnet://u:p@bbs.example.com:23", 3, "http://r/report?url=telnet%3A%2F%2Fbbs.example.com%3A23&rating=3"},
        {"news:alt.test\xe9~_-.", 0, "http://r/report?url=news%3Aalt.test%E9~_-.&rating=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatRatingReport("http://r/report?", c.location, c.rating).c_str()), c.report)
            << c.location;
}
