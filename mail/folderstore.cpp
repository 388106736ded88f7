/*
 * Holds the mail store in memory, as folders that own message headers and routes that sort
 * incoming mail by address, and keeps it on disk. Headers go into an archive rewritten whole at
 * each save, while body texts are appended to messages.bdy, where each header finds its own by
 * offset and length. Load also completes an interrupted compression or sending and puts default
 * folders in place of a damaged store. A save can run on a worker, with only the newest bytes
 * waiting behind it. The rest appends received mail to a backup file and scans that file back into
 * messages.
 */
#include "mail/folderstore.h"
#include "resources/strings.h"

#include "core/appservices.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/ownedarray.h"
#include "mail/sendrecord.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"
#include "platform/base/wintime.h"
#include "platform/ui/app.h"
#include "platform/ui/background.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_set>

// The 1001 here and the one tested in the Serialize of these two classes must change together.
// VERSIONABLE_SCHEMA lets an object of another version get as far as Serialize, which then leaves
// it as constructed.
IMPLEMENT_SERIAL(CFolderRoute, CObject, VERSIONABLE_SCHEMA | 1001)
IMPLEMENT_SERIAL(CDMFolderEntry, CObject, VERSIONABLE_SCHEMA | 1001)
IMPLEMENT_SERIAL(CDMFolder, CObject, 1)

namespace {

constexpr UINT kBlockSize = 100000;
constexpr char kBackupName[] = "savemail.$$$";
// Written before each message. Its first CR LF ends whatever stands before it. The scanner looks
// for these same 23 bytes between messages, so a change here would keep it from splitting backups
// written before.
constexpr char kBackupSeparator[] = "\r\n>>>>NEW MESSAGE<<<<\r\n";

CString Lower(const CString& s)
{
    CString r(s);
    r.MakeLower();
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------

CFolderRoute::CFolderRoute(LONG nFolderId, LPCTSTR lpszFolderName, LPCTSTR lpszAddress)
    : m_nFolderId(nFolderId), m_strAddress(lpszAddress), m_strFolderName(lpszFolderName)
{}

void CFolderRoute::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nFolderId << m_strAddress << m_strFolderName;
        return;
    }
    if (ar.GetObjectSchema() != 1001)
        return;
    ar >> m_nFolderId >> m_strAddress >> m_strFolderName;
}

// ---------------------------------------------------------------------------

CDMFolderEntry::~CDMFolderEntry() { mailarchive::DeleteElements(m_messages); }

// Loading must keep the order of writing, as the archive has no field names. The table of
// Message-Ids is not stored; it is dropped here and built again when HasMessageId is next asked.
void CDMFolderEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nParentId << m_nFolderId << m_strName << m_bUserFolder;
        m_messages.Serialize(ar);
        return;
    }
    if (ar.GetObjectSchema() != 1001)
        return;
    ar >> m_nParentId >> m_nFolderId >> m_strName >> m_bUserFolder;
    m_ids.clear();
    m_bIdsBuilt = false;
    mailarchive::SerializeOwned(ar, m_messages, RUNTIME_CLASS(CMsgHeader));
}

// Index -1 gives the first message, or null in an empty folder. Any other index outside the list
// gives null.
CMsgHeader* CDMFolderEntry::GetHeaderAt(int nIndex) const
{
    if (nIndex == -1)
        nIndex = 0;
    if (nIndex < 0 || nIndex >= m_messages.GetSize())
        return nullptr;
    return static_cast<CMsgHeader*>(m_messages.GetAt(nIndex));
}

int CDMFolderEntry::IndexOfMessage(const CMsgHeader* pHeader) const
{
    for (int i = 0; i < m_messages.GetSize(); ++i)
        if (m_messages.GetAt(i) == pHeader)
            return i;
    return -1;
}

// The folder owns pHeader from here on. A table of ids that is built already is kept up to date;
// one not yet built will pick the message up later. Returns the new index.
int CDMFolderEntry::AddMessage(CMsgHeader* pHeader)
{
    if (m_bIdsBuilt) {
        if (const LPCTSTR pszId = pHeader->GetField("Message-Id"))
            ++m_ids[pszId];
    }
    return m_messages.Add(pHeader);
}

std::vector<CMsgHeader*> CDMFolderEntry::GetMessages() const
{
    std::vector<CMsgHeader*> messages(size_t(m_messages.GetSize()));
    for (int i = 0; i < m_messages.GetSize(); ++i)
        messages[size_t(i)] = static_cast<CMsgHeader*>(m_messages.GetAt(i));
    return messages;
}

// Replaces the list without deleting anything: headers left out belong to the caller, who must
// have moved them elsewhere or must free them. RemoveFolder and DeleteAll pass an empty list so
// that the entry's destructor has nothing left to delete.
void CDMFolderEntry::SetMessages(const std::vector<CMsgHeader*>& messages)
{
    m_messages.SetSize(int(messages.size()));
    for (size_t i = 0; i < messages.size(); ++i)
        m_messages.SetAt(int(i), messages[i]);
    m_ids.clear();
    m_bIdsBuilt = false;
}

// Hands the message to the caller, who must delete it or add it to a folder. GetHeaderAt turns -1
// into 0, so the test for a negative index keeps -1 from removing the first message.
CMsgHeader* CDMFolderEntry::DetachMessageAt(int nIndex)
{
    CMsgHeader* pHeader = GetHeaderAt(nIndex);
    if (!pHeader || nIndex < 0)
        return nullptr;
    m_messages.RemoveAt(nIndex);
    m_ids.clear();
    m_bIdsBuilt = false;
    return pHeader;
}

// Frees the header without telling the store's holders; CDMFolder::FreeMessage is the way that
// tells them.
void CDMFolderEntry::RemoveMessageAt(int nIndex) { delete DetachMessageAt(nIndex); }

// Finds a message with this id whose body is marked as cut. A whole copy with the same id is
// passed over, and a null id gives -1.
int CDMFolderEntry::FindCutMessage(LPCTSTR lpszMessageId) const
{
    for (int i = 0; lpszMessageId && i < m_messages.GetSize(); ++i) {
        const CMsgHeader* pHeader = GetHeaderAt(i);
        const LPCTSTR pszId = pHeader->GetField("Message-Id");
        if (pszId && std::strcmp(pszId, lpszMessageId) == 0 && pHeader->HasMark(CMsgHeader::kBodyCutField))
            return i;
    }
    return -1;
}

// The first call reads every header once; later calls are lookups until the table is dropped by a
// removal, SetMessages or a load.
BOOL CDMFolderEntry::HasMessageId(const CString& strId)
{
    if (!m_bIdsBuilt) {
        m_ids.clear();
        for (int i = 0; i < m_messages.GetSize(); ++i)
            if (const LPCTSTR pszId = GetHeaderAt(i)->GetField("Message-Id"))
                ++m_ids[pszId];
        m_bIdsBuilt = true;
    }
    return m_ids.count(strId.str()) ? TRUE : FALSE;
}

BOOL CDMFolderEntry::MarkMessageRead(LPCTSTR lpszMessageId, int nRead)
{
    if (!lpszMessageId || (nRead != 0 && nRead != 1))
        return FALSE;
    for (int i = 0; i < m_messages.GetSize(); ++i) {
        CMsgHeader* pHeader = GetHeaderAt(i);
        const LPCTSTR pszId = pHeader->GetField("Message-Id");
        if (pszId && std::string_view(pszId) == lpszMessageId) {
            pHeader->m_bRead = nRead;
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------

CDMFolder::CDMFolder() = default;

CDMFolder::~CDMFolder()
{
    // Saves under way end first, and a failure is told.
    WaitForSaves();
    m_pSaver.reset();
    DeleteAll();
}

// Frees folders, messages and routes. With holders registered, FreeHeaders tells them of each
// message and deletes it; the lists are then emptied, or the entries' destructors would delete the
// same headers again. Without holders the entries delete their own.
void CDMFolder::DeleteAll()
{
    if (!m_holders.empty()) {
        for (int i = 0; i < m_folders.GetSize(); ++i)
            FreeHeaders(GetFolderAt(i)->GetMessages());
        for (int i = 0; i < m_folders.GetSize(); ++i)
            GetFolderAt(i)->SetMessages({});
    }
    mailarchive::DeleteElements(m_folders);
    mailarchive::DeleteElements(m_routes);
}

// Loading replaces what the store holds, so the old folders go first. A read that throws can leave
// part of a store behind, which Load clears.
void CDMFolder::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_folders.Serialize(ar);
        m_routes.Serialize(ar);
        return;
    }
    DeleteAll();
    mailarchive::SerializeOwned(ar, m_folders, RUNTIME_CLASS(CDMFolderEntry));
    mailarchive::SerializeOwned(ar, m_routes, RUNTIME_CLASS(CFolderRoute));
}

// One byte for each possible folder id, 1 when taken.
void CDMFolder::ClearIndex() { m_idTable.assign(kIdTableSize, 0); }

// Adds the ids of the present folders to the table without clearing it. FALSE means that some id
// lies outside the table; Load then treats the store as damaged.
BOOL CDMFolder::MarkUsedIds()
{
    if (m_idTable.size() != size_t(kIdTableSize))
        ClearIndex();
    BOOL bAll = TRUE;
    for (int i = 0; i < m_folders.GetSize(); ++i) {
        const LONG nId = GetFolderAt(i)->m_nFolderId;
        if (nId < 0 || nId >= kIdTableSize)
            bAll = FALSE;
        else
            m_idTable[size_t(nId)] = 1;
    }
    return bAll;
}

// Gives the lowest free id and takes it at once. Id 0 is not given out: with 0 to 4 and 6 taken,
// the answer is 5. -1 means the table is full or not set up.
int CDMFolder::AllocateFolderId()
{
    if (m_idTable.size() < 2)
        return -1;
    for (size_t i = 1; i < m_idTable.size(); ++i) {
        if (m_idTable[i] == 0) {
            m_idTable[i] = 1;
            return int(i);
        }
    }
    return -1;
}

// The id may go to the next new folder, so routes that name it must be gone by then, as
// RemoveFolder sees to.
int CDMFolder::FreeFolderId(int nId)
{
    if (nId >= 0 && size_t(nId) < m_idTable.size())
        m_idTable[size_t(nId)] = 0;
    return nId;
}

CDMFolderEntry* CDMFolder::GetFolderAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_folders.GetSize())
        return nullptr;
    return static_cast<CDMFolderEntry*>(m_folders.GetAt(nIndex));
}

CDMFolderEntry* CDMFolder::FindFolder(int nId) const
{
    for (int i = 0; i < m_folders.GetSize(); ++i)
        if (GetFolderAt(i)->m_nFolderId == nId)
            return GetFolderAt(i);
    return nullptr;
}

CDMFolderEntry* CDMFolder::FindFolderOfMessage(const CMsgHeader* pHeader) const
{
    for (int i = 0; i < m_folders.GetSize(); ++i)
        if (GetFolderAt(i)->IndexOfMessage(pHeader) >= 0)
            return GetFolderAt(i);
    return nullptr;
}

// Only puts the folder into memory; telling the views and saving is done by MakeFolder. Returns
// null when no id is left, and takes the parent id as given.
CDMFolderEntry* CDMFolder::AddFolder(LPCTSTR lpszName, int nParentId)
{
    if (m_idTable.empty()) {
        ClearIndex();
        MarkUsedIds();
    }
    const int nId = AllocateFolderId();
    // A folder without an id of its own would make the store unreadable.
    if (nId < 0)
        return nullptr;
    auto* pEntry = new CDMFolderEntry;
    pEntry->m_strName = lpszName;
    pEntry->m_nParentId = nParentId;
    pEntry->m_nFolderId = nId;
    pEntry->m_bUserFolder = 1;
    m_folders.Add(pEntry);
    m_nLoadedFolders = m_folders.GetSize();
    return pEntry;
}

CDMFolderEntry* CDMFolder::MakeFolder(LPCTSTR lpszName, int nParentId)
{
    CDMFolderEntry* pEntry = AddFolder(lpszName, nParentId);
    if (!pEntry)
        return nullptr;
    // A view told may let go of the store (its window closing): each is
    // told only while it is still a view. The views mark the folder listed
    // before it is saved.
    const std::vector<IFolderStoreView*> views = m_views;
    for (IFolderStoreView* pView : views)
        if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
            pView->OnFolderMade(pEntry);
    // Save tells the user itself when it fails; the new folder is returned either way.
    Save();
    return pEntry;
}

void CDMFolder::AddView(IFolderStoreView* pView)
{
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CDMFolder::RemoveView(IFolderStoreView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CDMFolder::SetFolderAt(CDMFolderEntry* pEntry, int nIndex)
{
    if (nIndex >= 0 && nIndex < m_folders.GetSize())
        m_folders.SetAt(nIndex, pEntry);
    else
        m_folders.Add(pEntry);
    m_nLoadedFolders = m_folders.GetSize();
}

// Takes the folder's messages, routes and id with it and returns the number of folders left. A
// folder not in the store changes nothing. Saving is up to the caller.
int CDMFolder::RemoveFolder(CDMFolderEntry* pEntry)
{
    for (int i = 0; i < m_folders.GetSize(); ++i) {
        if (GetFolderAt(i) != pEntry)
            continue;
        const LONG nId = pEntry->m_nFolderId;
        RemoveRoutesToFolder(nId);
        // Taken out of the entry before they are freed, so that neither a holder being told nor
        // the entry's destructor meets them again.
        const std::vector<CMsgHeader*> messages = pEntry->GetMessages();
        pEntry->SetMessages({});
        FreeHeaders(messages);
        delete pEntry;
        m_folders.RemoveAt(i);
        FreeFolderId(int(nId));
        break;
    }
    m_nLoadedFolders = m_folders.GetSize();
    return m_nLoadedFolders;
}

// Detaches first, so a holder that looks through the folder while it is told no longer finds the
// message.
void CDMFolder::FreeMessage(CDMFolderEntry* pFolder, int nIndex)
{
    if (CMsgHeader* pHeader = pFolder ? pFolder->DetachMessageAt(nIndex) : nullptr)
        FreeHeaders({pHeader});
}

// Every holder hears of every header before the first one is deleted, so a holder can still read
// the header it is told about.
void CDMFolder::FreeHeaders(const std::vector<CMsgHeader*>& headers)
{
    // A holder may let go of itself while it is told.
    const std::vector<IMsgHeaderHolder*> holders = m_holders;
    for (CMsgHeader* pHeader : headers)
        for (IMsgHeaderHolder* pHolder : holders)
            pHolder->OnHeaderFreed(pHeader);
    // Nobody reaches them now. Many are freed by a worker while the window
    // repaints.
    const auto free = [&headers] {
        for (CMsgHeader* pHeader : headers)
            delete pHeader;
    };
    if (headers.size() > 1000)
        RunWhileRepainting(free);
    else
        free();
}

void CDMFolder::AddHolder(IMsgHeaderHolder* pHolder)
{
    if (pHolder && std::find(m_holders.begin(), m_holders.end(), pHolder) == m_holders.end())
        m_holders.push_back(pHolder);
}

void CDMFolder::RemoveHolder(IMsgHeaderHolder* pHolder)
{
    m_holders.erase(std::remove(m_holders.begin(), m_holders.end(), pHolder), m_holders.end());
}

// Replaces everything, routes included, with the five standard folders, which carry fixed ids and
// m_bUserFolder 0. Nothing is written to disk here.
void CDMFolder::BuildDefaultFolders()
{
    DeleteAll();
    struct Standard {
        LONG nId;
        LONG nParent;
        const char* pszName;
    };
    const Standard kStandard[] = {{idRoot, -1, nullptr},
                                  {idInbox, 0, "Inbox"},
                                  {idOutbox, 0, "Outbox"},
                                  {idSent, 0, "Sent"},
                                  {idDeleted, 0, "Deleted"}};
    // The top folder must have a name: a store with a nameless folder reads
    // as damaged.
    CString strRoot = m_strRootName;
    if (strRoot.IsEmpty())
        strRoot = UserServices().GetCurrentUserName();
    if (strRoot.IsEmpty())
        strRoot = "Mail";
    ClearIndex();
    for (const Standard& s : kStandard) {
        auto* pEntry = new CDMFolderEntry;
        pEntry->m_nFolderId = s.nId;
        pEntry->m_nParentId = s.nParent;
        pEntry->m_strName = s.pszName ? CString(s.pszName) : strRoot;
        pEntry->m_bUserFolder = 0;
        m_folders.Add(pEntry);
        m_idTable[size_t(s.nId)] = 1;
    }
    m_nLoadedFolders = m_folders.GetSize();
}

std::vector<CString> CDMFolder::MoveAsideDamagedStore(const CString& strHdrPath, const CString& strBdyPath)
{
    std::vector<CString> kept;
    for (const CString& strPath : {strHdrPath, strBdyPath}) {
        const CString strKept = MoveDamagedFileAside(strPath);
        if (!strKept.IsEmpty())
            kept.push_back(strKept);
    }
    return kept;
}

CFolderRoute* CDMFolder::GetRouteAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_routes.GetSize())
        return nullptr;
    return static_cast<CFolderRoute*>(m_routes.GetAt(nIndex));
}

// Takes over pRoute in every case. On FALSE a route with an empty address has been deleted
// already, so the caller must not use it again.
BOOL CDMFolder::AddRoute(CFolderRoute* pRoute)
{
    if (!pRoute)
        return FALSE;
    if (pRoute->m_strAddress.IsEmpty()) {
        delete pRoute;
        return FALSE;
    }
    m_routes.Add(pRoute);
    return TRUE;
}

BOOL CDMFolder::HasRouteToFolder(const CDMFolderEntry* pFolder) const
{
    if (!pFolder)
        return FALSE;
    for (int i = 0; i < m_routes.GetSize(); ++i)
        if (GetRouteAt(i)->m_nFolderId == pFolder->m_nFolderId)
            return TRUE;
    return FALSE;
}

void CDMFolder::RemoveRoute(CFolderRoute* pRoute)
{
    for (int i = m_routes.GetSize() - 1; i >= 0; --i) {
        if (GetRouteAt(i) == pRoute) {
            delete pRoute;
            m_routes.RemoveAt(i);
            m_routes.FreeExtra();
            return;
        }
    }
}

int CDMFolder::RemoveRoutesToFolder(const CDMFolderEntry* pFolder)
{
    return pFolder ? RemoveRoutesToFolder(pFolder->m_nFolderId) : 0;
}

// Goes backwards, so RemoveAt shifts only routes already looked at, and two neighbours to the same
// folder are both removed.
int CDMFolder::RemoveRoutesToFolder(LONG nFolderId)
{
    int nRemoved = 0;
    for (int i = m_routes.GetSize() - 1; i >= 0; --i) {
        if (GetRouteAt(i)->m_nFolderId == nFolderId) {
            delete GetRouteAt(i);
            m_routes.RemoveAt(i);
            ++nRemoved;
        }
    }
    return nRemoved;
}

// pRoute is only compared, never read, so a pointer kept from earlier can be checked here.
BOOL CDMFolder::HoldsRoute(const CFolderRoute* pRoute) const
{
    for (int i = 0; pRoute && i < m_routes.GetSize(); ++i)
        if (GetRouteAt(i) == pRoute)
            return TRUE;
    return FALSE;
}

// A rule equal to the address wins over one that is only part of it, wherever it stands in the
// list; among the partial ones the first counts. With the rules "news" and "newsdesk", the address
// "Newsdesk" takes the second, and "oldnews" takes the first.
CFolderRoute* CDMFolder::FindRoute(const CString& strAddress) const
{
    const CString strLower = Lower(strAddress);
    CFolderRoute* pFirst = nullptr;
    for (int i = 0; i < m_routes.GetSize(); ++i) {
        CFolderRoute* pRoute = GetRouteAt(i);
        // An empty rule would match every address.
        if (pRoute->m_strAddress.IsEmpty())
            continue;
        const CString strRule = Lower(pRoute->m_strAddress);
        if (strRule == strLower)
            return pRoute;
        if (!pFirst && strLower.Find(strRule) >= 0)
            pFirst = pRoute;
    }
    return pFirst;
}

// Accepts only a rule for exactly this address, ignoring case, where FindRoute would also take a
// part of it.
CFolderRoute* CDMFolder::FindOwnRoute(const CString& strAddress) const
{
    const CString strLower = Lower(strAddress);
    for (int i = 0; !strLower.IsEmpty() && i < m_routes.GetSize(); ++i)
        if (Lower(GetRouteAt(i)->m_strAddress) == strLower)
            return GetRouteAt(i);
    return nullptr;
}

// The "sender" field counts before "from". Without an address, a matching rule or the rule's
// folder, the message goes to the Inbox; null means that the Inbox is missing. The call may delete
// a route, so route pointers held across it can go stale.
CDMFolderEntry* CDMFolder::RouteMessage(const CMsgHeader& header)
{
    CString strAddress;
    header.GetAddress("sender", strAddress);
    if (strAddress.IsEmpty())
        header.GetAddress("from", strAddress);
    if (!strAddress.IsEmpty()) {
        if (CFolderRoute* pRoute = FindRoute(strAddress)) {
            if (CDMFolderEntry* pFolder = FindFolder(int(pRoute->m_nFolderId)))
                return pFolder;
            // Its folder is gone: the rule could only ever send mail astray.
            RemoveRoute(pRoute);
        }
    }
    return FindFolder(idInbox);
}

// A nameless folder or an id outside the table makes the store unusable. A folder record of
// another schema keeps its empty name and is caught here too.
BOOL CDMFolder::IsDamaged() const
{
    for (int i = 0; i < m_folders.GetSize(); ++i) {
        const CDMFolderEntry* pEntry = GetFolderAt(i);
        if (pEntry->m_strName.IsEmpty() || pEntry->m_nFolderId < 0 || pEntry->m_nFolderId >= kIdTableSize)
            return TRUE;
    }
    return FALSE;
}

// Moves both files aside, tells the user their new names, then builds the default folders. Callers
// clear the store first, so no half-read folders are left in it while the message is up.
void CDMFolder::OnDamagedStore(const CString& strHdrPath)
{
    // The body file belongs to the header file beside it.
    CString strBdyPath = strHdrPath;
    const int nSlash = strBdyPath.ReverseFind('/');
    strBdyPath = strBdyPath.Left(nSlash + 1) + "messages.bdy";
    const std::vector<CString> kept = MoveAsideDamagedStore(strHdrPath, strBdyPath);
    MessageBeep(MB_ICONEXCLAMATION);
    CString strText;
    strText.LoadString(IDS_STORE_DAMAGED);
    if (!kept.empty()) {
        strText += "\nThe damaged mail files were kept as:";
        for (const CString& s : kept)
            strText += "\n" + s;
    }
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    BuildDefaultFolders();
}

// Returns 1 for a usable store, a first start included, and 0 when it was damaged or could not be
// opened; default folders stand in memory then. Without bForce, a store that already holds
// something is not read again.
int CDMFolder::Load(LPCTSTR lpszPath, BOOL bForce)
{
    if (!bForce && (m_folders.GetSize() > 0 || m_routes.GetSize() > 0))
        return 1;
    // A save still waiting would otherwise be missing from the file read next, or land on it
    // afterwards.
    WaitForSaves();
    ClearIndex();
    const CString strPath(lpszPath);
    const CString strDirectory = strPath.Left(strPath.ReverseFind('/') + 1);
    // Headers whose bodies are in place already are read where they are.
    const CString strRead = FinishInterruptedCompression(strDirectory) ? strDirectory + kNewHeaderName : strPath;
    // Anything but a file in the index's place (a directory, a FIFO) is a
    // damaged store as a cut index is: kept aside with its body file, and
    // the user is told the same, the reload of the backup included.
    if (const PathKind kind = GetPathKind(strRead); kind == PathKind::directory || kind == PathKind::other) {
        DeleteAll();
        OnDamagedStore(strRead);
        return 0;
    }
    switch (ReadArchiveFile(
        strRead,
        [this](CArchive& ar) {
            if (CFile* pFile = ar.GetFile())
                m_nStoredBytes = size_t(pFile->GetLength());
            Serialize(ar);
        },
        readCallerKeepsDamaged)) {
    case DataFileRead::loaded: break;
    // A first start has no store. A store that is there but cannot be
    // opened is not replaced by an empty one.
    case DataFileRead::missing: BuildDefaultFolders(); return 1;
    case DataFileRead::unreadable: BuildDefaultFolders(); return 0;
    case DataFileRead::damaged:
        DeleteAll();
        OnDamagedStore(strPath);
        return 0;
    }
    m_nLoadedFolders = m_folders.GetSize();
    // The archive may read well and its folders still make no sense. MarkUsedIds also fills the
    // table from which AddFolder takes ids.
    if (!MarkUsedIds() || IsDamaged()) {
        DeleteAll();
        OnDamagedStore(strPath);
        return 0;
    }
    // CheckBodyFile may keep a copy of the index as it is on disk, so it comes before
    // FinishInterruptedSending, which rewrites the index.
    CheckBodyFile(strPath);
    FinishInterruptedSending(strPath);
    return 1;
}

// Settles messages that were being sent when the program stopped. The record gives a step for each
// send token, and the tokens lead to messages in the Outbox: those sent move to Sent, those still
// going are marked and the user is told. Tokens no longer in the Outbox are passed over, so
// reading one record twice moves nothing twice.
void CDMFolder::FinishInterruptedSending(const CString& strHdrPath)
{
    const CString strDirectory = strHdrPath.Left(strHdrPath.ReverseFind('/') + 1);
    std::vector<std::pair<CString, SendStep>> steps;
    if (!ReadSendRecord(strDirectory, steps))
        return;
    CDMFolderEntry* pOutbox = FindFolder(idOutbox);
    CDMFolderEntry* pSent = FindFolder(idSent);
    std::vector<CMsgHeader*> sent, doubtful;
    if (pOutbox && pSent) {
        std::unordered_map<std::string, CMsgHeader*> byToken;
        for (CMsgHeader* pHeader : pOutbox->GetMessages())
            if (const LPCTSTR pszToken = pHeader->GetOwnField(CMsgHeader::kSendIdField))
                byToken.emplace(pszToken, pHeader);
        for (const auto& [strToken, step] : steps) {
            const auto it = byToken.find(strToken.str());
            if (it == byToken.end())
                continue;
            if (step == SendStep::sent)
                sent.push_back(it->second);
            else if (step == SendStep::going)
                doubtful.push_back(it->second);
        }
    }
    // Taken by the server: in Sent, as the sending would have put them.
    if (!sent.empty()) {
        // One pass with a set keeps the order of the messages that stay. SetMessages lets go of
        // the sent ones without deleting them, so that Sent can own them.
        const std::unordered_set<CMsgHeader*> leaving(sent.begin(), sent.end());
        std::vector<CMsgHeader*> staying;
        for (CMsgHeader* pHeader : pOutbox->GetMessages())
            if (!leaving.count(pHeader))
                staying.push_back(pHeader);
        pOutbox->SetMessages(staying);
        for (CMsgHeader* pHeader : sent) {
            pHeader->m_nState = CMsgHeader::stateNormal;
            pHeader->SetMark(CMsgHeader::kSendIdField, FALSE);
            pSent->AddMessage(pHeader);
        }
    }
    // On its way: neither sent nor waiting, until the user says.
    for (CMsgHeader* pHeader : doubtful)
        pHeader->SetMark(CMsgHeader::kSendUnknownField);
    // Until the store holds it, the record stays for the next load.
    if (WriteHeaderFile(strHdrPath))
        RemoveFile(strDirectory + CSendRecord::kFileName);
    for (CMsgHeader* pHeader : doubtful) {
        CString strSubject = pHeader->GetFieldForDisplay("Subject");
        if (strSubject.IsEmpty())
            strSubject = "(no subject)";
        CString strText;
        strText.Format("The program stopped while your mail message \"%s\" was on its way to your mail server, so it "
                       "may have been sent. It has been kept in your outbox and will not be sent again by itself. If "
                       "it did not arrive, select it in your outbox and choose Send from the Message menu to send it "
                       "again.",
                       static_cast<LPCTSTR>(strSubject));
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
}

// Shortens each header whose body reaches past the end of messages.bdy to what is there. In a file
// of 1000 bytes, a body at 900 with length 300 keeps 100, and one at 1200 moves to 1000 with
// length 0. A missing file counts as 0 bytes.
void CDMFolder::CheckBodyFile(const CString& strHdrPath)
{
    const CString strBdyPath = strHdrPath.Left(strHdrPath.ReverseFind('/') + 1) + "messages.bdy";
    // Only a regular file holds bodies; a link is read through.
    int64_t nSize = 0;
    if (PathExists(strBdyPath, fsNoLinks)) {
        DirectoryEntry info;
        if (GetPathInfo(strBdyPath, info) && info.kind == PathKind::file)
            nSize = int64_t(info.nSize);
        else
            KeepDamagedFile(strBdyPath);
    }
    // A body that runs past the end of the file (cut, or lost with it)
    // would take the bodies appended later for its own.
    std::vector<CMsgHeader*> cut;
    // The sum below is made in 64 bits, since offset and length together may pass the limit of
    // LONG.
    for (int f = 0; f < m_folders.GetSize(); ++f)
        for (CMsgHeader* pHeader : GetFolderAt(f)->GetMessages())
            if (pHeader->m_nBodyOffset < 0 || pHeader->m_nBodyLength < 0 ||
                int64_t(pHeader->m_nBodyOffset) + pHeader->m_nBodyLength > nSize)
                cut.push_back(pHeader);
    if (cut.empty())
        return;
    // The index as it was, for whoever can bring the lost text back; every
    // byte the body file holds stays where it is.
    const CString strKept = KeepDamagedCopy(strHdrPath);
    for (CMsgHeader* pHeader : cut) {
        pHeader->SetMark(CMsgHeader::kBodyCutField);
        if (pHeader->m_nBodyOffset < 0 || pHeader->m_nBodyOffset > nSize || pHeader->m_nBodyLength < 0) {
            pHeader->m_nBodyOffset = LONG(std::min<int64_t>(std::max<LONG>(pHeader->m_nBodyOffset, 0), nSize));
            pHeader->m_nBodyLength = 0;
        } else {
            pHeader->m_nBodyLength = LONG(nSize - pHeader->m_nBodyOffset);
        }
    }
    // Before anything is appended, or a cut body would grow into it again.
    WriteHeaderFile(strHdrPath);
    CString strText;
    strText.Format("The mail file \"%s\" is damaged: it ends before the text of %d of your messages. They stay in "
                   "their folders with the text that is left; when the Save a Backup Copy of Mail option was on, "
                   "reloading your mail (Ctrl+Alt+Shift+R) brings their text back.",
                   static_cast<LPCTSTR>(strBdyPath), int(cut.size()));
    if (!strKept.IsEmpty())
        strText += "\nThe mail index as it was before has been kept as \"" + strKept + "\".";
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// What an archive stores, kept in memory.
class CMemorySink : public CFile {
public:
    void Write(const void* lpBuf, UINT nCount) override { m_data.append(static_cast<const char*>(lpBuf), nCount); }
    std::string m_data;
};
}  // namespace

// Leaves data untouched and returns FALSE when storing throws; SaveInBackground then falls back to
// Save.
BOOL CDMFolder::StoreToBytes(std::string& data)
{
    // A worker puts the headers into bytes while the window repaints; no
    // code of the program runs meanwhile that could change them.
    BOOL bStored = FALSE;
    RunWhileRepainting([&] {
        CMemorySink sink;
        // An eighth more than last time, so a store that grew a little fits without moving the
        // bytes: 800,000 before reserve 900,000 now.
        sink.m_data.reserve(m_nStoredBytes + m_nStoredBytes / 8);
        try {
            CArchive ar(&sink, CArchive::store, 1 << 16);
            try {
                Serialize(ar);
                ar.Close();
            } catch (...) {
                // Without Abort the archive's destructor would try to flush into the sink while
                // the exception passes through.
                ar.Abort();
                throw;
            }
        } catch (const CException&) {
            return;
        }
        m_nStoredBytes = sink.m_data.size();
        data = std::move(sink.m_data);
        bStored = TRUE;
    });
    return bStored;
}

// Reports failure only by FALSE; telling the user is up to the caller. The wait comes first so
// that older bytes of a background save cannot overwrite this newer file.
BOOL CDMFolder::WriteHeaderFile(const CString& strPath)
{
    WaitForSaves();
    // Straight into the file: a large store's bytes are not gathered in
    // memory first.
    BOOL bWritten = FALSE;
    RunWhileRepainting([&] {
        try {
            bWritten = WriteArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); });
        } catch (const CException&) {
        }
    });
    return bWritten;
}

// The new header file is the sign that a compression got far enough to be completed. Without it a
// leftover body file is deleted and the old pair stands. With it, bodies and then headers are
// moved into place. TRUE comes back only when the bodies are in place but the headers could not be
// moved, and Load must then read the new header file where it is.
BOOL CDMFolder::FinishInterruptedCompression(const CString& strMailboxDirectory)
{
    const CString strNewHeader = strMailboxDirectory + kNewHeaderName;
    const CString strTempBody = strMailboxDirectory + kTempBodyName;
    CFileStatus status;
    const auto isFile = [&status](const CString& strPath) {
        return CFile::GetStatus(strPath, status) && !(status.m_attribute & CFile::directory);
    };
    if (!isFile(strNewHeader)) {
        if (isFile(strTempBody)) {
            try {
                CFile::Remove(strTempBody);
            } catch (const CException&) {
            }
        }
        return FALSE;
    }
    // Decided: the bodies first (they may be in place already), then the
    // headers that point into them.
    if (isFile(strTempBody) && !ReplaceFileWith(strTempBody, strMailboxDirectory + "messages.bdy"))
        return FALSE;  // the old pair is still whole
    return ReplaceFileWith(strNewHeader, strMailboxDirectory + "messages.hdr") ? FALSE : TRUE;
}

namespace {

// Shows a message box, so the worker does not call it but leaves the path in strFailed.
void TellNotSaved(const CString& strPath)
{
    CString strText;
    strText.Format("Your mail could not be saved to %s. The mail you have is kept as it was saved before.",
                   static_cast<LPCTSTR>(strPath));
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

// Headers a compression could not put in place are older than a header file
// saved since.
void RemovePendingHeaders(const CString& strHeaderPath)
{
    // Left in place, these headers would be moved over the newer header file by
    // FinishInterruptedCompression at the next load.
    const CString strPending = strHeaderPath.Left(strHeaderPath.ReverseFind('/') + 1) + CDMFolder::kNewHeaderName;
    CFileStatus status;
    if (CFile::GetStatus(strPending, status) && !(status.m_attribute & CFile::directory)) {
        try {
            CFile::Remove(strPending);
        } catch (const CException&) {
        }
    }
}

CString BodyPathBeside(const CString& strHeaderPath)
{
    return strHeaderPath.Left(strHeaderPath.ReverseFind('/') + 1) + "messages.bdy";
}

}  // namespace

// Returns only when the file is written or has failed. The body file is synced first, so the
// headers do not reach the disk ahead of the bodies they point at. Leftover compression headers go
// only after the new file is written.
BOOL CDMFolder::Save(LPCTSTR lpszPath)
{
    const CString strPath(lpszPath);
    WaitForSaves();
    RunWhileRepainting([&] { SyncFile(BodyPathBeside(strPath)); });
    const BOOL bSaved = WriteHeaderFile(strPath);
    if (bSaved)
        RemovePendingHeaders(strPath);
    else
        TellNotSaved(strPath);
    return bSaved;
}

// The newest bytes not yet taken by the worker: a save still waiting when a
// newer one comes writes the newer bytes. What failed is told on the
// user-interface thread.
struct CDMFolder::PendingSave {
    // Guards the fields below. It is held only to copy, move or swap them, not while a file is
    // written or a message box is up.
    std::mutex mu;
    CString strPath;
    std::string data;
    // True from the moment data is put down until a writer takes it.
    bool bWaiting = false;
    CString strFailed;
};

namespace {
// On the worker: the bytes waiting, if any, after the body file's sync.
void WritePendingSave(CDMFolder::PendingSave& pending)
{
    CString strTarget;
    std::string data;
    {
        // Path and bytes are taken in one locked step and written after the lock is released, so
        // the window can put down newer bytes during a slow write.
        std::lock_guard lock(pending.mu);
        if (!pending.bWaiting)
            return;
        strTarget = pending.strPath;
        data.swap(pending.data);
        pending.bWaiting = false;
    }
    SyncFile(BodyPathBeside(strTarget));
    if (WriteFileSafely(strTarget, data)) {
        RemovePendingHeaders(strTarget);
    } else {
        std::lock_guard lock(pending.mu);
        pending.strFailed = strTarget;
    }
}
}  // namespace

// The store is turned into bytes before this returns, so later changes do not touch the save; the
// worker only writes the file. If save A is being written when B and C come, B waits, C replaces
// B, and the end of A starts C alone.
void CDMFolder::SaveInBackground()
{
    std::string data;
    if (!StoreToBytes(data)) {
        Save();  // tells
        return;
    }
    const CString strPath = GetHeaderPath();
    if (!m_pSaver) {
        m_pSaver = std::make_unique<CBackgroundWork>();
        m_pPendingSave = std::make_shared<PendingSave>();
    }
    {
        std::unique_lock lock(m_pPendingSave->mu);
        // Bytes for another file are never overtaken.
        if (m_pPendingSave->bWaiting && m_pPendingSave->strPath != strPath) {
            // WaitForSaves locks the same mutex, so holding it here would block for good.
            lock.unlock();
            WaitForSaves();
            lock.lock();
        }
        m_pPendingSave->strPath = strPath;
        m_pPendingSave->data = std::move(data);
        m_pPendingSave->bWaiting = true;
    }
    // A save under way takes the new bytes when it is over.
    if (!m_pSaver->IsRunning())
        StartSaver();
}

void CDMFolder::StartSaver()
{
    // The worker's function holds its own share of the pending save, so the data lives as long as
    // the worker needs it.
    auto pending = m_pPendingSave;
    const BOOL bStarted = m_pSaver->Start([pending] { WritePendingSave(*pending); },
                                          [this] {
                                              TellFailedSave();
                                              if (GetSavesUnderWay())
                                                  StartSaver();
                                          });
    if (!bStarted) {
        // With no worker started, the bytes are written before this returns.
        WritePendingSave(*pending);
        TellFailedSave();
    }
}

void CDMFolder::TellFailedSave()
{
    CString strFailed;
    {
        // Copied and cleared under the lock, so a failure is told once; shown after the lock is
        // released, so an open box does not hold up a writer.
        std::lock_guard lock(m_pPendingSave->mu);
        strFailed = m_pPendingSave->strFailed;
        m_pPendingSave->strFailed.Empty();
    }
    if (!strFailed.IsEmpty())
        TellNotSaved(strFailed);
}

// Leaves no background save running or waiting, which Load, WriteHeaderFile and the destructor
// rely on before they go on. Without a saver there has been no background save yet.
void CDMFolder::WaitForSaves()
{
    if (!m_pSaver)
        return;
    // The save under way ends; what still waits is written now.
    m_pSaver->Cancel();
    bool bWaiting = false;
    {
        std::lock_guard lock(m_pPendingSave->mu);
        bWaiting = m_pPendingSave->bWaiting;
    }
    if (bWaiting)
        RunWhileRepainting([this] { WritePendingSave(*m_pPendingSave); });
    TellFailedSave();
}

// Gives 0, 1 or 2: one for the save being written and one for bytes waiting behind it.
int CDMFolder::GetSavesUnderWay() const
{
    if (!m_pSaver)
        return 0;
    std::lock_guard lock(m_pPendingSave->mu);
    return (m_pSaver->IsRunning() ? 1 : 0) + (m_pPendingSave->bWaiting ? 1 : 0);
}

// Appends the body to the shared body file and points the header at it. When the append fails, the
// header is left as it was. The new offset lasts only once the store is saved.
BOOL CDMFolder::StoreBodyFromFile(CMsgHeader& header, LPCTSTR lpszPath, LONG nHeaderLength)
{
    CMsgBody body(GetBodyPath());
    const LONG nOffset = body.AppendFromFile(lpszPath, nHeaderLength);
    if (nOffset < 0)
        return FALSE;
    header.m_nBodyOffset = nOffset;
    header.m_nBodyLength = body.GetStoredLength();
    return TRUE;
}

BOOL CDMFolder::StoreBody(CMsgHeader& header, const CString& strText)
{
    CMsgBody body(GetBodyPath());
    const LONG nOffset = body.AppendText(strText);
    if (nOffset < 0)
        return FALSE;
    header.m_nBodyOffset = nOffset;
    header.m_nBodyLength = body.GetStoredLength();
    header.m_strBodyText = strText.Left(header.m_nBodyLength);
    return TRUE;
}

// Converts the text to its stored form first and appends that as it is, so the length and the text
// kept in memory are those of the converted form.
BOOL CDMFolder::StoreText(CMsgHeader& header, const CString& strText)
{
    const CString strStored(StoredBodyOf(strText.view()));
    CMsgBody body(GetBodyPath());
    const LONG nOffset = body.AppendStored(strStored.view());
    if (nOffset < 0)
        return FALSE;
    header.m_nBodyOffset = nOffset;
    header.m_nBodyLength = strStored.GetLength();
    header.m_strBodyText = strStored;
    return TRUE;
}

// Joins the time with 16 hex digits of a random number, so that two messages of the same moment
// still get different ids. The generator is seeded once per run. The ending ".invalid" is reserved
// and belongs to no real host.
CString MakeSyntheticMessageId()
{
    static std::mt19937_64 random{std::random_device{}()};
    CString strStamp, strId;
    NowStamp(strStamp);
    strId.Format("<%s.%016llx@velnaro.invalid>", static_cast<LPCTSTR>(strStamp),
                 static_cast<unsigned long long>(random()));
    return strId;
}

// Returns -1 when the message could not be filed, 0 when a folder already holds it, and otherwise
// the header length, or 1 where that is 0, so success is not taken for a duplicate. pFiled is
// filled in only on success. The header belongs to this method until AddMessage, so each earlier
// return deletes it. Saving the store is up to the caller.
int CDMFolder::FileReceivedMessage(LPCTSTR lpszPath, CFiled* pFiled)
{
    CFiled filed;
    auto* pHeader = new CMsgHeader;
    pHeader->ParseFile(lpszPath);
    // The store's own fields are its own, however the sender wrote them.
    pHeader->RemoveInternalFields();
    // Taken before the fields below are set: they are not in the file from which the body is read.
    const LONG nHeaderLength = pHeader->m_nHeaderLength;
    CString strStamp;
    NowStamp(strStamp);
    pHeader->SetField("x-VelnaroDate", strStamp);
    TodayStamp(strStamp);
    pHeader->SetField("x-DeleteDate", strStamp);
    const LPCTSTR pszId = pHeader->GetField("Message-Id");
    // A made-up id is new, so the search for a copy further down is skipped for it.
    const bool bRealId = pszId && *pszId;
    if (!bRealId)
        pHeader->SetField("Message-Id", MakeSyntheticMessageId());
    CDMFolderEntry* pFolder = RouteMessage(*pHeader);
    if (!pFolder) {
        delete pHeader;
        return -1;
    }
    // A message the folders hold already, wherever the user put it (Deleted
    // too), is not filed again: a server that keeps its mail offers it at
    // every check.
    for (int f = 0; bRealId && f < m_folders.GetSize(); ++f) {
        CDMFolderEntry* pHolder = GetFolderAt(f);
        if (!pHolder->HasMessageId(pHeader->GetField("Message-Id")))
            continue;
        // A copy whose body the body file lost gives way to this one, in its
        // folder (a reload of the backup brings the text back); any other
        // is kept.
        const int nCut = pHolder->FindCutMessage(pHeader->GetField("Message-Id"));
        if (nCut < 0) {
            delete pHeader;
            return 0;
        }
        // Only the address outlives FreeMessage; whoever gets it may compare it but not read it.
        filed.pReplaced = pHolder->GetHeaderAt(nCut);
        FreeMessage(pHolder, nCut);
        pFolder = pHolder;
        break;
    }
    pHeader->m_bRead = 0;
    if (!StoreBodyFromFile(*pHeader, lpszPath, nHeaderLength)) {
        delete pHeader;
        return -1;
    }
    pHeader->m_nState = CMsgHeader::stateNormal;
    // The list marks messages that carry files.
    if (pHeader->GetMimeKind() != CMsgHeader::kindPlain)
        pHeader->DetectAttachments(GetBodyPath());
    pFolder->AddMessage(pHeader);
    if (pFiled) {
        filed.pMessage = pHeader;
        filed.pFolder = pFolder;
        *pFiled = filed;
    }
    return nHeaderLength > 0 ? int(nHeaderLength) : 1;
}

// Makes a new header from the message's text, so the caller keeps its own message, and notes the
// new index in m_nCurrentIndex. Null means no Outbox or a body that could not be stored; the
// folder is then unchanged.
CMsgHeader* CDMFolder::AddToOutbox(CDMFolderEntry* pOutbox, const CMsgHeader& message)
{
    if (!pOutbox)
        return nullptr;
    auto* pHeader = new CMsgHeader;
    pHeader->ParseText(message.m_strHeaderText, message.m_strBodyText.GetLength());
    CString strStamp;
    NowStamp(strStamp);
    pHeader->SetField("x-VelnaroDate", strStamp);
    TodayStamp(strStamp);
    pHeader->SetField("x-DeleteDate", strStamp);
    pHeader->m_bRead = 1;
    if (!StoreBody(*pHeader, message.m_strBodyText)) {
        delete pHeader;
        return nullptr;
    }
    pOutbox->m_nCurrentIndex = pOutbox->AddMessage(pHeader);
    return pHeader;
}

// Accepts only the states 0 and 1 and saves the whole store at once, so FALSE can also mean that
// the state was changed but not saved.
BOOL CDMFolder::SetMessageState(CMsgHeader* pHeader, int nState)
{
    if (!pHeader || (nState != 0 && nState != 1))
        return FALSE;
    pHeader->m_nState = nState;
    return Save();
}

// ---------------------------------------------------------------------------

BOOL GetBackupSwitch(const CString& strMailboxDirectory, BOOL bKeepBackup)
{
    // Says whether received mail can be backed up, and makes the file ready: an empty one gets its
    // first line. That line has no line end of its own, as the separator before the first message
    // begins with one.
    if (!bKeepBackup || strMailboxDirectory.IsEmpty())
        return FALSE;
    CFile file;
    if (!OpenDataFileInPlace(file, strMailboxDirectory + kBackupName))
        return FALSE;
    try {
        if (file.GetLength() == 0) {
            const CString strLine =
                "Backup file created at: " + CTime::GetCurrentTime().Format("%a, %d %b %Y %H:%M:%S (%Z)");
            file.Write(static_cast<LPCTSTR>(strLine), UINT(strLine.GetLength()));
        }
        file.Close();
    } catch (const CException&) {
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

CString BackupPathIn(const CString& strMailboxDirectory) { return strMailboxDirectory + kBackupName; }

namespace {
// The backup's length once a copy cut short at its end (the program stopped
// while appending it) is taken out: every copy appended ends with its
// terminating line, so only a backup that does not needs to be read.
DWORD WholeBackupLength(CFile& file, const CString& strMailboxDirectory)
{
    // Looks at the last five bytes first, CR LF dot CR LF, which spares reading a large backup.
    // Otherwise the scanner finds where the last whole message ends. A backup that has only its
    // first line also goes this way and keeps its full length.
    const DWORD nSize = file.SeekToEnd();
    static constexpr std::string_view kEnd = "\r\n.\r\n";
    char tail[5] = {};
    if (nSize >= kEnd.size()) {
        file.Seek(LONG(nSize - kEnd.size()), CFile::begin);
        if (file.Read(tail, UINT(kEnd.size())) == kEnd.size() && std::string_view(tail, kEnd.size()) == kEnd)
            return nSize;
    }
    CBackupScanner scanner;
    if (!scanner.Open(strMailboxDirectory))
        return nSize;
    scanner.ReadAll();
    return DWORD(std::min<int64_t>(scanner.GetWholeEnd(), nSize));
}
}  // namespace

BOOL AppendToBackup(const CString& strMailboxDirectory, LPCTSTR lpszReceivedPath)
{
    CFile in;
    if (!lpszReceivedPath || !in.Open(lpszReceivedPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    CFile out;
    // Received mail is never appended to what a link points at.
    if (!OpenDataFileInPlace(out, BackupPathIn(strMailboxDirectory), CFile::modeReadWrite)) {
        in.Abort();
        return FALSE;
    }
    DWORD nBefore = 0;
    try {
        nBefore = WholeBackupLength(out, strMailboxDirectory);
        // A copy cut short by an earlier stop is taken out here, so the new separator follows a
        // whole message.
        if (nBefore < out.GetLength())
            out.SetLength(nBefore);
        out.Seek(LONG(nBefore), CFile::begin);
        out.Write(kBackupSeparator, UINT(sizeof kBackupSeparator - 1));
        std::string block(kBlockSize, '\0');
        for (UINT n; (n = in.Read(block.data(), kBlockSize)) > 0;)
            out.Write(block.data(), n);
        out.Close();
        in.Close();
    } catch (const CException&) {
        // A copy in part would swallow the next one: the backup goes back to
        // what it was.
        try {
            out.SetLength(nBefore);
        } catch (const CException&) {
        }
        out.Abort();
        in.Abort();
        return FALSE;
    }
    return TRUE;
}

// Reads the whole backup. A last message that was cut short is counted too, and no backup gives 0.
LONG CountBackupMessages(const CString& strMailboxDirectory, const std::function<void(LONG)>& progress)
{
    CBackupScanner scanner;
    if (!scanner.Open(strMailboxDirectory))
        return 0;
    scanner.ReadAll(progress);
    return scanner.GetCount();
}

CBackupScanner::~CBackupScanner()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

BOOL CBackupScanner::Open(const CString& strMailboxDirectory)
{
    CFile probe;
    // Only a regular file is a backup (the open would wait on a FIFO).
    if (!probe.Open(strMailboxDirectory + kBackupName, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    probe.Abort();
    m_pFile = std::fopen(ResolvePathCase(strMailboxDirectory + kBackupName).c_str(), "rbe");
    return m_pFile != nullptr;
}

// nAt is the first byte after the separator line. The end stays -1 until ReadBlock knows it.
void CBackupScanner::BeginMessage(int64_t nAt, const std::function<void(LONG)>& progress)
{
    m_messages.emplace_back(nAt, -1);
    m_scan = Scan::message;
    m_nDot = 0;
    if (progress)
        progress(LONG(m_messages.size()));
}

// A line with a single dot ends the message, as in POP3. At a line's start, dot CR LF goes from 0
// to 2 to 3 and then to the end, with m_nEnded one past the LF. A doubled dot goes from 2 to 1 and
// is plain text.
void CBackupScanner::TakeMessageByte(char c, int64_t nAt)
{
    // As the receive read it: 0 at a line's start, 1 inside a line, 2 after
    // a "." that began a line, 3 after "." CR there.
    switch (m_nDot) {
    case 0: m_nDot = c == '.' ? 2 : c == '\n' ? 0 : 1; return;
    case 1: m_nDot = c == '\n' ? 0 : 1; return;
    case 2:
        if (c == '\n')
            break;
        m_nDot = c == '\r' ? 3 : 1;
        return;
    default:
        if (c == '\n')
            break;
        m_nDot = 1;
        return;
    }
    m_nDot = 0;
    m_nEnded = nAt + 1;
    m_scan = Scan::afterMessage;
    m_nMatched = 0;
}

// Runs one block through a state machine whose state lives in members, so a separator or a final
// dot line split between two blocks is still recognised. Returns FALSE at the end of the file,
// after setting the end of the last message.
BOOL CBackupScanner::ReadBlock(const std::function<void(LONG)>& progress)
{
    static constexpr std::string_view kMark = ">>>>N";
    static constexpr std::string_view kSeparator(kBackupSeparator, sizeof kBackupSeparator - 1);
    if (!m_pFile)
        return FALSE;
    std::string block(kBlockSize, '\0');
    const size_t n = std::fread(block.data(), 1, kBlockSize, m_pFile);
    if (n == 0) {
        // The last message ends with its terminating line, or, cut short,
        // with the file.
        if (!m_messages.empty() && m_messages.back().second < 0)
            m_messages.back().second = m_scan == Scan::afterMessage ? m_nEnded : m_nRead;
        return FALSE;
    }
    const char* const p = block.data();
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        const int64_t nAt = m_nRead + int64_t(i);
        switch (m_scan) {
        case Scan::beforeFirst:
            // The first separator follows the line that made the file.
            if (c == '>')
                m_nMatched = std::min(m_nMatched + 1, int(kMark.size()) - 1);
            else if (c == kMark.back() && m_nMatched == int(kMark.size()) - 1)
                m_scan = Scan::separatorLine;
            else
                m_nMatched = 0;
            // Remembers where a run of ">" began, for GetWholeEnd; a byte that breaks the run
            // forgets it. The count stops at 4, so a longer run before the "N" still matches.
            if (m_nMatched == 1 && m_nFirstMark < 0)
                m_nFirstMark = nAt;
            else if (m_nMatched == 0)
                m_nFirstMark = -1;
            break;
        case Scan::separatorLine:
            if (c == '\n')
                BeginMessage(nAt + 1, progress);
            break;
        case Scan::message: {
            // Inside a line only its end matters.
            if (m_nDot == 1) {
                // Jumps straight to the line's end. This moves i, so c and nAt no longer fit and
                // the call below works from i again. Without an LF the block is done and m_nDot
                // stays 1 for the next.
                const void* pLf = std::memchr(p + i, '\n', n - i);
                if (!pLf) {
                    i = n;
                    break;
                }
                i = size_t(static_cast<const char*>(pLf) - p);
            }
            TakeMessageByte(p[i], m_nRead + int64_t(i));
            break;
        }
        case Scan::afterMessage:
            // The end is believed only when a full separator follows. The message then ends after
            // its dot line, and the next begins after the separator.
            if (c == kSeparator[size_t(m_nMatched)]) {
                if (++m_nMatched == int(kSeparator.size())) {
                    m_messages.back().second = m_nEnded;
                    BeginMessage(nAt + 1, progress);
                }
                break;
            }
            // No separator: what looked like the end was a line of the
            // message (a server that did not double its dot).
            m_scan = Scan::message;
            m_nDot = 0;
            // The bytes matched so far are run through again as text. None of them is a dot, so
            // they cannot end the message, and the position passed for them goes unused.
            for (int k = 0; k < m_nMatched; ++k)
                TakeMessageByte(kSeparator[size_t(k)], nAt);
            if (m_scan == Scan::message)
                TakeMessageByte(c, nAt);
            break;
        }
    }
    m_nRead += int64_t(n);
    return TRUE;
}

void CBackupScanner::ReadAll(const std::function<void(LONG)>& progress)
{
    while (ReadBlock(progress)) {
    }
}

// Meant for after ReadAll: the length at which the backup holds only whole messages. A last
// message cut short is dropped from the start of its separator, so one that begins at 500 gives
// 477, the separator being 23 bytes. With no message yet, the 2 taken off are the separator's CR
// LF.
int64_t CBackupScanner::GetWholeEnd() const
{
    // No message yet: the line that made the file, before a separator that
    // may have been begun.
    if (m_messages.empty())
        return m_nFirstMark >= 2 ? m_nFirstMark - 2 : m_nRead;
    if (m_scan == Scan::afterMessage)
        return m_nEnded;
    // The last was cut short: it goes with its separator; before it the
    // message that ended whole, or the line that made the file.
    const int64_t nSeparator = m_messages.back().first - int64_t(sizeof kBackupSeparator - 1);
    return std::max<int64_t>(nSeparator, 0);
}

// Meant for after ReadAll, as it moves the position ReadBlock reads from. A number past the last
// message gives an empty text. A message without a known end runs to the last byte read, and a
// leading "+OK" line, the POP3 server's reply, is taken off.
std::string CBackupScanner::GetMessage(size_t n)
{
    if (!m_pFile || n >= m_messages.size())
        return {};
    const auto [nStart, nKnownEnd] = m_messages[n];
    const int64_t nEnd = nKnownEnd >= 0 ? nKnownEnd : m_nRead;
    std::string text(size_t(std::max<int64_t>(nEnd - nStart, 0)), '\0');
    ::fseeko(m_pFile, off_t(nStart), SEEK_SET);
    text.resize(std::fread(text.data(), 1, text.size(), m_pFile));
    if (text.rfind("+OK", 0) == 0) {
        const size_t nEol = text.find('\n');
        text.erase(0, nEol == std::string::npos ? text.size() : nEol + 1);
    }
    return text;
}
