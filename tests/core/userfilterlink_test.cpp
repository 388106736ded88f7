/*
 * Checks that the content filter takes its settings from the account that logs in. The fixture
 * connects the filter to a login object, and the test changes the first account, logs in and reads
 * the same values back through the filter. The filter is reached through a free function rather
 * than a member, so its state outlives the fixture unless teardown disconnects it and deletes its
 * lists.
 */
#include "core/contentfilter.h"
#include "core/filteruser.h"
#include "core/login.h"
#include "core/userfilterlink.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/windowplacements.h"
#include "userstest.h"

using namespace userstest;

namespace {

class FilterLinkTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        m_users.SetDirectories(BaseC(), UsersC());
        m_users.Load();
        m_login.SetBaseDirectory(BaseC());
        ConnectContentFilter(m_login);
    }
    void TearDown() override
    {
        DisconnectContentFilter(m_login);
        ContentFilter().DeleteLists();
        UsersTest::TearDown();
    }

    CUsersData m_users;
    CWindowPlacements m_placements;
    CUserPreferences m_prefs;
    // Takes the three members above, so it stands after them: members are initialised in
    // declaration order and destroyed in reverse.
    CLogin m_login{m_users, m_placements, m_prefs};
};

TEST_F(FilterLinkTest, FilterReadsTheLoggedInUser)
{
    CFilterUser user;
    EXPECT_FALSE(ContentFilter().GetUser(user));
    EXPECT_FALSE(IsContentFilterOn());

    CUserInfo& account = *m_users.GetAt(0);
    account.m_bFilterOn = TRUE;
    account.m_nScreening = 2;
    account.m_nLabelThreshold = 3;
    ASSERT_TRUE(m_login.Login());
    ASSERT_TRUE(ContentFilter().GetUser(user));
    EXPECT_EQ(user.m_nScreening, 2);
    EXPECT_TRUE(user.m_bFilterOn);
    EXPECT_EQ(user.m_nLabelThreshold, 3);
    EXPECT_TRUE(IsContentFilterOn());
    // The login built the lists from the base directory.
    EXPECT_NE(ContentFilter().GetPrivateList(), nullptr);
    EXPECT_EQ(ContentFilter().GetBaseDirectory(), BaseC());
}

}  // namespace
