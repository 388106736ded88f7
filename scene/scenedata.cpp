#include "scene/scenedata.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/velnaroapp.h"

namespace {
CSceneDataDirs*& RegisteredDirs()
{
    static CSceneDataDirs* s_pDirs = nullptr;
    return s_pDirs;
}

CString AskApp(CString (CVelnaroApp::*get)() const) { return g_pApp ? (g_pApp->*get)() : CString(); }
}  // namespace

CString CSceneDataDirs::GetBaseDir() { return AskApp(&CVelnaroApp::GetBaseDirectory); }
CString CSceneDataDirs::GetUserDir() { return AskApp(&CVelnaroApp::GetUserDirectory); }
CString CSceneDataDirs::GetDefaultsDir() { return AskApp(&CVelnaroApp::GetDefaultsDirectory); }
CString CSceneDataDirs::GetRTResDir() { return AskApp(&CVelnaroApp::GetRTResDirectory); }
CString CSceneDataDirs::GetUserName() { return UserServices().GetCurrentUserName(); }

CSceneDataDirs& SceneDataDirs()
{
    static CSceneDataDirs s_app;
    return RegisteredDirs() ? *RegisteredDirs() : s_app;
}

void RegisterSceneDataDirs(CSceneDataDirs* pDirs) { RegisteredDirs() = pDirs; }

CString GetSceneBaseDir() { return SceneDataDirs().GetBaseDir(); }
CString GetSceneUserDir() { return SceneDataDirs().GetUserDir(); }
CString GetSceneDefaultsDir() { return SceneDataDirs().GetDefaultsDir(); }
CString GetSceneRTResDir() { return SceneDataDirs().GetRTResDir(); }
CString GetSceneUserName() { return SceneDataDirs().GetUserName(); }

int GetBookcaseSetting() { return SceneDataDirs().GetBookcase(); }
void SaveBookcaseSetting(int index) { SceneDataDirs().SaveBookcase(index); }

int CSceneDataDirs::GetBookcase() { return g_pApp ? int(g_pApp->GetUserPreferences()->m_general.m_nBookcase) : 0; }

void CSceneDataDirs::SaveBookcase(int index)
{
    if (!g_pApp)
        return;
    g_pApp->GetUserPreferences()->m_general.m_nBookcase = index;
    if (g_pApp->GetDirManager() && g_pApp->IsLoggedIn())
        g_pApp->GetUserPreferences()->SaveToUserDirectory(*g_pApp->GetDirManager());
}
