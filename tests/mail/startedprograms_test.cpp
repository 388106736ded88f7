// A program the program starts (a helper application, the dialer, the
// restart, the virus scanner) gets descriptors 0 to 2 and nothing more,
// while the program has files open: a download of the FTP window (its safe
// file, with the handle of its write-back helper), a backup reload's
// "savemail.$$$", and a descriptor opened anywhere without close-on-exec.
// The program's own handles of the download and the backup are
// close-on-exec as well, so no other way of starting a program passes them
// on either.
#include "mail/folderstore.h"
#include "platform/base/safefile.h"
#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The descriptors a process has open.
std::set<std::string> Descriptors(const std::string& pid)
{
    std::set<std::string> fds;
    if (DIR* dir = ::opendir(("/proc/" + pid + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                fds.insert(entry->d_name);
        ::closedir(dir);
    }
    return fds;
}

// This process's descriptors on files in the folder, each with whether it
// is close-on-exec.
std::vector<std::pair<std::string, bool>> HandlesIn(const std::string& folder)
{
    std::vector<std::pair<std::string, bool>> found;
    for (const std::string& fd : Descriptors("self")) {
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        if (n <= 0 || std::string(target, size_t(n)).rfind(folder + "/", 0) != 0)
            continue;
        const int flags = ::fcntl(std::atoi(fd.c_str()), F_GETFD);
        found.emplace_back(std::string(target, size_t(n)), flags >= 0 && (flags & FD_CLOEXEC));
    }
    return found;
}

}  // namespace

TEST(StartedPrograms, GetOnlyTheStandardDescriptorsWhileADownloadAndABackupReloadAreOpen)
{
    TempDir dir;
    TempDir other;
    // The backup reload has the backup open.
    WriteAll(dir / "savemail.$$$", ">>>>N 1\r\nSubject: kept\r\n\r\nbody\r\n");
    CBackupScanner backup;
    ASSERT_TRUE(backup.Open((dir.path() + "/").c_str()));
    ASSERT_TRUE(backup.ReadBlock());
    // A download as the FTP window writes it.
    CSafeFile download;
    ASSERT_TRUE(
        download.OpenReplace((dir / "download.bin").c_str(), CSafeFile::exactName | CSafeFile::backgroundWriteBack));
    const std::string block(256 * 1024, 'x');
    download.Write(block.data(), UINT(block.size()));
    // Any other descriptor, opened for writing without close-on-exec.
    const int stray = ::open((other / "stray").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(stray, 0);

    const std::vector<std::pair<std::string, bool>> handles = HandlesIn(dir.path());
    EXPECT_GE(handles.size(), 3u);  // the backup, the download and its helper's
    for (const auto& [path, bCloseOnExec] : handles)
        EXPECT_TRUE(bCloseOnExec) << path;

    // The program notes its process id and then runs on as "sleep", whose
    // descriptors are looked at here.
    const auto Script = [](const std::string& pidFile) {
        return ArgVector{"/bin/sh", "-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 30", pidFile};
    };
    const auto Started = [](const std::string& pidFile) {
        std::string pid;
        EXPECT_TRUE(RunEventsUntil([&] {
            pid = ReadAll(pidFile);
            while (!pid.empty() && pid.back() == '\n')
                pid.pop_back();
            return !pid.empty() && ReadAll("/proc/" + pid + "/comm") == "sleep\n";
        }));
        return pid;
    };
    const struct {
        const char* how;
        bool bWatched;
    } starts[] = {{"left to run", false}, {"watched", true}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        const std::string pidFile = other / (std::string(start.how) + ".pid");
        if (start.bWatched)
            ASSERT_NE(StartWatchedProgram(Script(pidFile), other.path(), 60000, nullptr, 0), 0u);
        else
            ASSERT_GT(StartProgram(Script(pidFile)), 0);
        const std::string pid = Started(pidFile);
        ASSERT_FALSE(pid.empty());
        // The program's own start opens files for a moment (its libraries,
        // its locale); what it was given stays.
        const std::set<std::string> standard = {"0", "1", "2"};
        std::set<std::string> fds;
        RunEventsUntil([&] { return (fds = Descriptors(pid)) == standard; }, 3000);
        EXPECT_EQ(fds, standard);
        ::kill(pid_t(std::atol(pid.c_str())), SIGKILL);
    }
    ::close(stray);
    download.Abort();
}
