// Safe replacement of a file: the data goes to a temporary file beside the
// target, is synced and then renamed over it, so a crash never leaves half
// a file. Files holding secrets can be made readable by their owner only.
#pragma once
#include <string_view>
#include "platform/base/file.h"

class CSafeFile : public CFile {
public:
    enum SafeFlags : UINT { ownerOnly = 0x1 };
    CSafeFile() = default;
    ~CSafeFile() override;  // an uncommitted temporary file is removed

    // Creates the temporary file for the target; FALSE (and *pError) on
    // failure. The target is untouched until Commit.
    BOOL OpenReplace(LPCTSTR lpszTarget, UINT nSafeFlags = 0, CFileException* pError = nullptr);
    // Syncs, closes and renames over the target; throws CFileException.
    void Commit();
    // Close without Commit discards the temporary file, as does Abort.
    void Close() override;
    void Abort() override;

    CString GetTargetPath() const { return m_strTarget; }

private:
    void Discard();
    CString m_strTarget;
    std::string m_nativeTarget;
    std::string m_nativeTemp;
};

// The whole file at once; FALSE (and *pError) when it could not be written.
BOOL WriteFileSafely(LPCTSTR lpszTarget, std::string_view data, UINT nSafeFlags = 0,
                     CFileException* pError = nullptr);
