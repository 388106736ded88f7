// GetLastError/SetLastError with the Windows error codes, set from errno by
// the platform layer's file and directory functions.
#pragma once
#include "platform/base/wintypes.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1013;
// The program's own (the customer bit of a Windows code): a path the user
// chose is one of the program's own files or folders, and the user was told
// (platform/base/ownfiles.h).
constexpr DWORD ERROR_OWN_FILE = 0x20000001;

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Which Windows code an errno value becomes depends on the call: creating a
// directory that exists is 183, creating a file that exists is 80; a
// missing file is 2 but a missing directory on the way to it is 3.
enum class ErrnoContext { File, Directory };
// path, when given, tells a missing file (2) from a missing directory (3).
DWORD WinErrorFromErrno(int err, ErrnoContext ctx = ErrnoContext::File, const char* path = nullptr);
// Sets the last error from errno (or the value given) and returns it.
DWORD SetLastErrorFromErrno(int err, ErrnoContext ctx = ErrnoContext::File, const char* path = nullptr);
