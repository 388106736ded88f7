// Software timers of the main frame, counted in ticks of its timer 1, and
// what the frame's timer messages drive.
#pragma once
#include "platform/base/msgdefs.h"
#include "resources/messages.h"
#include <vector>

class CWnd;

class CTimerEntry {
public:
    HWND m_hWnd = nullptr;  // 0 marks a removed entry
    UINT m_nTimerID = 0;
    int m_nReload = 0;
    int m_nCount = 0;
    BOOL m_bOneShot = FALSE;
    // One tick: TRUE when the entry is to be deleted.
    BOOL Tick();

private:
    friend class CTimerTable;
    bool m_bFiring = false;  // its WM_TIMER handler is running
};

class CTimerTable {
public:
    CTimerTable() = default;
    ~CTimerTable();
    CTimerTable(const CTimerTable&) = delete;
    CTimerTable& operator=(const CTimerTable&) = delete;

    int m_nTickLength = 50;  // milliseconds; also the period of frame timer 1
    BOOL m_bOwnsEntries = TRUE;

    UINT AddTimer(CWnd* pWnd, UINT nID, int nTicks, BOOL bOneShot);
    void RemoveTimer(CWnd* pWnd, UINT nID);
    void Tick();
    int GetCount() const { return int(m_entries.size()); }

private:
    std::vector<CTimerEntry*> m_entries;  // in order of registration
    int m_nTickDepth = 0;
};

// The main frame's table, or null while there is no main frame.
CTimerTable* GetFrameTimerTable();
void SetFrameTimerTable(CTimerTable* pTable);

// The frame's two system timers (kFrameTickTimer and kFrameQueueTimer,
// resources/messages.h) and its WM_TIMER handling: the first ticks the table;
// every timer message runs one queue step.
void StartFrameTimers(CWnd* pFrame, const CTimerTable& table);
void StopFrameTimers(CWnd* pFrame);
void OnFrameTimer(CTimerTable& table, UINT_PTR nIDEvent);
