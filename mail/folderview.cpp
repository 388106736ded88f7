/*
 * Links the folder pane with the mail document: deletions go to the document's mail store, and its
 * hints come back through OnUpdate, which refills the tree or brings the message list up to date.
 */
#include "mail/folderview.h"

#include "mail/folderstore.h"
#include "mail/maildoc.h"
#include "mail/msgview.h"

// With no window set, callers get one shared default object and need no null test.
IMailWindow& CFolderView::MailWindow()
{
    static IMailWindow s_none;
    return m_pWindow ? *m_pWindow : s_none;
}

BOOL CFolderView::SaveFolders() { return m_pStore->Save(); }

// Does nothing when the view has no mail document.
void CFolderView::DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    if (auto* pDoc = dynamic_cast<CMailDoc*>(GetDocument()))
        pDoc->GetMailStore().DeleteMessage(pFolder, pMessage);
}

void CFolderView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    const auto* pGone = dynamic_cast<const CMessagesGone*>(pHint);
    if (lHint == hintFoldersGone)
        RefillTree();
    else if (lHint == hintMessagesGone && pGone)
        FollowMessagesGone(*pGone);
    else
        CView::OnUpdate(pSender, lHint, pHint);
}

void CFolderView::FollowMessagesGone(const CMessagesGone& gone)
{
    CDMFolderEntry* pFolder = gone.m_pFolder;
    // Single rows are dropped only if the list shows the affected folder and that folder is
    // current.
    if (m_pList && m_pList->GetListFolder() == pFolder && pFolder == m_pCurrent) {
        // The rows of what went are taken out; the list is not filled and
        // sorted again. A compression also takes what was marked before.
        if (gone.m_done.bCompressed)
            m_pList->DropRowsOfMessagesGone();
        else
            m_pList->DropRowsOf(gone.m_done.messages);
        CountUnreadMessages(m_pCurrent, TRUE);
        PaintFolderRows();
    } else {
        MailWindow().RefreshMessageList();
    }
}
