#include "ftp/ftplocal.h"
#include "ftp/ftpentry.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDirectoryBit = 0x10, kReadOnlyBit = 0x01, kHiddenBit = 0x02, kLinkBit = 0x400;
constexpr int kRemoveDirectory = 1, kDeleteFile = 2;
// The longest name a directory entry takes, in the file system's bytes.
constexpr size_t kMaxNameBytes = 255;

// Paths are the program's text; the file system takes UTF-8, converted here
// at each call and nowhere else.
std::string Native(const CString& strPath) { return NativePath(strPath); }

BOOL Failed(int err, const char* pszPath, ErrnoContext ctx = ErrnoContext::File)
{
    SetLastErrorFromErrno(err, ctx, pszPath);
    return FALSE;
}

// A regular file without write permission is read-only, and a read-only file
// is not deleted, as the attribute the list shows promises.
BOOL UnlinkFileAt(int dirFd, const char* pszName, const struct stat& st, const LocalDeleteReport& report)
{
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        report(kDeleteFile);
        return FALSE;
    }
    if (::unlinkat(dirFd, pszName, 0) == 0)
        return TRUE;
    SetLastErrorFromErrno(errno);
    report(kDeleteFile);
    return FALSE;
}

// Empties the open directory: its files and links first, then each
// subdirectory that can be opened (without following a link), emptied and
// removed. The descriptor stays open.
void DeleteContentsAt(int dirFd, const LocalDeleteReport& report)
{
    std::vector<std::string> subdirectories;
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    std::vector<std::pair<std::string, struct stat>> files;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            subdirectories.push_back(name);
        else
            files.emplace_back(name, st);
    }
    ::closedir(dir);
    for (const auto& [name, st] : files)
        UnlinkFileAt(dirFd, name.c_str(), st, report);
    for (const std::string& name : subdirectories) {
        const int subFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subFd < 0)
            continue;  // not entered, so not deleted
        DeleteContentsAt(subFd, report);
        ::close(subFd);
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
            SetLastErrorFromErrno(errno, ErrnoContext::Directory);
            report(kRemoveDirectory);
        }
    }
}

std::string RealDirectory(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

}  // namespace

BOOL IsSafeLocalName(const CString& strName)
{
    if (strName.IsEmpty() || strName == "." || strName == "..")
        return FALSE;
    for (const char c : strName.view())
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7F)
            return FALSE;
    return Native(strName).size() <= kMaxNameBytes;
}

CString JoinLocalPath(const CString& strDirectory, const CString& strName)
{
    if (!strDirectory.IsEmpty() && strDirectory[strDirectory.GetLength() - 1] == '/')
        return strDirectory + strName;
    return strDirectory + "/" + strName;
}

CString ResolveLocalDirectory(const CString& strDirectory, const CString& strTarget)
{
    const std::string target = strTarget.str();
    std::string path = !target.empty() && target[0] == '/' ? target : strDirectory.str() + "/" + target;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return CString(result.empty() ? "/" : result.c_str());
}

CString LocalParentDirectory(const CString& strDirectory) { return ResolveLocalDirectory(strDirectory, ".."); }

BOOL IsLocalPathUnder(const CString& strPath, const CString& strRoot)
{
    const std::string path = Native(strPath);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return FALSE;
    const std::string directory = RealDirectory(slash == 0 ? "/" : path.substr(0, slash));
    const std::string root = RealDirectory(Native(strRoot));
    if (directory.empty() || root.empty())
        return FALSE;
    if (directory == root)
        return TRUE;
    const std::string prefix = root == "/" ? root : root + "/";
    return directory.compare(0, prefix.size(), prefix) == 0;
}

BOOL ReadLocalEntries(const CString& strDirectory, CObArray& dirs, CObArray& files)
{
    const std::string directory = Native(strDirectory);
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return Failed(errno, directory.c_str(), ErrnoContext::Directory);
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        const int err = errno;
        ::close(dirFd);
        return Failed(err, directory.c_str(), ErrnoContext::Directory);
    }
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (std::string_view(name) == "." || std::string_view(name) == "..")
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        int attributes = 0;
        if (S_ISDIR(st.st_mode))
            attributes |= kDirectoryBit;
        if (S_ISLNK(st.st_mode))
            attributes |= kLinkBit;
        else if (!(st.st_mode & S_IWUSR))
            attributes |= kReadOnlyBit;
        if (name[0] == '.')
            attributes |= kHiddenBit;
        auto* pEntry = new CFtpLocalEntry;
        pEntry->InitLocal(FromUtf8(name), attributes, (unsigned long)(uint64_t(st.st_size) & 0xFFFFFFFFu), st.st_mtime,
                          0, "", "");
        ((attributes & kDirectoryBit) ? dirs : files).Add(pEntry);
    }
    ::closedir(dir);
    return TRUE;
}

BOOL DeleteLocalEntry(const CString& strPath, const LocalDeleteReport& report)
{
    const std::string path = Native(strPath);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, ErrnoContext::File, path.c_str());
        report(kDeleteFile);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode))
        return UnlinkFileAt(AT_FDCWD, path.c_str(), st, report);
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return FALSE;
    DeleteContentsAt(dirFd, report);
    ::close(dirFd);
    if (::rmdir(path.c_str()) != 0) {
        SetLastErrorFromErrno(errno, ErrnoContext::Directory, strPath);
        report(kRemoveDirectory);
        return FALSE;
    }
    return TRUE;
}

BOOL RenameLocalEntry(const CString& strFrom, const CString& strTo, BOOL bReplace)
{
    const std::string from = Native(strFrom), to = Native(strTo);
    struct stat st {};
    if (!bReplace && ::lstat(to.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Failed(errno, from.c_str());
    return TRUE;
}

int GetLocalKind(const CString& strPath, BOOL bFollowLink)
{
    const std::string path = Native(strPath);
    struct stat st {};
    if ((bFollowLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return LOCAL_NONE;
    return S_ISREG(st.st_mode) ? LOCAL_FILE : S_ISDIR(st.st_mode) ? LOCAL_DIRECTORY : LOCAL_OTHER;
}

BOOL IsReadableDirectory(const CString& strPath)
{
    const std::string path = Native(strPath);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

BOOL MakeLocalDirectory(const CString& strPath)
{
    const std::string path = Native(strPath);
    if (::mkdir(path.c_str(), 0777) == 0)
        return TRUE;
    return Failed(errno, path.c_str(), ErrnoContext::Directory);
}

CString GetProcessDirectory()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return FromUtf8(buffer);
    const char* pszHome = ::getenv("HOME");
    return pszHome && *pszHome ? FromUtf8(pszHome) : CString("/");
}
