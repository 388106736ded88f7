/*
 * Joins the login and the content filter through one adapter: the filter reads the current user's
 * screening fields from it, and the login rebuilds the filter's lists through it. The link is
 * owned here and handed out as a raw pointer.
 */
#include "core/userfilterlink.h"

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filteruser.h"
#include "core/login.h"
#include "core/userinfo.h"

#include <memory>

namespace {

class CFilterLink : public IFilterUserAccess, public IUserCensorLists {
public:
    explicit CFilterLink(const CLogin& login) : m_login(login) {}

    BOOL GetFilterUser(CFilterUser& user) const override
    {
        const CUserInfo* pUser = m_login.GetCurrentUser();
        if (!pUser)
            return FALSE;
        user.m_nScreening = pUser->m_nScreening;
        user.m_bFilterOn = pUser->m_bFilterOn;
        user.m_nLabelThreshold = pUser->m_nLabelThreshold;
        return TRUE;
    }

    void BuildLists(const CString& strBaseDirectory) override { ContentFilter().BuildLists(strBaseDirectory); }

    const CLogin& m_login;
};

std::unique_ptr<CFilterLink> g_link;

}  // namespace

void ConnectContentFilter(CLogin& login)
{
    g_link = std::make_unique<CFilterLink>(login);
    ContentFilter().SetUserAccess(g_link.get());
    login.SetCensorLists(g_link.get());
}

void DisconnectContentFilter(CLogin& login)
{
    // Does nothing for a login other than the connected one, or when called twice.
    if (!g_link || &g_link->m_login != &login)
        return;
    // Both pointers are cleared before the link they refer to is destroyed.
    ContentFilter().SetUserAccess(nullptr);
    login.SetCensorLists(nullptr);
    g_link.reset();
}
