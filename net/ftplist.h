// FTP directory listings (the data of a LIST reply) as both FTP clients (the
// FTP window and the browser's ftp pages) read them: the lines framed by the
// one reply reader, and a line of the UNIX "ls -l" form or of the DOS and
// Windows NT form read into its columns. What each client makes of a line
// read (a row of the window, a link on a page) is its own.
#pragma once
#include "net/replyreader.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The mode bits of a UNIX entry: its type, and the permission bits below.
enum : int {
    FTPMODE_TYPE = 0xF000,
    FTPMODE_DIRECTORY = 0x4000,
    FTPMODE_REGULAR = 0x8000,
    FTPMODE_LINK = 0xA000,
};
// The attribute of a DOS entry that marks a directory.
constexpr int kFtpDosDirectory = 0x10;

// One line of a listing, read into its columns. The views point into the
// line read.
struct CFtpListLine {
    char chType = 0;  // UNIX: the mode's first letter ('-', 'd', 'l', 'p' ...); DOS: 'd' or '-'
    int nMode = 0;    // UNIX: FTPMODE_ type and permission bits; DOS: attributes
    int nLinks = 0;
    std::string_view owner, group;
    uint64_t nSize = 0;  // a server's number: saturates instead of wrapping
    time_t time = -1;
    // The name as the server sent it, from nNameStart to the end of the line,
    // blanks and all; a link's own name, without the " -> " and its target.
    std::string_view name;
    size_t nNameStart = 0;
    bool bTarget = false;  // a link that names its target
};

// A line of the UNIX "ls -l" form, read column by column: the mode, the link
// count when it is a number, the owner, the group (left out by some servers:
// a number after the owner that no number follows is the size), the size,
// then the date (a month, the day, and a time of this year, or of the last
// when that lies after tNow, or a year); the name is the rest of the line
// after the date. FALSE when the line has no such date, names nothing, or
// is a device (a size of "major, minor"): nothing to show or fetch.
BOOL ReadUnixListLine(std::string_view line, time_t tNow, CFtpListLine& entry);
// "mm-dd-yy" or "mm-dd-yyyy" at the start: the DOS and Windows NT form.
BOOL BeginsWithDosDate(std::string_view line);
// A line of the DOS and Windows NT form: the date, the time with AM or PM,
// "<DIR>" or the size, then the name, blanks and all. FALSE when it does not
// begin with such a date.
BOOL ReadDosListLine(std::string_view line, CFtpListLine& entry);

// The most entries one directory listing may have (the FTP window's, and a
// listing or a gopher menu made into a page): far above any real directory.
constexpr int kMaxListingLines = 100000;

// The lines of a listing as they arrive: CR, LF and their pairs end a line;
// empty lines are no lines; a line longer than any listing line (a name is
// at most a path's length) is dropped whole, so a server that never ends
// one cannot make it grow.
class CFtpListLines {
public:
    static constexpr size_t kLineLimit = 32766;

    // Space for nWanted bytes, filled by the caller, then counted in.
    char* GetWriteArea(size_t nWanted) { return m_reader.GetWriteArea(nWanted); }
    void Commit(size_t nLength) { m_reader.Commit(nLength); }
    // The next whole line that is not empty, without its end; FALSE while
    // none is whole.
    BOOL TakeLine(std::string& strLine);
    // The listing has ended: a last line without its line end becomes a
    // whole line.
    void EndListing() { m_reader.Append("\n", 1); }
    void Clear() { m_reader.Clear(); }

private:
    CReplyReader m_reader{ELineEnd::Any, kLineLimit, CReplyReader::kNoReplyLimit};
};
