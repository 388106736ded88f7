/*
 * Keeps the list of visited addresses and the chain of navigation through it, in one global
 * history object that ReplaceHistory creates. A visit comes in through AddToHistory, which hands
 * it to RecordVisit; that finds the address through a hash index, adds or updates its entry and
 * links it behind the current one. Entries refer to each other by list index, so just the last
 * entry can leave the list without shifting the others. Loading fills the arrays first, then cuts
 * bad links and builds the index. ShowHistoryEntry follows the chain and opens what it finds.
 */
#include "browser/history.h"

#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/resendform.h"
#include "common/url.h"
#include "core/alerts.h"
#include "core/login.h"
#include "html/elements.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"

#include <memory>

IMPLEMENT_SERIAL(CURLInfo, CObject, 0)
IMPLEMENT_SERIAL(CTimelineEntry, CObject, 0)
IMPLEMENT_SERIAL(CURLHistory, CObject, 0)

namespace {
// Null until the first ReplaceHistory, so code that reaches into the history tests it first.
std::unique_ptr<CURLHistory> g_pHistory;

// The file holds times as LONG: both Serialize methods narrow them here when writing and widen
// them through int64_t when reading.
LONG Time32(const CTime& t) { return LONG(t.GetTime()); }
}  // namespace

// ---------------------------------------------------------------------------
// CURLInfo, CTimelineEntry

CURLInfo::CURLInfo(const CURLInfo& other) : CObject() { *this = other; }

// Loading reads an entry into a local object and copies it into the list, so a field added to the
// class must be copied here too or it is lost on the way.
CURLInfo& CURLInfo::operator=(const CURLInfo& other)
{
    m_strAddress = other.m_strAddress;
    m_strTitle = other.m_strTitle;
    m_strSpare = other.m_strSpare;
    m_strComments = other.m_strComments;
    m_tLastVisit = other.m_tLastVisit;
    m_nVisits = other.m_nVisits;
    m_nHotlist = other.m_nHotlist;
    m_nNext = other.m_nNext;
    m_nPrevious = other.m_nPrevious;
    m_bPosted = other.m_bPosted;
    m_strPosted = other.m_strPosted;
    return *this;
}

// The order of the fields is the file format, with previous before next. Both branches must change
// together, or existing files are misread.
void CURLInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strAddress << m_strTitle << m_strSpare << m_strComments;
        ar << Time32(m_tLastVisit) << m_nVisits << m_nHotlist << m_nPrevious << m_nNext;
    } else {
        LONG tVisit = 0;
        ar >> m_strAddress >> m_strTitle >> m_strSpare >> m_strComments;
        ar >> tVisit >> m_nVisits >> m_nHotlist >> m_nPrevious >> m_nNext;
        m_tLastVisit = CTime(int64_t(tVisit));
    }
}

void CTimelineEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nEntry << Time32(m_tTime);
    } else {
        LONG t = 0;
        ar >> m_nEntry >> t;
        m_tTime = CTime(int64_t(t));
    }
}

// ---------------------------------------------------------------------------
// CURLHistory

CURLHistory::~CURLHistory()
{
    // m_unlinked is left to its own destructor, which deletes the entries that Unlink moved there.
    m_entries.DeleteAll();
    m_timeline.DeleteAll();
}

// Takes any index, -1 included, and answers null outside the list. Callers rely on this to pass
// links and the result of Find straight in.
CURLInfo* CURLHistory::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries.Get(nIndex) : nullptr;
}

CTimelineEntry* CURLHistory::GetTimelineAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTimelineCount() ? m_timeline.Get(nIndex) : nullptr;
}

// Reading appends to the arrays and leaves links and index unchecked, so Load empties the history
// before and calls CheckLinks and Reindex after.
void CURLHistory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kMark << m_nCurrent << LONG(GetCount());
        for (int i = 0; i < GetCount(); ++i)
            m_entries.Get(i)->Serialize(ar);
        ar << LONG(GetTimelineCount());
        for (int i = 0; i < GetTimelineCount(); ++i)
            m_timeline.Get(i)->Serialize(ar);
        return;
    }
    // The first DWORD is either the mark or, in the older form, the entry count itself. The mark
    // has its top bit set and would be negative as a LONG, so no valid count can equal it. A file
    // that starts with 3 is read as three entries, and m_nCurrent keeps the -1 that Empty gave it.
    DWORD dwFirst = 0;
    ar >> dwFirst;
    LONG nCount = 0;
    if (dwFirst == kMark)
        ar >> m_nCurrent >> nCount;
    else
        nCount = LONG(dwFirst);  // the older form: no current position
    if (nCount < 0)
        AfxThrowArchiveException(CArchiveException::generic);
    // Read one by one: a damaged count runs into the end of the file.
    for (LONG i = 0; i < nCount; ++i) {
        // A local object first: when the archive throws in the middle of a record, no half-read
        // entry is in the list and nothing leaks.
        CURLInfo info;
        info.Serialize(ar);
        m_entries.Add(new CURLInfo(info));
    }
    LONG nRecords = 0;
    ar >> nRecords;
    if (nRecords < 0)
        AfxThrowArchiveException(CArchiveException::generic);
    for (LONG i = 0; i < nRecords; ++i) {
        CTimelineEntry record;
        record.Serialize(ar);
        m_timeline.Add(new CTimelineEntry(record));
    }
}

BOOL CURLHistory::Load(const CString& strPath)
{
    Empty();
    // Nothing of a damaged file is trusted: the user starts with an empty
    // history and the file is kept for them.
    const BOOL bWhole = ReadArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); }) != DataFileRead::damaged;
    if (!bWhole)
        Empty();
    CheckLinks();
    Reindex();
    // Empty has set the flag above; a history that was just loaded has no changes to write yet.
    m_bModified = FALSE;
    return bWhole;
}

BOOL CURLHistory::Save(const CString& strPath)
{
    if (!WriteArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); }))
        return FALSE;
    // Cleared after a successful write, so that a failed one leaves the history marked as changed.
    m_bModified = FALSE;
    return TRUE;
}

void CURLHistory::CheckLinks()
{
    const LONG n = LONG(GetCount());
    // -1 means no link and passes. With 5 entries, -1 to 4 are kept, while 5 or -2 is replaced by
    // -1.
    auto valid = [n](LONG i) { return i >= -1 && i < n; };
    for (int i = 0; i < GetCount(); ++i) {
        CURLInfo* p = m_entries.Get(i);
        if (!valid(p->m_nNext))
            p->m_nNext = -1;
        if (!valid(p->m_nPrevious))
            p->m_nPrevious = -1;
    }
    if (!valid(m_nCurrent))
        m_nCurrent = -1;
}

void CURLHistory::Reindex()
{
    m_index.clear();
    m_index.reserve(size_t(GetCount()));
    // emplace leaves an existing key alone, so when a file holds an address twice the lower index
    // is the one Find returns.
    for (int i = 0; i < GetCount(); ++i)
        m_index.emplace(m_entries.Get(i)->m_strAddress.str(), i);
}

int CURLHistory::Find(const CString& strAddress) const
{
    const auto it = m_index.find(strAddress.str());
    return it == m_index.end() ? -1 : it->second;
}

// The history owns pInfo from here on. For a known address the object is deleted, its title and
// time with it, so the caller must go on with the returned index and not with the pointer.
int CURLHistory::Add(CURLInfo* pInfo)
{
    m_bModified = TRUE;
    int nIndex = Find(pInfo->m_strAddress);
    if (nIndex < 0) {
        nIndex = m_entries.Add(pInfo);
        m_index.emplace(pInfo->m_strAddress.str(), nIndex);
    } else {
        delete pInfo;
    }
    ++m_entries.Get(nIndex)->m_nVisits;
    m_nCurrent = nIndex;
    return nIndex;
}

int CURLHistory::RecordVisit(const CString& strAddress, const CTime& tNow, const CString* pPosted)
{
    const int nPrevious = m_nCurrent;
    const int nFound = Find(strAddress);
    int nResult;
    // Add serves a new address and also a visit of the entry that is already current. In the
    // second case it deletes the new object and raises the count, so the entry's links stay as
    // they are and it is not chained to itself.
    if (nFound == -1 || nFound == nPrevious) {
        auto* pInfo = new CURLInfo;
        pInfo->m_strAddress = strAddress;
        pInfo->m_strTitle = strAddress;
        pInfo->m_tLastVisit = tNow;
        pInfo->m_nPrevious = nPrevious;
        nResult = Add(pInfo);
    } else {
        // A known address moves to the end of the chain but keeps its place in the list. With
        // entries 0, 1 and 2 and 2 current, a visit of 0 gives it previous 2 and next -1, and
        // entry 2 gets next 0 below.
        CURLInfo* p = m_entries.Get(nFound);
        p->m_nPrevious = nPrevious;
        p->m_nNext = -1;
        ++p->m_nVisits;
        p->m_tLastVisit = tNow;
        m_nCurrent = nFound;
        m_bModified = TRUE;
        nResult = nFound;
    }
    if (CURLInfo* pPrevious = GetAt(nPrevious); pPrevious && nResult != nPrevious)
        pPrevious->m_nNext = nResult;
    CURLInfo* pVisited = m_entries.Get(nResult);
    // Each visit replaces the posted data: a plain visit after a posted form clears it, and
    // ShowHistoryEntry then opens the address without asking.
    pVisited->m_bPosted = pPosted != nullptr;
    pVisited->m_strPosted = pPosted ? *pPosted : CString();
    return nResult;
}

void CURLHistory::SetTitle(const CString& strAddress, const CString& strTitle)
{
    if (CURLInfo* p = GetAt(Find(strAddress))) {
        p->m_strTitle = strTitle;
        m_bModified = TRUE;
    }
}

void CURLHistory::Unlink(int nIndex, BOOL bKeep)
{
    CURLInfo* pEntry = GetAt(nIndex);
    if (!pEntry)
        return;
    // The neighbours are joined around the entry: with 0, 1 and 2 chained in that order, unlinking
    // 1 gives entry 0 next 2 and entry 2 previous 0.
    const LONG p = pEntry->m_nPrevious;
    const LONG n = pEntry->m_nNext;
    if (CURLInfo* pPrev = GetAt(p))
        pPrev->m_nNext = n;
    if (CURLInfo* pNext = GetAt(n))
        pNext->m_nPrevious = p;
    // Only the last entry leaves the list: no other index changes.
    if (!bKeep && nIndex == GetCount() - 1) {
        // SetSize drops the pointer without deleting the object, which m_unlinked then owns. The
        // index must lose the address as well, or Find would return a position past the end.
        m_entries.SetSize(nIndex);
        m_index.erase(pEntry->m_strAddress.str());
        m_unlinked.Add(pEntry);
        // A link to the entry that left points nowhere now.
        for (int i = 0; i < GetCount(); ++i) {
            CURLInfo* q = m_entries.Get(i);
            if (q->m_nNext == nIndex)
                q->m_nNext = -1;
            if (q->m_nPrevious == nIndex)
                q->m_nPrevious = -1;
        }
    }
    // The entry before becomes current, whichever one was current until now. GetAt is asked after
    // the list may have shrunk, so a link to the removed entry gives -1.
    m_nCurrent = GetAt(p) ? p : -1;
    m_bModified = TRUE;
}

void CURLHistory::UnlinkAddress(const CString& strAddress, BOOL bKeep)
{
    const int nIndex = Find(strAddress);
    if (nIndex >= 0)
        Unlink(nIndex, bKeep);
}

void CURLHistory::ForgetVisit(const CString& strAddress)
{
    const int nIndex = Find(strAddress);
    CURLInfo* pEntry = GetAt(nIndex);
    if (!pEntry)
        return;
    // An entry the visit made goes; one there before keeps its earlier
    // visits and leaves the chain.
    const BOOL bMadeByVisit = nIndex == GetCount() - 1 && pEntry->m_nVisits <= 1;
    // A kept entry with 3 visits goes back to 2. The last entry with 1 visit is not counted down,
    // as Unlink takes it out.
    if (!bMadeByVisit && pEntry->m_nVisits > 0)
        --pEntry->m_nVisits;
    Unlink(nIndex, !bMadeByVisit);
}

void CURLHistory::RemoveLast()
{
    if (GetCount() > 0)
        Unlink(GetCount() - 1, FALSE);
}

void CURLHistory::Empty()
{
    // Unlike Unlink, this deletes the listed entries at once, so pointers to them must be dropped
    // before the call.
    m_entries.DeleteAll();
    m_timeline.DeleteAll();
    m_index.clear();
    m_nCurrent = -1;
    m_bModified = TRUE;
}

int CURLHistory::GetNeighbour(int nStep) const
{
    // Just the sign of nStep counts: +3 moves one entry, like +1.
    const CURLInfo* p = GetAt(m_nCurrent);
    if (!p || nStep == 0)
        return p ? m_nCurrent : -1;
    const LONG n = nStep > 0 ? p->m_nNext : p->m_nPrevious;
    return GetAt(n) ? n : -1;
}

void CURLHistory::MoveTo(int nIndex)
{
    if (!GetAt(nIndex))
        return;
    // No visit is counted and no link changes, so Next still works after going back.
    m_nCurrent = nIndex;
    m_bModified = TRUE;
}

// ---------------------------------------------------------------------------
// The program's history

CURLHistory* GetHistory() { return g_pHistory.get(); }

void ReplaceHistory(const CString& strPath)
{
    // The old history is destroyed here unsaved, so any saving must come first, and a pointer from
    // GetHistory must not be held across this call.
    g_pHistory = std::make_unique<CURLHistory>();
    g_pHistory->Load(strPath);
}

void SaveHistory(const CString& strPath)
{
    if (g_pHistory && !strPath.IsEmpty() && !g_pHistory->Save(strPath))
        TellNotSaved("history", strPath);
}

CString HistoryAddress(const URL& url) { return url.GetText(); }

void AddToHistory(const URL& url)
{
    if (!g_pHistory)
        return;
    // A null pointer, not an empty string, marks a visit without a form: a form posted with no
    // data still counts as posted.
    const CString strPosted = url.m_formData.GetText();
    g_pHistory->RecordVisit(HistoryAddress(url), CTime::GetCurrentTime(), url.IsPost() ? &strPosted : nullptr);
}

int ShowHistoryEntry(int nStep)
{
    CURLHistory* pHistory = g_pHistory.get();
    if (!pHistory)
        return 0;
    const int nIndex = pHistory->GetNeighbour(nStep);
    if (nIndex < 0)
        return 0;
    const CURLInfo* pEntry = pHistory->GetAt(nIndex);
    // Step 0 goes without the flag. A posted page is then not looked up in memory, and the user is
    // asked.
    const int nFlags = nStep ? kNavHistoryMove : 0;
    if (!pEntry->m_bPosted) {
        pHistory->MoveTo(nIndex);
        return PageServices().RetrieveAndShowDocument(CString(pEntry->m_strAddress), nFlags, 0);
    }
    // The answer to a form: found in memory by what was posted, else only
    // by posting again.
    URL url(pEntry->m_strAddress, GetEmptyURL());
    url.m_method = CSharedString("POST");
    url.m_formData = CSharedString(pEntry->m_strPosted.c_str());
    if (!(nFlags && FindCachedPage(url)) && !AskToSendFormAgain(url))
        return 0;
    // The history may have been replaced or shortened by the time the question is answered, so
    // pointer and index are tested again. The url already holds what is needed from pEntry.
    if (pHistory != g_pHistory.get() || !pHistory->GetAt(nIndex))
        return 0;
    pHistory->MoveTo(nIndex);
    return PageServices().DispatchURL(url, nFlags, 0);
}

namespace {
// Looks up g_pHistory on each call, so the same object goes on working after the history is
// replaced.
class CHistoryForRetrievals : public IRetrievalHistory {
public:
    void UnlinkAddress(LPCTSTR pszAddress, BOOL bKeep) override
    {
        if (g_pHistory && pszAddress)
            g_pHistory->UnlinkAddress(pszAddress, bKeep);
    }
    void ForgetVisit(LPCTSTR pszAddress) override
    {
        if (g_pHistory && pszAddress)
            g_pHistory->ForgetVisit(pszAddress);
    }
    // The entry a redirected navigation added goes; one that was there
    // before only leaves the chain.
    void RemoveNavigationEntry(LPCTSTR pszAddress) override
    {
        CURLHistory* p = g_pHistory.get();
        if (!p || !pszAddress)
            return;
        const int nIndex = p->Find(pszAddress);
        if (nIndex < 0)
            return;
        // The same test as in ForgetVisit, but a kept entry's count is left alone: the last entry
        // with 1 visit leaves the list, one with 2 stays and still has 2.
        const CURLInfo* pEntry = p->GetAt(nIndex);
        p->Unlink(nIndex, !(nIndex == p->GetCount() - 1 && pEntry->m_nVisits <= 1));
    }
};

class CLoginHistory : public IUserHistory {
public:
    // Without the :: the method would call itself.
    void SaveHistory(const CString& strPath) override { ::SaveHistory(strPath); }
    void ReplaceHistory(const CString& strPath) override { ::ReplaceHistory(strPath); }
};

}  // namespace

BOOL IsVisitedAddress(const CString& strAddress) { return g_pHistory && g_pHistory->Find(strAddress) >= 0; }

void SetHistoryTitle(const CString& strAddress, const CString& strTitle)
{
    if (g_pHistory)
        g_pHistory->SetTitle(strAddress, strTitle);
}

void RegisterBrowserHistory()
{
    // Static, so that the pointer handed over stays valid after this function returns.
    static CHistoryForRetrievals s_retrievals;
    RegisterRetrievalHistory(&s_retrievals);
}

IUserHistory& LoginHistory()
{
    static CLoginHistory s_login;
    return s_login;
}
