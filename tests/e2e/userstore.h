// The user's mail store in the started program, opened as the mail window
// opens it (joe@example.com's folders, the root named "Joe User"), for a
// test to seed before it opens a window. The test gives it back with
// Mailboxes().ReleaseFolders().
#pragma once
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"

#include <initializer_list>
#include <utility>

inline CDMFolder* OpenUserStore()
{
    CDMFolder* pStore = Mailboxes().GetFolders();
    CString strDir;
    Mailboxes().GetUserMailDirectory("joe@example.com", strDir);
    pStore->SetMailboxDirectory(strDir);
    pStore->SetRootName("Joe User");
    pStore->Load(FALSE);
    return pStore;
}

// A message with the header fields given, in their order, and the body,
// filed in the store's Inbox.
inline CMsgHeader* AddInboxMessage(CDMFolder* pStore, std::initializer_list<std::pair<const char*, const char*>> fields,
                                   const char* pszBody)
{
    auto* p = new CMsgHeader;
    for (const auto& [pszName, pszValue] : fields)
        p->AddField(pszName, pszValue);
    p->m_nState = CMsgHeader::stateNormal;
    pStore->StoreBody(*p, pszBody);
    pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
    return p;
}
