// The program's own files and folders. No file a user names (a save, a
// download, a file received, a file window's delete or rename) may replace
// or join them: the user's choice is judged here, in the disk's own terms
// the write then uses, and refused with the user told. Nor does anything
// this process writes land in the installation's data folder once the
// program has started: a page found there was put there by the
// installation, never written at run time.
#pragma once
#include <string>
#include <vector>
#include "platform/base/str.h"

// What only the layers above know: the data folders the installation may
// have put anywhere, and how the user is told. The core registers it at
// start-up; the default knows of no other folder and writes the text to
// standard error.
class IOwnFolders {
public:
    virtual ~IOwnFolders() = default;
    // Folders whose every file is the program's, besides the base
    // directory, the installation's data folder and the program's own
    // folder with its libraries, which are always.
    virtual void AddDataFolders(std::vector<CString>& /*folders*/) {}
    // Told once for each refused choice, naming what the user chose.
    virtual void TellRefusedChoice(const CString& strPath);
};
IOwnFolders& OwnFolders();
// Null puts the default back.
void RegisterOwnFolders(IOwnFolders* pFolders);

// TRUE when the path, absolute or taken from the current directory, with
// "." and ".." and the links of the folders on its way resolved, is one of
// the program's own folders, lies in one or holds one. The path is the
// disk's own bytes (NativePath, ResolvePathCase).
BOOL IsOwnNativePath(const std::string& nativePath);

// The check of a path the user chose, before anything is written, removed
// or renamed there: FALSE, with the user told and the last error
// ERROR_OWN_FILE (errno EACCES), when it is the program's own.
BOOL CheckUserChosenPath(const std::string& nativePath, const CString& strShown);

// From the call on, nothing this process makes, writes or renames into the
// installation's data folder (GetInstalledDataDirectory), outside the base
// directory: such a write fails with errno EACCES. The program calls it as
// it starts; the build's own tools, which make that folder, never do. FALSE
// lifts it (tests, which start the program in a process that goes on).
void ProtectInstalledData(BOOL bProtect = TRUE);
// TRUE when that holds and the path lies in that folder: the writers of the
// platform refuse it.
BOOL IsProtectedInstalledPath(const std::string& nativePath);
