#include "core/usersdata.h"

#include "core/alerts.h"
#include "core/dirmanager.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"
#include "platform/base/wintime.h"
#include "platform/base/damagedfile.h"

#include <cerrno>
#include <unordered_set>
#include <vector>

IMPLEMENT_SERIAL(CUsersData, CBaseData, 1)

const char kUsersFileName[] = "zulbanqe.hum";

namespace {

const char kLoadErrorText[] = "Unable to open the users data file for loading.";
const char kSaveErrorText[] = "Unable to open the users data file for saving.";
const char kSeriousErrorFormat[] =
    "A serious error occurred while trying to %s. Velnaro will close. We recommend closing Windows.";
const char kCreateUserDirStep[] = "create this user's unique directory";
const char kUsersDirFailedFormat[] = "Unable to create the users directory \"%s\".";

// The file holds password hashes: owner only, and read-only between saves.
constexpr UINT kFileNormal = 0600;
constexpr UINT kFileReadOnly = 0400;
// A user's directory holds the preference file with the mail password.
constexpr UINT kUserDirMode = 0700;

CString WithoutSeparator(const CString& strPath)
{
    CString str(strPath);
    while (str.GetLength() > 1 && str[str.GetLength() - 1] == '/')
        str = str.Left(str.GetLength() - 1);
    return str;
}

// A real directory (not a link to one).
BOOL IsRealDirectory(const CString& strPath) { return IsDirectory(strPath, fsNoLinks); }

// A link in the file's place is left as it is: its target is not ours.
void SetFileMode(const CString& strPath, UINT nMode) { SetPathMode(strPath, nMode, fsNoLinks); }

void ReportDirectoryFailure(int nErrno)
{
    CString strText;
    if (nErrno == ENOSPC || nErrno == EDQUOT)
        strText = kDiskFullText;
    else
        strText.Format(kSeriousErrorFormat, kCreateUserDirStep);
    VelnaroAlert(strText, MB_OK | MB_ICONERROR);
}

}  // namespace

CUsersData::CUsersData() = default;

CUsersData::~CUsersData() { DeleteAll(); }

void CUsersData::DeleteAll()
{
    for (int i = 0; i < m_users.GetSize(); ++i)
        delete m_users[i];
    m_users.RemoveAll();
}

CUserInfo* CUsersData::GetAt(int nIndex) const { return static_cast<CUserInfo*>(m_users[nIndex]); }

int CUsersData::IndexOf(const CUserInfo* pUser) const
{
    for (int i = 0; i < m_users.GetSize(); ++i)
        if (m_users[i] == pUser)
            return i;
    return -1;
}

void CUsersData::SetDirectories(const CString& strBaseDirectory, const CString& strUsersDirectory)
{
    m_strBaseDir = strBaseDirectory;
    m_strUsersDir = strUsersDirectory;
}

CString CUsersData::GetUserDirectory(const CUserInfo& user) const { return m_strUsersDir + user.m_strDirectory + "/"; }

void CUsersData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_users.GetSize()));
        for (int i = 0; i < m_users.GetSize(); ++i)
            ar.WriteObject(m_users[i]);
    } else {
        DeleteAll();
        if (m_nVersion == 0)
            return;
        ReadOwnedList(ar, RUNTIME_CLASS(CUserInfo), [this](CObject* pObject) { m_users.Add(pObject); });
    }
}

BOOL CUsersData::Load()
{
    const auto keepAside = [](const CString& strPath) {
        SetFileMode(strPath, kFileNormal);
        KeepDamagedFile(strPath);
    };
    CString strRead;
    BOOL bForeign = FALSE;
    const auto read = [&](const CString& strPath) {
        strRead = strPath;
        return ReadArchiveFile(
            strPath,
            [&](CArchive& ar) {
                LONG nMagic = 0;
                ar >> nMagic;
                bForeign = nMagic != kMagic;
                if (!bForeign)
                    Serialize(ar);
            },
            readCallerKeepsDamaged);
    };
    DataFileRead result = read(m_strUsersDir + kUsersFileName);
    bool bOtherFailure = result == DataFileRead::unreadable;
    if (result == DataFileRead::missing || result == DataFileRead::unreadable) {
        result = read(m_strBaseDir + kUsersFileName);
        bOtherFailure = bOtherFailure || result == DataFileRead::unreadable;
    }

    BOOL bOpened = FALSE;
    BOOL bRead = FALSE;
    switch (result) {
    case DataFileRead::loaded:
        bOpened = TRUE;
        // Not a users file: kept aside rather than replaced by the default
        // account.
        if (bForeign)
            keepAside(strRead);
        else
            bRead = m_users.GetSize() > 0;
        break;
    case DataFileRead::damaged:
        // A damaged file is kept aside before the default account replaces
        // it, and the start goes on as a first start.
        DeleteAll();
        keepAside(strRead);
        break;
    case DataFileRead::missing:
    case DataFileRead::unreadable:
        if (bOtherFailure)
            VelnaroAlert(kLoadErrorText, MB_OK);
        break;
    }

    if (!bRead) {
        SetDefaults();
        Save();
        return bOpened;
    }

    // Accounts whose directory was unusable get a fresh one.
    BOOL bChanged = FALSE;
    for (int i = 0; i < m_users.GetSize(); ++i)
        if (GetAt(i)->m_strDirectory.IsEmpty() && GiveDirectory(*GetAt(i)))
            bChanged = TRUE;
    if (bChanged)
        Save();
    return TRUE;
}

BOOL CUsersData::Save()
{
    const CString strPath = m_strUsersDir + kUsersFileName;
    // Reset the read-only attribute first, so the save succeeds.
    SetFileMode(strPath, kFileNormal);
    const BOOL bSaved = WriteArchiveFile(
        strPath,
        [this](CArchive& ar) {
            ar << LONG(kMagic);
            Serialize(ar);
        },
        CSafeFile::ownerOnly);
    SetFileMode(strPath, kFileReadOnly);
    if (!bSaved)
        VelnaroAlert(kSaveErrorText, MB_OK);
    return bSaved;
}

BOOL CUsersData::SetDefaults()
{
    if (m_users.GetSize() > 0)
        return TRUE;
    CreateUsersDirectory();
    CUserInfo account;
    return CreateUser(account) >= 0;
}

BOOL CUsersData::CreateUsersDirectory() const
{
    const CString strDir = WithoutSeparator(m_strUsersDir);
    if (IsRealDirectory(strDir))
        return TRUE;
    if (MakeDirectory(strDir))
        return TRUE;
    const int nErrno = errno;
    if (nErrno == EEXIST || (nErrno == EACCES && IsRealDirectory(strDir)))
        return TRUE;
    // Never an empty box: any other failure names the folder.
    CString strText;
    if (nErrno == ENOSPC || nErrno == EDQUOT)
        strText = kDiskFullText;
    else
        strText.Format(kUsersDirFailedFormat, static_cast<LPCTSTR>(strDir));
    VelnaroAlert(strText, MB_OK | MB_ICONERROR);
    return FALSE;
}

void CUsersData::MakeUserDirectoryName(CString& strName) const
{
    strName.Empty();
    if (!IsRealDirectory(m_strUsersDir))
        return;
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(m_strUsersDir, entries))
        return;
    // The smallest free number is at most one above the number of entries,
    // so only numbers up to there need marking.
    std::vector<std::string> names;
    for (const DirectoryEntry& e : entries) {
        const std::string name = e.strName.str();
        // "U*.": names beginning with U, in either case, without extension.
        if (name.size() < 1 || (name[0] != 'U' && name[0] != 'u') || name.find('.') != std::string::npos)
            continue;
        // The directory attribute alone: a real directory, not read-only.
        if (e.kind != PathKind::directory || !(e.nMode & 0200))
            continue;
        names.push_back(name);
    }

    std::vector<bool> used(names.size() + 2, false);
    for (const std::string& name : names) {
        size_t nValue = 0;
        for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9' && nValue < used.size(); ++i)
            nValue = nValue * 10 + size_t(name[i] - '0');
        if (nValue < used.size())
            used[nValue] = true;
    }
    size_t n = 1;
    while (used[n])
        ++n;
    strName.Format("U%d", int(n));
}

BOOL CUsersData::MakeUserDirectory(const CString& strName) const
{
    const CString strPath = m_strUsersDir + strName;
    if (IsRealDirectory(strPath))
        return TRUE;
    if (MakeDirectory(strPath, kUserDirMode))
        return TRUE;
    const int nErrno = errno;
    if (nErrno == EEXIST && IsRealDirectory(strPath))
        return TRUE;
    ReportDirectoryFailure(nErrno);
    return FALSE;
}

BOOL CUsersData::GiveDirectory(CUserInfo& account)
{
    CString strName;
    MakeUserDirectoryName(strName);
    if (strName.IsEmpty() || !MakeUserDirectory(strName))
        return FALSE;
    account.m_strDirectory = strName;
    account.m_bModified = TRUE;
    return TRUE;
}

int CUsersData::CreateUser(CUserInfo& account)
{
    if (account.m_strDirectory.IsEmpty()) {
        MakeUserDirectoryName(account.m_strDirectory);
        if (account.m_strDirectory.IsEmpty() && CreateUsersDirectory())
            MakeUserDirectoryName(account.m_strDirectory);
        account.m_bModified = TRUE;
    }
    if (!CUserInfo::IsValidDirectoryName(account.m_strDirectory) || !MakeUserDirectory(account.m_strDirectory)) {
        if (!CUserInfo::IsValidDirectoryName(account.m_strDirectory))
            ReportDirectoryFailure(0);
        // No account without its directory; a later try picks a name anew.
        account.m_strDirectory.Empty();
        return -1;
    }

    auto* pUser = new CUserInfo;
    pUser->Copy(account);

    // A directory without a preference file gets the defaults written.
    CUserPreferences prefs;
    prefs.Load(GetUserDirectory(*pUser));

    return m_users.Add(pUser);
}

BOOL CUsersData::DeleteUserDirectory(const CString& strName)
{
    // Only a user directory inside the users directory is ever removed.
    if (!CUserInfo::IsValidDirectoryName(strName))
        return FALSE;
    const CString strPath = m_strUsersDir + strName;
    if (!IsRealDirectory(strPath))
        return FALSE;

    {
        CUserPreferences prefs;
        prefs.Load(strPath + "/");
        CString strAddress;
        prefs.m_mail.GetReturnAddress(strAddress);
        UserMailboxRelease().ReleaseMailbox(strAddress);
    }

    // Files only: sub-directories are not descended into, links are removed
    // themselves, not what they point to.
    RemoveFilesIn(strPath);
    return RemoveEmptyDirectory(strPath);
}

void CUsersData::ApplyEditedUsers(CObArray& edited)
{
    // Each copy is paired with the account it stands for, never by its
    // directory: an account without one (an older file, a folder that could
    // not be made) is changed, not made anew and deleted under whoever uses
    // it.
    std::unordered_set<const CUserInfo*> keep;
    for (int i = 0; i < edited.GetSize(); ++i) {
        auto* pEdited = static_cast<CUserInfo*>(edited[i]);
        if (!pEdited)
            continue;
        if (pEdited->m_pAccount) {
            // An account that went while the dialog was open stays gone.
            const int nIndex = IndexOf(pEdited->m_pAccount);
            if (nIndex >= 0) {
                GetAt(nIndex)->Copy(*pEdited);
                keep.insert(GetAt(nIndex));
            }
            continue;
        }
        const int nIndex = CreateUser(*pEdited);
        if (nIndex >= 0) {
            pEdited->m_pAccount = GetAt(nIndex);
            keep.insert(GetAt(nIndex));
        }
    }

    CObArray kept;
    for (int i = 0; i < m_users.GetSize(); ++i) {
        CUserInfo* pUser = GetAt(i);
        if (keep.count(pUser)) {
            kept.Add(pUser);
            continue;
        }
        DeleteUserDirectory(pUser->m_strDirectory);
        delete pUser;
    }
    m_users.RemoveAll();
    m_users.Append(kept);
}

BOOL CUsersData::HasAccountsSetUp() const
{
    if (m_users.GetSize() != 1)
        return m_users.GetSize() > 1;
    CUserInfo account;
    account.m_strDirectory = GetAt(0)->m_strDirectory;
    return *GetAt(0) != account;
}

BOOL CUsersData::DeleteUsersFile()
{
    for (int i = 0; i < m_users.GetSize(); ++i)
        DeleteUserDirectory(GetAt(i)->m_strDirectory);
    for (const CString& strDir : {m_strUsersDir, m_strBaseDir}) {
        const CString strPath = strDir + kUsersFileName;
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
            continue;
        file.Abort();
        SetFileMode(strPath, kFileNormal);
        RemoveFile(strPath);
        return TRUE;
    }
    return FALSE;
}

IUserMailboxRelease& UserMailboxRelease() { return RegisteredOrDefault<IUserMailboxRelease>(); }
void RegisterUserMailboxRelease(IUserMailboxRelease* pRelease) { Registered<IUserMailboxRelease>() = pRelease; }
