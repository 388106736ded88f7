// Downloads: a document the browser does not show is fetched by a separate
// retrieval whose sink writes it to a file, shows its progress in the
// Transfer Status window, gives the file its time when asked, and has it
// checked for viruses when it is complete.
#pragma once
#include "browser/downloadfile.h"
#include "platform/base/str.h"

#include <cstdint>

class CMimeTypeInfo;
class CParser;
class TBrowserCatch;
class URL;

// DOWNLOAD_SCRATCH: the destination is a scratch file of the program's own
// (a sound played, a file handed to a helper), not a path the user chose.
enum : int { DOWNLOAD_NOTSHOWN = 0x1, DOWNLOAD_SCRATCH = 0x2 };

// Starts the retrieval of the address into the destination (asked for with
// the save dialog when null). pfnAction runs once with the file's name and
// dwData when the retrieval is over, after the file's virus check, and says
// whether it succeeded: a caller that waits always hears. FALSE when nothing was started: the user
// cancelled, no retrieval exists for the address, or the file could not be
// created (the user is told).
BOOL getbinaryFile(const URL& url, LPCTSTR pszDestination, DownloadAction pfnAction, uintptr_t dwData, long tFileTime,
                   int nFlags);

// Starts the program with the file as its one argument.
void ExecuteAction(const CString& strFile, uintptr_t dwProgram);

// A separate retrieval of what the browser will not show: kind 8 a sound,
// played once it is here; otherwise a file saved where the user says, or
// handed to the type's program.
void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType);
// The same file made of the rest of the catcher's own retrieval (the answer
// to a posted form, which is never sent twice): the sink that writes it,
// taking the nHeld bytes the catcher holds, with the catcher bound to the
// download; null when there is no file to write (the user cancelled, or it
// cannot be made, which the user is told).
CParser* ContinueAsDownload(TBrowserCatch* pCatch, const URL& url, int nKind, const CMimeTypeInfo* pType, int nHeld);

// Hooks the downloads into the retrievals; start-up calls it.
void RegisterDownloads();
