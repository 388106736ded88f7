/*
 * Keeps one last-error code per thread and turns errno values into Windows codes.
 * SetLastErrorFromErrno translates with WinErrorFromErrno, then stores the result; calling
 * WinErrorFromErrno directly leaves the stored code as it was. For a missing file the translation
 * asks the disk about the parent directory, so it should run while that directory is still as it
 * was at the failure.
 */
#include "platform/base/lasterror.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {
thread_local DWORD t_lastError = 0;

// Whether the directory that would hold path exists.
bool ParentExists(const char* path)
{
    std::string p(path);
    // Trailing slashes go first, so "/a/b/" is judged by "/a" and not by "/a/b" itself.
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return true;
    // For "/x" the slash is at 0 and substr would give an empty name, which stat rejects; the root
    // is named instead.
    std::string dir = slash == 0 ? "/" : p.substr(0, slash);
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

DWORD WinErrorFromErrno(int err, ErrnoContext ctx, const char* path)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        if (ctx == ErrnoContext::Directory)
            return ERROR_PATH_NOT_FOUND;
        // With "/a/b/c", a missing "/a/b" gives 3 and an existing one gives 2; without a path the
        // answer is 2.
        return (path && !ParentExists(path)) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ctx == ErrnoContext::Directory ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ctx == ErrnoContext::Directory ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:  // a name component too long is an invalid name there
    case EILSEQ: return ERROR_INVALID_NAME;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno(int err, ErrnoContext ctx, const char* path)
{
    DWORD e = WinErrorFromErrno(err, ctx, path);
    SetLastError(e);
    return e;
}
