// Which pages may run macro commands, and where the machine comes from.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CElementList;
class CHtmlDocument;
class URL;

// The page is the browser window's own and its final address is one of the
// installation's service hosts (the sign-up selection page's and the update
// address's) or a local file the installation put in its own data folder
// (never one in the base directory, where every account saves files).
BOOL IsMacroTrustedPage(CHtmlDocument* pDocument);
BOOL IsMacroTrustedAddress(const URL& url);
// The update address: key "UpdateURL" of the installation defaults.
CString GetMacroUpdateAddress();

// Starts the macro commands of a parsed page, when the page may run them.
void CreateMacroMachineForPage(CHtmlDocument* pDocument, CElementList& elements);
