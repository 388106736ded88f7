// Who may change what every account of the installation shares.
#pragma once
#include "platform/base/wintypes.h"

// The accounts, the rating lists, the providers with their dial-up entries
// and TCP/IP values, the installation defaults and standard addresses and
// the program's files are every account's: an administrator changes them,
// and so does the account a first start logged in (the one that sets the
// installation up) for as long as nobody else has logged in since. Every
// route to them asks here: the main frame's Set Up commands and their
// dialogs, the set-up wizard, the tools' rating commands and the words of a
// page's macro tags.
BOOL CanChangeInstallation();
