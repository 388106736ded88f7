#include "scene/sceneitems.h"
#include "resources/commands.h"

#include "core/velnaroapp.h"
#include "core/mainfrm.h"
#include "platform/ui/frame.h"
#include "scene/animview.h"
#include "scene/clocks.h"
#include "scene/librarydlgs.h"
#include "scene/monitors.h"
#include "scene/scenedoc.h"

namespace {

// The scene items' commands that belong to the clocks, monitors, library and
// scene documents, offered by the main frame after its own routing.
class CSceneItemCommands : public CCmdTarget {
public:
    afx_msg void OnClock(UINT nID) { EditClock(int(nID - ID_CLOCK_FIRST), g_pMainFrame); }
    afx_msg void OnNewsMonitor(UINT nID) { OpenNewsMonitor(int(nID - ID_NEWS_MONITOR_FIRST) + 1); }
    afx_msg void OnRefreshLibrary()
    {
        auto* view = g_pMainFrame ? dynamic_cast<CAnimView*>(g_pMainFrame->GetActiveView()) : nullptr;
        if (g_pApp->GetCurrentScene() == 1 && view)
            view->RefreshScene();
    }
    // Library Management, then the library scene shows what it left.
    afx_msg void OnLibrarySetup()
    {
        CLibraryManagementDlg dlg(g_pMainFrame);
        dlg.DoModal();
        OnRefreshLibrary();
    }
    // Scene properties belong to the active scene document.
    afx_msg void OnSceneProperties()
    {
        if (auto* doc = g_pMainFrame ? dynamic_cast<CSceneDoc*>(g_pMainFrame->GetActiveDocument()) : nullptr)
            doc->EditProperties();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSceneItemCommands, CCmdTarget)
    ON_COMMAND_RANGE(ID_CLOCK_FIRST, ID_CLOCK_LAST, OnClock)
    ON_COMMAND_RANGE(ID_NEWS_MONITOR_FIRST, ID_NEWS_MONITOR_LAST, OnNewsMonitor)
    ON_COMMAND(ID_LIBRARY_REBUILD, OnRefreshLibrary)
    ON_COMMAND(ID_LIBRARY_SETUP, OnLibrarySetup)
    ON_COMMAND(ID_SCENE_PROPERTIES, OnSceneProperties)
END_MESSAGE_MAP()

}  // namespace

CCmdTarget& SceneItemCommands()
{
    static CSceneItemCommands target;
    return target;
}
