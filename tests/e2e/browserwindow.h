// The browser window as the application makes it (document, frame, view),
// for the tests that drive it against a web server on loopback.
#pragma once
#include "browser/diskcache.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/htmlview.h"
#include "browser/browserwiring.h"
#include "browser/navigate.h"
#include "core/filterfixture.h"
#include "core/velnaroapp.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/catchers.h"
#include "support/pump.h"

#include <QWidget>
#include <gtest/gtest.h>

class BrowserWindowTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        ClearPageCache();
        SetCurrentURL(nullptr);
        RegisterBrowserLayer();
        ReplaceHistory(PathOf("History.cbh"));
        MakeFrame(FALSE);
    }
    // With small or large buttons.
    void MakeFrame(BOOL bLarge)
    {
        g_pApp->GetUserPreferences()->m_general.m_bToolbarText = bLarge;
        // As the application's tool slot does: the template makes the frame,
        // the document's first view becomes the active one, and the caller
        // activates the frame. No initial update runs.
        m_pDoc = new CHtmlDocument;
        m_pFrame = dynamic_cast<CHtmlFrame*>(m_template.CreateNewFrame(m_pDoc, nullptr));
        ASSERT_NE(m_pFrame, nullptr);
        POSITION pos = m_pDoc->GetFirstViewPosition();
        CView* pView = pos ? m_pDoc->GetNextView(pos) : nullptr;
        ASSERT_NE(pView, nullptr);
        m_pFrame->SetActiveView(pView, TRUE);
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, m_pDoc, m_pFrame);
        m_pFrame->ActivateFrame(-1);
        m_hFrame = m_pFrame->m_hWnd;
        GetWidget(m_pFrame)->resize(800, 600);
        RunEventsFor(50);
        m_pFrame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);  // the program's first idle time
        // After the window: the user session it starts links the filter to
        // its own (empty) login.
        ContentFilter().DeleteLists();
        ContentFilter().SetUserAccess(&m_user);
        ContentFilter().BuildLists(m_strBase);
    }
    void TearDown() override
    {
        WaitForCatchers();
        if (IsWindow(m_hFrame))
            m_pFrame->DestroyWindow();
        g_pApp->GetUserPreferences()->m_general.m_bToolbarText = 1;
        EXPECT_EQ(GetHtmlFrame(), nullptr);
        EXPECT_EQ(GetCurrentBrowserDocument(), nullptr);
        ClearPageCache();
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }

    CHtmlView* View() { return static_cast<CHtmlView*>(m_pFrame->GetActiveView()); }

    CSingleDocTemplate m_template{IDR_BROWSER, RUNTIME_CLASS(CHtmlDocument), RUNTIME_CLASS(CHtmlFrame),
                                  RUNTIME_CLASS(CHtmlView)};
    CHtmlDocument* m_pDoc = nullptr;
    CHtmlFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};
