#include "scene/scenedata.h"

#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "platform/draw/qtstr.h"

#include <QFile>

CSceneDataDirs& SceneDataDirs()
{
    static CSceneDataDirs dirs;
    return dirs;
}

namespace {
CString Ask(const std::function<CString()>& f, CString (CVelnaroApp::*get)() const)
{
    if (f)
        return f();
    return g_pApp ? (g_pApp->*get)() : CString();
}
}

CString GetSceneBaseDir() { return Ask(SceneDataDirs().base, &CVelnaroApp::GetBaseDirectory); }
CString GetSceneUserDir() { return Ask(SceneDataDirs().user, &CVelnaroApp::GetUserDirectory); }
CString GetSceneDefaultsDir() { return Ask(SceneDataDirs().defaults, &CVelnaroApp::GetDefaultsDirectory); }
CString GetSceneRTResDir() { return Ask(SceneDataDirs().rtres, &CVelnaroApp::GetRTResDirectory); }

CString GetSceneUserName()
{
    if (SceneDataDirs().userName)
        return SceneDataDirs().userName();
    if (AppServices().currentUserName)
        return AppServices().currentUserName();
    return CString();
}

CString KeepDamagedFileAside(const CString& path)
{
    const QString from = ToQString(path);
    if (!QFile::exists(from))
        return CString();
    for (int n = 1; n < 1000; ++n) {
        QString to = from + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak%1").arg(n));
        if (QFile::exists(to))
            continue;
        if (QFile::rename(from, to))
            return FromQString(to);
        return CString();
    }
    return CString();
}

int GetBookcaseSetting()
{
    if (SceneDataDirs().getBookcase)
        return SceneDataDirs().getBookcase();
    return g_pApp ? int(g_pApp->GetUserPreferences()->m_general.m_nBookcase) : 0;
}

void SaveBookcaseSetting(int index)
{
    if (SceneDataDirs().saveBookcase) {
        SceneDataDirs().saveBookcase(index);
        return;
    }
    if (!g_pApp)
        return;
    g_pApp->GetUserPreferences()->m_general.m_nBookcase = index;
    if (g_pApp->GetDirManager() && g_pApp->IsLoggedIn())
        g_pApp->GetUserPreferences()->SaveToUserDirectory(*g_pApp->GetDirManager());
}
