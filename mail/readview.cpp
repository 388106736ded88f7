#include "mail/readview.h"

#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"

#include "platform/ui/cmdtarget.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

IMPLEMENT_DYNCREATE(CMailReceivedView, CFormView)

BEGIN_MESSAGE_MAP(CMailReceivedView, CFormView)
    ON_COMMAND(ID_MSG_DELETE, OnDelete)
    ON_COMMAND(ID_MSG_REPLY, OnReply)
    ON_COMMAND(ID_MSG_REPLY_ALL, OnReplyAll)
    ON_COMMAND(ID_MSG_FORWARD, OnForward)
    ON_COMMAND(ID_MSG_PUBLIC_REPLY, OnPublicReply)
    ON_COMMAND(ID_MSG_SAVE_TO_FOLDER, OnSaveToFolder)
    ON_COMMAND(ID_MSG_PREVIOUS, OnPrevious)
    ON_COMMAND(ID_MSG_NEXT, OnNext)
    ON_COMMAND(ID_MSG_PREVIOUS_REPLY, OnPreviousReply)
    ON_COMMAND(ID_MSG_NEXT_REPLY, OnNextReply)
    ON_COMMAND(ID_MSG_CLOSE, OnClose)
    ON_UPDATE_COMMAND_UI(ID_MSG_PREVIOUS, OnUpdatePrevious)
    ON_UPDATE_COMMAND_UI(ID_MSG_NEXT, OnUpdateNext)
    ON_UPDATE_COMMAND_UI(ID_MSG_PREVIOUS_REPLY, OnUpdatePreviousReply)
    ON_UPDATE_COMMAND_UI(ID_MSG_NEXT_REPLY, OnUpdateNextReply)
    ON_UPDATE_COMMAND_UI(ID_MSG_DELETE, OnUpdateDelete)
END_MESSAGE_MAP()

CMailReceivedView::CMailReceivedView() : CFormView(IDD_MAILREAD_FORM) {}
CMailReceivedView::~CMailReceivedView() = default;

void CMailReceivedView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MSG_BODY, m_strBody);
    DDX_Text(pDX, IDC_MSG_READ_CC, m_strCc);
    DDX_Text(pDX, IDC_MSG_FROM, m_strFrom);
    DDX_Text(pDX, IDC_MSG_SENT, m_strSent);
    DDX_Text(pDX, IDC_MSG_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_MSG_READ_TO, m_strTo);
}

void CMailReceivedView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(1, 1));
}

void CMailReceivedView::SetOwner(CWnd* pOwner) { m_hOwner = pOwner ? pOwner->m_hWnd : nullptr; }

IMessageWindowOwner* CMailReceivedView::Owner() const { return MessageWindowOwner(m_hOwner); }

int CMailReceivedView::ShowMessage(CMsgHeader* pHeader)
{
    m_pHeader = pHeader;
    m_bChanged = 0;
    auto field = [pHeader](LPCTSTR name) {
        LPCTSTR p = pHeader ? pHeader->GetField(name) : nullptr;
        return p ? CString(p) : CString();
    };
    m_strFrom = field("From");
    m_strSent = field("Date");
    m_strTo = field("To");
    m_strCc = field("cc");
    m_strSubject = field("Subject");
    m_strBody.Empty();
    if (pHeader) {
        IMessageWindowOwner* pOwner = Owner();
        const CString strPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
        pHeader->GetBodyText(m_strBody, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    }
    if (m_hWnd)
        UpdateData(FALSE);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetWindowText((m_strSubject.IsEmpty() ? CString("Message") : m_strSubject) + " - Velnaro Mail");
    return 1;
}

void CMailReceivedView::ResetFields()
{
    m_strBody.Empty();
    m_strCc.Empty();
    m_strFrom.Empty();
    m_strSent.Empty();
    m_strSubject.Empty();
    m_strTo.Empty();
    m_bChanged = 0;
    if (m_hWnd)
        UpdateData(FALSE);
}

void CMailReceivedView::OnDelete()
{
    IMessageWindowOwner* pOwner = Owner();
    if (!pOwner || !m_pHeader)
        return;
    // 2: deleted and nothing left to show; 1 shows the next one here.
    if (pOwner->OnDeleteMessages(FALSE, m_pHeader) == 2)
        OnClose();
}

void CMailReceivedView::OnReply()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnComposeReply(m_pHeader);
}
void CMailReceivedView::OnReplyAll()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnComposeReplyAll(m_pHeader);
}
void CMailReceivedView::OnForward()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnComposeForward(m_pHeader);
}
void CMailReceivedView::OnPublicReply()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnComposePublicReply(m_pHeader);
}
void CMailReceivedView::OnSaveToFolder()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnMoveMessage(m_pHeader);
}
void CMailReceivedView::OnPrevious()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnOpenPrevious(m_pHeader);
}
void CMailReceivedView::OnNext()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnOpenNext(m_pHeader);
}
void CMailReceivedView::OnPreviousReply()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnOpenPreviousReply(m_pHeader);
}
void CMailReceivedView::OnNextReply()
{
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnOpenNextReply(m_pHeader);
}

void CMailReceivedView::OnClose()
{
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->PostMessage(WM_CLOSE);
}

void CMailReceivedView::OnUpdatePrevious(CCmdUI* pCmdUI)
{
    IMessageWindowOwner* pOwner = Owner();
    pCmdUI->Enable(pOwner && pOwner->HasPreviousMessage(m_pHeader) != 0);
}
void CMailReceivedView::OnUpdateNext(CCmdUI* pCmdUI)
{
    IMessageWindowOwner* pOwner = Owner();
    pCmdUI->Enable(pOwner && pOwner->HasNextMessage(m_pHeader) != 0);
}
void CMailReceivedView::OnUpdatePreviousReply(CCmdUI* pCmdUI)
{
    IMessageWindowOwner* pOwner = Owner();
    pCmdUI->Enable(pOwner && pOwner->HasPreviousReply(m_pHeader) != 0);
}
void CMailReceivedView::OnUpdateNextReply(CCmdUI* pCmdUI)
{
    IMessageWindowOwner* pOwner = Owner();
    pCmdUI->Enable(pOwner && pOwner->HasNextReply(m_pHeader) != 0);
}
void CMailReceivedView::OnUpdateDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nOpenerKind != messageKindNews); }
