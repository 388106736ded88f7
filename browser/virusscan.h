// The virus check of a file that arrived (a download, a saved attachment, an
// FTP transfer): the outside scanner "Scan.exe" runs on the file and writes
// its report "V.rpt" into the base directory; a report that counts an
// infected file has the user decide whether to delete it.
//
// Checks run in the background, one at a time in the order they were asked
// for (they share the one report file); the user interface goes on meanwhile.
#pragma once
#include "platform/base/str.h"

#include <functional>

using VirusCheckDone = std::function<void()>;

// Queues the check of the file and returns at once; always 0. While the
// scanner runs, the main frame's status line says which file it checks.
// Everything the check has to tell the user it shows itself; then onDone
// runs (also when no check could be made).
int ScanForViruses(LPCTSTR pszFile, VirusCheckDone onDone = {});
// TRUE while a check runs or waits.
BOOL IsVirusCheckPending();
// The file's directory and name as the scanner is to be given them (this
// system has no separate short names). FALSE when the file does not exist;
// the output is then the path as given.
BOOL GetShortPath(LPCTSTR pszPath, CString& strOut);

// How long the scanner is waited for, in milliseconds.
int GetVirusScanTimeout();
void SetVirusScanTimeout(int nMilliseconds);
// A scanner without a virus database is told of once in a session; this
// starts a new session, in which it is told of again.
void ResetVirusScanSession();

// Maps "Scan.exe" to our wrapper around ClamAV's scanner, installed beside
// the program, unless a scanner is mapped already; start-up calls it.
void RegisterVirusScanner();
