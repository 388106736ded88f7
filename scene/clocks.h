// The newsroom's world clocks: five per user in "clocks.dat", each with a
// display name and a city of the time-zone table.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"
#include <cstdint>
#include <vector>

class CArchive;
class CWnd;

class CClockInfo : public CObject {
    DECLARE_SERIAL(CClockInfo)
public:
    CClockInfo() = default;
    CClockInfo(const CString& name, int zone) : m_strName(name), m_nZone(zone) {}
    void Serialize(CArchive& ar) override;

    CString m_strName;
    LONG m_nZone = -1;
};

constexpr int ClockCount = 5;

class CClockList : public CObject {
public:
    CClockList() = default;
    ~CClockList() override;
    CClockList(const CClockList&) = delete;
    CClockList& operator=(const CClockList&) = delete;

    // A missing file is made with the defaults. A damaged or unreadable one
    // is kept aside and replaced by the defaults.
    BOOL Load();
    // FALSE when the file could not be written: the user is told, naming it.
    BOOL Save();
    void SetDefaults();
    void RemoveAll();
    BOOL GetAt(int n, CClockInfo& clock) const;
    BOOL SetAt(int n, const CClockInfo& clock);
    int GetSize() const { return int(m_clocks.size()); }

    void Serialize(CArchive& ar) override;

private:
    // The file written, nothing told.
    BOOL Write();
    std::vector<CClockInfo*> m_clocks;  // owned; null for an empty slot
};

// The user directory + "clocks.dat".
CString GetClocksPath();
CString GetClockName(int n);
// Clock n's time of day (now, or at the given instant in seconds since 1970).
void GetClockTime(int n, int& hours, int& minutes);
void GetClockTimeAt(int n, int64_t utcSeconds, int& hours, int& minutes);

// The Clock Properties dialog on a working record; TRUE on OK.
BOOL RunClockPropertiesDialog(CClockInfo& clock, CWnd* parent);
// Sets up clock n (commands 29119..29126 of the main frame): the dialog,
// then the list is saved and the scene rebuilt.
void EditClock(int n, CWnd* frame);
