#include "platform/base/safefile.h"

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/lasterror.h"
#include "platform/base/ownfiles.h"

namespace {
// The longest name a directory entry takes, in bytes.
constexpr size_t kMaxNameBytes = 255;
// Every this many bytes written, their write-back to the disk is started,
// and that of the step before is waited for (mostly done by then): the sync
// at Commit then finds at most two steps left, instead of holding the
// program up while a large file goes to the disk all at once. A file with a
// helper thread hands it the step to sync instead.
constexpr uint64_t kWriteBackStep = 4u << 20;

// The record the safe writer leaves on its temporary files, on the file
// itself: no download, copy or name a server gives carries it.
constexpr char kTempRecord[] = "user.velnaro.temporary";

std::string TempNameFor(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 rng{std::random_device{}()};
    char buf[48];
    std::snprintf(buf, sizeof buf, ".~%d.%u.%08x", int(::getpid()), counter++, unsigned(rng()));
    // A long name keeps only as much of itself as leaves room for the mark,
    // cut between characters; the target itself may be as long as any.
    const size_t slash = target.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t keep = target.size() - start;
    const size_t room = kMaxNameBytes - std::strlen(buf);
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(target[start + keep]) & 0xC0) == 0x80)
            --keep;
    }
    return target.substr(0, start + keep) + buf;
}

// The temporary file for the target, carrying the record from the moment it
// has a name: made without one in the target's directory, marked, then
// linked under a temporary name, so a kill at any point leaves either
// nothing or a marked file. FALSE where the file system makes no nameless
// files (the caller then makes the file by its name).
bool MakeRecordedTemp(const std::string& target, mode_t mode, int& fd, std::string& temp)
{
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int nameless = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (nameless < 0)
        return false;
    if (::fsetxattr(nameless, kTempRecord, "1", 1, 0) == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(nameless);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TempNameFor(target);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                fd = nameless;
                temp = std::move(name);
                return true;
            }
            if (errno != EEXIST)
                break;
        }
    }
    ::close(nameless);
    return false;
}

// A sync fault set by a test: taken by the first sync of a file whose name
// ends with the ending, as the system tells a write-back error only once.
struct SyncFault {
    std::mutex mu;
    std::string ending;
};
SyncFault& TheSyncFault()
{
    // Never destroyed: a discarded file's helper may still sync at exit.
    static SyncFault* const s_pFault = new SyncFault;
    return *s_pFault;
}

bool TakeSyncFault(const std::string& name)
{
    SyncFault& fault = TheSyncFault();
    std::lock_guard lock(fault.mu);
    if (fault.ending.empty() || name.size() < fault.ending.size() ||
        name.compare(name.size() - fault.ending.size(), fault.ending.size(), fault.ending) != 0)
        return false;
    fault.ending.clear();
    return true;
}

// fsync or fdatasync; 0, or the error.
int SyncFile(int fd, const std::string& name, bool bDataOnly)
{
    if (TakeSyncFault(name))
        return EIO;
    const int nResult = bDataOnly ? ::fdatasync(fd) : ::fsync(fd);
    return nResult == 0 || errno == EINVAL ? 0 : errno;
}

void SyncDirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

// Set only by tests (their support header testfaults.h declares it).
void SetFileSyncFault(const char* pszNameEnding)
{
    SyncFault& fault = TheSyncFault();
    std::lock_guard lock(fault.mu);
    fault.ending = pszNameEnding ? pszNameEnding : "";
}

// The helper thread of a file opened with backgroundWriteBack: each time
// Write hands it a step it syncs everything written so far, the steps that
// came while it was busy with one sync at once. Starting the write-back alone
// is not enough: the disk's own cache still holds what it took, and flushing
// that at Commit (a large download's last moment) can take as long as the
// writing did; synced as it goes, the file leaves little for Commit. A
// failed sync is kept for Commit to report, since the file forgets it once
// told. Before Commit syncs the file the helper is stopped and joined; a
// file discarded (a download stopped, on the window's thread) lets it go
// instead of waiting for a sync under way, and the helper ends after it,
// closing its own handle of the file.
struct CSafeFile::WriteBack {
    // Throws std::system_error when there is no handle or thread for it.
    WriteBack(int fd, std::string name) : m_pShared(std::make_shared<Shared>())
    {
        m_pShared->name = std::move(name);
        m_pShared->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_pShared->fd < 0)
            throw std::system_error(errno, std::generic_category());
        try {
            m_thread = std::thread([p = m_pShared] { Run(*p); });
        } catch (...) {
            ::close(m_pShared->fd);
            throw;
        }
    }
    ~WriteBack()
    {
        if (!m_thread.joinable())
            return;
        SetStop();
        m_thread.detach();
    }
    // Waits for a sync under way; the error of any that failed, or 0.
    int Stop()
    {
        if (m_thread.joinable()) {
            SetStop();
            m_thread.join();
        }
        return m_pShared->nError;
    }
    void Add()
    {
        {
            std::lock_guard lock(m_pShared->mu);
            m_pShared->bPending = true;
        }
        m_pShared->cv.notify_one();
    }

private:
    struct Shared {
        int fd = -1;
        std::string name;  // the target's, as the program names it
        std::mutex mu;
        std::condition_variable cv;
        bool bPending = false;
        bool bStop = false;
        int nError = 0;
    };
    void SetStop()
    {
        {
            std::lock_guard lock(m_pShared->mu);
            m_pShared->bStop = true;
        }
        m_pShared->cv.notify_one();
    }
    static void Run(Shared& s)
    {
        for (;;) {
            {
                std::unique_lock lock(s.mu);
                s.cv.wait(lock, [&] { return s.bStop || s.bPending; });
                if (s.bStop)
                    break;
                s.bPending = false;
            }
            if (const int nError = SyncFile(s.fd, s.name, true); nError && !s.nError)
                s.nError = nError;
        }
        ::close(s.fd);
    }

    std::shared_ptr<Shared> m_pShared;
    std::thread m_thread;
};

CSafeFile::CSafeFile() = default;
CSafeFile::~CSafeFile() { Discard(); }

int CSafeFile::StopWriteBack()
{
    if (!m_pWriteBack)
        return 0;
    const int nError = m_pWriteBack->Stop();
    m_pWriteBack.reset();
    return nError;
}

BOOL CSafeFile::OpenReplace(LPCTSTR lpszTarget, UINT nSafeFlags, CFileException* pError)
{
    Discard();
    m_strTarget = lpszTarget ? lpszTarget : "";
    m_strFileName = m_strTarget;
    m_nativeTarget = (nSafeFlags & exactName) ? NativePath(m_strTarget) : ResolvePathCase(m_strTarget);
    // The path judged is the one then written.
    if ((nSafeFlags & userChosen) && !m_nativeTarget.empty() && !CheckUserChosenPath(m_nativeTarget, m_strTarget)) {
        if (pError) {
            pError->m_cause = CFileException::accessDenied;
            pError->m_lOsError = LONG(ERROR_OWN_FILE);
            pError->m_strFileName = m_strTarget;
        }
        m_nativeTarget.clear();
        return FALSE;
    }
    // Nothing is written in the installation's data folder.
    const bool bRefused = IsProtectedInstalledPath(m_nativeTarget);
    const mode_t mode = (nSafeFlags & ownerOnly) ? 0600 : 0666;
    int fd = -1, err = bRefused ? EACCES : ENOENT;
    if (!bRefused && !m_nativeTarget.empty() && MakeRecordedTemp(m_nativeTarget, mode, fd, m_nativeTemp))
        NoteDirectoryChange(m_nativeTemp, true);
    for (int attempt = 0; attempt < 100 && fd < 0 && !bRefused && !m_nativeTarget.empty(); ++attempt) {
        // A file system without nameless files: the record follows the name
        // (where it keeps no such record the file is never taken for an
        // orphan).
        std::string temp = TempNameFor(m_nativeTarget);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_nativeTemp = temp;
            NoteDirectoryChange(temp, true);
            ::fsetxattr(fd, kTempRecord, "1", 1, 0);
            break;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    if (fd < 0) {
        LONG os = LONG(SetLastErrorFromErrno(err, ErrnoContext::File, m_nativeTarget.c_str()));
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(os);
            pError->m_lOsError = os;
            pError->m_strFileName = m_strTarget;
        }
        return FALSE;
    }
    // A file that is replaced keeps its permissions, unless it is to hold
    // secrets; a link's target lends none.
    struct stat st;
    if (!(nSafeFlags & ownerOnly) && ::lstat(m_nativeTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    m_hFile = fd;
    m_nWritten = m_nWrittenBack = m_nStepBefore = 0;
    if (nSafeFlags & backgroundWriteBack) {
        // Without a helper the steps are taken here, as for any file.
        try {
            m_pWriteBack = std::make_unique<WriteBack>(fd, m_strTarget.str());
        } catch (const std::system_error&) {
            m_pWriteBack.reset();
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void CSafeFile::Commit()
{
    if (m_hFile == hFileNull || m_nativeTemp.empty())
        throw CFileException(CFileException::invalidFile, LONG(ERROR_INVALID_HANDLE), m_strTarget);
    // A sync on the helper thread that failed is told here: the file itself
    // tells it only once.
    int err = StopWriteBack();
    int fd = m_hFile;
    m_hFile = hFileNull;
    if (const int nError = SyncFile(fd, m_strTarget.str(), false); !err)
        err = nError;
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    if (!err && ::rename(m_nativeTemp.c_str(), m_nativeTarget.c_str()) != 0)
        err = errno;
    if (err) {
        Discard();
        CFileException::ThrowErrno(err, m_strTarget);
    }
    // In its target's place the file is no longer a temporary one (a kill
    // before this leaves the record on a name the sweep never takes).
    ::lremovexattr(m_nativeTarget.c_str(), kTempRecord);
    NoteDirectoryChange(m_nativeTemp, false);
    NoteDirectoryChange(m_nativeTarget, true);
    m_nativeTemp.clear();
    SyncDirectoryOf(m_nativeTarget);
}

void CSafeFile::Write(const void* lpBuf, UINT nCount)
{
    CFile::Write(lpBuf, nCount);
    m_nWritten += nCount;
    if (m_nWritten - m_nWrittenBack >= kWriteBackStep && m_pWriteBack) {
        m_pWriteBack->Add();
        m_nWrittenBack = m_nWritten;
    } else if (m_nWritten - m_nWrittenBack >= kWriteBackStep) {
        // Failures are not told here: the sync at Commit reports them.
        ::sync_file_range(m_hFile, off64_t(m_nWrittenBack), off64_t(m_nWritten - m_nWrittenBack),
                          SYNC_FILE_RANGE_WRITE);
        if (m_nWrittenBack > 0)
            ::sync_file_range(m_hFile, off64_t(m_nStepBefore), off64_t(m_nWrittenBack - m_nStepBefore),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_nStepBefore = m_nWrittenBack;
        m_nWrittenBack = m_nWritten;
    }
}

void CSafeFile::Close() { Discard(); }
void CSafeFile::Abort() { Discard(); }

void CSafeFile::Discard()
{
    m_pWriteBack.reset();
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
    if (!m_nativeTemp.empty()) {
        ::unlink(m_nativeTemp.c_str());
        NoteDirectoryChange(m_nativeTemp, false);
        m_nativeTemp.clear();
    }
}

BOOL ReplaceFileWith(LPCTSTR lpszFinished, LPCTSTR lpszTarget)
{
    const std::string from = ResolvePathCase(lpszFinished);
    const std::string to = ResolvePathCase(lpszTarget);
    if (IsProtectedInstalledPath(to)) {
        errno = EACCES;
        return FALSE;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FALSE;
    NoteDirectoryChange(from, false);
    NoteDirectoryChange(to, true);
    SyncDirectoryOf(to);
    return TRUE;
}

BOOL WriteFileSafely(LPCTSTR lpszTarget, std::string_view data, UINT nSafeFlags, CFileException* pError)
{
    CSafeFile f;
    if (!f.OpenReplace(lpszTarget, nSafeFlags, pError))
        return FALSE;
    try {
        size_t done = 0;
        while (done < data.size()) {
            UINT n = UINT(std::min<size_t>(data.size() - done, 1u << 30));
            f.Write(data.data() + done, n);
            done += n;
        }
        f.Commit();
    } catch (const CFileException& e) {
        if (pError)
            *pError = e;
        SetLastError(DWORD(e.m_lOsError));
        return FALSE;
    }
    return TRUE;
}

BOOL WriteArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& store, UINT nSafeFlags, int* pCause)
{
    if (pCause)
        *pCause = CFileException::none;
    CSafeFile file;
    CFileException fe;
    if (!file.OpenReplace(strPath, nSafeFlags, &fe)) {
        if (pCause)
            *pCause = fe.m_cause;
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, 4096);
        try {
            store(ar);
            ar.Close();
        } catch (...) {
            ar.Abort();
            throw;
        }
        file.Commit();
    } catch (const CFileException& e) {
        file.Abort();
        if (pCause)
            *pCause = e.m_cause == CFileException::none ? int(CFileException::generic) : e.m_cause;
        return FALSE;
    } catch (const CArchiveException&) {
        file.Abort();
        if (pCause)
            *pCause = CFileException::generic;
        return FALSE;
    }
    return TRUE;
}

namespace {
// "name.~PID.N.XXXXXXXX", as TempNameFor makes them: the process id, or -1.
int TempFileOwner(const char* name)
{
    const char* p = std::strstr(name, ".~");
    for (; p; p = std::strstr(p + 2, ".~")) {
        char* end = nullptr;
        const long pid = std::strtol(p + 2, &end, 10);
        if (end == p + 2 || *end != '.')
            continue;
        char* end2 = nullptr;
        std::strtoul(end + 1, &end2, 10);
        if (end2 == end + 1 || *end2 != '.' || std::strlen(end2 + 1) != 8)
            continue;
        if (std::strspn(end2 + 1, "0123456789abcdef") != 8)
            continue;
        return pid > 0 && pid < INT32_MAX ? int(pid) : -1;
    }
    return -1;
}

// A file the safe writer made as a temporary one, by its record.
bool IsRecordedTemp(const std::string& path)
{
    char value[4];
    return ::lgetxattr(path.c_str(), kTempRecord, value, sizeof value) > 0;
}

bool IsRunning(int pid) { return pid == int(::getpid()) || ::kill(pid, 0) == 0 || errno == EPERM; }

void RemoveOrphansIn(const std::string& dir, int nDepth)
{
    DIR* pDir = ::opendir(dir.c_str());
    if (!pDir)
        return;
    std::vector<std::string> subdirs;
    while (const dirent* e = ::readdir(pDir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(pDir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (nDepth > 0)
                subdirs.push_back(dir + "/" + e->d_name);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        const int pid = TempFileOwner(e->d_name);
        if (pid > 0 && !IsRunning(pid) && IsRecordedTemp(dir + "/" + e->d_name) &&
            ::unlinkat(::dirfd(pDir), e->d_name, 0) == 0)
            NoteDirectoryChange(dir + "/" + e->d_name, false);
    }
    ::closedir(pDir);
    for (const std::string& sub : subdirs)
        RemoveOrphansIn(sub, nDepth - 1);
}
}  // namespace

void RemoveOrphanedTempFiles(const CString& strDirectory, int nDepth)
{
    std::string dir = ResolvePathCase(strDirectory);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (!dir.empty())
        RemoveOrphansIn(dir, nDepth);
}
