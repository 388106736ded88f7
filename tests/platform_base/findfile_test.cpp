// Listing directories with FindFirstFile/FindNextFile and making them with
// CreateDirectory: patterns without regard to case, the attributes of
// hidden entries and links, and the errors Windows gives.
#include <gtest/gtest.h>

#include "platform/base/findfile.h"
#include "platform/base/lasterror.h"
#include "tests/platform/tempdir.h"

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {
// Every entry the pattern finds, by name, with its attributes.
std::map<std::string, DWORD> List(const std::string& pattern, std::string* order = nullptr)
{
    // The map sorts by name and so loses the order of the listing; a caller that cares about it
    // passes order, which receives each name followed by a bar.
    std::map<std::string, DWORD> found;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    // FindFirstFile has already filled fd with the first match, so the body must run once before
    // FindNextFile overwrites it.
    do {
        found[fd.cFileName] = fd.dwFileAttributes;
        if (order)
            *order += std::string(fd.cFileName) + "|";
    } while (FindNextFile(h, &fd));
    // Shows that the loop ended because the entries ran out and not through some other error. It
    // is read before FindClose, which could change the last error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return found;
}
}  // namespace

TEST(FindFile, PatternsMatchWithoutRegardToCaseAndEntriesCarryTheirKind)
{
    TempDir dir;
    WriteAll(dir / "Alpha.BMP", "12345");
    WriteAll(dir / "beta.bmp.txt", "x");
    WriteAll(dir / ".hidden", "");
    std::filesystem::create_directory(dir / "sub");
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);

    WIN32_FIND_DATA fd;
    // The pattern has to cover the whole name: Alpha.BMP matches despite its case, while
    // beta.bmp.txt does not because text follows .bmp. That is why the next call finds nothing.
    HANDLE h = FindFirstFile((dir / "*.bmp").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "Alpha.BMP");
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(FindNextFile(h, &fd));
    FindClose(h);

    std::string order;
    const auto all = List(dir / "*.*", &order);
    // As on Windows, *.* also takes names without a dot, such as sub and link. After . and .. the
    // names come in byte order, where a dot sorts before capitals and capitals before small
    // letters.
    EXPECT_EQ(order, ".|..|.hidden|Alpha.BMP|beta.bmp.txt|dangling|link|sub|");
    EXPECT_EQ(all.at("."), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(all.at(".hidden"), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(all.at("sub"), FILE_ATTRIBUTE_DIRECTORY);
    // A link carries the reparse flag plus the directory flag of its target; the dangling one has
    // no target to ask and keeps the reparse flag alone.
    EXPECT_EQ(all.at("link"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(all.at("dangling"), FILE_ATTRIBUTE_REPARSE_POINT);

    // The question mark stands for the b of beta.bmp.txt, and no other name has "eta" from its
    // second letter on.
    EXPECT_EQ(List(dir / "?ETA*").size(), 1u);
    // A pattern without wildcards still matches by case, and the entry comes back spelled as it is
    // on disk.
    EXPECT_EQ(List(dir / "ALPHA.bmp").count("Alpha.BMP"), 1u);
}

TEST(FindFile, NothingFoundAndDirectoriesMadeGiveWindowsErrors)
{
    TempDir dir;
    WIN32_FIND_DATA fd;
    // The two failures differ: a directory that exists but holds no match gives file not found, a
    // missing directory gives path not found.
    EXPECT_EQ(FindFirstFile((dir / "*.gif").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile((dir / "missing/*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &fd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_TRUE(CreateDirectory((dir / "made").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "made"));
    // Counts as already there because made differs only in case, so no second directory appears
    // beside it.
    EXPECT_FALSE(CreateDirectory((dir / "MADE").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last level is ever made; a missing parent is an error.
    EXPECT_FALSE(CreateDirectory((dir / "no/such/parent").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}
