#include "mail/msgview.h"

#include "mail/folderstore.h"
#include "mail/msgheader.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

IMailWindow& CMsgView::MailWindow()
{
    static IMailWindow s_none;
    return m_pWindow ? *m_pWindow : s_none;
}

CMsgHeader* CMsgView::MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource)
{
    if (!pMessage || !pSource)
        return nullptr;
    const int nIndex = pSource->IndexOfMessage(pMessage);
    if (nIndex < 0)
        return nullptr;
    // The header itself moves, so whoever shows it keeps a live message.
    if (pTarget) {
        pTarget->AddMessage(pSource->DetachMessageAt(nIndex));
    } else {
        m_pStore->FreeMessage(pSource, nIndex);
        pMessage = nullptr;
    }
    if (!m_bDeferSave) {
        m_pStore->Save();
        MailWindow().RefreshMessageList();
    }
    return pMessage;
}

CMsgHeader* CMsgView::CopyMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget)
{
    if (!pMessage || !pTarget)
        return nullptr;
    const LONG nOffset = pMessage->CopyBody(m_pStore->GetBodyPath(), pMessage->m_nBodyOffset, pMessage->m_nBodyLength);
    if (nOffset < 0)
        return nullptr;
    auto* pCopy = new CMsgHeader;
    pCopy->Clone(*pMessage);
    pCopy->m_nBodyOffset = nOffset;
    pTarget->AddMessage(pCopy);
    if (!m_bDeferSave) {
        m_pStore->Save();
        MailWindow().RefreshMessageList();
    }
    return pCopy;
}

void CMsgView::AddRoute(CDMFolderEntry* pFolder, CFolderRoute* pOld, const CString& strAddress)
{
    if (pFolder && pFolder->m_nFolderId != CDMFolder::idInbox)
        m_pStore->AddRoute(new CFolderRoute(pFolder->m_nFolderId, pFolder->m_strName, strAddress));
    if (pOld)
        m_pStore->RemoveRoute(pOld);
}

BOOL CMsgView::AskRouting(int nKind, BOOL bChanging, const CString& strAddress, const CString& strFolder)
{
    CString strText;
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
    if (!pMessage || !pTarget || !pSource)
        return nullptr;
    const BOOL bTargetHasRules = m_pStore->HasRouteToFolder(pTarget);
    CString strAddress;
    pMessage->GetAddress("sender", strAddress);
    if (strAddress.IsEmpty())
        pMessage->GetAddress("from", strAddress);
    // Rules hold addresses in lower case, as they are compared.
    strAddress.MakeLower();

    if ((!pTarget->m_bUserFolder && pTarget->m_nFolderId != CDMFolder::idDeleted) || strAddress.IsEmpty()) {
        // Mail routed back to the Inbox needs no rule.
        if (pTarget->m_nFolderId == CDMFolder::idInbox && !strAddress.IsEmpty()) {
            if (CFolderRoute* pRule = m_pStore->FindRoute(strAddress))
                m_pStore->RemoveRoute(pRule);
        }
        return pTarget == pSource ? pMessage : MoveMessage(pMessage, pTarget, pSource);
    }

    CFolderRoute* pRule = m_pStore->FindRoute(strAddress);
    if (pTarget == pSource) {
        if (AskRouting(1, pRule != nullptr, strAddress, pTarget->m_strName))
            AddRoute(pTarget, pRule, strAddress);
        m_pStore->Save();
        return pMessage;
    }
    BOOL bAsk = FALSE;
    int nKind = 1;
    if (m_bDragWithCtrl)
        bAsk = TRUE;
    else if (bTargetHasRules)
        bAsk = TRUE, nKind = 3;
    if (bAsk && AskRouting(nKind, pRule != nullptr, strAddress, pTarget->m_strName))
        AddRoute(pTarget, pRule, strAddress);
    return MoveMessage(pMessage, pTarget, pSource);
}
