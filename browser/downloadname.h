// The names a file that arrives from the Internet is given on the disk: a
// short 8.3 form made from the last part of its address, not taken yet in the
// directory, and the long form as given.
#pragma once
#include "platform/base/str.h"

struct CDownloadName {
    CString m_strShort;
    CString m_strLong;
};

// strDirectory ends in "/"; the short name is one no file there has yet
// (after 99 numbered tries the last one is used).
CDownloadName MakeDownloadName(const CString& strName, const CString& strDirectory);
