// For tests: the disk cache in a directory of the test's own, kept for a
// given user, reading a clock the test moves.
#pragma once
#include "platform/base/str.h"

// The directory, ending in "/"; an empty one puts the directory manager's back.
void SetCacheDirectoryOverride(const CString& strDirectory);
// Null puts the login's user directory name back.
void SetCacheOwnerOverride(const CString* pstrOwner);
// Null puts the real clock back.
void SetCacheClock(long (*pfnNow)());
