// The file a download writes: what arrives goes into a temporary file beside
// it, put in its place when whole, with a row in the Transfer Status window
// and a virus check when it is complete.
#pragma once
#include "net/parser.h"
#include "platform/base/safefile.h"
#include "platform/base/str.h"

#include <cstdint>
#include <memory>

class CHtmlDocument;
class TBrowserCatch;
struct CDownloadCheck;
class URL;

// The end of a download: bSucceeded FALSE when the retrieval failed, was
// cancelled or the file could not be written (the file is then as it was
// before the download).
using DownloadAction = void (*)(const CString& strFile, uintptr_t dwData, BOOL bSucceeded);

// Writes what arrives into one file: into a temporary file beside it, put in
// its place when the retrieval succeeded and every byte was written. A
// download broken off leaves the file as it was (and the temporary file
// goes, at the latest at the next start), unless its owner keeps what
// arrived of it.
class CBinaryParser : public CParser {
public:
    static constexpr int kBufferSize = 0x7E00;

    // An absolute destination is used as it is; any other is put, as a bare
    // file name, into the user's download directory. tFileTime 0: the file
    // keeps the time it was written. A sink that takes over a retrieval's
    // bytes already held (the answer to a form) has room for them all. The
    // destination is judged as a path the user chose (CSafeFile::userChosen)
    // unless the flags say otherwise.
    CBinaryParser(LPCTSTR pszDestination, long tFileTime, int nBufferSize = kBufferSize,
                  UINT nSafeFlags = CSafeFile::userChosen);
    ~CBinaryParser() override;

    void Begin() override {}
    BYTE* GetBuffer() override { return m_pBuffer.get(); }
    int GetBufferSpace() override { return m_nBufferSize; }
    void Process(int n) override;
    // Puts the file in its place when it is whole, sets its time and has it
    // checked for viruses; otherwise drops what arrived, or puts that part
    // in its place and has it checked when the owner keeps it.
    void End() override;
    // Queues the virus check of the complete file.
    virtual void CheckForViruses();

    const CString& GetFileName() const { return m_strFileName; }
    // FALSE when the file could not be made.
    BOOL IsOpen() const { return m_pFile != nullptr; }
    // Not made because the destination is one of the program's own files or
    // folders; the user was told.
    BOOL IsRefused() const { return m_bRefused; }

protected:
    // Tells the user once that the file could not be written.
    virtual void OnWriteFailed();
    // Whether the retrieval that fed the file succeeded, asked at its end.
    virtual BOOL RetrievalSucceeded() const { return TRUE; }
    // Whether what arrived of a download that failed is kept, asked at its
    // end.
    virtual BOOL KeepsWhatArrived() const { return FALSE; }

    CString m_strFileName;
    std::unique_ptr<CSafeFile> m_pFile;
    int m_nBufferSize = kBufferSize;
    std::unique_ptr<BYTE[]> m_pBuffer;
    uint64_t m_nWritten = 0;
    long m_tFileTime = 0;
    BOOL m_bWriteFailed = FALSE;
    BOOL m_bKept = FALSE;      // the file was put in its place
    BOOL m_bPartKept = FALSE;  // ... with only the part that arrived
    BOOL m_bRefused = FALSE;
};

// A download of the browser: one row of the Transfer Status window, keyed by
// the catcher that feeds it, and a private document nobody sees.
class CDownloadParser : public CBinaryParser {
public:
    CDownloadParser(LPCTSTR pszDestination, TBrowserCatch* pCatch, const URL& url, long tFileTime,
                    int nBufferSize = kBufferSize, UINT nSafeFlags = CSafeFile::userChosen);
    // Removes the row (and the window with the last one).
    ~CDownloadParser() override;

    void SetHeader(CHeader* pHeader) override;
    void Process(int n) override;
    // A file not whole is opened by nothing: its action hears of a failure.
    // A download that failed, other than by the user's Stop or Cancel, keeps
    // what arrived, and the user is told (from the catcher's step).
    void End() override;
    // The row says the file is being checked and stays until the check is
    // over, even when the retrieval ends first.
    void CheckForViruses() override;

    // Goes with the last task bound to it.
    CHtmlDocument* GetDocument() const { return m_pDocument; }
    // Has the action run with the file once the retrieval is over and the
    // file's virus check too, never before; once, succeeded or not.
    void SetCompletionAction(DownloadAction pfnAction, uintptr_t dwData);

protected:
    void OnWriteFailed() override;
    BOOL RetrievalSucceeded() const override;
    BOOL KeepsWhatArrived() const override;

private:
    CString m_strServer;  // the host the file comes from
    CHtmlDocument* m_pDocument = nullptr;
    TBrowserCatch* m_pCatch = nullptr;
    std::shared_ptr<CDownloadCheck> m_pCheck;
    uint64_t m_nAnnounced = 0;  // the length the reply gave, 0 when none
};

// Where downloads go that were given no directory: the user's download
// directory ($XDG_DOWNLOAD_DIR, else ~/Downloads, else the home directory),
// never the program's own data. Ends with "/".
CString GetDownloadDirectory();
