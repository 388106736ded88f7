// The program started in this process with the layers app/main.cpp
// registers, in a fresh home with a complete mail account, and the real
// input a user gives it: clicks on the scene's items, menu items of a
// window's menu bar.
#pragma once
#include "browser/navigate.h"
#include "core/appservices.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/usersession.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "ftp/ftpframe.h"
#include "mail/mailwiring.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "net/netwiring.h"
#include "news/newswiring.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "scene/scenedoc.h"
#include "scene/animview.h"
#include "scene/orvixsprite.h"
#include "scene/scenewiring.h"
#include "support/pump.h"
#include "telnet/telnetframe.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>

class RealProgram : public ::testing::Test {
public:
    void SetUp() override
    {
        qputenv("VELNARO_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        RegisterLayersButTheNetwork();
        StartProgram();
        if (HasFatalFailure())
            return;
        CMailData& mail = theApp.GetUserPreferences()->m_mail;
        mail.m_strFullName = "Joe User";
        mail.SetReturnAddress("joe@example.com");
        mail.SetPassword("secret");
        mail.m_strMailServer = "127.0.0.1";
        mail.m_strAccount = "joe";
        mail.m_bCheckAutomatically = 0;
        mail.m_bKeepBackup = 0;
    }

    void TearDown() override
    {
        StopProgram();
        // The next test's first start runs without the network, as this one's did.
        RegisterNetworkServices(nullptr);
    }

    // The program started in the home, and ended as its exit ends it: a
    // test that changes what a start reads stops the program and starts it
    // again.
    static void StartProgram()
    {
        // The first start's set-up wizard is no concern here: the network
        // layer comes in once the program runs, as it does in main's order
        // after a start that needed no wizard (and an earlier test's
        // registration is let go first).
        RegisterNetworkServices(nullptr);
        ASSERT_TRUE(StartApp());
        ASSERT_NE(g_pMainFrame, nullptr);
        RegisterNetLayer();
        // The tip of the day the start posted.
        CModalResponder tip;
        RunEventsFor(20);
    }
    static void StopProgram()
    {
        CModalResponder closing;
        if (g_pMainFrame) {
            theApp.CloseToolWindows();
            g_pMainFrame->DestroyWindow();
        }
        theApp.ExitInstance();
    }

    CAnimView* SceneView() const
    {
        return g_pMainFrame ? DYNAMIC_DOWNCAST(CAnimView, g_pMainFrame->GetActiveView()) : nullptr;
    }

    // A client point of the scene view over the item that sends the command.
    bool ScenePointOf(UINT nCommand, CPoint& out)
    {
        CAnimView* pView = SceneView();
        CAnimDoc* pDoc = pView ? pView->GetAnimDoc() : nullptr;
        if (!pDoc || !pDoc->GetBackground())
            return false;
        CRect client;
        pView->GetClientRect(&client);
        CDIB* pBack = pDoc->GetBackground();
        for (POSITION pos = pDoc->m_sprites.GetHeadPosition(); pos;) {
            auto* pItem = static_cast<COrvixSprite*>(pDoc->m_sprites.GetNext(pos));
            if (UINT(pItem->m_nCommand) != nCommand)
                continue;
            RECT r;
            pItem->GetRect(&r);
            for (int y = r.top; y < r.bottom; y += 3)
                for (int x = r.left; x < r.right; x += 3) {
                    if (pDoc->m_sprites.HitTest(x, y) != pItem)
                        continue;
                    CPoint c(int((x + 0.5) * client.Width() / pBack->GetWidth()),
                             int((y + 0.5) * client.Height() / pBack->GetHeight()));
                    CPoint back = pView->ClientToScene(c);
                    if (pDoc->m_sprites.HitTest(back.x, back.y) == pItem) {
                        out = c;
                        return true;
                    }
                }
        }
        return false;
    }

    // Clicks the scene's item with the left button and lets the program run
    // the command it sends: the item posts it, as the window system does,
    // and the step is over once its window has taken it.
    void ClickSceneItem(UINT nCommand)
    {
        CPoint p;
        ASSERT_TRUE(ScenePointOf(nCommand, p)) << nCommand;
        QWidget* w = GetWidget(SceneView());
        ActivateWindowOf(w);
        HWND hTarget = SceneView()->GetParentFrame() ? SceneView()->GetParentFrame()->GetSafeHwnd() : nullptr;
        for (POSITION pos = SceneView()->GetAnimDoc()->m_sprites.GetHeadPosition(); pos;) {
            auto* pItem = static_cast<COrvixSprite*>(SceneView()->GetAnimDoc()->m_sprites.GetNext(pos));
            if (UINT(pItem->m_nCommand) == nCommand && pItem->m_hTarget)
                hTarget = pItem->m_hTarget;
        }
        const QPoint local(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
        ASSERT_TRUE(RunEventsUntil([&] { return !IsMessageWaiting(hTarget, WM_COMMAND, WPARAM(nCommand), 0); }))
            << "the scene item's command " << nCommand << " was never taken";
        RunEventsFor(50);
    }

    // A modal dialog the responder answers is not shown; one a script types
    // into is shown and active, as the program shows it to a user.
    static void ShowModalWindow(CWnd* pDlg)
    {
        QWidget* pWidget = GetWidget(pDlg);
        pWidget->show();
        ActivateWindowOf(pWidget);
    }

    static void ActivateWindowOf(QWidget* pWidget)
    {
        // A window a script drives without showing it is never active.
        QWidget* pWindow = pWidget->window();
        if (QApplication::activeWindow() == pWindow || !pWindow->isVisible())
            return;
        pWindow->activateWindow();
        ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeWindow() == pWindow; }, 2000))
            << "the window \"" << pWindow->windowTitle().toStdString() << "\" never became active";
    }

    // The left button pressed and let go at a point of the widget; with
    // bDouble the second click of a double click follows.
    static void ClickWidget(QWidget* pWidget, QPoint at, BOOL bDouble = FALSE,
                            Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // A click on an inactive window activates it first, as the window
        // system does.
        ActivateWindowOf(pWidget);
        // The press gives the focus to the first widget from the one under
        // the mouse up that takes it by a click, as the window does.
        for (QWidget* p = pWidget; p; p = p->isWindow() ? nullptr : p->parentWidget())
            if (p->isEnabled() && (p->focusPolicy() & Qt::ClickFocus)) {
                p->setFocus(Qt::MouseFocusReason);
                break;
            }
        const QPoint global = pWidget->mapToGlobal(at);
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, global, Qt::LeftButton, buttons, keys);
            QApplication::sendEvent(pWidget, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (bDouble) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
        RunEventsFor(30);
    }

    // Clicks the middle of a control of the window.
    static void ClickControl(CWnd* pWnd, UINT nID)
    {
        CWnd* pCtl = pWnd->GetDlgItem(int(nID));
        ASSERT_NE(pCtl, nullptr) << nID;
        QWidget* w = GetWidget(pCtl);
        ClickWidget(w, w->rect().center());
    }

    // Keys typed into the widget that has the keyboard focus, as a user
    // types them.
    static void PressKey(int nKey, Qt::KeyboardModifiers keys = Qt::NoModifier, const QString& text = QString())
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QKeyEvent press(QEvent::KeyPress, nKey, keys, text);
        QKeyEvent release(QEvent::KeyRelease, nKey, keys, text);
        QApplication::sendEvent(pFocus, &press);
        if (QWidget* pNow = QApplication::focusWidget())
            QApplication::sendEvent(pNow, &release);
        RunEventsFor(5);
    }
    static void TypeText(const char* pszText)
    {
        for (const char* p = pszText; *p; ++p) {
            const QChar c = QChar::fromLatin1(*p);
            PressKey(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), Qt::NoModifier,
                     QString(c));
        }
    }

    // The tool bar button of the frame that sends the command; null when
    // it has none.
    static QAction* ToolBarButton(CWnd* pFrame, UINT nCommand)
    {
        QWidget* pWidget = pFrame ? GetWidget(pFrame) : nullptr;
        if (!pWidget)
            return nullptr;
        for (QToolBar* pBar : pWidget->findChildren<QToolBar*>())
            for (QAction* a : pBar->actions())
                if (!a->isSeparator() && a->data().toUInt() == nCommand)
                    return a;
        return nullptr;
    }

    // The buttons of the frame's tool bars that show no label under their
    // picture, as their command numbers.
    static std::vector<std::string> UnlabelledButtons(CWnd* pFrame)
    {
        std::vector<std::string> bare;
        QWidget* pWidget = pFrame ? GetWidget(pFrame) : nullptr;
        for (QToolBar* pBar : pWidget ? pWidget->findChildren<QToolBar*>() : QList<QToolBar*>())
            for (QAction* a : pBar->actions())
                if (!a->isSeparator() && a->data().toUInt() != 0 &&
                    (a->text().isEmpty() || pBar->toolButtonStyle() != Qt::ToolButtonTextUnderIcon))
                    bare.push_back(std::to_string(a->data().toUInt()));
        return bare;
    }

    // The menu bar's item of the window (frame or dialog) that sends the command, found in
    // any of its menus; null when it has none.
    static QAction* MenuItem(CWnd* pFrame, UINT nCommand)
    {
        QWidget* pWidget = pFrame ? GetWidget(pFrame) : nullptr;
        auto* pWindow = qobject_cast<QMainWindow*>(pWidget);
        // A dialog with a menu has its bar above its layout.
        QMenuBar* pBar = pWindow ? pWindow->menuBar() : pWidget ? pWidget->findChild<QMenuBar*>() : nullptr;
        if (!pBar)
            return nullptr;
        std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
            for (QAction* a : actions) {
                if (a->menu()) {
                    if (QAction* found = find(a->menu()->actions()))
                        return found;
                } else if (!a->isSeparator() && a->data().toUInt() == nCommand) {
                    return a;
                }
            }
            return nullptr;
        };
        return find(pBar->actions());
    }

    // Chooses the window's menu item and lets the program run it: the menu
    // posts its command, as the window system does, and the step is over
    // once the window has taken it.
    static void ChooseMenuItem(CWnd* pFrame, UINT nCommand)
    {
        QAction* pItem = MenuItem(pFrame, nCommand);
        ASSERT_NE(pItem, nullptr) << nCommand;
        const HWND hFrame = pFrame->GetSafeHwnd();
        pItem->trigger();
        ASSERT_TRUE(RunEventsUntil([&] {
            return !IsMessageWaiting(hFrame, WM_COMMAND, MAKELONG(WORD(nCommand), 0), 0);
        })) << "the menu's command "
            << nCommand << " was never taken";
        RunEventsFor(50);
    }

    // Compose Mail chosen in the mail window: the compose window it opened,
    // or null.
    static CMailBodyFrame* ComposeMail(CWnd* pMail)
    {
        ChooseMenuItem(pMail, ID_COMPOSE_MAIL);
        return FindMessageFrame(TRUE, messageKindMail);
    }

    QTemporaryDir m_home;
};
