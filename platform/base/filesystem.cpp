/*
 * Turns the program's path text into names on disk and runs the POSIX calls for looking at,
 * making, removing, renaming and syncing what is there. Paths mostly go through Native first,
 * which settles trailing slashes and letter case; refusals are judged on that result before the
 * disk is changed. A failing system call usually ends in Failed, which sets the last error and
 * errno together. Calls that make, rename or remove the one path they are given tell
 * NoteDirectoryChange after success, so that the letter-case look-up keeps matching the disk. Tree
 * removal works through open directory descriptors instead of full paths.
 */
#include "platform/base/filesystem.h"

#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/base/ownfiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utime.h>

namespace {

// The disk's name for a path: a final "/" dropped, letter case matched
// unless the exact name is asked for.
std::string Native(const CString& strPath, UINT nFlags)
{
    // The slash has to go before the system sees the path: with "link/" even lstat would follow
    // the link. The length test keeps "/" itself whole, while "a//" becomes "a".
    CString str(strPath);
    while (str.GetLength() > 1 && str[str.GetLength() - 1] == '/')
        str = str.Left(str.GetLength() - 1);
    return (nFlags & fsExactName) ? NativePath(str) : ResolvePathCase(str);
}

BOOL Failed(int err, const std::string& path, ErrnoContext ctx = ErrnoContext::File)
{
    // errno is put back last, as the conversion may itself change it. The constant FALSE lets
    // callers write "return Failed(...)".
    SetLastErrorFromErrno(err, ctx, path.c_str());
    errno = err;
    return FALSE;
}

// A path the user chose that is the program's own: the user is told, the
// last error set.
bool IsRefusedChoice(const std::string& path, const CString& strShown, UINT nFlags)
{
    return (nFlags & fsUserChosen) && !path.empty() && !CheckUserChosenPath(path, strShown);
}

// What nothing here makes: an entry in the installation's data folder.
bool IsRefusedTarget(const std::string& path) { return !path.empty() && IsProtectedInstalledPath(path); }

// A link can come out only when the caller filled st without following links; after a plain stat
// the kind is that of the link's target. Pipes, sockets and devices are "other".
PathKind KindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return PathKind::file;
    if (S_ISDIR(st.st_mode))
        return PathKind::directory;
    if (S_ISLNK(st.st_mode))
        return PathKind::link;
    return PathKind::other;
}

void Report(const RemoveTreeReport& report, const std::string& path, BOOL bDirectory)
{
    if (report)
        report(FromUtf8(path), bDirectory);
}

// Removes one entry that is not a directory; a read-only file stays when
// the caller keeps those.
BOOL UnlinkAt(int dirFd, const std::string& name, const std::string& path, const struct stat& st, UINT nFlags,
              const RemoveTreeReport& report)
{
    // The system would remove a read-only file, because unlinking needs write permission on the
    // directory, not on the file. So the owner's write bit is tested here: mode 0444 stays, 0644
    // goes. Only regular files are tested, so links are removed whatever their mode.
    if ((nFlags & treeKeepReadOnly) && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        SetLastError(ERROR_ACCESS_DENIED);
        Report(report, path, FALSE);
        return FALSE;
    }
    if (::unlinkat(dirFd, name.c_str(), 0) == 0)
        return TRUE;
    // The error is set before the report, because the callback reads errno and the last error to
    // learn the reason.
    Failed(errno, path);
    Report(report, path, FALSE);
    return FALSE;
}

// Empties the open directory: its files and links first, then each
// sub-directory that can be opened without following a link, emptied and
// removed. The descriptor stays open.
void EmptyDirectoryAt(int dirFd, const std::string& path, UINT nFlags, const RemoveTreeReport& report)
{
    // closedir also closes the descriptor its stream was made from, so the stream gets a duplicate
    // and the caller's dirFd stays usable for the removals below.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    // A failed fdopendir does not take over the descriptor, so the duplicate is closed by hand.
    // Nothing is reported here; if entries remain, the caller's removal of the directory fails and
    // reports that.
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    // Names are gathered first and removed after the stream is closed, so the listing is not
    // disturbed by its own removals and the recursion does not hold a stream open at each level.
    std::vector<std::string> subdirectories;
    std::vector<std::pair<std::string, struct stat>> files;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // The entry itself is examined, so a link to a directory lands among the files and is
        // unlinked, not entered.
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
        UnlinkAt(dirFd, name, path + "/" + name, st, nFlags, report);
    for (const std::string& name : subdirectories) {
        // O_NOFOLLOW matters although the listing saw a directory: if a link has taken its place
        // since, the open fails and nothing outside the tree is touched.
        const int subFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subFd < 0)
            continue;  // not entered, so not removed
        EmptyDirectoryAt(subFd, path + "/" + name, nFlags, report);
        ::close(subFd);
        // Fails when anything inside was kept. With treeKeepReadOnly and a read-only file at
        // a/b/f, f is reported first, then b here, then a by RemoveTree.
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
            Failed(errno, path + "/" + name, ErrnoContext::Directory);
            Report(report, path + "/" + name, TRUE);
        }
    }
}

}  // namespace

PathKind GetPathKind(const CString& strPath, UINT nFlags)
{
    const std::string path = Native(strPath, nFlags);
    struct stat st {};
    // Every failure of the look-up gives none, not just a missing entry; a directory above that
    // may not be searched has the same result.
    if (path.empty() || ((nFlags & fsNoLinks) ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0)
        return PathKind::none;
    return KindOf(st);
}

BOOL CanAccessPath(const CString& strPath, UINT nAccess, UINT nFlags)
{
    const std::string path = Native(strPath, nFlags);
    // With no access bits asked for, mode stays 0 and F_OK tests only that something is there.
    // Without AT_EACCESS the test uses the real user, not the effective one.
    int mode = 0;
    if (nAccess & accessRead)
        mode |= R_OK;
    if (nAccess & accessWrite)
        mode |= W_OK;
    if (nAccess & accessRun)
        mode |= X_OK;
    if (!path.empty() &&
        ::faccessat(AT_FDCWD, path.c_str(), mode ? mode : F_OK, (nFlags & fsNoLinks) ? AT_SYMLINK_NOFOLLOW : 0) == 0)
        return TRUE;
    // An empty path made no system call, so errno would be left over from something earlier;
    // ENOENT stands in for it. The same choice recurs in the functions below.
    return Failed(path.empty() ? ENOENT : errno, path);
}

BOOL MakeDirectory(const CString& strPath, UINT nMode, UINT nFlags)
{
    // The exact name is used whatever nFlags says, so "Data" can be made beside an existing "data"
    // instead of being matched to it.
    const std::string path = Native(strPath, fsExactName);
    // No call to Failed here: the check has already told the user and set the last error.
    if (IsRefusedChoice(path, strPath, nFlags))
        return FALSE;
    if (IsRefusedTarget(path))
        return Failed(EACCES, path, ErrnoContext::Directory);
    if (!path.empty() && ::mkdir(path.c_str(), mode_t(nMode)) == 0) {
        NoteDirectoryChange(path, true);
        return TRUE;
    }
    return Failed(path.empty() ? ENOENT : errno, path, ErrnoContext::Directory);
}

BOOL MakeDirectoryTree(const CString& strPath, UINT nMode)
{
    if (IsDirectory(strPath))
        return TRUE;
    CString strDir(strPath);
    while (strDir.GetLength() > 1 && strDir[strDir.GetLength() - 1] == '/')
        strDir = strDir.Left(strDir.GetLength() - 1);
    const int nSlash = strDir.ReverseFind('/');
    // Parents are made first by recursion. For "/a/b/c" with only "/a" present, the call for
    // "/a/b" finds "/a" and makes b, then this call makes c. A slash at position 0 or none at all
    // ends the climb, leaving nothing above to make.
    if (nSlash > 0 && !MakeDirectoryTree(strDir.Left(nSlash), nMode))
        return FALSE;
    // Made meanwhile by someone else is as good.
    return MakeDirectory(strDir, nMode) || IsDirectory(strDir);
}

BOOL MakePrivateDirectory(const CString& strPath)
{
    const std::string path = Native(strPath, fsExactName);
    if (path.empty())
        return Failed(ENOENT, path, ErrnoContext::Directory);
    if (IsRefusedTarget(path))
        return Failed(EACCES, path, ErrnoContext::Directory);
    // A failure is not judged here, since the directory may simply exist already; the lstat below
    // decides from what is really there.
    if (::mkdir(path.c_str(), 0700) == 0)
        NoteDirectoryChange(path, true);
    // lstat rather than stat, so that a link to a directory fails the test even if its target
    // belongs to this user.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Failed(errno, path, ErrnoContext::Directory);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return Failed(EACCES, path, ErrnoContext::Directory);
    // Only group and other bits trigger the change: 0755 & 077 is 055, so the mode becomes 0700,
    // while 0700 gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return Failed(errno, path, ErrnoContext::Directory);
    return TRUE;
}

CString CreateUniqueFile(const CString& strPrefix, const CString& strSuffix)
{
    const std::string suffix = NativePath(strSuffix);
    std::string pattern = NativePath(strPrefix) + "XXXXXX" + suffix;
    if (IsRefusedTarget(pattern)) {
        Failed(EACCES, pattern);
        return CString();
    }
    // mkstemps creates the file and writes the chosen characters over the six X's in pattern, so
    // from here on pattern holds the real name. It needs the suffix length to find them: 4 for
    // ".tmp".
    const int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) {
        Failed(errno, pattern);
        return CString();
    }
    ::close(fd);
    NoteDirectoryChange(pattern, true);
    return FromUtf8(pattern);
}

// Unlike the mode given to MakeDirectory, this one is set as given, with no umask taken off.
BOOL SetPathMode(const CString& strPath, UINT nMode, UINT nFlags)
{
    const std::string path = Native(strPath, nFlags);
    if (!path.empty() &&
        ::fchmodat(AT_FDCWD, path.c_str(), mode_t(nMode), (nFlags & fsNoLinks) ? AT_SYMLINK_NOFOLLOW : 0) == 0)
        return TRUE;
    return Failed(path.empty() ? ENOENT : errno, path);
}

BOOL GetPathInfo(const CString& strPath, DirectoryEntry& info, UINT nFlags)
{
    // Cleared before anything can fail, so a failed call leaves default values and not those of an
    // earlier path.
    info = DirectoryEntry();
    const std::string path = Native(strPath, nFlags);
    struct stat st {};
    if (path.empty() || ((nFlags & fsNoLinks) ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0)
        return Failed(path.empty() ? ENOENT : errno, path);
    const size_t nSlash = path.rfind('/');
    // The name comes from the path after case matching, so it shows the disk's spelling. For "/"
    // the part after the slash is empty.
    info.strName = FromUtf8(nSlash == std::string::npos ? path : path.substr(nSlash + 1));
    info.kind = KindOf(st);
    info.nSize = static_cast<unsigned long long>(st.st_size);
    info.tModified = st.st_mtime;
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits: 0100644
    // becomes 0644.
    info.nMode = UINT(st.st_mode & 07777);
    return TRUE;
}

BOOL ListDirectory(const CString& strDirectory, std::vector<DirectoryEntry>& entries, UINT nFlags)
{
    entries.clear();
    const std::string directory = Native(strDirectory, nFlags);
    const int dirFd = directory.empty() ? -1 : ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return Failed(directory.empty() ? ENOENT : errno, directory, ErrnoContext::Directory);
    // On success the stream owns dirFd, and the closedir at the end closes both; only the failure
    // branch may close it directly.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        // Saved because close may overwrite errno before it is reported.
        const int err = errno;
        ::close(dirFd);
        return Failed(err, directory, ErrnoContext::Directory);
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        DirectoryEntry entry;
        entry.strName = FromUtf8(name);
        entry.kind = KindOf(st);
        entry.nSize = static_cast<unsigned long long>(st.st_size);
        entry.tModified = st.st_mtime;
        entry.nMode = UINT(st.st_mode & 07777);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return TRUE;
}

BOOL RemoveFile(const CString& strPath, UINT nFlags)
{
    const std::string path = Native(strPath, nFlags);
    if (IsRefusedChoice(path, strPath, nFlags))
        return FALSE;
    // unlink acts on a link itself even without fsNoLinks, and it refuses a directory.
    if (!path.empty() && ::unlink(path.c_str()) == 0) {
        NoteDirectoryChange(path, false);
        return TRUE;
    }
    return Failed(path.empty() ? ENOENT : errno, path);
}

BOOL RemoveEmptyDirectory(const CString& strPath, UINT nFlags)
{
    const std::string path = Native(strPath, nFlags);
    if (IsRefusedChoice(path, strPath, nFlags))
        return FALSE;
    if (!path.empty() && ::rmdir(path.c_str()) == 0) {
        NoteDirectoryChange(path, false);
        return TRUE;
    }
    return Failed(path.empty() ? ENOENT : errno, path, ErrnoContext::Directory);
}

BOOL RemoveFilesIn(const CString& strDirectory)
{
    const std::string directory = Native(strDirectory, 0);
    DIR* dir = directory.empty() ? nullptr : ::opendir(directory.c_str());
    if (!dir)
        return Failed(directory.empty() ? ENOENT : errno, directory, ErrnoContext::Directory);
    BOOL bResult = TRUE;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared here and after each removal, so that a failed unlinkat is not taken for a failed
    // listing.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // A sub-directory fails as a file does.
        if (::unlinkat(::dirfd(dir), e->d_name, 0) != 0)
            bResult = FALSE;
        errno = 0;
    }
    if (errno != 0)
        bResult = FALSE;
    ::closedir(dir);
    return bResult;
}

BOOL RemoveTree(const CString& strPath, UINT nFlags, const RemoveTreeReport& report)
{
    const std::string path = Native(strPath, nFlags);
    if (IsRefusedChoice(path, strPath, nFlags))
        return FALSE;
    struct stat st {};
    // lstat keeps a link given as strPath from being followed: it goes to the single-entry branch
    // and its target is left alone.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        Failed(path.empty() ? ENOENT : errno, path);
        Report(report, path, FALSE);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        const BOOL bRemoved = UnlinkAt(AT_FDCWD, path, path, st, nFlags, report);
        if (bRemoved)
            NoteDirectoryChange(path, false);
        return bRemoved;
    }
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return Failed(errno, path, ErrnoContext::Directory);
    // Gives no result; whether the tree is gone shows in the rmdir below, which succeeds only on
    // an empty directory.
    EmptyDirectoryAt(dirFd, path, nFlags, report);
    ::close(dirFd);
    if (::rmdir(path.c_str()) != 0) {
        Failed(errno, path, ErrnoContext::Directory);
        Report(report, path, TRUE);
        return FALSE;
    }
    NoteDirectoryChange(path, false);
    return TRUE;
}

BOOL RenamePath(const CString& strFrom, const CString& strTo, BOOL bReplace, UINT nFlags)
{
    // Both names are matched for letter case. Where only "readme" exists, renaming it to "README"
    // resolves both to "readme" and changes nothing; such a rename needs fsExactName.
    const std::string from = Native(strFrom, nFlags), to = Native(strTo, nFlags);
    if (IsRefusedChoice(from, strFrom, nFlags) || IsRefusedChoice(to, strTo, nFlags))
        return FALSE;
    // Nothing is renamed into the installation's data folder.
    if (IsRefusedTarget(to))
        return Failed(EACCES, to);
    struct stat st {};
    // lstat counts a link that leads nowhere as a taken name too.
    if (!bReplace && ::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Failed(errno, from);
    // Removal is noted before addition, so if both names are the same the last word is that the
    // entry exists.
    NoteDirectoryChange(from, false);
    NoteDirectoryChange(to, true);
    return TRUE;
}

BOOL SyncFile(const CString& strPath)
{
    const std::string path = Native(strPath, 0);
    // A read-only descriptor is enough for fsync. O_NONBLOCK keeps the open from waiting for a
    // writer if the path is a pipe.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failed(path.empty() ? ENOENT : errno, path);
    const bool bSynced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    return bSynced ? TRUE : Failed(err, path);
}

BOOL SyncFileSystemOf(const CString& strPath)
{
    const std::string path = Native(strPath, 0);
    // Any descriptor on the file system will do for syncfs, so the path may also be a directory.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed(path.empty() ? ENOENT : errno, path);
    const bool bSynced = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    return bSynced ? TRUE : Failed(err, path);
}

BOOL SetFileModifiedTime(const CString& strPath, std::time_t tModified)
{
    const std::string path = Native(strPath, 0);
    utimbuf times{};
    times.actime = tModified;
    times.modtime = tModified;
    if (!path.empty() && ::utime(path.c_str(), &times) == 0)
        return TRUE;
    return Failed(path.empty() ? ENOENT : errno, path);
}

BOOL ReadWholeFile(const CString& strPath, std::string& out, UINT nFlags)
{
    out.clear();
    // Checked before opening, so that a directory, pipe or device is turned away without being
    // read.
    if (GetPathKind(strPath, nFlags) != PathKind::file)
        return FALSE;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        char buffer[16384];
        // Read gives 0 only at the end of the file. A 40000-byte file arrives as 16384, 16384 and
        // 7232 bytes, then 0 ends the loop.
        for (UINT n; (n = file.Read(buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        file.Close();
    } catch (const CFileException&) {
        // Abort is used because Close could throw again. Bytes read before the error remain in
        // out, so callers must go by the result.
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

BOOL IsPathInside(const CString& strPath, const CString& strRoot)
{
    // Compared in the disk's names: two names the code page cannot tell
    // apart are still two directories.
    const auto real = [](const std::string& path) {
        char resolved[PATH_MAX];
        return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
    };
    const std::string path = NativePath(strPath);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return FALSE;
    // For "/x" the text before the slash is empty, so the root directory is named outright.
    const std::string directory = real(slash == 0 ? "/" : path.substr(0, slash));
    const std::string root = real(NativePath(strRoot));
    if (directory.empty() || root.empty())
        return FALSE;
    if (directory == root)
        return TRUE;
    // The closing slash makes the match end at a whole part: with root "/base" the prefix is
    // "/base/", which "/base2" does not start with. Root "/" already ends in one, and adding
    // another would match nothing.
    const std::string prefix = root == "/" ? root : root + "/";
    return directory.compare(0, prefix.size(), prefix) == 0;
}

BOOL IsPathBelow(const CString& strPath, const CString& strRoot)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(NativePath(strRoot), ec);
    if (ec)
        return FALSE;
    const std::filesystem::path path = std::filesystem::weakly_canonical(NativePath(strPath), ec);
    if (ec)
        return FALSE;
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;
        if (p == path.end() || *r != *p)
            return FALSE;
    }
    // All parts of the root matched; the path must have at least one more. Against "/base",
    // "/base/a" still has "a" left and is below, while "/base" has nothing left and is not.
    return p != path.end();
}

CString GetHomeDirectory()
{
    std::string home;
    // A relative or unset HOME falls through to the password entry of the effective user, which
    // must be absolute as well.
    if (const char* pszHome = std::getenv("HOME"); pszHome && pszHome[0] == '/') {
        home = pszHome;
    } else {
        passwd entry{};
        passwd* pResult = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &pResult) == 0 && pResult && pResult->pw_dir &&
            pResult->pw_dir[0] == '/')
            home = pResult->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return FromUtf8(home);
}

CString GetCurrentDirectoryPath()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? FromUtf8(buffer) : CString();
}

BOOL SetCurrentDirectoryPath(const CString& strPath)
{
    // The name is taken as written, with no letter-case matching.
    const std::string path = NativePath(strPath);
    if (::chdir(path.c_str()) == 0)
        return TRUE;
    return Failed(errno, path, ErrnoContext::Directory);
}

std::string DiskPath(const CString& strPath, UINT nFlags) { return Native(strPath, nFlags); }
