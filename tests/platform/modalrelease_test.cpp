// Releases and boxes: what a handler releases through a posted message, or a
// window closed while a nested wait is open, goes only once the wait's own
// loop is over and the handler that showed the box has returned; a window
// asked to close while its own box is open stays, and the box keeps waiting
// for its answer, while its dialog ends through its own Cancel. The boxes
// run their real modal loop and are answered through their buttons by a
// timer.
#include "platform/ui/background.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr UINT WM_START = WM_USER + 1;
constexpr UINT WM_RELEASE = WM_USER + 2;
constexpr UINT WM_ORDINARY = WM_USER + 3;

// A window whose messages all reach the class library's handling after the
// test's own look at them (WM_CLOSE's default destroys it).
class CWatchedWnd : public CWnd {
public:
    std::function<void(UINT, WPARAM)> onMessage;
    BOOL MakeTopLevel()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "owner", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0);
    }
    BOOL MakeHidden() { return CreateEx(0, AfxRegisterWndClass(0), "hidden", 0, 0, 0, 0, 0, nullptr, 0); }
    BOOL MakeChild(CWnd* pParent)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, pParent->m_hWnd, 7);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (onMessage)
            onMessage(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The responder that lets each box run its loop and answers it after 100 ms.
struct LiveBoxes {
    CModalResponder responder;
    LiveBoxes() { responder.SetAnswerDelay(100); }
};

}  // namespace

// A release posted by a handler waits through the box that handler shows,
// while ordinary messages posted with it are served inside the box; it goes
// once the handler has returned.
TEST(ModalRelease, AReleasePostedBeforeABoxWaitsForTheHandlerToReturn)
{
    LiveBoxes boxes;
    boxes.responder.Answer(IDOK);
    CWatchedWnd w;
    ASSERT_TRUE(w.MakeHidden());
    bool bInHandler = false, bBoxOpen = false;
    std::vector<std::string> seen;
    w.onMessage = [&](UINT message, WPARAM) {
        if (message == WM_START) {
            bInHandler = true;
            PostReleaseMessage(w.m_hWnd, WM_RELEASE, 0, 0);
            w.PostMessage(WM_ORDINARY);
            bBoxOpen = true;
            EXPECT_EQ(MessageBox(w.m_hWnd, "Asked while a release waits", "Test", MB_OK), IDOK);
            bBoxOpen = false;
            bInHandler = false;
        } else if (message == WM_RELEASE) {
            seen.push_back(std::string("release") + (bBoxOpen ? " in the box" : "") +
                           (bInHandler ? " in the handler" : ""));
        } else if (message == WM_ORDINARY) {
            seen.push_back(std::string("ordinary") + (bBoxOpen ? " in the box" : ""));
        }
    };
    w.PostMessage(WM_START);
    ASSERT_TRUE(RunEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ordinary in the box", "release"}));
    EXPECT_EQ(boxes.responder.Asked().size(), 1u);
}

// A release posted inside the box's loop is that loop's own: it goes there,
// before the box is answered.
TEST(ModalRelease, AReleasePostedInsideTheBoxGoesInItsLoop)
{
    LiveBoxes boxes;
    boxes.responder.Answer(IDOK);
    CWatchedWnd w;
    ASSERT_TRUE(w.MakeHidden());
    bool bBoxOpen = false, bReleasedInBox = false;
    w.onMessage = [&](UINT message, WPARAM) {
        if (message == WM_START) {
            QTimer::singleShot(10, [&] { PostReleaseMessage(w.m_hWnd, WM_RELEASE, 0, 0); });
            bBoxOpen = true;
            MessageBox(w.m_hWnd, "Asked", "Test", MB_OK);
            bBoxOpen = false;
        } else if (message == WM_RELEASE) {
            bReleasedInBox = bBoxOpen;
        }
    };
    w.PostMessage(WM_START);
    ASSERT_TRUE(RunEventsUntil([&] { return boxes.responder.Asked().size() == 1 && !bBoxOpen; }));
    EXPECT_TRUE(bReleasedInBox);
}

// The box of a control belongs to the control's top-level window. That
// window, closed by a posted WM_CLOSE before the box, stays until the box is
// answered and the handler that showed it has returned; then it closes. A
// WM_CLOSE sent while the box is open is refused: the box keeps waiting for
// its own answer (here No, not the default Yes) and the window stays.
TEST(ModalRelease, AWindowDoesNotFinishClosingUnderItsOwnBox)
{
    for (const bool bSentDuringTheBox : {false, true}) {
        SCOPED_TRACE(bSentDuringTheBox ? "sent during the box" : "posted before the box");
        LiveBoxes boxes;
        const int nUsersAnswer = bSentDuringTheBox ? IDNO : IDYES;
        boxes.responder.Answer(nUsersAnswer);
        auto* pOwner = new CWatchedWnd;  // deletes nothing itself: the test deletes it
        ASSERT_TRUE(pOwner->MakeTopLevel());
        CWatchedWnd child;
        ASSERT_TRUE(child.MakeChild(pOwner));
        const HWND hOwner = pOwner->m_hWnd;
        QWidget* pOwnerWidget = GetWidget(pOwner);
        bool bAliveAfterBox = false, bHandlerDone = false, bSent = false;
        QWidget* pBoxParent = nullptr;
        int nAnswer = 0;
        pOwner->onMessage = [&](UINT message, WPARAM) {
            if (message != WM_START)
                return;
            if (!bSentDuringTheBox)
                ::PostMessage(hOwner, WM_CLOSE, 0, 0);
            QTimer::singleShot(20, [&] {
                if (QWidget* pBox = QApplication::activeModalWidget())
                    pBoxParent = pBox->parentWidget();
                if (bSentDuringTheBox) {
                    ::SendMessage(hOwner, WM_CLOSE, 0, 0);
                    bSent = true;
                }
            });
            nAnswer = MessageBox(child.m_hWnd, "Close under the box?", "Test", MB_YESNO);
            bAliveAfterBox = IsWindow(hOwner) && IsWindow(child.m_hWnd);
            bHandlerDone = true;
        };
        pOwner->PostMessage(WM_START);
        if (bSentDuringTheBox) {
            ASSERT_TRUE(RunEventsUntil([&] { return bHandlerDone; }));
            RunEventsFor(50);
            EXPECT_TRUE(bSent);
            EXPECT_TRUE(IsWindow(hOwner));
            EXPECT_TRUE(IsWindow(child.m_hWnd));
            EXPECT_EQ(boxes.responder.Asked().size(), 1u);
        } else {
            ASSERT_TRUE(RunEventsUntil([&] { return bHandlerDone && !IsWindow(hOwner); }));
            EXPECT_FALSE(IsWindow(child.m_hWnd));
        }
        EXPECT_EQ(nAnswer, nUsersAnswer);
        EXPECT_TRUE(bAliveAfterBox);
        EXPECT_EQ(pBoxParent, pOwnerWidget);
        if (IsWindow(hOwner))
            pOwner->DestroyWindow();
        delete pOwner;
    }
}

// A box whose owner goes all the same (destroyed outright, not closed) ends
// with it instead of being deleted under its own loop.
TEST(ModalRelease, ABoxEndsWhenItsOwnerIsDestroyedOutright)
{
    LiveBoxes boxes;
    boxes.responder.SetAnswerDelay(5000);  // the owner goes first
    boxes.responder.Answer(IDYES);
    CWatchedWnd owner;
    ASSERT_TRUE(owner.MakeTopLevel());
    const HWND hOwner = owner.m_hWnd;
    QTimer::singleShot(30, [&] {
        owner.DestroyWindow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const int nAnswer = MessageBox(hOwner, "Owner goes", "Test", MB_YESNO | MB_DEFBUTTON2);
    EXPECT_FALSE(IsWindow(hOwner));
    EXPECT_EQ(nAnswer, IDNO);  // closed without a button and without Cancel: the default button
}

// The same for the waits that are no box: a window closed (by its close
// button) while a caller waits in a nested loop (work on another thread
// waited for with repaints, a blocking socket call's loop, a pump of
// waiting messages) stays until the wait is over; then it closes.
TEST(ModalRelease, AWindowDoesNotFinishClosingUnderANestedWait)
{
    const std::vector<std::pair<const char*, std::function<void(const std::function<bool()>&)>>> waits = {
        {"work waited for",
         [](const std::function<bool()>& done) {
             RunWhileRepainting([&] {
                 while (!done())
                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
             });
         }},
        {"a pump of waiting messages",
         [](const std::function<bool()>& done) {
             CNestedWait wait;
             while (!done())
                 PumpWaitingMessages(5);
         }},
    };
    for (const auto& [pszName, wait] : waits) {
        SCOPED_TRACE(pszName);
        auto* pWnd = new CWatchedWnd;
        ASSERT_TRUE(pWnd->MakeTopLevel());
        const HWND hWnd = pWnd->m_hWnd;
        std::atomic<bool> bClosed{false};
        bool bThereAfterClose = false;
        QTimer::singleShot(20, [&] {
            GetWidget(pWnd)->close();
            bThereAfterClose = IsWindow(hWnd);
            bClosed = true;
        });
        wait([&] { return bClosed.load(); });
        EXPECT_TRUE(bThereAfterClose);
        EXPECT_TRUE(IsWindow(hWnd));
        ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hWnd); }));
        delete pWnd;
    }
}

namespace {

// A dialog whose Cancel the test watches: it ends the dialog, or keeps it
// (as a dialog does whose user is asked and answers No).
class CWatchedDialog : public CDialog {
public:
    CWatchedDialog(CWnd* pParent, bool bCancelEnds) : CDialog(0, pParent), m_bCancelEnds(bCancelEnds) {}
    void OnCancel() override
    {
        ++m_nCancels;
        if (m_bCancelEnds)
            CDialog::OnCancel();
    }
    int m_nCancels = 0;

private:
    bool m_bCancelEnds;
};

class CWatchedPage : public CPropertyPage {
public:
    CWatchedPage() : CPropertyPage(0) {}
    void OnCancel() override { ++m_nCancels; }
    int m_nCancels = 0;
};

}  // namespace

// A close of a window whose dialog is up ends the dialog through its own
// Cancel, as the user's Escape does (a sheet's pages hear of it), and the
// window closes once the handler that showed the dialog has returned; a
// dialog whose Cancel keeps it refuses the close, and nothing is posted to
// close the window later. A close that must be decided at once (for a
// caller who goes on only once the window has gone) is refused whole while
// the dialog is up: the dialog is left to its user, who ends it with OK.
TEST(ModalRelease, AWindowsCloseEndsItsDialogThroughItsOwnCancelOrIsRefusedWhole)
{
    struct Case {
        const char* name;
        bool bSheet;
        bool bCancelEnds;
        bool bAtOnce;  // CloseWindowAtOnce, else the window's close box
        // What comes of it.
        int nCancels;
        INT_PTR nResult;
        bool bWindowGoes;
    };
    const Case cases[] = {
        {"a dialog, its close box", false, true, false, 1, IDCANCEL, true},
        {"a dialog whose Cancel keeps it, its close box", false, false, false, 1, IDOK, false},
        {"a sheet, its close box", true, true, false, 1, IDCANCEL, true},
        {"a dialog, closed at once", false, true, true, 0, IDOK, false},
        {"a sheet, closed at once", true, true, true, 0, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveBoxes boxes;
        // The dialog's own answer, should it still be up then.
        boxes.responder.AnswerDialog([](CWnd*) { return IDOK; });
        auto* pOwner = new CWatchedWnd;
        ASSERT_TRUE(pOwner->MakeTopLevel());
        const HWND hOwner = pOwner->m_hWnd;
        CWatchedDialog dialog(pOwner, c.bCancelEnds);
        CWatchedPage page;
        CPropertySheet sheet("Sheet", pOwner);
        sheet.AddPage(&page);
        BOOL bClosedAtOnce = TRUE;
        bool bThereAfterDialog = false, bDone = false;
        INT_PTR nResult = 0;
        pOwner->onMessage = [&](UINT message, WPARAM) {
            if (message != WM_START)
                return;
            QTimer::singleShot(20, [&] {
                if (c.bAtOnce)
                    bClosedAtOnce = CloseWindowAtOnce(hOwner);
                else
                    GetWidget(pOwner)->close();
            });
            nResult = c.bSheet ? sheet.DoModal() : dialog.DoModal();
            bThereAfterDialog = IsWindow(hOwner);
            bDone = true;
        };
        pOwner->PostMessage(WM_START);
        ASSERT_TRUE(RunEventsUntil([&] { return bDone; }));
        RunEventsFor(150);
        EXPECT_EQ(c.bSheet ? page.m_nCancels : dialog.m_nCancels, c.nCancels);
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_TRUE(bThereAfterDialog);
        EXPECT_EQ(!IsWindow(hOwner), c.bWindowGoes);
        if (c.bAtOnce)
            EXPECT_FALSE(bClosedAtOnce);
        if (IsWindow(hOwner))
            pOwner->DestroyWindow();
        delete pOwner;
    }
}

// Inside a nested wait a close that must be decided at once is refused
// whole: the window stays, and nothing closes it once the wait is over.
TEST(ModalRelease, ACloseDecidedAtOnceInsideANestedWaitIsRefusedWhole)
{
    CWatchedWnd w;
    ASSERT_TRUE(w.MakeTopLevel());
    BOOL bClosed = TRUE;
    {
        CNestedWait wait;
        bClosed = CloseWindowAtOnce(w.m_hWnd);
    }
    EXPECT_FALSE(bClosed);
    RunEventsFor(50);
    EXPECT_TRUE(IsWindow(w.m_hWnd));
    EXPECT_TRUE(CloseWindowAtOnce(w.m_hWnd));
    EXPECT_FALSE(IsWindow(w.m_hWnd));
}
