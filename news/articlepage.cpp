#include "news/articlepage.h"

#include "browser/htmldocument.h"
#include "browser/memorycatch.h"
#include "news/messageparser.h"

namespace {

class CNewsArticlePage : public INntpArticlePage {
public:
    explicit CNewsArticlePage(LONG nBuffer) : m_nBuffer(nBuffer) {}

    void Append(const char* pText, int nLength) override
    {
        // Looked up by number: a retrieval stopped meanwhile took the buffer with it.
        if (CMemoryBuffer* pBuffer = CMemoryBuffer::Find(m_nBuffer); pBuffer && pText && nLength > 0)
            pBuffer->Append(pText, nLength);
    }
    void Complete() override
    {
        CMemoryBuffer::Release(m_nBuffer);
        delete this;
    }

private:
    LONG m_nBuffer;
};

}  // namespace

INntpArticlePage* StartNewsArticlePage(CHtmlDocument* pDocument)
{
    if (!pDocument)
        return nullptr;
    // A new article replaces the page shown before, and whatever still loads it.
    pDocument->DeleteContents();
    auto* pBuffer = new CMemoryBuffer;
    const LONG nBuffer = pBuffer->GetNumber();
    auto* pCatch = new TBrowserMemoryCatch;
    pCatch->BindDocument(pDocument);
    pCatch->SetSink(new CMessageParser(pDocument));
    pCatch->Start(URL(pBuffer->GetName(), URL("AnyName.", URL())));
    pCatch->OnStatus(0);
    return new CNewsArticlePage(nBuffer);
}
