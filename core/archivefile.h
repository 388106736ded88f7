// Writing a whole data file through an archive, safely: the archive goes to a
// temporary file in the same directory, which replaces the old file only once
// it is complete, so a crash or a full disk never leaves half a file.
#pragma once
#include "platform/base/wintypes.h"

#include <functional>

class CArchive;
class CString;

enum : UINT {
    kArchiveFilePrivate = 0x1,  // readable and writable by the owner only (files holding a password)
};

// Stores through an archive with a 4096-byte buffer. FALSE when the file
// could not be created or written; *pCause then holds the file-exception
// cause (CFileException::none on success).
BOOL WriteArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& store, UINT nFlags = 0,
                      int* pCause = nullptr);
