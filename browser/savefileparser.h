// A sink that writes what a retrieval receives into a file the user named.
// The file replaces the target only when the retrieval has succeeded; a
// failed or cancelled one leaves whatever was there before.
#pragma once
#include "net/parser.h"
#include "platform/base/safefile.h"
#include "platform/base/str.h"

#include <memory>

class CSaveFileParser : public CParser {
public:
    static constexpr int kBufferSize = 0x7E00;

    explicit CSaveFileParser(const CString& strPath);

    BYTE* GetBuffer() override { return m_buffer.get(); }
    int GetBufferSpace() override { return kBufferSize; }
    void Process(int nCount) override;
    // Commits the file when the retrieval succeeded (MarkComplete), else
    // drops what was written.
    void End() override;

    void MarkComplete() { m_bComplete = TRUE; }
    BOOL Failed() const { return m_bFailed; }
    const CString& GetPath() const { return m_strPath; }

private:
    CString m_strPath;
    CSafeFile m_file;
    std::unique_ptr<BYTE[]> m_buffer;
    BOOL m_bComplete = FALSE;
    BOOL m_bFailed = FALSE;
};
