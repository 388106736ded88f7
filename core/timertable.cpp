#include "core/timertable.h"
#include "core/queuestep.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include <algorithm>

namespace {
CTimerTable* g_pFrameTable = nullptr;
}

BOOL CTimerEntry::Tick()
{
    if (--m_nCount > 0)
        return FALSE;
    m_nCount = m_nReload;
    SendMessage(m_hWnd, WM_TIMER, m_nTimerID, 0);
    return m_bOneShot;
}

CTimerTable::~CTimerTable()
{
    if (m_bOwnsEntries)
        for (CTimerEntry* e : m_entries)
            delete e;
}

UINT CTimerTable::AddTimer(CWnd* pWnd, UINT nID, int nTicks, BOOL bOneShot)
{
    auto* e = new CTimerEntry;
    e->m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    e->m_nTimerID = nID;
    e->m_nReload = nTicks;
    e->m_nCount = nTicks;
    e->m_bOneShot = bOneShot;
    m_entries.push_back(e);
    return nID;
}

void CTimerTable::RemoveTimer(CWnd* pWnd, UINT nID)
{
    HWND hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    for (CTimerEntry* e : m_entries)
        if (e->m_hWnd == hWnd && e->m_nTimerID == nID)
            e->m_hWnd = nullptr;
}

void CTimerTable::Tick()
{
    // A WM_TIMER handler may run a nested message loop whose frame timer
    // ticks the table again. So no walk removes anything: entries are only
    // marked, and the outermost tick deletes them once no walk is left; an
    // entry whose handler is still running is not ticked again.
    ++m_nTickDepth;
    for (size_t i = m_entries.size(); i-- > 0;) {
        CTimerEntry* e = m_entries[i];
        if (!e->m_hWnd || e->m_bFiring)
            continue;
        e->m_bFiring = true;
        BOOL done = e->Tick();
        e->m_bFiring = false;
        if (done)
            e->m_hWnd = nullptr;
    }
    if (--m_nTickDepth > 0)
        return;
    auto removed = [this](CTimerEntry* e) {
        if (e->m_hWnd)
            return false;
        if (m_bOwnsEntries)
            delete e;
        return true;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), removed), m_entries.end());
}

CTimerTable* GetFrameTimerTable() { return g_pFrameTable; }

void SetFrameTimerTable(CTimerTable* pTable) { g_pFrameTable = pTable; }

void StartFrameTimers(CWnd* pFrame, const CTimerTable& table)
{
    pFrame->SetTimer(kFrameTickTimer, UINT(table.m_nTickLength));
    pFrame->SetTimer(kFrameQueueTimer, 50);
}

void StopFrameTimers(CWnd* pFrame)
{
    pFrame->KillTimer(kFrameTickTimer);
    pFrame->KillTimer(kFrameQueueTimer);
}

void OnFrameTimer(CTimerTable& table, UINT_PTR nIDEvent)
{
    if (nIDEvent == kFrameTickTimer)
        table.Tick();
    StepLiveObjects();
}
