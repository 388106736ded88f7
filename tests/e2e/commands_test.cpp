// Every command of the main frame's menus and of the scenes' items, sent to
// the started program with its scene and network layers: each reaches a
// handler that shows something (a dialog, a scene, the help notice, or the
// notice that the window is not in this version), and the menus' enabling
// follows the update handlers.
#include <gtest/gtest.h>

#include "browser/searchdlgs.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/corewiring.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "net/netwiring.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "scene/animview.h"
#include "scene/orvixsprite.h"
#include "scene/scenewiring.h"
#include "support/pump.h"

#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>

namespace {

const char kNotAvailable[] = "This feature is not available in this version of Velnaro.";
const char kNoHelp[] = "Help is not available in this version of the program.";

enum class Outcome {
    NotAvailable,  // the notice, once
    Dialog,        // a modal dialog of its own
    Help,          // the help notice
    Scene,         // the scene of index id - 29130 shows
    HandlerOnly,   // ends or rebuilds the program's state: only its handler is checked
};

// What each command does in this version.
const std::map<UINT, Outcome> kOutcomes = {
    {29100, Outcome::NotAvailable}, {29101, Outcome::NotAvailable}, {29102, Outcome::NotAvailable},
    {29103, Outcome::NotAvailable}, {29104, Outcome::NotAvailable}, {29106, Outcome::Dialog},
    {29109, Outcome::Dialog},       {29110, Outcome::Dialog},       {29115, Outcome::HandlerOnly},
    {29116, Outcome::Dialog},       {29117, Outcome::Dialog},       {29118, Outcome::NotAvailable},
    {29119, Outcome::Dialog},       {29120, Outcome::Dialog},       {29121, Outcome::Dialog},
    {29122, Outcome::Dialog},       {29123, Outcome::Dialog},       {29124, Outcome::Dialog},
    {29125, Outcome::Dialog},       {29126, Outcome::Dialog},       {29130, Outcome::Scene},
    {29131, Outcome::Scene},        {29132, Outcome::Scene},        {29133, Outcome::Scene},
    {29146, Outcome::NotAvailable}, {29147, Outcome::NotAvailable}, {29148, Outcome::NotAvailable},
    {29149, Outcome::NotAvailable}, {29150, Outcome::NotAvailable}, {29151, Outcome::NotAvailable},
    {29152, Outcome::NotAvailable}, {29153, Outcome::NotAvailable}, {29154, Outcome::NotAvailable},
    {29155, Outcome::NotAvailable}, {29156, Outcome::NotAvailable}, {29157, Outcome::NotAvailable},
    {32789, Outcome::Dialog},       {33202, Outcome::NotAvailable}, {33240, Outcome::Help},
    {33281, Outcome::Dialog},       {33282, Outcome::Dialog},       {33338, Outcome::HandlerOnly},
    {33351, Outcome::NotAvailable}, {33448, Outcome::NotAvailable}, {33450, Outcome::Dialog},
    {33451, Outcome::Dialog},       {33452, Outcome::NotAvailable}, {33453, Outcome::NotAvailable},
    {33454, Outcome::NotAvailable}, {33455, Outcome::NotAvailable}, {33458, Outcome::Dialog},
    {33486, Outcome::Help},         {33546, Outcome::Dialog},       {57664, Outcome::NotAvailable},
    {57665, Outcome::HandlerOnly},
};

void CollectMenuIds(CMenu* menu, std::set<UINT>& ids)
{
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        UINT id = menu->GetMenuItemID(int(i));
        if (id == UINT(-1)) {
            if (CMenu* sub = menu->GetSubMenu(int(i)))
                CollectMenuIds(sub, ids);
        } else if (id != 0) {
            ids.insert(id);
        }
    }
}

class CAddressBookTarget : public CCmdTarget {
public:
    int chosen = 0;
    BOOL enabled = TRUE;
    void OnAddressBook() { ++chosen; }
    void OnUpdateAddressBook(CCmdUI* pCmdUI) { pCmdUI->Enable(enabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAddressBookTarget, CCmdTarget)
    ON_COMMAND(29101, OnAddressBook)
    ON_UPDATE_COMMAND_UI(29101, OnUpdateAddressBook)
END_MESSAGE_MAP()

struct FrameCommands : ::testing::Test {
    QTemporaryDir home;

    void SetUp() override
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        RegisterVelnaroResources();
        RegisterSceneLayer();
        RegisterCoreLayer();
        // The first start's set-up wizard is not this test's concern: the
        // network layer comes in once the program runs.
        ASSERT_TRUE(StartApp());
        ASSERT_NE(g_pMainFrame, nullptr);
        RegisterNetLayer();
        RegisterSearchCommands();
        // The tip of the day the start posted.
        CModalResponder tip;
        RunEventsFor(10);
    }
    void TearDown() override
    {
        if (g_pMainFrame)
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
    }

    static CAnimDoc* Doc()
    {
        auto* view = DYNAMIC_DOWNCAST(CAnimView, g_pMainFrame->GetActiveView());
        return view ? view->GetAnimDoc() : nullptr;
    }

    // The menus of the frame and of the first four scenes, and the commands
    // of those scenes' items.
    static std::set<UINT> AllCommands()
    {
        std::set<UINT> ids;
        for (UINT menuId : {117u, 29130u, 29131u, 29132u, 29133u}) {
            CMenu menu;
            EXPECT_TRUE(menu.LoadMenu(menuId)) << menuId;
            CollectMenuIds(&menu, ids);
        }
        for (int scene = 0; scene < 4; ++scene) {
            theApp.ActivateScene(scene);
            CAnimDoc* doc = Doc();
            EXPECT_NE(doc, nullptr) << scene;
            if (!doc)
                continue;
            for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
                auto* item = dynamic_cast<COrvixSprite*>(static_cast<CSprite*>(doc->m_sprites.GetNext(pos)));
                if (item && item->m_nCommand)
                    ids.insert(item->m_nCommand);
            }
        }
        theApp.ActivateScene(0);
        return ids;
    }

    static BOOL Enabled(UINT id, int* check = nullptr)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(g_pMainFrame, TRUE);
        if (check)
            *check = ui.m_nCheck;
        return ui.m_bEnabled;
    }
};

}  // namespace

TEST_F(FrameCommands, EveryMenuAndSceneCommandReachesAHandlerThatShowsSomething)
{
    const std::set<UINT> ids = AllCommands();
    // The desk's items and menus, the library's, the newsroom's clocks and
    // monitors, the treasure map's places.
    for (UINT id : {29100u, 29106u, 29109u, 29116u, 29119u, 29146u, 29154u, 33351u, 33452u, 57664u})
        EXPECT_TRUE(ids.count(id)) << id;

    CModalResponder r;
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        auto it = kOutcomes.find(id);
        ASSERT_NE(it, kOutcomes.end()) << "a command without an expected outcome";
        AFX_CMDHANDLERINFO info;
        EXPECT_TRUE(g_pMainFrame->OnCmdMsg(id, CN_COMMAND, nullptr, &info));
        if (it->second == Outcome::HandlerOnly)
            continue;

        const size_t before = r.Asked().size();
        g_pMainFrame->SendMessage(WM_COMMAND, id);
        RunEventsFor(10);
        ASSERT_TRUE(g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd));
        std::vector<ModalQuestion> asked(r.Asked().begin() + long(before), r.Asked().end());
        switch (it->second) {
        case Outcome::NotAvailable:
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].kind, ModalQuestion::MessageBox);
            EXPECT_EQ(asked[0].text, kNotAvailable);
            EXPECT_EQ(asked[0].caption, "Velnaro");
            break;
        case Outcome::Dialog:
            ASSERT_FALSE(asked.empty());
            EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                                    [](const ModalQuestion& q) { return q.kind == ModalQuestion::Dialog; }));
            for (const ModalQuestion& q : asked)
                EXPECT_NE(q.text, kNotAvailable);
            break;
        case Outcome::Help:
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, kNoHelp);
            break;
        case Outcome::Scene:
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(theApp.GetCurrentScene(), int(id) - 29130);
            break;
        case Outcome::HandlerOnly: break;
        }
    }
}

TEST_F(FrameCommands, UpdatesEnableAndCheckTheItems)
{
    // One account, the administrator: logging in as another user is off,
    // the administrator's set-up items are on.
    EXPECT_FALSE(Enabled(33338));
    EXPECT_TRUE(Enabled(33451));
    EXPECT_TRUE(Enabled(33458));
    // A command whose window is not built stays on, so choosing it says so.
    EXPECT_TRUE(Enabled(29101));
    EXPECT_TRUE(Enabled(29109));
    // The current scene's item is checked.
    int check = -1;
    EXPECT_TRUE(Enabled(29130, &check));
    EXPECT_EQ(check, 1);
    EXPECT_TRUE(Enabled(29131, &check));
    EXPECT_EQ(check, 0);

    // A disabled command is refused before it reaches its handler.
    CModalResponder r;
    g_pMainFrame->SendMessage(WM_COMMAND, 33338);
    EXPECT_TRUE(r.Asked().empty());

    // A layer that builds the window registers its target: it comes before
    // the not-available notice, with its own enabling.
    CAddressBookTarget target;
    RegisterCommandTarget(&target);
    g_pMainFrame->SendMessage(WM_COMMAND, 29101);
    EXPECT_EQ(target.chosen, 1);
    target.enabled = FALSE;
    EXPECT_FALSE(Enabled(29101));
    g_pMainFrame->SendMessage(WM_COMMAND, 29101);
    EXPECT_EQ(target.chosen, 1);
    EXPECT_TRUE(r.Asked().empty());
    UnregisterCommandTarget(&target);
    EXPECT_TRUE(Enabled(29101));
}

TEST_F(FrameCommands, TheHelpButtonsOfTheConnectAndProvidersDialogsSaySoPlainly)
{
    for (UINT command : {29109u, 33450u}) {
        SCOPED_TRACE(command);
        CModalResponder r;
        r.AnswerDialog([](CWnd* dialog) {
            CWnd* help = dialog->GetDlgItem(57670);
            EXPECT_NE(help, nullptr);
            dialog->SendMessage(WM_COMMAND, MAKELONG(57670, BN_CLICKED), LPARAM(help ? help->m_hWnd : nullptr));
            return IDCANCEL;
        });
        g_pMainFrame->SendMessage(WM_COMMAND, command);
        // The dialog, then from inside it the help notice, once.
        const auto& asked = r.Asked();
        auto dialog = std::find_if(asked.begin(), asked.end(),
                                   [](const ModalQuestion& q) { return q.kind == ModalQuestion::Dialog; });
        ASSERT_NE(dialog, asked.end());
        EXPECT_EQ(std::count_if(dialog, asked.end(), [](const ModalQuestion& q) { return q.text == kNoHelp; }), 1);
    }
}

TEST(HelpContexts, TheSplashWindowTakesItsTopicsAndNoOthers)
{
    struct Case {
        DWORD context;
        BOOL splash;
    };
    const Case cases[] = {
        {29130, TRUE},
        {29134, FALSE},
        {HID_BASE_COMMAND + 29100, TRUE},
        {HID_BASE_COMMAND + 29105, FALSE},
        {HID_BASE_COMMAND + 33287, TRUE},
        {HID_BASE_COMMAND + 33390, FALSE},
        {HID_BASE_COMMAND + 33393, TRUE},
        {HID_BASE_COMMAND + 57644, TRUE},
        {HID_BASE_COMMAND + 57636, FALSE},
        {HID_BASE_RESOURCE + 119, TRUE},
        {HID_BASE_RESOURCE + 117, FALSE},
        {HID_BASE_RESOURCE + 390, TRUE},
        {HID_BASE_PROMPT + 119, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSplashHelpContext(c.context), c.splash) << std::hex << c.context;
}
