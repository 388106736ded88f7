/*
 * Shows one received message or news article in a form and hands most commands on it to the window
 * that opened it. ShowMessage copies the header fields and the body into member strings, and
 * UpdateData moves these to and from the controls. The owner is kept as a window handle and looked
 * up again for each command, so it can be missing and its users test for that. Copies of the texts
 * as first shown let printing and saving tell an edited text from one merely cut for display.
 * Printing freezes its texts once, then OnPrepareDC and OnDraw run for each page and share the
 * paging state m_print.
 */
#include "mail/readview.h"

#include "browser/htmlview.h"
#include "core/contentfilter.h"
#include "core/prefsheet.h"
#include "core/ratedlgs.h"
#include "core/rights.h"
#include "core/velnaroapp.h"
#include "mail/attachdlg.h"
#include "mail/attachinfo.h"
#include "mail/composetext.h"
#include "mail/mailboxes.h"
#include "mail/msgbodylook.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgrefusal.h"
#include "mail/msgtext.h"
#include "mail/outgoing.h"

#include "platform/ui/cmdtarget.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/ctlcolor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/print.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "platform/base/lasterror.h"

#include <algorithm>
#include <iterator>

namespace {
// The news window opens this window for its articles and for the mail
// messages of its folder sources: either way its Compose is a new article
// and nothing is deleted from here.
bool IsNewsWindow(HWND hWnd)
{
    // A null hWnd must give false by itself: a news frame that has no window yet holds a null
    // handle too, and the two would compare equal.
    CFrameWnd* pNews = g_pApp ? g_pApp->GetNewsFrame() : nullptr;
    return hWnd && pNews && pNews->m_hWnd == hWnd;
}
}  // namespace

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
    ON_UPDATE_COMMAND_UI(ID_MSG_REPLY, OnUpdateOwnerRequest)
    ON_UPDATE_COMMAND_UI(ID_MSG_REPLY_ALL, OnUpdateOwnerRequest)
    ON_UPDATE_COMMAND_UI(ID_MSG_FORWARD, OnUpdateOwnerRequest)
    ON_UPDATE_COMMAND_UI(ID_MSG_PUBLIC_REPLY, OnUpdateOwnerRequest)
    ON_UPDATE_COMMAND_UI(ID_MSG_SAVE_TO_FOLDER, OnUpdateOwnerRequest)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_MSG_SAVE_AS, OnSaveAs)
    ON_COMMAND(ID_MSG_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_MSG_NEW, OnCompose)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_MAIL_RATE_SENDER, OnRateSender)
    ON_UPDATE_COMMAND_UI(ID_MAIL_RATE_SENDER, OnUpdateRateSender)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_EN_CHANGE(IDC_MSG_BODY, OnTextChanged)
    ON_EN_CHANGE(IDC_MSG_SUBJECT, OnTextChanged)
END_MESSAGE_MAP()

CMailReceivedView::CMailReceivedView() : CFormView(IDD_MAILREAD_FORM) {}
// Ends the registration with the folder store and gives back its use; otherwise the store would
// keep a pointer to a destroyed view.
CMailReceivedView::~CMailReceivedView() { WatchHeader(nullptr); }

// Holds one use of the folder store, and a registration with it, while a mail message is shown.
// News messages and null need no store, so a call with null only lets go of the old one.
void CMailReceivedView::WatchHeader(CMsgHeader* pHeader)
{
    // The new use first: letting go of the old one first could free the
    // store, and the message with it.
    CDMFolder* pStore = pHeader && m_nOpenerKind != messageKindNews ? Mailboxes().GetFolders() : nullptr;
    if (pStore)
        pStore->AddHolder(this);
    if (m_pWatchedStore) {
        // When the next message comes from the same store, RemoveHolder must not run, or the new
        // message would lose its registration. The use taken by GetFolders above and the one given
        // back below then cancel out, which leaves one.
        if (m_pWatchedStore != pStore)
            m_pWatchedStore->RemoveHolder(this);
        Mailboxes().ReleaseFolders();
    }
    m_pWatchedStore = pStore;
}

// Forgets the message once it is freed; a notice about some other message changes nothing. The
// texts already copied stay in the window and can still be printed, because TakePrintedTexts falls
// back on them when m_pHeader is null.
void CMailReceivedView::OnHeaderFreed(CMsgHeader* pHeader)
{
    if (pHeader == m_pHeader)
        m_pHeader = nullptr;
}

// Subject and body are bound twice, as control objects and as strings. After UpdateData(TRUE) the
// strings hold what the user typed, so code that compares them with the shown copies must call it
// first.
void CMailReceivedView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MSG_SUBJECT, m_editSubject);
    DDX_Control(pDX, IDC_MSG_BODY, m_editBody);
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
    // A scroll size of one pixel keeps the form from showing scroll bars; OnSize fits the controls
    // to the window instead.
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    // The font and brush are made once, even if the view is initialised again.
    if (!m_brush.IsValid())
        SetUpMessageBodyLook(GetDlgItem(IDC_MSG_BODY), m_font, m_brush);
    CRect rc;
    GetClientRect(&rc);
    // Lays the controls out for the present size at once, without waiting for the next size
    // message.
    OnSize(0, rc.Width(), rc.Height());
}

CBrush* CMailReceivedView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    return ColourMessageBody(pDC, pWnd, m_brush, reinterpret_cast<CBrush*>(Default()));
}

void CMailReceivedView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    // A minimised window reports a size of zero; the layout is left as it was rather than squeezed
    // to nothing.
    if (cx <= 0 || cy <= 0)
        return;
    const int b = DluToPixelsX(4);
    for (UINT nID : {IDC_MSG_FROM, IDC_MSG_READ_TO, IDC_MSG_SENT, IDC_MSG_READ_CC, IDC_MSG_SUBJECT}) {
        CWnd* pEdit = GetDlgItem(int(nID));
        if (!pEdit)
            continue;
        CRect rc;
        pEdit->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // Each field keeps its place and height and stretches to the right margin. With cx 500, a
        // margin of 8 and a left edge at 60 the width is 432; below a cx of 68 it stays 0 instead
        // of going negative.
        pEdit->MoveWindow(rc.left, rc.top, std::max(0, cx - b - rc.left), rc.Height());
    }
    if (CWnd* pBody = GetDlgItem(IDC_MSG_BODY)) {
        CRect rc;
        pBody->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The body takes the full width and whatever height is left below its top edge.
        pBody->MoveWindow(0, rc.top, cx, std::max(0, cy - int(rc.top)));
    }
}

// Writing the controls through UpdateData can raise this notification too, so ShowMessage and
// ResetFields clear the flag after they write.
void CMailReceivedView::OnTextChanged() { m_bChanged = 1; }

// Stores the handle and not the pointer, so a window object that has since been destroyed is never
// reached through this view.
void CMailReceivedView::SetOwner(CWnd* pOwner) { m_hOwner = pOwner ? pOwner->m_hWnd : nullptr; }

IMessageWindowOwner* CMailReceivedView::Owner() const { return MessageWindowOwner(m_hOwner); }

// Answers 0 when the message is refused, with the view still showing what it showed before, and 1
// otherwise. The refusal test therefore has to come before the first member is changed.
int CMailReceivedView::ShowMessage(CMsgHeader* pHeader)
{
    CWaitCursor wait;
    auto field = [pHeader](LPCTSTR name) { return pHeader ? pHeader->GetFieldForDisplay(name) : CString(); };
    // A sender or recipient the user's content filter blocks is not shown
    // (the filter tells the user).
    if (IsMessageRefused(pHeader))
        return 0;
    // Sender wins over From when the message has both. The chosen name is kept in m_strFromField
    // so that printing reads the same field again.
    const bool bSender = !field("Sender").IsEmpty();
    const CString strFrom = field(bSender ? "Sender" : "From");
    const CString strTo = field("To");
    // Set before WatchHeader, which may free the old store: a notice about the old message then no
    // longer matches m_pHeader and leaves the new pointer alone.
    m_pHeader = pHeader;
    WatchHeader(pHeader);
    m_bChanged = 0;
    m_strFrom = strFrom;
    m_strTo = strTo;
    m_strSent = field("Date");
    m_strSubject = field("Subject");
    m_strCc = field("cc");
    m_strFromField = bSender ? "Sender" : "From";
    // The order From, Sent, To, cc, Subject is shared with the arrays in TakePrintedTexts and the
    // labels in OnDraw; a change here must be made there as well.
    m_shownFields[0] = m_strFrom;
    m_shownFields[1] = m_strSent;
    m_shownFields[2] = m_strTo;
    m_shownFields[3] = m_strCc;
    m_shownFields[4] = m_strSubject;
    m_strBody.Empty();
    if (pHeader) {
        IMessageWindowOwner* pOwner = Owner();
        const CString strPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
        pHeader->GetBodyText(m_strBody, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    }
    const int nWhole = m_strBody.GetLength();
    const CString strWhole = m_strBody;
    CutPreparedText(m_strBody);
    // The whole text is kept only if the cut shortened it. A body of 100000 characters cut to
    // 60000 leaves all 100000 here, while a body that was not shortened leaves this empty, which
    // later means that nothing was cut.
    m_strUncutBody = m_strBody.GetLength() != nWhole ? strWhole : CString();
    m_strShownBody = m_strBody;
    // The frame's own title too, or its next title update puts its name back.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        const CString strTitle = m_strSubject.IsEmpty() ? CString("Velnaro Mail") : m_strSubject + " - Velnaro Mail";
        pFrame->SetTitle(strTitle);
        pFrame->SetWindowText(strTitle);
    }
    // Without a window the texts simply wait in the members.
    if (m_hWnd) {
        if (CWnd* pBody = GetDlgItem(IDC_MSG_BODY))
            pBody->SetFocus();
        UpdateData(FALSE);
        // Cleared again because the transfer just above may have set it.
        m_bChanged = 0;
    }
    return 1;
}

// Empties the texts and the copies used to detect edits, but leaves m_pHeader and the store
// registration as they are.
void CMailReceivedView::ResetFields()
{
    m_strBody.Empty();
    m_strCc.Empty();
    m_strFrom.Empty();
    m_strSent.Empty();
    m_strSubject.Empty();
    m_strTo.Empty();
    m_strUncutBody.Empty();
    m_strShownBody.Empty();
    for (CString& s : m_shownFields)
        s.Empty();
    if (m_hWnd)
        UpdateData(FALSE);
    m_bChanged = 0;
}

// Tells the owner which message its reader is giving up; once the message has been freed there is
// nothing to report.
void CMailReceivedView::OnClosing()
{
    if (!m_pHeader)
        return;
    if (IMessageWindowOwner* pOwner = Owner())
        pOwner->OnReaderClosing(m_pHeader);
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

// This and the next three commands only pass the message on. OnUpdateOwnerRequest disables them
// when there is no message or the owner does not carry out the request.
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
// Runs before the owner is asked to move the message or open another one, while this window still
// has its present place. A parent frame of another type is skipped.
void CMailReceivedView::SavePlacement()
{
    if (auto* pFrame = dynamic_cast<IMessageViewFrame*>(GetParentFrame()))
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
    // The owner answers 0 when no earlier message exists. With no owner at all the command ends
    // silently.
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
// Unlike OnPrevious, a failed search is not reported here; OnUpdatePreviousReply disables the
// command when the owner knows of no earlier reply.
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
    // Posted rather than sent, so the handler that asked for the close returns before the frame
    // and this view are destroyed.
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
void CMailReceivedView::OnUpdateDelete(CCmdUI* pCmdUI)
{
    // Two tests are needed: the opener kind catches articles, and the owner handle catches mail
    // messages that the news window opened from its folder sources.
    pCmdUI->Enable(m_nOpenerKind != messageKindNews && !IsNewsWindow(m_hOwner));
}

// The commands the owner carries out for the shown message: enabled only
// where it does (the news window files no mail and forwards none).
void CMailReceivedView::OnUpdateOwnerRequest(CCmdUI* pCmdUI)
{
    // Stays 0 for a command missing from the switch, which keeps that command disabled; a new
    // owner command needs its case here.
    UINT nRequest = 0;
    switch (pCmdUI->m_nID) {
    case ID_MSG_REPLY: nRequest = WM_MAIL_REPLY; break;
    case ID_MSG_REPLY_ALL: nRequest = WM_MAIL_REPLY_ALL; break;
    case ID_MSG_FORWARD: nRequest = WM_MAIL_FORWARD; break;
    case ID_MSG_PUBLIC_REPLY: nRequest = WM_MAIL_PUBLIC_REPLY; break;
    case ID_MSG_SAVE_TO_FOLDER: nRequest = WM_MAIL_MOVE_ONE; break;
    default: break;
    }
    IMessageWindowOwner* pOwner = Owner();
    pCmdUI->Enable(pOwner && m_pHeader && nRequest != 0 && pOwner->CarriesOut(nRequest));
}

// Finds the attachment whose full file name occurs in the selected text, ignoring case, or answers
// -1. Selecting "File: Report.PDF, 12 KB" finds report.pdf, while selecting only "Report" finds
// nothing. If several names occur, the first in part order is taken.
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
    // Whichever part is a file: a message may be one file and no text.
    if (m_pHeader->ScanAttachments(names, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath)) == 0)
        return -1;
    strText.MakeLower();
    for (int i = 0; i < m_pHeader->GetAttachmentCount(); ++i) {
        // Parts that are not files are skipped but still counted: with text as part 0 and a file
        // as part 1 the answer is 1, an index for GetPartAt and not a position among the files.
        if (m_pHeader->GetPartAt(i)->m_nKind != CAttachmentInfo::kindAttachment)
            continue;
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
    // Walks up the parents so that only an edit control inside this view counts, not one in
    // another pane or window that has the focus.
    for (CWnd* p = pEdit ? pEdit->GetParent() : nullptr; p && !bInside; p = p->GetParent())
        bInside = p == this;
    if (!bInside || !m_pHeader)
        return;
    int nStart = 0;
    int nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    // Without a selection both ends are equal, and there is no name to look for.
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
    // GetLastError is read directly after the failed save, before another call can change it.
    // ERROR_OWN_FILE brings up no message here.
    if (!SaveAttachment(*m_pHeader, dlg.GetPathName(), part,
                        strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath)) &&
        GetLastError() != ERROR_OWN_FILE) {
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
    // Called for its scan alone, so that the part list is up to date; its own result is dropped.
    // The count returned includes text parts, which CountFiles may leave out.
    CountFiles();
    return m_pHeader ? m_pHeader->GetAttachmentCount() : 0;
}

int CMailReceivedView::CountFiles()
{
    if (!m_pHeader)
        return 0;
    const CString strPath = BodyPath();
    CStringArray names;
    return m_pHeader->ScanAttachments(names, strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
}

void CMailReceivedView::OnSaveAttachments()
{
    // Covers a null m_pHeader as well, for which CountFiles answers 0, so the dialog gets a real
    // message.
    if (CountFiles() == 0)
        return;
    const CString strPath = BodyPath();
    CAttachmentsDlg dlg(CAttachmentsDlg::modeSaving, m_pHeader, this,
                        strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath));
    dlg.m_strTitle = "Save Attachments";
    dlg.DoModal();
}

void CMailReceivedView::OnUpdateSaveAttachments(CCmdUI* pCmdUI) { pCmdUI->Enable(CountFiles() > 0); }

// ---- printing ----------------------------------------------------------------

BOOL CMailReceivedView::OnPreparePrinting(CPrintInfo* pInfo)
{
    const BOOL bOk = DoPreparePrinting(pInfo);
    m_print = MessagePrintState();
    // A fresh state holds 0 here, and PrepareMessagePage stops the job unless it finds 1, so
    // without this line no page would be printed.
    m_print.bMorePages = 1;
    // After the print dialog: the message may have gone while it ran.
    if (bOk)
        TakePrintedTexts();
    return bOk;
}

// Copies the texts once per job, so all pages come from the same text even if the message is freed
// or the window is edited in the meantime.
void CMailReceivedView::TakePrintedTexts()
{
    if (m_hWnd)
        UpdateData(TRUE);
    // The window paints a long field or text cut; the page prints it whole,
    // unless the user changed what the window shows.
    const CString* const pNow[] = {&m_strFrom, &m_strSent, &m_strTo, &m_strCc, &m_strSubject};
    const LPCTSTR names[] = {m_strFromField, "Date", "To", "cc", "Subject"};
    for (size_t i = 0; i < std::size(pNow); ++i) {
        // A recipient list cut for display and left alone is fetched again whole from the message.
        // An edited or empty field, or one whose message is gone, prints as the window has it.
        const bool bWhole = m_pHeader && *pNow[i] == m_shownFields[i] && !m_shownFields[i].IsEmpty();
        m_printedFields[i] = bWhole ? m_pHeader->GetDecodedField(names[i]) : *pNow[i];
    }
    const bool bWholeBody = !m_strUncutBody.IsEmpty() && m_strBody == m_strShownBody;
    m_strPrintedBody = bWholeBody ? m_strUncutBody : m_strBody;
}

void CMailReceivedView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // The base class goes first, because PrepareMessagePage must have the last word on the mapping
    // mode and on whether printing continues.
    CFormView::OnPrepareDC(pDC, pInfo);
    if (pInfo && pDC->IsPrinting())
        PrepareMessagePage(pDC, pInfo, m_print);
}

void CMailReceivedView::OnDraw(CDC* pDC)
{
    // On the screen the child controls paint themselves, so only printing draws here.
    if (!pDC || !pDC->IsPrinting())
        return;
    const PrintedField fields[] = {{"From:", m_printedFields[0]},
                                   {"Sent:", m_printedFields[1]},
                                   {"To:", m_printedFields[2]},
                                   {"cc:", m_printedFields[3]},
                                   {"Subject:", m_printedFields[4]}};
    const CString strName = g_pApp ? g_pApp->GetUserPreferences()->m_mail.m_strFullName : CString();
    // Each call prints the next page and advances m_print, so pages must be drawn once and in
    // order. If a 5000 character body fits 3000 on page one, the offset becomes 3000 and
    // bMorePages stays 1; page two takes the other 2000 and sets it to 0, and the next OnPrepareDC
    // ends the job.
    DrawMessagePage(pDC, m_print, strName, fields, int(std::size(fields)), m_strPrintedBody, m_printedFields[4]);
}

// ---- file, edit and the other commands ----------------------------------------

void CMailReceivedView::OnSaveAs()
{
    if (!m_pHeader)
        return;
    // Brings the user's edits into m_strBody first; the comparison below would otherwise miss them
    // and save the uncut original.
    UpdateData(TRUE);
    // The text as shown under the lines the window shows: the message's
    // MIME fields would claim an encoding and parts the text no longer has.
    // A cut text that was not edited is saved whole.
    const bool bWhole = !m_strUncutBody.IsEmpty() && m_strBody == m_strShownBody;
    CMsgHeader copy;
    // The copy is complete before the dialog opens, so m_pHeader is not needed afterwards, even if
    // the message is freed while the dialog runs.
    BuildSaveAsCopy(*m_pHeader, bWhole ? m_strUncutBody : m_strBody, copy);
    CFileDialog dlg(FALSE, "dmm", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "Mail File (*.dmm)|*.dmm|Text Files (*.txt)|*.txt||", this);
    if (dlg.DoModal() != IDOK)
        return;
    if (!WriteMailFile(copy, dlg.GetPathName()) && GetLastError() != ERROR_OWN_FILE)
        AfxMessageBox("The message could not be saved to " + dlg.GetPathName() + ".", MB_OK | MB_ICONEXCLAMATION);
}

void CMailReceivedView::OnPreferences() { ShowPreferences(this, 8); }

void CMailReceivedView::OnCompose()
{
    // News composing is left to the owner, which receives this view and the message; for mail a
    // composer with an empty message is opened directly.
    if (m_nOpenerKind == messageKindNews || IsNewsWindow(m_hOwner)) {
        if (IMessageWindowOwner* pOwner = Owner())
            pOwner->OnNewsCompose(this, m_pHeader);
        return;
    }
    // The stored handle can outlive its window, so it is checked before it is turned into an
    // object.
    CWnd* pOwnerWnd = m_hOwner && ::IsWindow(m_hOwner) ? CWnd::FromHandle(m_hOwner) : nullptr;
    if (!pOwnerWnd)
        return;
    CMsgHeader empty;
    MessageWindowOpener().OpenComposer(pOwnerWnd, &empty, composeNew, messageKindMail);
}

// Answers the edit control that has the focus if it lies anywhere inside this view, else null,
// which makes undo, cut and paste do nothing.
CEdit* CMailReceivedView::FocusedEdit()
{
    auto* pEdit = dynamic_cast<CEdit*>(CWnd::GetFocus());
    for (CWnd* p = pEdit ? pEdit->GetParent() : nullptr; p; p = p->GetParent())
        if (p == this)
            return pEdit;
    return nullptr;
}

// Serves Redo as well: a standard Windows edit control keeps a single undo step, and undoing a
// second time restores what the first undo took back.
void CMailReceivedView::OnEditUndo()
{
    if (CEdit* p = FocusedEdit())
        p->Undo();
}
void CMailReceivedView::OnEditCut()
{
    if (CEdit* p = FocusedEdit())
        p->Cut();
}
void CMailReceivedView::OnEditPaste()
{
    if (CEdit* p = FocusedEdit())
        p->Paste();
}

void CMailReceivedView::OnEditCopy()
{
    // The news reading window's article pane, when it shows, copies its
    // selection as rich text.
    auto* pFrame = dynamic_cast<IMessageViewFrame*>(GetParentFrame());
    if (CHtmlView* pHtml = pFrame ? pFrame->GetArticlePane() : nullptr) {
        CRect rc;
        pHtml->GetClientRect(&rc);
        // The pane can exist while hidden or shrunk to nothing; Copy then falls through to the
        // focused edit control.
        if (pHtml->IsWindowVisible() && !rc.IsRectEmpty()) {
            pHtml->CopySelectionAsRtf();
            return;
        }
    }
    if (CEdit* p = FocusedEdit())
        p->Copy();
}

void CMailReceivedView::OnRateSender()
{
    CString strAddress;
    if (m_pHeader) {
        LPCTSTR pszSender = m_pHeader->GetField("Sender");
        LPCTSTR pszFrom = m_pHeader->GetField("From");
        // The same preference as in ShowMessage, so the address rated is that of the sender the
        // window shows.
        if (pszSender && *pszSender)
            m_pHeader->GetAddress("Sender", strAddress);
        else if (pszFrom && *pszFrom)
            m_pHeader->GetAddress("From", strAddress);
    }
    RateURL(this, "mailto:" + strAddress);
}

void CMailReceivedView::OnUpdateRateSender(CCmdUI* pCmdUI)
{
    // Both are required: the right to change the installation and a content filter that is
    // switched on.
    pCmdUI->Enable(CanChangeInstallation() && IsContentFilterOn());
}
