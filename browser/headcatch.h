// Revalidation of documents served from the disk cache: a HEAD request asks
// the server for the document's "Last-Modified" time; a newer copy than the
// cached one is fetched again from the network and the cached one discarded.
#pragma once
#include "browser/httpcatch.h"
#include "net/parser.h"

#include <cstdint>
#include <memory>

class CCacheEntry;
class Element_IMG;

// A sink that takes the bytes and drops them.
class CDiscardParser : public CParser {
public:
    BYTE* GetBuffer() override { return m_buffer; }
    int GetBufferSpace() override { return int(sizeof m_buffer); }
    void Process(int) override {}

private:
    BYTE m_buffer[4096];
};

// What the check of a cached page found of its host: the copy is shown only
// once the host's address, found by the check's look-up, passed the content
// filter (a site may be rated by its address alone). With no answer (no
// network) the copy is shown as it is.
struct CCopyCheck {
    enum State { pending, allowed, refused, unanswered };
    State state = pending;
};

class CHeadCatch : public TBrowserHttpCatch {
public:
    CHeadCatch(CCacheEntry* pEntry, const URL& url, CHtmlDocument* pDocument);
    ~CHeadCatch() override;

    BOOL Execute() override;
    BOOL Start(const URL& url) override;
    void StateEnd(int nOperation, int nError) override;
    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void Process(int nCount) override;
    void OnAddressAllowed() override;
    virtual void OnNewerCopy();
    // The look-up's address was refused by the content filter: nothing was
    // asked. A page's catcher hears it through its check; a picture's
    // check takes the picture back.
    virtual void OnRefusedCopy() {}
    // The page's catcher waits on this for the host's verdict.
    void SetCopyCheck(std::shared_ptr<CCopyCheck> pCheck) { m_pCheck = std::move(pCheck); }

protected:
    uint64_t m_nEntry = 0;  // the cache entry's serial
    URL m_url;

private:
    CHeader* m_pHeadHeader = nullptr;
    int m_nHeadHeld = 0;
    bool m_bNewer = false;
    bool m_bRefused = false;
    std::shared_ptr<CCopyCheck> m_pCheck;
};

// The same for an inline image shown from the cache: a newer image is
// loaded into its element again.
class CImageHeadCatch : public CHeadCatch {
public:
    CImageHeadCatch(CCacheEntry* pEntry, const URL& url, Element_IMG* pElement, CHtmlDocument* pDocument);
    void OnNewerCopy() override;
    void OnRefusedCopy() override;

private:
    // The picture the element shows from the cache goes (so does the rest
    // of its chain); none when the page moved on.
    BOOL DropCachedPicture();

    Element_IMG* m_pElement;  // lives as long as the page of m_nThreadID
};
