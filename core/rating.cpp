/*
 * Looks up the display texts of a rating; an unknown value yields the adult name or a null long
 * text.
 */
#include "core/rating.h"

namespace {
// AO is absent because GetName's final return supplies it.
const char* const s_names[] = {"EC  (3+)", "KA  (6+)", "T  (13+)", "M  (17+)"};
const char* const s_longTexts[] = {
    "EC - OK for 3+ (Early Childhood)", "KA - OK for 6+ (Kids to Adults)", "T - OK for 13+ (Teens)",
    "M - OK for 17+ (Mature)",          "AO - OK for 21+ (Adult Only)",
};
}

LPCTSTR CRating::GetName(LONG nValue)
{
    if (nValue >= 0 && nValue <= 3)
        return s_names[nValue];
    return "AO (21+)";
}

LPCTSTR CRating::GetLongText(LONG nValue)
{
    if (nValue >= 0 && nValue < Count)
        return s_longTexts[nValue];
    return nullptr;
}
