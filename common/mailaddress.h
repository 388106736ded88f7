// Address lists as RFC 5322 (section 3.4) reads them: mailboxes with or
// without a display name, comments, quoted strings, angle addresses and
// groups. The one reader of the program: the content filter judges, the
// compose window resolves and compares, and the header writer encodes the
// same mailboxes.
//
// A list is split only outside quotes, comments and angle brackets: in
// "Smith, Ann" <ann@example.com> the comma is part of the name. A ";" outside
// a group separates items as a "," does, as users type it; inside a group it
// ends the group, which stays one item with its members.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CMailbox {
    // The display name: quotes and escapes taken off, or the comment of a
    // bare address ("ann@example.com (Ann)"); empty when there is none.
    std::string strName;
    // local-part "@" domain, as written, without comments and blanks.
    std::string strAddress;
};

struct CAddressItem {
    std::string_view text;  // as written, without the blanks around it
    bool bGroup = false;
    std::string strGroupName;  // a group's display name
    // The mailbox of the item, or a group's members; empty for an item that
    // names no address (only blanks, comments or words without "@"). Two
    // addresses without a comma between them are two mailboxes.
    std::vector<CMailbox> mailboxes;
};

std::vector<CAddressItem> ReadAddressList(std::string_view list);

// Every mailbox of the list, the members of groups included.
std::vector<CMailbox> ReadMailboxes(std::string_view list);

// A display name as written read into its words: quotes and escapes taken
// off, comments left out, one blank between words.
std::string ReadPhrase(std::string_view text);

// A display name as it may stand before an address or a group's ":": in
// quotes, with "\" before a quote or backslash, when it holds one of
// RFC 5322's specials ("Smith, Ann"); as it is otherwise.
std::string QuotedPhrase(std::string_view name);

// The form in which two addresses are one: without letter case.
std::string AddressKey(std::string_view address);
