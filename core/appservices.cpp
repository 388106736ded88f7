/*
 * Gives callers access to the user, network, scene, browser, mail and news services without tying
 * them to an implementation. An implementation is registered by pointer, and the matching accessor
 * hands it out by reference. Some base-class methods are defined here too, among them virus scans
 * that examine nothing but still notify. A separate table maps a tool's resource ID to its
 * document, frame and view classes.
 */
#include "core/appservices.h"

#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "platform/base/registered.h"
#include "platform/ui/messages.h"

#include <map>

namespace {

struct Classes {
    CRuntimeClass* doc;
    CRuntimeClass* frame;
    CRuntimeClass* view;
};
// The table is built on the first call, so even a registration made during static initialization
// finds it ready.
std::map<UINT, Classes>& ToolClasses()
{
    static std::map<UINT, Classes> table;
    return table;
}

}  // namespace

CString IUserServices::GetCurrentUserDirectory() { return g_pApp ? g_pApp->GetUserDirectory() : CString(); }

CString IUserServices::GetCurrentUserMailDirectory()
{
    CString mailDir;
    // Tested left to right, so a missing application or directory manager is never dereferenced;
    // in those cases, or with nobody logged in, the result stays empty.
    if (g_pApp && g_pApp->GetDirManager() && g_pApp->GetDirManager()->IsUserLoggedIn())
        g_pApp->GetDirManager()->GetUserMailPath(mailDir);
    return mailDir;
}

IUserServices& UserServices() { return RegisteredOrDefault<IUserServices>(); }
void RegisterUserServices(IUserServices* pServices) { Registered<IUserServices>() = pServices; }
INetworkServices& NetworkServices() { return RegisteredOrDefault<INetworkServices>(); }
void RegisterNetworkServices(INetworkServices* pServices) { Registered<INetworkServices>() = pServices; }
ISceneServices& SceneServices() { return RegisteredOrDefault<ISceneServices>(); }
void RegisterSceneServices(ISceneServices* pServices) { Registered<ISceneServices>() = pServices; }
int IBrowserServices::ScanForViruses(LPCTSTR, HWND hNotify, UINT nNotifyMsg)
{
    // Posted rather than sent, so the window handles the notification from its queue and not
    // inside this call.
    if (hNotify)
        PostMessage(hNotify, nNotifyMsg, 0, 0);
    return 0;
}

int IBrowserServices::ScanFilesForViruses(const std::vector<CString>&, HWND hNotify, UINT nNotifyMsg)
{
    if (hNotify)
        PostMessage(hNotify, nNotifyMsg, 0, 0);
    return 0;
}

IBrowserServices& BrowserServices() { return RegisteredOrDefault<IBrowserServices>(); }
void RegisterBrowserServices(IBrowserServices* pServices) { Registered<IBrowserServices>() = pServices; }
IMailServices& MailServices() { return RegisteredOrDefault<IMailServices>(); }
void RegisterMailServices(IMailServices* pServices) { Registered<IMailServices>() = pServices; }
INewsServices& NewsServices() { return RegisteredOrDefault<INewsServices>(); }
void RegisterNewsServices(INewsServices* pServices) { Registered<INewsServices>() = pServices; }

void RegisterToolTemplateClasses(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass)
{
    // Registering an ID again replaces its earlier classes.
    ToolClasses()[nIDResource] = {pDocClass, pFrameClass, pViewClass};
}

BOOL GetToolTemplateClasses(UINT nIDResource, CRuntimeClass** ppDocClass, CRuntimeClass** ppFrameClass,
                            CRuntimeClass** ppViewClass)
{
    // Uses find because operator[] would insert an empty row for an unknown ID, and later lookups
    // would then succeed with null classes. On FALSE the caller's pointers are left untouched.
    auto it = ToolClasses().find(nIDResource);
    if (it == ToolClasses().end())
        return FALSE;
    *ppDocClass = it->second.doc;
    *ppFrameClass = it->second.frame;
    *ppViewClass = it->second.view;
    return TRUE;
}
