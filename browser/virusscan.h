// The virus check of a file that arrived (a download, a saved attachment, an
// FTP transfer): the outside scanner "Scan.exe" runs on the file and writes
// its report "V.rpt" into the base directory; a report that counts an
// infected file has the user decide whether to delete it.
//
// Checks run in the background in two queues, each one check at a time in
// the order they were asked for: the downloads' and saved attachments' (each
// a file the user is waiting for), and the FTP window's (whole trees). A
// download's check so never waits behind a copied tree's; each queue has a
// report file of its own. The user interface goes on meanwhile.
#pragma once
#include "platform/base/str.h"

#include <cstddef>
#include <functional>
#include <vector>

using VirusCheckDone = std::function<void()>;

// Queues the check of the file and returns at once; always 0. While the
// scanner runs, the main frame's status line says which file it checks.
// Everything the check has to tell the user it shows itself; then onDone
// runs (also when no check could be made).
int ScanForViruses(LPCTSTR pszFile, VirusCheckDone onDone = {});
// The same for the files an FTP copy received, in the FTP window's queue:
// as many files in one scanner run as its command line holds. When a run
// counts an infected file, its files are checked again in halves until the
// infected ones are found, each then offered for deletion. onDone runs once,
// when every file was checked.
int ScanFilesForViruses(const std::vector<CString>& files, VirusCheckDone onDone = {});
// TRUE while a check runs or waits.
BOOL IsVirusCheckPending();
// The file's directory and name as the scanner is to be given them: this
// system has no separate short names, and a relative path is taken from the
// current directory. FALSE when the file does not exist.
BOOL GetShortPath(LPCTSTR pszPath, CString& strOut);

// How long the scanner is waited for, in milliseconds (a run of many files
// has a little longer for each file after the first).
int GetVirusScanTimeout();
void SetVirusScanTimeout(int nMilliseconds);
// The bytes a scanner run's file names may take together; 0: what the
// system allows a program's arguments, less a margin.
void SetVirusScanArgumentSpace(size_t nBytes);
// A scanner without a virus database is told of once in a session; this
// starts a new session, in which it is told of again.
void ResetVirusScanSession();

// Maps "Scan.exe" to our wrapper around ClamAV's scanner, installed beside
// the program, unless a scanner is mapped already; start-up calls it.
void RegisterVirusScanner();
