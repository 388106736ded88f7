#include "core/idle.h"
#include "core/queuestep.h"
#include "platform/base/msgdefs.h"
#include "platform/ui/wnd.h"

namespace {
ILiveObjectQueue* g_pQueue = nullptr;

void UpdateFrame(CWnd* pFrame)
{
    if (!pFrame || !pFrame->m_hWnd)
        return;
    pFrame->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE);
}
}

ILiveObjectQueue& LiveObjectQueue()
{
    static ILiveObjectQueue s_empty;
    return g_pQueue ? *g_pQueue : s_empty;
}

void RegisterLiveObjectQueue(ILiveObjectQueue* pQueue) { g_pQueue = pQueue; }

int StepLiveObjects() { return LiveObjectQueue().StepNext(); }

BOOL RunIdleProcessing(LONG lCount, CWnd* pMainFrame, CWnd* const* ppToolFrames, int nToolFrames)
{
    UpdateFrame(pMainFrame);
    for (int i = 0; i < nToolFrames; ++i)
        UpdateFrame(ppToolFrames[i]);
    StepLiveObjects();
    return lCount < 40;
}
