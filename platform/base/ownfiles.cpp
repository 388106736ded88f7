/*
 * Decides whether a path touches the program's own folders and whether a write into the installed
 * data must be refused. Both questions bring paths to one form with Resolved and compare them with
 * IsInside, so a path given to IsInside has to be resolved first. CheckUserChosenPath adds the
 * consequences of a refusal: the registered IOwnFolders tells the user, then the error codes are
 * set. The folder list is rebuilt for each IsOwnNativePath call, so a newly registered IOwnFolders
 * counts at once.
 */
#include "platform/base/ownfiles.h"

#include "platform/base/codepage.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/base/registered.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// Atomic, so that one thread may set it while others are testing paths.
std::atomic<bool> g_bInstalledDataProtected{false};

std::string CurrentDirectory()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// The path as the disk takes it: absolute, with "." and ".." and the links
// of the folders on its way resolved as far as they exist. Its last part is
// not followed: what is replaced or removed there is the entry itself.
std::string Resolved(std::string path)
{
    if (path.empty())
        return path;
    if (path[0] != '/')
        path = CurrentDirectory() + "/" + path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    const size_t slash = path.rfind('/');
    const std::string last = path.substr(slash + 1);
    // A last part of "." or ".." names a folder, not an entry of its own, so it has to be resolved
    // with the rest.
    if (last == "." || last == ".." || slash == 0) {
        const std::filesystem::path whole = std::filesystem::weakly_canonical(path, ec);
        return ec ? std::string() : whole.lexically_normal().string();
    }
    std::string directory = std::filesystem::weakly_canonical(path.substr(0, slash), ec).lexically_normal().string();
    if (ec)
        return std::string();
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    // The root becomes an empty prefix, giving "/x" instead of "//x".
    return (directory == "/" ? std::string() : directory) + "/" + last;
}

// The path is the folder or lies in it.
bool IsInside(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    if (path == folder || folder == "/")
        return true;
    // The slash after the prefix matters: "/data2/x" starts with "/data" but does not lie in it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The folder of the running program, and the folders of its libraries
// beside it, as the program finds them.
void AddProgramFolders(std::vector<std::string>& folders)
{
    char exe[PATH_MAX];
    // readlink writes no terminating NUL; the string below takes its length from n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return;
    std::string directory(exe, size_t(n));
    directory.erase(directory.rfind('/'));
    folders.push_back(directory);
    // Seen from "/usr/bin" the second entry is "/usr/lib/velnaro"; the ".." parts go when
    // OwnFolderList resolves the list.
    for (const char* pszLibraries : {"/lib/velnaro", "/../lib/velnaro", "/../../lib/velnaro"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(directory + pszLibraries, ec))
            folders.push_back(directory + pszLibraries);
    }
}

std::vector<std::string> OwnFolderList()
{
    std::vector<std::string> folders;
    folders.push_back(NativePath(GetDataBaseDirectory()));
    if (const CString strInstalled = GetInstalledDataDirectory(); !strInstalled.IsEmpty())
        folders.push_back(NativePath(strInstalled));
    AddProgramFolders(folders);
    std::vector<CString> data;
    OwnFolders().AddDataFolders(data);
    for (const CString& strFolder : data)
        if (!strFolder.IsEmpty())
            folders.push_back(NativePath(strFolder));
    for (std::string& folder : folders)
        folder = Resolved(folder);
    return folders;
}

}  // namespace

void IOwnFolders::TellRefusedChoice(const CString& strPath)
{
    std::fprintf(stderr, "%s is one of the program's own files or folders.\n", strPath.c_str());
}

IOwnFolders& OwnFolders() { return RegisteredOrDefault<IOwnFolders>(); }
void RegisterOwnFolders(IOwnFolders* pFolders) { Registered<IOwnFolders>() = pFolders; }

BOOL IsOwnNativePath(const std::string& nativePath)
{
    const std::string path = Resolved(nativePath);
    if (path.empty())
        return FALSE;
    // Both directions count: removing or renaming a folder that holds an own folder would take
    // that one along.
    for (const std::string& folder : OwnFolderList())
        if (IsInside(path, folder) || IsInside(folder, path))
            return TRUE;
    return FALSE;
}

BOOL CheckUserChosenPath(const std::string& nativePath, const CString& strShown)
{
    if (!IsOwnNativePath(nativePath))
        return TRUE;
    OwnFolders().TellRefusedChoice(strShown.IsEmpty() ? FromUtf8(nativePath) : strShown);
    SetLastError(ERROR_OWN_FILE);
    // errno comes last, since the calls before it may change it.
    errno = EACCES;
    return FALSE;
}

void ProtectInstalledData(BOOL bProtect) { g_bInstalledDataProtected = bProtect != FALSE; }

BOOL IsProtectedInstalledPath(const std::string& nativePath)
{
    if (!g_bInstalledDataProtected)
        return FALSE;
    const CString strInstalled = GetInstalledDataDirectory();
    if (strInstalled.IsEmpty())
        return FALSE;
    // The base directory is the program's to write, wherever it lies.
    const std::string path = Resolved(nativePath);
    // With the installed data in "/opt/v" and the base directory in "/opt/v/user", a file in the
    // latter is not protected.
    return IsInside(path, Resolved(NativePath(strInstalled))) &&
           !IsInside(path, Resolved(NativePath(GetDataBaseDirectory())));
}
