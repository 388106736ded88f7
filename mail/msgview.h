// The message list pane of the mail window. Its rows come with the window;
// this holds what the list does to the store: moving and copying messages,
// and the routing rule it offers when a message is moved into a folder.
#pragma once
#include "mail/mailwindow.h"
#include "platform/ui/view.h"

class CDMFolder;
class CFolderRoute;

class CMsgView : public CView {
public:
    CMsgView() = default;

    void SetStore(CDMFolder* pStore) { m_pStore = pStore; }
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }

    // Moves the message from its folder into the target (with no target it
    // leaves the store) and saves; the message in the target, or null.
    CMsgHeader* MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource);
    // A copy with a copy of the body goes into the target; the store is saved.
    CMsgHeader* CopyMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget);
    // A rule from the address to the folder (none for the Inbox), made
    // before the old rule goes, so the address is never without one.
    void AddRoute(CDMFolderEntry* pFolder, CFolderRoute* pOld, const CString& strAddress);
    // Moves the message and offers to route its sender to the target (see
    // the drag flag); the message in the target, or the message itself when
    // it was dropped on its own folder.
    CMsgHeader* MoveWithRouting(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource);
    // The routing question: kind 1 routes the address there, kind 3 adds it
    // to a folder that has rules; bChanging when the address has a rule.
    BOOL AskRouting(int nKind, BOOL bChanging, const CString& strAddress, const CString& strFolder);

    void OnDraw(CDC*) override {}

    // 1 while a message dragged with Ctrl held is on its way; 0 otherwise.
    BOOL m_bDragWithCtrl = FALSE;

private:
    IMailWindow& MailWindow();

    CDMFolder* m_pStore = nullptr;
    IMailWindow* m_pWindow = nullptr;
};
