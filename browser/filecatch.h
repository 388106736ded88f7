// Reads a file that is already on this computer into its sink: a "file"
// address, or a web address the disk cache holds (its cache file, waited
// for while it is still being received). One buffer of data per queue step.
#pragma once
#include "browser/catch.h"
#include "common/sharedstring.h"

#include <cstdint>
#include <memory>

class CFile;
struct CCopyCheck;

class TBrowserFileCatch : public TBrowserCatch {
public:
    // Catcher states besides running and finished.
    enum { StateRead = 2, StateProcess = 5, StateEndOfFile = 6 };

    TBrowserFileCatch();
    ~TBrowserFileCatch() override;

    BOOL Execute() override { return Poll(); }
    BOOL Poll();
    BOOL Cancel() override;
    // 1 started, 0 without a document.
    BOOL Start(const URL& url) override;
    // Reads the file at once, stepping until finished (a cached inline
    // image); the caller has bound the document and the sink. 0 when the
    // catcher had finished already.
    virtual BOOL ReadAll(const char* pszPath);

    const CSharedString& GetPath() const { return m_path; }

private:
    void Step();
    void Finish();
    // Hands the page over to a retrieval from its server.
    void AskTheServer();
    // Ends a cached page whose host the content filter refused by its
    // address: refused as its server's would have been.
    void RefuseCopy();

    URL m_url;
    CSharedString m_path;
    std::unique_ptr<CFile> m_pInput;
    uint64_t m_nCacheEntry = 0;            // serial of the cache entry read, 0: none
    std::shared_ptr<CCopyCheck> m_pCheck;  // the cached page's check, if any
    int m_nRead = 0;
    bool m_bEnded = false;
};
