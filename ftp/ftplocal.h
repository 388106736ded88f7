// The FTP window's local side: reading a directory into local entries,
// joining names the server sends to local directories, and deleting files and
// whole trees. Every operation works on absolute paths, so the process's own
// current directory never changes, and no operation follows a symbolic link.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/str.h"
#include <functional>

// A name from a server as a local base name: never empty, ".", "..", never
// holding "/", "\" or a control character, and not longer than a directory
// entry takes.
BOOL IsSafeLocalName(const CString& strName);

// The directory and the name joined with one "/".
CString JoinLocalPath(const CString& strDirectory, const CString& strName);

// The parent of an absolute directory ("/" stays "/").
CString LocalParentDirectory(const CString& strDirectory);

// Where a change of local directory to strTarget leads from strDirectory:
// ".." is the parent, an absolute path is taken as it is, anything else is
// joined. The result is absolute and has no "." or ".." parts.
CString ResolveLocalDirectory(const CString& strDirectory, const CString& strTarget);

// TRUE when the path, with its directory's links resolved, lies inside
// strRoot (also resolved). The last part of strPath need not exist and is
// not resolved; the directory holding it must exist.
BOOL IsLocalPathUnder(const CString& strPath, const CString& strRoot);

// Reads the directory's entries into new CFtpLocalEntry objects: directories
// (never "." and "..") into dirs, everything else, symbolic links included,
// into files. FALSE with the last error set when it cannot be read.
BOOL ReadLocalEntries(const CString& strDirectory, CObArray& dirs, CObArray& files);

// Reports a failed step: the mode (1 removing a directory, 2 deleting a
// file) with the Windows error code in the last error.
using LocalDeleteReport = std::function<void(int nMode)>;

// Deletes one entry: a file or a link by itself, a directory with everything
// inside it (links inside are removed, never followed). Every failure is
// reported and the rest goes on; a directory that cannot be opened is left
// alone with everything in it. FALSE when the entry itself is still there.
BOOL DeleteLocalEntry(const CString& strPath, const LocalDeleteReport& report);

// What is at the path: nothing, a regular file, a directory or anything
// else (a link itself when bFollowLink is not set).
enum { LOCAL_NONE = 0, LOCAL_FILE = 1, LOCAL_DIRECTORY = 2, LOCAL_OTHER = 3 };
int GetLocalKind(const CString& strPath, BOOL bFollowLink);
// A directory this user may list and enter.
BOOL IsReadableDirectory(const CString& strPath);
// Makes the directory under exactly this name (no other letter case is
// taken for it); FALSE with the last error set (183 when something of that
// name is there).
BOOL MakeLocalDirectory(const CString& strPath);
// The process's current directory, else (also when it is one of the
// program's own folders) the home folder, else "/".
CString GetProcessDirectory();

// Renames within the directory; the last error tells why it failed (183
// when the new name exists and bReplace is not set).
BOOL RenameLocalEntry(const CString& strFrom, const CString& strTo, BOOL bReplace);
