// The FTP window's local side and list order: size texts, the four sort
// keys, which server names may become local names, and deleting local trees
// without following links, on real files in a temporary directory.
#include "ftp/ftpentry.h"
#include "ftp/ftplocal.h"
#include "platform/base/lasterror.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <ctime>
#include <string>
#include <vector>

namespace {

TEST(FtpLocal, FormatSize)
{
    // The texts are padded to six characters, and only the largest value outgrows them. Kilobytes
    // round up: 1 byte is 1K and 734003 bytes, 716.8 KB, is 717K. 1022976 is exactly 999 * 1024
    // and still fits, while 1023000 is just above it and moves on to 1.0M. The last size is 2^64 -
    // 1, which comes to 2^24 = 16777216 terabytes.
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "    0K"},
        {1, "    1K"},
        {999, "    1K"},
        {1000, "    1K"},
        {1023, "    1K"},
        {1536, "    2K"},
        {734003, "  717K"},
        {1022976, "  999K"},
        {1023000, "  1.0M"},
        {1048576, "  1.0M"},
        {1300000, "  1.2M"},
        {1363149, "  1.3M"},
        {10380902, "  9.9M"},
        {10485760, "   10M"},
        {1047527424, "  999M"},
        {1073741824, "  1.0G"},
        {1181116006, "  1.1G"},
        {4294967295u, "  4.0G"},
        // A server's sizes past 4 GB are shown as they are, not cut to 32 bits.
        {4294967296ull, "  4.0G"},
        {5368709120ull, "  5.0G"},
        {1099511627776ull, "  1.0T"},
        {18446744073709551615ull, "16777216T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CFtpDirEntry::FormatSize(c.size)), c.text) << c.size;
}

// Entries made only for their sort keys.
class CKeyEntry : public CFtpLocalEntry {
public:
    CKeyEntry(const char* name, time_t t, unsigned long size)
    {
        m_strName = name;
        m_time = t;
        m_nSize = size;
    }
};

// Returns the names in sorted order and leaves the vector itself as it was, so a test can sort the
// same entries by one key after another.
std::vector<std::string> Sorted(std::vector<CKeyEntry>& entries, int key)
{
    // The array holds only the addresses of the vector's elements, so the vector must neither grow
    // nor go away while the array is in use, and nothing here may delete them.
    CObArray a;
    for (CKeyEntry& e : entries)
        a.Add(&e);
    SortEntries(a, key);
    std::vector<std::string> names;
    for (int i = 0; i < a.GetSize(); ++i)
        names.push_back((const char*)static_cast<CFtpDirEntry*>(a[i])->m_strName);
    return names;
}

TEST(FtpLocal, SortKeys)
{
    // Each entry tests an edge of some key: a time before 1970, the largest signed 32-bit time, a
    // size above the signed 32-bit range, a name ending in a dot and names with no dot at all.
    std::vector<CKeyEntry> e = {{"b.TXT", 300, 5},  {"readme", -5, 4000000000u}, {"A.c", 100, 7},
                                {"trail.", 200, 0}, {"z.bin", 0x7FFFFFFF, 1},    {"Makefile", 50, 2}};
    // Case is ignored: by plain byte values "Makefile" would come before "b.TXT".
    EXPECT_EQ(Sorted(e, FTP_SORT_NAME),
              (std::vector<std::string>{"A.c", "b.TXT", "Makefile", "readme", "trail.", "z.bin"}));
    // No extension sorts as a blank: after "trail." (empty), before letters.
    EXPECT_EQ(Sorted(e, FTP_SORT_EXTENSION),
              (std::vector<std::string>{"trail.", "readme", "Makefile", "z.bin", "A.c", "b.TXT"}));
    // Times are signed 32-bit numbers, sizes unsigned 64-bit ones.
    EXPECT_EQ(Sorted(e, FTP_SORT_DATE),
              (std::vector<std::string>{"readme", "Makefile", "A.c", "trail.", "b.TXT", "z.bin"}));
    // Read as a signed 32-bit number, 4000000000 would be negative and "readme" would come first
    // instead of last.
    EXPECT_EQ(Sorted(e, FTP_SORT_SIZE),
              (std::vector<std::string>{"trail.", "z.bin", "Makefile", "b.TXT", "A.c", "readme"}));
    // A size past 4 GB sorts by its whole value, not by its low 32 bits.
    std::vector<CKeyEntry> big = {{"5G.iso", 0, 5000000000ul}, {"4G.iso", 0, 4000000000ul}, {"small", 0, 1}};
    // The low 32 bits of 5000000000 are 705032704, which would put "5G.iso" before "4G.iso".
    EXPECT_EQ(Sorted(big, FTP_SORT_SIZE), (std::vector<std::string>{"small", "4G.iso", "5G.iso"}));
    // The blank is the key that "readme" and "Makefile" share above, which is why those two stay
    // in the order they were listed.
    EXPECT_EQ(std::string(GetExtensionKey("noext")), " ");
    // Only what follows the last dot counts.
    EXPECT_EQ(std::string(GetExtensionKey("a.b.tar")), "tar");

    // Long lists come out in order, and equal keys keep the order they
    // came in.
    for (int n : {8, 9, 35, 36, 500}) {
        std::vector<CKeyEntry> many;
        // 7919 shares no factor with these lengths, so the times are the numbers 0 to n - 1, each
        // once, out of order. For n = 8 they run 0, 7, 6, 5, 4, 3, 2, 1.
        for (int i = 0; i < n; ++i)
            many.emplace_back("", time_t((i * 7919) % n), 0);
        // Addresses are taken only after the vector is filled, because emplace_back may move its
        // elements.
        CObArray a;
        for (CKeyEntry& x : many)
            a.Add(&x);
        SortEntries(a, FTP_SORT_DATE);
        for (int i = 1; i < n; ++i)
            EXPECT_LE(static_cast<CFtpDirEntry*>(a[i - 1])->m_time, static_cast<CFtpDirEntry*>(a[i])->m_time) << n;
    }
    // The three equal times arrive as c, a, b. A sort that fell back on the name would give a, b,
    // c and fail here.
    std::vector<CKeyEntry> same = {{"c", 5, 0}, {"a", 5, 0}, {"b", 5, 0}, {"first", 1, 0}};
    EXPECT_EQ(Sorted(same, FTP_SORT_DATE), (std::vector<std::string>{"first", "c", "a", "b"}));
}

TEST(FtpLocal, SafeLocalNames)
{
    // Two leading dots alone do not rule a name out, only the exact names "." and ".." do. Both
    // kinds of slash are refused, although a backslash is an ordinary character in a UNIX file
    // name, and so are control characters, 0x7F among them.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"file.txt", true}, {"My File", true},    {"..hidden", true},  {".profile", true}, {"", false},
        {".", false},       {"..", false},        {"../x", false},     {"a/b", false},     {"a\\b", false},
        {"/etc", false},    {"tab\there", false}, {"bell\x07", false}, {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeLocalName(c.name) != 0, c.safe) << c.name;
}

TEST(FtpLocal, DirectoryTextsAndContainment)
{
    // The parent of the root is the root itself. A relative text is appended and then reduced, so
    // "c/../d" under /a/b gives /a/b/d, while a text that starts with a slash replaces the current
    // directory.
    EXPECT_EQ(std::string(ResolveLocalDirectory("/a/b", "..")), "/a");
    EXPECT_EQ(std::string(ResolveLocalDirectory("/", "..")), "/");
    EXPECT_EQ(std::string(ResolveLocalDirectory("/a/b", "c/../d")), "/a/b/d");
    EXPECT_EQ(std::string(ResolveLocalDirectory("/a/b", "/x/./y/")), "/x/y");
    // The root already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(std::string(JoinLocalPath("/", "f")), "/f");
    EXPECT_EQ(std::string(JoinLocalPath("/a", "f")), "/a/f");

    QTemporaryDir tmp, outside;
    const QByteArray root = tmp.path().toUtf8();
    QDir(tmp.path()).mkpath("start/sub");
    // "away" lies under start by its text but leads to the other temporary directory, so comparing
    // path texts alone would give the wrong answer for it.
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (root + "/start/away").constData()), 0);
    const CString start = (root + "/start").constData();
    // new.bin does not exist yet, as with a file about to be written. Its directory must exist,
    // though, which is why the path through "missing" is refused below.
    EXPECT_TRUE(IsLocalPathUnder(start + "/new.bin", start));
    EXPECT_TRUE(IsLocalPathUnder(start + "/sub/new.bin", start));
    // A directory that is a link to elsewhere leads outside.
    EXPECT_FALSE(IsLocalPathUnder(start + "/away/new.bin", start));
    EXPECT_FALSE(IsLocalPathUnder((root + "/new.bin").constData(), start));
    EXPECT_FALSE(IsLocalPathUnder(start + "/missing/new.bin", start));
}

TEST(FtpLocal, ReadsEntriesWithTheirTexts)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    QDir(tmp.path()).mkpath("Sub Dir");
    {
        // The block closes the file before its mode and time are set. A write flushed later would
        // replace the time given by utime.
        QFile f(tmp.path() + "/ReadMe.TXT");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    ASSERT_EQ(::symlink("/etc", (root + "/etclink").constData()), 0);
    ASSERT_EQ(::chmod((root + "/ReadMe.TXT").constData(), 0444), 0);
    // 5 March 1996, 14:07:33 local time.
    std::tm tm{};
    // Years count from 1900 and months from 0, so 96 and 2 mean March 1996.
    tm.tm_year = 96;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 33;
    // A negative value lets mktime work out whether daylight saving applies, so the test holds in
    // any time zone.
    tm.tm_isdst = -1;
    const time_t when = std::mktime(&tm);
    utimbuf times{when, when};
    ASSERT_EQ(::utime((root + "/ReadMe.TXT").constData(), &times), 0);

    CObArray dirs, files;
    ASSERT_TRUE(ReadLocalEntries(root.constData(), dirs, files));
    // The link to /etc is counted among the files, which leaves one directory and two files.
    ASSERT_EQ(dirs.GetSize(), 1);
    ASSERT_EQ(files.GetSize(), 2);
    // A directory is read in no fixed order, so the files are sorted before they are picked by
    // index. "etclink" comes before "ReadMe.TXT" because case is ignored.
    SortEntries(files, FTP_SORT_NAME);
    auto* dir = static_cast<CFtpDirEntry*>(dirs[0]);
    auto* link = static_cast<CFtpDirEntry*>(files[0]);
    auto* file = static_cast<CFtpDirEntry*>(files[1]);
    EXPECT_EQ(std::string(dir->m_strName), "Sub Dir");
    EXPECT_TRUE(dir->IsDirectory());
    // A link to a directory is a leaf row, never entered.
    EXPECT_EQ(std::string(link->m_strName), "etclink");
    EXPECT_FALSE(link->IsDirectory());
    EXPECT_TRUE(link->IsLink());
    EXPECT_EQ(std::string(file->m_strName), "ReadMe.TXT");
    EXPECT_EQ(file->m_nSize, 5u);
    CString date, time, attributes;
    file->GetDateTimeText(date, time);
    file->GetAttributeText(attributes);
    EXPECT_EQ(std::string(date), "03/05/96");
    EXPECT_EQ(std::string(time), "02:07 PM");
    // Mode 0444 shows as read-only, with the other three places left as dashes.
    EXPECT_EQ(std::string(attributes), "r---");
    // The entry keeps its time in whole minutes: 14:07:33 becomes 14:07:00.
    EXPECT_EQ(file->m_time, when - 33);
    // The caller owns the entries that ReadLocalEntries adds, and the arrays do not delete them.
    for (CObArray* a : {&dirs, &files})
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);

    EXPECT_FALSE(ReadLocalEntries((root + "/missing").constData(), dirs, files));
    // 3 is the Win32 code for a path that is not found.
    EXPECT_EQ(GetLastError(), 3u);
}

TEST(FtpLocal, DeletingATreeNeverFollowsALink)
{
    QTemporaryDir tmp, outside;
    const QByteArray root = tmp.path().toUtf8();
    QDir(tmp.path()).mkpath("tree/a/b");
    QFile(outside.path() + "/keep.txt").open(QIODevice::WriteOnly);
    for (const char* name : {"tree/f1", "tree/a/f2", "tree/a/b/f3"}) {
        QFile f(tmp.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Links stand at two depths of the tree, so both the top level and the recursion have to
    // remove the link itself and leave its target alone.
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (root + "/tree/a/out").constData()), 0);
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (root + "/tree/out2").constData()), 0);
    // Shared by all the deletions below; the callback adds an entry for each failure it is told
    // of.
    std::vector<int> reports;
    EXPECT_TRUE(DeleteLocalEntry((root + "/tree").constData(), [&](int mode) { reports.push_back(mode); }));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/tree"));
    // The file behind both links is still there, so neither was entered.
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep.txt"));

    // A link at the top is deleted by itself.
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (root + "/top").constData()), 0);
    EXPECT_TRUE(DeleteLocalEntry((root + "/top").constData(), [&](int mode) { reports.push_back(mode); }));
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep.txt"));

    // A read-only file is refused with access denied; the rest goes.
    QDir(tmp.path()).mkpath("t2/d");
    QFile(tmp.path() + "/t2/d/x").open(QIODevice::WriteOnly);
    QFile(tmp.path() + "/ro").open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod((root + "/ro").constData(), 0444), 0);
    std::vector<DWORD> codes;
    // The error code is read inside the callback, before a later system call can change it.
    EXPECT_FALSE(DeleteLocalEntry((root + "/ro").constData(), [&](int mode) {
        reports.push_back(mode);
        codes.push_back(GetLastError());
    }));
    EXPECT_TRUE(DeleteLocalEntry((root + "/t2").constData(), [&](int mode) { reports.push_back(mode); }));
    // One report in the whole test: the link at the top and the tree t2 went without any, and only
    // the read-only file caused one.
    EXPECT_EQ(reports, std::vector<int>{2});
    EXPECT_EQ(codes, std::vector<DWORD>{5});
    // POSIX lets the owner of a directory unlink a file of mode 0444, so this refusal depends on a
    // check of the file's own mode.
    EXPECT_TRUE(QFile::exists(tmp.path() + "/ro"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/t2"));
}

TEST(FtpLocal, RenameAsksBeforeReplacing)
{
    QTemporaryDir tmp;
    const QByteArray root = tmp.path().toUtf8();
    QFile(tmp.path() + "/a").open(QIODevice::WriteOnly);
    QFile(tmp.path() + "/b").open(QIODevice::WriteOnly);
    // POSIX rename replaces an existing target without a word, so the target has to be looked for
    // first. 183 is the Win32 code for a file that already exists.
    EXPECT_FALSE(RenameLocalEntry((root + "/a").constData(), (root + "/b").constData(), FALSE));
    EXPECT_EQ(GetLastError(), 183u);
    EXPECT_TRUE(QFile::exists(tmp.path() + "/a"));
    EXPECT_TRUE(RenameLocalEntry((root + "/a").constData(), (root + "/b").constData(), TRUE));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/a"));
    EXPECT_TRUE(RenameLocalEntry((root + "/b").constData(), (root + "/Keep Case").constData(), FALSE));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/Keep Case"));
}

}  // namespace
