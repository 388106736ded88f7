// The base directory as the network layer sees it: the directory manager's,
// ending in "/". Start-up registers the application's directory; until then
// (and in tests) the default base directory is used.
#pragma once
#include "platform/str.h"

CString GetNetBaseDirectory();
void SetNetBaseDirectory(const CString& strDirectory);
