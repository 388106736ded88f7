/*
 * Turns typed text into a range-checked month, day and year, and separately turns a date into a
 * screening level. GetRatingForBirthDate only supplies the local date; GetRatingForBirthDateOn
 * does the arithmetic, so a fixed day gives a repeatable result. Both paths pass the year through
 * CUserInfo::NormalizeBirthYear.
 */
#include "core/birthdate.h"

#include "core/userinfo.h"

#include <cstdlib>
#include <cstring>

BOOL ParseBirthDate(const char* pszText, LONG& nMonth, LONG& nDay, LONG& nYear)
{
    nMonth = nDay = nYear = 0;
    if (!pszText)
        return FALSE;
    // A slash wins when both separators occur, so "1/2-1990" is refused for having only one slash.
    const char chSep = std::strchr(pszText, '/') ? '/' : std::strchr(pszText, '-') ? '-' : '\0';
    if (!chSep)
        return FALSE;
    const char* pSecond = std::strchr(pszText, chSep);
    const char* pThird = pSecond ? std::strchr(pSecond + 1, chSep) : nullptr;
    if (!pThird || std::strchr(pThird + 1, chSep))
        return FALSE;
    // atoi stops at anything but digits; an overlong number must not wrap.
    const auto number = [](const char* p) {
        const long n = std::strtol(p, nullptr, 10);
        return n < 0 || n > 99999 ? LONG(-1) : LONG(n);
    };
    const LONG m = number(pszText);
    const LONG d = number(pSecond + 1);
    const LONG y = number(pThird + 1);
    const BOOL bYear = (y >= 0 && y <= 99) || (y >= 1900 && y <= 9999);
    if (!bYear || m < 1 || m > 12 || d < 1 || d > 31)
        return FALSE;
    nMonth = m;
    nDay = d;
    nYear = CUserInfo::NormalizeBirthYear(y == 0 ? 1900 : y);
    return TRUE;
}

LONG GetRatingForBirthDateOn(LONG nDay, LONG nMonth, LONG nYear, const std::tm& today)
{
    nYear = nYear == 0 ? 1900 : CUserInfo::NormalizeBirthYear(nYear);
    // Whole years: one less while this year's birthday is still to come.
    LONG nAge = LONG(today.tm_year + 1900) - nYear;
    // tm_mon counts from 0. Someone born on 15 June 1990 is 16 on 14 June 2007, level 2, and 17 a
    // day later, level 3.
    if (nMonth > today.tm_mon + 1 || (nMonth == today.tm_mon + 1 && nDay > today.tm_mday))
        --nAge;
    if (nAge > 20)
        return 4;
    if (nAge > 16)
        return 3;
    if (nAge >= 13)
        return 2;
    if (nAge > 5)
        return 1;
    return 0;
}

LONG GetRatingForBirthDate(LONG nDay, LONG nMonth, LONG nYear)
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return GetRatingForBirthDateOn(nDay, nMonth, nYear, today);
}
