// What the program opens in its browser window, recorded: a hidden frame
// stands for the browser window, and the browser services keep the addresses
// they are asked to open. Registered while the object lives.
#pragma once
#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "platform/ui/frame.h"

#include <string>
#include <vector>

struct COpenedAddresses : IBrowserServices {
    // A member, not a window that deletes itself.
    struct CBrowserStandIn : CFrameWnd {
        void PostNcDestroy() override {}
    };
    std::vector<CString> opened;
    CBrowserStandIn browser;

    COpenedAddresses()
    {
        browser.Create(nullptr, "Velnaro Browser");
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, nullptr, &browser);
        RegisterBrowserServices(this);
    }
    ~COpenedAddresses() override
    {
        RegisterBrowserServices(nullptr);
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, nullptr, nullptr);
        browser.DestroyWindow();
    }
    COpenedAddresses(const COpenedAddresses&) = delete;
    COpenedAddresses& operator=(const COpenedAddresses&) = delete;

    void OpenURL(LPCTSTR lpszText) override { opened.emplace_back(lpszText ? lpszText : ""); }
};
