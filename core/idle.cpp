#include "core/idle.h"
#include "core/queuestep.h"
#include "platform/base/msgdefs.h"
#include "platform/ui/wnd.h"

namespace {
int (*g_pfnStep)() = nullptr;

void UpdateFrame(CWnd* pFrame)
{
    if (!pFrame || !pFrame->m_hWnd)
        return;
    pFrame->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE);
}
}

void SetLiveObjectStep(int (*pfnStep)())
{
    g_pfnStep = pfnStep;
}

int StepLiveObjects()
{
    return g_pfnStep ? g_pfnStep() : 0;
}

BOOL RunIdleProcessing(LONG lCount, CWnd* pMainFrame, CWnd* const* ppToolFrames, int nToolFrames)
{
    UpdateFrame(pMainFrame);
    for (int i = 0; i < nToolFrames; ++i)
        UpdateFrame(ppToolFrames[i]);
    StepLiveObjects();
    return lCount < 40;
}
