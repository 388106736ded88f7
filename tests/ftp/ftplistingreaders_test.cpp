// Both FTP clients read a listing: the FTP window makes rows of it, the
// browser a page of links. The same real listings go to both, and what each
// makes of every line is checked side by side, so the two can only differ
// where their rules do (the browser trims a name's trailing blanks, shows
// only files, directories and links that name their target, and reads the
// last word of a line without date columns; the window keeps a link that
// names no target as a row of its own).
#include "browser/ftplisting.h"
#include "browser/htmldocument.h"
#include "ftp/ftpentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the browser's page shows for one line: "D name", "F name" or "".
std::string BrowserEntry(const std::string& line, LONG nServerType)
{
    SetFtpServerType(nServerType);
    CHtmlDocument doc;
    CFtpParser parser(&doc, URL("ftp://h/pub/", GetEmptyURL()));
    parser.Begin();
    const std::string text = line + "\r\n";
    std::memcpy(parser.GetBuffer(), text.data(), text.size());
    parser.Process(int(text.size()));
    parser.End();
    std::string html;
    doc.GetText(1, html);
    static const std::regex entry(
        R"re(<LI> (Directory |File      ) <A STYLE=(?:DIRECTORY|FILE) HREF="[^"]*">([^<]*)</A>)re");
    std::smatch m;
    if (!std::regex_search(html, m, entry))
        return "";
    std::string name = m[2].str();
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        for (size_t at; (at = name.find(from)) != std::string::npos;)
            name.replace(at, from.size(), to);
    return (m[1].str()[0] == 'D' ? "D " : "F ") + name;
}

// What the window's list shows: "D name", "F name", "L name" for a link
// that names no target (a row that recursion never enters), or "".
std::string WindowEntry(const std::string& line, int nServerType, unsigned long* pSize = nullptr)
{
    std::unique_ptr<CFtpDirEntry> entry(CreateEntryForLine(line.c_str(), nServerType));
    std::string copy = line;
    if (!entry->ParseLine(copy.data()))
        return "";
    if (pSize)
        *pSize = entry->m_nSize;
    const auto* pUnix = dynamic_cast<const CFtpUnixEntry*>(entry.get());
    const bool bLinkRow = pUnix && (pUnix->m_nAttributes & 0xF000) == 0xA000 && !pUnix->m_bIsLink;
    return std::string(bLinkRow ? "L " : entry->IsDirectory() ? "D " : "F ") + entry->m_strName.c_str();
}

struct Case {
    const char* line;
    bool dos;  // a Windows NT server (IIS) rather than a UNIX one
    const char* browser;
    const char* window;
    unsigned long size = 0;  // what the window shows, when it shows the line
};

// Listings as real servers send them.
const Case kCases[] = {
    // vsftpd: numeric owner and group, padded columns, a time this year and
    // a year for older files.
    {"-rw-r--r--    1 1000     1000           11 Dec 15 16:29 hello.txt", false, "F hello.txt", "F hello.txt", 11},
    {"drwxr-xr-x    2 1000     1000         4096 Dec 15 16:29 sub dir", false, "D sub dir", "D sub dir", 4096},
    {"lrwxrwxrwx    1 1000     1000            6 Dec 15 16:29 link -> up.bin", false, "D link", "D link", 6},
    {"-rw-r--r--    1 ftp      ftp       1048576 Jan 15  1995 old.txt", false, "F old.txt", "F old.txt", 1048576},
    {"-rw-r--r--    1 0        0      5000000000 Jan 15  2020 big.iso", false, "F big.iso", "F big.iso", 5000000000ul},
    {"drwxrwxrwt    9 0        0            4096 Jun  9  1999 tmp", false, "D tmp", "D tmp", 4096},
    {"-rwsr-Sr-T    1 0        0               1 Jun  9  1999 odd", false, "F odd", "F odd", 1},
    // Devices name nothing to fetch; a pipe and a socket the browser
    // leaves out, the window shows as it shows any other file.
    {"crw-rw-rw-    1 0        0          1,   3 Dec 15 16:29 null", false, "", ""},
    {"brw-rw----    1 0        6          8,   0 Dec 15 16:29 sda", false, "", ""},
    {"prw-r--r--    1 0        0               0 Dec 15 16:29 fifo", false, "", "F fifo"},
    {"srwxrwxrwx    1 0        0               0 Dec 15 16:29 socket", false, "", "F socket"},
    // GNU ls as ProFTPD and pure-ftpd send it.
    {"-rw-r--r--   1 ftp      ftp            56 Mar  3 09:05 notes.txt", false, "F notes.txt", "F notes.txt", 56},
    {"total 12", false, "", ""},
    // Without the group, without the link count, a day of one digit.
    {"-rw-r--r--   1 user   1234 Jan 15  1995 readme", false, "F readme", "F readme", 1234},
    {"drwxr-xr-x   folder        0 Jan 15  1995 nolinks", false, "D nolinks", "D nolinks"},
    {"-rw-r--r-- 1 ftp ftp 5 Dec 5 16:29 one-digit.txt", false, "F one-digit.txt", "F one-digit.txt", 5},
    // Names with blanks: inner ones kept, leading ones are column padding,
    // trailing ones the browser trims.
    {"-rw-r--r--    1 0        0              10 Mar  5  1999 My Notes  v2.txt", false, "F My Notes  v2.txt",
     "F My Notes  v2.txt", 10},
    {"-rw-r--r--    1 0        0              10 Mar  5  1999   lead.txt", false, "F lead.txt", "F lead.txt", 10},
    {"-rw-r--r--    1 0        0              10 Mar  5  1999 trail.txt  ", false, "F trail.txt", "F trail.txt  ", 10},
    // An arrow in a file's name is part of the name; a link that names no
    // target.
    {"-rw-r--r--    1 0        0               1 Mar  5  1999 a -> b", false, "F a -> b", "F a -> b", 1},
    {"lrwxrwxrwx    1 0        0               7 Jan 31  2020 bin", false, "", "L bin", 7},
    {"lrwxrwxrwx    1 0        0               7 Jan 31  2020 my link -> far away", false, "D my link", "D my link", 7},
    {"drwxr-xr-x    2 0        0            4096 Dec 15 16:29 .", false, "", ""},
    {"drwxr-xr-x    2 0        0            4096 Dec 15 16:29 ..", false, "", ""},
    // Names outside ASCII, as UTF-8.
    {"-rw-r--r--    1 0        0               1 Dec 15 16:29 men\xc3\xba.txt", false, "F men\xfa.txt", "F men\xfa.txt",
     1},
    // Owners named like a month, then a numeric group and the size: the
    // columns say which is which, not the look of the words. A false day
    // ("may 50 1999") is no date either.
    {"-rw-r--r--    1 jan      100          2048 Mar  5  1999 jan.txt", false, "F jan.txt", "F jan.txt", 2048},
    {"-rw-r--r--    1 may      50           1999 Mar  5  1999 may.txt", false, "F may.txt", "F may.txt", 1999},
    {"-rw-r--r--    1 dec      5            2020 Dec 15 16:29 dec.txt", false, "F dec.txt", "F dec.txt", 2020},
    {"-rw-r--r--    1 user     may          4096 Mar  5  1999 group.txt", false, "F group.txt", "F group.txt", 4096},
    // Bad lines: no date columns (the browser reads the last word), a
    // month that is none, a time style of another kind, garbage.
    {"-rw-r--r-- 1 x y 5 somefile", false, "F somefile", ""},
    {"drwxr-xr-x   2 a  b  512 Foo  4  1999 pub", false, "D pub", ""},
    {"-rw-r--r-- 1 user group 1234 2023-05-01 12:00 iso.txt", false, "F iso.txt", ""},
    {"garbage", false, "", ""},
    {"-", false, "F -", ""},
    // IIS in its DOS form: two- and four-digit years, AM and PM, names with
    // blanks.
    {"12-25-96  09:05PM       <DIR>          Public", true, "D Public", "D Public"},
    {"01-02-97  12:15PM                 1234 a b.txt", true, "F a b.txt", "F a b.txt", 1234},
    {"03-15-05  10:30AM       <DIR>          Program Files", true, "D Program Files", "D Program Files"},
    {"11-30-2010  04:00PM                5 four digit.txt", true, "F four digit.txt", "F four digit.txt", 5},
    {"12-25-96  09:05PM       <DIR>          .", true, "", ""},
    {"12-25-96  09:05PM", true, "", ""},
    // IIS in its UNIX form, world-writable entries too.
    {"-rwxrwxrwx   1 owner    group          42 Aug  1  1998 unix.txt", true, "F unix.txt", "F unix.txt", 42},
    {"drwxrwxrwx   1 owner    group           0 Aug  1  1998 shared dir", true, "D shared dir", "D shared dir"},
    {"-rwxr-xr-x   1 owner    group          42 Aug  1  1998 two words.txt", true, "F two words.txt", "F two words.txt",
     42},
};

TEST(FtpListingReaders, TheWindowAndTheBrowserReadEveryLineAlike)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        unsigned long nSize = 0;
        const std::string browser = BrowserEntry(c.line, c.dos ? FTPSERVER_WINNT : FTPSERVER_UNIX);
        const std::string window = WindowEntry(c.line, c.dos ? FTPSERVER_WINNT : FTPSERVER_UNIX, &nSize);
        EXPECT_EQ(browser, c.browser);
        EXPECT_EQ(window, c.window);
        if (!window.empty())
            EXPECT_EQ(nSize, c.size);
    }
}

}  // namespace
