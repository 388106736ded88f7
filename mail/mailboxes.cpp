/*
 * Keeps the list that ties each mail address to a directory under the mail root, with a count of
 * its uses, and saves it as one archive file. SetDirectories has to come before Load, because the
 * paths are built from the two directories it stores. A request for an address's directory goes
 * through the list, and an unknown address is given an unlisted directory that already holds its
 * mail or else a new numbered one. The same object lends out one counted folder store. The free
 * functions read settings from udf.ini and make and clear the scratch files of the mail code.
 */
#include "mail/mailboxes.h"
#include "resources/strings.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/msgheader.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/profile.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CMailboxInfo, CObject, 1)
IMPLEMENT_SERIAL(CMailboxData, CBaseData, 1)

namespace {

// Looked for in the mail root first and then in the base directory, but written to the mail root.
constexpr char kListFileName[] = "maildirs.dat";

// The files the mail code keeps in a mailbox directory: the only ones that
// deleting a mailbox may remove.
constexpr const char* kStoreFiles[] = {"messages.hdr", "messages.bdy", "messages.rte", "messages.tmp", "savemail.$$$"};

// An empty path stays empty: callers test for that as "no directory", and a slash added to it
// would name the root of the file system.
CString WithSlash(const CString& s)
{
    if (s.IsEmpty() || s[s.GetLength() - 1] == '/')
        return s;
    return s + "/";
}

// Takes off every trailing slash but keeps a lone one: "/a//" becomes "/a" and "/" stays "/".
CString WithoutSlash(const CString& s)
{
    CString r(s);
    while (r.GetLength() > 1 && r[r.GetLength() - 1] == '/')
        r = r.Left(r.GetLength() - 1);
    return r;
}

void ErrorBox(const CString& strText)
{
    MessageBeep(MB_ICONHAND);
    AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
}

CString LoadText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}

// Makes a directory; FALSE with errno kept when that fails for a reason other
// than its being there.
bool MakeOrFindDirectory(const CString& strPath)
{
    const CString strDir = WithoutSlash(strPath);
    if (MakeDirectory(strDir))
        return true;
    // IsDirectory may set errno itself, so the value from the failed creation is put back for the
    // callers, who choose the disk-full text by it.
    const int nError = errno;
    if (IsDirectory(strDir))
        return true;
    errno = nError;
    return false;
}

CString UserDirectory() { return WithSlash(UserServices().GetCurrentUserDirectory()); }

// Falls back to the default directory while the application or its directory manager does not
// exist yet.
CString BaseDirectory()
{
    if (g_pApp && g_pApp->GetDirManager())
        return WithSlash(g_pApp->GetDirManager()->GetBaseDirectory());
    return WithSlash(CDirManager::DefaultBaseDirectory());
}

// How surely a mailbox directory holds the mail of an address: its messages
// from, to or for the address, and its top folder named after the user who
// is logged in (it is named so when the store is first made). 0 for a
// directory without a store that reads.
int ScoreMailbox(const CString& strDirectory, const CString& strAddress)
{
    // Another mailbox's store is only looked at: one that does not read is
    // left where it is.
    CDMFolder store;
    if (ReadArchiveFile(
            strDirectory + "messages.hdr", [&](CArchive& ar) { store.Serialize(ar); }, readCallerKeepsDamaged) !=
        DataFileRead::loaded)
        return 0;
    CString strLower(strAddress);
    strLower.MakeLower();
    // One point for the user's top folder and one for each message that names the address. A store
    // with that folder and three messages, two of them naming the address, scores 3.
    int nScore = 0;
    const CString strUser = UserServices().GetCurrentUserName();
    for (int f = 0; f < store.GetFolderCount(); ++f) {
        const CDMFolderEntry* pFolder = store.GetFolderAt(f);
        if (pFolder->m_nFolderId == CDMFolder::idRoot && !strUser.IsEmpty() && pFolder->m_strName == strUser)
            ++nScore;
        for (const CMsgHeader* pHeader : pFolder->GetMessages()) {
            for (const char* pszField : {"From", "To", "Cc", "Sender", "Reply-To"}) {
                CString strValue(pHeader->GetField(pszField));
                strValue.MakeLower();
                // The address may stand anywhere in the field, so a display name or other
                // recipients around it do not matter. The break keeps a message with the address
                // in several fields at one point.
                if (strValue.Find(strLower) >= 0) {
                    ++nScore;
                    break;
                }
            }
        }
    }
    return nScore;
}

// Empty when the directory is not known; the readers below then use their defaults.
CString UdfPath(BOOL bUserFile)
{
    const CString strDir = bUserFile ? UserDirectory() : BaseDirectory();
    return strDir.IsEmpty() ? CString() : strDir + "udf.ini";
}

}  // namespace

// ---------------------------------------------------------------------------

CMailboxInfo::CMailboxInfo(LPCTSTR lpszName) : m_strName(lpszName) {}

// Copies the directory and the use count as well; AddMailbox puts its own directory in afterwards.
void CMailboxInfo::Assign(const CMailboxInfo& other)
{
    m_strName = other.m_strName;
    m_strDirectory = other.m_strDirectory;
    m_nUseCount = other.m_nUseCount;
}

// The three fields are read in the order they are written; a change to one side needs the same
// change on the other, and files already saved have this order.
void CMailboxInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << m_strDirectory << m_nUseCount;
        return;
    }
    ar >> m_strName >> m_strDirectory >> m_nUseCount;
    // An absolute directory written by an older version becomes relative:
    // what follows "MAIL" and its separator.
    const int nMail = m_strDirectory.Find("MAIL");
    // The 5 covers the four letters and one separator: in "/home/MAIL/M3" the word is found at 6,
    // and the text from 11 on is "M3". A directory without the word is kept as read.
    if (nMail >= 0)
        m_strDirectory = m_strDirectory.Mid(nMail + 5);
}

// Accepts a single plain name, so that the mail root with the name added is a path exactly one
// level below it. Separators of either kind, drive colons, control characters and the two dot
// names are refused.
BOOL IsAcceptableMailboxDirectory(const CString& strDirectory)
{
    if (strDirectory.IsEmpty() || strDirectory == "." || strDirectory == "..")
        return FALSE;
    for (int i = 0; i < strDirectory.GetLength(); ++i) {
        // Without the cast, a byte above 127 could be negative where char is signed and would be
        // refused as a control character.
        const unsigned char ch = (unsigned char)strDirectory[i];
        if (ch < 32 || ch == '/' || ch == '\\' || ch == ':' || ch == 127)
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------

CMailboxData::CMailboxData() = default;

// Deletes the folder store even if some user has not released it, so nobody may hold it at this
// point.
CMailboxData::~CMailboxData()
{
    DeleteAll();
    delete m_pFolders;
}

// The array holds bare pointers and does not delete what they point to, so the objects go first.
void CMailboxData::DeleteAll()
{
    for (int i = 0; i < m_mailboxes.GetSize(); ++i)
        delete m_mailboxes.GetAt(i);
    m_mailboxes.RemoveAll();
}

// Both are stored with a closing slash so that names can be added directly. An empty mail root
// stays empty, which is how Save and others tell that none is set.
void CMailboxData::SetDirectories(const CString& strMailRoot, const CString& strBaseDirectory)
{
    m_strMailRoot = WithSlash(strMailRoot);
    m_strBaseDirectory = WithSlash(strBaseDirectory);
}

// Null for an index outside the list. The object stays the list's own and is gone after DeleteAll
// or DeleteMailbox.
CMailboxInfo* CMailboxData::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_mailboxes.GetSize())
        return nullptr;
    return static_cast<CMailboxInfo*>(m_mailboxes.GetAt(nIndex));
}

// Case does not count in an address here, and the first match wins; -1 when there is none.
int CMailboxData::FindMailbox(const CString& strName) const
{
    for (int i = 0; i < m_mailboxes.GetSize(); ++i)
        if (GetAt(i)->m_strName.CompareNoCase(strName) == 0)
            return i;
    return -1;
}

void CMailboxData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        m_mailboxes.Serialize(ar);
        return;
    }
    if (m_nVersion == 0)
        return;
    // The entries are read into a list of their own, and the present ones are replaced once the
    // whole read has succeeded. If it throws, those read so far are deleted and the exception goes
    // on to the caller.
    CObArray loaded;
    try {
        ReadOwnedList(ar, RUNTIME_CLASS(CMailboxInfo), [&loaded](CObject* pObject) { loaded.Add(pObject); });
    } catch (...) {
        for (int i = 0; i < loaded.GetSize(); ++i)
            delete loaded.GetAt(i);
        throw;
    }
    DeleteAll();
    for (int i = 0; i < loaded.GetSize(); ++i) {
        auto* pInfo = static_cast<CMailboxInfo*>(loaded.GetAt(i));
        // A directory that could reach outside the mail root is refused.
        if (!IsAcceptableMailboxDirectory(pInfo->m_strDirectory)) {
            delete loaded.GetAt(i);
            continue;
        }
        m_mailboxes.Add(pInfo);
    }
}

// Reads one list file, checking its leading number before the entries. bLoaded says more than the
// result does: a file that reads well but lists no mailbox leaves it FALSE, and Load then treats
// the list as missing.
DataFileRead CMailboxData::ReadFrom(const CString& strPath, BOOL& bLoaded)
{
    // A damaged file is kept before the defaults are written over it.
    const DataFileRead result = ReadArchiveFile(strPath, [&](CArchive& ar) {
        LONG nMagic = 0;
        ar >> nMagic;
        if (nMagic != kMagic)
            AfxThrowArchiveException(CArchiveException::badClass, strPath);
        Serialize(ar);
    });
    // A damaged file must not leave part of a list behind, so what may have been in memory is
    // dropped.
    if (result == DataFileRead::damaged)
        DeleteAll();
    bLoaded = result == DataFileRead::loaded && m_mailboxes.GetSize() > 0;
    return result;
}

BOOL CMailboxData::Load()
{
    // A damaged file counts as opened, so the copy in the base directory is not taken in its
    // place.
    const auto opened = [](DataFileRead result) {
        return result == DataFileRead::loaded || result == DataFileRead::damaged;
    };
    // The list read replaces whatever an earlier start in this process left.
    DeleteAll();
    BOOL bLoaded = FALSE;
    const DataFileRead result = ReadFrom(m_strMailRoot + kListFileName, bLoaded);
    if (!opened(result) && !m_strBaseDirectory.IsEmpty()) {
        // The user is told when the mail root's file was there but unreadable and the second place
        // did not help either. A file that is simply missing, as on a first start, gives no
        // message.
        if (!opened(ReadFrom(m_strBaseDirectory + kListFileName, bLoaded)) && result == DataFileRead::unreadable)
            AfxMessageBox("Unable to open the users data file for loading.", MB_OK);
    }
    // Reached with no entries: the mail root is made if need be and an empty list is written
    // there.
    if (!bLoaded) {
        SetDefaults();
        Save();
    }
    return bLoaded;
}

// Writes the whole list to the mail root and reports failure to the user itself. Every change of
// an entry or a count in this class is followed by a call to it.
BOOL CMailboxData::Save()
{
    if (m_strMailRoot.IsEmpty())
        return FALSE;
    CSafeFile file;
    CFileException error;
    const CString strPath = m_strMailRoot + kListFileName;
    if (!file.OpenReplace(strPath, 0, &error)) {
        AfxMessageBox("Unable to open the users data file for saving.", MB_OK);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, 4096);
        try {
            ar << kMagic;
            Serialize(ar);
            ar.Close();
        } catch (...) {
            // Lets the archive go without flushing its buffer; otherwise its destructor could try
            // to write again while the exception is passing.
            ar.Abort();
            throw;
        }
        // Reached after the archive has closed without throwing, so an incomplete list is never
        // committed.
        file.Commit();
    } catch (const CException&) {
        file.Abort();
        AfxMessageBox("Unable to open the users data file for saving.", MB_OK);
        return FALSE;
    }
    return TRUE;
}

// There are no default mailboxes: an empty list just gets its directory, and entries come as
// addresses are asked for.
BOOL CMailboxData::SetDefaults()
{
    if (m_mailboxes.GetSize() == 0)
        EnsureMailDirectory();
    return TRUE;
}

BOOL CMailboxData::EnsureMailDirectory()
{
    if (m_strMailRoot.IsEmpty())
        return FALSE;
    if (IsDirectory(m_strMailRoot))
        return TRUE;
    if (MakeOrFindDirectory(m_strMailRoot))
        return TRUE;
    ErrorBox((errno == ENOSPC || errno == EDQUOT) ? LoadText(IDS_DISK_FULL) : CString());
    return FALSE;
}

// Gives the lowest free number: with directories M1, M2 and M4 the result is "M3". It makes no
// directory; AddMailbox does that. strOut stays empty if the mail root cannot be made.
BOOL CMailboxData::NewMailboxDirectoryName(CString& strOut)
{
    strOut.Empty();
    if (!EnsureMailDirectory())
        return FALSE;
    std::set<long> used;
    std::vector<DirectoryEntry> entries;
    ListDirectory(m_strMailRoot, entries, fsExactName);
    for (const DirectoryEntry& e : entries) {
        const char* pszName = e.strName;
        if (pszName[0] != 'M' && pszName[0] != 'm')
            continue;
        char* pEnd = nullptr;
        const long n = std::strtol(pszName + 1, &pEnd, 10);
        // The digits must run to the end of the name and give at least 1, so "Mail", "M2x" and
        // "M0" take no number. A lower-case "m2" does take 2.
        if (pEnd == pszName + 1 || *pEnd || n < 1)
            continue;
        if (IsDirectory(m_strMailRoot + pszName))
            used.insert(n);
    }
    long nFree = 1;
    for (long n : used) {
        // The set is in ascending order, so the first number that differs from the one expected
        // marks the gap.
        if (n != nFree)
            break;
        ++nFree;
    }
    strOut.Format("M%ld", nFree);
    return TRUE;
}

// An address already listed gets one more use and keeps its directory. Otherwise a copy of info is
// added, with a directory chosen here. Returns the index, or -1 when no directory name could be
// found.
int CMailboxData::AddMailbox(const CMailboxInfo& info)
{
    int nFound = -1;
    for (int i = 0; i < m_mailboxes.GetSize(); ++i) {
        if (GetAt(i)->m_strName.CompareNoCase(info.m_strName) == 0) {
            GetAt(i)->AddUse();
            nFound = i;
        }
    }
    if (nFound >= 0) {
        Save();
        return nFound;
    }
    // A list that was lost or damaged no longer names the address's mail:
    // its directory is found again rather than a new, empty one made.
    CString strDirectory = FindOrphanedMailbox(info.m_strName);
    if (strDirectory.IsEmpty()) {
        NewMailboxDirectoryName(strDirectory);
        if (strDirectory.IsEmpty())
            return -1;
        // A failure is shown but the entry is still added; GetMailboxDirectory tries to make a
        // missing directory again when it is asked for.
        if (!MakeOrFindDirectory(m_strMailRoot + strDirectory))
            ErrorBox((errno == ENOSPC || errno == EDQUOT) ? LoadText(IDS_DISK_FULL) : CString());
    }
    auto* pInfo = new CMailboxInfo;
    pInfo->Assign(info);
    pInfo->m_strDirectory = strDirectory;
    const int nIndex = m_mailboxes.Add(pInfo);
    // Saved at once: mail filed into the directory must be found after a
    // crash as well as after a proper exit.
    Save();
    return nIndex;
}

// A negative result means that no mailbox could be made; GetUserMailDirectory tests nothing but
// the sign.
int CMailboxData::FindOrAddMailbox(const CString& strName)
{
    const int nIndex = FindMailbox(strName);
    if (nIndex < 0)
        return AddMailbox(CMailboxInfo(strName));
    const LONG nUses = GetAt(nIndex)->AddUse();
    Save();
    return nUses;
}

CString CMailboxData::FindOrphanedMailbox(const CString& strName)
{
    if (strName.IsEmpty() || m_strMailRoot.IsEmpty())
        return CString();
    std::set<std::string> named;
    // Paths are compared after ResolvePathCase, so an entry whose letter case differs from the
    // name on disk still counts as naming that directory.
    for (int i = 0; i < m_mailboxes.GetSize(); ++i)
        named.insert(ResolvePathCase(m_strMailRoot + GetAt(i)->m_strDirectory));
    CString strBest;
    int nBest = 0;
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(m_strMailRoot, entries, fsExactName))
        return CString();
    std::vector<CString> candidates;
    for (const DirectoryEntry& e : entries) {
        const CString& strDirectory = e.strName;
        if (IsAcceptableMailboxDirectory(strDirectory) && IsDirectory(m_strMailRoot + strDirectory) &&
            !named.count(ResolvePathCase(m_strMailRoot + strDirectory)))
            candidates.push_back(strDirectory);
    }
    // A directory listing has no promised order. Sorting makes equal scores give the same answer
    // each time: the comparison below takes a later one only if it is better, so of M10 and M2
    // with 5 points each, M10 wins, being first in byte order.
    std::sort(candidates.begin(), candidates.end(),
              [](const CString& a, const CString& b) { return std::strcmp(a, b) < 0; });
    for (const CString& strDirectory : candidates) {
        const int nScore = ScoreMailbox(m_strMailRoot + strDirectory + "/", strName);
        // The best starts at 0, so a directory without a sign of the address is not chosen and the
        // result stays empty.
        if (nScore > nBest) {
            nBest = nScore;
            strBest = strDirectory;
        }
    }
    return strBest;
}

// Looks up without adding an entry or counting a use, but makes the directory again if it has
// gone. strPath ends in a slash on success and is empty on failure.
BOOL CMailboxData::GetMailboxDirectory(const CString& strName, CString& strPath)
{
    strPath.Empty();
    const int nIndex = FindMailbox(strName);
    if (nIndex < 0 || strName.IsEmpty())
        return FALSE;
    const CString strDirectory = GetAt(nIndex)->m_strDirectory;
    if (!IsAcceptableMailboxDirectory(strDirectory))
        return FALSE;
    const CString strFull = m_strMailRoot + strDirectory;
    if (!IsDirectory(strFull)) {
        if (!EnsureMailDirectory())
            return FALSE;
        if (!MakeOrFindDirectory(strFull)) {
            CString strText;
            // errno still comes from MakeOrFindDirectory; a call put between the two could change
            // it and so the text shown.
            if (errno == ENOSPC || errno == EDQUOT) {
                strText = LoadText(IDS_DISK_FULL);
            } else {
                strText.Format(LoadText(IDS_SERIOUS_ERROR), "create this user's unique directory");
            }
            ErrorBox(strText);
            return FALSE;
        }
    }
    strPath = strFull + "/";
    return TRUE;
}

// The plain lookup comes first so that asking again for a listed address does not raise its use
// count.
BOOL CMailboxData::GetUserMailDirectory(const CString& strName, CString& strPath)
{
    if (GetMailboxDirectory(strName, strPath))
        return TRUE;
    if (strName.IsEmpty() || FindOrAddMailbox(strName) < 0) {
        strPath.Empty();
        return FALSE;
    }
    return GetMailboxDirectory(strName, strPath);
}

// Gives back one use. Returns -1 for an unknown address, else the uses left, and at 0 asks what to
// do with the mail.
int CMailboxData::ReleaseMailbox(const CString& strAddress)
{
    const int nIndex = FindMailbox(strAddress);
    if (nIndex < 0)
        return -1;
    CMailboxInfo* pInfo = GetAt(nIndex);
    if (pInfo->m_nUseCount > 0)
        --pInfo->m_nUseCount;
    // Saved before the question, so the lower count is on disk however long the box stays open.
    Save();
    if (pInfo->m_nUseCount > 0)
        return pInfo->m_nUseCount;
    CString strQuestion;
    strQuestion.Format(
        "No users are using the E - mail address of %s.  Do you want to save existing mail for this user?",
        static_cast<LPCTSTR>(pInfo->m_strName));
    // The question is whether to save the mail, so No is the answer that deletes. After Yes the
    // entry stays with a count of 0, and the address finds its mail again later.
    if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDNO)
        DeleteMailbox(nIndex);
    return 0;
}

BOOL CMailboxData::DeleteMailbox(int nIndex)
{
    CMailboxInfo* pInfo = GetAt(nIndex);
    // The name is checked again before anything is removed, because the path is built from it: an
    // empty name, for instance, would make the mail root itself the directory to clear.
    if (!pInfo || !IsAcceptableMailboxDirectory(pInfo->m_strDirectory) || m_strMailRoot.IsEmpty())
        return FALSE;
    const CString strDir = m_strMailRoot + pInfo->m_strDirectory;
    if (!IsDirectory(strDir))
        return FALSE;
    for (const char* pszFile : kStoreFiles)
        RemoveFile(strDir + "/" + pszFile);
    // Anything else in the directory (a copy kept aside, a file of the user's)
    // keeps it, and the mailbox with it.
    if (!RemoveEmptyDirectory(strDir))
        return FALSE;
    // The entry goes last, after its directory is gone; if the directory had to stay, the list
    // still names it. Later entries move down by one, so indexes held by a caller no longer fit.
    delete pInfo;
    m_mailboxes.RemoveAt(nIndex);
    Save();
    return TRUE;
}

// ---------------------------------------------------------------------------

int ReadUdfInt(BOOL bUserFile, LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    const CString strPath = UdfPath(bUserFile);
    if (strPath.IsEmpty())
        return nDefault;
    return int(GetPrivateProfileInt(lpszSection, lpszKey, nDefault, strPath));
}

int ReadUdfString(BOOL bUserFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, CString& strOut)
{
    const CString strPath = UdfPath(bUserFile);
    char buffer[256] = {};
    if (strPath.IsEmpty()) {
        // Cut to 255 characters, the most the buffer below can return beside its closing zero, so
        // a default has the same limit with or without a file.
        strOut = CString(lpszDefault).Left(255);
        return strOut.GetLength();
    }
    const DWORD n =
        GetPrivateProfileString(lpszSection, lpszKey, lpszDefault ? lpszDefault : "", buffer, sizeof buffer, strPath);
    strOut = CString(buffer, int(n));
    return int(n);
}

BOOL IsServerMailRemovalUnlocked()
{
    // Read from the user's own udf.ini and not the one in the base directory. A missing file or
    // key reads as 0, and just the exact number unlocks.
    return ReadUdfInt(TRUE, "mail", "DeleteServerMail", 0) == kServerMailUnlockNumber ? TRUE : FALSE;
}

CString GetMailScratchDirectory()
{
    // Without a current user the scratch directory goes under the base directory;
    // RemoveStaleMailScratchFiles looks in both places.
    CString strOwner = UserDirectory();
    if (strOwner.IsEmpty())
        strOwner = BaseDirectory();
    if (strOwner.IsEmpty())
        return CString();
    const CString strDir = strOwner + "mailtemp";
    // Only a real directory of our own, closed to others, will do.
    if (!MakePrivateDirectory(strDir))
        return CString();
    return strDir + "/";
}

namespace {

// "stem-XXXXXX.$$$" as CreateMailScratchFile names it: six letters or
// digits.
bool IsScratchName(const std::string& name, const char* pszStem)
{
    const std::string stem = std::string(pszStem) + "-";
    // The length is tested first, so the comparison of the last four characters cannot start
    // before the name does. For "tempmail" it must be 9 + 6 + 4 = 19, as in "tempmail-a1B2c3.$$$".
    if (name.size() != stem.size() + 6 + 4 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 4, 4, ".$$$") != 0)
        return false;
    return std::all_of(name.begin() + long(stem.size()), name.end() - 4,
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Both the name and the kind must fit, so a directory with such a name, or another file kept
// beside the scratch files, is left alone.
void RemoveScratchFilesIn(const CString& strDirectory)
{
    std::vector<DirectoryEntry> entries;
    ListDirectory(strDirectory, entries);
    for (const DirectoryEntry& e : entries)
        if ((IsScratchName(e.strName.str(), "tempmail") || IsScratchName(e.strName.str(), "savemail")) &&
            e.kind == PathKind::file)
            RemoveFile(strDirectory + "/" + e.strName);
}

}  // namespace

// Goes by name alone and cannot tell a leftover from a file still in use, so it has to run before
// any scratch file is made.
void RemoveStaleMailScratchFiles(const CString& strUsersDirectory, const CString& strBaseDirectory)
{
    if (!strBaseDirectory.IsEmpty())
        RemoveScratchFilesIn(WithSlash(strBaseDirectory) + "mailtemp");
    if (strUsersDirectory.IsEmpty())
        return;
    std::vector<DirectoryEntry> users;
    ListDirectory(strUsersDirectory, users);
    for (const DirectoryEntry& e : users)
        RemoveScratchFilesIn(WithSlash(strUsersDirectory) + e.strName + "/mailtemp");
}

// Returns the path of the new file, or an empty string if there is no directory or stem. The name
// must keep the form IsScratchName tests, and a new stem must be added to RemoveScratchFilesIn, or
// leftovers will stay.
CString CreateMailScratchFile(LPCTSTR lpszStem)
{
    const CString strDir = GetMailScratchDirectory();
    if (strDir.IsEmpty() || !lpszStem)
        return CString();
    return CreateUniqueFile(strDir + lpszStem + "-", ".$$$");
}

// Each call counts one user and needs one ReleaseFolders. The first gets an empty store with no
// directory set and has to load it; later ones share that same object.
CDMFolder* CMailboxData::GetFolders()
{
    if (m_nFolderUsers > 0 && m_pFolders) {
        ++m_nFolderUsers;
        return m_pFolders;
    }
    delete m_pFolders;
    m_pFolders = new CDMFolder;
    m_nFolderUsers = 1;
    return m_pFolders;
}

// Returns the users left. At 0 the store is deleted without being saved here, so changes must be
// saved before the last release.
int CMailboxData::ReleaseFolders()
{
    if (!m_pFolders)
        return 0;
    if (--m_nFolderUsers <= 0) {
        delete m_pFolders;
        m_pFolders = nullptr;
        m_nFolderUsers = 0;
    }
    return m_nFolderUsers;
}

// Made at the first call and shared by the whole process; its destructor runs at exit.
CMailboxData& Mailboxes()
{
    static CMailboxData s_mailboxes;
    return s_mailboxes;
}
