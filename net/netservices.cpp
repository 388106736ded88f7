/*
 * Connects the network layer to the running application. RegisterNetServices hands the layer a
 * host, a base directory source and dial callbacks, and in return puts the layer's own functions
 * into the shared AppServices table. The host looks up the application and main frame at each
 * call, so it can be registered before they exist and then answers with empty values.
 */
#include "net/netservices.h"

#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/oemdefaults.h"
#include "core/velnaroapp.h"
#include "net/connectwnd.h"
#include "net/dialwnd.h"
#include "net/netbase.h"
#include "net/nethost.h"
#include "net/providerdlg.h"
#include "net/rasmanager.h"
#include "net/setupwiz.h"

namespace {

constexpr UINT kConnectCommand = 29109;
constexpr UINT kProvidersCommand = 33450;

class CAppNetHost : public CNetHost
{
public:
    CString GetStandardUrl(int nIndex) override { return g_pApp ? g_pApp->GetStandardUrl(nIndex) : CString(); }
    void OpenURL(const CString& strAddress) override
    {
        if (g_pApp)
            g_pApp->OpenURL(strAddress);
    }
    void SetStartNetProcessing(BOOL bStart) override
    {
        if (g_pApp)
            g_pApp->m_bStartNetProcessing = bStart;
    }
    BOOL HasMainFrame() override { return g_pMainFrame != nullptr; }
    HWND GetMainWindow() override { return g_pMainFrame ? g_pMainFrame->m_hWnd : nullptr; }
    CString GetISPConfigNumber() override
    {
        // Both the application and its OEM defaults may be absent; either way the answer is an
        // empty string.
        const COemDefaults* pOem = g_pApp ? g_pApp->GetOemDefaults() : nullptr;
        return pOem ? pOem->m_strISPConfigNumber : CString();
    }
    CString GetISPName() override
    {
        const COemDefaults* pOem = g_pApp ? g_pApp->GetOemDefaults() : nullptr;
        return pOem ? pOem->m_strISPName : CString();
    }
    BOOL IsBrowseProvidersDisabled() override
    {
        const COemDefaults* pOem = g_pApp ? g_pApp->GetOemDefaults() : nullptr;
        return pOem && pOem->m_bDisableBrowseProviders;
    }
    BOOL CanSetUpUsers() override
    {
        // An empty service slot grants nothing: without isAdministrator nobody counts as
        // administrator, and without userCount the accounts are not taken to be zero. The wizard
        // flag alone is enough.
        CAppServices& svc = AppServices();
        if (svc.isAdministrator && svc.isAdministrator())
            return TRUE;
        // A first start: the users file was just made for the new account.
        return (g_pApp && (g_pApp->m_nWizardFlags & SETUPWIZ_USERSETUP)) || (svc.userCount && svc.userCount() == 0);
    }
    BOOL RunUserSetup(CWnd* pParent) override
    {
        CAppServices& svc = AppServices();
        return svc.runUserSetup ? svc.runUserSetup(pParent) : FALSE;
    }
    void Trace(LPCTSTR lpszText) override { TraceMessage(lpszText); }
};

CString AppBaseDirectory()
{
    return g_pApp && g_pApp->GetDirManager() ? g_pApp->GetBaseDirectory() : CString();
}

}  // namespace

void RegisterNetServices()
{
    // Static, because the pointer handed over is used long after this function returns.
    static CAppNetHost s_host;
    SetNetHost(&s_host);
    SetNetBaseDirectoryProvider(&AppBaseDirectory);
    SetDialDialogRunner(&RunDialWindow);
    SetDialConnectedHandler([] {
        if (g_pApp)
            g_pApp->DoStartNetProcessing();
    });

    CAppServices& svc = AppServices();
    // The manager exists just for this question and is destroyed when the lambda returns.
    svc.canBindRemoteAccess = [] {
        CRasManager manager;
        return manager.IsBound();
    };
    svc.executeSetupWizard = [](CWnd* pParent, int nFlags) { return ExecuteSetupWizard(pParent, nFlags); };
    // Other layers' commands pass on to whoever registered before.
    svc.frameCommand = [previous = svc.frameCommand](UINT nID, CMainFrame* pFrame) -> BOOL {
        if (nID == kConnectCommand) {
            RunConnectWindow(pFrame);
            // pFrame may be null, so focus goes back to the frame only when there is one.
            if (pFrame)
                pFrame->SetFocus();
            return TRUE;
        }
        if (nID == kProvidersCommand) {
            RunInternetProvidersDialog(pFrame);
            return TRUE;
        }
        return previous ? previous(nID, pFrame) : FALSE;
    };
}
