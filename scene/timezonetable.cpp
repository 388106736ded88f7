/*
 * Supplies the city table behind a world clock, a search from city name to table index, and the
 * conversion of an index and an instant to a wall clock time. The result of the search can go
 * straight into the conversion: the -1 of a failed search lies outside the table and gives
 * Greenwich time. Rows are known by their position, so inserting, removing or moving one changes
 * the city that a stored index means. The table is constant and the two functions keep no state of
 * their own, so they can be called in either order.
 */
#include "scene/timezonetable.h"

#include "platform/system/timezone.h"

#include <strings.h>

// Labels and offsets are the ones the clock dialog shows and "clocks.dat"
// indexes; the zone names give each city its real local time.
const TimeZoneRecord TimeZoneTable[kTimeZoneCount] = {
    {"Eniwetok", -12, "(GMT -12:00)", "Pacific/Majuro"},
    {"Kwajalein", -12, "(GMT -12:00)", "Pacific/Kwajalein"},
    {"Aleutian Islands", -11, "(GMT -11:00)", "America/Adak"},
    {"Midway Islands", -11, "(GMT -11:00)", "Pacific/Midway"},
    {"Nome", -11, "(GMT -11:00)", "America/Nome"},
    {"Samoa", -11, "(GMT -11:00)", "Pacific/Apia"},
    {"Tonga", -11, "(GMT -11:00)", "Pacific/Tongatapu"},
    {"Anchorage", -10, "(GMT -10:00)", "America/Anchorage"},
    {"Cook Islands", -10, "(GMT -10:00)", "Pacific/Rarotonga"},
    {"Honolulu", -10, "(GMT -10:00)", "Pacific/Honolulu"},
    {"Line Islands", -10, "(GMT -10:00)", "Pacific/Kiritimati"},
    {"Los Angeles", -8, "(GMT -08:00)", "America/Los_Angeles"},
    {"Portland", -8, "(GMT -08:00)", "America/Los_Angeles"},
    {"San Diego", -8, "(GMT -08:00)", "America/Los_Angeles"},
    {"San Francisco", -8, "(GMT -08:00)", "America/Los_Angeles"},
    {"Seattle", -8, "(GMT -08:00)", "America/Los_Angeles"},
    {"Tijuana", -8, "(GMT -08:00)", "America/Tijuana"},
    {"Vancouver", -8, "(GMT -08:00)", "America/Vancouver"},
    {"Denver", -7, "(GMT -07:00)", "America/Denver"},
    {"Edmonton, Al", -7, "(GMT -07:00)", "America/Edmonton"},
    {"Phoenix", -7, "(GMT -07:00)", "America/Phoenix"},
    {"Salt Lake City", -7, "(GMT -07:00)", "America/Denver"},
    {"Chicago", -6, "(GMT -06:00)", "America/Chicago"},
    {"Dallas", -6, "(GMT -06:00)", "America/Chicago"},
    {"Houston", -6, "(GMT -06:00)", "America/Chicago"},
    {"Mexico City", -6, "(GMT -06:00)", "America/Mexico_City"},
    {"Minneapolis", -6, "(GMT -06:00)", "America/Chicago"},
    {"San Antonio", -6, "(GMT -06:00)", "America/Chicago"},
    {"Winnipeg", -6, "(GMT -06:00)", "America/Winnipeg"},
    {"Detroit", -6, "(GMT -06:00)", "America/Detroit"},
    {"Austin", -6, "(GMT -06:00)", "America/Chicago"},
    {"St. Paul", -6, "(GMT -06:00)", "America/Chicago"},
    {"Fort Worth ", -6, "(GMT -06:00)", "America/Chicago"},
    {"Bogota", -5, "(GMT -05:00)", "America/Bogota"},
    {"Boston", -5, "(GMT -05:00)", "America/New_York"},
    {"Lima", -5, "(GMT -05:00)", "America/Lima"},
    {"Miami", -5, "(GMT -05:00)", "America/New_York"},
    {"Montreal", -5, "(GMT -05:00)", "America/Toronto"},
    {"New York City", -5, "(GMT -05:00)", "America/New_York"},
    {"Washington, D.C.", -5, "(GMT -05:00)", "America/New_York"},
    {"Atlanta", -5, "(GMT -05:00)", "America/New_York"},
    {"Bermuda", -4, "(GMT -04:00)", "Atlantic/Bermuda"},
    {"Caracas", -4, "(GMT -04:00)", "America/Caracas"},
    {"Halifax", -4, "(GMT -04:00)", "America/Halifax"},
    {"La Paz", -4, "(GMT -04:00)", "America/La_Paz"},
    {"Brasilia", -3, "(GMT -03:00)", "America/Sao_Paulo"},
    {"Buenos Aires", -3, "(GMT -03:00)", "America/Argentina/Buenos_Aires"},
    {"Georgetown", -3, "(GMT -03:00)", "America/Guyana"},
    {"Rio de Janeiro", -3, "(GMT -03:00)", "America/Sao_Paulo"},
    {"Azores", -2, "(GMT -02:00)", "Atlantic/Azores"},
    {"Cape Verde Is.", -2, "(GMT -02:00)", "Atlantic/Cape_Verde"},
    {"Accra", 0, "(GMT)", "Africa/Accra"},
    {"Canary Islands", 0, "(GMT)", "Atlantic/Canary"},
    {"Casablanca", 0, "(GMT)", "Africa/Casablanca"},
    {"Dublin", 0, "(GMT)", "Europe/Dublin"},
    {"Edinburgh", 0, "(GMT)", "Europe/London"},
    {"Lisbon", 0, "(GMT)", "Europe/Lisbon"},
    {"London", 0, "(GMT)", "Europe/London"},
    {"Monrovia", 0, "(GMT)", "Africa/Monrovia"},
    {"Reykjavik", 0, "(GMT)", "Atlantic/Reykjavik"},
    {"Amsterdam", 1, "(GMT +01:00)", "Europe/Amsterdam"},
    {"Berlin", 1, "(GMT +01:00)", "Europe/Berlin"},
    {"Berne", 1, "(GMT +01:00)", "Europe/Zurich"},
    {"Brussels", 1, "(GMT +01:00)", "Europe/Brussels"},
    {"Geneva", 1, "(GMT +01:00)", "Europe/Zurich"},
    {"Kinshasa", 1, "(GMT +01:00)", "Africa/Kinshasa"},
    {"Lagos", 1, "(GMT +01:00)", "Africa/Lagos"},
    {"Madrid", 1, "(GMT +01:00)", "Europe/Madrid"},
    {"Paris", 1, "(GMT +01:00)", "Europe/Paris"},
    {"Prague", 1, "(GMT +01:00)", "Europe/Prague"},
    {"Rome", 1, "(GMT +01:00)", "Europe/Rome"},
    {"Stockholm", 1, "(GMT +01:00)", "Europe/Stockholm"},
    {"Vienna", 1, "(GMT +01:00)", "Europe/Vienna"},
    {"Warsaw", 1, "(GMT +01:00)", "Europe/Warsaw"},
    {"Athens", 2, "(GMT +02:00)", "Europe/Athens"},
    {"Cairo", 2, "(GMT +02:00)", "Africa/Cairo"},
    {"Harare", 2, "(GMT +02:00)", "Africa/Harare"},
    {"Helsinki", 2, "(GMT +02:00)", "Europe/Helsinki"},
    {"Istanbul", 2, "(GMT +02:00)", "Europe/Istanbul"},
    {"Khartoum", 2, "(GMT +02:00)", "Africa/Khartoum"},
    {"Pretoria", 2, "(GMT +02:00)", "Africa/Johannesburg"},
    {"Baghdad", 3, "(GMT +03:00)", "Asia/Baghdad"},
    {"Kuwait", 3, "(GMT +03:00)", "Asia/Kuwait"},
    {"Moscow", 3, "(GMT +03:00)", "Europe/Moscow"},
    {"Nairobi", 3, "(GMT +03:00)", "Africa/Nairobi"},
    {"Riyadh", 3, "(GMT +03:00)", "Asia/Riyadh"},
    {"St. Petersburg", 3, "(GMT +03:00)", "Europe/Moscow"},
    {"Teheran", 3.5, "(GMT +03:30)", "Asia/Tehran"},
    {"Abu Dhabi", 4, "(GMT +04:00)", "Asia/Dubai"},
    {"Gorki", 4, "(GMT +04:00)", "Europe/Moscow"},
    {"Kazan", 4, "(GMT +04:00)", "Europe/Moscow"},
    {"Muscat", 4, "(GMT +04:00)", "Asia/Muscat"},
    {"Tbilisi", 4, "(GMT +04:00)", "Asia/Tbilisi"},
    {"Volgograd", 4, "(GMT +04:00)", "Europe/Volgograd"},
    {"Islamabad", 5, "(GMT +05:00)", "Asia/Karachi"},
    {"Karachi", 5, "(GMT +05:00)", "Asia/Karachi"},
    {"Sverdlovsk", 5, "(GMT +05:00)", "Asia/Yekaterinburg"},
    {"Tashkent", 5, "(GMT +05:00)", "Asia/Tashkent"},
    {"Bombay", 5.5, "(GMT +05:30)", "Asia/Kolkata"},
    {"Calcutta", 5.5, "(GMT +05:30)", "Asia/Kolkata"},
    {"Colombo", 5.5, "(GMT +05:30)", "Asia/Colombo"},
    {"Madras", 5.5, "(GMT +05:30)", "Asia/Kolkata"},
    {"New Delhi", 5.5, "(GMT +05:30)", "Asia/Kolkata"},
    {"Almaty", 6, "(GMT +06:00)", "Asia/Almaty"},
    {"Dhaka", 6, "(GMT +06:00)", "Asia/Dhaka"},
    {"Bangkok", 7, "(GMT +07:00)", "Asia/Bangkok"},
    {"Hanoi", 7, "(GMT +07:00)", "Asia/Ho_Chi_Minh"},
    {"Jakarta", 7, "(GMT +07:00)", "Asia/Jakarta"},
    {"Saigon", 7, "(GMT +07:00)", "Asia/Ho_Chi_Minh"},
    {"Beijing", 8, "(GMT +08:00)", "Asia/Shanghai"},
    {"Chongqing", 8, "(GMT +08:00)", "Asia/Shanghai"},
    {"Hong Kong", 8, "(GMT +08:00)", "Asia/Hong_Kong"},
    {"Irkutsk", 8, "(GMT +08:00)", "Asia/Irkutsk"},
    {"Perth", 8, "(GMT +08:00)", "Australia/Perth"},
    {"Shanghai", 8, "(GMT +08:00)", "Asia/Shanghai"},
    {"Singapore", 8, "(GMT +08:00)", "Asia/Singapore"},
    {"Taipei", 8, "(GMT +08:00)", "Asia/Taipei"},
    {"Urumqi", 8, "(GMT +08:00)", "Asia/Urumqi"},
    {"Osaka", 9, "(GMT +09:00)", "Asia/Tokyo"},
    {"Sapporo", 9, "(GMT +09:00)", "Asia/Tokyo"},
    {"Seoul", 9, "(GMT +09:00)", "Asia/Seoul"},
    {"Tokyo", 9, "(GMT +09:00)", "Asia/Tokyo"},
    {"Yakutsk", 9, "(GMT +09:00)", "Asia/Yakutsk"},
    {"Brisbane", 10, "(GMT +10:00)", "Australia/Brisbane"},
    {"Guam", 10, "(GMT +10:00)", "Pacific/Guam"},
    {"Hobart", 10, "(GMT +10:00)", "Australia/Hobart"},
    {"Melbourne", 10, "(GMT +10:00)", "Australia/Melbourne"},
    {"Port Moresby", 10, "(GMT +10:00)", "Pacific/Port_Moresby"},
    {"Sydney", 10, "(GMT +10:00)", "Australia/Sydney"},
    {"Vladivostok", 10, "(GMT +10:00)", "Asia/Vladivostok"},
    {"Caroline Islands", 11, "(GMT +11:00)", "Pacific/Pohnpei"},
    {"Magadan", 11, "(GMT +11:00)", "Asia/Magadan"},
    {"New Caledonia", 11, "(GMT +11:00)", "Pacific/Noumea"},
    {"Norfolk Island", 11, "(GMT +11:00)", "Pacific/Norfolk"},
    {"Solomon Islands", 11, "(GMT +11:00)", "Pacific/Guadalcanal"},
    {"Auckland", 12, "(GMT +12:00)", "Pacific/Auckland"},
    {"Fiji", 12, "(GMT +12:00)", "Pacific/Fiji"},
    {"Kamchatka", 12, "(GMT +12:00)", "Asia/Kamchatka"},
    {"Marshall Islands", 12, "(GMT +12:00)", "Pacific/Majuro"},
    {"Wellington", 12, "(GMT +12:00)", "Pacific/Auckland"},
};

// Goes through the table from the top, because the rows are grouped by rising offset and not
// sorted by name, which rules out a binary search. Only the case of letters is ignored; blanks and
// punctuation count, so "KWAJALEIN" gives 1 while "St Paul" without its full stop gives -1.
int FindTimeZoneByCity(const char* name)
{
    // strcasecmp needs two real strings, so null has to be turned away before the loop. An empty
    // name passes this test, equals no row and ends at -1 as well.
    if (!name)
        return -1;
    // Relies on the rows filling the table. Extra rows would not compile, but missing ones would
    // leave zeroed records at the end, whose null city would reach strcasecmp. Change the rows and
    // kTimeZoneCount together.
    for (int i = 0; i < kTimeZoneCount; ++i)
        if (strcasecmp(TimeZoneTable[i].city, name) == 0)
            return i;
    // No row has this index, so a caller that reads TimeZoneTable directly must test for it first.
    return -1;
}

// Shifts the instant by the zone's offset in seconds, then keeps only the part within one day.
// With the fixed offset of New Delhi, 5.5 hours, instant 0 becomes 19800 and gives 5 and 30. Both
// results are set on every path, but the date is dropped: the caller can't tell that the city is
// already in the next day or still in the previous one.
void GetZoneTimeOfDay(int index, int64_t utcSeconds, int& hours, int& minutes)
{
    // Starts as Greenwich time, which is what remains when the index is refused below. The 64-bit
    // type also holds instants after January 2038, where 32-bit seconds run out.
    int64_t local = utcSeconds;
    // Both ends are tested because the index may be -1 from the search or a number that was stored
    // elsewhere.
    if (index >= 0 && index < kTimeZoneCount) {
        // In seconds, east of Greenwich positive. It is asked for at this very instant, so
        // daylight saving time counts when the zone has it. It can differ widely from the label:
        // "Line Islands" is labelled -10, while current zone data puts Pacific/Kiritimati at +14.
        // The fallback product is a whole number even for half hours: 3.5 * 3600 is 12600.
        LONG offset = 0;
        // Without the zone data the label's fixed offset is the best guess.
        if (!GetZoneOffsetAt(TimeZoneTable[index].zone, utcSeconds, &offset))
            offset = LONG(TimeZoneTable[index].offset * 3600);
        // Added, not subtracted, since the offset is local time minus Greenwich time.
        local += offset;
    }
    // In C++ the remainder of a negative number is negative or zero, so one % is not enough for
    // instants before 1970 or for western zones close to it. With local at -28800 the first %
    // leaves -28800, adding 86400 gives 57600, and that is 16:00 of the day before. The second %
    // brings a sum of 86400 or more back into 0 to 86399.
    const int64_t secondOfDay = (local % 86400 + 86400) % 86400;
    // From 0 to 23, as secondOfDay stays below 86400.
    hours = int(secondOfDay / 3600);
    // Rounds down: 57659 seconds still show as 16:00, not 16:01.
    minutes = int(secondOfDay % 3600 / 60);
}
