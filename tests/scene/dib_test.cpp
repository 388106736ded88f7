#include "scene/dib.h"
#include <gtest/gtest.h>

TEST(DibTest, NewImageIsGrey16)
{
    CDIB dib;
    EXPECT_EQ(dib.GetWidth(), 16);
}
