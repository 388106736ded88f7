// The file system in the program's own terms, for every layer above the
// platform: paths are the program's text (code page, "/" between parts) and
// are taken to the disk's names here, as CFile takes them: a name that
// differs from the disk's only in letter case finds what is there, unless
// the call asks for the exact name. A trailing "/" names the same thing as
// the path without it. A failed call leaves errno and the last error set.
// Files are read and written through CFile, the safe writer
// (platform/base/safefile.h) and ReadDataFile (platform/base/damagedfile.h).
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <vector>
#include "platform/base/str.h"

// What stands at a path. A link is what it leads to (nothing when it leads
// nowhere) unless fsNoLinks is given; it is then a link.
enum class PathKind { none, file, directory, link, other };

enum FileSystemFlags : UINT {
    fsNoLinks = 0x1,    // a link is looked at itself, never followed
    fsExactName = 0x2,  // the name as written: "README" never finds "readme"
    // A path the user chose (a file window's make, delete or rename): one
    // of the program's own files or folders is refused, the user told and
    // the last error ERROR_OWN_FILE (platform/base/ownfiles.h).
    fsUserChosen = 0x4,
    treeKeepReadOnly = 0x100,  // RemoveTree: a regular file without write permission stays
};

// The file system's own bytes for the path, as every call here takes it to
// the disk: what a program started on the file is given (process.h).
std::string DiskPath(const CString& strPath, UINT nFlags = 0);

PathKind GetPathKind(const CString& strPath, UINT nFlags = 0);
inline BOOL PathExists(const CString& strPath, UINT nFlags = 0)
{
    return GetPathKind(strPath, nFlags) != PathKind::none;
}
inline BOOL IsRegularFile(const CString& strPath, UINT nFlags = 0)
{
    return GetPathKind(strPath, nFlags) == PathKind::file;
}
inline BOOL IsDirectory(const CString& strPath, UINT nFlags = 0)
{
    return GetPathKind(strPath, nFlags) == PathKind::directory;
}

// Whether this user may read, write or run (search, for a directory) what
// is at the path; any combination, all asked must be allowed.
enum PathAccess : UINT { accessRead = 0x4, accessWrite = 0x2, accessRun = 0x1 };
BOOL CanAccessPath(const CString& strPath, UINT nAccess, UINT nFlags = 0);

// Makes the directory (the mode less the umask). Made under the name as
// written; FALSE when it could not be made, also when something of that
// name is there already (errno EEXIST, last error 183). nFlags takes
// fsUserChosen.
BOOL MakeDirectory(const CString& strPath, UINT nMode = 0777, UINT nFlags = 0);
// Makes the directory and each missing one above it; TRUE when the
// directory is there afterwards.
BOOL MakeDirectoryTree(const CString& strPath, UINT nMode = 0777);
// Makes (when missing) a directory closed to others: what is there must be
// a real directory owned by this user, and its permissions are narrowed to
// the owner's. FALSE when it is anything else or cannot be made so.
BOOL MakePrivateDirectory(const CString& strPath);
// Makes a new, empty file named strPrefix, six letters or digits and
// strSuffix, never over anything there; its name, empty when none could be
// made.
CString CreateUniqueFile(const CString& strPrefix, const CString& strSuffix);
// Changes the permission bits of what is at the path (never through a link
// with fsNoLinks).
BOOL SetPathMode(const CString& strPath, UINT nMode, UINT nFlags = 0);

// One entry of a directory; a link is given as a link, not followed.
struct DirectoryEntry {
    CString strName;
    PathKind kind = PathKind::none;
    unsigned long long nSize = 0;
    std::time_t tModified = 0;
    UINT nMode = 0;  // permission bits
};
// What stands at the path, as a directory entry (a link followed unless
// fsNoLinks); FALSE when nothing does.
BOOL GetPathInfo(const CString& strPath, DirectoryEntry& info, UINT nFlags = 0);
// The entries of the directory, "." and ".." left out, in the order the
// file system gives them; FALSE when it cannot be read.
BOOL ListDirectory(const CString& strDirectory, std::vector<DirectoryEntry>& entries, UINT nFlags = 0);

// Removes a file, or a link by itself; FALSE when nothing was removed.
BOOL RemoveFile(const CString& strPath, UINT nFlags = 0);
// Removes an empty directory.
BOOL RemoveEmptyDirectory(const CString& strPath, UINT nFlags = 0);

// Removes the files and links directly in the directory, never its
// sub-directories; FALSE when anything stayed (a sub-directory too) or the
// directory could not be read whole.
BOOL RemoveFilesIn(const CString& strDirectory);

// Told of each step of RemoveTree that failed: the path and whether it is
// a directory that could not be removed (else a file or link); errno and
// the last error say why.
using RemoveTreeReport = std::function<void(const CString& strPath, BOOL bDirectory)>;
// Removes a file or link by itself, or a directory with everything in it:
// links inside are removed, never followed, and a directory that cannot be
// opened is left with everything in it. Every failure is reported and the
// rest goes on. FALSE when the path itself is still there. nFlags takes
// treeKeepReadOnly, fsExactName and fsUserChosen.
BOOL RemoveTree(const CString& strPath, UINT nFlags = 0, const RemoveTreeReport& report = {});

// Renames (moves within one file system). bReplace FALSE: FALSE (last
// error 183) when the new name is taken. With fsUserChosen both names are
// judged.
BOOL RenamePath(const CString& strFrom, const CString& strTo, BOOL bReplace = TRUE, UINT nFlags = 0);

// Makes what was written to the file durable (appends made through a
// CFile that is closed, say).
BOOL SyncFile(const CString& strPath);
// Makes everything written to the file system that holds the path durable
// at once (for many files that must all be whole before any is used).
BOOL SyncFileSystemOf(const CString& strPath);

// Gives the file the modification (and access) time.
BOOL SetFileModifiedTime(const CString& strPath, std::time_t tModified);

// Reads the whole regular file; FALSE when it is not one or cannot be read
// whole.
BOOL ReadWholeFile(const CString& strPath, std::string& out, UINT nFlags = 0);

// TRUE when the path, with its directory's links resolved, lies inside
// strRoot (also resolved). The last part of strPath need not exist and is
// not resolved; the directory holding it must exist. Exact names.
BOOL IsPathInside(const CString& strPath, const CString& strRoot);

// TRUE when the path, its links and "." and ".." parts resolved as far as
// it exists, lies below strRoot (resolved the same way), never at it;
// compared part by part, so "/base2" is not below "/base".
BOOL IsPathBelow(const CString& strPath, const CString& strRoot);

// The user's home folder, without a final "/": $HOME when it is an
// absolute path, else the user's entry in the password file; empty when
// neither gives one. The one place the program asks.
CString GetHomeDirectory();

// The process's current directory (empty when it cannot be told), and a
// change of it.
CString GetCurrentDirectoryPath();
BOOL SetCurrentDirectoryPath(const CString& strPath);
