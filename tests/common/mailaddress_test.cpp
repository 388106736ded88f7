#include "common/mailaddress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Mailboxes = std::vector<std::pair<std::string, std::string>>;  // name, address

struct Item {
    std::string text;
    bool bGroup;
    Mailboxes mailboxes;
};

std::vector<Item> Read(const char* pszList)
{
    std::vector<Item> out;
    for (const CAddressItem& item : ReadAddressList(pszList)) {
        Item mine{std::string(item.text), item.bGroup, {}};
        for (const CMailbox& mailbox : item.mailboxes)
            mine.mailboxes.push_back({mailbox.strName, mailbox.strAddress});
        out.push_back(mine);
    }
    return out;
}

bool operator==(const Item& a, const Item& b)
{
    return a.text == b.text && a.bGroup == b.bGroup && a.mailboxes == b.mailboxes;
}

void PrintTo(const Item& item, std::ostream* os)
{
    *os << "{" << item.text << (item.bGroup ? " (group)" : "") << ":";
    for (const auto& [name, address] : item.mailboxes)
        *os << " [" << name << "|" << address << "]";
    *os << "}";
}

}  // namespace

// Each list as RFC 5322 reads it (the mailboxes as Python's email package
// reads them, where it reads them without a defect): commas inside quotes,
// comments and angle brackets split nothing, a group stays one item with its
// ";", and an address hiding behind a name or a comment is the address.
TEST(MailAddress, ListsSplitOnlyBetweenAddresses)
{
    const struct {
        const char* list;
        std::vector<Item> items;
    } cases[] = {
        {"\"Smith, Ann\" <ann@example.com>, \"Smith, Bob\" <bob@example.com>, alice@example.org",
         {{"\"Smith, Ann\" <ann@example.com>", false, {{"Smith, Ann", "ann@example.com"}}},
          {"\"Smith, Bob\" <bob@example.com>", false, {{"Smith, Bob", "bob@example.com"}}},
          {"alice@example.org", false, {{"", "alice@example.org"}}}}},
        {"\"friend@ok.example\" <spam@bad.com>",
         {{"\"friend@ok.example\" <spam@bad.com>", false, {{"friend@ok.example", "spam@bad.com"}}}}},
        {"friend@ok.example <spam@bad.com>",
         {{"friend@ok.example <spam@bad.com>", false, {{"friend@ok.example", "spam@bad.com"}}}}},
        {"(friend@ok.example) spam@bad.com",
         {{"(friend@ok.example) spam@bad.com", false, {{"friend@ok.example", "spam@bad.com"}}}}},
        {"spam@bad.com, other@ok.example",
         {{"spam@bad.com", false, {{"", "spam@bad.com"}}}, {"other@ok.example", false, {{"", "other@ok.example"}}}}},
        {"undisclosed-recipients:;", {{"undisclosed-recipients:;", true, {}}}},
        {"Friends: a@x.example, \"B, b\" <b@y.example>;, c@z.example",
         {{"Friends: a@x.example, \"B, b\" <b@y.example>;", true, {{"", "a@x.example"}, {"B, b", "b@y.example"}}},
          {"c@z.example", false, {{"", "c@z.example"}}}}},
        {"Ann (the, boss) <ann@example.com>",
         {{"Ann (the, boss) <ann@example.com>", false, {{"Ann", "ann@example.com"}}}}},
        {"joe@example.com (Joe, Bloggs)",
         {{"joe@example.com (Joe, Bloggs)", false, {{"Joe, Bloggs", "joe@example.com"}}}}},
        {"<@relay.example:joe@example.com>", {{"<@relay.example:joe@example.com>", false, {{"", "joe@example.com"}}}}},
        {"\"john, doe\"@example.com", {{"\"john, doe\"@example.com", false, {{"", "\"john, doe\"@example.com"}}}}},
        {"joe @ example . com", {{"joe @ example . com", false, {{"", "joe@example.com"}}}}},
        // Two addresses that lost their comma are two mailboxes.
        {"friend@ok.example spam@bad.com",
         {{"friend@ok.example spam@bad.com", false, {{"", "friend@ok.example"}, {"", "spam@bad.com"}}}}},
        // What users type: ";" between items, a name with the address after
        // it, doubled separators.
        {"ann; Joe Bloggs joe@example.com,, ",
         {{"ann", false, {{"", "ann"}}}, {"Joe Bloggs joe@example.com", false, {{"Joe Bloggs", "joe@example.com"}}}}},
        // An unclosed quote runs to the end, never past it.
        {"\"Ann <ann@example.com>, bob@example.com",
         {{"\"Ann <ann@example.com>, bob@example.com", false, {{"", "\"Ann <ann@example.com>, bob@example.com"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(Read(c.list), c.items);
    }
}

TEST(MailAddress, MailboxesOfGroupsAndKeys)
{
    std::vector<std::string> addresses;
    for (const CMailbox& mailbox : ReadMailboxes("Team: a@x.example, b@y.example;, Spam <SPAM@Bad.com>"))
        addresses.push_back(mailbox.strAddress);
    EXPECT_EQ(addresses, (std::vector<std::string>{"a@x.example", "b@y.example", "SPAM@Bad.com"}));
    EXPECT_EQ(AddressKey("SPAM@Bad.com"), AddressKey("spam@bad.COM"));
    EXPECT_EQ(QuotedPhrase("Ann Smith"), "Ann Smith");
    EXPECT_EQ(QuotedPhrase("Smith, Ann"), "\"Smith, Ann\"");
    EXPECT_EQ(QuotedPhrase("Joe \"Q\" Public"), "\"Joe \\\"Q\\\" Public\"");
    // What it writes reads back as the name it was.
    const std::vector<CMailbox> back = ReadMailboxes(QuotedPhrase("Joe \"Q\", Public\\") + " <joe@example.com>");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].strName, "Joe \"Q\", Public\\");
}
