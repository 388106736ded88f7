/*
 * Asks the server with a HEAD request whether a document shown from the disk cache has a newer
 * version, and if so throws the cached copy away and loads it again. Process gathers the reply
 * header in the discard sink's buffer and compares the times; StateEnd notes a refusal by the
 * content filter. Both just set flags, which Execute acts on once Poll reports the end. A page's
 * catcher may share a CCopyCheck with this one, and its state leaves pending once.
 */
#include "browser/headcatch.h"

#include "browser/diskcache.h"
#include "browser/htmldocument.h"
#include "common/trace.h"
#include "core/filtertexts.h"
#include "html/elements.h"

#include <cstring>

CHeadCatch::CHeadCatch(CCacheEntry* pEntry, const URL& url, CHtmlDocument* pDocument)
    : m_nEntry(pEntry ? pEntry->m_nSerial : 0), m_url(url), m_pHeadHeader(new CHeader)
{
    // The entry is remembered by its serial, not its pointer, because it may leave the cache while
    // the request runs; FindCacheEntryBySerial looks it up again when needed. Serial 0 stands for
    // no entry.
    BindDocument(pDocument);
    SetSink(new CDiscardParser);
}

CHeadCatch::~CHeadCatch()
{
    delete m_pHeadHeader;
    // The shared check can outlive this catcher, so a pending one is settled here; otherwise
    // whoever waits on it would wait forever.
    if (m_pCheck && m_pCheck->state == CCopyCheck::pending)
        m_pCheck->state = CCopyCheck::unanswered;
}

void CHeadCatch::OnAddressAllowed()
{
    // The first verdict stands: once allowed, a later network error in StateEnd does not take it
    // back.
    if (m_pCheck && m_pCheck->state == CCopyCheck::pending)
        m_pCheck->state = CCopyCheck::allowed;
}

BOOL CHeadCatch::Start(const URL& url)
{
    // The change is made on a copy. m_url keeps the address given at construction, which
    // OnNewerCopy needs for the full request.
    URL head = url;
    head.m_method = CSharedString("HEAD");
    head.m_formData = CSharedString();
    return TBrowserHttpCatch::Start(head);
}

// New bytes go behind those the header parser has not used yet. With 100 of the sink's 4096 bytes
// held, reading goes on at offset 100 and GetBufferSpace gives 3996.
BYTE* CHeadCatch::GetBuffer() { return m_pSink ? m_pSink->GetBuffer() + m_nHeadHeld : nullptr; }

int CHeadCatch::GetBufferSpace() { return m_pSink ? m_pSink->GetBufferSpace() - m_nHeadHeld : 0; }

void CHeadCatch::Process(int nCount)
{
    TraceFormat("CHeadCatch::Process(%u)\n", unsigned(nCount));
    if (m_nState == CATCH_FINISHED || !m_pSink || !m_pHeadHeader)
        return;
    char* pBase = reinterpret_cast<char*>(m_pSink->GetBuffer());
    const int nAll = m_nHeadHeld + nCount;
    const int nUsed = m_pHeadHeader->Parse(pBase, nAll);
    // The unused tail moves to the front, where the next Parse expects it; the ranges may overlap,
    // hence memmove. With 30 bytes held, 200 new and 210 used, 20 remain.
    std::memmove(pBase, pBase + nUsed, size_t(nAll - nUsed));
    m_nHeadHeld = nAll - nUsed;
    if (m_pHeadHeader->GetState() != CHeader::StateComplete) {
        // A header that does not fit tells nothing: the cached copy stays.
        if (GetBufferSpace() <= 0)
            m_nState = CATCH_FINISHED;
        return;
    }
    // No entry any more, no time in the reply, or a time equal to the cached one: each leaves the
    // copy as it is.
    const CCacheEntry* pEntry = FindCacheEntryBySerial(m_nEntry);
    const long tModified = m_pHeadHeader->GetLastModified();
    if (pEntry && tModified != 0 && tModified > long(pEntry->m_tLastModified))
        m_bNewer = true;
    delete m_pHeadHeader;
    // The null pointer makes Process ignore bytes that come after the header, and makes the
    // destructor's delete harmless.
    m_pHeadHeader = nullptr;
    m_nState = CATCH_FINISHED;
}

void CHeadCatch::StateEnd(int, int nError)
{
    CHtmlDocument* pDocument = GetDocument();
    TraceFormat("CHeadCatch::StateEnd(n,%d) for %s, doc flags=0x%X catcher flags=0x%X\n", nError,
                m_url.GetText().c_str(), unsigned(pDocument ? pDocument->GetPageFlags() : 0), unsigned(m_dwFlags));
    m_bRefused = nError == filtertexts::kHttpCensoredError;
    // Still pending here means that OnAddressAllowed never came.
    if (m_pCheck && m_pCheck->state == CCopyCheck::pending)
        m_pCheck->state = m_bRefused ? CCopyCheck::refused : CCopyCheck::unanswered;
    m_nState = CATCH_FINISHED;
}

BOOL CHeadCatch::Execute()
{
    if (!Poll())
        return FALSE;
    // The newer copy is fetched from the queue's step, never from inside the
    // socket's handler.
    if (m_bNewer) {
        // Each flag is cleared before its handler runs, so another Execute does not repeat the
        // work.
        m_bNewer = false;
        OnNewerCopy();
    }
    if (m_bRefused) {
        m_bRefused = false;
        OnRefusedCopy();
    }
    return TRUE;
}

void CHeadCatch::OnNewerCopy()
{
    CHtmlDocument* pDocument = GetCurrentBrowserDocument();
    CString strAddress;
    m_url.FormatCString(strAddress);
    // If the user has gone to another page meanwhile, nothing is reloaded and the cache entry
    // stays.
    if (!pDocument || pDocument->GetURLText().str() != strAddress.str())
        return;
    TraceFormat("Getting newer copy of %s\n", strAddress.c_str());
    pDocument->CancelTasks();
    // The old entry is discarded before the dispatch, so that it is gone when the address is asked
    // for again.
    if (CCacheEntry* pEntry = FindCacheEntryBySerial(m_nEntry))
        DiscardCacheEntry(pEntry);
    RestoreLastPage(pDocument);
    PageServices().DispatchURL(m_url, 0, 0);
}

CImageHeadCatch::CImageHeadCatch(CCacheEntry* pEntry, const URL& url, Element_IMG* pElement, CHtmlDocument* pDocument)
    : CHeadCatch(pEntry, url, pDocument), m_pElement(pElement)
{}

BOOL CImageHeadCatch::DropCachedPicture()
{
    // The element lives as long as its page: a page that was replaced has
    // nothing left to change.
    CHtmlDocument* pDocument = GetDocument();
    // The load number is compared before the element is touched: after a reload the pointer may be
    // stale, and no other test here would notice.
    if (!pDocument || pDocument->GetLoadNumber() != m_nThreadID || !m_pElement)
        return FALSE;
    // The rest of the chain shows the same image: it lets go first.
    for (CImageElement* p = m_pElement->m_pNextSameImage; p; p = p->m_pNextSameImage) {
        p->m_pImage = nullptr;
        p->m_pPalette = nullptr;
        p->m_nLoadState = 0;
    }
    m_pElement->ResetImage();
    m_pElement->m_dwFlags &= ~DWORD(EF_FROMCACHE);
    // The cast reaches the flags word as CImageElement declares it, which holds its own flags and
    // not the EF_ ones.
    static_cast<CImageElement*>(m_pElement)->m_dwFlags &= ~DWORD(CImageElement::LoadingFromCache);
    return TRUE;
}

void CImageHeadCatch::OnNewerCopy()
{
    if (!DropCachedPicture())
        return;
    // The request mark is cleared so that the element can be fetched anew; OnRefusedCopy leaves it
    // alone.
    static_cast<CImageElement*>(m_pElement)->m_dwFlags &= ~DWORD(CImageElement::ImageRequested);
    if (CCacheEntry* pEntry = FindCacheEntryBySerial(m_nEntry))
        DiscardCacheEntry(pEntry);
    PageServices().FetchImage(m_pElement, GetDocument());
}

void CImageHeadCatch::OnRefusedCopy()
{
    // Its host is refused by its address: the page keeps a placeholder, and
    // the picture is not asked for again.
    if (!DropCachedPicture())
        return;
    // Not null here, since DropCachedPicture returned TRUE.
    CHtmlDocument* pDocument = GetDocument();
    pDocument->OnImageEnded(m_pElement);
    pDocument->UpdateViews(TRUE, TRUE, nullptr);
}
