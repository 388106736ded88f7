// Safe replacement of a file: the data goes to a temporary file beside the
// target, is synced and then renamed over it, so a crash never leaves half
// a file. A link in the target's place is replaced, never written through.
// Files holding secrets can be made readable by their owner only. Every data
// file of the program is written this way.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include "platform/base/file.h"

class CArchive;

class CSafeFile : public CFile {
public:
    // exactName: the target is the name as written, never a file whose name
    // differs only in letter case (for names that come from elsewhere, such
    // as a server's, where "README" and "readme" are two files).
    // backgroundWriteBack: for a large file that is committed off the
    // user-interface thread (a download): the file is synced step by step
    // on a helper thread of the file as it is written, so Write never waits
    // for the disk itself and Commit finds little left to sync.
    // userChosen: the target is a path the user chose or a name from
    // elsewhere (a save, a download, a file received): one of the program's
    // own files or folders is refused there, the user told and the last
    // error ERROR_OWN_FILE (platform/base/ownfiles.h).
    enum SafeFlags : UINT { ownerOnly = 0x1, exactName = 0x2, backgroundWriteBack = 0x4, userChosen = 0x8 };
    CSafeFile();
    ~CSafeFile() override;  // an uncommitted temporary file is removed

    // Creates the temporary file for the target; FALSE (and *pError) on
    // failure. The target is untouched until Commit. The temporary file
    // carries a record that the safe writer made it, which Commit takes off
    // before the file takes the target's place: the clean-up at a start
    // removes only files with that record, never a file a server or another
    // program merely named as the temporary files are named.
    BOOL OpenReplace(LPCTSTR lpszTarget, UINT nSafeFlags = 0, CFileException* pError = nullptr);
    // Syncs, closes and renames over the target; throws CFileException.
    void Commit();
    // Close without Commit discards the temporary file, as does Abort.
    void Close() override;
    void Abort() override;
    // Writes at the end, as CFile does; a large file's data starts on its
    // way to the disk as it is written (see kWriteBackStep).
    void Write(const void* lpBuf, UINT nCount) override;

    CString GetTargetPath() const { return m_strTarget; }

private:
    struct WriteBack;
    void Discard();
    // Stops the helper thread; the error of a sync that failed on it, or 0.
    int StopWriteBack();
    CString m_strTarget;
    std::string m_nativeTarget;
    std::string m_nativeTemp;
    uint64_t m_nWritten = 0;      // bytes written since OpenReplace
    uint64_t m_nWrittenBack = 0;  // of those, handed to the disk already
    uint64_t m_nStepBefore = 0;   // where the last step handed over began
    std::unique_ptr<WriteBack> m_pWriteBack;
};

// The whole file at once; FALSE (and *pError) when it could not be written.
BOOL WriteFileSafely(LPCTSTR lpszTarget, std::string_view data, UINT nSafeFlags = 0, CFileException* pError = nullptr);

// Stores through an archive. FALSE when the file could
// not be created or written; *pCause then holds the file-exception cause
// (CFileException::none on success).
BOOL WriteArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& store, UINT nSafeFlags = 0,
                      int* pCause = nullptr);

// Puts a finished, synced file in the target's place by renaming it over the
// target, and makes the rename durable; FALSE (errno kept) when it failed.
BOOL ReplaceFileWith(LPCTSTR lpszFinished, LPCTSTR lpszTarget);

// Removes the temporary files that saves interrupted by a crash left in the
// directory and, down to the given depth, in its sub-directories: files
// named as the safe writer names them that carry its record (OpenReplace).
// Those of a process still running are left alone; on a file system that
// keeps no such record nothing is removed.
void RemoveOrphanedTempFiles(const CString& strDirectory, int nDepth = 0);
