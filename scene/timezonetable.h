// The 140 cities a world clock can show, in the order "clocks.dat" indexes.
#pragma once
#include <cstdint>

struct TimeZoneRecord {
    const char* city;
    double offset;  // hours from Greenwich, as the label gives it
    const char* label;
    const char* zone;  // the city's time zone name
};

constexpr int kTimeZoneCount = 140;
extern const TimeZoneRecord TimeZoneTable[kTimeZoneCount];

// The first city equal to the name ignoring case; -1 for none or null.
int FindTimeZoneByCity(const char* name);

// The local time of day of zone `index` at the instant (seconds since 1970,
// Greenwich). An index outside the table gives Greenwich time.
void GetZoneTimeOfDay(int index, int64_t utcSeconds, int& hours, int& minutes);
