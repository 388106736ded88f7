/*
 * Checks a table that maps pointers to values, first with two keys by hand and then with a long
 * random run. The second test applies the same operations to a std::map and compares the results
 * at each step and once more at the end. Keys are compared as addresses only; what they point to
 * is never read.
 */
#include "platform/base/pointertable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

TEST(PointerTableTest, InsertFindErase)
{
    CPointerTable<int> table;
    int a = 0, b = 0;
    EXPECT_EQ(table.Find(&a), nullptr);
    EXPECT_FALSE(table.Erase(&a));
    auto [pA, bAdded] = table.Insert(&a, 1);
    EXPECT_TRUE(bAdded);
    EXPECT_EQ(*pA, 1);
    // A key held keeps its value.
    auto [pAgain, bAgain] = table.Insert(&a, 2);
    EXPECT_FALSE(bAgain);
    EXPECT_EQ(*pAgain, 1);
    table.Insert(&b, 3);
    EXPECT_EQ(*table.Find(&b), 3);
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_TRUE(table.Erase(&a));
    EXPECT_EQ(table.Find(&a), nullptr);
    EXPECT_EQ(*table.Find(&b), 3);
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

// Keys close together and far apart, through growth and erasures that move
// the keys pushed past an erased slot: every key stays found.
TEST(PointerTableTest, ManyKeysAgainstAMap)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<const void*> keys;
    for (int i = 0; i < 20; ++i) {
        blocks.push_back(std::make_unique<char[]>(64 * 1024));
        // The last offset is 999 * 48 = 47952, which stays inside the 65536 bytes of the block, so
        // all 20000 keys are distinct.
        for (int j = 0; j < 1000; ++j)
            keys.push_back(blocks.back().get() + j * 48);
    }
    // The fixed seed makes every run repeat the same sequence.
    std::mt19937 rng(3);
    std::map<const void*, int> expected;
    CPointerTable<int> table;
    // Far fewer than the keys to come, so the table has to grow while in use.
    table.Reserve(100);
    for (int round = 0; round < 60000; ++round) {
        const void* p = keys[rng() % keys.size()];
        if (rng() % 3 == 0) {
            EXPECT_EQ(table.Erase(p), expected.erase(p) == 1);
        } else {
            const bool bNew = expected.emplace(p, round).second;
            EXPECT_EQ(table.Insert(p, round).second, bNew);
        }
    }
    EXPECT_EQ(table.GetCount(), expected.size());
    // Goes over all keys, including those erased or never inserted, so stale entries show up as
    // well as lost ones.
    for (const void* p : keys) {
        const auto it = expected.find(p);
        const int* pValue = table.Find(p);
        ASSERT_EQ(pValue != nullptr, it != expected.end());
        if (pValue)
            EXPECT_EQ(*pValue, it->second);
    }
}
