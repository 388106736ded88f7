// Address book entries made in a line each, for the book's tests.
#pragma once
#include "mail/addrbook.h"

#include <vector>

inline CDMAddrEntry* Person(const char* nick, const char* mail = "", const char* first = "", const char* last = "")
{
    auto* p = new CDMAddrEntry;
    p->SetNickname(nick);
    p->SetEMail(mail);
    p->SetFirstName(first);
    p->SetLastName(last);
    return p;
}

inline CDMAddrGroup* Group(const char* name, std::vector<int> members)
{
    auto* g = new CDMAddrGroup;
    g->SetNickname(name);
    for (int m : members)
        g->m_members.Add(WORD(m));
    return g;
}

// A group's member positions.
inline std::vector<int> Members(const CDMAddrBook& book, int nGroup)
{
    std::vector<int> v;
    for (WORD w : static_cast<CDMAddrGroup*>(book.GetEntryAt(nGroup))->m_members)
        v.push_back(w);
    return v;
}
