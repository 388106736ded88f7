/*
 * Sets up the application around a temporary home, opens scenes through a document template and
 * puts the global state back afterwards. SetUp installs the data, reads the scene list and creates
 * the template; Activate then opens a scene and fills doc, view and frame, which VisiblePoint and
 * the tests rely on. The frame stores what it receives in two globals, which SetUp clears so that
 * nothing carries over from an earlier test.
 */
#include "tests/scene/scenewindow.h"
#include "scene/scenefiles.h"
#include "platform/base/stringtable.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"
#include <QWidget>

std::vector<UINT> g_sceneCommands;
CString g_sceneStatus;

IMPLEMENT_DYNCREATE(CSceneTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CSceneTestFrame, CFrameWnd)
    ON_COMMAND_RANGE(29100, 29158, OnItem)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

LRESULT CSceneTestFrame::OnSetMessageString(WPARAM, LPARAM lParam)
{
    // A message without a string in lParam clears the recorded text.
    g_sceneStatus = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
    return 0;
}

void SceneWindowTest::SetUp()
{
    g_sceneCommands.clear();
    g_sceneStatus.Empty();
    ASSERT_TRUE(InstallDefaultData(FindDefaultDataDir(), HomeDir()));
    SetSceneResourceDir(HomeDir() + "rtres/");
    list = CSceneList();
    list.SetLocation((HomeDir() + "rtres/").c_str(), "Scenes.cbx");
    ASSERT_TRUE(list.Read());
    // The window shows the scene unscaled and animates without the focus.
    g_bStretchScenes = FALSE;
    theApp.SetEditMode(FALSE);
    // A reference to the live setting, so the old value must be saved before it is overwritten.
    LONG& animate = theApp.GetUserPreferences()->m_general.m_bAnimateInBackground;
    savedAnimateInBackground = animate;
    animate = 1;
    SetFrameTimerTable(&timers);
    RegisterString(117, "Velnaro\nVelnaro\nVelnaro\n.ovx\n.ovx\nOrvix.Document\nOrvix Document");
    tmpl = std::make_unique<CSingleDocTemplate>(117, RUNTIME_CLASS(CAnimDoc), RUNTIME_CLASS(CSceneTestFrame),
                                                RUNTIME_CLASS(CAnimView));
}

void SceneWindowTest::TearDown()
{
    if (theApp.m_pMainWnd)
        theApp.m_pMainWnd->DestroyWindow();
    // The table is a member of the fixture and must be detached before the fixture is destroyed.
    SetFrameTimerTable(nullptr);
    theApp.GetUserPreferences()->m_general.m_bAnimateInBackground = savedAnimateInBackground;
    theApp.SetEditMode(FALSE);
    g_bStretchScenes = TRUE;
    list = CSceneList();
    SetSceneResourceDir("");
}

void SceneWindowTest::Activate(int n)
{
    list.m_nCurrent = n;
    doc = static_cast<CAnimDoc*>(tmpl->OpenDocumentFile(list.GetScenePath(n)));
    ASSERT_NE(doc, nullptr);
    frame = static_cast<CFrameWnd*>(theApp.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = DYNAMIC_DOWNCAST(CAnimView, frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    frame->ShowWindow(SW_SHOW);
    GetWidget(frame)->resize(800, 640);
    GetWidget(frame)->activateWindow();
    view->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == view; }, 2000))
        << "the scene never took the keyboard focus";
}

bool SceneWindowTest::VisiblePoint(CSprite* s, CPoint& out, int step)
{
    RECT r;
    s->GetRect(&r);
    // The right and bottom edges are exclusive. If the sprite is wholly covered, `out` stays
    // unchanged.
    for (int y = r.top; y < r.bottom; y += step)
        for (int x = r.left; x < r.right; x += step)
            if (doc->m_sprites.HitTest(x, y) == s) {
                out = CPoint(x, y);
                return true;
            }
    return false;
}
