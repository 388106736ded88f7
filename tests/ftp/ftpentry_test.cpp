#include "ftp/ftpentry.h"
#include "support/ftplisting.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ParsedEntry {
    bool accepted = false;
    bool directory = false;
    std::string name, owner, group, attributes, date, time;
    unsigned long size = 0;
    bool link = false;
};

ParsedEntry Parse(const std::string& line, int nServerType)
{
    std::unique_ptr<CFtpDirEntry> entry(CreateEntryForLine(line.c_str(), nServerType));
    std::string copy = line;
    ParsedEntry r;
    r.accepted = entry->ParseLine(copy.data()) != 0;
    if (!r.accepted)
        return r;
    r.directory = entry->IsDirectory() != 0;
    r.name = (const char*)entry->m_strName;
    r.owner = (const char*)entry->m_strOwner;
    r.group = (const char*)entry->m_strGroup;
    r.size = entry->m_nSize;
    CString a, d, t;
    entry->GetAttributeText(a);
    entry->GetDateTimeText(d, t);
    r.attributes = (const char*)a;
    r.date = (const char*)d;
    r.time = (const char*)t;
    if (auto* unix = dynamic_cast<CFtpUnixEntry*>(entry.get()))
        r.link = unix->m_bIsLink != 0;
    return r;
}

struct Row {
    const char* line;
    int serverType;
    bool accepted;
    bool directory = false;
    const char* name = "";
    unsigned long size = 0;
    const char* owner = "";
    const char* group = "";
    const char* attributes = "";
    const char* date = "";
    const char* time = "";
};

// Lines as vsftpd, UNIX servers and DOS/Windows NT servers send them.
const Row kRows[] = {
    // vsftpd: numeric owner and group, a year instead of a time for old files.
    {"-rw-r--r--    1 0        0          1048576 Jan 15  1995 readme.txt", 10, true, false, "readme.txt", 1048576, "0",
     "0", "-rw-r--r--", "01/15/95", "12:00am"},
    {"drwxrwxrwx    2 1000     1000         4096 Dec 31  2024 incoming", 10, true, true, "incoming", 0 + 4096, "1000",
     "1000", "drwxrwxrwx", "12/31/24", "12:00am"},
    // No group word: the number after the owner is the size.
    {"-rw-r--r--   1 user   1234 Jan 15  1995 readme", 10, true, false, "readme", 1234, "user", "", "-rw-r--r--",
     "01/15/95", "12:00am"},
    // A name with inner blanks stays whole.
    {"-rw-------   1 user  staff  7 Feb  3  2001 my notes.txt", 10, true, false, "my notes.txt", 7, "user", "staff",
     "-rw-------", "02/03/01", "12:00am"},
    // A link keeps its own name; the target is never taken as a name.
    {"lrwxrwxrwx   1 root  root   7 Jan 31  2020 bin -> usr/bin", 10, true, true, "bin", 7, "root", "root",
     "lrwxrwxrwx", "01/31/20", "12:00am"},
    {"lrwxrwxrwx   1 root  root   9 Jan 31  2020 evil -> ../../etc", 10, true, true, "evil", 9, "root", "root",
     "lrwxrwxrwx", "01/31/20", "12:00am"},
    // Set-user, set-group and sticky, with and without execute.
    {"-rwsr-Sr-T   1 a  b  1 Jun  9  1999 odd", 10, true, false, "odd", 1, "a", "b", "-rwsr-Sr-T", "06/09/99",
     "12:00am"},
    {"drwxrwxrwt   9 a  b  1 Jun  9  1999 tmp", 10, true, true, "tmp", 1, "a", "b", "drwxrwxrwt", "06/09/99",
     "12:00am"},
    // Lines that are no entries.
    {"total 12", 10, false},
    {"drwxr-xr-x   2 a  b  512 Mar  4  1999 .", 10, false},
    {"drwxr-xr-x   2 a  b  512 Mar  4  1999 ..", 10, false},
    {"drwxr-xr-x   2 a  b  512 Foo  4  1999 pub", 10, false},
    {"[VMS] DISK$USER:[ANON]", 12, false},
    // DOS/Windows NT: years 96, 99 and 05, names with blanks, AM and PM.
    {"12-25-96  09:05PM       <DIR>          Public", 14, true, true, "Public", 0, "", "", "----", "12/25/96",
     "09:05pm"},
    {"01-02-97  12:15PM                 1234 a b.txt", 14, true, false, "a b.txt", 1234, "", "", "----", "01/02/97",
     "12:15pm"},
    {"07-04-99  12:01AM                   10 midnight.txt", 14, true, false, "midnight.txt", 10, "", "", "----",
     "07/04/99", "12:01am"},
    {"03-15-05  10:30AM       <DIR>          Program Files", 17, true, true, "Program Files", 0, "", "", "----",
     "03/15/05", "10:30am"},
    {"11-30-2010  04:00PM                5 four digit.txt", 14, true, false, "four digit.txt", 5, "", "", "----",
     "11/30/10", "04:00pm"},
    {"12-25-96  09:05PM       <DIR>          .", 14, false},
    {"12-25-96  09:05PM       <DIR>          ..", 14, false},
    // Windows NT servers may send the UNIX form, world-writable directories too.
    {"-rwxrwxrwx   1 owner    group          42 Aug  1  1998 unix.txt", 14, true, false, "unix.txt", 42, "owner",
     "group", "-rwxrwxrwx", "08/01/98", "12:00am"},
    {"drwxrwxrwx   1 owner    group           0 Aug  1  1998 shared", 14, true, true, "shared", 0, "owner", "group",
     "drwxrwxrwx", "08/01/98", "12:00am"},
    // Other server types always read the UNIX form.
    {"12-25-96  09:05PM       <DIR>          Public", 10, false},
};

TEST(FtpListingParsers, LinesOfUnixVsftpdAndDosListings)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.line);
        ParsedEntry e = Parse(row.line, row.serverType);
        ASSERT_EQ(e.accepted, row.accepted);
        if (!row.accepted)
            continue;
        EXPECT_EQ(e.directory, row.directory);
        EXPECT_EQ(e.name, row.name);
        EXPECT_EQ(e.size, row.size);
        EXPECT_EQ(e.owner, row.owner);
        EXPECT_EQ(e.group, row.group);
        EXPECT_EQ(e.attributes, row.attributes);
        EXPECT_EQ(e.date, row.date);
        EXPECT_EQ(e.time, row.time);
    }
}

TEST(FtpListingParsers, ATimeWithoutYearIsThisYearUnlessThatLiesAhead)
{
    const time_t now = std::time(nullptr);
    // A day back, a few hours ahead (a server whose clock runs ahead of
    // ours) and two days ahead of now, as a UNIX listing shows them: only
    // the last lies too far ahead to be of this year.
    const struct {
        time_t offset;
        int yearsBack;
    } cases[] = {{-86400, 0}, {3 * 3600, 0}, {2 * 86400, 1}};
    for (const auto& c : cases) {
        const time_t t = now + c.offset;
        std::tm tm{};
        localtime_r(&t, &tm);
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char line[128];
        std::snprintf(line, sizeof line, "drwxr-xr-x   2 user  staff  512 %s %2d %02d:%02d pub", months[tm.tm_mon],
                      tm.tm_mday, tm.tm_hour, tm.tm_min);
        std::unique_ptr<CFtpDirEntry> entry(CreateEntryForLine(line, 10));
        ASSERT_TRUE(entry->ParseLine(line));
        std::tm got{};
        localtime_r(&entry->m_time, &got);
        EXPECT_EQ(got.tm_year, tm.tm_year - c.yearsBack) << line;
        EXPECT_EQ(got.tm_mon, tm.tm_mon);
        EXPECT_EQ(got.tm_mday, tm.tm_mday);
        EXPECT_EQ(got.tm_hour, tm.tm_hour);
        EXPECT_EQ(got.tm_min, tm.tm_min);
        EXPECT_EQ(entry->m_strName, "pub");
        EXPECT_EQ(entry->m_nSize, 512u);
    }
}

// Lines are taken as they become whole: an unfinished line waits for the
// rest of its bytes, and counts once the listing has ended; directories and
// files go to their own arrays; a line beyond the bound is not taken.
TEST(FtpListingParsers, SplittingKeepsTheUnfinishedLineAndSortsDirectoriesFromFiles)
{
    const std::string text = "total 8\r\n"
                             "drwxr-xr-x   2 a  b  512 Mar  4  1999 pub\r\n"
                             "\r\n"
                             "-rw-r--r--   1 a  b  100 Mar  4  1999 file\n"
                             "-rw-r--r--   1 a  b  100 Mar  4  1999 unfini";
    CObArray directories, files;
    CFtpListLines lines;
    BOOL bMore = TRUE;
    std::memcpy(lines.GetWriteArea(text.size()), text.data(), text.size());
    lines.Commit(text.size());
    EXPECT_EQ(TakeListEntries(lines, 10, 2, directories, files, bMore), 2);
    EXPECT_TRUE(bMore);
    EXPECT_EQ(TakeListEntries(lines, 10, 100, directories, files, bMore), 0);
    EXPECT_FALSE(bMore);
    ASSERT_EQ(directories.GetSize(), 1);
    EXPECT_EQ(files.GetSize(), 0);
    const std::string rest = "shed\r";
    std::memcpy(lines.GetWriteArea(rest.size()), rest.data(), rest.size());
    lines.Commit(rest.size());
    EXPECT_EQ(TakeListEntries(lines, 10, 100, directories, files, bMore), 1);
    lines.EndListing();
    EXPECT_EQ(TakeListEntries(lines, 10, 100, directories, files, bMore), 0);
    ASSERT_EQ(files.GetSize(), 1);
    EXPECT_EQ(static_cast<CFtpDirEntry*>(directories[0])->m_strName, "pub");
    EXPECT_EQ(static_cast<CFtpDirEntry*>(files[0])->m_strName, "unfinished");

    // A last line without its end counts once the listing is over.
    ReadWholeListing("-rw-r--r--   1 a  b  100 Mar  4  1999 last", 10, directories, files);
    ASSERT_EQ(files.GetSize(), 2);
    EXPECT_EQ(static_cast<CFtpDirEntry*>(files[1])->m_strName, "last");
    for (CObArray* a : {&directories, &files})
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);
}

TEST(FtpListingParsers, EntryTexts)
{
    CString date, time;
    FormatEntryDateTime(-1, date, time);
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_TRUE(time.IsEmpty());

    CFtpLocalEntry local;
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 31;
    tm.tm_hour = 0;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    ASSERT_TRUE(local.InitLocal("a.txt", 0x01 | 0x20 | 0x04 | 0x02, 3, std::mktime(&tm), 1, "", ""));
    local.GetDateTimeText(date, time);
    EXPECT_EQ(date, "01/31/26");
    EXPECT_EQ(time, "12:05 AM");
    CString attributes;
    local.GetAttributeText(attributes);
    EXPECT_EQ(attributes, "rash");
    EXPECT_FALSE(local.IsDirectory());
}

}  // namespace
