// The content filter's forms of an address it judges: hosts compare without
// letter case, trailing dots or a mail display name. The address itself is
// the browser's parsed URL (common/url.h), so the filter judges what the
// browser would fetch.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

// The form in which hosts are compared: letter case and trailing dots do not
// matter, and a mail address counts by its address part alone, so
// "Joe <joe@Example.COM>" and "joe@example.com." are one host, and so are
// "joe@example.com?subject=hi" and "joe@example.com".
CString NormalizeFilterHost(LONG nScheme, const CString& strHost);

// The location with its scheme replaced by the prefix ("http://", "news:"
// ...), as the dialogs' kind buttons do. Only a scheme the program knows is
// taken off, with the slashes after it: in "host:8080/x" the part before the
// colon is a host, which stays.
CString ReplaceSchemePrefix(const CString& strLocation, const CString& strPrefix);
