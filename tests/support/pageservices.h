// The browser's page services for a test: the parts a page reaches, each
// turned on by its own switch and carried out by the part's own functions, as
// the browser's registration wires them. Registered while the object lives.
#pragma once
#include "browser/diskcache.h"
#include "browser/download.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/imageload.h"
#include "browser/macropage.h"
#include "browser/navigate.h"

struct CTestPageServices : IPageServices {
    // What a retrieval reaches on its own: images from the cache, images and
    // pages fetched again after a redirect, the navigation.
    bool cachedImages = true;
    bool navigation = true;
    // What the program's start turns on besides.
    bool imageLoading = false;
    bool history = false;
    bool cacheLookup = false;
    bool macros = false;
    bool downloads = false;

    CTestPageServices() { RegisterPageServices(this); }
    ~CTestPageServices() override { RegisterPageServices(nullptr); }
    CTestPageServices(const CTestPageServices&) = delete;
    CTestPageServices& operator=(const CTestPageServices&) = delete;

    void StartMacroMachine(CHtmlDocument* pDocument, CElementList& elements) override
    {
        if (macros)
            CreateMacroMachineForPage(pDocument, elements);
    }
    void SetPageTitle(const CString& strAddress, const CString& strTitle) override
    {
        if (history)
            SetHistoryTitle(strAddress, strTitle);
    }
    BOOL LookupCacheFile(const URL& url, CString& strPath) override
    {
        return cacheLookup && ::LookupCacheFile(url, strPath);
    }
    void StartImageLoading(CHtmlDocument* pDocument) override
    {
        if (imageLoading)
            ::StartImageLoading(pDocument);
    }
    BOOL GetCachedImage(Element_IMG* pElement, CHtmlDocument* pDocument) override
    {
        return cachedImages && ::GetCachedImage(pElement, pDocument);
    }
    BOOL FetchImage(Element_IMG* pElement, CHtmlDocument* pDocument) override
    {
        return navigation && GetImage(pElement, pDocument);
    }
    void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType) override
    {
        if (downloads)
            ::StartDownload(url, nKind, pType);
    }
    int RetrieveAndShowDocument(LPCTSTR pszText, int nFlags, int bAddToHistory) override
    {
        return navigation ? BrowserNavigator().RetrieveAndShowDocument(pszText, nFlags, bAddToHistory) : 0;
    }
    int DispatchURL(const URL& url, int nFlags, int bAddToHistory) override
    {
        return navigation ? BrowserNavigator().DispatchURL(url, nFlags, bAddToHistory) : 0;
    }
};
