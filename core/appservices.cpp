#include "core/appservices.h"

#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "platform/ui/messages.h"

#include <map>

namespace {

// One registered object per interface, the defaults until then.
template <class T> T*& Registered()
{
    static T* s_pRegistered = nullptr;
    return s_pRegistered;
}

template <class T> T& RegisteredOrDefault()
{
    static T s_defaults;
    return Registered<T>() ? *Registered<T>() : s_defaults;
}

struct Classes {
    CRuntimeClass* doc;
    CRuntimeClass* frame;
    CRuntimeClass* view;
};
std::map<UINT, Classes>& ToolClasses()
{
    static std::map<UINT, Classes> table;
    return table;
}

}  // namespace

CString CUserServices::GetCurrentUserDirectory() { return g_pApp ? g_pApp->GetUserDirectory() : CString(); }

CString CUserServices::GetCurrentUserMailDirectory()
{
    CString mailDir;
    if (g_pApp && g_pApp->GetDirManager() && g_pApp->GetDirManager()->IsUserLoggedIn())
        g_pApp->GetDirManager()->GetUserMailPath(mailDir);
    return mailDir;
}

CUserServices& UserServices() { return RegisteredOrDefault<CUserServices>(); }
void RegisterUserServices(CUserServices* pServices) { Registered<CUserServices>() = pServices; }
CNetworkServices& NetworkServices() { return RegisteredOrDefault<CNetworkServices>(); }
void RegisterNetworkServices(CNetworkServices* pServices) { Registered<CNetworkServices>() = pServices; }
CSceneServices& SceneServices() { return RegisteredOrDefault<CSceneServices>(); }
void RegisterSceneServices(CSceneServices* pServices) { Registered<CSceneServices>() = pServices; }
int CBrowserServices::ScanForViruses(LPCTSTR, HWND hNotify, UINT nNotifyMsg)
{
    if (hNotify)
        PostMessage(hNotify, nNotifyMsg, 0, 0);
    return 0;
}

CBrowserServices& BrowserServices() { return RegisteredOrDefault<CBrowserServices>(); }
void RegisterBrowserServices(CBrowserServices* pServices) { Registered<CBrowserServices>() = pServices; }
CMailServices& MailServices() { return RegisteredOrDefault<CMailServices>(); }
void RegisterMailServices(CMailServices* pServices) { Registered<CMailServices>() = pServices; }
CNewsServices& NewsServices() { return RegisteredOrDefault<CNewsServices>(); }
void RegisterNewsServices(CNewsServices* pServices) { Registered<CNewsServices>() = pServices; }

void RegisterToolTemplateClasses(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass)
{
    ToolClasses()[nIDResource] = {pDocClass, pFrameClass, pViewClass};
}

BOOL GetToolTemplateClasses(UINT nIDResource, CRuntimeClass** ppDocClass, CRuntimeClass** ppFrameClass,
                            CRuntimeClass** ppViewClass)
{
    auto it = ToolClasses().find(nIDResource);
    if (it == ToolClasses().end())
        return FALSE;
    *ppDocClass = it->second.doc;
    *ppFrameClass = it->second.frame;
    *ppViewClass = it->second.view;
    return TRUE;
}
