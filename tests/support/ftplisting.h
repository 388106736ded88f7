// For the tests of the FTP window's listing: a whole listing's text turned
// into the window's entries as the window takes them, its last line too.
#pragma once
#include "ftp/ftpentry.h"

#include <climits>
#include <cstring>
#include <string>

inline void ReadWholeListing(const std::string& text, int nServerType, CObArray& directories, CObArray& files)
{
    CFtpListLines lines;
    if (!text.empty()) {
        std::memcpy(lines.GetWriteArea(text.size()), text.data(), text.size());
        lines.Commit(text.size());
    }
    lines.EndListing();
    BOOL bMore = FALSE;
    TakeListEntries(lines, nServerType, INT_MAX, directories, files, bMore);
}
