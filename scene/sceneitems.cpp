#include "scene/sceneitems.h"

#include "core/appservices.h"
#include "core/mainfrm.h"
#include "platform/ui/frame.h"
#include "scene/animview.h"
#include "scene/clocks.h"
#include "scene/monitors.h"
#include "scene/scenehost.h"

BOOL OnSceneItemCommand(UINT nID, CFrameWnd* frame)
{
    if (nID >= 29119 && nID <= 29126) {
        EditClock(int(nID - 29119), frame);
        return TRUE;
    }
    if (nID >= 29146 && nID <= 29153) {
        OpenNewsMonitor(int(nID - 29145));
        return TRUE;
    }
    if (nID == 29115) {
        CSceneHost* host = GetSceneHost();
        auto* view = frame ? dynamic_cast<CAnimView*>(frame->GetActiveView()) : nullptr;
        if (host && host->GetCurrentScene() == 1 && view)
            view->RefreshScene();
        return TRUE;
    }
    return FALSE;
}

void RegisterSceneItemCommands()
{
    auto previous = AppServices().frameCommand;
    AppServices().frameCommand = [previous](UINT nID, CMainFrame* frame) -> BOOL {
        if (OnSceneItemCommand(nID, frame))
            return TRUE;
        return previous ? previous(nID, frame) : FALSE;
    };
}
