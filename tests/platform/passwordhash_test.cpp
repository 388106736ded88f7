/*
 * Covers hashing and checking together: the salt travels inside the hash string, so a check needs
 * only the typed text and that string.
 */
#include "platform/system/passwordhash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, HashIsSaltedAndChecks)
{
    const std::string a = HashPassword("secret");
    const std::string b = HashPassword("secret");
    ASSERT_TRUE(IsPasswordHash(a));
    EXPECT_TRUE(a.starts_with("$y$") || a.starts_with("$6$"));
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_NE(a, b);  // fresh salt each time
    EXPECT_TRUE(CheckPasswordHash("secret", a));
    EXPECT_TRUE(CheckPasswordHash("secret", b));
    EXPECT_FALSE(CheckPasswordHash("Secret", a));
    EXPECT_FALSE(CheckPasswordHash("", a));
    EXPECT_FALSE(CheckPasswordHash("secret ", a));
}

TEST(PasswordHash, Sha512HashesAreChecked)
{
    // A value written where yescrypt was missing still checks.
    const char* hash =
        "$6$saltsalt$TVLlQcbpFVof5W3Yz4DTP6gRstiNuHwwTt6GLc1E5n0U0aDehy0S5knV8wiOQSpT0Y77vwPZN.Pq.H91p5hVO1";
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(CheckPasswordHash("secret", hash));
    EXPECT_FALSE(CheckPasswordHash("secreT", hash));
}

TEST(PasswordHash, NotAHash)
{
    // Each text is also offered as its own password, so a check that fell back to comparing plain
    // strings would accept "secret" here and fail the test.
    for (const char* text : {"", "secret", "|abc", "$1$abc$def", "$y$", "$y$abc$", "$6$ab c$def", "$2b$10$abc"}) {
        EXPECT_FALSE(IsPasswordHash(text)) << text;
        EXPECT_FALSE(CheckPasswordHash(text, text)) << text;
    }
}

TEST(PasswordHash, LongPhrasesAreCutTheSameWay)
{
    // Hashing and checking must shorten 600 letters alike, or the same phrase would be refused.
    // The 100-letter prefix failing shows that whatever is cut lies beyond the first 100.
    const std::string longer(600, 'a');
    const std::string h = HashPassword(longer);
    ASSERT_TRUE(IsPasswordHash(h));
    EXPECT_TRUE(CheckPasswordHash(longer, h));
    EXPECT_FALSE(CheckPasswordHash(std::string(100, 'a'), h));
}
