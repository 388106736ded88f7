// The settings a dial-up connection depends on: the TCP/IP values of the
// dial-up networking stack (kept in the registry), the installation's dialing
// settings, and the dial script made from its template before dialing.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

struct RASENTRY;

extern const char kTcpIpKey[];

// Writes the values in this order; null or empty arguments are skipped.
// "NameServer" and "SearchList" are appended to. Returns 0 or the
// registry's error code; a name server that is not a dotted IPv4 address
// refuses the whole call with 87 before anything is written.
LONG WriteTcpIpSettings(LPCTSTR pszDomain, LPCTSTR pszEnableDNS, LPCTSTR pszHostName, LPCTSTR pszLanabase,
                        LPCTSTR pszLMHostFile, LPCTSTR pszNameServer, LPCTSTR pszNameServer1, LPCTSTR pszNameServer2,
                        LPCTSTR pszNodeType, LPCTSTR pszScopeID, LPCTSTR pszSearchList);

// Applies section "dialing" of the installation's "velnaro.ini" to the
// entry's properties; TRUE when the entry then has a dial script.
// strExternal receives the outside dialer's command line (only together
// with a script).
BOOL ApplyDialerSettings(RASENTRY* pEntry, CString& strExternal);

// Writes the script from its ".w31" template with the markers "$m", "$n",
// "$u", "$p" filled in. The script holds the password, so it is readable by
// the user alone; TRUE when it was written (the caller deletes it after
// dialing). A missing template leaves the script as it was.
BOOL GenerateDialScript(const CString& strScriptPath, const CString& strM, const CString& strN, const CString& strU,
                        const CString& strP);
// The template of a dial script: its path with the last four characters
// replaced by ".w31".
CString DialScriptTemplatePath(const CString& strScriptPath);

// Four decimal parts of 1 to 3 digits, each 0 to 255.
BOOL IsStrictDottedAddress(const CString& strText);
