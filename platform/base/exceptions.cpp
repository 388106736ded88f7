/*
 * Turns error numbers into exceptions and exceptions into English text. An errno value becomes a
 * Windows code, the code becomes one of the causes of CFileException, and GetErrorText uses the
 * cause to pick a sentence and puts the file name in it. The AfxThrow functions at the end throw a
 * given class directly, with no translation.
 */
#include "platform/base/exceptions.h"

#include "platform/base/lasterror.h"

CString CException::GetErrorText() const { return "An unknown error has occurred."; }
CString CMemoryException::GetErrorText() const { return "Out of memory."; }
CString CResourceException::GetErrorText() const { return "A required resource was unavailable."; }
CString CNotSupportedException::GetErrorText() const { return "An unsupported operation was attempted."; }

CString CFileException::GetErrorText() const
{
    // Indexed by m_cause, so the order must follow the enum of CFileException: 15 texts, from none
    // (0) to endOfFile (14). A new cause needs its text at the same position.
    static const char* const texts[] = {
        "No error occurred.",
        "An unspecified error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    // A cause outside the table, such as -1 or 15, is shown as generic instead of being used as an
    // index.
    int c = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : generic;
    CString r;
    const char* name = m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.c_str();
    AfxFormatStrings(r, texts[c], &name, 1);
    return r;
}

CString CArchiveException::GetErrorText() const
{
    // Eight texts in the order of the enum of CArchiveException, whose numbers are not those of
    // the file causes: endOfFile is 3 here and 14 there.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "An attempt was made to write to %1 while it was open for reading.",
        "An attempt was made to access %1 past its end.",
        "An attempt was made to read from %1 while it was open for writing.",
        "%1 has a bad format.",
        "%1 contained an unexpected object.",
        "%1 contains an incorrect schema.",
    };
    // The same fallback as for files, with badSchema (7) as the last valid index.
    int c = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : generic;
    CString r;
    const char* name = m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.c_str();
    AfxFormatStrings(r, texts[c], &name, 1);
    return r;
}

// Several codes share one cause, so the exact code cannot be had back from it; the throwing
// functions below therefore store both.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (DWORD(lOsError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_OWN_FILE:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_GEN_FAILURE: return hardIO;
    // Covers each code not listed, including the -1 that stands for no code.
    default: return generic;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // Zero would map to none, and the exception would then say that no error occurred. It is
    // thrown as generic instead, still carrying the 0.
    if (lOsError != 0)
        throw CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
    throw CFileException(generic, lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    // Going through the Windows code gives these exceptions the same kind of m_lOsError as those
    // from ThrowOsError, and keeps the choice of cause in one table.
    LONG os = LONG(WinErrorFromErrno(nErrno, ErrnoContext::File, lpszFileName));
    throw CFileException(OsErrorToException(os), os, lpszFileName);
}

void AfxThrowResourceException() { throw CResourceException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) { throw CArchiveException(cause, lpszArchiveName); }
