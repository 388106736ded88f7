// The shared file rules: only regular files are opened (a FIFO never holds a
// reader up), a damaged file is kept beside itself under a name no earlier
// copy has and the user told once, the safe writer replaces a link rather
// than writing through it, and temporary files of interrupted saves go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/responder.h"
#include "platform/base/safefile.h"
#include "support/keptaside.h"
#include "tempdir.h"

TEST(DataFile, OnlyRegularFilesAreOpenedAndOthersAreKeptAside)
{
    TempDir dir;
    CModalResponder r;
    const std::string fifo = dir / "users.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir / "prefs.dat";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder}) {
        CFile plain;
        EXPECT_FALSE(plain.Open(path.c_str(), CFile::modeRead));  // returns at once
        CFile file;
        CFileException e;
        BOOL kept = FALSE;
        EXPECT_FALSE(OpenDataFile(file, path.c_str(), CFile::modeRead, &e, &kept));
        EXPECT_TRUE(kept);
        EXPECT_TRUE(IsMissingFileCause(e.m_cause));
        struct stat st;
        EXPECT_NE(::lstat(path.c_str(), &st), 0);
        ASSERT_EQ(KeptAside(path).size(), 1u);
    }
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_NE(r.Asked()[0].text.find(fifo), std::string::npos);
    EXPECT_NE(r.Asked()[0].text.find(KeptAside(fifo)[0]), std::string::npos);
    EXPECT_EQ(r.Asked()[0].caption, "Velnaro");
}

TEST(DataFile, KeptCopiesNeverReplaceEachOther)
{
    TempDir dir;
    CModalResponder r;
    const std::string path = dir / "Library.dat";
    for (const char* bytes : {"first", "second", "third"}) {
        WriteAll(path, bytes);
        EXPECT_FALSE(KeepDamagedFile(path.c_str()).IsEmpty());
    }
    const std::vector<std::string> copies = KeptAside(path);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(ReadAll(copies[0]), "first");
    EXPECT_EQ(ReadAll(copies[1]), "second");
    EXPECT_EQ(ReadAll(copies[2]), "third");
    // Told once for each copy, naming it.
    ASSERT_EQ(r.Asked().size(), 3u);
    EXPECT_NE(r.Asked()[2].text.find(copies[2]), std::string::npos);
    // Nothing there: nothing kept, nothing said.
    EXPECT_TRUE(KeepDamagedFile((dir / "none.dat").c_str()).IsEmpty());
    EXPECT_EQ(r.Asked().size(), 3u);
}

TEST(DataFile, SavesReplaceALinkAndLeaveItsTargetAlone)
{
    TempDir dir;
    const std::string target = dir / "elsewhere";
    WriteAll(target, "not ours");
    const std::string path = dir / "registry.dat";
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteFileSafely(path.c_str(), "new"));
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(ReadAll(target), "not ours");
}

// Opening a data file to append to it: whatever stands at its name, the
// bytes written end up in a regular file there, nothing outside is written
// through a link, what showed through a link is kept in the new file, and
// what is no file is kept aside.
TEST(DataFile, InPlaceOpensNeverWriteThroughALink)
{
    enum class There { nothing, file, link, dangling, linkToFolder, folder, fifo };
    struct Case {
        const char* name;
        There there;
        const char* after;  // what the file holds after " more" was appended
        size_t nKept;       // copies kept aside
    };
    const Case cases[] = {
        {"nothing there", There::nothing, " more", 0},
        {"a regular file", There::file, "mail more", 0},
        {"a link to a file", There::link, "elsewhere more", 0},
        {"a link to nothing", There::dangling, " more", 1},
        {"a link to a folder", There::linkToFolder, " more", 1},
        {"a folder", There::folder, " more", 1},
        {"a FIFO", There::fifo, " more", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CModalResponder r;
        const std::string path = dir / "messages.bdy";
        const std::string target = dir / "elsewhere";
        WriteAll(target, "elsewhere");
        ::mkdir((dir / "folder").c_str(), 0700);
        switch (c.there) {
        case There::nothing: break;
        case There::file: WriteAll(path, "mail"); break;
        case There::link: ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); break;
        case There::dangling: ASSERT_EQ(::symlink((dir / "gone").c_str(), path.c_str()), 0); break;
        case There::linkToFolder: ASSERT_EQ(::symlink((dir / "folder").c_str(), path.c_str()), 0); break;
        case There::folder: ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); break;
        case There::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        }
        CFile file;
        ASSERT_TRUE(OpenDataFileInPlace(file, path.c_str()));
        file.SeekToEnd();
        file.Write(" more", 5);
        file.Close();
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadAll(path), c.after);
        EXPECT_EQ(ReadAll(target), "elsewhere");
        EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
        EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
        EXPECT_EQ(KeptAside(path).size(), c.nKept);
        EXPECT_EQ(r.Asked().size(), c.nKept);  // each copy told
    }
}

// A copy kept of a file that stays where it is: the bytes as they were,
// untouched by what is written over the file afterwards.
TEST(DataFile, ACopyKeptAsideKeepsTheBytesAsTheyWere)
{
    TempDir dir;
    const std::string path = dir / "messages.hdr";
    WriteAll(path, "as it was");
    const CString strCopy = KeepDamagedCopy(path.c_str());
    ASSERT_FALSE(strCopy.IsEmpty());
    ASSERT_TRUE(WriteFileSafely(path.c_str(), "mended"));
    EXPECT_EQ(ReadAll(path), "mended");
    ASSERT_EQ(KeptAside(path), std::vector<std::string>{strCopy.str()});
    EXPECT_EQ(ReadAll(strCopy.str()), "as it was");
    EXPECT_TRUE(KeepDamagedCopy((dir / "none").c_str()).IsEmpty());
}

// Reading a data file ends one of four ways whatever stands in its place; a
// damaged file is kept aside (unless its caller keeps it) and told once.
TEST(DataFile, ReadArchiveFileTellsLoadedMissingUnreadableAndDamaged)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& dir)> make;
        UINT nFlags;
        DataFileRead expected;
        bool bKeptAside;  // OpenDataFile kept something not a file aside
        size_t nCopies;   // copies beside the path afterwards
        bool bStaysThere;
        const char* text;  // what the loader read
    };
    const auto whole = [](const std::string& path, const std::string&) {
        ASSERT_TRUE(WriteArchiveFile(path.c_str(), [](CArchive& ar) { ar << LONG(7) << CString("seven"); }));
    };
    const auto cut = [](const std::string& path, const std::string&) { WriteAll(path, std::string("\x07\0\0", 3)); };
    const Case cases[] = {
        {"whole file", whole, 0, DataFileRead::loaded, false, 0, true, "seven"},
        {"no file", [](const std::string&, const std::string&) {}, 0, DataFileRead::missing, false, 0, false, ""},
        {"cut short", cut, 0, DataFileRead::damaged, false, 1, false, ""},
        {"cut short, caller keeps it", cut, readCallerKeepsDamaged, DataFileRead::damaged, false, 0, true, ""},
        {"empty file", [](const std::string& p, const std::string&) { WriteAll(p, ""); }, 0, DataFileRead::damaged,
         false, 1, false, ""},
        {"directory", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, 0,
         DataFileRead::missing, true, 1, false, ""},
        {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0,
         DataFileRead::missing, true, 1, false, ""},
        {"link to a whole file",
         [&](const std::string& p, const std::string& d) {
             whole(d + "/target", d);
             ASSERT_EQ(::symlink((d + "/target").c_str(), p.c_str()), 0);
         },
         0, DataFileRead::loaded, false, 0, true, "seven"},
        {"link to nothing",
         [](const std::string& p, const std::string& d) {
             ASSERT_EQ(::symlink((d + "/nowhere").c_str(), p.c_str()), 0);
         },
         0, DataFileRead::missing, false, 0, true, ""},
        {"link to a directory",
         [](const std::string& p, const std::string& d) {
             ASSERT_EQ(::mkdir((d + "/folder").c_str(), 0700), 0);
             ASSERT_EQ(::symlink((d + "/folder").c_str(), p.c_str()), 0);
         },
         0, DataFileRead::missing, true, 1, false, ""},
        {"link to itself",
         [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); }, 0,
         DataFileRead::unreadable, false, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CModalResponder r;
        const std::string path = dir / "sites.dat";
        c.make(path, dir.path());
        CString strRead;
        BOOL bKeptAside = FALSE;
        const DataFileRead result = ReadArchiveFile(
            path.c_str(),
            [&](CArchive& ar) {
                LONG n = 0;
                CString s;
                ar >> n >> s;
                strRead = s;
            },
            c.nFlags, &bKeptAside);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(bool(bKeptAside), c.bKeptAside);
        EXPECT_EQ(KeptAside(path).size(), c.nCopies);
        EXPECT_EQ(r.Asked().size(), c.nCopies);  // told once for each copy
        struct stat st;
        EXPECT_EQ(::lstat(path.c_str(), &st) == 0, c.bStaysThere);
        if (c.expected == DataFileRead::loaded) {
            EXPECT_STREQ(static_cast<LPCTSTR>(strRead), c.text);
        }
    }
}

// A reader that finds bytes not of its file throws, and any of the
// library's exceptions counts as damage, not only the archive's.
TEST(DataFile, ReadDataFileKeepsAsideWhatTheReaderRejects)
{
    TempDir dir;
    CModalResponder r;
    const std::string path = dir / "prefs.dat";
    WriteAll(path, "not ours");
    EXPECT_EQ(ReadDataFile(path.c_str(), [](CFile&) { throw CMemoryException(); }), DataFileRead::damaged);
    ASSERT_EQ(KeptAside(path).size(), 1u);
    EXPECT_EQ(ReadAll(KeptAside(path)[0]), "not ours");
    WriteAll(path, "ours");
    std::string text(4, '\0');
    EXPECT_EQ(ReadDataFile(path.c_str(), [&](CFile& f) { f.Read(text.data(), 4); }), DataFileRead::loaded);
    EXPECT_EQ(text, "ours");
    EXPECT_EQ(KeptAside(path).size(), 1u);
}
