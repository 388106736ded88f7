#include "core/cmdtargets.h"

#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CCmdTarget*>& Targets()
{
    static std::vector<CCmdTarget*> targets;
    return targets;
}

// The windows and dialogs that are not built yet. A layer that builds one
// registers a target with the command, which is asked before this one.
class CNotAvailableTarget : public CCmdTarget {
public:
    afx_msg void OnNotAvailable(UINT) { ShowNotAvailable(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotAvailableTarget, CCmdTarget)
    ON_COMMAND_RANGE(29101, 29101, OnNotAvailable)  // address book
    ON_COMMAND_RANGE(29106, 29106, OnNotAvailable)  // tip of the day
    ON_COMMAND_RANGE(29110, 29110, OnNotAvailable)  // Internet search
    ON_COMMAND_RANGE(29116, 29117, OnNotAvailable)  // library management, news search
    ON_COMMAND_RANGE(32789, 32789, OnNotAvailable)  // preferences
    ON_COMMAND_RANGE(33281, 33282, OnNotAvailable)  // encyclopedia and dictionary search
    ON_COMMAND_RANGE(33351, 33351, OnNotAvailable)  // news servers
    ON_COMMAND_RANGE(33451, 33451, OnNotAvailable)  // user set-up
    ON_COMMAND_RANGE(33458, 33458, OnNotAvailable)  // content filter set-up
END_MESSAGE_MAP()

CNotAvailableTarget& NotAvailableTarget()
{
    static CNotAvailableTarget target;
    return target;
}

}  // namespace

void RegisterCommandTarget(CCmdTarget* pTarget)
{
    if (pTarget && std::find(Targets().begin(), Targets().end(), pTarget) == Targets().end())
        Targets().push_back(pTarget);
}

void UnregisterCommandTarget(CCmdTarget* pTarget)
{
    std::erase(Targets(), pTarget);
}

BOOL RouteToCommandTargets(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A handler may register or unregister targets: walk a copy.
    const std::vector<CCmdTarget*> targets = Targets();
    for (CCmdTarget* target : targets)
        if (target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return NotAvailableTarget().OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void ShowNotAvailable()
{
    AfxMessageBox(IDS_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
}

BOOL IsCommandAvailable(CCmdTarget* pTarget, UINT nID)
{
    AFX_CMDHANDLERINFO info;
    return pTarget && pTarget->OnCmdMsg(nID, CN_COMMAND, nullptr, &info) && info.pTarget != &NotAvailableTarget();
}
