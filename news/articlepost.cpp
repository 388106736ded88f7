#include "news/articlepost.h"

#include "mail/composeview.h"
#include "mail/msgframe.h"
#include "platform/ui/wndtable.h"

TNntpPostJob::TNntpPostJob(INewsJobOwner* pOwner, HWND hComposeFrame)
    : TNntpRetrieval(pOwner, {}), m_hComposeFrame(hComposeFrame)
{}

void TNntpPostJob::OnPostResult(int nCode, const char* pszReply)
{
    if (nCode == 240)
        m_bPosted = TRUE;
    TNntpRetrieval::OnPostResult(nCode, pszReply);
}

void TNntpPostJob::OnSocketClosed(TAsyncNntpSocket* pSocket)
{
    const HWND hComposeFrame = m_hComposeFrame;
    const BOOL bPosted = m_bPosted;
    TNntpRetrieval::OnSocketClosed(pSocket);  // deletes this job
    EndArticlePost(hComposeFrame, bPosted);
}

CWnd* TNntpPostJob::GetReportWindow() const
{
    if (CWnd* pCompose = WindowFromHandle(m_hComposeFrame))
        return pCompose;
    return TNntpRetrieval::GetReportWindow();
}

void EndArticlePost(HWND hComposeFrame, BOOL bPosted)
{
    // Posted, not called: the socket that ends may be half destroyed, and a
    // box's modal loop must not run inside it.
    auto* pFrame = dynamic_cast<CMailBodyFrame*>(WindowFromHandle(hComposeFrame));
    if (auto* pView = pFrame ? dynamic_cast<CMailComposeView*>(pFrame->GetMessageView()) : nullptr)
        pView->PostMessage(WM_ARTICLE_POST_ENDED, WPARAM(bPosted), 0);
}
