#include "core/dirmanager.h"

#include "core/alerts.h"
#include "platform/base/safefile.h"
#include "core/maildata.h"
#include "core/oemdefaults.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_SERIAL(CDirManager, CObject, 1)

const char kDiskFullText[] =
    "Your computer is out of disk space. Please free up some space and try to run the application again.";

namespace {

constexpr char kDirsFileName[] = "dirs.dat";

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

CString CDirManager::DefaultBaseDirectory()
{
    QString strBase;
    const char* pszHome = std::getenv("VELNARO_HOME");
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszHome && *pszHome)
        strBase = QString::fromLocal8Bit(pszHome);
    else if (pszData && *pszData == '/')
        strBase = QString::fromLocal8Bit(pszData) + QStringLiteral("/velnaro");
    else
        strBase = QDir::homePath() + QStringLiteral("/.local/share/velnaro");
    return WithSeparator(CString(QDir(strBase).absolutePath().toLocal8Bit().constData()));
}

CDirManager::CDirManager()
    : m_strBaseDir(DefaultBaseDirectory())
{
}

CDirManager::CDirManager(const CString& strBaseDirectory)
    : m_strBaseDir(WithSeparator(strBaseDirectory))
{
}

void CDirManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strCacheDir << m_strDefaultsDir << m_strLibraryDir << m_strMailDir << m_strRTResDir
           << m_strTempDir << m_strUsersDir;
    } else {
        ar >> m_strCacheDir >> m_strDefaultsDir >> m_strLibraryDir >> m_strMailDir >> m_strRTResDir
           >> m_strTempDir >> m_strUsersDir;
    }
}

BOOL CDirManager::IsUsable() const
{
    for (const CString* p : {&m_strCacheDir, &m_strDefaultsDir, &m_strLibraryDir, &m_strMailDir, &m_strRTResDir,
                             &m_strTempDir, &m_strUsersDir}) {
        if (p->IsEmpty() || (*p)[0] != '/' || (*p)[p->GetLength() - 1] != '/')
            return FALSE;
    }
    return TRUE;
}

void CDirManager::SetFromDefaults(const COemDefaults* pOem)
{
    struct Entry { CString CDirManager::*member; CString COemDefaults::*key; LPCTSTR sub; };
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
            if (strDir[0] != '/')
                strDir = m_strBaseDir + strDir;
        }
        this->*e.member = strDir;
    }
}

BOOL CDirManager::Load(const COemDefaults* pOem)
{
    const CString strPath = m_strBaseDir + kDirsFileName;
    BOOL bUsed = FALSE;
    CFile file;
    if (file.Open(strPath, CFile::modeRead | CFile::typeBinary)) {
        try {
            CArchive ar(&file, CArchive::load, 4096);
            Serialize(ar);
            ar.Close();
            bUsed = IsUsable();
        } catch (const CArchiveException&) {
        } catch (const CFileException&) {
        }
        file.Close();
    }
    if (!bUsed) {
        SetFromDefaults(pOem);
        Save();
    }
    return bUsed;
}

BOOL CDirManager::Save()
{
    return WriteArchiveFile(m_strBaseDir + kDirsFileName, [this](CArchive& ar) { Serialize(ar); });
}

CString& CDirManager::GetBasePath(CString& strName) const { return PutInFront(m_strBaseDir, strName); }
CString& CDirManager::GetDefaultsPath(CString& strName) const { return PutInFront(m_strDefaultsDir, strName); }
CString& CDirManager::GetMailPath(CString& strName) const { return PutInFront(m_strMailDir, strName); }
CString& CDirManager::GetRTResPath(CString& strName) const { return PutInFront(m_strRTResDir, strName); }
CString& CDirManager::GetTempPath(CString& strName) const { return PutInFront(m_strTempDir, strName); }
CString& CDirManager::GetUsersPath(CString& strName) const { return PutInFront(m_strUsersDir, strName); }

CString& CDirManager::GetUserPath(CString& strName) const
{
    return PutInFront(m_strUsersDir + m_strUserDirName + "/", strName);
}

void CDirManager::SetMailSources(const CMailData* pMail, CMailboxLookup* pMailboxes)
{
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
    struct stat st;
    if (strDir.IsEmpty() || ::stat(ResolvePathCase(strDir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FALSE;
    // A read-only directory does not count, as one with more attributes than
    // the directory attribute alone.
    return ::access(ResolvePathCase(strDir).c_str(), W_OK) == 0;
}

BOOL CreateDataDirectory(const CString& strPath)
{
    const CString strDir = WithoutSeparator(strPath);
    if (DirectoryExists(strDir))
        return TRUE;
    if (::mkdir(NativePath(strDir).c_str(), 0777) == 0)
        return TRUE;
    const int nError = errno;
    // A directory that is there but read-only will do; a file of that name
    // or a refused creation will not.
    struct stat st;
    if (nError == EEXIST && ::stat(ResolvePathCase(strDir).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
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
    if (!DirectoryExists(strDir))
        return FALSE;
    const std::string native = ResolvePathCase(strDir);
    DIR* pDir = ::opendir(native.c_str());
    if (!pDir)
        return FALSE;
    BOOL bResult = TRUE;
    errno = 0;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name == "." || name == "..")
            continue;
        // Sub-directories are not removed: deleting them as files fails.
        if (::unlinkat(::dirfd(pDir), name.c_str(), 0) != 0)
            bResult = FALSE;
        errno = 0;
    }
    if (errno != 0)
        bResult = FALSE;
    ::closedir(pDir);
    return bResult;
}
