// Directories the Windows way: listing with FindFirstFile / FindNextFile /
// FindClose (a pattern such as "dir/*" or "dir/*.bmp", matched without regard
// to letter case, "*" and "?" as wildcards) and CreateDirectory. Paths are in
// Windows-1252 with "/" between parts, as CFile's.
#pragma once
#include "platform/base/msgdefs.h"
#include "platform/base/wintypes.h"
#include <cstdint>

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;  // a name that starts with "."
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link; DIRECTORY too when it leads to a directory.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    // When the file (for a link: what it leads to) was last written, in
    // seconds since 1970 (UTC).
    int64_t tLastWrite = 0;
    char cFileName[MAX_PATH] = {};
};

// The first entry that matches, or INVALID_HANDLE_VALUE with the last error
// set (2 when nothing matches, 3 when the directory is missing). The entries
// come in name order, "." and ".." among them as on Windows.
HANDLE FindFirstFile(LPCTSTR lpFileName, WIN32_FIND_DATA* lpFindFileData);
// FALSE with last error 18 after the last entry.
BOOL FindNextFile(HANDLE hFindFile, WIN32_FIND_DATA* lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// FALSE with last error 183 when something of that name is there already.
BOOL CreateDirectory(LPCTSTR lpPathName, void* lpSecurityAttributes = nullptr);

// The space of the drive that holds the directory, in bytes: free for this
// user, the drive's size and free in all. Any output may be null.
BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, uint64_t* pFreeBytesAvailable, uint64_t* pTotalBytes,
                        uint64_t* pTotalFreeBytes);
