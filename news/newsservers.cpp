/*
 * Keeps the newsgroup lists of the news servers in one data file and fills them from the servers'
 * replies. A database owns server records, and each record owns its groups along with an index
 * from group name to position. GetNewsServersDatabase loads the single shared database at first
 * use, and ReleaseNewsServersDatabase saves and drops it. StoreGroupList turns a list reply into
 * groups of the server's record, saves what changed and goes on to ChooseNewsgroup, which lets the
 * user pick from the stored list. Modified flags on the database, the records and the groups
 * decide whether Save writes at all.
 */
#include "news/newsservers.h"

#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"
#include "scene/scenedata.h"

#include <cstdlib>
#include <cstring>
#include <memory>

IMPLEMENT_SERIAL(CNewsServerInfo, CBaseData, 1)
IMPLEMENT_SERIAL(CNewsServersDatabase, CBaseData, 1)

namespace {

const char kServersFile[] = "newssrvr.dat";

// Records of one class in the object-array form; an empty place is skipped.
void ReadRecords(CArchive& ar, CObArray& array, const CRuntimeClass* pClass)
{
    // The array takes over the objects read. Null entries are left out because the loops over
    // servers and groups use each entry without a null check.
    ReadOwnedList(
        ar, pClass,
        [&array](CObject* pObject) {
            if (pObject)
                array.Add(pObject);
        },
        TRUE);
}

void WriteRecords(CArchive& ar, const CObArray& array)
{
    // The count goes first, then the records in array order.
    ar.WriteCount(DWORD(array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i)
        ar.WriteObject(array.GetAt(i));
}

std::unique_ptr<CNewsServersDatabase>& TheDatabase()
{
    // Handed out by reference, so that the release can empty it and a later request can fill it
    // again.
    static std::unique_ptr<CNewsServersDatabase> s_pDatabase;
    return s_pDatabase;
}

}  // namespace

CString StringText(UINT nID)
{
    CString str;
    LookupString(nID, str);
    return str;
}

// CNewsServerInfo

CNewsServerInfo::CNewsServerInfo(const char* pszServer, int bStampNow)
{
    if (pszServer)
        m_strServer = pszServer;
    // Only the value 1 stamps the record with the current time and marks it as changed; any other
    // value leaves both alone.
    if (bStampNow == 1) {
        m_lastCheck = CTime::GetCurrentTime();
        m_bModified = 1;
    }
}

// A deep copy: every group is duplicated, so both records can delete their own. The index is built
// anew from the copy's positions, which would differ from the other's if an entry were skipped.
// The modified flag is not taken over but raised when a group is copied.
CNewsServerInfo::CNewsServerInfo(const CNewsServerInfo& other)
    : CBaseData(), m_lastCheck(other.m_lastCheck), m_strServer(other.m_strServer)
{
    for (int i = 0; i < other.m_groups.GetSize(); ++i) {
        if (auto* pGroup = dynamic_cast<CNNTPNewsSource*>(other.m_groups.GetAt(i))) {
            m_groups.Add(new CNNTPNewsSource(*pGroup));
            IndexGroup(m_groups.GetSize() - 1);
            m_bModified = 1;
        }
    }
}

CNewsServerInfo::~CNewsServerInfo()
{
    for (int i = 0; i < m_groups.GetSize(); ++i)
        delete m_groups.GetAt(i);
    m_groups.RemoveAll();
}

// The first group of a name keeps its place: if positions 3 and 8 hold the same name, emplace
// leaves 3. Positions stay right only as long as groups are added at the end, so code that removes
// or reorders groups must rebuild the index.
void CNewsServerInfo::IndexGroup(int nIndex)
{
    if (const CNNTPNewsSource* pGroup = GetGroup(nIndex))
        m_groupIndex.emplace(std::string(pGroup->m_strGroup), nIndex);
}

int CNewsServerInfo::FindGroup(const char* pszGroup) const
{
    if (!pszGroup)
        return -1;
    const auto it = m_groupIndex.find(pszGroup);
    return it == m_groupIndex.end() ? -1 : it->second;
}

// Returns the group's position, new or already held, or -1 when there is no line or it yields no
// group name. The group is built first because its name comes out of the line; a duplicate is then
// freed by the unique_ptr and does not mark the record as changed.
int CNewsServerInfo::AddGroup(const char* pszName, const char* pszServer, const char* pszListLine)
{
    if (!pszListLine)
        return -1;
    auto pGroup = std::make_unique<CNNTPNewsSource>(pszName, pszServer, pszListLine, 0);
    if (pGroup->m_strGroup.IsEmpty())
        return -1;
    // NEWGROUPS can name a group the list already has.
    const int nHeld = FindGroup(pGroup->m_strGroup);
    if (nHeld >= 0)
        return nHeld;
    const int nIndex = m_groups.Add(pGroup.release());
    IndexGroup(nIndex);
    m_bModified = 1;
    return nIndex;
}

CNNTPNewsSource* CNewsServerInfo::GetGroup(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_groups.GetSize())
        return nullptr;
    // The cast is unchecked and relies on the array holding nothing but CNNTPNewsSource objects,
    // so anything added to m_groups must be one.
    return static_cast<CNNTPNewsSource*>(m_groups.GetAt(nIndex));
}

void CNewsServerInfo::StampCheck(CTime when)
{
    m_lastCheck = when;
    m_bModified = 1;
}

BOOL CNewsServerInfo::IsModified() const
{
    if (m_bModified)
        return TRUE;
    // Callers can change a group directly through GetGroup, so the groups' own flags count too.
    for (int i = 0; i < m_groups.GetSize(); ++i)
        if (GetGroup(i)->m_bModified)
            return TRUE;
    return FALSE;
}

void CNewsServerInfo::ClearModified()
{
    m_bModified = 0;
    for (int i = 0; i < m_groups.GetSize(); ++i)
        GetGroup(i)->m_bModified = 0;
}

void CNewsServerInfo::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strServer << m_lastCheck;
        WriteRecords(ar, m_groups);
    } else if (m_nVersion != 0) {
        // The fields must be read in the order in which they are stored. With version 0 nothing
        // past the base part is read.
        ar >> m_strServer >> m_lastCheck;
        ReadRecords(ar, m_groups, RUNTIME_CLASS(CNNTPNewsSource));
        // The index is not in the file, so it is rebuilt once the groups are in.
        m_groupIndex.clear();
        for (int i = 0; i < m_groups.GetSize(); ++i)
            IndexGroup(i);
    }
    ClearModified();
}

// CNewsServersDatabase

CNewsServersDatabase::CNewsServersDatabase() = default;

CNewsServersDatabase::~CNewsServersDatabase()
{
    for (int i = 0; i < m_servers.GetSize(); ++i)
        delete m_servers.GetAt(i);
    m_servers.RemoveAll();
}

// A path set in m_strPath takes precedence over the default one. An empty result means there is
// nowhere to keep the file: Load then leaves the list empty and Save returns FALSE.
CString CNewsServersDatabase::GetFilePath() const
{
    if (!m_strPath.IsEmpty())
        return m_strPath;
    const CString strBase = GetSceneBaseDir();
    return strBase.IsEmpty() ? CString() : strBase + kServersFile;
}

void CNewsServersDatabase::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring())
        WriteRecords(ar, m_servers);
    else if (m_nVersion != 0)
        ReadRecords(ar, m_servers, RUNTIME_CLASS(CNewsServerInfo));
}

void CNewsServersDatabase::Load()
{
    CWaitCursor wait;
    // Deletes the records held so far, so pointers got from GetServer or FindServerInfo are no
    // good after a load.
    RemoveAll();
    const CString strPath = GetFilePath();
    if (strPath.IsEmpty())
        return;
    switch (ReadArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); })) {
    // Needed even after a good read, as emptying a filled list has raised the modified flag.
    case DataFileRead::loaded: ClearModified(); break;
    case DataFileRead::missing:
    case DataFileRead::unreadable: break;
    case DataFileRead::damaged:
        // The file is kept for the user; the lists are asked for again.
        RemoveAll();
        // Raised by hand because RemoveAll leaves the flag alone when the list is already empty.
        // With it the next Save writes a new file even if nothing else changes.
        m_bModified = 1;
        break;
    }
}

BOOL CNewsServersDatabase::Save()
{
    CWaitCursor wait;
    // With nothing changed there is nothing to write, which counts as success.
    if (!IsModified())
        return TRUE;
    const CString strPath = GetFilePath();
    if (strPath.IsEmpty())
        return FALSE;
    if (!WriteArchiveFile(
            strPath, [this](CArchive& ar) { Serialize(ar); }, 0)) {
        AfxMessageBox(StringText(AFX_IDP_FAILED_TO_SAVE_DOC), MB_ICONEXCLAMATION);
        return FALSE;
    }
    ClearModified();
    return TRUE;
}

void CNewsServersDatabase::ClearModified()
{
    m_bModified = 0;
    for (int i = 0; i < m_servers.GetSize(); ++i)
        GetServer(i)->ClearModified();
}

void CNewsServersDatabase::RemoveAll()
{
    CWaitCursor wait;
    // Emptying an empty list is no change, so a new database that finds no file stays unmodified.
    if (m_servers.GetSize() == 0)
        return;
    for (int i = 0; i < m_servers.GetSize(); ++i)
        delete m_servers.GetAt(i);
    m_servers.RemoveAll();
    m_bModified = 1;
}

int CNewsServersDatabase::FindServer(const char* pszServer) const
{
    if (!pszServer)
        return -1;
    for (int i = 0; i < m_servers.GetSize(); ++i)
        if (GetServer(i)->HasName(pszServer))
            return i;
    return -1;
}

CNewsServerInfo* CNewsServersDatabase::GetServer(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_servers.GetSize())
        return nullptr;
    return static_cast<CNewsServerInfo*>(m_servers.GetAt(nIndex));
}

// Stores a copy, and the caller keeps the record it passed. Later changes must go to the stored
// one, reached with GetServer and the index returned. An object of another class gives -1.
int CNewsServersDatabase::AddServer(const CObject* pRecord)
{
    const auto* pInfo = dynamic_cast<const CNewsServerInfo*>(pRecord);
    if (!pInfo)
        return -1;
    m_bModified = 1;
    return m_servers.Add(new CNewsServerInfo(*pInfo));
}

BOOL CNewsServersDatabase::IsModified() const
{
    if (m_bModified)
        return TRUE;
    for (int i = 0; i < m_servers.GetSize(); ++i)
        if (GetServer(i)->IsModified())
            return TRUE;
    return FALSE;
}

// The pointer is good until ReleaseNewsServersDatabase; a call after that makes a new database and
// loads the file again.
CNewsServersDatabase* GetNewsServersDatabase()
{
    std::unique_ptr<CNewsServersDatabase>& pDatabase = TheDatabase();
    if (!pDatabase) {
        pDatabase = std::make_unique<CNewsServersDatabase>();
        pDatabase->Load();
    }
    return pDatabase.get();
}

void ReleaseNewsServersDatabase()
{
    std::unique_ptr<CNewsServersDatabase>& pDatabase = TheDatabase();
    // Without this test a database never asked for would be a null pointer here.
    if (pDatabase)
        pDatabase->Save();
    pDatabase.reset();
}

// The group-list routines

void StoreGroupList(IGroupListWindow& window, int nExpectedCode, const char* pszReply)
{
    window.ShowProgress(TRUE);
    // Compares the first three characters as a number, so "215 list follows" gives 215. strnlen
    // keeps a shorter reply from being read past its end.
    if (!pszReply || std::atoi(CString(pszReply, int(strnlen(pszReply, 3)))) != nExpectedCode)
        return;
    window.SetStatusText(StringText(IDS_NEWS_PROCESSING_GROUPS));
    window.SetProgressRange(window.GetListLineCount() & 0xFFFF);

    // Past the status line and the line ends and blanks after it.
    const char* p = pszReply;
    while (*p && *p != '\r' && *p != '\n')
        ++p;
    while (*p == '\r' || *p == '\n' || *p == ' ')
        ++p;
    if (!*p)
        return;

    CNewsServersDatabase* pDatabase = GetNewsServersDatabase();
    const CString strServer = window.GetServerName();
    CNewsServerInfo* pRecord = pDatabase->FindServerInfo(strServer);
    if (!pRecord) {
        // The temporary record is freed at the end of the statement, since AddServer has copied
        // it; the pointer used below is therefore fetched by index.
        const int nIndex = pDatabase->AddServer(std::make_unique<CNewsServerInfo>(strServer, 1).get());
        pDatabase->Save();
        pRecord = pDatabase->GetServer(nIndex);
    }

    // Lines are taken whole, however long.
    while (*p && std::strcmp(p, ".\r\n") != 0) {
        // Takes one line up to its line end. From "alt.test 20 1 y", "misc.test 5 2 y" and a
        // closing "." line, the first two go to AddGroup, and the loop stops when only the dot and
        // its line end are left.
        const char* pEnd = p + std::strcspn(p, "\r\n");
        const CString strLine(p, int(pEnd - p));
        // Catches a closing dot that the loop's own test misses, for instance one with no line end
        // after it.
        if (strLine != ".")
            pRecord->AddGroup(window.GetNewGroupName(), strServer, strLine);
        p = pEnd;
        while (*p == '\r' || *p == '\n' || *p == ' ')
            ++p;
        window.StepProgress();
    }
    window.ShowProgress(FALSE);

    // AddGroup marks the record only for a group it did not hold, so a reply that brings nothing
    // new does not by itself cause a save. StampCheck raises the flag as well, and the new time
    // goes out with the same save.
    if (pDatabase->IsModified()) {
        // The list holds every group made before the request went out.
        pRecord->StampCheck(window.GetRequestTime());
        window.SetProgressPos(0);
        window.SetStatusText(StringText(IDS_NEWS_PROCESSED_GROUPS));
        window.SetStatusText(StringText(IDS_NEWS_SAVING_GROUPS));
        if (pDatabase->Save())
            window.SetStatusText(StringText(IDS_NEWS_SAVED_GROUPS));
    }
    ChooseNewsgroup(window);
}

void ChooseNewsgroup(IGroupListWindow& window)
{
    // Brings the window's fields up to date before the server name is read from it;
    // UpdateData(FALSE) below does the reverse and shows the choice.
    window.UpdateData(TRUE);
    const CNewsServerInfo* pRecord = GetNewsServersDatabase()->FindServerInfo(window.GetServerName());
    if (!pRecord) {
        // AfterChoose is called on every way out, with or without a record and whether or not a
        // group was chosen.
        window.AfterChoose();
        return;
    }
    window.SetStatusText(StringText(IDS_NEWS_FILLING_GROUPS));
    CStringArray groups;
    for (int i = 0; i < pRecord->GetGroupCount(); ++i) {
        const char* pszGroup = pRecord->GetGroup(i)->GetGroup();
        groups.Add(pszGroup ? pszGroup : "");
    }
    window.SetStatusText(StringText(IDS_NEWS_FILLED_GROUPS));
    // The group now in the window goes into the dialog as its starting text and is replaced there
    // only if the user confirms with OK.
    CString strChosen = window.GetNewsgroupText();
    if (window.RunNewsgroupsDialog(groups, strChosen) == IDOK) {
        window.SetChosenNewsgroup(strChosen);
        window.UpdateData(FALSE);
    }
    window.AfterChoose();
}
