#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"
#include "tests/platform/tempdir.h"
#include "tests/support/testfaults.h"

TEST(FileTest, OpenFindsANameThatDiffersOnlyInCase)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Users");
    WriteAll(dir / "Users/Velnaro.ini", "x=1");
    CFile f;
    std::string mixed = dir / "users/VELNARO.INI";
    ASSERT_TRUE(f.Open(mixed.c_str(), CFile::modeRead));
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_STREQ(buf, "x=1");
    f.Close();
    // Writing through the other spelling replaces the same file.
    ASSERT_TRUE(f.Open(mixed.c_str(), CFile::modeCreate | CFile::modeWrite));
    f.Write("y=2", 3);
    f.Close();
    EXPECT_EQ(ReadAll(dir / "Users/Velnaro.ini"), "y=2");
    EXPECT_FALSE(std::filesystem::exists(dir / "users"));
    // A new file in a directory found by case goes there.
    std::string fresh = dir / "USERS/new.dat";
    ASSERT_TRUE(f.Open(fresh.c_str(), CFile::modeCreate | CFile::modeWrite));
    f.Close();
    EXPECT_TRUE(std::filesystem::exists(dir / "Users/new.dat"));
    // Files made or removed by others are seen too.
    WriteAll(dir / "Users/Other.dat", "o");
    std::string other = dir / "users/OTHER.dat";
    EXPECT_TRUE(f.Open(other.c_str(), CFile::modeRead));
    f.Close();
    std::filesystem::remove(dir / "Users/Other.dat");
    EXPECT_FALSE(f.Open(other.c_str(), CFile::modeRead));
    CFile::Remove(fresh.c_str());
    EXPECT_FALSE(std::filesystem::exists(dir / "Users/new.dat"));
}

// Where a name that is not on disk as written leads: its last part looked
// for beside parts that are there as written, or every part in turn.
TEST(FileTest, NamesNotOnDiskAsWrittenResolvePartByPart)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Users");
    WriteAll(dir / "Users/Velnaro.ini", "x");
    WriteAll(dir / "Users/a.txt", "a");
    WriteAll(dir / "Users/A.TXT", "A");
    std::filesystem::create_directory_symlink(dir / "Users", dir / "link");
    std::filesystem::create_symlink(dir / "gone", dir / "dead");
    const struct {
        const char* written;
        const char* resolved;
    } cases[] = {
        {"Users/VELNARO.INI", "Users/Velnaro.ini"},
        {"users/VELNARO.INI", "Users/Velnaro.ini"},
        {"Users/new.dat", "Users/new.dat"},
        {"USERS/new.dat", "Users/new.dat"},
        {"Users/missing/velnaro.ini", "Users/missing/velnaro.ini"},
        {"Users/../Users/velnaro.ini", "Users/../Users/Velnaro.ini"},
        {"Users//velnaro.ini", "Users//Velnaro.ini"},
        {"Users/NEW/", "Users/NEW/"},
        {"link/velnaro.ini", "link/Velnaro.ini"},
        {"dead/velnaro.ini", "dead/velnaro.ini"},
        {"Users/Velnaro.ini/x", "Users/Velnaro.ini/x"},
        {"Users/a.TXT", "Users/A.TXT"},  // no exact match: the first in name order
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePathCase((dir / c.written).c_str()), dir / c.resolved) << c.written;
}

TEST(FileTest, ErrorsCarryTheWindowsCodes)
{
    TempDir dir;
    struct Case {
        std::string path;
        UINT flags;
        DWORD code;
        int cause;
    } cases[] = {
        {dir / "missing.dat", CFile::modeRead, ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {dir / "nodir/missing.dat", CFile::modeRead, ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {dir.path(), CFile::modeRead, ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {dir / std::string(300, 'n'), CFile::modeCreate | CFile::modeWrite, ERROR_INVALID_NAME,
         CFileException::badPath},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(GetLastError(), c.code) << c.path;
        EXPECT_EQ(DWORD(e.m_lOsError), c.code) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
    }
    std::string missing = dir / "missing.dat";
    EXPECT_THROW(CFile(missing.c_str(), CFile::modeRead), CFileException);
}

TEST(FileTest, ErrnoMapping)
{
    struct Case {
        int err;
        ErrnoContext ctx;
        DWORD code;
    } cases[] = {
        {ENOENT, ErrnoContext::File, 2},         {ENOENT, ErrnoContext::Directory, 3},
        {EACCES, ErrnoContext::File, 5},         {EEXIST, ErrnoContext::File, 80},
        {EEXIST, ErrnoContext::Directory, 183},  {EINVAL, ErrnoContext::File, 87},
        {ENOSPC, ErrnoContext::File, 112},       {ENAMETOOLONG, ErrnoContext::File, 123},
        {ENOTDIR, ErrnoContext::Directory, 267}, {ENOTDIR, ErrnoContext::File, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinErrorFromErrno(c.err, c.ctx), c.code) << c.err;
}

TEST(FileTest, SeekLengthRenameRemove)
{
    TempDir dir;
    std::string a = dir / "a.dat", b = dir / "b.dat";
    CFile f(a.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.Seek(-3, CFile::end), 7);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 3u);
    EXPECT_STREQ(buf, "789");
    EXPECT_THROW(f.Seek(-20, CFile::current), CFileException);
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.Close();
    EXPECT_STREQ(CString(f.GetFileName()), "a.dat");

    WriteAll(b, "other");
    try {
        CFile::Rename(a.c_str(), b.c_str());
        ADD_FAILURE() << "rename over an existing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, LONG(ERROR_ALREADY_EXISTS));
    }
    CFile::Remove(b.c_str());
    CFile::Rename(a.c_str(), b.c_str());
    CFileStatus st;
    EXPECT_TRUE(CFile::GetStatus(b.c_str(), st));
    EXPECT_EQ(st.m_size, 4);
    EXPECT_FALSE(CFile::GetStatus(a.c_str(), st));
    EXPECT_THROW(CFile::Remove(a.c_str()), CFileException);
}

TEST(SafeFileTest, ReplacesWholeOrNotAtAll)
{
    TempDir dir;
    std::string target = dir / "Users.dat";
    WriteAll(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        CSafeFile f;
        ASSERT_TRUE(f.OpenReplace(target.c_str()));
        f.Write("half", 4);
        // Dropped without Commit: the old file stays, no temporary is left.
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    ASSERT_TRUE(WriteFileSafely(target.c_str(), "new contents"));
    EXPECT_EQ(ReadAll(target), "new contents");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));

    std::string secret = dir / "secret.dat";
    ASSERT_TRUE(WriteFileSafely(secret.c_str(), "pw", CSafeFile::ownerOnly));
    EXPECT_EQ(std::filesystem::status(secret).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));

    // A name from elsewhere is taken exactly: "readme" is not "README".
    const std::string lower = dir / "readme";
    WriteAll(lower, "mine");
    ASSERT_TRUE(WriteFileSafely((dir / "README").c_str(), "theirs", CSafeFile::exactName));
    EXPECT_EQ(ReadAll(lower), "mine");
    EXPECT_EQ(ReadAll(dir / "README"), "theirs");
    // The longest name a directory takes is still written: its temporary
    // keeps only the part of it that leaves room for the mark.
    // (The path is given in the code page; on disk its last letter takes two
    // bytes, 255 in all.)
    const std::string longest = dir / (std::string(253, 'n') + "\xe9");
    ASSERT_TRUE(WriteFileSafely(longest.c_str(), "long", CSafeFile::exactName));
    EXPECT_EQ(ReadAll(dir / (std::string(253, 'n') + "\xc3\xa9")), "long");

    // A large file written in blocks, as a download writes it, is handed
    // to the disk on the way; it arrives whole, and one dropped without
    // Commit still leaves nothing. With the write-back on a helper thread
    // the same holds, also when another thread commits it (as a download
    // is put in place off the window's thread).
    const std::string large = dir / "large.bin";
    for (UINT nFlags : {UINT(CSafeFile::exactName), UINT(CSafeFile::exactName | CSafeFile::backgroundWriteBack)}) {
        std::string block(256 * 1024 + 7, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + i / 977 + nFlags);
        for (bool commit : {false, true}) {
            CSafeFile f;
            ASSERT_TRUE(f.OpenReplace(large.c_str(), nFlags));
            for (int i = 0; i < 40; ++i)
                f.Write(block.data(), UINT(block.size()));
            if (commit && (nFlags & CSafeFile::backgroundWriteBack))
                std::thread([&] { f.Commit(); }).join();
            else if (commit)
                f.Commit();
        }
        const std::string written = ReadAll(large);
        ASSERT_EQ(written.size(), 40 * block.size());
        for (size_t at = 0; at < written.size(); at += block.size())
            ASSERT_EQ(written.compare(at, block.size(), block), 0) << nFlags << " " << at;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
    }
    // A sync that fails on the helper thread while the file is written is
    // told by Commit, although the file tells the final sync nothing more:
    // the target keeps what it held and nothing is left beside it.
    {
        ASSERT_TRUE(WriteFileSafely(large.c_str(), "kept", CSafeFile::exactName));
        SetFileSyncFault("large.bin");
        CSafeFile f;
        ASSERT_TRUE(f.OpenReplace(large.c_str(), CSafeFile::exactName | CSafeFile::backgroundWriteBack));
        const std::string block(256 * 1024, 'x');
        for (int i = 0; i < 40; ++i)
            f.Write(block.data(), UINT(block.size()));
        EXPECT_THROW(f.Commit(), CFileException);
        SetFileSyncFault(nullptr);
        EXPECT_EQ(ReadAll(large), "kept");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
    }

    std::string nowhere = dir / "no/such/dir.dat";
    CFileException e;
    EXPECT_FALSE(WriteFileSafely(nowhere.c_str(), "x", 0, &e));
    EXPECT_EQ(e.m_lOsError, LONG(ERROR_PATH_NOT_FOUND));
}
