// The browser window as the application makes it (document, frame, view),
// for the tests that drive it against a web server on loopback.
#pragma once
#include "browser/diskcache.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/htmlview.h"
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
        GetContentFilter().BuildLists(m_strBase);
        ClearPageCache();
        SetCurrentURL(nullptr);
        RegisterBrowserNavigation();
        ReplaceHistory(PathOf("History.cbh"));
        MakeFrame(FALSE);
    }
    // With small or large buttons.
    void MakeFrame(BOOL bLarge)
    {
        g_pApp->GetUserPreferences()->m_general.m_bToolbarText = bLarge;
        m_pDoc = new CHtmlDocument;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CHtmlView);
        ctx.m_pCurrentDoc = m_pDoc;
        m_pFrame = new CHtmlFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_BROWSER, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx));
        m_pFrame->InitialUpdateFrame(m_pDoc, TRUE);
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, m_pDoc, m_pFrame);
        m_hFrame = m_pFrame->m_hWnd;
        GetWidget(m_pFrame)->resize(800, 600);
        RunEventsFor(50);
        // After the window: the user session it starts links the filter to
        // its own (empty) login.
        GetContentFilter().DeleteLists();
        GetContentFilter().SetUserAccess(&m_user);
        GetContentFilter().BuildLists(m_strBase);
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

    CHtmlDocument* m_pDoc = nullptr;
    CHtmlFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};
