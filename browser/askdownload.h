// The save dialog for something fetched (a page, a picture, a download),
// and the copy of a fetched file to the place chosen.
#pragma once
#include "platform/base/str.h"

class CWnd;

// Asks where to save the address's last path segment; TRUE with the chosen
// path. The dialog's parent is pParent, else the browser's view, else the
// main window.
BOOL AskDownloadFileName(LPCTSTR pszText, CString& strPath, CWnd* pParent);
// Copies a fetched file (a cached or local copy) to the path whole, through
// the safe writer; FALSE when it could not be read or written.
BOOL CopyFetchedFile(LPCTSTR pszFrom, LPCTSTR pszTo);
