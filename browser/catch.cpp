/*
 * Runs the part of a retrieval that does not depend on the protocol: choosing a sink, bounding
 * what it takes, ending it and settling what the document shows. Bytes arrive in the sink's own
 * buffer, ChooseParser may replace the sink once the first of them are there, and Process hands on
 * just a count. EndRetrieval or CutPage ends the sink and sets the finished state; FinishEnded
 * then runs ExitAction and shows a kept error text. The load number taken in BindDocument ties
 * these steps together: a catcher whose document has since begun another load must not touch it.
 */
#include "browser/catch.h"

#include "browser/htmldocument.h"
#include "browser/listingpage.h"
#include "common/trace.h"
#include "core/alerts.h"
#include "core/helperdata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "html/elements.h"
#include "html/htmlparser.h"
#include "net/netsettings.h"
#include "platform/base/registered.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "scene/imagedecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
int g_nLiveCatchers = 0;

// The text after the last "." of the path's last segment.
CString PathExtension(const URL& url)
{
    const std::string_view path(url.m_path.GetText(), size_t(url.m_path.GetLength()));
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // last segment. Cutting at the slash first keeps a dot in a directory name out: "/a.b/readme"
    // gives an empty extension, "/a.b/x.tar.gz" gives "gz".
    const std::string_view last = path.substr(path.find_last_of('/') + 1);
    const size_t dot = last.find_last_of('.');
    return dot == std::string_view::npos ? CString() : CString(last.substr(dot + 1));
}

BOOL HoldsBoxElement(CHtmlDocument* pDocument)
{
    for (Element* p : pDocument->GetElementList())
        if (p->m_dwFlags & EF_OCCUPIES)
            return TRUE;
    return FALSE;
}

// The address goes between double quotes in markup: a bare quote would end the attribute early,
// and a bare ampersand could be read as the start of a character reference.
CString EncodeForImageSource(const CString& strAddress)
{
    CString out;
    for (int i = 0; i < strAddress.GetLength(); ++i) {
        const char c = strAddress[i];
        if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}
}  // namespace

void RestoreLastPage(CHtmlDocument* pDocument)
{
    int nSlot = 0;
    // Slots count from 1, so 0 can stand for none found. The smallest age wins and a tie keeps the
    // lower slot: ages 5, 2 and 2 in slots 1 to 3 pick slot 2.
    for (int i = 1; i <= kPageCacheSlots; ++i)
        if (!GetCachedPage(i).m_strURL.IsEmpty() && (nSlot == 0 || GetCachedPageAge(i) < GetCachedPageAge(nSlot)))
            nSlot = i;
    pDocument->DeleteContents();
    if (nSlot)
        ExchangeCachedPage(nSlot, pDocument);
}

CString MakeRefererText(const URL& page)
{
    if (page.m_nScheme != SCHEME_HTTP && page.m_nScheme != SCHEME_FTP && page.m_nScheme != SCHEME_GOPHER)
        return CString();
    // The parts are cleared in a copy, since the page still needs its full address. A path
    // "/find?q=1#top" is named as "/find".
    URL referer = page;
    referer.m_formData = CSharedString();
    referer.m_query = CSharedString();
    referer.m_fragment = CSharedString();
    return referer.GetText();
}

TBrowserCatch::TBrowserCatch() { ++g_nLiveCatchers; }

TBrowserCatch::~TBrowserCatch()
{
    --g_nLiveCatchers;
    // The sink is deleted without its End being called; a sink that must finish its work has to be
    // ended through EndSink before.
    delete m_pSink;
    m_pSink = nullptr;
}

int TBrowserCatch::GetLiveCount() { return g_nLiveCatchers; }

CHtmlDocument* TBrowserCatch::GetDocument() const { return static_cast<CHtmlDocument*>(m_pDocument); }

void TBrowserCatch::BindDocument(CHtmlDocument* pDocument)
{
    SetDocument(pDocument);
    // The load the catcher works for. Bound at load 7, it is left behind as soon as the document
    // reports load 8, and MarkPageCut, FinishEnded and ExitAction then leave that document's page
    // alone.
    m_nThreadID = pDocument ? pDocument->GetLoadNumber() : 0;
}

void TBrowserCatch::SetSink(CParser* pSink)
{
    // Setting the same sink again must not delete it, or m_pSink would point at freed memory.
    // Another sink is deleted at once, so bytes still wanted from its buffer have to be copied
    // before this call.
    if (pSink != m_pSink)
        delete m_pSink;
    m_pSink = pSink;
}

BOOL TBrowserCatch::IsImageSink() const { return dynamic_cast<CImageDecoder*>(m_pSink) != nullptr; }

BOOL TBrowserCatch::IsPageSink() const { return dynamic_cast<CHtmlParser*>(m_pSink) != nullptr || IsImageSink(); }

int TBrowserCatch::TakeWithinPageLimit(int nCount, BOOL& bCut)
{
    bCut = FALSE;
    // Read once for each catcher, at the first bytes. The widening comes before the
    // multiplication, so 4096 MB does not overflow an int.
    if (m_nPageLimit < 0)
        m_nPageLimit = int64_t(GetMaxPageMB()) * 1024 * 1024;
    // With a limit of 8 MB (8388608) and 8388000 bytes already taken, 1000 more are cut to 608.
    // Landing exactly on the limit is no cut; it takes one byte beyond it.
    if (m_nPageLimit > 0 && IsPageSink() && m_nPageBytes + nCount > m_nPageLimit) {
        nCount = int(std::max<int64_t>(m_nPageLimit - m_nPageBytes, 0));
        bCut = TRUE;
    }
    m_nPageBytes += nCount;
    return nCount;
}

void TBrowserCatch::CutAtPageLimit(const URL& url)
{
    const int nMB = int(m_nPageLimit / (1024 * 1024));
    CString strText;
    strText.Format("The server %s sent more than %d MB for %s, the most a page may have, so the retrieval was "
                   "stopped there; what arrived is shown. The limit is the key MaxPageMB of section [Network] of "
                   "Velnaro.ini.",
                   url.m_host.GetText(), nMB, IsImageSink() ? "an image" : "one page");
    CutPage(strText);
}

void TBrowserCatch::CutPage(const CString& strText)
{
    CHtmlDocument* pDocument = GetDocument();
    // The text is just kept here; FinishEnded shows it later. An inline image, or a page submitted
    // in the background, is cut without a box.
    if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT))
        SetErrorBox(strText, "Page too large");
    DropSocket();
    // The page ends as one that arrived: it stays shown, as what it is.
    m_dwFlags |= CATCH_SUCCEEDED;
    MarkPageCut();
    // The sink hears 0, a good end, so what it holds is finished like a whole page. Success and
    // the cut mark are set before, so they are already in place while End runs.
    EndSink(0);
    OnStatusText(strText);
    m_nState = CATCH_FINISHED;
}

BOOL TBrowserCatch::KeepWhatArrived()
{
    // TakeWithinPageLimit counts m_nPageBytes, the plain Process does not. On TRUE the caller
    // still has to end the sink and set the state.
    if (!IsPageSink() || !(m_dwFlags & CATCH_SINKBEGUN) || m_nPageBytes <= 0)
        return FALSE;
    m_dwFlags |= CATCH_SUCCEEDED;
    MarkPageCut();
    return TRUE;
}

void TBrowserCatch::MarkPageCut()
{
    CHtmlDocument* pDocument = GetDocument();
    if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && m_nThreadID == pDocument->GetLoadNumber())
        pDocument->SetPageFlags(PAGE_CUT);
}

void TBrowserCatch::ProcessWithinPageLimit(int nCount, const URL& url)
{
    // CutPage leaves the finished state behind, so bytes that still come after a cut are dropped
    // here.
    if (!m_pSink || m_nState == CATCH_FINISHED)
        return;
    BOOL bCut = FALSE;
    nCount = TakeWithinPageLimit(nCount, bCut);
    // The bytes within the limit are processed before the cut, so they are part of what stays
    // shown. The count can be 0 when earlier data used the limit up exactly.
    if (nCount > 0) {
        HandOverNoHeader();
        m_pSink->Process(nCount);
    }
    if (bCut) {
        CutAtPageLimit(url);
    } else if (const auto* pListing = dynamic_cast<const CListingParser*>(m_pSink); pListing && pListing->IsCut()) {
        CString strText;
        strText.Format("The server %s listed more than %d entries for one page, the most a menu or directory "
                       "shown as a page may have, so the retrieval was stopped there; what arrived is shown.",
                       url.m_host.GetText(), kMaxListingLines);
        CutPage(strText);
    }
}

void TBrowserCatch::SetErrorBox(const CString& strText, const CString& strCaption)
{
    m_strErrorText = strText;
    m_strErrorCaption = strCaption;
}

void TBrowserCatch::ShowErrorBox()
{
    if (m_strErrorText.IsEmpty())
        return;
    const CString strText = m_strErrorText;
    // Emptied before the box opens: if the catcher is stepped again while the box is up, it finds
    // no text and opens no second one.
    m_strErrorText.Empty();
    RetrieveErrorBox().ShowRetrieveError(strText, m_strErrorCaption);
}

void TBrowserCatch::BeginSinkOnce()
{
    if (m_pSink && !(m_dwFlags & CATCH_SINKBEGUN)) {
        m_pSink->Begin();
        m_dwFlags |= CATCH_SINKBEGUN;
    }
}

void TBrowserCatch::HandOverNoHeader()
{
    if (m_pSink && !(m_dwFlags & CATCH_NOHEADER)) {
        // Set before the call, so a nested call cannot hand the sink a second missing header.
        m_dwFlags |= CATCH_NOHEADER;
        m_pSink->SetHeader(nullptr);
    }
}

void TBrowserCatch::EndRetrieval(const char* pszCatcher, int nError, const char* pszSucceeded)
{
    TraceFormat("%s::StateEnd(n,%d), catcher flags=0x%X\n", pszCatcher, nError, unsigned(m_dwFlags));
    // Known before the sink's end: a download keeps its file only then.
    if (nError == 0) {
        m_dwFlags |= CATCH_SUCCEEDED;
        // An empty page or listing is a page too.
        if (m_dwFlags & CATCH_SINKBEGUN)
            HandOverNoHeader();
    }
    // On failure CATCH_SUCCEEDED stays unset, which later makes ExitAction give the previous page
    // back, and the status text is left as it was.
    EndSink(nError);
    if (nError == 0)
        OnStatusText(pszSucceeded);
    m_nState = CATCH_FINISHED;
}

void TBrowserCatch::EndSink(int nError)
{
    if (m_bSinkEnded)
        return;
    // Stored before End, where the sink can ask for it through GetEndError. Once the sink has
    // ended, later calls return above and the first result stands: after a cut ended with 0, a
    // stop with -1 changes nothing.
    m_nEndError = nError;
    if (!m_pSink || !(m_dwFlags & (CATCH_SINKBEGUN | CATCH_FILESINK)))
        return;
    // Set before End, so a call that comes back here from inside it does not end the sink twice.
    m_bSinkEnded = TRUE;
    m_pSink->End();
}

void TBrowserCatch::FinishEnded()
{
    CHtmlDocument* pDocument = GetDocument();
    // Worked out before ExitAction, which can put another page into the document. The address read
    // after it is therefore that of the page now held.
    const bool bCurrent = pDocument && m_nThreadID == pDocument->GetLoadNumber();
    ExitAction();
    if (!m_strErrorText.IsEmpty() && bCurrent) {
        if (!pDocument->DeletesWithLastTask())
            SetBrowserLocationText(pDocument->GetURLText());
        ShowErrorBox();
    }
}

void TBrowserCatch::OnStatusText(const char* pszText)
{
    if (CHtmlDocument* pDocument = GetDocument())
        pDocument->SetStatusText(pszText);
}

BYTE* TBrowserCatch::GetBuffer() { return m_pSink ? m_pSink->GetBuffer() : nullptr; }
int TBrowserCatch::GetBufferSpace() { return m_pSink ? m_pSink->GetBufferSpace() : 0; }

void TBrowserCatch::Process(int nCount)
{
    if (m_pSink)
        m_pSink->Process(nCount);
}

void TBrowserCatch::CancelDocumentTasks()
{
    if (CHtmlDocument* pDocument = GetDocument())
        pDocument->CancelTasks();
}

void TBrowserCatch::ExitAction()
{
    CHtmlDocument* pDocument = GetDocument();
    if (!pDocument)
        return;
    if (m_nThreadID != pDocument->GetLoadNumber()) {
        TraceFormat("TBrowserCatch::ExitAction() for Thread ID %d\n    has found Doc Thread ID = %d; no action done\n",
                    int(m_nThreadID), int(pDocument->GetLoadNumber()));
        return;
    }
    // The completion runs for inline retrievals too, as it comes before the top-level test, but
    // not for a failure or a document that moved on.
    if ((m_dwFlags & CATCH_SUCCEEDED) && m_pfnCompletion)
        m_pfnCompletion(m_strCallbackText, m_dwUserData);
    // A copy taken before RestoreLastPage changes the document: the tests below are about the page
    // this retrieval loaded, not the one put back.
    const DWORD dwPage = pDocument->GetPageFlags();
    // A page the user stopped stays when some of it is shown.
    if ((m_dwFlags & (CATCH_TOPLEVEL | CATCH_SUCCEEDED)) == CATCH_TOPLEVEL && (dwPage & PAGE_STOPPED) &&
        HoldsBoxElement(pDocument)) {
        // Counting it as succeeded makes the test below return and so keeps the partial page,
        // unless PAGE_KEEPPREVIOUS asks for the old one.
        m_dwFlags |= CATCH_SUCCEEDED;
        MarkPageCut();
    }
    if (!(m_dwFlags & CATCH_TOPLEVEL))
        return;
    // Success alone does not keep the page: CreateParser sets PAGE_KEEPPREVIOUS for a download,
    // which succeeds and still has to give the old page back.
    if ((m_dwFlags & CATCH_SUCCEEDED) && !(dwPage & PAGE_KEEPPREVIOUS))
        return;
    if (pDocument->DeletesWithLastTask())
        return;
    // The address as the history records it. A refused page was no visit,
    // nor one that showed nothing (the server had no page, or the user
    // stopped before any came): the visit its navigation recorded is taken
    // back, and the address box names the page shown again.
    const CString strVisited = pDocument->GetURLText();
    const bool bNothingCame = (m_dwFlags & CATCH_NOCONTENT) || (dwPage & PAGE_STOPPED);
    if ((dwPage & PAGE_REFUSED) || bNothingCame) {
        // ForgetVisit is for a visit this navigation itself recorded. Without CATCH_VISIT, for
        // example, a 204 answer only unlinks the address and leaves it in the list.
        if (m_dwFlags & CATCH_VISIT)
            RetrievalHistory().ForgetVisit(strVisited);
        else
            RetrievalHistory().UnlinkAddress(strVisited, TRUE);
    } else {
        RetrievalHistory().UnlinkAddress(strVisited, TRUE);
    }
    RestoreLastPage(pDocument);
    // After a plain failure the address box is not touched here; FinishEnded resets it when there
    // is an error to show.
    if ((dwPage & PAGE_KEEPPREVIOUS) || (bNothingCame && !pDocument->GetURLText().IsEmpty()))
        SetBrowserLocationText(pDocument->GetURLText());
    pDocument->UpdateViews(TRUE, TRUE, nullptr);
}

CMimeTypeInfo* TBrowserCatch::ChooseParser(const URL& url, const char* pszContentType, int nBuffered)
{
    CHelperData& types = DocumentTypes();
    CMimeTypeInfo* pType = types.FindByExtension(PathExtension(url));
    if (!(m_dwFlags & CATCH_PROVISIONAL))
        return pType;

    CString strContentType(pszContentType ? pszContentType : "");
    // Parameters ("; charset=...") are not part of the type's name.
    if (const int nSemicolon = strContentType.Find(';'); nSemicolon >= 0)
        strContentType = strContentType.Left(nSemicolon);
    strContentType.TrimLeft();
    strContentType.TrimRight();
    // A type the user added for the extension wins over everything. Otherwise the signature comes
    // first, then the server's type, then the extension: "a.gif" sent as text/plain but starting
    // with 0xFF 0xD8 is looked up as "jpg".
    if (!pType->m_bUserAdded) {
        CMimeTypeInfo* pBySignature =
            nBuffered >= 2 && m_pSink ? FindMimeTypeBySignature(m_pSink->GetBuffer(), nBuffered, types) : nullptr;
        if (pBySignature)
            pType = pBySignature;
        else if (pszContentType)
            pType = types.FindByType(strContentType);
        else
            return pType;
    }

    CParser* pNew = nullptr;
    CHtmlDocument* pDocument = GetDocument();
    const bool bText = strContentType.Left(4).CompareNoCase("text") == 0;
    // Data of an unknown type that the server calls text is shown as a page, without asking the
    // user.
    if (pType->m_nAction == CMimeTypeInfo::actionAsk && bText) {
        pNew = new CHtmlParser(pDocument);
    } else if (auto* pDecoder = dynamic_cast<CImageDecoder*>(m_pSink)) {
        // An inline image: a decoder of the type found for the same element.
        pNew = CreateImageDecoder(pDecoder->GetElement(), pDocument, int(pType->m_nHandler));
    } else if (pType->m_strType.CompareNoCase("image") == 0 && pDocument) {
        // An image opened as a page: a page holding one image, which this
        // retrieval's data fills.
        const std::string held(reinterpret_cast<const char*>(m_pSink->GetBuffer()), size_t(nBuffered));
        auto* pHtml = dynamic_cast<CHtmlParser*>(m_pSink);
        // The count before parsing is the index of the image the tag adds: with 2 before and 3
        // after, it is GetImage(2). An unchanged count means no element was made.
        const int nImages = pDocument->GetImageCount();
        if (pHtml) {
            pHtml->Begin();
            pHtml->ProcessString("<IMG SRC=\"" + EncodeForImageSource(url.GetText()) + "\">");
            pHtml->End();
        }
        Element_IMG* pElement = pDocument->GetImageCount() > nImages ? pDocument->GetImage(nImages) : nullptr;
        CImageDecoder* pDecoder = pElement ? CreateImageDecoder(pElement, pDocument, int(pType->m_nHandler)) : nullptr;
        if (pDecoder) {
            // Marked as requested because this retrieval's own data fills the element.
            static_cast<CImageElement*>(pElement)->m_dwFlags |= CImageElement::ImageRequested;
            std::memcpy(pDecoder->GetBuffer(), held.data(), held.size());
            SetSink(pDecoder);
        }
        return pType;
    } else {
        pNew = CreateParser(url, pType, nBuffered);
    }
    if (pNew) {
        // The bytes are only moved to the new buffer; processing them is left to the caller.
        // Without a new sink the present one stays.
        if (nBuffered > 0)
            std::memcpy(pNew->GetBuffer(), m_pSink->GetBuffer(), size_t(nBuffered));
        SetSink(pNew);
    }
    return pType;
}

namespace {
// What stays of a page's retrieval whose data went on into a file: at the
// queue's next step it gives the page shown before back (and its address to
// the address box), as the end of a retrieval of any page not shown does.
class TPageGivenBack : public TBrowserCatch {
public:
    TPageGivenBack(CHtmlDocument* pDocument, DWORD dwFlags)
    {
        BindDocument(pDocument);
        // With success set, ExitAction skips its stopped-page branch and goes on to restore
        // through PAGE_KEEPPREVIOUS, which CreateParser has set by then. No completion is set, so
        // none runs a second time.
        m_dwFlags = dwFlags | CATCH_SUCCEEDED;
        m_nState = CATCH_FINISHED;
    }
    BOOL Start(const URL&) override { return TRUE; }
    BOOL Execute() override
    {
        ExitAction();
        return TRUE;
    }
};
}  // namespace

CParser* TBrowserCatch::CreateParser(const URL& url, CMimeTypeInfo* pType, int nBuffered)
{
    int nKind = int(pType->m_nHandler);
    // Kind 0 matches no handler case below, so a type to be saved or opened by a program reaches
    // the download branch whatever handler it names.
    if (pType->m_nAction == CMimeTypeInfo::actionSave || pType->m_nAction == CMimeTypeInfo::actionProgram)
        nKind = 0;
    else if (pType->m_nAction == CMimeTypeInfo::actionAsk)
        nKind = AskUnrecognizedType();
    CHtmlDocument* pDocument = GetDocument();
    switch (nKind) {
    // No sink is made, and flags and state stay as they are.
    case -1: return nullptr;
    case CMimeTypeInfo::handlerHtml: return new CHtmlParser(pDocument);
    case CMimeTypeInfo::handlerText: return new CTextParser(pDocument);
    case CMimeTypeInfo::handlerGif:
    case CMimeTypeInfo::handlerJpeg:
    case CMimeTypeInfo::handlerArt:
    case CMimeTypeInfo::handlerBmp:
    case CMimeTypeInfo::handlerXbm:
        // The retrieval counts as done as soon as this sink is made. ChooseParser handles types
        // named "image" itself when there is a document, so they do not come here from it.
        m_dwFlags |= CATCH_SUCCEEDED;
        m_nState = CATCH_FINISHED;
        return new CImageFileParser(pDocument, url.GetText());
    default: {
        // A download or a sound; the page shown stays. The answer to a
        // posted form is the file itself: this retrieval goes on into it,
        // as sending the form again could order or post twice. Any other
        // is fetched again into a file by the download code.
        const int nFileKind = nKind == CMimeTypeInfo::handlerWav ? CMimeTypeInfo::handlerWav : 0;
        if (pDocument)
            pDocument->SetPageFlags(PAGE_NOTSHOWN | PAGE_KEEPPREVIOUS);
        if (url.IsPost()) {
            // Catcher flags, read before the download code is given this catcher. They let
            // TPageGivenBack settle the history as this retrieval would have.
            const DWORD dwPage = m_dwFlags & (CATCH_TOPLEVEL | CATCH_VISIT);
            if (CParser* pFile = PageServices().ContinueAsDownload(this, url, nFileKind, pType, nBuffered)) {
                if (pDocument && (dwPage & CATCH_TOPLEVEL))
                    new TPageGivenBack(pDocument, dwPage);  // the task queue owns it
                // Returned without the finished state, as the rest of the answer still has to flow
                // into the file. If no file sink came, control falls through to the finish below
                // and the form is not sent again.
                return pFile;
            }
        } else {
            PageServices().StartDownload(url, nFileKind, pType);
        }
        m_dwFlags |= CATCH_SUCCEEDED;
        m_nState = CATCH_FINISHED;
        return nullptr;
    }
    }
}

CMimeTypeInfo* FindMimeTypeBySignature(const BYTE* pData, int nLength, const CHelperData& types)
{
    if (!pData || nLength < 2)
        return nullptr;
    static const struct {
        BYTE a, b;
        const char* ext;
    } kSignatures[] = {
        {'G', 'I', "gif"}, {0xFF, 0xD8, "jpg"}, {'.', 's', "au"},  {'.', 'r', "ra"},
        {'R', 'I', "wav"}, {'#', 'd', "xbm"},   {'J', 'G', "arx"}, {'B', 'M', "bmp"},
    };
    // The match yields an extension, not a type, so the type table in use decides how the data is
    // handled.
    for (const auto& s : kSignatures)
        if (pData[0] == s.a && pData[1] == s.b)
            return types.FindByExtension(s.ext);
    return nullptr;
}

CHelperData& DocumentTypes()
{
    if (g_pApp && !g_pApp->GetUserPreferences()->m_helpers.m_types.IsEmpty())
        return g_pApp->GetUserPreferences()->m_helpers;
    // Built at the first call and never deleted, so the reference stays valid until the program
    // ends. All callers share this one table.
    static CHelperData* s_pDefaults = [] {
        auto* p = new CHelperData;
        p->SetDefaults();
        return p;
    }();
    return *s_pDefaults;
}

void RegisterRetrievalHistory(IRetrievalHistory* pHistory) { Registered<IRetrievalHistory>() = pHistory; }

// Returns a reference, with a default object standing in when none is registered, so callers in
// ExitAction need no test for null.
IRetrievalHistory& RetrievalHistory() { return RegisteredOrDefault<IRetrievalHistory>(); }

void IRetrieveErrorBox::ShowRetrieveError(LPCTSTR pszText, LPCTSTR pszCaption)
{
    // Reached when no other box is registered; the null owner means the message box belongs to no
    // window.
    VelnaroMessageBox(nullptr, pszText, pszCaption, MB_OK);
}

void RegisterRetrieveErrorBox(IRetrieveErrorBox* pBox) { Registered<IRetrieveErrorBox>() = pBox; }

IRetrieveErrorBox& RetrieveErrorBox() { return RegisteredOrDefault<IRetrieveErrorBox>(); }
