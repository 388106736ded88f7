// Dates of birth as the user types them ("mm/dd/yy" or "mm-dd-yyyy") and the
// screening level a date of birth gives.
#pragma once
#include "platform/base/wintypes.h"

#include <ctime>

// Month, day and year from the text; FALSE (and all three 0) when the text
// is not a date. A two-digit year means 19xx, as the users file reads it;
// four-digit years are taken as typed.
BOOL ParseBirthDate(const char* pszText, LONG& nMonth, LONG& nDay, LONG& nYear);

// The screening level (0 EC .. 4 AO) for someone born on that day, by the
// age reached today (local time). The year has four digits; below 100 it
// means 19xx.
LONG GetRatingForBirthDate(LONG nDay, LONG nMonth, LONG nYear);
// The same on a given day (tests).
LONG GetRatingForBirthDateOn(LONG nDay, LONG nMonth, LONG nYear, const std::tm& today);
