// Gopher retrieval: the selector request over its own socket window, and the
// catcher that shows menus, text, HTML and images and saves the file types
// into a file the user names.
#pragma once
#include "browser/httpcatch.h"

class TAsyncGopherSocket : public TAsyncUrlSocket {
public:
    explicit TAsyncGopherSocket(TBrowserCatch* pOwner);

    // Sends the selector (the path after its type character, decoded) and
    // CR LF.
    void OnConnected() override;
    static CString BuildRequest(const URL& url);
};

class TBrowserGopherCatch : public TBrowserCatch {
public:
    TBrowserGopherCatch();
    ~TBrowserGopherCatch() override;

    BOOL Execute() override { return Poll(); }
    BOOL Poll();
    BOOL Cancel() override;
    void OnStatus(int nStep) override;
    void StateEnd(int nOperation, int nError) override;
    // TRUE for the items shown in the browser, FALSE for files to save.
    BOOL Start(const URL& url) override;
    // A menu or document shown is bounded as every page is.
    void Process(int nCount) override { ProcessWithinPageLimit(nCount, m_url); }

    // The item type of an address: the character after the path's leading
    // "/"; a menu when the path is shorter.
    static char GetItemType(const URL& url);

private:
    void DropSocket() override;
    BOOL StartSave(const URL& url);

    TAsyncGopherSocket* m_pSocket = nullptr;
    URL m_url;
};
