#include "scene/scenefiles.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/findfile.h"
#include "platform/base/str.h"
#include <cstring>
#include <utility>
#include <vector>

namespace {
std::string& ResourceDir()
{
    static std::string dir;
    return dir;
}
}

std::string GetSceneResourceDir()
{
    if (!ResourceDir().empty())
        return ResourceDir();
    return NativePath(GetDataBaseDirectory() + "rtres/");
}

void SetSceneResourceDir(const std::string& dir)
{
    ResourceDir() = dir;
    if (!dir.empty() && dir.back() != '/')
        ResourceDir() += '/';
}

bool IsBareFileName(const char* name)
{
    if (!name || !*name)
        return false;
    if (std::strpbrk(name, "/\\:"))
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string SceneResourcePath(const char* name)
{
    if (!IsBareFileName(name))
        return {};
    return GetSceneResourceDir() + name;
}

CString GetFileNamePart(const CString& path)
{
    int at = path.FindOneOf("\\/:");
    if (at < 0)
        return path;
    int last = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            last = i;
    return path.Mid(last + 1);
}

std::string FindDefaultDataDir() { return NativePath(GetInstalledDataDirectory()); }

namespace {
// A plain copy: the whole installation is synced once, below.
bool CopyWithoutSync(const CString& src, const CString& dest)
{
    try {
        CFile in, out;
        if (!in.Open(src, CFile::modeRead) || !out.Open(dest, CFile::modeCreate | CFile::modeWrite))
            return false;
        char chunk[1 << 16];
        while (const UINT n = in.Read(chunk, sizeof chunk))
            out.Write(chunk, n);
        out.Close();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// The files under dir (ending in "/"), as names relative to it, in every
// subdirectory; hidden entries and linked directories are passed over, as
// are links that lead nowhere.
void ListFiles(const CString& dir, const CString& relative, std::vector<CString>& files)
{
    WIN32_FIND_DATA found;
    HANDLE h = FindFirstFile(dir + relative + "*", &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        const DWORD a = found.dwFileAttributes;
        if (name == "." || name == ".." || (a & FILE_ATTRIBUTE_HIDDEN))
            continue;
        if (a & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(a & FILE_ATTRIBUTE_REPARSE_POINT))
                ListFiles(dir, relative + name + "/", files);
            continue;
        }
        CFileStatus status;
        if ((a & FILE_ATTRIBUTE_REPARSE_POINT) && !CFile::GetStatus(dir + relative + name, status))
            continue;
        files.push_back(relative + name);
    } while (FindNextFile(h, &found));
    FindClose(h);
}

void RemoveQuietly(const CString& path)
{
    try {
        CFile::Remove(path);
    } catch (const CFileException&) {
    }
}

// Every directory on the way to the file, as far as it is missing.
void MakeDirectoriesFor(const CString& file)
{
    for (int slash = file.Find('/', 1); slash > 0; slash = file.Find('/', slash + 1))
        CreateDirectory(file.Left(slash));
}
}

bool InstallDefaultData(const std::string& shareDir, const std::string& home)
{
    if (shareDir.empty())
        return false;
    // Each missing file is copied beside its place first; all the copies are
    // made durable with one sync of the file system, and only then does each
    // take its name. A crash at any point leaves every file either whole or
    // missing (and copied again at the next start), never a half-copied file
    // under its real name.
    CString from = FromUtf8(shareDir);
    if (from.Right(1) != "/")
        from += "/";
    const CString to = FromUtf8(home);
    bool ok = true;
    std::vector<std::pair<CString, CString>> copied;  // part, destination
    std::vector<CString> files;
    ListFiles(from, CString(), files);
    CString madeFor;  // the directory made last: the files come directory by directory
    for (const CString& relative : files) {
        const CString dest = to + relative;
        // Anything in the file's place (even a damaged file or a link) is
        // the user's: only what is missing is installed.
        // (Something of whatever kind, a link that leads nowhere too.)
        if (PathExists(dest, fsNoLinks))
            continue;
        if (const CString dir = dest.Left(dest.ReverseFind('/') + 1); dir != madeFor) {
            MakeDirectoriesFor(dest);
            madeFor = dir;
        }
        const CString part = dest + ".part";
        RemoveQuietly(part);
        if (CopyWithoutSync(from + relative, part)) {
            copied.emplace_back(part, dest);
        } else {
            RemoveQuietly(part);
            ok = false;
        }
    }
    if (copied.empty())
        return ok;
    const bool synced = IsDirectory(to) && SyncFileSystemOf(to);
    for (const auto& [part, dest] : copied) {
        bool renamed = false;
        if (synced) {
            try {
                CFile::Rename(part, dest);
                renamed = true;
            } catch (const CFileException&) {
            }
        }
        if (!renamed) {
            RemoveQuietly(part);
            ok = false;
        }
    }
    return ok;
}
