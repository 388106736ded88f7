// The user's mail store in the started program, opened as the mail window
// opens it (joe@example.com's folders, the root named "Joe User"), for a
// test to seed before it opens a window. The test gives it back with
// Mailboxes().ReleaseFolders().
#pragma once
#include "mail/folderstore.h"
#include "mail/mailboxes.h"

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
