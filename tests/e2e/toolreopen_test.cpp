// Every tool window closed from its own menu and opened again from the
// scene, in the program with its real registrations: the second opening
// makes a new window instead of reaching the one that is gone.
#include "e2e/realprogram.h"

#include "platform/ui/afxres.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"

#include <QApplication>
#include <QMouseEvent>

#include <string>

namespace {

struct ToolCase {
    const char* name;
    UINT nItem;   // the scene item that opens it
    int nSlot;    // the application's slot, or -1 for the modal address book
    UINT nClose;  // the Close item of its own menu
};

constexpr int kModal = -1;

const ToolCase kTools[] = {
    {"mail", ID_DESK_MAIL, CVelnaroApp::toolMail, ID_FILE_CLOSE},
    {"address book", ID_DESK_ADDRESS_BOOK, kModal, ID_AB_CLOSE},
    {"file transfer", ID_DESK_FTP, CVelnaroApp::toolFTP, ID_FTP_CLOSE},
    {"telnet", ID_DESK_TELNET, CVelnaroApp::toolTelnet, ID_TELNET_CLOSE},
    {"browser", ID_DESK_BROWSER, CVelnaroApp::toolBrowser, ID_BROWSE_CLOSE},
};

}  // namespace

TEST_F(RealProgram, EveryToolWindowOpensAgainAfterItWasClosed)
{
    // Boxes the windows may show on the way (no server answers here) are
    // answered with their default button.
    CModalResponder responder;
    int nSheets = 0;
    responder.SetDefaultDialogScript([&](CWnd* pDlg) {
        // The address book's sheet is closed from its own menu.
        if (QAction* pClose = MenuItem(pDlg, ID_AB_CLOSE)) {
            ++nSheets;
            pClose->trigger();
            RunEventsFor(30);
            return IDCANCEL;
        }
        return IDCANCEL;
    });

    auto check = [&](const ToolCase& t, UINT nItem) {
        SCOPED_TRACE(t.name);
        HWND hFirst = nullptr;
        for (int nRound = 0; nRound < 2; ++nRound) {
            SCOPED_TRACE(nRound);
            const int nSheetsBefore = nSheets;
            ClickSceneItem(nItem);
            if (t.nSlot == kModal) {
                EXPECT_EQ(nSheets, nSheetsBefore + 1);
                continue;
            }
            const auto slot = CVelnaroApp::ToolSlot(t.nSlot);
            CFrameWnd* pFrame = theApp.GetToolFrame(slot);
            ASSERT_NE(pFrame, nullptr);
            const HWND hFrame = pFrame->m_hWnd;
            ASSERT_TRUE(IsWindow(hFrame));
            EXPECT_TRUE(pFrame->IsWindowVisible());
            EXPECT_NE(hFrame, hFirst);
            hFirst = hFrame;
            ChooseMenuItem(pFrame, t.nClose);
            ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hFrame); }, 5000));
            EXPECT_EQ(theApp.GetToolFrame(slot), nullptr);
        }
    };
    for (const ToolCase& t : kTools)
        check(t, t.nItem);

    // The news window opens on the newsroom's first monitor.
    ClickSceneItem(ID_SCENE_FIRST + 2);
    ASSERT_EQ(theApp.GetCurrentScene(), 2);
    check({"news", 0, CVelnaroApp::toolNews, ID_FILE_CLOSE}, ID_NEWS_MONITOR_FIRST);
}

// After a tool window closed, the main window is not the active one until
// the window system says so, and that may come after the user's click: the
// first click on a scene item still opens its tool, as it would once the
// window is active.
TEST_F(RealProgram, TheFirstClickAfterAToolWindowClosedOpensATool)
{
    CModalResponder responder;
    ClickSceneItem(ID_DESK_TELNET);
    CFrameWnd* pTelnet = theApp.GetToolFrame(CVelnaroApp::toolTelnet);
    ASSERT_NE(pTelnet, nullptr);
    const HWND hTelnet = pTelnet->m_hWnd;
    ActivateWindowOf(GetWidget(pTelnet));
    ChooseMenuItem(pTelnet, ID_TELNET_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hTelnet); }, 5000));

    // The click alone, as the window system hands it over, without the
    // activation the other tests' clicks bring first.
    // Under X without a window manager no window is active then.
    QWidget* pScene = GetWidget(SceneView());
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    CPoint p;
    ASSERT_TRUE(ScenePointOf(ID_DESK_FTP, p));
    const QPoint at(p.x, p.y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, pScene->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pScene, &e);
    }
    RunEventsFor(50);
    EXPECT_NE(theApp.GetToolFrame(CVelnaroApp::toolFTP), nullptr);
}
