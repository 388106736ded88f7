// An article sent from a news compose window: the window stays open with
// the article while it goes, closes once the server took it, and otherwise
// keeps it, the user told so.
#pragma once
#include "news/nntpretrieval.h"

class TNntpPostJob : public TNntpRetrieval {
public:
    TNntpPostJob(INewsJobOwner* pOwner, HWND hComposeFrame);

    void OnPostResult(int nCode, const char* pszReply) override;
    // The job goes with its socket: the compose window hears how it ended.
    void OnSocketClosed(TAsyncNntpSocket* pSocket) override;
    // What befell the article is told in its compose window while it is open.
    CWnd* GetReportWindow() const override;

private:
    HWND m_hComposeFrame;
    BOOL m_bPosted = FALSE;
};

// Tells the compose window (when it is still there) that its article was
// posted or not, once the program is back in its message loop.
void EndArticlePost(HWND hComposeFrame, BOOL bPosted);
