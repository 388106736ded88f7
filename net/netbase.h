// The base directory as the network layer sees it: the directory manager's,
// ending in "/", which the registered net host gives; until there is one
// (and in tests) the default base directory is used.
#pragma once
#include "platform/base/str.h"

CString GetNetBaseDirectory();
void SetNetBaseDirectory(const CString& strDirectory);
