/*
 * Checks that window placements survive in a per-user file, Wndpos.dat. Loading ties a list to a
 * user's directory, and each later save writes the file there without a separate call, so the
 * tests read it back through a second list or as raw bytes. Tree column widths go through the same
 * list, one placement per column.
 */
#include "core/windowplacements.h"
#include "userstest.h"

#include <sys/stat.h>

using namespace userstest;

namespace {

WINDOWPLACEMENT Placement(UINT showCmd, LONG left, LONG top, LONG right, LONG bottom)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = showCmd;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-8, -8};
    wp.rcNormalPosition = {left, top, right, bottom};
    return wp;
}

class PlacementsTest : public UsersTest {
protected:
    // The base fixture runs first because mkdir makes one level only, so U1 and U2 need the base
    // directory to exist. Loading U1 makes it the target of later saves.
    void SetUp() override
    {
        UsersTest::SetUp();
        m_userA = Base() + "U1/";
        m_userB = Base() + "U2/";
        ::mkdir(m_userA.c_str(), 0700);
        ::mkdir(m_userB.c_str(), 0700);
        m_list.LoadPlacements(CString(m_userA.c_str()));
    }
    std::string m_userA, m_userB;
    CWindowPlacements m_list;
};

TEST_F(PlacementsTest, SavedTwiceKeepsOneEntryAndTheFileHoldsIt)
{
    m_list.SavePlacement("CMainFrame", Placement(1, 10, 20, 630, 470));
    m_list.SavePlacement("CMainFrame", Placement(3, 0, 0, 800, 600));
    ASSERT_EQ(m_list.GetCount(), 1);

    // One entry, then 0xFFFF for a class met for the first time, its schema and its name of 15
    // letters. The eleven integers are the WINDOWPLACEMENT fields in order, starting with the
    // length, 44; only the second save's values remain.
    Bytes expected;
    expected.u16(1).u16(0xFFFF).u16(1).u16(15).raw("CSavedWindowPos").str("CMainFrame");
    for (int v : {44, 0, 3, -1, -1, -8, -8, 0, 0, 800, 600})
        expected.i32(v);
    EXPECT_EQ(ReadBytes(m_userA + "Wndpos.dat"), expected.data());

    CWindowPlacements again;
    again.LoadPlacements(CString(m_userA.c_str()));
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(again.GetSavedPlacement("CMainFrame", wp));
    EXPECT_EQ(wp.showCmd, 3u);
    EXPECT_EQ(wp.rcNormalPosition.right, 800);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 600);
}

TEST_F(PlacementsTest, HiddenAndMinimisedComeBackNormal)
{
    struct {
        UINT saved;
        UINT returned;
    } const cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 1}, {7, 1}, {8, 1}, {9, 9}};
    // Each name is new, so case n lands at index n, which the checks on the file rely on.
    for (const auto& c : cases) {
        CString strName;
        strName.Format("Window %u", c.saved);
        m_list.SavePlacement(strName, Placement(c.saved, 1, 2, 3, 4));
        WINDOWPLACEMENT wp;
        ASSERT_TRUE(m_list.GetSavedPlacement(strName, wp));
        EXPECT_EQ(wp.showCmd, c.returned) << c.saved;
    }
    // A show command of 0 goes into the file as 5.
    CWindowPlacements again;
    again.LoadPlacements(CString(m_userA.c_str()));
    EXPECT_EQ(again.GetAt(0)->m_wp.showCmd, 5u);
    // A 2 stays 2 in the file and becomes 1 only when GetSavedPlacement hands it out.
    EXPECT_EQ(again.GetAt(2)->m_wp.showCmd, 2u);
}

TEST_F(PlacementsTest, NamesAreComparedExactly)
{
    m_list.SavePlacement("CMainFrame", Placement(1, 1, 1, 1, 1));
    WINDOWPLACEMENT wp{};
    EXPECT_FALSE(m_list.GetSavedPlacement("cmainframe", wp));
    EXPECT_FALSE(m_list.GetSavedPlacement("CMainFrame ", wp));
    EXPECT_FALSE(m_list.GetSavedPlacement("CMainFram", wp));
    m_list.SavePlacement("CMAINFRAME", Placement(1, 2, 2, 2, 2));
    EXPECT_EQ(m_list.GetCount(), 2);
    ASSERT_TRUE(m_list.GetSavedPlacement("CMainFrame", wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 1);
}

TEST_F(PlacementsTest, UserWithoutFileStartsEmpty)
{
    m_list.SavePlacement("CMainFrame", Placement(1, 1, 1, 1, 1));
    // Loading replaces the entries and redirects later saves, so CHtmlFrame goes to U2 alone.
    m_list.LoadPlacements(CString(m_userB.c_str()));
    EXPECT_EQ(m_list.GetCount(), 0);
    m_list.SavePlacement("CHtmlFrame", Placement(1, 5, 5, 5, 5));
    // The first user's file is untouched, the second has only its own entry.
    CWindowPlacements a, b;
    a.LoadPlacements(CString(m_userA.c_str()));
    b.LoadPlacements(CString(m_userB.c_str()));
    WINDOWPLACEMENT wp;
    EXPECT_TRUE(a.GetSavedPlacement("CMainFrame", wp));
    EXPECT_FALSE(a.GetSavedPlacement("CHtmlFrame", wp));
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_TRUE(b.GetSavedPlacement("CHtmlFrame", wp));
}

TEST_F(PlacementsTest, DamagedFileGivesAnEmptyList)
{
    m_list.SavePlacement("CMainFrame", Placement(1, 1, 1, 1, 1));
    m_list.SavePlacement("CMailFrame", Placement(1, 1, 1, 1, 1));
    const std::string bytes = ReadBytes(m_userA + "Wndpos.dat");
    // Three bytes less damages only the last integer of the second entry, yet the intact first
    // entry must go too.
    WriteBytes(m_userB + "Wndpos.dat", bytes.substr(0, bytes.size() - 3));
    m_list.LoadPlacements(CString(m_userB.c_str()));
    EXPECT_EQ(m_list.GetCount(), 0);
}

TEST_F(PlacementsTest, TreeColumns)
{
    m_list.SaveTreeColumns("Users", {40, 120, 80}, 1, TRUE);
    ASSERT_EQ(m_list.GetCount(), 3);
    EXPECT_EQ(m_list.GetAt(2)->m_strName, "Users, Column 2");
    const WINDOWPLACEMENT& last = m_list.GetAt(2)->m_wp;
    EXPECT_EQ(last.length, 44u);
    EXPECT_EQ(last.rcNormalPosition.right, -1);
    EXPECT_EQ(last.flags, 0u);
    EXPECT_EQ(m_list.GetAt(1)->m_wp.flags, 1u);
    EXPECT_EQ(m_list.GetAt(0)->m_wp.rcNormalPosition.left, 0);

    std::vector<LONG> widths = {10, 10, 10, 10};
    int nCurrent = 7;
    m_list.RestoreTreeColumns("Users", widths, nCurrent);
    // Three entries fill three widths, the last 80 returning as -1; the fourth column has no entry
    // and keeps its 10. The flag stored on column 1 replaces the 7.
    EXPECT_EQ(widths, (std::vector<LONG>{40, 120, -1, 10}));
    EXPECT_EQ(nCurrent, 1);
    m_list.RestoreTreeColumns("Others", widths, nCurrent);
    EXPECT_EQ(nCurrent, -1);
}

}  // namespace
