/*
 * Connects the scene code to the application core. RegisterSceneLayer hands over the scene
 * template's classes, a source of pictures, a services object and the command targets. Through the
 * services object the core installs default data, runs the splash window and builds the palettes.
 * The splash lives in g_pSplash between those calls.
 */
#include "scene/scenewiring.h"
#include "resources/templates.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "scene/animview.h"
#include "scene/apppalette.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"
#include "scene/sceneitems.h"
#include "scene/splashwnd.h"
#include "scene/userlibrary.h"

#include <memory>

namespace {

// Empty until CreateSplash succeeds; ShowSplash and DestroySplash then have nothing to do.
std::unique_ptr<CSplashWnd> g_pSplash;

// What the application core asks of this layer.
class CAppSceneServices : public ISceneServices {
public:
    void InstallDefaultData(const CString& base) override
    {
        std::string share = FindDefaultDataDir();
        // The leading :: is needed, since the plain name would find this member function instead
        // of the free one.
        if (!share.empty())
            ::InstallDefaultData(share, std::string(base.c_str()));
    }
    void CreateSplash() override
    {
        // The window is kept only if it could be created; otherwise the local pointer deletes it
        // on return.
        auto splash = std::make_unique<CSplashWnd>();
        if (splash->Create())
            g_pSplash = std::move(splash);
    }
    void ShowSplash() override
    {
        if (g_pSplash && g_pSplash->GetSafeHwnd()) {
            g_pSplash->ShowWindow(SW_SHOW);
            g_pSplash->UpdateWindow();
        }
    }
    void DestroySplash() override { g_pSplash.reset(); }
    void BuildPalettes() override
    {
        // g_pApp has to be set by now, as the resource directory comes from it.
        std::string rtres(g_pApp->GetRTResDirectory().c_str());
        SetSceneResourceDir(rtres);
        CreateApplicationPalette();
        BuildNearestColorTable(rtres);
    }
};

// The whole file; false when it cannot be opened.
bool ReadDibFile(const CString& path, std::string& data)
{
    CFile f;
    if (!f.Open(path, CFile::modeRead))
        return false;
    try {
        data.resize(f.GetLength());
        // The buffer is trimmed to the bytes really read, and an empty file is not read at all.
        data.resize(data.empty() ? 0 : f.Read(data.data(), UINT(data.size())));
    } catch (const CFileException&) {
        data.clear();
    }
    return true;
}

// The pictures of the installation's share, else the embedded ones.
class CSharedDibResources : public IDibResources {
public:
    std::string ReadDib(UINT id) override
    {
        std::string share = FindDefaultDataDir();
        if (!share.empty()) {
            CString name;
            // Picture 148 is looked for as /dib/148.bmp below the share; if that file cannot be
            // opened, the embedded picture is used.
            name.Format("/dib/%u.bmp", id);
            std::string data;
            if (ReadDibFile(FromUtf8(share) + name, data))
                return data;
        }
        return IDibResources::ReadDib(id);
    }
};

}  // namespace

void RegisterSceneLayer()
{
    RegisterToolTemplateClasses(IDR_SCENE, RUNTIME_CLASS(CAnimDoc), RUNTIME_CLASS(CMainFrame),
                                RUNTIME_CLASS(CAnimView));
    // This object and s_services are static because the core is given their addresses and uses
    // them after this function has returned.
    static CSharedDibResources s_dibs;
    RegisterDibResources(&s_dibs);

    static CAppSceneServices s_services;
    RegisterSceneServices(&s_services);
    // Clocks, monitors, the library and scene properties.
    RegisterCommandTarget(&SceneItemCommands());
    RegisterSceneUserLibrary();
}
