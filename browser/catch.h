// Retrieval catchers: a catcher fetches one address into one sink (the HTML
// parser, an image decoder or a download) on behalf of one browser document.
// Every catcher is a live object of the task queue; the queue steps it and
// deletes it once it reports itself finished.
#pragma once
#include "common/url.h"
#include "net/asynctask.h"
#include "platform/base/str.h"

#include <cstdint>

class CHelperData;
class CHtmlDocument;
class CMimeTypeInfo;
class CParser;
class Element_IMG;

// Catcher flags.
enum : DWORD {
    CATCH_SINKBEGUN = 0x01,    // data flows to the sink
    CATCH_PROVISIONAL = 0x02,  // the sink is chosen by content when data arrives
    CATCH_TOPLEVEL = 0x04,     // the document's page itself
    CATCH_SUCCEEDED = 0x08,
    CATCH_AUTHTRIED = 0x10,
    CATCH_PAGECHECK = 0x20,   // asks after the page's cached copy: names the page's own referrer
    CATCH_NOHEADER = 0x40,    // the sink was told that no response header comes
    CATCH_FILESINK = 0x80,    // the sink writes a file: it is ended however the retrieval ends
    CATCH_VISIT = 0x100,      // its navigation recorded a visit in the history
    CATCH_NOCONTENT = 0x200,  // the server answered that it has no page to show (204)
};

// The error a retrieval ends with when it was stopped (Stop, Cancel).
constexpr int kCatchStopped = -1;

// Catcher states.
enum : LONG { CATCH_RUNNING = 1, CATCH_FINISHED = 7 };

using CatchCompletion = void (*)(const CString& strText, uintptr_t dwUserData);

// A page's address as a request made from it names it (its Referer): without
// what a form put into the address; empty for local and generated pages,
// which are nobody's business.
CString MakeRefererText(const URL& page);

class TBrowserCatch : public TClientSink {
public:
    TBrowserCatch();
    ~TBrowserCatch() override;

    BOOL Cancel() override { return TRUE; }
    void OnStatusText(const char* pszText) override;

    // Begins the retrieval; nonzero when it started. A catcher without a
    // document takes the browser's.
    virtual BOOL Start(const URL& url) = 0;
    virtual BYTE* GetBuffer();
    virtual int GetBufferSpace();
    virtual void Process(int nCount);
    virtual void CancelDocumentTasks();
    // The host's address, found by the look-up, passed the content filter.
    virtual void OnAddressAllowed() {}

    // The end of the retrieval: nothing when the document moved on to
    // another page; a failed page (or one that must not replace what was
    // shown) gives the previous page back.
    void ExitAction();
    // Picks the sink once the first data is there; the type found (null
    // when the choice must wait). A new sink takes over the buffered bytes.
    CMimeTypeInfo* ChooseParser(const URL& url, const char* pszContentType, int nBuffered);
    // nBuffered: the bytes the present sink holds, which the new one takes.
    CParser* CreateParser(const URL& url, CMimeTypeInfo* pType, int nBuffered = 0);

    CHtmlDocument* GetDocument() const;
    void BindDocument(CHtmlDocument* pDocument);
    CParser* GetSink() const { return m_pSink; }
    // Takes ownership; the previous sink is deleted.
    void SetSink(CParser* pSink);
    BOOL IsImageSink() const;

    static int GetLiveCount();

    // The retrieval of a page or an image ended before its end (the server
    // went silent): when some of it arrived, that stays shown as if all had
    // come, and TRUE. A download, and a page of which nothing came, fail.
    BOOL KeepWhatArrived();
    // The page this catcher retrieves did not come whole: what arrived is
    // never shown again in its place (a top-level retrieval of the page
    // still shown; nothing otherwise).
    void MarkPageCut();

    // A failed retrieval's message box: kept, and shown from the queue step
    // (never from inside a socket's handler), once.
    void SetErrorBox(const CString& strText, const CString& strCaption);
    void ShowErrorBox();
    // How the retrieval ended, as its sink's end hears it: 0 succeeded,
    // kCatchStopped stopped by the user, any other value failed.
    int GetEndError() const { return m_nEndError; }

    DWORD m_dwFlags = 0;
    // The address of the page a link or form was followed from, for a
    // top-level retrieval's Referer; empty when the address was typed,
    // chosen from the history or reached by a redirect.
    CString m_strReferer;
    CatchCompletion m_pfnCompletion = nullptr;
    CString m_strCallbackText;
    uintptr_t m_dwUserData = 0;

protected:
    // For catchers whose sink begins once of their own (a file, FTP,
    // gopher); FTP and gopher begin it with the first step of the
    // connection.
    void BeginSinkOnce();
    // For catchers that get no response header (a file, the cache, FTP,
    // gopher): once the page's bytes come, or it ended whole without any,
    // the sink is handed none, as a page over HTTP is handed its header, so
    // the content filter reads the page's own rating label. A retrieval
    // that fails before any of its page came has no page to judge.
    void HandOverNoHeader();
    // The retrieval ended (nError 0: succeeded, with pszSucceeded as status
    // text); pszCatcher names the catcher in the trace.
    void EndRetrieval(const char* pszCatcher, int nError, const char* pszSucceeded);
    // The queue's step after the end, once the socket is let go: the end
    // action, and for the page still shown its previous address back and
    // the error box.
    void FinishEnded();

    // What a page keeps in memory is bounded (MaxPageMB of the network
    // settings): of nCount bytes arrived for the sink, those it may still
    // take; bCut is set when the bound is reached with them. A download to
    // a file is not bounded.
    int TakeWithinPageLimit(int nCount, BOOL& bCut);
    // Ends a page that went on beyond the bound: the socket goes, what
    // arrived stays shown, and the user is told why the rest did not come.
    void CutAtPageLimit(const URL& url);
    // Ends a page the program stopped taking: the socket goes, what arrived
    // stays shown, and the text tells the user why.
    void CutPage(const CString& strText);
    // Hands arrived bytes to the sink within the page bound, and ends a
    // listing page that has all the entries it takes (the catchers whose
    // socket feeds the sink directly: FTP, gopher).
    void ProcessWithinPageLimit(int nCount, const URL& url);
    // Ends the sink once, with how the retrieval ended: a begun one, and a
    // file's sink also when nothing came.
    void EndSink(int nError);
    // Lets the retrieval's socket go: it reports nothing more.
    virtual void DropSocket() {}
    // Whether what the sink takes stays in memory (a page or an image, not
    // a file being downloaded), so the page bound applies to it.
    BOOL IsPageSink() const;

    CParser* m_pSink = nullptr;  // owned
    // The bytes handed to the sink, and the most a page may have (0: no
    // bound; -1: not read from the settings yet).
    int64_t m_nPageBytes = 0;
    int64_t m_nPageLimit = -1;
    CString m_strErrorText;
    CString m_strErrorCaption;
    int m_nEndError = 0;
    BOOL m_bSinkEnded = FALSE;
};

// Puts the most recently shown page of the in-memory page cache back into
// the document (an empty page when there is none).
void RestoreLastPage(CHtmlDocument* pDocument);

// The document type of data by its first two bytes ("GI" a GIF, 0xFF 0xD8 a
// JPEG ...), looked up in the type table by the extension the signature
// stands for; null when the bytes match no signature.
CMimeTypeInfo* FindMimeTypeBySignature(const BYTE* pData, int nLength, const CHelperData& types);
// The type table in use: the logged-in user's, else the default types.
CHelperData& DocumentTypes();

// What the browsing history does for the retrievals; the history registers
// it. Without one nothing happens.
class IRetrievalHistory {
public:
    virtual ~IRetrievalHistory() = default;
    // A page that failed: its entry leaves the navigation chain, kept in the
    // list when bKeep.
    virtual void UnlinkAddress(LPCTSTR /*pszAddress*/, BOOL /*bKeep*/) {}
    // A redirected navigation: its own entry (the newest for that address)
    // goes, so the target takes its place.
    virtual void RemoveNavigationEntry(LPCTSTR /*pszAddress*/) {}
    // A page the content filter refused was no visit: the visit recorded for
    // it is taken back.
    virtual void ForgetVisit(LPCTSTR /*pszAddress*/) {}
};
void RegisterRetrievalHistory(IRetrievalHistory* pHistory);
IRetrievalHistory& RetrievalHistory();

// Where a page's retrieval error is shown. The browser frame registers
// itself (it posts the box and resets its address box); without a frame
// the box is shown at once.
class IRetrieveErrorBox {
public:
    virtual ~IRetrieveErrorBox() = default;
    virtual void ShowRetrieveError(LPCTSTR pszText, LPCTSTR pszCaption);
};
void RegisterRetrieveErrorBox(IRetrieveErrorBox* pBox);
IRetrieveErrorBox& RetrieveErrorBox();
