// The base directory as the network layer sees it: the directory manager's,
// ending in "/"; until the application has one (and in tests) the default
// base directory is used.
#pragma once
#include "platform/base/str.h"

CString GetNetBaseDirectory();

// The user's area code: key "areacode" of section "dialing" of the
// installation file "velnaro.ini".
CString ReadUserAreaCode();

// A message box with the program's caption, owned by the window that has
// the keyboard focus.
int NetMessageBox(const CString& strText, UINT nType);
