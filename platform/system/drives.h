// Drives as the system lists them: here the mounted volumes a user works on
// (the root file system, and volumes mounted under /home, /media, /mnt and
// /run/media), each named by its mount point ending in "/".
#pragma once
#include "platform/base/wintypes.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The roots, each ended by a zero and the list by an empty string. Returns
// the length written without the last zero, or the size needed when the
// buffer is too small (0 when there are none).
DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer);
// One bit per root, in the order of the strings.
DWORD GetLogicalDrives();
UINT GetDriveType(LPCSTR lpRootPathName);
