// CTime and CTimeSpan. Archives hold a time as 32-bit seconds since 1970;
// Format follows the Windows C runtime's strftime ("%c" is "12/31/96
// 23:59:59", "%x" "12/31/96", "%X" "23:59:59", English names, "%#" forms).
#pragma once
#include <cstdint>
#include <ctime>
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CArchive;

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(int64_t time) : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_timeSpan(((int64_t(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs)
    {}

    LONG GetDays() const { return LONG(m_timeSpan / (24 * 3600)); }
    LONG GetTotalHours() const { return LONG(m_timeSpan / 3600); }
    int GetHours() const { return int(GetTotalHours() - GetDays() * 24); }
    LONG GetTotalMinutes() const { return LONG(m_timeSpan / 60); }
    int GetMinutes() const { return int(GetTotalMinutes() - GetTotalHours() * 60); }
    LONG GetTotalSeconds() const { return LONG(m_timeSpan); }
    int GetSeconds() const { return int(GetTotalSeconds() - GetTotalMinutes() * 60); }
    int64_t GetTimeSpan() const { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan o) const { return m_timeSpan + o.m_timeSpan; }
    CTimeSpan operator-(CTimeSpan o) const { return m_timeSpan - o.m_timeSpan; }
    CTimeSpan& operator+=(CTimeSpan o)
    {
        m_timeSpan += o.m_timeSpan;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan o)
    {
        m_timeSpan -= o.m_timeSpan;
        return *this;
    }
    auto operator<=>(const CTimeSpan&) const = default;

    // %D days, %H %M %S two-digit parts, %% percent.
    CString Format(LPCTSTR pFormat) const;

private:
    int64_t m_timeSpan = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(int64_t time) : m_time(time) {}
    // Local time; nDST < 0 lets the C runtime decide daylight saving time.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return m_time; }
    // Local time broken down (gmt when asked); nullptr for times the
    // C runtime cannot break down.
    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    CTimeSpan operator-(CTime o) const { return m_time - o.m_time; }
    CTime operator-(CTimeSpan s) const { return m_time - s.GetTimeSpan(); }
    CTime operator+(CTimeSpan s) const { return m_time + s.GetTimeSpan(); }
    CTime& operator+=(CTimeSpan s)
    {
        m_time += s.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan s)
    {
        m_time -= s.GetTimeSpan();
        return *this;
    }
    auto operator<=>(const CTime&) const = default;

    CString Format(LPCTSTR pFormat) const;
    CString FormatGmt(LPCTSTR pFormat) const;

    friend CArchive& operator<<(CArchive& ar, CTime time);
    friend CArchive& operator>>(CArchive& ar, CTime& rtime);
    friend CArchive& operator<<(CArchive& ar, CTimeSpan span);
    friend CArchive& operator>>(CArchive& ar, CTimeSpan& rspan);

private:
    int64_t m_time = 0;
};

// strftime as the Windows C runtime prints in its "C" locale. Returns the
// length written, 0 when the result does not fit (as the C runtime does).
size_t WinStrftime(char* strDest, size_t maxsize, const char* format, const struct tm* timeptr);
CString WinStrftime(const char* format, const struct tm* timeptr);
