/*
 * Lists directories, creates them and measures drive space on top of the POSIX calls, reporting
 * failure through the last error. FindFirstFile reads the whole directory at once, keeps the
 * matching entries in a heap-allocated FindState and returns its pointer as the handle.
 * FindNextFile only steps through that snapshot, so what changes in the directory later does not
 * show, and FindClose frees it. Paths pass through ResolvePathCase before they reach the system.
 */
#include "platform/base/findfile.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/base/str.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace {
// What a find handle points to. order holds indexes into entries, and next is the place in order
// that FindNextFile gives out.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    std::vector<uint32_t> order;  // the entries in name order
    size_t next = 0;
};

// "*" any run of characters, "?" one; both strings already in one case.
bool Matches(const char* name, const char* mask)
{
    // star is the last "*" met in the mask, resume where the text after its run was last tried. On
    // a mismatch the run grows by one character and the rest of the mask is tried again: "abcb"
    // against "a*b" first takes the "b" at 1, fails at "c", then ends on the "b" at 3.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // A "*" in the mask is kept out of the plain comparison, or a name that itself contains
        // "*" would use it up as a literal.
        if (*mask == '?' || (*mask && *mask != '*' && *mask == *name)) {
            ++name, ++mask;
        } else if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which also match nothing, may remain: "abc" matches
    // "abc*" but not "abc?".
    while (*mask == '*')
        ++mask;
    return !*mask;
}

// The attributes, size and time of the entry name of the open directory
// dirFd: the entry itself once, and what a link leads to only for a link.
void Describe(int dirFd, const char* name, WIN32_FIND_DATA& entry)
{
    // Stands if the entry can't be examined, for instance when it was deleted after being read: it
    // is still listed, with size and time 0.
    entry.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    DWORD a = 0;
    const struct stat* pTarget = &st;
    struct stat target;
    if (S_ISLNK(st.st_mode)) {
        a |= FILE_ATTRIBUTE_REPARSE_POINT;
        // Null for a link that leads nowhere, which is then listed as a link with size and time 0.
        pTarget = ::fstatat(dirFd, name, &target, 0) == 0 ? &target : nullptr;
        if (pTarget && S_ISDIR(target.st_mode))
            a |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISDIR(st.st_mode)) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
    }
    // Goes by the owner's write bit of the entry itself, not of a link's target nor of what the
    // current user may do.
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    // "." and ".." are not hidden, ".x" is.
    if (name[0] == '.' && name[1] && std::strcmp(name, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    entry.dwFileAttributes = a ? a : FILE_ATTRIBUTE_NORMAL;
    if (pTarget && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        // The 64-bit size in two halves: 5 GB is 0x140000000, so High is 1 and Low 0x40000000.
        entry.nFileSizeLow = DWORD(uint64_t(pTarget->st_size) & 0xFFFFFFFFu);
        entry.nFileSizeHigh = DWORD(uint64_t(pTarget->st_size) >> 32);
    }
    if (pTarget)
        entry.tLastWrite = int64_t(pTarget->st_mtime);
}

void Fill(WIN32_FIND_DATA* out, const WIN32_FIND_DATA& entry)
{
    if (out)
        *out = entry;
}
}  // namespace

HANDLE FindFirstFile(LPCTSTR lpFileName, WIN32_FIND_DATA* lpFindFileData)
{
    const CString pattern(lpFileName ? lpFileName : "");
    const int slash = pattern.ReverseFind('/');
    const CString dir = slash < 0 ? CString(".") : slash == 0 ? CString("/") : pattern.Left(slash);
    CString mask = pattern.Mid(slash + 1);
    if (mask.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // On Windows "*.*" also finds names without a dot, which Matches would refuse.
    if (mask == "*.*")
        mask.Delete(1, 2);  // "*"
    mask.MakeLower();

    const std::string nativeDir = ResolvePathCase(dir);
    DIR* d = ::opendir(nativeDir.c_str());
    if (!d) {
        SetLastErrorFromErrno(errno, ErrnoContext::Directory, nativeDir.c_str());
        return INVALID_HANDLE_VALUE;
    }
    // Owned here until the release at the end, so the return for an empty result frees it.
    auto state = std::make_unique<FindState>();
    const int dirFd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        CString folded = FromUtf8(e->d_name);
        // A name needs room for its terminating zero in cFileName; longer ones are left out of the
        // listing.
        if (folded.GetLength() >= MAX_PATH)
            continue;
        WIN32_FIND_DATA& entry = state->entries.emplace_back();
        // Copied before folding, so the caller sees the name in its own letter case.
        std::memcpy(entry.cFileName, folded.c_str(), size_t(folded.GetLength()) + 1);
        folded.MakeLower();
        if (!Matches(folded.c_str(), mask.c_str())) {
            state->entries.pop_back();
            continue;
        }
        // Done only for names that match, which spares the others the file system calls, and
        // before closedir, which also closes dirFd.
        Describe(dirFd, e->d_name, entry);
    }
    ::closedir(d);
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The entries stay where they are; their order is sorted instead (a
    // large directory would move every entry many times).
    const std::vector<WIN32_FIND_DATA>& entries = state->entries;
    state->order.resize(entries.size());
    for (uint32_t i = 0; i < state->order.size(); ++i)
        state->order[i] = i;
    // Compares bytes, so capitals come before small letters: "B" before "a".
    std::sort(state->order.begin(), state->order.end(), [&entries](uint32_t a, uint32_t b) {
        return std::strcmp(entries[a].cFileName, entries[b].cFileName) < 0;
    });
    Fill(lpFindFileData, entries[state->order[0]]);
    state->next = 1;
    // The caller owns the state from here on and must give it to FindClose.
    return state.release();
}

BOOL FindNextFile(HANDLE hFindFile, WIN32_FIND_DATA* lpFindFileData)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* state = static_cast<FindState*>(hFindFile);
    // next stays at the end, so further calls fail in the same way.
    if (state->next >= state->order.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(lpFindFileData, state->entries[state->order[state->next++]]);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // FindFirstFile's failure value is not null, so both are refused before the cast.
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindState*>(hFindFile);
    return TRUE;
}

BOOL CreateDirectory(LPCTSTR lpPathName, void*)
{
    const std::string path = ResolvePathCase(lpPathName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The process's umask takes bits off 0777. Only the last part is made; its parents must exist.
    if (::mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else
            SetLastErrorFromErrno(errno, ErrnoContext::Directory, path.c_str());
        return FALSE;
    }
    NoteDirectoryChange(path, true);
    return TRUE;
}

BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, uint64_t* pFreeBytesAvailable, uint64_t* pTotalBytes,
                        uint64_t* pTotalFreeBytes)
{
    const std::string path = ResolvePathCase(lpDirectoryName);
    struct statvfs st;
    if (path.empty() || ::statvfs(path.c_str(), &st) != 0) {
        // errno says nothing about an empty path, as statvfs was not called for it.
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, ErrnoContext::Directory, path.c_str());
        return FALSE;
    }
    // The block counts are in units of f_frsize; f_bsize stands in when that is 0. 1000 blocks of
    // 4096 give 4096000 bytes.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    // f_bavail leaves out blocks reserved for privileged users, which f_bfree below includes.
    if (pFreeBytesAvailable)
        *pFreeBytesAvailable = uint64_t(st.f_bavail) * unit;
    if (pTotalBytes)
        *pTotalBytes = uint64_t(st.f_blocks) * unit;
    if (pTotalFreeBytes)
        *pTotalFreeBytes = uint64_t(st.f_bfree) * unit;
    return TRUE;
}
