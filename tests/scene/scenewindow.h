// A real scene window for tests: the scene template on a frame that records
// the item commands it receives and is the application's main window, the
// application's scene list read from the installation's scenes copied into a
// fresh home, and the addresses the scene opens recorded.
#pragma once
#include "core/scenelist.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "platform/ui/frame.h"
#include "scene/animview.h"
#include "support/openedaddresses.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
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

struct SceneWindowTest : ::testing::Test {
    QTemporaryDir home;
    // The application's scene list, in the home.
    CSceneList& list = theApp.m_sceneList;
    COpenedAddresses addresses;
    std::vector<CString>& urls = addresses.opened;
    CTimerTable timers;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    LONG savedAnimateInBackground = 0;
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
