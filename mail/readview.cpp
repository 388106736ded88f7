#include "mail/readview.h"

#include "core/contentfilter.h"
#include "mail/attachdlg.h"
#include "mail/attachinfo.h"
#include "mail/composetext.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgtext.h"
#include "mail/msgwindows.h"

#include "platform/ui/cmdtarget.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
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
    ON_COMMAND(ID_MSG_SAVE_SELECTED_PART, OnSaveSelectedPart)
    ON_COMMAND(ID_MSG_SAVE_ATTACHMENTS, OnSaveAttachments)
    ON_UPDATE_COMMAND_UI(ID_MSG_SAVE_ATTACHMENTS, OnUpdateSaveAttachments)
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
    CWaitCursor wait;
    auto field = [pHeader](LPCTSTR name) {
        LPCTSTR p = pHeader ? pHeader->GetField(name) : nullptr;
        return p ? CString(p) : CString();
    };
    // A sender or recipient the user's content filter blocks is not shown
    // (the filter tells the user).
    auto blocked = [pHeader](LPCTSTR name) {
        if (!pHeader || !IsContentFilterOn())
            return false;
        CString strAddress;
        pHeader->GetAddress(name, strAddress);
        return !strAddress.IsEmpty() && IsMailAddressCensored(strAddress) == 1;
    };
    const bool bSender = !field("Sender").IsEmpty();
    const CString strFrom = field(bSender ? "Sender" : "From");
    if (!strFrom.IsEmpty() && blocked(bSender ? "Sender" : "From"))
        return 0;
    const CString strTo = field("To");
    if (!strTo.IsEmpty() && blocked("To"))
        return 0;
    m_pHeader = pHeader;
    m_bChanged = 0;
    m_strFrom = strFrom;
    m_strTo = strTo;
    m_strSent = field("Date");
    m_strSubject = field("Subject");
    m_strCc = field("cc");
    m_strBody.Empty();
    if (pHeader) {
        IMessageWindowOwner* pOwner = Owner();
        const CString strPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
        pHeader->GetBodyText(m_strBody, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    }
    CutPreparedText(m_strBody);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetWindowText(m_strSubject.IsEmpty() ? CString("Velnaro Mail") : m_strSubject + " - Velnaro Mail");
    if (m_hWnd) {
        if (CWnd* pBody = GetDlgItem(IDC_MSG_BODY))
            pBody->SetFocus();
        UpdateData(FALSE);
    }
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
void CMailReceivedView::SavePlacement()
{
    if (auto* pFrame = dynamic_cast<CMailBodyFrame*>(GetParentFrame()))
        pFrame->SavePlacement();
}
void CMailReceivedView::OnSaveToFolder()
{
    SavePlacement();
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnMoveMessage(m_pHeader);
}
void CMailReceivedView::OnPrevious()
{
    SavePlacement();
    IMessageWindowOwner* pOwner = Owner();
    if (pOwner && pOwner->OnOpenPrevious(m_pHeader) == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("You are at the first message!", MB_TASKMODAL | MB_ICONWARNING);
    }
}
void CMailReceivedView::OnNext()
{
    SavePlacement();
    IMessageWindowOwner* pOwner = Owner();
    if (pOwner && pOwner->OnOpenNext(m_pHeader) == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("You are at the last message!", MB_TASKMODAL | MB_ICONWARNING);
    }
}
void CMailReceivedView::OnPreviousReply()
{
    SavePlacement();
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnOpenPreviousReply(m_pHeader);
}
void CMailReceivedView::OnNextReply()
{
    SavePlacement();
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

int CMailReceivedView::FindPartNamedIn(const CString& strSelection)
{
    CString strText = strSelection;
    strText.TrimLeft();
    strText.TrimRight();
    if (strText.IsEmpty() || !m_pHeader)
        return -1;
    IMessageWindowOwner* pOwner = Owner();
    const CString strPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
    CStringArray names;
    m_pHeader->ScanAttachments(names, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    if (m_pHeader->GetAttachmentCount() < 2)
        return -1;
    strText.MakeLower();
    for (int i = 1; i < m_pHeader->GetAttachmentCount(); ++i) {
        CString strName = m_pHeader->GetPartAt(i)->m_strFileName;
        strName.MakeLower();
        if (!strName.IsEmpty() && strText.Find(strName) >= 0)
            return i;
    }
    return -1;
}

void CMailReceivedView::OnSaveSelectedPart()
{
    auto* pEdit = dynamic_cast<CEdit*>(CWnd::GetFocus());
    bool bInside = false;
    for (CWnd* p = pEdit ? pEdit->GetParent() : nullptr; p && !bInside; p = p->GetParent())
        bInside = p == this;
    if (!bInside || !m_pHeader)
        return;
    int nStart = 0;
    int nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    if (nEnd <= nStart)
        return;
    CString strText;
    pEdit->GetWindowText(strText);
    const int nPart = FindPartNamedIn(strText.Mid(nStart, nEnd - nStart));
    if (nPart < 0)
        return;
    const CAttachmentInfo& part = *m_pHeader->GetPartAt(nPart);
    const CString strProposed = SuggestAttachmentFileName(part.m_strFileName);
    CFileDialog dlg(FALSE, nullptr, strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    dlg.m_ofn.lpstrTitle = "Save Attachment As File";
    if (dlg.DoModal() != IDOK)
        return;
    IMessageWindowOwner* pOwner = Owner();
    const CString strPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
    if (!SaveAttachment(*m_pHeader, dlg.GetPathName(), part, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath))) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("The file was empty or there was a problem with saving the file. Possible problems include a "
                      "full hard drive, the file was in use, or an invalid file name",
                      MB_ICONWARNING);
    }
}

CString CMailReceivedView::BodyPath() const
{
    IMessageWindowOwner* pOwner = Owner();
    return pOwner ? pOwner->GetMessageBodyPath() : CString();
}

int CMailReceivedView::CountParts()
{
    if (!m_pHeader)
        return 0;
    const CString strPath = BodyPath();
    CStringArray names;
    m_pHeader->ScanAttachments(names, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    return m_pHeader->GetAttachmentCount();
}

void CMailReceivedView::OnSaveAttachments()
{
    if (CountParts() < 2)
        return;
    const CString strPath = BodyPath();
    CAttachmentsDlg dlg(CAttachmentsDlg::modeSaving, m_pHeader, this,
                        strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    dlg.m_strTitle = "Save Attachments";
    dlg.DoModal();
}

void CMailReceivedView::OnUpdateSaveAttachments(CCmdUI* pCmdUI) { pCmdUI->Enable(CountParts() >= 2); }
