// Time zones by their names in the system's zone data ("Europe/London").
#pragma once
#include "platform/base/wintypes.h"
#include <cstdint>

// The zone's offset from UTC in seconds at an instant (seconds since 1970),
// daylight saving included. FALSE when the system has no data for the zone.
BOOL GetZoneOffsetAt(const char* pszZone, int64_t utcSeconds, LONG* pOffset);
