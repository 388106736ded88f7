#include "mail/msgwindows.h"

#include "mail/msgowner.h"
#include "platform/ui/wnd.h"

namespace {
INewsFollowUpPoster* g_pNewsPoster = nullptr;
}

void RegisterNewsFollowUpPoster(INewsFollowUpPoster* pPoster) { g_pNewsPoster = pPoster; }
INewsFollowUpPoster* NewsFollowUpPoster() { return g_pNewsPoster; }

IMessageWindowOwner* MessageWindowOwner(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    return dynamic_cast<IMessageWindowOwner*>(CWnd::FromHandlePermanent(hWnd));
}

CMailBodyFrame* GetMailReaderFrame() { return nullptr; }
CMailBodyFrame* GetNewsReaderFrame() { return nullptr; }
CMailBodyFrame* GetMailComposerFrame() { return nullptr; }
CMailBodyFrame* GetNewsComposeFrame() { return nullptr; }
CMailBodyFrame* FindMessageFrame(BOOL, int) { return nullptr; }
int OpenMessageComposer(CWnd*, CMsgHeader*, int, int) { return 0; }
int OpenMessageReader(CWnd*, CMsgHeader*, int) { return 0; }
void ResetMessageWindow(CFrameWnd*) {}
int CloseMailMessageWindows() { return 1; }
