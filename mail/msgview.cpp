/*
 * Moves and copies messages for the list pane by handing the work to the document's mail store,
 * then saving the folder store and refreshing the list. While m_bDeferSave is set, that save and
 * refresh are left to the caller. A move with routing settles the sender's rule first and then
 * goes through the plain move, so one save covers both. The folder store pointer must be set
 * before any of these run.
 */
#include "mail/msgview.h"

#include "mail/folderstore.h"
#include "mail/maildoc.h"
#include "mail/msgheader.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

IMailWindow& CMsgView::MailWindow()
{
    // One shared do-nothing window stands in when none is set, so callers need no null check.
    static IMailWindow s_none;
    return m_pWindow ? *m_pWindow : s_none;
}

CMailStore* CMsgView::GetMailStore() const
{
    auto* pDoc = dynamic_cast<CMailDoc*>(GetDocument());
    return pDoc ? &pDoc->GetMailStore() : nullptr;
}

void CMsgView::SaveUnlessDeferred()
{
    if (!m_bDeferSave) {
        m_pStore->Save();
        MailWindow().RefreshMessageList();
    }
}

CMsgHeader* CMsgView::MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource)
{
    CMailStore* pMail = GetMailStore();
    if (!pMail || !pMail->MoveMessage(pMessage, pTarget, pSource))
        return nullptr;
    SaveUnlessDeferred();
    // Without a target the result is null even though the move succeeded and was saved.
    return pTarget ? pMessage : nullptr;
}

CMsgHeader* CMsgView::CopyMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget)
{
    CMailStore* pMail = GetMailStore();
    CMsgHeader* pCopy = pMail ? pMail->CopyMessage(pMessage, pTarget) : nullptr;
    if (pCopy)
        SaveUnlessDeferred();
    return pCopy;
}

BOOL CMsgView::AskRouting(int nKind, BOOL bChanging, const CString& strAddress, const CString& strFolder)
{
    CString strText;
    // A change of routing takes precedence over nKind in the wording.
    if (bChanging)
        strText.Format("Do you want to change the routing of the address <%s> to the <%s> folder?",
                       static_cast<LPCTSTR>(strAddress), static_cast<LPCTSTR>(strFolder));
    else if (nKind == 1)
        strText.Format("Do you want all messages with the address <%s> routed to the <%s> folder?",
                       static_cast<LPCTSTR>(strAddress), static_cast<LPCTSTR>(strFolder));
    else
        strText.Format("The <%s> folder already has addresses routed to it. Do you want to also route the address "
                       "<%s> to it?",
                       static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strAddress));
    MessageBeep(MB_ICONQUESTION);
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

CMsgHeader* CMsgView::MoveWithRouting(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource)
{
    CMailStore* pMail = GetMailStore();
    if (!pMessage || !pTarget || !pSource || !pMail)
        return nullptr;
    const BOOL bTargetHasRules = m_pStore->HasRouteToFolder(pTarget);
    CString strAddress;
    pMessage->GetAddress("sender", strAddress);
    if (strAddress.IsEmpty())
        pMessage->GetAddress("from", strAddress);
    // Rules hold addresses in lower case, as they are compared.
    strAddress.MakeLower();

    // Only user folders and the deleted folder go on to the question; other folders, or a message
    // without an address, get a plain move.
    if ((!pTarget->m_bUserFolder && pTarget->m_nFolderId != CDMFolder::idDeleted) || strAddress.IsEmpty()) {
        // Mail routed back to the Inbox needs no rule of its own; a rule
        // its domain shares with others stays.
        if (pTarget->m_nFolderId == CDMFolder::idInbox && !strAddress.IsEmpty()) {
            if (CFolderRoute* pRule = m_pStore->FindOwnRoute(strAddress))
                m_pStore->RemoveRoute(pRule);
        }
        return pTarget == pSource ? pMessage : MoveMessage(pMessage, pTarget, pSource);
    }

    // The question says whether the address's mail is routed now; the
    // answer makes or replaces the address's own rule only.
    const BOOL bRouted = m_pStore->FindRoute(strAddress) != nullptr;
    // The two lookups can differ: when only a shared domain rule covers the address, bRouted is
    // TRUE but pRule is null, so the question speaks of a change while AddRoute is given no rule
    // to replace.
    CFolderRoute* pRule = m_pStore->FindOwnRoute(strAddress);
    if (pTarget == pSource) {
        if (AskRouting(1, bRouted, strAddress, pTarget->m_strName))
            pMail->AddRoute(pTarget, pRule, strAddress);
        // Saved directly, whatever the answer and even under m_bDeferSave; no message moved, so
        // the list is not refreshed.
        m_pStore->Save();
        return pMessage;
    }
    // A drag without Ctrl into a folder without rules asks nothing. Ctrl is tested first, so a
    // folder with rules then gets kind 1, not 3.
    BOOL bAsk = FALSE;
    int nKind = 1;
    if (m_bDragWithCtrl)
        bAsk = TRUE;
    else if (bTargetHasRules)
        bAsk = TRUE, nKind = 3;
    // Answering No skips only the rule; the message still moves.
    if (bAsk && AskRouting(nKind, bRouted, strAddress, pTarget->m_strName))
        pMail->AddRoute(pTarget, pRule, strAddress);
    return MoveMessage(pMessage, pTarget, pSource);
}
