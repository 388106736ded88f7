/*
 * Works out the program's data directories, keeps them in a file in the base directory and builds
 * paths from them. Load reads the file and has Resolve complete or replace single entries, or
 * falls back to SetFromDefaults for all of them. In memory the directories are absolute and end in
 * "/", while Save writes those inside the base directory relative to it. The user and mail paths
 * also need the login to have set the user's directory name and the mail sources.
 */
#include "core/dirmanager.h"

#include "core/alerts.h"
#include "platform/base/safefile.h"
#include "core/maildata.h"
#include "core/oemdefaults.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/damagedfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

IMPLEMENT_SERIAL(CDirManager, CObject, 1)

const char kDiskFullText[] =
    "Your computer is out of disk space. Please free up some space and try to run the application again.";

namespace {

constexpr char kDirsFileName[] = "dirs.dat";
const char kUnusableDirsFormat[] =
    "These folders named in \"%s\" cannot be used, and Velnaro uses its own folders in their place:%s";

// An empty path stays empty, so it can still be recognised as unset. A final backslash is
// replaced, not followed by a slash: "mail\" becomes "mail/".
CString WithSeparator(CString strPath)
{
    if (strPath.IsEmpty())
        return strPath;
    const int nLast = strPath.GetLength() - 1;
    if (strPath[nLast] == '\\')
        strPath.SetAt(nLast, '/');
    else if (strPath[nLast] != '/')
        strPath += '/';
    return strPath;
}

CString WithoutSeparator(const CString& strPath)
{
    // A lone "/" is kept, since cutting it would leave an empty path in place of the root.
    if (strPath.GetLength() > 1 && strPath[strPath.GetLength() - 1] == '/')
        return strPath.Left(strPath.GetLength() - 1);
    return strPath;
}

// The path getters put a directory in front of the name in place.
CString& PutInFront(const CString& strDirectory, CString& strName)
{
    strName = strDirectory + strName;
    return strName;
}

}  // namespace

CString CDirManager::DefaultBaseDirectory() { return GetDataBaseDirectory(); }

// Taken without WithSeparator, so GetDataBaseDirectory has to deliver a path that ends in "/";
// names are appended to it directly.
CDirManager::CDirManager() : m_strBaseDir(DefaultBaseDirectory()) {}

CDirManager::CDirManager(const CString& strBaseDirectory) : m_strBaseDir(WithSeparator(strBaseDirectory)) {}

void CDirManager::Serialize(CArchive& ar)
{
    // The seven strings are stored by position, without names, so both branches must list them in
    // the same order, and a reordering would misread existing files.
    if (ar.IsStoring()) {
        ar << m_strCacheDir << m_strDefaultsDir << m_strLibraryDir << m_strMailDir << m_strRTResDir << m_strTempDir
           << m_strUsersDir;
    } else {
        ar >> m_strCacheDir >> m_strDefaultsDir >> m_strLibraryDir >> m_strMailDir >> m_strRTResDir >> m_strTempDir >>
            m_strUsersDir;
    }
}

void CDirManager::SetFromDefaults(const COemDefaults* pOem)
{
    struct Entry {
        CString CDirManager::*member;
        CString COemDefaults::*key;
        LPCTSTR sub;
    };
    static const Entry kEntries[] = {
        {&CDirManager::m_strCacheDir, &COemDefaults::m_strPathCache, "cache/"},
        {&CDirManager::m_strDefaultsDir, &COemDefaults::m_strPathDefaults, "defaults/"},
        {&CDirManager::m_strLibraryDir, &COemDefaults::m_strPathLibrary, "library/"},
        {&CDirManager::m_strMailDir, &COemDefaults::m_strPathMail, "mail/"},
        {&CDirManager::m_strRTResDir, &COemDefaults::m_strPathRTRes, "rtres/"},
        {&CDirManager::m_strTempDir, &COemDefaults::m_strPathTemp, "temp/"},
        {&CDirManager::m_strUsersDir, &COemDefaults::m_strPathUsers, "users/"},
    };
    for (const Entry& e : kEntries) {
        CString strDir = pOem ? pOem->*e.key : CString();
        if (strDir.IsEmpty()) {
            strDir = m_strBaseDir + e.sub;
        } else {
            // A relative installation path is taken from the base directory,
            // whatever the current directory is; the separator at the end lets
            // names be appended directly.
            strDir = WithSeparator(strDir);
            // With base "/d/", the installation path "store/mail" becomes "/d/store/mail/", while
            // "/srv/mail" only gains its final slash.
            if (strDir[0] != '/')
                strDir = m_strBaseDir + strDir;
        }
        this->*e.member = strDir;
    }
}

namespace {

// The seven entries in file order, with the sub-directory each has by default.
struct DirEntry {
    CString CDirManager::*member;
    LPCTSTR sub;
};

}  // namespace

BOOL CDirManager::Load(const COemDefaults* pOem)
{
    const CString strPath = m_strBaseDir + kDirsFileName;
    if (ReadArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); }) != DataFileRead::loaded) {
        // Sets all seven members, so nothing of a partly read file survives.
        SetFromDefaults(pOem);
        Save();
        return FALSE;
    }
    return Resolve(pOem);
}

BOOL CDirManager::Resolve(const COemDefaults* pOem)
{
    // A second manager works out the defaults, so that one bad entry can take its own default
    // while the others stay as read.
    CDirManager defaults(m_strBaseDir);
    defaults.SetFromDefaults(pOem);
    static const DirEntry kEntries[] = {
        {&CDirManager::m_strCacheDir, "cache/"},     {&CDirManager::m_strDefaultsDir, "defaults/"},
        {&CDirManager::m_strLibraryDir, "library/"}, {&CDirManager::m_strMailDir, "mail/"},
        {&CDirManager::m_strRTResDir, "rtres/"},     {&CDirManager::m_strTempDir, "temp/"},
        {&CDirManager::m_strUsersDir, "users/"},
    };
    CString strUnusable;
    BOOL bChanged = FALSE;
    for (const DirEntry& e : kEntries) {
        CString& strDir = this->*e.member;
        // The entry as written is kept, because the tests and the message below need it after
        // strDir has been completed.
        const CString strRead = strDir;
        if (strDir.IsEmpty()) {
            strDir = defaults.*e.member;
            bChanged = TRUE;
            continue;
        }
        // Paths inside the base directory are kept relative to it, so the
        // data folder can move.
        strDir = WithSeparator(strDir);
        if (strDir[0] != '/')
            strDir = m_strBaseDir + strDir;
        // The same folder of this data folder's earlier place (moved, whether
        // or not the old one is still there) is this folder's own: never
        // reach into the old one.
        const int nSub = int(std::strlen(e.sub));
        // With base "/new/", the entry "/old/cache/" ends in the 6 characters "cache/" with a "/"
        // before them, so its old base is "/old/". If that is no longer a directory, or holds a
        // dirs.dat, the entry becomes "/new/cache/"; otherwise it goes on to the test below like
        // any other.
        if (strRead[0] == '/' && strDir != m_strBaseDir + e.sub && strDir.GetLength() > nSub &&
            strDir[strDir.GetLength() - nSub - 1] == '/' && strDir.Right(nSub) == e.sub) {
            const CString strOldBase = strDir.Left(strDir.GetLength() - nSub);
            if (!IsDirectory(strOldBase) || PathExists(strOldBase + kDirsFileName)) {
                strDir = m_strBaseDir + e.sub;
                bChanged = TRUE;
                continue;
            }
        }
        // A usable folder exists, or can be made in a parent that exists.
        const CString strPlain = WithoutSeparator(strDir);
        const PathKind kind = GetPathKind(strPlain);
        const int nSlash = strPlain.ReverseFind('/');
        const CString strParent = nSlash > 0 ? strPlain.Left(nSlash) : CString("/");
        // A backslash or colon anywhere in the entry as read rules it out, even a final backslash
        // that WithSeparator turned into "/". An existing path must be a directory; a missing one
        // passes when its parent exists, and nothing is created here.
        const bool bUsable = strRead.FindOneOf("\\:") < 0 &&
                             (kind != PathKind::none ? kind == PathKind::directory : IsDirectory(strParent) != FALSE);
        if (!bUsable) {
            // Gathered so that one alert names every unusable entry, each on its own line.
            strUnusable += CString("\n\"") + strRead + "\"";
            strDir = defaults.*e.member;
            bChanged = TRUE;
        }
    }
    if (!strUnusable.IsEmpty()) {
        CString strText;
        strText.Format(kUnusableDirsFormat, static_cast<LPCTSTR>(m_strBaseDir + kDirsFileName),
                       static_cast<LPCTSTR>(strUnusable));
        VelnaroAlert(strText, MB_OK | MB_ICONWARNING);
    }
    if (bChanged)
        Save();
    return !bChanged;
}

BOOL CDirManager::Save()
{
    // Folders inside the base directory are written relative to it.
    CDirManager stored(m_strBaseDir);
    for (CString CDirManager::*member :
         {&CDirManager::m_strCacheDir, &CDirManager::m_strDefaultsDir, &CDirManager::m_strLibraryDir,
          &CDirManager::m_strMailDir, &CDirManager::m_strRTResDir, &CDirManager::m_strTempDir,
          &CDirManager::m_strUsersDir}) {
        const CString& strDir = this->*member;
        // With base "/d/", "/d/cache/" is stored as "cache/". A directory equal to the base is
        // stored whole, because the remainder would be empty and Resolve gives an empty entry its
        // default.
        stored.*member =
            strDir.Left(m_strBaseDir.GetLength()) == m_strBaseDir && strDir.GetLength() > m_strBaseDir.GetLength()
                ? strDir.Mid(m_strBaseDir.GetLength())
                : strDir;
    }
    return WriteArchiveFile(m_strBaseDir + kDirsFileName, [&stored](CArchive& ar) { stored.Serialize(ar); });
}

CString& CDirManager::GetDefaultsPath(CString& strName) const { return PutInFront(m_strDefaultsDir, strName); }
CString& CDirManager::GetRTResPath(CString& strName) const { return PutInFront(m_strRTResDir, strName); }

CString& CDirManager::GetUserPath(CString& strName) const
{
    return PutInFront(m_strUsersDir + m_strUserDirName + "/", strName);
}

void CDirManager::SetMailSources(const CMailData* pMail, IMailboxLookup* pMailboxes)
{
    // Both pointers are kept without ownership, so the objects must stay valid until other sources
    // are set. GetUserMailPath uses them only when neither is null.
    m_pMail = pMail;
    m_pMailboxes = pMailboxes;
}

CString& CDirManager::GetUserMailPath(CString& strName) const
{
    CString strDirectory;
    if (m_pMail && m_pMailboxes) {
        CString strAddress;
        m_pMail->GetReturnAddress(strAddress);
        if (!m_pMailboxes->HasMailbox(strAddress) && !m_pMail->m_strAccount.IsEmpty()) {
            CString strAccount = m_pMail->m_strAccount;
            if (strAccount.Find('@') < 0)
                strAccount += CString("@") + m_pMail->m_strMailServer;
            if (m_pMailboxes->HasMailbox(strAccount))
                strAddress = strAccount;
        }
        if (!m_pMailboxes->GetMailboxDirectory(strAddress, strDirectory))
            strDirectory.Empty();
    }
    return PutInFront(strDirectory, strName);
}

BOOL DirectoryExists(const CString& strPath)
{
    const CString strDir = WithoutSeparator(strPath);
    // A read-only directory does not count, as one with more attributes than
    // the directory attribute alone.
    return !strDir.IsEmpty() && IsDirectory(strDir) && CanAccessPath(strDir, accessWrite);
}

BOOL CreateDataDirectory(const CString& strPath)
{
    const CString strDir = WithoutSeparator(strPath);
    if (DirectoryExists(strDir))
        return TRUE;
    if (MakeDirectory(strDir))
        return TRUE;
    // Saved at once, since later library calls may change errno.
    const int nError = errno;
    // A directory that is there but read-only will do; a file of that name
    // or a refused creation will not.
    if (nError == EEXIST && IsDirectory(strDir))
        return TRUE;
    CString strText;
    if (nError == ENOSPC || nError == EDQUOT)
        strText = kDiskFullText;
    else
        strText.Format("Unable to create the directory %s.\n%s", strDir, std::strerror(nError));
    VelnaroAlert(strText, MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL ClearDataDirectory(const CString& strDirectory)
{
    const CString strDir = WithoutSeparator(strDirectory);
    // A read-only directory also ends here, because DirectoryExists asks for write access.
    if (!DirectoryExists(strDir))
        return FALSE;
    // Sub-directories are not removed.
    return RemoveFilesIn(strDir);
}
