// CFile: unbuffered binary file over a POSIX descriptor. Paths use "/".
// Opening a name that differs from the disk only in letter case finds the
// file on disk, as a Windows file system does.
#pragma once
#include <string>
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/base/wintime.h"

class CFileException;

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    LONG m_size = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    static constexpr int hFileNull = -1;

    CFile();
    // Throws CFileException when the file cannot be opened.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE and *pError filled (when given) when the file cannot be opened.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Read returns the bytes read, fewer at the end of the file; errors
    // throw CFileException, as does a short Write.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual LONG Seek(LONG lOff, UINT nFrom);
    DWORD SeekToEnd() { return DWORD(Seek(0, end)); }
    virtual DWORD GetPosition() const;
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD dwNewLen);
    virtual void Flush();
    // Close throws on error; Abort closes without throwing.
    virtual void Close();
    virtual void Abort();
    BOOL IsOpen() const { return m_hFile != hFileNull; }

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    BOOL GetStatus(CFileStatus& rStatus) const;

    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile = hFileNull;

protected:
    CString m_strFileName;
};

// The program's base directory, where all its data lives: $VELNARO_HOME, else
// $XDG_DATA_HOME/velnaro (when that is absolute), else ~/.local/share/velnaro;
// made absolute, ending in "/". The one rule every layer asks.
CString GetDataBaseDirectory();

// The native (UTF-8) form of a path given in Windows-1252.
std::string NativePath(LPCTSTR lpszPath);
// The path as it exists on disk: each component that does not exist as
// written is matched without regard to letter case (an exact match wins,
// then the first in name order). Components that match nothing are kept,
// so the result names where a new file would be made.
std::string ResolvePathCase(LPCTSTR lpszPath);
// For the platform's file functions: a file they made (bAdded) or removed,
// so the look-up above knows it without listing the directory again.
void NoteDirectoryChange(const std::string& nativePath, bool bAdded);
