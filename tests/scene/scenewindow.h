// A real scene window for tests: the scene template on a frame that records
// the item commands it receives, a scene host over a scene list of its own,
// and the installation's scenes copied into a fresh home.
#pragma once
#include "core/scenelist.h"
#include "scene/animview.h"
#include "scene/scenehost.h"
#include "core/timertable.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <string>
#include <vector>

class CSprite;

// The scene-item commands (29100..29158) the frame has received, and the
// last status-line text it was given.
extern std::vector<UINT> g_sceneCommands;
extern CString g_sceneStatus;

class CSceneTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CSceneTestFrame)
public:
    void OnItem(UINT id) { g_sceneCommands.push_back(id); }
    LRESULT OnSetMessageString(WPARAM, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

struct SceneTestHost : ISceneHost {
    CSceneList list;
    BOOL stretch = FALSE;
    BOOL edit = FALSE;
    HWND main = nullptr;
    std::vector<CString> urls;
    std::vector<std::string> sounds;
    int AddScene(const CString& f, const CString& n) override { return list.Add(f, n); }
    void UpdateScene(int i, const CString& f, const CString& n) override { list.Update(i, f, n); }
    int GetCurrentScene() override { return list.m_nCurrent; }
    BOOL IsEditMode() override { return edit; }
    BOOL IsStretchScenes() override { return stretch; }
    BOOL IsAnimateInBackground() override { return TRUE; }
    HWND GetMainWindow() override { return main; }
    BOOL EditSceneProperties(CSceneDoc&) override { return TRUE; }
    void ShowURLScene(CSceneDoc&) override {}
    void OpenURL(const CString& a) override { urls.push_back(a); }
    void SetPalette(CDIBPalette*) override {}
    void PlaySceneSound(const char* path) override { sounds.push_back(path); }
};

struct SceneWindowTest : ::testing::Test {
    QTemporaryDir home;
    CWinApp app{"Velnaro"};
    SceneTestHost host;
    CTimerTable timers;
    CSingleDocTemplate* tmpl = nullptr;
    CAnimDoc* doc = nullptr;
    CAnimView* view = nullptr;
    CFrameWnd* frame = nullptr;

    // The home with the installation's data, ending in "/".
    std::string HomeDir() const { return home.path().toStdString() + "/"; }

    void SetUp() override;
    void TearDown() override;

    // Opens scene n of the list into the one frame and gives the view the focus.
    void Activate(int n);

    // A point of the sprite (tried every `step` pixels) that hit-testing
    // finds as that sprite.
    bool VisiblePoint(CSprite* s, CPoint& out, int step = 1);
};
