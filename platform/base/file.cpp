/*
 * Gives CFile a Windows manner on top of POSIX descriptors: names are matched without regard to
 * case, errno values become Windows codes, and most failures throw CFileException, while Open and
 * GetStatus return FALSE. Paths go through ResolvePathCase, which falls back on directory listings
 * cached for the whole process under g_dirLock. Creating, renaming and removing call
 * NoteDirectoryChange afterwards, so that a cached listing need not be read again. A CFile holds
 * its descriptor from a successful Open until Close, Abort or the destructor.
 */
#include "platform/base/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/base/exceptions.h"
#include "platform/base/ownfiles.h"
#include "platform/base/lasterror.h"
#include "platform/base/codepage.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

std::string NativePath(LPCTSTR lpszPath) { return ToUtf8(lpszPath ? lpszPath : ""); }

namespace {
// lstat does not follow links, so a link that leads nowhere still counts as existing.
bool Exists(const std::string& p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Directory listings for case-insensitive look-ups, kept per directory and
// checked against the directory's modification time; the file functions
// here note their own changes, so making many new files in one directory
// does not list it again each time.
struct DirIndex {
    struct timespec mtime {};
    // Maps a folded name to the real names. It holds a set because "a.txt" and "A.txt" can stand
    // side by side here.
    std::unordered_map<std::string, std::set<std::string>> byFolded;
};
// Guards g_dirs; both the look-up and the note of a change hold it while they use an entry.
std::mutex g_dirLock;
std::unordered_map<std::string, DirIndex> g_dirs;

// The key for comparing names: "Scenes.CBX" and "scenes.cbx" both give "scenes.cbx".
std::string FoldName(std::string_view utf8Name)
{
    CString c = FromUtf8(utf8Name);
    c.MakeLower();
    return c.str();
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// "/a/b" gives "/a" and "b", "/a" gives "/" and "a", and a bare "a" gives "." and "a".
void SplitPath(const std::string& path, std::string& dir, std::string& name)
{
    size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The entry of dir whose name equals name without regard to case (an exact
// match first, then the first in name order); empty when there is none.
std::string MatchInDir(const std::string& dirIn, const std::string& name)
{
    std::string dir = dirIn.empty() ? "." : dirIn;
    // Without its trailing slash the key is the same one SplitPath produces, so
    // NoteDirectoryChange finds the entry made here.
    if (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    std::lock_guard g(g_dirLock);
    auto it = g_dirs.find(dir);
    if (it == g_dirs.end() || !SameTime(it->second.mtime, st.st_mtim)) {
        // Keeps the cache within 256 directories by emptying it whole; a dropped listing is simply
        // read again when next needed.
        if (g_dirs.size() >= 256)
            g_dirs.clear();
        DirIndex idx;
        // The time was taken before the listing is read. An entry added during the reading changes
        // the directory's time, so the next look-up sees a difference and lists again.
        idx.mtime = st.st_mtim;
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return {};
        while (dirent* e = ::readdir(d)) {
            std::string_view n(e->d_name);
            if (n != "." && n != "..")
                idx.byFolded[FoldName(n)].insert(std::string(n));
        }
        ::closedir(d);
        it = g_dirs.insert_or_assign(dir, std::move(idx)).first;
    }
    auto hit = it->second.byFolded.find(FoldName(name));
    if (hit == it->second.byFolded.end() || hit->second.empty())
        return {};
    // The set is ordered, so begin() gives the same choice each time when several names differ
    // only in case.
    return hit->second.count(name) ? name : *hit->second.begin();
}
}  // namespace

// Call this after the change has been made on disk: it stores the directory's new time, which
// makes the cached listing pass as current. A directory that was never listed needs nothing, as
// its first look-up reads it fresh.
void NoteDirectoryChange(const std::string& nativePath, bool bAdded)
{
    std::string dir, name;
    SplitPath(nativePath, dir, name);
    std::lock_guard g(g_dirLock);
    auto it = g_dirs.find(dir);
    if (it == g_dirs.end())
        return;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        // A directory that can no longer be read loses its listing, so the next look-up starts
        // anew.
        g_dirs.erase(it);
        return;
    }
    // A set makes the note repeatable: adding a name already there, or removing one that is not,
    // changes nothing.
    std::set<std::string>& names = it->second.byFolded[FoldName(name)];
    if (bAdded)
        names.insert(name);
    else
        names.erase(name);
    it->second.mtime = st.st_mtim;
}

// Gives the path as it is spelled on disk, as far as its parts can be matched. What has no match
// keeps the caller's spelling, so the result also serves to create a file.
std::string ResolvePathCase(LPCTSTR lpszPath)
{
    std::string path = NativePath(lpszPath);
    // An exact path wins at once, without touching the directory cache.
    if (path.empty() || Exists(path))
        return path;
    // Most often only the last part is missing (a file about to be made):
    // when the directory holding it is there as written, so is every part
    // above it, and only the last part is looked for.
    const size_t lastSlash = path.rfind('/');
    if (lastSlash != std::string::npos && lastSlash > 0) {
        const std::string_view last = std::string_view(path).substr(lastSlash + 1);
        if (!last.empty() && last != "." && last != ".." && Exists(path.substr(0, lastSlash))) {
            // For "/srv/Data/New.txt" with "/srv/Data" present, dir is "/srv/Data/" and only
            // "New.txt" is looked up. Without a match the path returns unchanged.
            const std::string dir = path.substr(0, lastSlash + 1);
            const std::string found = MatchInDir(dir, std::string(last));
            return found.empty() ? path : dir + found;
        }
    }
    // The slow way, from the first part down: with "/data/maps" on disk, "/Data/Maps/x" first
    // becomes "/data/", then "/data/maps/", and only then is "x" looked for.
    std::string out;
    size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool lost = false;  // a component matched nothing: keep the rest as written
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string comp = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string dir = out;
        // Empty parts, "." and ".." are copied as they stand. After one part has no match, nothing
        // below it can exist, so no further directory is listed.
        if (!lost && !comp.empty() && comp != "." && comp != "..") {
            std::string candidate = out + comp;
            if (!Exists(candidate)) {
                std::string found = MatchInDir(dir.empty() ? std::string() : dir, comp);
                if (!found.empty())
                    comp = found;
                else
                    lost = true;
            }
        }
        out += comp;
        if (slash == std::string::npos)
            break;
        out += '/';
        pos = slash + 1;
    }
    return out;
}

// Tries the sources in order and returns an absolute path that ends in a slash.
// RestoreInstalledCopy depends on that slash when it compares the start of a path.
CString GetDataBaseDirectory()
{
    std::string base;
    const char* pszHome = std::getenv("VELNARO_HOME");
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszHome && *pszHome) {
        base = pszHome;
    } else if (pszData && *pszData == '/') {
        // XDG_DATA_HOME counts only when it is absolute; a relative value is passed over in favour
        // of HOME.
        base = std::string(pszData) + "/velnaro";
    } else {
        const char* pszUser = std::getenv("HOME");
        // Without HOME this gives "//.local/share/velnaro", whose doubled slash disappears in the
        // clean-up below.
        base = std::string(pszUser && *pszUser ? pszUser : "/") + "/.local/share/velnaro";
    }
    if (base[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            base = std::string(cwd) + "/" + base;
    }
    // "a//b", "a/./b" and "a/b/../c" are written plainly.
    std::vector<std::string> parts;
    size_t pos = 0;
    // Works on the text alone and does not look at links: "/a/b/../c" leaves the parts "a" and "c"
    // and becomes "/a/c/". A ".." at the root has nothing to remove and is dropped.
    while (pos <= base.size()) {
        size_t slash = base.find('/', pos);
        if (slash == std::string::npos)
            slash = base.size();
        const std::string part = base.substr(pos, slash - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out = "/";
    for (const std::string& part : parts)
        out += part + "/";
    return FromUtf8(out);
}

CFile::CFile() = default;

// A constructor has no result to return, so a failed Open is thrown.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw e;
}

CFile::~CFile()
{
    // Abort rather than Close, since Close can throw and a destructor must not.
    if (m_hFile != hFileNull)
        Abort();
}

// Opens only regular files. A file already open is closed first, so after a failure the object
// holds no file at all. pError is written only on failure.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = lpszFileName ? lpszFileName : "";
    int flags = O_CLOEXEC;
    // The two low bits choose the access; whatever is neither modeRead nor modeWrite is opened for
    // both.
    switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    // modeCreate empties an existing file unless modeNoTruncate comes with it.
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    std::string path = ResolvePathCase(m_strFileName);
    // Nothing is written in the installation's data folder.
    int err = path.empty() ? ENOENT : 0;
    // Checked before open, because O_TRUNC would already have emptied the file by the time a later
    // check ran.
    if (!path.empty() && (nOpenFlags & (modeWrite | modeReadWrite | modeCreate)) && IsProtectedInstalledPath(path))
        err = EACCES;
    // Opened without waiting, so a FIFO in a file's place cannot hang the
    // program; only a regular file is a file here.
    int fd = err ? -1 : ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0 && !err)
        err = errno;
    if (fd >= 0) {
        struct stat st;
        // The open descriptor is examined, not the path, so the answer holds for exactly what was
        // opened. For a regular file O_NONBLOCK is then taken off again.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
            err = EISDIR;
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (fd < 0) {
        LONG os = LONG(SetLastErrorFromErrno(err, ErrnoContext::File, path.c_str()));
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(os);
            pError->m_lOsError = os;
            pError->m_strFileName = m_strFileName;
        }
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    // Only a create can have added a name. If the file was there before, the note does no harm.
    if (flags & O_CREAT)
        NoteDirectoryChange(path, true);
    m_hFile = fd;
    return TRUE;
}

// Reads until nCount bytes are in or the file ends, since a single read may return fewer. A result
// below nCount therefore means the end, and 0 means nothing was left.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, LONG(ERROR_INVALID_HANDLE), m_strFileName);
    BYTE* p = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::read(m_hFile, p + done, nCount - done);
        if (n < 0) {
            // A signal interrupted the call before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

namespace {
// A static inside a function is built at first use, so the order in which other static objects are
// built does not matter.
std::string& WriteFaultEnding()
{
    static std::string s_ending;
    return s_ending;
}
}  // namespace

// Set only by tests (their support header testfaults.h declares it).
void SetFileWriteFault(const char* pszNameEnding) { WriteFaultEnding() = pszNameEnding ? pszNameEnding : ""; }

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, LONG(ERROR_INVALID_HANDLE), m_strFileName);
    // With the ending ".dat", a write to "out/test.dat" compares its last four characters and
    // fails as if the disk were full. An empty ending turns this off.
    if (const std::string& ending = WriteFaultEnding();
        !ending.empty() && m_strFileName.str().size() >= ending.size() &&
        m_strFileName.str().compare(m_strFileName.str().size() - ending.size(), ending.size(), ending) == 0)
        throw CFileException(CFileException::diskFull, LONG(ERROR_DISK_FULL), m_strFileName);
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        // write may take only part of the data, so the loop goes on from where it stopped.
        ssize_t n = ::write(m_hFile, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        // No progress and no errno would repeat for ever, so it is reported as a full disk.
        if (n == 0)
            throw CFileException(CFileException::diskFull, LONG(ERROR_DISK_FULL), m_strFileName);
        done += UINT(n);
    }
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    // Any value other than begin and current counts from the end.
    int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_hFile, off_t(lOff), whence);
    if (r < 0 || r > off_t(LONG_MAX))
        throw CFileException(CFileException::badSeek, LONG(WinErrorFromErrno(errno)), m_strFileName);
    return LONG(r);
}

DWORD CFile::GetPosition() const
{
    // A seek of zero bytes from the current place moves nothing and returns the position.
    off_t r = ::lseek(m_hFile, 0, SEEK_CUR);
    if (r < 0)
        throw CFileException(CFileException::badSeek, LONG(WinErrorFromErrno(errno)), m_strFileName);
    return DWORD(r);
}

DWORD CFile::GetLength() const
{
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    // A DWORD ends at 4294967295, so a larger file reports that value instead of a size wrapped
    // round to a small one.
    return DWORD(std::min<off_t>(st.st_size, off_t(UINT32_MAX)));
}

void CFile::SetLength(DWORD dwNewLen)
{
    // Cuts the file or extends it with zero bytes. The file position is not moved.
    if (::ftruncate(m_hFile, off_t(dwNewLen)) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Flush()
{
    // Waits until the data has reached the device. EINVAL means that this kind of file cannot be
    // synchronised, and is not treated as a failure.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    // Forgotten before close is called, so that after a throw the destructor does not close the
    // same number again, which by then may belong to another file.
    m_hFile = hFileNull;
    // On Linux the descriptor is released even when close reports EINTR, so the call is not
    // repeated.
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowErrno(errno, m_strFileName);
}

// Closes without reporting errors, which makes it fit for destructors and for clean-up after
// another failure. Calling it twice is harmless.
void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

CString CFile::GetFileName() const
{
    // Both kinds of slash separate. With neither, the larger index is -1 and Mid(0) gives the
    // whole name.
    int slash = std::max(m_strFileName.ReverseFind('/'), m_strFileName.ReverseFind('\\'));
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // "a.b.txt" gives "a.b". A dot in first place is part of the name, so ".profile" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

namespace {
void FillStatus(const struct stat& st, const std::string& nativePath, CFileStatus& rStatus)
{
    rStatus.m_ctime = CTime(int64_t(st.st_ctime));
    rStatus.m_mtime = CTime(int64_t(st.st_mtime));
    rStatus.m_atime = CTime(int64_t(st.st_atime));
    // m_size is signed, so sizes from 2 GiB up are reported as 2147483647 rather than as a
    // negative number.
    rStatus.m_size = LONG(std::min<off_t>(st.st_size, off_t(INT32_MAX)));
    BYTE a = 0;
    if (S_ISDIR(st.st_mode))
        a |= CFile::directory;
    // Looks only at the owner's write permission, not at whether this process may write.
    if (!(st.st_mode & S_IWUSR))
        a |= CFile::readOnly;
    rStatus.m_attribute = a;
    char full[PATH_MAX];
    CString name =
        FromUtf8(::realpath(nativePath.c_str(), full) ? std::string_view(full) : std::string_view(nativePath));
    // A name too long for the buffer is cut, which leaves room for the terminator.
    size_t n = std::min(size_t(name.GetLength()), sizeof rStatus.m_szFullName - 1);
    std::memcpy(rStatus.m_szFullName, name.c_str(), n);
    rStatus.m_szFullName[n] = '\0';
}
}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st;
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0)
        return FALSE;
    // The figures come from the open descriptor, while the full name is worked out from the path
    // given to Open.
    FillStatus(st, ResolvePathCase(m_strFileName), rStatus);
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    std::string path = ResolvePathCase(lpszFileName);
    struct stat st;
    // stat follows a link, so the status is that of the file it leads to.
    if (::stat(path.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, ErrnoContext::File, path.c_str());
        return FALSE;
    }
    FillStatus(st, path, rStatus);
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    std::string from = ResolvePathCase(lpszOldName);
    // If an entry differs from the new name only in case, this gives its real spelling, and the
    // rename then fails as for an existing file.
    std::string to = ResolvePathCase(lpszNewName);
    // Windows never renames over an existing file here.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // Saved at once, as later calls may overwrite errno.
        int err = errno;
        if (err == EEXIST)
            CFileException::ThrowOsError(LONG(ERROR_ALREADY_EXISTS), lpszOldName);
        CFileException::ThrowErrno(err, lpszOldName);
    }
    // Both names are noted because they may lie in different directories, each with its own
    // listing.
    NoteDirectoryChange(from, false);
    NoteDirectoryChange(to, true);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    std::string path = ResolvePathCase(lpszFileName);
    struct stat st;
    // A directory is refused with the access error. lstat is used so that a link to a directory is
    // still removed as a link.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        CFileException::ThrowOsError(LONG(ERROR_ACCESS_DENIED), lpszFileName);
    if (::unlink(path.c_str()) != 0)
        CFileException::ThrowErrno(errno, lpszFileName);
    NoteDirectoryChange(path, false);
}
