/*
 * Checks the nine category levels of CSafeSurfLevels and the CSafeSurfSession that edits them. One
 * index links a category's box, slider, caption and level, so the order of the table is also the
 * order of the stored values. Levels are prepared from the user's values or from the screening
 * setting, the sliders change them within a session, and only OnOK writes the positions back.
 */
#include <gtest/gtest.h>

#include "core/safesurf.h"

TEST(SafeSurfTest, CategoriesInStoredOrder)
{
    const UINT boxes[] = {1370, 1371, 1367, 1375, 1373, 1369, 1368, 1374, 1372};
    const UINT sliders[] = {1339, 1336, 1110, 1340, 1335, 1334, 1333, 1338, 1337};
    for (int i = 0; i < kSafeSurfCategoryCount; ++i) {
        EXPECT_EQ(g_safeSurfCategories[i].nBoxId, boxes[i]) << i;
        EXPECT_EQ(g_safeSurfCategories[i].nSliderId, sliders[i]) << i;
    }
    EXPECT_EQ(CSafeSurfLevels::FormatCaption(0, 5).str(), "&Violence: 5");
    EXPECT_EQ(CSafeSurfLevels::FormatCaption(5, 9).str(), "H&omosexuality: 9");
    EXPECT_EQ(CSafeSurfLevels::FormatCaption(8, 1).str(), "&Bigotry: 1");
}

TEST(SafeSurfTest, LevelsFollowTheScreeningUntilSetByHand)
{
    // Distinct values reveal a copy in the wrong order. With the flag FALSE they are ignored, and
    // screening 2 gives 4 everywhere.
    const LONG userLevels[kSafeSurfCategoryCount] = {2, 3, 4, 5, 6, 7, 8, 9, 1};
    CSafeSurfLevels levels;
    levels.PrepareFromUser(userLevels, FALSE, 2);
    for (LONG v : levels.m_nCaution)
        EXPECT_EQ(v, 4);
    EXPECT_FALSE(levels.m_bSetByHand);

    levels.PrepareFromUser(userLevels, TRUE, 2);
    EXPECT_TRUE(std::equal(levels.m_nCaution, levels.m_nCaution + 9, userLevels));
}

TEST(SafeSurfTest, OnlyOKStoresTheSliders)
{
    const LONG userLevels[kSafeSurfCategoryCount] = {0, 0, 0, 9, 0, 0, 9, 0, 0};
    CSafeSurfLevels levels;
    levels.PrepareFromUser(userLevels, TRUE, 4);
    {
        // Cancelled: nothing changes.
        CSafeSurfSession dlg(levels);
        EXPECT_EQ(dlg.GetPosition(0), 1);  // the slider's range is 1..9
        EXPECT_EQ(dlg.GetCaption(0).str(), "&Violence: 0");
        dlg.OnSliderMoved(2, 6);
        EXPECT_EQ(dlg.GetCaption(2).str(), "&Profanity: 6");
        EXPECT_TRUE(dlg.IsSetByHand());
    }
    EXPECT_TRUE(std::equal(levels.m_nCaution, levels.m_nCaution + 9, userLevels));

    // Cleared so that the check after OnOK shows the flag being set by the session.
    levels.m_bSetByHand = FALSE;
    CSafeSurfSession dlg(levels);
    dlg.OnSliderMoved(2, 6);
    dlg.OnSliderMoved(3, 12);
    dlg.OnOK();
    // OnOK stores slider positions, not the old levels: untouched zeros become 1, the 12 is
    // limited to 9, and index 6 keeps its 9.
    const LONG expected[kSafeSurfCategoryCount] = {1, 1, 6, 9, 1, 1, 9, 1, 1};
    EXPECT_TRUE(std::equal(levels.m_nCaution, levels.m_nCaution + 9, expected));
    EXPECT_TRUE(levels.m_bSetByHand);

    LONG back[kSafeSurfCategoryCount] = {};
    BOOL bFlag = FALSE;
    levels.CopyTo(back, bFlag);
    EXPECT_TRUE(std::equal(back, back + 9, expected));
    EXPECT_TRUE(bFlag);
}
