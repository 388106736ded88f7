// The parts of an address the content filter compares. The browser's URL
// object fills one of these (core cannot see the browser); the filter's own
// parser reads the address texts of the rating lists and of mail senders.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

enum {
    FILTER_SCHEME_HTTP = 0,
    FILTER_SCHEME_FILE = 1,
    FILTER_SCHEME_FTP = 2,
    FILTER_SCHEME_GOPHER = 3,
    FILTER_SCHEME_MAILTO = 4,
    FILTER_SCHEME_NEWS = 5,
    FILTER_SCHEME_TELNET = 6,
    FILTER_SCHEME_WAIS = 7,
    FILTER_SCHEME_MEMORY = 8,
    FILTER_SCHEME_ANY = 9,  // no scheme given: matches every scheme
};

struct CFilterAddress {
    LONG m_nScheme = FILTER_SCHEME_ANY;
    CString m_strHost;  // for mailto and news: the text after the colon
    LONG m_nPort = 0;   // 0: none named
    CString m_strPath;
    CString m_strFragment;  // without '#'
    CString m_strQuery;     // without '?'
    CString m_strFormData;
    BOOL m_bHead = FALSE;  // request method is HEAD

    // Parses an address text against an empty base: a text without a known
    // scheme gets scheme 9, an empty host and the whole text as its path.
    static CFilterAddress Parse(LPCTSTR pszText);
};

// Scheme prefix as the rating lists show it ("http://" ... "memory"); empty
// for scheme 9 and for values a damaged file may hold.
LPCTSTR FilterSchemePrefix(LONG nScheme);

// The form in which hosts are compared: letter case and trailing dots do not
// matter, and a mail address counts by its address part alone, so
// "Joe <joe@Example.COM>" and "joe@example.com." are one host.
CString NormalizeFilterHost(LONG nScheme, const CString& strHost);

// The location with its scheme replaced by the prefix ("http://", "news:"
// ...), as the dialogs' kind buttons do. Only a scheme of the table above is
// taken off, with the slashes after it: in "host:8080/x" the part before the
// colon is a host, which stays.
CString ReplaceSchemePrefix(const CString& strLocation, const CString& strPrefix);
