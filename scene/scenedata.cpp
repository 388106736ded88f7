/*
 * Answers where the scene layer's files lie and who is logged in. The free functions go through
 * SceneDataDirs(), which gives the registered object or else a default one whose methods ask the
 * application. Nothing is cached here, so a call reflects the object registered at that moment.
 */
#include "scene/scenedata.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "platform/base/registered.h"

namespace {
// Takes the getter as a member pointer, so one check covers the four directories: without an
// application the answer is empty.
CString AskApp(CString (CVelnaroApp::*get)() const) { return g_pApp ? (g_pApp->*get)() : CString(); }
}  // namespace

CString ISceneDataDirs::GetBaseDir() { return AskApp(&CVelnaroApp::GetBaseDirectory); }
CString ISceneDataDirs::GetUserDir() { return AskApp(&CVelnaroApp::GetUserDirectory); }
CString ISceneDataDirs::GetDefaultsDir() { return AskApp(&CVelnaroApp::GetDefaultsDirectory); }
CString ISceneDataDirs::GetRTResDir() { return AskApp(&CVelnaroApp::GetRTResDirectory); }
CString ISceneDataDirs::GetUserName() { return UserServices().GetCurrentUserName(); }

ISceneDataDirs& SceneDataDirs() { return RegisteredOrDefault<ISceneDataDirs>(); }

void RegisterSceneDataDirs(ISceneDataDirs* pDirs) { Registered<ISceneDataDirs>() = pDirs; }

CString GetSceneBaseDir() { return SceneDataDirs().GetBaseDir(); }
CString GetSceneUserDir() { return SceneDataDirs().GetUserDir(); }
CString GetSceneDefaultsDir() { return SceneDataDirs().GetDefaultsDir(); }
CString GetSceneRTResDir() { return SceneDataDirs().GetRTResDir(); }
CString GetSceneUserName() { return SceneDataDirs().GetUserName(); }

int GetBookcaseSetting() { return SceneDataDirs().GetBookcase(); }
void SaveBookcaseSetting(int index) { SceneDataDirs().SaveBookcase(index); }

int ISceneDataDirs::GetBookcase() { return g_pApp ? int(g_pApp->GetUserPreferences()->m_general.m_nBookcase) : 0; }

void ISceneDataDirs::SaveBookcase(int index)
{
    if (!g_pApp)
        return;
    // The number changes in memory even when nobody is logged in; saving it also needs a directory
    // manager and a login.
    g_pApp->GetUserPreferences()->m_general.m_nBookcase = index;
    if (g_pApp->GetDirManager() && g_pApp->IsLoggedIn())
        g_pApp->GetUserPreferences()->SaveToUserDirectory(*g_pApp->GetDirManager());
}
