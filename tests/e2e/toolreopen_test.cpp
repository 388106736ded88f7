// Every tool window closed from its own menu and opened again from the
// scene, in the program with its real registrations: the second opening
// makes a new window instead of reaching the one that is gone.
#include "e2e/realprogram.h"

#include "platform/ui/afxres.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"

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
