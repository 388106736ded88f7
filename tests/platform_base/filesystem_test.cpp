// The file-system unit on real files: what stands at a path (links, FIFOs,
// names that differ in letter case, names in the code page), directory trees
// made, listed and removed without following links, renames, the home folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "tests/platform/tempdir.h"

namespace {

// The copy stops at the first NUL, so this suits only text without embedded NULs, such as the
// paths used here.
CString C(const std::string& s) { return CString(s.c_str()); }

// Builds one entry of each sort in an empty directory, then asks for each kind through a table of
// names and flags. Flags of 0 follow links and match letter case; fsExactName turns off the case
// matching, and fsNoLinks reports the link itself.
TEST(FileSystem, KindOfWhatStandsAtAPath)
{
    TempDir dir;
    WriteAll(dir / "Notes.txt", "n");
    ASSERT_EQ(::mkdir((dir / "Folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "Notes.txt").c_str(), (dir / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "Folder").c_str(), (dir / "to-folder").c_str()), 0);
    // The target is never created, so following this link finds nothing although the link itself
    // is there. The table expects none for the first question and link for the second.
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    // "caf\xe9" in the code page is "café" on disk.
    WriteAll(dir / "caf\xc3\xa9.txt", "e");
    const struct {
        const char* name;
        UINT nFlags;
        PathKind kind;
    } cases[] = {
        {"Notes.txt", 0, PathKind::file},
        {"notes.TXT", 0, PathKind::file},  // letter case is matched
        {"notes.TXT", fsExactName, PathKind::none},
        {"Folder", 0, PathKind::directory},
        {"Folder/", 0, PathKind::directory},
        {"pipe", 0, PathKind::other},
        {"to-file", 0, PathKind::file},
        {"to-file", fsNoLinks, PathKind::link},
        {"to-folder", 0, PathKind::directory},
        {"to-folder", fsNoLinks, PathKind::link},
        {"dangling", 0, PathKind::none},
        {"dangling", fsNoLinks, PathKind::link},
        {"missing", 0, PathKind::none},
        {"Notes.txt/inside", 0, PathKind::none},
        {"caf\xe9.txt", 0, PathKind::file},
        {"", 0, PathKind::none},
    };
    for (const auto& c : cases) {
        // The empty name has to reach GetPathKind as an empty path. Joined to dir it would give a
        // path built from the temporary directory, and the case would test something else.
        const CString path = *c.name ? C(dir / c.name) : CString();
        EXPECT_EQ(GetPathKind(path, c.nFlags), c.kind) << c.name << " flags " << c.nFlags;
    }
    EXPECT_TRUE(IsDirectory(C(dir / "FOLDER")));
    EXPECT_FALSE(IsRegularFile(C(dir / "Folder")));
    EXPECT_TRUE(PathExists(C(dir / "pipe")));
}

// The steps build on each other: the tree is made, filled, listed, removed as far as the read-only
// file allows, then removed altogether. The second temporary directory is reached only through a
// link in the tree, so its file shows whether a removal went through that link.
TEST(FileSystem, DirectoryTreesAreMadeListedAndRemovedWithoutFollowingLinks)
{
    TempDir dir, outside;
    WriteAll(outside / "keep.txt", "not ours");
    const CString tree = C(dir / "a/b/c");
    // The temporary directory starts empty, so this one call has to make a, a/b and a/b/c, and
    // accept the slash at the end.
    ASSERT_TRUE(MakeDirectoryTree(tree + "/"));
    EXPECT_TRUE(MakeDirectoryTree(tree));  // there already
    // Unlike MakeDirectoryTree, the single-level call treats a directory already there as a
    // failure. The failure shows both in errno and in the last error, and errno is read first,
    // before another call can change it.
    EXPECT_FALSE(MakeDirectory(tree));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    WriteAll(dir / "a/file", "x");
    EXPECT_FALSE(MakeDirectoryTree(C(dir / "a/file/d")));  // a file in the way

    WriteAll(dir / "a/b/one.txt", "12345");
    WriteAll(dir / "a/b/c/locked.txt", "r");
    // Deleting a file needs write permission on its directory, not on the file, so mode 0400 alone
    // would not stop an unlink. Only treeKeepReadOnly makes the first removal below spare it.
    ASSERT_EQ(::chmod((dir / "a/b/c/locked.txt").c_str(), 0400), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "a/b/away").c_str()), 0);
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(C(dir / "A/B"), entries));
    // The checks below go by index, so the entries are put in name order first rather than relying
    // on the order in which the directory yields them.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& x, const DirectoryEntry& y) { return x.strName < y.strName; });
    // The three are the link, the sub-directory and the file. The entries . and .. are not listed,
    // and locked.txt lies one level deeper, so it does not count.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].strName, "away");
    EXPECT_EQ(entries[0].kind, PathKind::link);
    EXPECT_EQ(entries[1].strName, "c");
    EXPECT_EQ(entries[1].kind, PathKind::directory);
    EXPECT_EQ(entries[2].strName, "one.txt");
    EXPECT_EQ(entries[2].kind, PathKind::file);
    EXPECT_EQ(entries[2].nSize, 5u);
    // The vector still holds three entries from the listing above; a failed listing must empty it
    // so that a caller cannot take old entries for new ones.
    EXPECT_FALSE(ListDirectory(C(dir / "none"), entries));
    EXPECT_TRUE(entries.empty());

    // A read-only file is kept when asked, and so is the directory holding it.
    std::vector<std::string> failed;
    // Collects each path reported as not removed. The vector is captured by reference and grows
    // across calls, so it has to be cleared before the next removal is judged.
    const RemoveTreeReport report = [&](const CString& s, BOOL) { failed.push_back(s.str()); };
    EXPECT_FALSE(RemoveTree(C(dir / "a"), treeKeepReadOnly, report));
    EXPECT_EQ(failed.size(), 4u);  // the file, then c, b and a holding it
    EXPECT_TRUE(PathExists(C(dir / "a/b/c/locked.txt")));
    EXPECT_FALSE(PathExists(C(dir / "a/b/one.txt")));
    // With fsNoLinks the question is about the link itself, not about the outside directory, which
    // still exists.
    EXPECT_FALSE(PathExists(C(dir / "a/b/away"), fsNoLinks));
    EXPECT_EQ(ReadAll(outside / "keep.txt"), "not ours");  // the link's target is left
    failed.clear();
    // Without treeKeepReadOnly the same read-only file goes too, and with it the directories that
    // were kept only because they held it.
    EXPECT_TRUE(RemoveTree(C(dir / "a"), 0, report));
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(PathExists(C(dir / "a")));
    EXPECT_FALSE(RemoveTree(C(dir / "a")));  // nothing left to remove
}

// Follows one file through a refused rename, a replacing rename, a read, a new time stamp and its
// removal, so each step needs the state left by the one before.
TEST(FileSystem, RenamesRemovesAndReads)
{
    TempDir dir;
    WriteAll(dir / "old", "old");
    WriteAll(dir / "taken", "taken");
    // FALSE forbids replacing an existing target. The call further down leaves this argument out
    // and does replace, so the default is the opposite.
    EXPECT_FALSE(RenamePath(C(dir / "old"), C(dir / "taken"), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadAll(dir / "taken"), "taken");
    EXPECT_TRUE(RenamePath(C(dir / "old"), C(dir / "taken")));
    EXPECT_EQ(ReadAll(dir / "taken"), "old");
    EXPECT_FALSE(PathExists(C(dir / "old")));

    std::string text;
    EXPECT_TRUE(ReadWholeFile(C(dir / "TAKEN"), text));
    EXPECT_EQ(text, "old");
    // A plain blocking open of a FIFO for reading waits until a writer opens it. No writer ever
    // comes here, so a reader that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(C(dir / "pipe"), text));  // returns at once
    EXPECT_FALSE(ReadWholeFile(C(dir / "none"), text));

    // The time is in seconds since the Unix epoch, the unit of st_mtime, and so can be compared
    // with it directly.
    EXPECT_TRUE(SetFileModifiedTime(C(dir / "taken"), 1000000000));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "taken").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);

    EXPECT_TRUE(RemoveFile(C(dir / "taken")));
    EXPECT_FALSE(RemoveFile(C(dir / "taken")));
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0700), 0);
    // RemoveFile refuses a directory even when it is empty; RemoveEmptyDirectory is the call for
    // that.
    EXPECT_FALSE(RemoveFile(C(dir / "empty")));
    EXPECT_TRUE(RemoveEmptyDirectory(C(dir / "empty")));
}

// The helpers that keep the program's own files out of others' reach: a
// private directory, a new file that never takes an existing name, a
// directory emptied of its files only, and whether a path lies inside a
// folder once its links are followed.
TEST(FileSystem, PrivateDirectoriesUniqueFilesAndContainment)
{
    TempDir dir, outside;
    const CString priv = C(dir / "mailtemp");
    ASSERT_TRUE(MakePrivateDirectory(priv));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "mailtemp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Widens the mode on purpose: the next call meets an existing directory and must set it back
    // to 0700, not merely accept that it is there.
    ASSERT_EQ(::chmod((dir / "mailtemp").c_str(), 0755), 0);
    EXPECT_TRUE(MakePrivateDirectory(priv));  // narrowed again
    ASSERT_EQ(::stat((dir / "mailtemp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "linked").c_str()), 0);
    // The link leads to a real directory, yet it is refused, so a private directory cannot turn
    // out to be somewhere else.
    EXPECT_FALSE(MakePrivateDirectory(C(dir / "linked")));
    WriteAll(dir / "plain", "x");
    EXPECT_FALSE(MakePrivateDirectory(C(dir / "plain")));

    const CString first = CreateUniqueFile(priv + "/tempmail-", ".$$$");
    const CString second = CreateUniqueFile(priv + "/tempmail-", ".$$$");
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    // The X's only stand for the length of the part that varies: 10 characters of "/tempmail-", 6
    // that make the name unique and 4 of ".$$$" give 20 beyond the directory's own path.
    EXPECT_EQ(first.GetLength(), priv.GetLength() + int(std::string("/tempmail-XXXXXX.$$$").size()));
    EXPECT_TRUE(IsRegularFile(first));
    // An empty string is the sign of failure; here the directory none does not exist.
    EXPECT_TRUE(CreateUniqueFile(C(dir / "none/x-"), ".txt").IsEmpty());

    ASSERT_EQ(::mkdir((dir / "mailtemp/sub").c_str(), 0700), 0);
    // Both files made above are deleted, but the result is still FALSE because something remains
    // in the directory.
    EXPECT_FALSE(RemoveFilesIn(priv));  // the sub-directory stays
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(priv, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].strName, "sub");

    ASSERT_EQ(::mkdir((dir / "base").c_str(), 0700), 0);
    // The name base2 begins with the text "base", so a comparison of bare string prefixes would
    // wrongly place its contents inside base.
    ASSERT_EQ(::mkdir((dir / "base2").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "base/away").c_str()), 0);
    // For base/away, IsPathInside resolves only the directory holding the last part, which is
    // base, and says yes; IsPathBelow follows away to the outside directory and says no. The
    // folder itself counts as neither inside nor below itself.
    const struct {
        std::string path;
        bool inside, below;
    } cases[] = {
        {dir / "base/new.bin", true, true},
        {dir / "base/../base/new.bin", true, true},
        {dir / "base2/new.bin", false, false},
        {dir / "base/away/new.bin", false, false},
        {dir / "base/away", true, false},  // the last part followed only when below is asked
        {dir / "base", false, false},
        {dir / "base/none/new.bin", false, true},  // inside needs the directory there
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bool(IsPathInside(C(c.path), C(dir / "base"))), c.inside) << c.path;
        EXPECT_EQ(bool(IsPathBelow(C(c.path), C(dir / "base"))), c.below) << c.path;
    }
}

TEST(FileSystem, HomeFolderComesFromHomeElseThePasswordEntry)
{
    const char* pszSaved = std::getenv("HOME");
    // A later setenv may invalidate the text getenv returned, so it is copied now. Afterwards the
    // pointer serves only to tell whether HOME was set at all.
    const std::string saved = pszSaved ? pszSaved : "";
    ::setenv("HOME", "/home/someone/", 1);
    // The slash at the end of HOME is dropped, so callers can append "/name" without doubling it.
    EXPECT_EQ(GetHomeDirectory(), "/home/someone");
    for (const char* value : {"", "relative/home"}) {
        ::setenv("HOME", value, 1);
        const CString home = GetHomeDirectory();
        EXPECT_TRUE(home.IsEmpty() || home[0] == '/') << value;
        // For the empty value this asks for more than the line above: the result must not be
        // empty, so a home folder has to come from elsewhere. For the relative value an empty
        // result would still pass.
        EXPECT_NE(home, value);
    }
    // The environment belongs to the whole process, so later tests would see the changed value. A
    // HOME that was unset is removed again rather than left empty.
    if (pszSaved)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
