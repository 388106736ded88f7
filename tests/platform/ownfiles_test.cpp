// The program's own files and folders: a path the user chose is judged as
// the disk then takes it and refused among them, with the user told; once
// the program has started nothing it writes lands in the installation's data
// folder; and only the safe writer's own temporary files are swept.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "platform/base/ownfiles.h"
#include "platform/base/safefile.h"
#include "support/installeddata.h"
#include "tempdir.h"

namespace {

// The base directory and a data folder the installation put elsewhere, as
// the core registers them, and what the user was told.
struct CDataFolders : IOwnFolders {
    explicit CDataFolders(std::string folder) : strFolder(std::move(folder))
    {
        const char* pszHome = std::getenv("VELNARO_HOME");
        strOldHome = pszHome ? pszHome : "";
        bHadHome = pszHome != nullptr;
        ::setenv("VELNARO_HOME", base.path().c_str(), 1);
        RegisterOwnFolders(this);
    }
    ~CDataFolders() override
    {
        RegisterOwnFolders(nullptr);
        if (bHadHome)
            ::setenv("VELNARO_HOME", strOldHome.c_str(), 1);
        else
            ::unsetenv("VELNARO_HOME");
    }
    void AddDataFolders(std::vector<CString>& folders) override { folders.push_back(strFolder.c_str()); }
    void TellRefusedChoice(const CString& strPath) override { told.push_back(strPath.str()); }

    TempDir base;
    std::string strFolder;
    std::string strOldHome;
    bool bHadHome = false;
    std::vector<std::string> told;
};

std::string Parent(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

// Saved, received or renamed to: the base directory's files whatever the
// letter case or the way to them, the folder itself and any that holds it,
// the installation's data folder and a data folder elsewhere are refused;
// the user's own places are not.
TEST(OwnFiles, APathTheUserChoseIsRefusedAmongTheProgramsOwnFiles)
{
    TempDir elsewhere, data;
    CDataFolders folders(data.path());
    CInstalledData installed;
    const std::string lists = folders.base / "Velns001.dat";
    WriteAll(lists, "rated");
    std::filesystem::create_directories(folders.base / "users");
    ASSERT_EQ(::symlink(folders.base.path().c_str(), (elsewhere / "link").c_str()), 0);
    const std::string baseName = std::filesystem::path(folders.base.path()).filename().string();
    const struct {
        std::string path;
        bool bRefused;
    } cases[] = {
        {lists, true},
        {folders.base / "VELNS001.dat", true},
        {folders.base / "users/../Velns001.dat", true},
        {elsewhere / "link/Velns001.dat", true},
        {Parent(folders.base.path()) + "/./" + baseName + "/Velnaro.ini", true},
        {folders.base / "new.htm", true},
        {folders.base.path(), true},
        {Parent(folders.base.path()), true},
        {installed / "autoisp.htm", true},
        {data / "x.dat", true},
        {elsewhere / "page.htm", false},
        {elsewhere / "link", false},  // the link itself is replaced, never written through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        folders.told.clear();
        const BOOL bWritten = WriteFileSafely(c.path.c_str(), "saved", CSafeFile::userChosen);
        EXPECT_EQ(bWritten, !c.bRefused);
        if (c.bRefused) {
            EXPECT_EQ(GetLastError(), ERROR_OWN_FILE);
            EXPECT_EQ(folders.told, std::vector<std::string>{c.path});
        } else {
            EXPECT_TRUE(folders.told.empty());
        }
        EXPECT_EQ(ReadAll(lists), "rated");
    }
    // A name without a folder is taken from the current one.
    const CString strWas = GetCurrentDirectoryPath();
    ASSERT_TRUE(SetCurrentDirectoryPath(folders.base.path().c_str()));
    EXPECT_FALSE(WriteFileSafely("Velns001.dat", "saved", CSafeFile::userChosen));
    ASSERT_TRUE(SetCurrentDirectoryPath(elsewhere.path().c_str()));
    EXPECT_TRUE(WriteFileSafely("mine.htm", "saved", CSafeFile::userChosen));
    SetCurrentDirectoryPath(strWas);
    // Without the flag the program writes its own files.
    EXPECT_TRUE(WriteFileSafely(lists.c_str(), "rated"));
}

// A file window's make, delete and rename judge their paths the same way:
// nothing of the program's own goes, moves, or is replaced.
TEST(OwnFiles, AFileWindowNeitherDeletesNorRenamesTheProgramsOwnFiles)
{
    TempDir elsewhere, data;
    CDataFolders folders(data.path());
    const std::string lists = folders.base / "Velns001.dat";
    WriteAll(lists, "rated");
    WriteAll(elsewhere / "page.htm", "page");
    EXPECT_FALSE(RemoveFile(lists.c_str(), fsUserChosen));
    EXPECT_FALSE(RemoveTree(Parent(folders.base.path()).c_str(), fsUserChosen));
    EXPECT_FALSE(RemoveTree(folders.base.path().c_str(), fsUserChosen));
    EXPECT_FALSE(RenamePath(lists.c_str(), (elsewhere / "x").c_str(), TRUE, fsUserChosen));
    EXPECT_FALSE(RenamePath((elsewhere / "page.htm").c_str(), lists.c_str(), TRUE, fsUserChosen));
    EXPECT_FALSE(MakeDirectory((folders.base / "Mail").c_str(), 0777, fsUserChosen));
    EXPECT_EQ(GetLastError(), ERROR_OWN_FILE);
    EXPECT_EQ(folders.told.size(), 6u);
    EXPECT_EQ(ReadAll(lists), "rated");
    EXPECT_FALSE(std::filesystem::exists(folders.base / "Mail"));
    // The user's own files are the user's.
    EXPECT_TRUE(RenamePath((elsewhere / "page.htm").c_str(), (elsewhere / "old.htm").c_str(), TRUE, fsUserChosen));
    EXPECT_TRUE(RemoveFile((elsewhere / "old.htm").c_str(), fsUserChosen));
    EXPECT_TRUE(MakeDirectory((elsewhere / "sub").c_str(), 0777, fsUserChosen));
}

// Once the program has started, nothing it makes, writes or renames lands
// in the installation's data folder, so a page found there was put there by
// the installation; a base directory inside that folder stays the program's
// to write.
TEST(OwnFiles, NothingIsWrittenInTheInstallationsDataFolderOnceTheProgramStarted)
{
    TempDir elsewhere, data;
    CDataFolders folders(data.path());
    CInstalledData installed;
    WriteAll(installed / "autoisp.htm", "installed");
    WriteAll(elsewhere / "page.htm", "page");
    ProtectInstalledData();
    const std::string page = installed / "autoisp.htm";
    CFile file;
    EXPECT_FALSE(file.Open((installed / "new.htm").c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(file.Open(page.c_str(), CFile::modeWrite));
    EXPECT_FALSE(WriteFileSafely(page.c_str(), "written"));
    EXPECT_FALSE(RenamePath((elsewhere / "page.htm").c_str(), page.c_str()));
    EXPECT_FALSE(MakeDirectory((installed / "sub").c_str()));
    EXPECT_TRUE(CreateUniqueFile((installed / "p").c_str(), ".htm").IsEmpty());
    EXPECT_EQ(ReadAll(page), "installed");
    // Read as ever; written elsewhere as ever.
    ASSERT_TRUE(file.Open(page.c_str(), CFile::modeRead));
    file.Close();
    EXPECT_TRUE(WriteFileSafely((elsewhere / "saved.htm").c_str(), "saved"));
    // A base directory the installation's folder holds.
    std::filesystem::create_directories(installed / "home");
    ::setenv("VELNARO_HOME", (installed / "home").c_str(), 1);
    EXPECT_TRUE(WriteFileSafely((installed / "home/Velns001.dat").c_str(), "rated"));
    ProtectInstalledData(FALSE);
    EXPECT_TRUE(WriteFileSafely(page.c_str(), "written"));
}

// Saves that a crash interrupted leave their temporary files, which the
// next start removes; a file that only bears such a name (a server's
// download, another program's file) stays, as do those of a process still
// running.
TEST(OwnFiles, OnlyTheSafeWritersOwnTemporaryFilesAreSwept)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "users/U1");
    // A save in a process that ends before it is done.
    const auto Interrupted = [&](const std::string& target) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            CSafeFile file;
            file.OpenReplace(target.c_str());
            file.Write("half", 4);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    };
    Interrupted(dir / "users/U1/velnaro.prf");
    std::filesystem::create_directories(dir / "a/b/c/d");
    Interrupted(dir / "a/b/c/d/x.dat");  // deeper than asked
    CSafeFile running;
    ASSERT_TRUE(running.OpenReplace((dir / "zulbanqe.hum").c_str()));
    const std::string named = dir / "setup.exe.~2147483646.0.0badf00d";
    WriteAll(named, "a download");
    const auto Temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.path().filename().string().find(".~") != std::string::npos)
                found.push_back(std::filesystem::relative(e.path(), dir.path()).string());
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_EQ(Temporaries().size(), 4u);
    RemoveOrphanedTempFiles((dir.path() + "/").c_str(), 3);
    const std::vector<std::string> left = Temporaries();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].rfind("a/b/c/d/x.dat.~", 0), 0u);
    EXPECT_EQ(left[1], "setup.exe.~2147483646.0.0badf00d");
    EXPECT_EQ(left[2].rfind("zulbanqe.hum.~" + std::to_string(::getpid()), 0), 0u);
    EXPECT_EQ(ReadAll(named), "a download");
    // A file put in its place no longer counts as a temporary one.
    running.Write("whole", 5);
    running.Commit();
}
