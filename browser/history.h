// The browsing history: every address the browser has shown, once each, in
// the order of first visit, with its title, the user's comments, the last
// visit and a visit count; the entries are also chained in the order of
// navigation for Previous and Next. One per logged-in user, in the file
// "History.cbh" of the user's directory.
//
// Addresses are kept without what a POST sent (passwords among it): that
// never reaches the file. An entry whose last visit posted a form keeps what
// was posted in memory only, for this run and this user, so that moving back
// to the answer finds it as it was shown.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/base/wintime.h"

#include <string>
#include <unordered_map>

class URL;

// A pointer array that deletes its elements (last first) when it owns them.
template <class T> class COwnedPtrArray : public CPtrArray {
public:
    ~COwnedPtrArray() override { DeleteAll(); }
    // Deletes (when owning) and removes every element, last first.
    void DeleteAll()
    {
        for (int i = GetSize(); i-- > 0;) {
            T* p = Get(i);
            SetSize(i);
            if (m_bOwnsElements)
                delete p;
        }
    }
    T* Get(int nIndex) const { return static_cast<T*>(GetAt(nIndex)); }
    BOOL m_bOwnsElements = TRUE;
};

class CURLInfo : public CObject {
    DECLARE_SERIAL(CURLInfo)
public:
    CURLInfo() = default;
    CURLInfo(const CURLInfo& other);
    CURLInfo& operator=(const CURLInfo& other);
    // Without class records: the fields only.
    void Serialize(CArchive& ar) override;

    CString m_strAddress;
    CString m_strTitle;
    CString m_strSpare;
    CString m_strComments;
    CTime m_tLastVisit;
    LONG m_nVisits = 0;
    LONG m_nHotlist = 0;
    LONG m_nNext = -1;
    LONG m_nPrevious = -1;
    // The last visit posted a form, with this data: never written.
    BOOL m_bPosted = FALSE;
    CString m_strPosted;
};

class CTimelineEntry : public CObject {
    DECLARE_SERIAL(CTimelineEntry)
public:
    CTimelineEntry() = default;
    CTimelineEntry(const CTimelineEntry& other) : CObject(), m_nEntry(other.m_nEntry), m_tTime(other.m_tTime) {}
    void Serialize(CArchive& ar) override;

    LONG m_nEntry = 0;
    CTime m_tTime;
};

class CURLHistory : public CObject {
    DECLARE_SERIAL(CURLHistory)
public:
    static constexpr DWORD kMark = 0x80000001;

    CURLHistory() = default;
    ~CURLHistory() override;

    void Serialize(CArchive& ar) override;
    // A missing file gives an empty history. FALSE when the file was damaged
    // (kept aside; the history is then empty).
    BOOL Load(const CString& strPath);
    // FALSE when the file could not be written (nothing changes then).
    BOOL Save(const CString& strPath);

    // Exact comparison; -1 when absent.
    int Find(const CString& strAddress) const;
    // Takes the entry: appended when its address is new, else deleted and
    // the existing one counts. One more visit; it becomes the current one.
    int Add(CURLInfo* pInfo);
    // A visit of the address (a navigation); a POST's with what it posted.
    int RecordVisit(const CString& strAddress, const CTime& tNow, const CString* pPosted = nullptr);
    void SetTitle(const CString& strAddress, const CString& strTitle);
    // Takes the entry out of the navigation chain; without bKeep also out
    // of the list (only the last one ever is). The entry object stays valid
    // until the history goes.
    void Unlink(int nIndex, BOOL bKeep);
    void UnlinkAddress(const CString& strAddress, BOOL bKeep);
    // Takes back the visit just recorded for the address (a page the filter
    // refused): the entry it made goes, one there before loses the visit
    // and leaves the chain.
    void ForgetVisit(const CString& strAddress);
    void RemoveLast();
    // Everything removed; current position -1.
    void Empty();
    // The entry after (+1) or before (-1) the current one along the chain;
    // -1 at the end of the chain. Moving makes it current.
    int GetNeighbour(int nStep) const;
    void MoveTo(int nIndex);

    int GetCount() const { return int(m_entries.GetSize()); }
    CURLInfo* GetAt(int nIndex) const;
    int GetTimelineCount() const { return int(m_timeline.GetSize()); }
    CTimelineEntry* GetTimelineAt(int nIndex) const;
    int GetCurrentPosition() const { return m_nCurrent; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified() { m_bModified = TRUE; }

private:
    using CInfoArray = COwnedPtrArray<CURLInfo>;
    using CTimelineArray = COwnedPtrArray<CTimelineEntry>;
    void Reindex();
    // Links outside the list are cut (a damaged or older file).
    void CheckLinks();

    CInfoArray m_entries;
    CTimelineArray m_timeline;
    LONG m_nCurrent = -1;
    BOOL m_bModified = FALSE;
    // Address -> first index, for Find (the visited-link colour asks it for
    // every link drawn).
    std::unordered_map<std::string, int> m_index;
    // Entries taken out of the list stay alive until the history goes: an
    // open History dialog may still show them.
    CInfoArray m_unlinked;
};

// The logged-in user's history; null when none.
CURLHistory* GetHistory();
// Replaces the history by a new one read from the file (the login).
void ReplaceHistory(const CString& strPath);
void SaveHistory(const CString& strPath);
// The address a visit of the URL is recorded under: its address, which
// holds a GET form's fields and never what a POST sent.
CString HistoryAddress(const URL& url);
void AddToHistory(const URL& url);
// Next (+1), Previous (-1) or the current entry again (0): its address is
// opened without recording a visit; 0 when there is nothing to open. An
// answer to a posted form is shown as it was kept; when it is no longer
// kept, the form is posted again only when the user agrees.
int ShowHistoryEntry(int nStep);

// The history knows the address (a link to it shows as visited).
BOOL IsVisitedAddress(const CString& strAddress);
// A page's title, for the history's entry of its address.
void SetHistoryTitle(const CString& strAddress, const CString& strTitle);
// Hooks the history into the retrievals.
void RegisterBrowserHistory();
// What the login calls (save the leaving user's, load the new user's).
class IUserHistory;
IUserHistory& LoginHistory();
