/*
 * Sends two set-up menu commands to their dialogs through one command target, with the main window
 * as parent.
 */
#include "core/usercommands.h"

#include "core/cmdtargets.h"
#include "core/ratedlgs.h"
#include "core/userdlgs.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"

namespace {

class CUserCommands : public CCmdTarget {
public:
    afx_msg void OnSetupUsers() { RunUserSetup(AfxGetMainWnd()); }
    afx_msg void OnContentFilter() { RunPrivateRatingList(AfxGetMainWnd()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUserCommands, CCmdTarget)
    ON_COMMAND(ID_SETUP_USERS, OnSetupUsers)
    ON_COMMAND(ID_SETUP_CONTENT_FILTER, OnContentFilter)
END_MESSAGE_MAP()

}  // namespace

void RegisterUserCommands()
{
    // Static because the registration is given its address, so the object has to outlive this
    // call.
    static CUserCommands s_commands;
    RegisterCommandTarget(&s_commands);
}
