/*
 * Does the local side's file work: checks names, builds paths, reads a folder into rows, and
 * deletes, renames or creates entries. Joining and resolving paths is pure text work that never
 * looks at the disk, while the other operations hand over to the file system layer with flags for
 * how names and links are treated. ReadLocalEntries translates file kinds and modes into DOS-style
 * attribute bits, which CFtpLocalEntry later tests and displays.
 */
#include "ftp/ftplocal.h"
#include "ftp/ftpentry.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/ownfiles.h"
#include <cstdint>
#include <string>
#include <vector>

namespace {

// These values must match the ones CFtpLocalEntry and the attribute text test: 0x10 in
// IsDirectory, 0x400 in IsLink, 0x01 for "r" and 0x02 for "h".
constexpr int kDirectoryBit = 0x10, kReadOnlyBit = 0x01, kHiddenBit = 0x02, kLinkBit = 0x400;
constexpr int kRemoveDirectory = 1, kDeleteFile = 2;
// The longest name a directory entry takes, in the file system's bytes.
constexpr size_t kMaxNameBytes = 255;

// Paths are the program's text; the file system takes UTF-8.
std::string Native(const CString& strPath) { return NativePath(strPath); }

}  // namespace

// Accepts a name only if it is a single path component, since a separator or ".." would lead out
// of the folder it is joined to.
BOOL IsSafeLocalName(const CString& strName)
{
    if (strName.IsEmpty() || strName == "." || strName == "..")
        return FALSE;
    // The cast matters where char is signed: without it, accented letters would be negative, fall
    // below 0x20 and be refused.
    for (const char c : strName.view())
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7F)
            return FALSE;
    // The length is measured after conversion, because one code page character can take several
    // UTF-8 bytes: 200 letters "é" make 400 bytes and are refused.
    return Native(strName).size() <= kMaxNameBytes;
}

CString JoinLocalPath(const CString& strDirectory, const CString& strName)
{
    // The root already ends in a slash, so "/" and "a" give "/a", not "//a".
    if (!strDirectory.IsEmpty() && strDirectory[strDirectory.GetLength() - 1] == '/')
        return strDirectory + strName;
    return strDirectory + "/" + strName;
}

// "/home/a" with "../b/./c" gives "/home/b/c". A ".." removes the part before it by text alone,
// even if that part is a link on the disk; at the root it has no effect.
CString ResolveLocalDirectory(const CString& strDirectory, const CString& strTarget)
{
    const std::string target = strTarget.str();
    std::string path = !target.empty() && target[0] == '/' ? target : strDirectory.str() + "/" + target;
    std::vector<std::string> parts;
    size_t at = 0;
    // The bound includes the path's size so that a trailing slash yields one last empty part,
    // which is skipped; past the last part, at is size + 1 and the loop ends.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return CString(result.empty() ? "/" : result.c_str());
}

CString LocalParentDirectory(const CString& strDirectory) { return ResolveLocalDirectory(strDirectory, ".."); }

BOOL IsLocalPathUnder(const CString& strPath, const CString& strRoot) { return IsPathInside(strPath, strRoot); }

// Rows are appended without clearing the arrays, and nothing is added when the folder cannot be
// listed.
BOOL ReadLocalEntries(const CString& strDirectory, CObArray& dirs, CObArray& files)
{
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(strDirectory, entries, fsExactName))
        return FALSE;
    for (const DirectoryEntry& e : entries) {
        int attributes = 0;
        if (e.kind == PathKind::directory)
            attributes |= kDirectoryBit;
        // A link gets no directory bit, so it lands in files whatever it points to, and its own
        // mode is not read as read-only. For the rest, the owner's write bit decides: mode 0444 is
        // read-only.
        if (e.kind == PathKind::link)
            attributes |= kLinkBit;
        else if (!(e.nMode & 0200))
            attributes |= kReadOnlyBit;
        if (e.strName[0] == '.')
            attributes |= kHiddenBit;
        auto* pEntry = new CFtpLocalEntry;
        // The whole size, as a server's listing gives it: files past 4 GB too.
        pEntry->InitLocal(e.strName, attributes, (unsigned long)(uint64_t(e.nSize)), e.tModified, 0, "", "");
        ((attributes & kDirectoryBit) ? dirs : files).Add(pEntry);
    }
    return TRUE;
}

BOOL DeleteLocalEntry(const CString& strPath, const LocalDeleteReport& report)
{
    // A regular file without write permission is read-only, and a read-only
    // file is not deleted, as the attribute the list shows promises.
    return RemoveTree(strPath, treeKeepReadOnly | fsExactName | fsUserChosen,
                      [&](const CString&, BOOL bDirectory) { report(bDirectory ? kRemoveDirectory : kDeleteFile); });
}

BOOL RenameLocalEntry(const CString& strFrom, const CString& strTo, BOOL bReplace)
{
    return RenamePath(strFrom, strTo, bReplace, fsExactName | fsUserChosen);
}

// Unless links are followed, a link comes back as LOCAL_OTHER, the same answer as for anything
// that is neither a plain file nor a folder.
int GetLocalKind(const CString& strPath, BOOL bFollowLink)
{
    switch (GetPathKind(strPath, UINT(fsExactName) | (bFollowLink ? 0 : UINT(fsNoLinks)))) {
    case PathKind::none: return LOCAL_NONE;
    case PathKind::file: return LOCAL_FILE;
    case PathKind::directory: return LOCAL_DIRECTORY;
    case PathKind::link:
    case PathKind::other: break;
    }
    return LOCAL_OTHER;
}

// Both rights are needed on a folder: read to list its names, execute to reach what is in it.
BOOL IsReadableDirectory(const CString& strPath)
{
    return IsDirectory(strPath, fsExactName) && CanAccessPath(strPath, accessRead | accessRun, fsExactName);
}

BOOL MakeLocalDirectory(const CString& strPath) { return MakeDirectory(strPath, 0777, fsUserChosen); }

CString GetProcessDirectory()
{
    // The program's current directory is its own base folder, where nothing
    // received may go: the local side then starts in the home folder.
    CString strDirectory = GetCurrentDirectoryPath();
    // The test uses a made-up name inside the folder, because what matters is whether entries
    // placed there would fall among the program's own files. If no home folder is found either,
    // the result is "/", so it is never empty.
    if (strDirectory.IsEmpty() || IsOwnNativePath(DiskPath(strDirectory) + "/x"))
        strDirectory = GetHomeDirectory();
    return strDirectory.IsEmpty() ? CString("/") : strDirectory;
}
