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

// The name a download keeps on this system: the name as given (cut before a
// ";" version suffix), without leading dots, path separators or control
// characters, so it is always a bare file name with its real extension;
// "aaremote" when nothing is left. While a file of that name exists in
// strDirectory (ending in "/"), numbers 000 to 098 go after the part before
// the first dot ("archive000.tar.gz"; "README.000" without a dot).
CString MakeLongDownloadName(const CString& strName, const CString& strDirectory);

// The last segment of an address's path, as a bare file name.
CString LastSegment(const CString& strPath);

// The directory with a "/" at its end.
CString WithSlash(CString strPath);
