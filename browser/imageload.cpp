#include "browser/catch.h"

#include "browser/htmldocument.h"
#include "core/helperdata.h"
#include "html/elements.h"
#include "scene/imagedecoder.h"

namespace {
constexpr int kMaxLiveCatchers = 2;

// A page without images needs no task (a queued task would keep the page
// from counting as finished).
void StartImageTask(CHtmlDocument* pDocument)
{
    if (pDocument->GetImageCount() > 0)
        new CImageLoadTask(pDocument);
}

// The decoder that takes the first bytes; the data's own signature or
// content type picks the right one when they arrive.
int GuessImageHandler(const URL& url)
{
    const std::string_view path(url.m_path.GetText(), size_t(url.m_path.GetLength()));
    const std::string_view last = path.substr(path.find_last_of('/') + 1);
    const size_t dot = last.find_last_of('.');
    if (dot != std::string_view::npos) {
        const int nHandler = int(GetDocumentTypes().FindByExtension(CString(last.substr(dot + 1)))->m_nHandler);
        if (nHandler >= IMAGE_TYPE_GIF && nHandler <= IMAGE_TYPE_XBM)
            return nHandler;
    }
    return IMAGE_TYPE_GIF;
}
}  // namespace

CImageLoadTask::CImageLoadTask(CHtmlDocument* pDocument) : TDocumentTask(pDocument)
{
    m_nThreadID = pDocument->GetLoadNumber();
    m_nCount = pDocument->GetImageCount();
    m_nState = 2;
    pDocument->SetPageFlags(PAGE_IMAGETASK);
}

BOOL CImageLoadTask::Execute()
{
    auto* pDocument = static_cast<CHtmlDocument*>(m_pDocument);
    if (!pDocument || m_nNext >= pDocument->GetImageCount()) {
        if (pDocument)
            pDocument->GetPageState().m_dwFlags &= ~DWORD(PAGE_IMAGETASK);
        m_nState = 7;
        return TRUE;
    }
    if (TBrowserCatch::GetLiveCount() >= kMaxLiveCatchers)
        return FALSE;
    Element_IMG* pElement = pDocument->GetImage(m_nNext++);
    const CImageElement* pImage = pElement;
    // Images shown from the disk cache are checked by the cache's own
    // catcher, which comes with the disk cache.
    if (!(pElement->m_dwFlags & EF_FROMCACHE) && !(pImage->m_dwFlags & CImageElement::ImageRequested) &&
        pImage->m_nLoadState != CImageElement::LoadComplete)
        GetImage(pElement, pDocument);
    return FALSE;
}

BOOL GetImage(Element_IMG* pElement, CHtmlDocument* pDocument)
{
    if (!pElement || !pDocument || pElement->m_strSource.IsEmpty())
        return FALSE;
    URL url = pDocument->GetURL();
    url.m_method = CSharedString("GET");
    url.m_formData = CSharedString();
    url.Resolve(pElement->m_strSource, pDocument->GetURL());
    TBrowserCatch* pCatch = url.NewRetriever();
    if (!pCatch)
        return FALSE;
    CImageDecoder* pDecoder = CreateImageDecoder(pElement, pDocument, GuessImageHandler(url));
    if (!pDecoder) {
        delete pCatch;
        return FALSE;
    }
    static_cast<CImageElement*>(pElement)->m_dwFlags |= CImageElement::ImageRequested;
    pCatch->BindDocument(pDocument);
    pCatch->SetSink(pDecoder);
    pCatch->m_dwFlags |= CATCH_PROVISIONAL;
    pCatch->Start(url);
    return TRUE;
}

void RegisterBrowserRetrieval() { RegisterImageTaskFactory(&StartImageTask); }
