/*
 * Gives a page's images their data in two ways. GetCachedImage decodes one at once from a
 * disk-cache or local file, while CImageLoadTask walks the document's image list step by step and
 * starts retrievals through GetImage. Both ways set a decoder as the sink of a catcher, which
 * feeds it the bytes. Flags on the element join them: EF_FROMCACHE turns the task's visit into a
 * question to the server, and ImageRequested keeps an image from being fetched twice.
 */
#include "browser/imageload.h"

#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/filecatch.h"
#include "browser/headcatch.h"
#include "browser/htmldocument.h"
#include "browser/retrievers.h"
#include "core/helperdata.h"
#include "html/elements.h"
#include "scene/imagedecoder.h"

#include <string_view>

namespace {
constexpr int kMaxLiveCatchers = 2;

// An image's address: its source resolved against the page's.
URL ImageAddress(const Element_IMG* pElement, const CHtmlDocument* pDocument)
{
    // Starting from the page's URL brings its method and form data along, so both are reset: an
    // image on a page reached by POST is still a plain GET.
    URL url = pDocument->GetURL();
    url.m_method = CSharedString("GET");
    url.m_formData = CSharedString();
    url.Resolve(pElement->m_strSource, pDocument->GetURL());
    return url;
}

// The decoder that takes the first bytes; the data's own signature or
// content type picks the right one when they arrive.
int GuessImageHandler(const URL& url)
{
    const std::string_view path(url.m_path.GetText(), size_t(url.m_path.GetLength()));
    // Without a slash, npos + 1 is 0 and the whole path is the name. "/pics/a.b/logo.xbm" gives
    // "logo.xbm", then "xbm"; a dot in a folder name is not mistaken for an extension.
    const std::string_view last = path.substr(path.find_last_of('/') + 1);
    const size_t dot = last.find_last_of('.');
    if (dot != std::string_view::npos) {
        const int nHandler = int(DocumentTypes().FindByExtension(CString(last.substr(dot + 1)))->m_nHandler);
        if (nHandler >= IMAGE_TYPE_GIF && nHandler <= IMAGE_TYPE_XBM)
            return nHandler;
    }
    return IMAGE_TYPE_GIF;
}
}  // namespace

CImageLoadTask::CImageLoadTask(CHtmlDocument* pDocument) : TDocumentTask(pDocument)
{
    // The load number ties the task to this load of the page, whose unfinished tasks are counted
    // by it.
    m_nThreadID = pDocument->GetLoadNumber();
    m_nCount = pDocument->GetImageCount();
    m_nState = 2;
    pDocument->SetPageFlags(PAGE_IMAGETASK);
}

BOOL CImageLoadTask::Execute()
{
    auto* pDocument = static_cast<CHtmlDocument*>(m_pDocument);
    // The count is asked anew at each step, so images added since the task was made are reached
    // too.
    if (!pDocument || m_nNext >= pDocument->GetImageCount()) {
        if (pDocument)
            pDocument->GetPageState().m_dwFlags &= ~DWORD(PAGE_IMAGETASK);
        m_nState = 7;
        return TRUE;
    }
    // Tested before m_nNext moves on, so the same image is tried again at the next step.
    if (TBrowserCatch::GetLiveCount() >= kMaxLiveCatchers)
        return FALSE;
    Element_IMG* pElement = pDocument->GetImage(m_nNext++);
    const CImageElement* pImage = pElement;
    if (pElement->m_dwFlags & EF_FROMCACHE) {
        // Shown from the disk cache: the server is asked whether it changed.
        const URL url = ImageAddress(pElement, pDocument);
        if (CCacheEntry* pEntry = url.m_nScheme == SCHEME_HTTP ? FindCachedCopy(url, TRUE) : nullptr)
            (new CImageHeadCatch(pEntry, url, pElement, pDocument))->Start(url);
    } else if (!(pImage->m_dwFlags & CImageElement::ImageRequested) &&
               pImage->m_nLoadState != CImageElement::LoadComplete) {
        // An image that cannot even be asked for is over at once, so a table
        // waiting for its size is shown without it.
        if (!GetImage(pElement, pDocument))
            pDocument->OnImageEnded(pElement);
    }
    return FALSE;
}

BOOL GetCachedImage(Element_IMG* pElement, CHtmlDocument* pDocument)
{
    if (!pElement || !pDocument)
        return FALSE;
    if (pElement->m_dwFlags & EF_PLACEHOLDER)
        return TRUE;
    pElement->m_pDocument = pDocument;
    if (pElement->m_strSource.IsEmpty())
        return FALSE;
    const URL url = ImageAddress(pElement, pDocument);
    CString strPath;
    int nHandler = 0;
    CCacheEntry* pEntry = url.m_nScheme == SCHEME_HTTP ? FindCachedCopy(url, TRUE) : nullptr;
    // One still being received is left to a retrieval, which waits for it.
    if (pEntry && !IsCacheEntryBeingWritten(pEntry)) {
        // Set before the decoder exists, so a failure below must clear it: Execute would otherwise
        // only ask about changes and never fetch the image.
        pElement->m_dwFlags |= EF_FROMCACHE;
        pEntry->GetPath(strPath);
        nHandler = int(DocumentTypes().FindByType(pEntry->m_strMimeType)->m_nHandler);
    } else if (url.m_nScheme == SCHEME_FILE) {
        URL decoded = url;
        if (!decoded.DecodePath())
            return FALSE;
        strPath = decoded.m_path.GetText();
        const std::string_view path(strPath.c_str(), size_t(strPath.GetLength()));
        const std::string_view last = path.substr(path.find_last_of('/') + 1);
        const size_t dot = last.find_last_of('.');
        if (dot != std::string_view::npos)
            nHandler = int(DocumentTypes().FindByExtension(CString(last.substr(dot + 1)))->m_nHandler);
    }
    if (strPath.IsEmpty())
        return FALSE;
    CImageDecoder* pDecoder = CreateImageDecoder(pElement, pDocument, nHandler);
    if (!pDecoder) {
        pElement->m_dwFlags &= ~DWORD(EF_FROMCACHE);
        return FALSE;
    }
    static_cast<CImageElement*>(pElement)->m_dwFlags |= CImageElement::ImageRequested | CImageElement::LoadingFromCache;
    {
        // The block ends the reader before the element is redrawn.
        TBrowserFileCatch reader;
        reader.BindDocument(pDocument);
        reader.SetSink(pDecoder);
        reader.ReadAll(strPath);
    }
    pDocument->RedrawElement(pElement);
    return TRUE;
}

BOOL GetImage(Element_IMG* pElement, CHtmlDocument* pDocument)
{
    if (!pElement || !pDocument || pElement->m_strSource.IsEmpty())
        return FALSE;
    const URL url = ImageAddress(pElement, pDocument);
    TBrowserCatch* pCatch = NewRetriever(url);
    if (!pCatch)
        return FALSE;
    CImageDecoder* pDecoder = CreateImageDecoder(pElement, pDocument, GuessImageHandler(url));
    if (!pDecoder) {
        // Not started yet, the catcher still belongs to this function.
        delete pCatch;
        return FALSE;
    }
    static_cast<CImageElement*>(pElement)->m_dwFlags |= CImageElement::ImageRequested;
    pCatch->BindDocument(pDocument);
    pCatch->SetSink(pDecoder);
    // The decoder was guessed from the address, so it is only provisional.
    pCatch->m_dwFlags |= CATCH_PROVISIONAL;
    pCatch->Start(url);
    return TRUE;
}

void StartImageLoading(CHtmlDocument* pDocument)
{
    if (pDocument->GetImageCount() > 0)
        new CImageLoadTask(pDocument);
}
