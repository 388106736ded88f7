#include "scene/scenewiring.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/generaldata.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/system/sound.h"
#include "scene/animview.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"
#include "scene/scenehost.h"
#include "scene/sceneitems.h"
#include "scene/splashwnd.h"
#include "scene/userlibrary.h"

#include <memory>

namespace {

// The application palette object the application object owns.
class CScenePalette : public CObject {
public:
    explicit CScenePalette(const CDIBPalette& palette) : m_palette(palette) {}
    CDIBPalette m_palette;
};

class CAppSceneHost : public ISceneHost {
public:
    int AddScene(const CString& file, const CString& name) override { return g_pApp->AddScene(file, name); }
    void UpdateScene(int index, const CString& file, const CString& name) override
    {
        g_pApp->UpdateScene(index, file, name);
    }
    int GetCurrentScene() override { return g_pApp->GetCurrentScene(); }
    BOOL IsEditMode() override { return g_pApp->IsEditMode(); }
    BOOL IsStretchScenes() override { return g_bStretchScenes; }
    BOOL IsAnimateInBackground() override
    {
        return g_pApp->GetUserPreferences()->m_general.m_bAnimateInBackground != 0;
    }
    HWND GetMainWindow() override { return g_pMainFrame ? g_pMainFrame->GetSafeHwnd() : nullptr; }
    BOOL EditSceneProperties(CSceneDoc& doc) override { return RunScenePropertiesDialog(doc); }

    // The main frame shows the address in place of the scene view; the
    // application's document opening then drops the scene view.
    void ShowURLScene(CSceneDoc& doc) override
    {
        CMainFrame* frame = g_pMainFrame;
        if (!frame)
            return;
        g_pApp->m_pPrevViewOwner = frame->GetActiveDocument();
        g_pApp->m_pPrevView = frame->GetActiveView();
        frame->OnBrowser(doc.m_strRetrieval);
        CDocument* now = frame->GetActiveDocument();
        if (now == g_pApp->m_pPrevViewOwner) {
            // The browser view could not be made: the scene view stays.
            g_pApp->m_pPrevViewOwner = nullptr;
            g_pApp->m_pPrevView = nullptr;
            return;
        }
        g_pApp->m_pReplacementDoc = now;
    }
    void OpenURL(const CString& address) override { g_pApp->OpenURL(address); }
    void SetPalette(CDIBPalette* palette) override
    {
        if (!palette)
            return;
        auto* object = new CScenePalette(*palette);
        SetCurrentPalette(&object->m_palette);
        g_pApp->SetPalette(object);
    }
    // Once, without waiting; a new scene's music replaces what still plays.
    void PlaySceneSound(const char* path) override { sndPlaySound(path, SND_ASYNC); }
    void SetMainHelpContext(int nContext) override
    {
        if (g_pMainFrame)
            g_pMainFrame->SetHelpContext(nContext);
    }
};

CAppSceneHost g_host;
std::unique_ptr<CSplashWnd> g_pSplash;

// What the application core asks of this layer.
class CAppSceneServices : public ISceneServices {
public:
    void InstallDefaultData(const CString& base) override
    {
        std::string share = FindDefaultDataDir();
        if (!share.empty())
            ::InstallDefaultData(share, std::string(base.c_str()));
    }
    void CreateSplash() override
    {
        auto splash = std::make_unique<CSplashWnd>();
        if (splash->Create())
            g_pSplash = std::move(splash);
    }
    void DestroySplash() override { g_pSplash.reset(); }
    void BuildPalettes() override
    {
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
            name.Format("/dib/%u.bmp", id);
            std::string data;
            if (ReadDibFile(FromUtf8(share) + name, data))
                return data;
        }
        return IDibResources::ReadDib(id);
    }
};

// ---- Scene Properties (resource 126) ----

class CScenePropertiesDlg : public CDialog {
public:
    CScenePropertiesDlg() : CDialog(IDD_SCENE_PROPERTIES, g_pMainFrame) {}

    int m_bContinuous = 0, m_bFirstTimeOnly = 0, m_bMusicActive = 0, m_bTickerActive = 0;
    CString m_strMusicFile, m_strName = "Scene", m_strTickerURL, m_strRetrieval;
    int m_nSceneType = 0, m_nTickerPosition = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Check(pDX, IDC_SCENE_MUSIC_CONTINUOUS, m_bContinuous);
        DDX_Check(pDX, IDC_SCENE_MUSIC_FIRST_TIME, m_bFirstTimeOnly);
        DDX_Check(pDX, IDC_SCENE_MUSIC_ACTIVE, m_bMusicActive);
        DDX_Check(pDX, IDC_SCENE_TICKER_ACTIVE, m_bTickerActive);
        DDX_Text(pDX, IDC_SCENE_MUSIC_PATH, m_strMusicFile);
        DDX_Text(pDX, IDC_SCENE_NAME, m_strName);
        DDX_Text(pDX, IDC_SCENE_TICKER_URL, m_strTickerURL);
        DDX_Text(pDX, IDC_SCENE_RETRIEVAL, m_strRetrieval);
        DDX_Radio(pDX, IDC_SCENE_ORVIX, m_nSceneType);
        DDX_Radio(pDX, IDC_SCENE_TICKER_TOP, m_nTickerPosition);
    }
    afx_msg void OnBrowse()
    {
        CFileDialog dlg(TRUE, "wav", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
        if (dlg.DoModal() == IDOK)
            SetDlgItemText(IDC_SCENE_MUSIC_PATH, GetFileNamePart(dlg.GetPathName()));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScenePropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_SCENE_MUSIC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

}  // namespace

bool RunScenePropertiesDialog(CSceneDoc& doc)
{
    CScenePropertiesDlg dlg;
    dlg.m_bContinuous = doc.m_bContinuous;
    dlg.m_bFirstTimeOnly = doc.m_bFirstTimeOnly;
    dlg.m_bMusicActive = doc.m_bMusicActive;
    dlg.m_bTickerActive = doc.m_bTickerActive;
    dlg.m_strMusicFile = doc.m_strMusicFile;
    dlg.m_strName = doc.m_strName;
    dlg.m_strTickerURL = doc.m_strTickerURL;
    dlg.m_strRetrieval = doc.m_strRetrieval;
    dlg.m_nSceneType = doc.m_nSceneType;
    dlg.m_nTickerPosition = doc.m_nTickerPosition;
    if (dlg.DoModal() != IDOK)
        return false;
    doc.m_bContinuous = dlg.m_bContinuous;
    doc.m_bFirstTimeOnly = dlg.m_bFirstTimeOnly;
    doc.m_bMusicActive = dlg.m_bMusicActive;
    doc.m_bTickerActive = dlg.m_bTickerActive;
    doc.m_strMusicFile = dlg.m_strMusicFile;
    doc.m_strName = dlg.m_strName;
    doc.m_strTickerURL = dlg.m_strTickerURL;
    doc.m_strRetrieval = dlg.m_strRetrieval;
    doc.m_nSceneType = dlg.m_nSceneType;
    doc.m_nTickerPosition = dlg.m_nTickerPosition;
    return true;
}

void RegisterSceneLayer()
{
    RegisterToolTemplateClasses(IDR_SCENE, RUNTIME_CLASS(CAnimDoc), RUNTIME_CLASS(CMainFrame),
                                RUNTIME_CLASS(CAnimView));
    RegisterSceneHost(&g_host);
    static CSharedDibResources s_dibs;
    RegisterDibResources(&s_dibs);

    static CAppSceneServices s_services;
    RegisterSceneServices(&s_services);
    // Clocks, monitors, the library and scene properties.
    RegisterCommandTarget(&SceneItemCommands());
    RegisterSceneUserLibrary();
}
