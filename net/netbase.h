// The base directory as the network layer sees it: the directory manager's,
// ending in "/". Start-up registers the application's directory; until then
// (and in tests) the default base directory is used.
#pragma once
#include "platform/base/str.h"

CString GetNetBaseDirectory();
void SetNetBaseDirectory(const CString& strDirectory);
// The application's base directory, asked for while none is set; an empty
// answer (the directory manager not made yet) falls back to the default.
void SetNetBaseDirectoryProvider(CString (*pfnProvider)());
