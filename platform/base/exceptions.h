// The class library's exception family. Thrown by value and caught by
// reference: catch (const CArchiveException& e).
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

// A handler for CException catches the whole family. It must take a reference: catching by value
// would cut off the derived part, and with it the cause and the derived text.
class CException {
public:
    virtual ~CException() = default;
    // A short English description, as the class library's message texts.
    virtual CString GetErrorText() const;
};

class CMemoryException : public CException {
public:
    CString GetErrorText() const override;
};
class CResourceException : public CException {
public:
    CString GetErrorText() const override;
};
// Has no text of its own, so GetErrorText gives the general message of the base class.
class CUserException : public CException {};
class CNotSupportedException : public CException {
public:
    CString GetErrorText() const override;
};

class CFileException : public CException {
public:
    // The values index the message table in exceptions.cpp, so order and count must match it.
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
    {}
    CString GetErrorText() const override;

    // Cause from a Windows error code, and from errno.
    static int OsErrorToException(LONG lOsError);
    // Being noreturn, these two let a caller such as CFile::Read end a branch with the call and
    // need no return after it.
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    // Public and changeable: OpenDataFile rewrites the cause and the code together when it reports
    // an entry as missing. A change to one alone would leave them contradicting each other.
    int m_cause;
    LONG m_lOsError;  // the Windows error code, -1 when none
    CString m_strFileName;
};

class CArchiveException : public CException {
public:
    // Numbered apart from the file causes, though names such as endOfFile occur in both, so a
    // cause has meaning only together with its class.
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName)
    {}
    CString GetErrorText() const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
