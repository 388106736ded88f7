/*
 * Does one round of idle work: refreshes the command state of the frames, advances the registered
 * live-object queue by one step and tells the caller whether to come back.
 */
#include "core/idle.h"
#include "core/queuestep.h"
#include "platform/base/msgdefs.h"
#include "platform/base/registered.h"
#include "platform/ui/wnd.h"

namespace {

void UpdateFrame(CWnd* pFrame)
{
    // Frames that are null or have no window yet are passed over, so the tool array may have gaps.
    if (!pFrame || !pFrame->m_hWnd)
        return;
    pFrame->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE);
}
}

ILiveObjectQueue& LiveObjectQueue() { return RegisteredOrDefault<ILiveObjectQueue>(); }

void RegisterLiveObjectQueue(ILiveObjectQueue* pQueue) { Registered<ILiveObjectQueue>() = pQueue; }

int StepLiveObjects() { return LiveObjectQueue().StepNext(); }

BOOL RunIdleProcessing(LONG lCount, CWnd* pMainFrame, CWnd* const* ppToolFrames, int nToolFrames)
{
    UpdateFrame(pMainFrame);
    for (int i = 0; i < nToolFrames; ++i)
        UpdateFrame(ppToolFrames[i]);
    StepLiveObjects();
    // Count 39 still asks for more, 40 does not; the queue's result plays no part.
    return lCount < 40;
}
