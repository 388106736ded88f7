// The virus check of a file that arrived (a download, a saved attachment, an
// FTP transfer): the outside scanner "Scan.exe" runs on the file and writes
// its report "V.rpt" into the base directory; a report that counts an
// infected file has the user decide whether to delete it.
#pragma once
#include "platform/base/str.h"

// Tells the user itself what there is to tell; always 0.
int ScanForViruses(LPCTSTR pszFile);
// The file's directory and name as the scanner is to be given them (this
// system has no separate short names). FALSE when the file does not exist;
// the output is then the path as given.
BOOL GetShortPath(LPCTSTR pszPath, CString& strOut);

// How long the scanner is waited for, in milliseconds.
int GetVirusScanTimeout();
void SetVirusScanTimeout(int nMilliseconds);

// Maps "Scan.exe" to our wrapper around ClamAV's scanner, installed beside
// the program, unless a scanner is mapped already; start-up calls it.
void RegisterVirusScanner();
