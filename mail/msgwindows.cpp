#include "mail/msgwindows.h"

#include "mail/composetext.h"
#include "mail/composeview.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgrefusal.h"
#include "mail/readview.h"

#include "browser/htmldocument.h"
#include "core/alerts.h"
#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "platform/base/registered.h"
#include "platform/ui/app.h"
#include "platform/ui/doc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/view.h"
#include "platform/ui/wnd.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"

#include <map>
#include <memory>
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

namespace {

struct Slot {
    CVelnaroApp::ToolSlot slot;
    UINT nTemplate;
};
Slot SlotOf(BOOL bCompose, int nKind)
{
    if (nKind == messageKindNews)
        return bCompose ? Slot{CVelnaroApp::toolNewsCompose, IDR_MAILCOMPOSE2}
                        : Slot{CVelnaroApp::toolNewsRead, IDR_MAILREAD2};
    return bCompose ? Slot{CVelnaroApp::toolMailCompose, IDR_MAILCOMPOSE}
                    : Slot{CVelnaroApp::toolMailRead, IDR_MAILREAD};
}

// The application's template; before start-up has built them (tests), one
// of this layer's own over the same classes.
CDocTemplate* TemplateFor(UINT nID)
{
    if (CDocTemplate* pTemplate = g_pApp ? g_pApp->GetToolTemplate(nID) : nullptr)
        return pTemplate;
    static std::map<UINT, std::unique_ptr<CSingleDocTemplate>> s_templates;
    std::unique_ptr<CSingleDocTemplate>& pOwn = s_templates[nID];
    CRuntimeClass *pDoc = nullptr, *pFrame = nullptr, *pView = nullptr;
    if (!pOwn && GetToolTemplateClasses(nID, &pDoc, &pFrame, &pView))
        pOwn = std::make_unique<CSingleDocTemplate>(nID, pDoc, pFrame, pView);
    return pOwn.get();
}

CView* FirstView(CDocument* pDoc)
{
    POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    return pos ? pDoc->GetNextView(pos) : nullptr;
}

// A new window of the slot: document, frame and view, the view told its
// kind; null (and nothing kept) when it cannot be made.
CMailBodyFrame* CreateMessageFrame(BOOL bCompose, int nKind)
{
    if (!g_pApp)
        return nullptr;
    const Slot s = SlotOf(bCompose, nKind);
    CDocTemplate* pTemplate = TemplateFor(s.nTemplate);
    if (!pTemplate || !pTemplate->m_pDocClass)
        return nullptr;
    CObject* pObject = pTemplate->m_pDocClass->CreateObject();
    auto* pDoc = dynamic_cast<CDocument*>(pObject);
    if (!pDoc) {
        delete pObject;
        return nullptr;
    }
    auto* pFrame = dynamic_cast<CMailBodyFrame*>(pTemplate->CreateNewFrame(pDoc, nullptr));
    if (!pFrame) {
        delete pDoc;
        return nullptr;
    }
    g_pApp->SetToolWindow(s.slot, pDoc, pFrame);
    if (CView* pView = pFrame->GetMessageView() ? pFrame->GetMessageView() : FirstView(pDoc)) {
        pFrame->SetActiveView(pView, FALSE);
        if (auto* pCompose = dynamic_cast<CMailComposeView*>(pView))
            pCompose->m_nWindowKind = nKind;
        else if (auto* pRead = dynamic_cast<CMailReceivedView*>(pView))
            pRead->m_nWindowKind = nKind;
    }
    pTemplate->InitialUpdateFrame(pFrame, pDoc, FALSE);
    // The frame stays hidden, but the document's views get their initial
    // update now: the body takes the font and colours of the preferences.
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;)
        if (CView* pView = pDoc->GetNextView(pos))
            pView->SendMessage(WM_INITIALUPDATE);
    return pFrame;
}

CMailBodyFrame* GetReaderFrame(int nKind)
{
    if (CMailBodyFrame* pFrame = FindMessageFrame(FALSE, nKind))
        return pFrame;
    if (nKind == messageKindNews)
        RenewNewsArticleDocument();
    return CreateMessageFrame(FALSE, nKind);
}

// The open compose window emptied after the question (bAlwaysAsk: even when
// nothing was typed); null when the user keeps it.
CMailBodyFrame* GetComposerFrame(int nKind, BOOL bAlwaysAsk)
{
    CMailBodyFrame* pFrame = FindMessageFrame(TRUE, nKind);
    if (!pFrame)
        return CreateMessageFrame(TRUE, nKind);
    auto* pView = dynamic_cast<CMailComposeView*>(pFrame->GetMessageView());
    if (bAlwaysAsk || (pView && pView->m_bChanged)) {
        const UINT nType = MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | (bAlwaysAsk ? 0 : UINT(MB_TASKMODAL));
        // The compose window's own question: a close of it asked meanwhile
        // waits for the answer, so the window emptied is the one asked about.
        if (AskInWindow(pFrame, IDS_MSG_DISCARD_COMPOSED, nType) != IDYES)
            return nullptr;
    }
    ResetMessageWindow(pFrame);
    return pFrame;
}
}  // namespace

CMailBodyFrame* FindMessageFrame(BOOL bCompose, int nKind)
{
    return g_pApp ? dynamic_cast<CMailBodyFrame*>(g_pApp->GetToolFrame(SlotOf(bCompose, nKind).slot)) : nullptr;
}

CMailBodyFrame* GetMailReaderFrame() { return GetReaderFrame(messageKindMail); }
CMailBodyFrame* GetNewsReaderFrame() { return GetReaderFrame(messageKindNews); }
CMailBodyFrame* GetMailComposerFrame() { return GetComposerFrame(messageKindMail, FALSE); }
CMailBodyFrame* GetNewsComposeFrame() { return GetComposerFrame(messageKindNews, TRUE); }

void ResetMessageWindow(CFrameWnd* pFrame)
{
    if (auto* p = dynamic_cast<CMailBodyFrame*>(pFrame))
        p->ResetMessageView();
}

int OpenMessageComposer(CWnd* pOwner, CMsgHeader* pHeader, int nMode, int nKind)
{
    if (!pOwner)
        return 0;
    // Every compose window but a new one shows or quotes its message (a
    // draft, a sent or queued message, a mail file opened "as is", a reply or
    // forward): what the reader would refuse to show is not shown here
    // either, and the open compose window is kept. A new message has no
    // fields to refuse.
    if (IsMessageRefused(pHeader))
        return 0;
    const int nWindowKind = nKind == messageKindNews ? messageKindNews : messageKindMail;
    CMailBodyFrame* pFrame = nWindowKind == messageKindNews ? GetNewsComposeFrame() : GetMailComposerFrame();
    if (!pFrame) {
        // The user kept the text: that window comes to the front instead.
        if (CMailBodyFrame* pOpen = FindMessageFrame(TRUE, nWindowKind)) {
            pOpen->ActivateFrame(-1);
            return 1;
        }
        return 0;
    }
    pFrame->m_bSplit = FALSE;
    auto* pView = dynamic_cast<CMailComposeView*>(pFrame->GetMessageView());
    if (!pView)
        return 0;
    pView->SetOwner(pOwner);
    pView->m_nOpenerKind = nWindowKind;
    pView->PrepareFromMessage(pHeader, nMode);
    int nSignature = 0;
    if (nMode != composeAsIs)
        nSignature = AppendSignature(pHeader, pView->m_strBody);
    pView->UpdateData(FALSE);
    pView->m_bChanged = 0;
    if (IsQuotingOn(pHeader)) {
        int nCaret = pView->m_strBody.GetLength();
        if (nSignature > 0)
            nCaret -= nSignature;
        if (CWnd* pBody = pView->GetDlgItem(IDC_MSG_BODY)) {
            if (auto* pEdit = dynamic_cast<CEdit*>(pBody))
                pEdit->SetSel(nCaret, nCaret);
        }
    }
    pFrame->ActivateFrame(-1);
    return 1;
}

int OpenMessageReader(CWnd* pOwner, CMsgHeader* pHeader, int nKind)
{
    if (!pOwner)
        return 0;
    const int nWindowKind = nKind == messageKindNews ? messageKindNews : messageKindMail;
    CMailBodyFrame* pFrame = GetReaderFrame(nWindowKind);
    if (!pFrame)
        return 0;
    auto* pView = dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView());
    if (!pView)
        return 0;
    pView->SetOwner(pOwner);
    pView->m_nOpenerKind = nWindowKind;
    if (!pView->ShowMessage(pHeader)) {
        // Blocked by the content filter: a window opened for it goes again.
        if (!pFrame->IsWindowVisible())
            pFrame->DestroyWindow();
        return 0;
    }
    pFrame->ActivateFrame(-1);
    return 1;
}

int CloseMailMessageWindows()
{
    // A window that stays (its own question or dialog is up) keeps the mail
    // window; a question of its own that is up is not asked again, and a
    // dialog of its own is left to its user.
    auto closes = [](CMailBodyFrame* pFrame) { return CloseWindowAtOnce(pFrame->m_hWnd) != FALSE; };
    if (CMailBodyFrame* pRead = FindMessageFrame(FALSE, messageKindMail); pRead && !closes(pRead))
        return 0;
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    if (!pCompose)
        return 1;
    if (!CanCloseAtOnce(pCompose->m_hWnd))
        return 0;
    auto* pView = dynamic_cast<CMailComposeView*>(pCompose->GetMessageView());
    const int nResult = pView && pView->m_bChanged ? pView->QuerySaveMessage() : 1;
    if (nResult == 1) {
        const int nChanged = pView ? pView->m_bChanged : 0;
        if (pView)
            pView->m_bChanged = 0;
        if (!closes(pCompose)) {
            if (pView)
                pView->m_bChanged = nChanged;  // kept: its text is still unsaved
            return 0;
        }
    }
    return nResult;
}

namespace {
class CMessageWindowOpener : public IMessageWindowOpener {
public:
    int OpenComposer(CWnd* pOwner, CMsgHeader* pHeader, int nMode, int nKind) override
    {
        return OpenMessageComposer(pOwner, pHeader, nMode, nKind);
    }
};
}  // namespace

void RegisterMessageWindows()
{
    static CMessageWindowOpener s_opener;
    RegisterMessageWindowOpener(&s_opener);
    for (UINT nID : {IDR_MAILCOMPOSE, IDR_MAILCOMPOSE2})
        RegisterToolTemplateClasses(nID, RUNTIME_CLASS(CMailMsgDoc), RUNTIME_CLASS(CMailBodyFrame),
                                    RUNTIME_CLASS(CMailComposeView));
    for (UINT nID : {IDR_MAILREAD, IDR_MAILREAD2})
        RegisterToolTemplateClasses(nID, RUNTIME_CLASS(CMailMsgDoc), RUNTIME_CLASS(CMailBodyFrame),
                                    RUNTIME_CLASS(CMailReceivedView));
}
