#include "net/netwiring.h"
#include "resources/commands.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/mainfrm.h"
#include "core/oemdefaults.h"
#include "core/userdlgs.h"
#include "platform/ui/msgbox.h"
#include "core/velnaroapp.h"
#include "net/asyncsock.h"
#include "net/asynctask.h"
#include "net/connectwnd.h"
#include "net/dialwnd.h"
#include "net/netbase.h"
#include "net/providerdlg.h"
#include "net/rasmanager.h"
#include "net/setupwiz.h"

namespace {

// The main frame's Connect and Internet Providers commands.
class CNetCommands : public CCmdTarget {
public:
    afx_msg void OnConnect()
    {
        RunConnectWindow(g_pMainFrame);
        if (g_pMainFrame)
            g_pMainFrame->SetFocus();
    }
    afx_msg void OnInternetProviders() { RunInternetProvidersDialog(g_pMainFrame); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNetCommands, CCmdTarget)
    ON_COMMAND(ID_CONNECT, OnConnect)
    ON_COMMAND(ID_SETUP_PROVIDERS, OnInternetProviders)
END_MESSAGE_MAP()

// What the application core asks of this layer.
class CAppNetworkServices : public INetworkServices {
public:
    BOOL CanBindRemoteAccess() override
    {
        CRasManager manager;
        return manager.IsBound();
    }
    // At exit: every queued job is asked to cancel, and those that refuse
    // are stepped until they are done, before anything they use goes.
    void CancelAllTasks() override { ::CancelAllTasks(); }
    int ExecuteSetupWizard(CWnd* pParent, int nFlags) override { return ::ExecuteSetupWizard(pParent, nFlags); }
    void SetSkipNonBlocking(BOOL bSkip) override { g_bCoreStack = bSkip; }
};

// Dialling goes through the dial window.
class CAppDialServices : public IDialServices {
public:
    DWORD RunDialDialog(CRasEntryRec* pEntry, CWnd* pParent) override { return RunDialWindow(pEntry, pParent); }
};

}  // namespace

void RegisterNetLayer()
{
    static CAppDialServices s_dial;
    RegisterDialServices(&s_dial);

    static CAppNetworkServices s_services;
    RegisterNetworkServices(&s_services);
    static CNetCommands s_commands;
    RegisterCommandTarget(&s_commands);
}
