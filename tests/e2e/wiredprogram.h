// The program as its main starts it, with every registration of
// app/layers.cpp and no stand-ins.
#pragma once
#include "app/layers.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "platform/system/process.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// The program started in a fresh data folder with one account without a
// password, so the start logs it in and sets nothing up; with nLeaveOut, the
// program's registrations but that one.
struct WiredProgram {
    QTemporaryDir home;
    CModalResponder responder;  // the tip of the day and anything else asked

    explicit WiredProgram(int nLeaveOut = -1)
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        const std::string base = home.path().toStdString() + "/";
        CUsersData users;
        users.SetDirectories(base.c_str(), (base + "users/").c_str());
        EXPECT_TRUE(users.CreateUsersDirectory());
        CUserInfo account;
        account.SetName("Pat");
        EXPECT_GE(users.CreateUser(account), 0);
        EXPECT_TRUE(users.Save());

        // Named programs as a fresh process has them: none until the layers
        // register theirs.
        ClearNamedPrograms();
        for (int i = 0; i < int(VelnaroLayers().size()); ++i)
            if (i != nLeaveOut)
                VelnaroLayers()[size_t(i)].pfnRegister();
        StartApp();
        RunEventsFor(10);
    }
    ~WiredProgram() { Exit(); }
    // A mail account for the user, so the mail window opens without asking
    // for one (and checks no mail by itself).
    static void SetMailAccount()
    {
        CMailData& mail = theApp.GetUserPreferences()->m_mail;
        mail.m_strFullName = "Pat User";
        mail.SetReturnAddress("pat@example.org");
        mail.SetPassword("secret");
        mail.m_strMailServer = "127.0.0.1";
        mail.m_bCheckAutomatically = 0;
    }
    void Exit()
    {
        if (m_bExited)
            return;
        m_bExited = true;
        if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
    }
    bool m_bExited = false;
};
