#include "core/cmdtargets.h"
#include "resources/commands.h"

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
    ON_COMMAND_RANGE(ID_DESK_ADDRESS_BOOK, ID_DESK_ADDRESS_BOOK, OnNotAvailable)
    ON_COMMAND_RANGE(ID_NEWS_SERVERS, ID_NEWS_SERVERS, OnNotAvailable)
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

void UnregisterCommandTarget(CCmdTarget* pTarget) { std::erase(Targets(), pTarget); }

BOOL RouteToCommandTargets(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A handler may register or unregister targets: walk a copy.
    const std::vector<CCmdTarget*> targets = Targets();
    for (CCmdTarget* target : targets)
        if (target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return NotAvailableTarget().OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL IsNotAvailableTarget(const CCmdTarget* pTarget) { return pTarget == &NotAvailableTarget(); }

void ShowNotAvailable() { AfxMessageBox(IDS_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION); }
