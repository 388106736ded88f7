/*
 * Presents mounted file systems as a list of drives, using directory roots in place of drive
 * letters. All three functions rebuild the list from the mount table on each call, so mounts and
 * unmounts show up at once. The root directory comes first, followed by mounts below the
 * user-visible directories.
 */
#include "platform/system/drives.h"
#include "platform/base/codepage.h"
#include <mntent.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Mount points are the file system's UTF-8; the roots the functions give and
// take are the program's code page.
struct Volume {
    std::string root;  // ends in "/"
    std::string type;
};

bool IsUserVolume(const std::string& dir)
{
    // The length test leaves out the parent itself: "/mnt" gives 5 > 5 and fails, "/mnt/usb" gives
    // 9 > 5 and passes.
    for (const char* prefix : {"/home/", "/media/", "/mnt/", "/run/media/"})
        if ((dir + "/").rfind(prefix, 0) == 0 && dir.size() + 1 > std::strlen(prefix))
            return true;
    return false;
}

std::vector<Volume> MountedVolumes()
{
    // The root entry exists even when the mount table cannot be read; its type then stays empty.
    std::vector<Volume> volumes{{"/", ""}};
    if (FILE* f = setmntent("/proc/self/mounts", "r")) {
        while (const mntent* m = getmntent(f)) {
            const std::string dir = m->mnt_dir;
            if (dir == "/") {
                volumes[0].type = m->mnt_type;
                continue;
            }
            if (!IsUserVolume(dir))
                continue;
            bool seen = false;
            for (const Volume& v : volumes)
                seen |= v.root == dir + "/";
            if (!seen)
                volumes.push_back({dir + "/", m->mnt_type});
        }
        endmntent(f);
    }
    return volumes;
}

}  // namespace

DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string all;
    for (const Volume& v : MountedVolumes()) {
        all += FromUtf8(v.root).str();
        all += '\0';
    }
    // For "/" and "/mnt/usb/" the list takes 2 + 10 = 12 bytes. A buffer under 13 gets nothing
    // written and 13 returned; otherwise the result is 12, without the final NUL.
    if (!lpBuffer || nBufferLength < all.size() + 1)
        return DWORD(all.size() + 1);
    std::memcpy(lpBuffer, all.data(), all.size());
    lpBuffer[all.size()] = '\0';
    return DWORD(all.size());
}

DWORD GetLogicalDrives()
{
    const size_t n = MountedVolumes().size();
    // Bits count volumes in list order: three give 7. Shifting a 32-bit value by 32 is undefined,
    // hence the cap.
    return n >= 32 ? 0xFFFFFFFFu : DWORD((1u << n) - 1);
}

UINT GetDriveType(LPCSTR lpRootPathName)
{
    if (!lpRootPathName)
        return DRIVE_NO_ROOT_DIR;
    std::string root = lpRootPathName;
    if (root.empty() || root.back() != '/')
        root += '/';
    for (const Volume& v : MountedVolumes()) {
        if (FromUtf8(v.root).str() != root)
            continue;
        // File system type is tested before location, so a disc under "/media/" is a CD-ROM, not a
        // removable drive.
        const std::string& t = v.type;
        if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "fuse.sshfs")
            return DRIVE_REMOTE;
        if (t == "iso9660" || t == "udf")
            return DRIVE_CDROM;
        if (t == "tmpfs" || t == "ramfs")
            return DRIVE_RAMDISK;
        if (root.rfind("/media/", 0) == 0 || root.rfind("/run/media/", 0) == 0)
            return DRIVE_REMOVABLE;
        return DRIVE_FIXED;
    }
    return DRIVE_NO_ROOT_DIR;
}
