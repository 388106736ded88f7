// The update commands' parts, which the tests reach one by one.
#pragma once
#include <cstdint>

#include "html/macrotag.h"

// One "file" value of the update list.
struct CUpdateEntry {
    CString strPath;  // below the base directory, "/" between folders
    int64_t nSize = 0;
    int64_t nTime = 0;  // seconds since 1970, UTC
    CString strAddress;
};
// FALSE for a value that is not exactly "path, size, time, address" or
// whose path leaves the base directory.
BOOL ParseUpdateEntry(const CString& strValue, CUpdateEntry& entry);
// The listed path ("\" or "/" between names) as a path below the base
// directory; FALSE for a drive, a root, "." or "..", or an empty name.
BOOL MakeUpdatePath(const CString& strListed, CString& strPath);
// The file exists with the listed size and time.
BOOL IsFileCurrent(const CString& strPath, const CUpdateEntry& entry);
// Expands a downloaded file in place (a plain one stays as it is).
BOOL ExpandDownloadedFile(const CString& strPath);
// The update question; TRUE for Yes.
BOOL AskToUpdate(const CMacroMachine::CheckResult& result, const CString* pMessage);
// Moves the files and folders below strSource into strTarget (both ending
// in "/") and removes what is left empty.
void MoveUpdateFiles(const CString& strSource, const CString& strTarget);

void RunDownloadFiles(Element_VELNARO& step);
void RunUpdateFiles(Element_VELNARO& step);
void RunRestart(Element_VELNARO& step);
void RunUpdateWardlyne(Element_VELNARO& step);
void RunTutorial(Element_VELNARO& step);
void RunBrowserClose(Element_VELNARO& step);
