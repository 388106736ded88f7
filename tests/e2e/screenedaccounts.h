// The accounts a content-filter test of the started program runs as: the
// first start's Administrator, or a child of the rating KA (6+) made as
// User Setup makes accounts, with his filter switch off or on, whom the
// test logs in with File > Login as Different User. The private rating
// list is written before that login, which reads it.
#pragma once
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/mainfrm.h"
#include "core/maildata.h"
#include "core/rating.h"
#include "core/userinfo.h"
#include "core/usersession.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "core/usersdata.h"
#include "platform/ui/dialog.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

enum class Screened { administrator, childFilterOff, childFilterOn };

inline std::string ScreenedName(Screened who)
{
    switch (who) {
    case Screened::administrator: return "Administrator";
    case Screened::childFilterOff: return "ChildFilterOff";
    case Screened::childFilterOn: return "ChildFilterOn";
    }
    return "";
}

inline bool IsChild(Screened who) { return who != Screened::administrator; }

// An entry of the private list: a rating, an address and the IPv4 address
// (network byte order) its host was found at, 0 for none.
struct CRatedEntry {
    LONG nRating;
    const char* pszAddress;
    DWORD dwAddress = 0;
};

// The entries into the private list of the installation, then the account
// logged in; the mail account of the test's user set up for him as for the
// Administrator.
inline void LogInScreened(Screened who, const std::vector<CRatedEntry>& rated)
{
    {
        std::string path = ContentFilter().GetBaseDirectory().str();
        if (path.empty() || path.back() != '/')
            path += '/';
        CCensoredList list((path + kPrivateListFile).c_str());
        for (const CRatedEntry& entry : rated)
            ASSERT_TRUE(list.Add(entry.nRating, entry.pszAddress, entry.dwAddress)) << entry.pszAddress;
        ASSERT_TRUE(list.Save());
    }
    const std::string name = ScreenedName(who);
    if (IsChild(who)) {
        CUserInfo child;
        child.SetName(name.c_str());
        child.m_bAdministrator = FALSE;
        child.m_nScreening = CRating::KA;
        child.m_bFilterOn = who == Screened::childFilterOn;
        ASSERT_GE(UserSession().GetUsersData().CreateUser(child), 0);
        ASSERT_TRUE(UserSession().SaveUsersFile());
    }
    CModalResponder chooser;
    chooser.AnswerDialog([name](CWnd* pDlg) {
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(1000));
        pList->SetCurSel(pList->FindStringExact(-1, name.c_str()));
        pDlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(pList->m_hWnd));
        return IDCANCEL;
    });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LOGIN_DIFFERENT_USER);
    const CUserInfo* pUser = UserSession().GetCurrentUser();
    ASSERT_NE(pUser, nullptr);
    ASSERT_EQ(pUser->GetName().str(), name);
    ASSERT_EQ(pUser->m_bAdministrator, !IsChild(who));
    CMailData& mail = theApp.GetUserPreferences()->m_mail;
    mail.m_strFullName = "Joe User";
    mail.SetReturnAddress("joe@example.com");
    mail.SetPassword("secret");
    mail.m_strMailServer = "127.0.0.1";
    mail.m_strAccount = "joe";
    mail.m_bCheckAutomatically = 0;
    mail.m_bKeepBackup = 0;
}
