/*
 * Runs the window in which a mail message or a news article is written, from filling its fields to
 * sending, drafting, saving and printing. PrepareFromMessage clones the source and fills the text
 * members; UpdateData moves text between those members and the edit controls, so handlers call it
 * with TRUE before they use the text. Sending builds a separate header and hands it to the owner
 * window or to the news poster, whose answer arrives in OnPostEnded. m_bChanged decides whether
 * closing asks to save, and m_bPosting holds off a second posting.
 */
#include "mail/composeview.h"

#include "mail/addrbook.h"
#include "mail/attachdlg.h"
#include "mail/composetext.h"
#include "mail/encode.h"
#include "mail/mailboxes.h"
#include "mail/msgbody.h"
#include "mail/msgbodylook.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgrefusal.h"
#include "mail/outgoing.h"

#include "common/mailaddress.h"
#include "core/alerts.h"
#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/prefsheet.h"
#include "core/velnaroapp.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/ctlcolor.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/print.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndtable.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/helpcontexts.h"
#include "resources/strings.h"
#include "resources/templates.h"
#include "platform/base/lasterror.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_DYNCREATE(CMailComposeView, CFormView)

namespace {
constexpr char kSaveChanges[] = "Do you want to save changes to the current message?";
constexpr char kNoNewsPoster[] = "The article cannot be posted: the news window is not available.";
constexpr char kArticleKept[] =
    "Your article was not posted. It is still in its compose window, where you can change its subject and text and "
    "send it again. The newsgroup and the news server cannot be changed here: to post it elsewhere, copy its text "
    "into a new article (Compose in the news window) and choose them there.";

// The edit's rectangle in the view's coordinates.
CRect ChildRect(CWnd* pView, CWnd* pChild)
{
    // GetWindowRect answers in screen coordinates while MoveWindow takes the parent's, so the
    // layout code needs this conversion.
    CRect rc;
    pChild->GetWindowRect(&rc);
    pView->ScreenToClient(&rc);
    return rc;
}

// Text set by the view itself is no edit of the user's.
struct CFilling {
    explicit CFilling(BOOL& b) : m_b(b) { m_b = TRUE; }
    ~CFilling() { m_b = FALSE; }
    BOOL& m_b;
};
// One flag serves every compose window and is up only during DoDataExchange. The guard's
// destructor sets it to FALSE instead of the former value, so a nested guard would end the outer
// one early.
BOOL g_bFilling = FALSE;
}  // namespace

BEGIN_MESSAGE_MAP(CMailComposeView, CFormView)
    ON_MESSAGE(WM_ARTICLE_POST_ENDED, OnPostEnded)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_CTLCOLOR()
    ON_EN_CHANGE(IDC_MSG_BODY, OnTextChanged)
    ON_EN_CHANGE(IDC_MSG_CC, OnTextChanged)
    ON_EN_CHANGE(IDC_MSG_SUBJECT, OnTextChanged)
    ON_EN_CHANGE(IDC_MSG_TO, OnTextChanged)
    ON_BN_CLICKED(IDC_MSG_TO_BUTTON, OnChooseTo)
    ON_BN_CLICKED(IDC_MSG_CC_BUTTON, OnChooseCc)
    ON_COMMAND(ID_MSG_SEND, OnSend)
    ON_COMMAND(ID_MSG_SEND_MAIL, OnSend)
    ON_COMMAND(ID_MSG_SEND_TO_DRAFT, OnSendToDraft)
    ON_COMMAND(ID_MSG_ADDRESS_BOOK, OnAddressBook)
    ON_COMMAND(ID_MSG_ADD_ATTACHMENTS, OnAddAttachments)
    ON_UPDATE_COMMAND_UI(ID_MSG_ADD_ATTACHMENTS, OnUpdateAddAttachments)
    ON_COMMAND(ID_MSG_CLOSE, OnCloseMessage)
    ON_COMMAND(ID_MSG_FEATURES, OnMailFeatures)
    ON_COMMAND(ID_MSG_OPEN, OnOpenFile)
    ON_COMMAND(ID_MSG_SAVE_AS, OnSaveAs)
    ON_COMMAND(ID_MSG_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_MSG_NEW, OnComposeOrDelete)
    ON_COMMAND(ID_MSG_DELETE, OnComposeOrDelete)
    ON_COMMAND(ID_MSG_SPELL_CHECK, OnSpellCheck)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_MSG_SELECT_PART, OnSelectAll)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

CMailComposeView::CMailComposeView() : CFormView(IDD_MAILCOMPOSE_FORM), m_pHeader(std::make_unique<CMsgHeader>())
{
    for (CBitmapPushButton* p : {&m_btnTo, &m_btnCc})
        p->LoadBitmaps(IDB_MSG_ADDRESS_BUTTON, IDB_MSG_ADDRESS_BUTTON_MASK);
}

// Covers a view that is deleted without OnDestroy having run. After OnDestroy the store pointer is
// already null, so nothing is released twice.
CMailComposeView::~CMailComposeView() { WatchSource(nullptr); }

void CMailComposeView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MSG_CC, m_editCc);
    DDX_Control(pDX, IDC_MSG_TO, m_editTo);
    DDX_Control(pDX, IDC_MSG_SUBJECT, m_editSubject);
    DDX_Control(pDX, IDC_MSG_BODY, m_editBody);
    DDX_Control(pDX, IDC_MSG_TO_BUTTON, m_btnTo);
    DDX_Control(pDX, IDC_MSG_CC_BUTTON, m_btnCc);
    // Setting an edit's text sends its change notice at once, inside DDX_Text. The flag therefore
    // has to be up before the first transfer, or filling the window would count as typing.
    CFilling filling(g_bFilling);
    DDX_Text(pDX, IDC_MSG_BODY, m_strBody);
    DDX_Text(pDX, IDC_MSG_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_MSG_TO, m_strTo);
    DDX_Text(pDX, IDC_MSG_CC, m_strCc);
}

void CMailComposeView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    if (m_bInitialised)
        return;
    m_bInitialised = TRUE;
    // The view lays out its controls itself, so a scroll size of one pixel keeps scroll bars away.
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    SetUpMessageBodyLook(&m_editBody, m_font, m_brush);
    CRect rc;
    GetClientRect(&rc);
    // The window already has its size, so the layout is run by hand once.
    OnSize(0, rc.Width(), rc.Height());
}

CBrush* CMailComposeView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    return ColourMessageBody(pDC, pWnd, m_brush, reinterpret_cast<CBrush*>(Default()));
}

void CMailComposeView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    CWnd* pSubject = GetDlgItem(IDC_MSG_SUBJECT);
    CWnd* pBody = GetDlgItem(IDC_MSG_BODY);
    // A size message can come before the controls exist, and with zero sizes when the window is
    // minimised.
    if (!pSubject || !pBody || cx <= 0 || cy <= 0)
        return;
    const int b = DluToPixelsX(4), h = DluToPixelsY(8);
    if (m_nWindowKind == messageKindNews) {
        // An article has no recipient rows. They are disabled as well as hidden, so that the
        // keyboard cannot reach them.
        for (UINT nID : {IDC_MSG_TO_BUTTON, IDC_MSG_TO, IDC_MSG_CC_BUTTON, IDC_MSG_CC})
            if (CWnd* p = GetDlgItem(int(nID))) {
                p->EnableWindow(FALSE);
                p->ShowWindow(SW_HIDE);
            }
        const CRect rcSubject = ChildRect(this, pSubject);
        // The shift that closes the gap left by the recipient rows. With h at 16 and the subject's
        // top at 60 it is 8 - 60 = -52, and the label and the body move up by the same 52. On the
        // next sizing the subject already stands at 8, so the shift is 0 and nothing creeps
        // upwards.
        const int delta = h / 2 - rcSubject.top;
        pSubject->MoveWindow(rcSubject.left, h / 2, cx - b - rcSubject.left, rcSubject.Height());
        if (CWnd* pLabel = GetDlgItem(IDC_MSG_SUBJECT_LABEL)) {
            const CRect rcLabel = ChildRect(this, pLabel);
            pLabel->MoveWindow(rcLabel.left, rcLabel.top + delta, rcLabel.Width(), rcLabel.Height());
        }
        const CRect rcBody = ChildRect(this, pBody);
        pBody->MoveWindow(0, rcBody.top + delta, cx, std::max(0, cy - (rcBody.top + delta)));
        return;
    }
    // The recipient and subject fields keep their place and height; only their right edge follows
    // the window, b pixels short of it. The limit of 0 stops a narrow window from giving a
    // negative width.
    for (UINT nID : {IDC_MSG_TO, IDC_MSG_SUBJECT, IDC_MSG_CC})
        if (CWnd* p = GetDlgItem(int(nID))) {
            const CRect rc = ChildRect(this, p);
            p->MoveWindow(rc.left, rc.top, std::max(0, cx - b - rc.left), rc.Height());
        }
    const CRect rcBody = ChildRect(this, pBody);
    pBody->MoveWindow(0, rcBody.top, cx, std::max(0, cy - rcBody.top));
}

void CMailComposeView::OnTextChanged()
{
    if (!g_bFilling)
        m_bChanged = 1;
}

void CMailComposeView::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_MAILCOMPOSE);
    CFormView::OnSetFocus(pOldWnd);
}

void CMailComposeView::OnDestroy()
{
    WatchSource(nullptr);
    CFormView::OnDestroy();
}

// ---- the owner and the message ----------------------------------------------

void CMailComposeView::SetOwner(CWnd* pOwner) { m_hOwner = pOwner ? pOwner->m_hWnd : nullptr; }

CWnd* CMailComposeView::GetOwnerWindow() const
{
    // The owner is kept as a handle, not a pointer, so a window destroyed meanwhile is noticed
    // here. FromHandlePermanent gives only a window object that already exists, and null
    // otherwise.
    return m_hOwner && IsWindow(m_hOwner) ? CWnd::FromHandlePermanent(m_hOwner) : nullptr;
}

IMessageWindowOwner* CMailComposeView::TakeOwner(CWnd** ppWnd)
{
    CWnd* pWnd = GetOwnerWindow();
    // Null here means that no owner was set or that the window no longer answers as one. Only an
    // opener other than news gets a mail window in its place, so callers must be ready for null.
    IMessageWindowOwner* pOwner = m_hOwner ? MessageWindowOwner(m_hOwner) : nullptr;
    if (!pOwner && m_nOpenerKind != messageKindNews) {
        // The mail window closed meanwhile: the message still goes to mail.
        pOwner = OpenMailOwner(&pWnd);
        if (pOwner)
            m_hOwner = pWnd->m_hWnd;
    }
    if (ppWnd)
        *ppWnd = pWnd;
    return pOwner;
}

IMessageWindowOwner* CMailComposeView::OpenMailOwner(CWnd** ppWnd)
{
    CWnd* pWnd = g_pApp ? g_pApp->OpenMailWindow() : nullptr;
    *ppWnd = pWnd;
    // The cast gives null both for no window and for a window without the owner interface. The
    // window still goes out through ppWnd, which must not be null.
    return dynamic_cast<IMessageWindowOwner*>(pWnd);
}

void CMailComposeView::WatchSource(CMsgHeader* pSource)
{
    // The holder is taken off while the store is still held; only then is the hold from GetFolders
    // given back. Each GetFolders that gave a store is matched by one ReleaseFolders.
    if (m_pWatchedStore) {
        m_pWatchedStore->RemoveHolder(this);
        Mailboxes().ReleaseFolders();
        m_pWatchedStore = nullptr;
    }
    m_pSource = pSource;
    // Depends on m_nOpenerKind, which must therefore be set before a source is watched.
    if (pSource && m_nOpenerKind != messageKindNews) {
        m_pWatchedStore = Mailboxes().GetFolders();
        if (m_pWatchedStore)
            m_pWatchedStore->AddHolder(this);
    }
}

void CMailComposeView::OnHeaderFreed(CMsgHeader* pHeader)
{
    // The store can free the answered message while the reply is being written. Sending then goes
    // on without marking that message or naming it as the source.
    if (pHeader == m_pSource)
        m_pSource = nullptr;
}

int CMailComposeView::PrepareFromMessage(CMsgHeader* pHeader, int nMode)
{
    if (g_pApp)
        g_pApp->GetUserPreferences()->m_mail.GetReturnAddress(m_strReturnAddress);
    m_nMode = nMode;
    m_bChanged = 0;
    // The view works on a copy: the message answered stays as stored.
    m_pHeader = std::make_unique<CMsgHeader>();
    // Without a message the new, empty header stays.
    if (pHeader)
        m_pHeader->Clone(*pHeader);
    // A new message has no source to mark or replace, so none is watched even when a header was
    // passed.
    WatchSource(nMode == composeNew ? nullptr : pHeader);
    IMessageWindowOwner* pOwner = m_hOwner ? MessageWindowOwner(m_hOwner) : nullptr;
    const CString strBodyPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
    LPCTSTR lpszBodyPath = strBodyPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strBodyPath);
    CStringArray names;
    m_pHeader->ScanAttachments(names, lpszBodyPath);
    m_bReturnReceiptDefault = m_bReturnReceipt = GetReturnReceiptDefault(m_pHeader.get());
    CString strBodyText;
    m_pHeader->GetBodyText(strBodyText, lpszBodyPath);
    CComposeText text;
    BuildComposeText(*m_pHeader, strBodyText, nMode, ReadQuoteSettings(), text);
    // Only the members are set here; the controls take the texts at the next UpdateData(FALSE).
    m_strBody = text.strBody;
    m_strSubject = text.strSubject;
    m_strTo = text.strTo;
    m_strCc = text.strCc;
    m_strSender = text.strSender;
    m_strDate = text.strDate;
    // Only a forward carries the original's files along; any other mode starts without them.
    if (nMode != composeForward)
        m_pHeader->RemoveAttachments();
    // A draft comes back with the files the user attached, and the tool bar
    // shows at once that it has them.
    if (nMode == composeAsIs && m_pHeader->m_nState == CMsgHeader::stateSavedUnsent) {
        // RemoveAttachments has just run for the draft too, so its files can be taken up only
        // after that step.
        m_pHeader->TakeDraftFiles(m_pHeader->m_attachmentNames);
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    // The view can be prepared before its controls are bound, so focus is set only when the body
    // has a window.
    if (nMode == composeAsIs || nMode == composeReply || nMode == composeReplyAll)
        m_editBody.m_hWnd ? (void)m_editBody.SetFocus() : (void)0;
    if (auto* pMessageFrame = dynamic_cast<IMessageViewFrame*>(GetParentFrame())) {
        CFrameWnd* pFrame = pMessageFrame->GetFrameWindow();
        pFrame->SetTitle(ComposeWindowTitle(m_strSubject));
        pFrame->SetWindowText(ComposeWindowTitle(m_strSubject));
    }
    return 1;
}

void CMailComposeView::ResetFields()
{
    m_strBody.Empty();
    m_strSubject.Empty();
    m_strTo.Empty();
    m_strCc.Empty();
    m_toEntries.RemoveAll();
    m_ccEntries.RemoveAll();
    m_bChanged = 0;
    // An article still on its way was given up with the text it had.
    m_bPosting = FALSE;
    // Before the window exists, emptying the members is enough.
    if (m_hWnd)
        UpdateData(FALSE);
}

int CMailComposeView::QuerySaveMessage()
{
    // 1 means the window may close, 0 that it must stay.
    if (!m_bChanged)
        return 1;
    // A close that comes while the question or the file dialog is up (they
    // let other messages in) is refused: the first one's answer decides.
    if (m_bAsking)
        return 0;
    // The question and the file dialog let other messages in, so the view may be destroyed during
    // either. The handle is held in a local variable because a member could not be read
    // afterwards.
    const HWND hSelf = m_hWnd;
    m_bAsking = TRUE;
    MessageBeep(MB_ICONQUESTION);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ActivateFrame(-1);
    const int nAnswer =
        AskInWindow(GetParentFrame(), kSaveChanges, MB_YESNOCANCEL | MB_DEFBUTTON1 | MB_TASKMODAL | MB_ICONQUESTION);
    // The view is gone, so no member may be touched from here on, not even m_bAsking.
    if (hSelf && !IsWindow(hSelf))
        return 0;
    int nResult = 1;
    if (nAnswer == IDCANCEL)
        nResult = 0;
    else if (nAnswer == IDYES)
        // Only a message that is saved may go: Cancel in Save As (or a file
        // that could not be written) keeps the window and its text.
        nResult = SaveMessageAs() ? 1 : 0;
    else
        m_bChanged = 0;
    // Asked again, because the Save As dialog may have outlived the view as well.
    if (hSelf && !IsWindow(hSelf))
        return 0;
    m_bAsking = FALSE;
    return nResult;
}

CString CMailComposeView::FromValue() const
{
    const CString strName = g_pApp ? g_pApp->GetUserPreferences()->m_mail.m_strFullName : CString();
    return strName + " <" + m_strReturnAddress + ">";
}

void CMailComposeView::CloseFrame()
{
    // The close is posted, not sent, so the calling handler can finish its work first.
    if (auto* pFrame = dynamic_cast<IMessageViewFrame*>(GetParentFrame()))
        pFrame->GetFrameWindow()->PostMessage(WM_CLOSE);
}

// ---- Send and Send To Draft ---------------------------------------------------

int CMailComposeView::ResolveRecipients(const CString& strField, CString& strOut)
{
    // Without a book the typed names still go as typed (and are checked as
    // such); an empty list would send the message to nobody.
    CDMAddrBook* pBook = AcquireAddressBook();
    CDMAddrBook empty;
    const int nResult = ::ResolveRecipients(pBook ? pBook : &empty, strField, strOut);
    if (pBook && g_pApp)
        g_pApp->ReleaseAddressBook(pBook);
    return nResult;
}

void CMailComposeView::OnSend()
{
    // One posting at a time: the article is on its way already.
    if (m_bPosting) {
        MessageBeep(0);
        return;
    }
    UpdateData(TRUE);
    // All changes for sending go into a clone, so a refusal or an error below leaves the view's
    // own header as it was.
    auto pOutgoing = std::make_unique<CMsgHeader>();
    pOutgoing->Clone(*m_pHeader);
    const BOOL bNews = m_nWindowKind == messageKindNews;
    const CString strFrom = FromValue();
    if (bNews)
        pOutgoing->SetField("From", strFrom);
    // Only mail needs a To line; an article goes to its newsgroup.
    if (m_strTo.IsEmpty() && !bNews) {
        MessageBeep(0);
        AfxMessageBox(IDS_MSG_ENTER_ADDRESS, MB_TASKMODAL | MB_ICONQUESTION);
        return;
    }
    CSendHeaderFields fields;
    fields.strFrom = strFrom;
    // Each typed line in turn; a doubtful one asks, and Yes goes back to it.
    struct Line {
        // References, so that each pass of the loop writes straight into the fields that
        // BuildSendHeaderText reads and moves the focus to the right edit. The bcc line is typed
        // in the Mail Features dialog and has no edit here, so the cc edit stands in for it.
        const CString& strTyped;
        CString& strResolved;
        BOOL& bPresent;
        const char* pszNewsField;
        CXEdit& edit;
    };
    Line lines[] = {{m_strTo, fields.strTo, fields.bTo, "To", m_editTo},
                    {m_strCc, fields.strCc, fields.bCc, "CC", m_editCc},
                    {m_strBcc, fields.strBcc, fields.bBcc, "BCC", m_editCc}};
    for (Line& line : lines) {
        if (line.strTyped.IsEmpty())
            continue;
        // Set as soon as something was typed, before it is known whether the line resolves.
        line.bPresent = TRUE;
        int ok = ResolveRecipients(line.strTyped, line.strResolved);
        if (bNews)
            pOutgoing->SetField(line.pszNewsField, line.strResolved);
        if (!ok) {
            MessageBeep(MB_ICONQUESTION);
            // No accepts the line as it is and the loop goes on; any other answer leaves ok at 0
            // and ends the sending with the text kept.
            ok = AfxMessageBox(IDS_MSG_CHECK_RECIPIENTS, MB_YESNO | MB_TASKMODAL | MB_ICONQUESTION) == IDNO;
        }
        if (!ok) {
            if (line.edit.m_hWnd) {
                line.edit.SetFocus();
                line.edit.SetSel(0, -1);
            }
            return;
        }
    }
    FormatMailDate(fields.strDate);
    fields.strSubject = m_strSubject;
    fields.bReturnReceipt = m_bReturnReceipt;
    if (bNews)
        pOutgoing->SetField("Subject", m_strSubject);
    // Built after the loop, when all three recipient lines are resolved, and before the refusal
    // check, which is given this header.
    pOutgoing->m_strHeaderText = BuildSendHeaderText(fields);
    // The recipients as they go, however they were typed or chosen; the
    // window stays with its text.
    if (IsSendingRefused(*pOutgoing))
        return;
    pOutgoing->SetBody(m_strBody);

    m_bChanged = 0;
    CWnd* pOwnerWnd = nullptr;
    IMessageWindowOwner* pOwner = TakeOwner(&pOwnerWnd);
    if (m_nOpenerKind == messageKindNews) {
        // An article goes to news as the user wrote it; the news side posts it.
        INewsFollowUpPoster* pPoster = NewsFollowUpPoster();
        if (!pPoster) {
            AfxMessageBox(kNoNewsPoster, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The window and its text stay until the server took the article;
        // closing it meanwhile asks as for any unsaved text.
        m_bChanged = 1;
        m_bPosting = TRUE;
        CFrameWnd* pFrame = GetParentFrame();
        // Ownership ends here: release hands the header over, and pOutgoing must not be used
        // afterwards. The outcome comes later, in OnPostEnded.
        pPoster->PostNewsFollowUp(pOutgoing.release(), pFrame ? pFrame->m_hWnd : nullptr);
        return;
    }
    const CString strBodyPath = pOwner ? pOwner->GetMessageBodyPath() : CString();
    if (!pOutgoing->BuildOutgoingMime(m_nMode, strBodyPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strBodyPath))) {
        // An attachment could not be read (the user was told): nothing is
        // queued and the window stays open with the text.
        m_bChanged = 1;
        return;
    }
    if (!pOwner) {
        AfxMessageBox(IDS_NOT_AVAILABLE, MB_OK | MB_ICONEXCLAMATION);
        m_bChanged = 1;
        return;
    }
    // The close is only posted, so the members needed for the mark and the handover below are
    // still there.
    CloseFrame();
    // The answered message is marked only if the user's "markreply" setting is not 0 (it defaults
    // to 0) and the message has not been freed meanwhile.
    if ((m_nMode == composeReply || m_nMode == composeReplyAll) && m_pSource &&
        ReadUdfInt(TRUE, "mail", "markreply", 0) != 0)
        m_pSource->SetMark(CMsgHeader::kReplyStatusField);
    // With TRUE the owner gets a released header and with it the ownership. OnSendToDraft passes a
    // local one with FALSE, so an owner must not keep or delete that one.
    pOwner->OnFileComposed(TRUE, pOutgoing.release(), m_nMode == composeAsIs ? m_pSource : nullptr);
}

LRESULT CMailComposeView::OnPostEnded(WPARAM wParam, LPARAM)
{
    // An answer that comes after ResetFields belongs to an article already given up, so it must
    // not close the window or bring up a message.
    if (!m_bPosting)
        return 0;
    m_bPosting = FALSE;
    if (wParam) {
        // Cleared before the close is posted, so that a posted article does not count as unsaved
        // text.
        m_bChanged = 0;
        CloseFrame();
        return 0;
    }
    m_bChanged = 1;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ActivateFrame(-1);
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(kArticleKept, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CMailComposeView::OnSendToDraft()
{
    UpdateData(TRUE);
    CString strDate;
    FormatMailDate(strDate);
    // A header of its own: the message answered or forwarded is a stored
    // one whose header must not become the draft's.
    CMsgHeader draft;
    // The recipients go in as typed, without ResolveRecipients, so a reopened draft shows the same
    // names.
    draft.ParseText(BuildDraftHeaderText(FromValue(), m_strTo, strDate, m_strSubject, m_strCc), 0);
    draft.SetBody(m_strBody);
    // The new header starts without files, so the list is copied by hand.
    for (int i = 0; i < m_pHeader->m_attachmentNames.GetSize(); ++i)
        draft.m_attachmentNames.Add(m_pHeader->m_attachmentNames.GetAt(i));
    // Cleared on trust; both failure paths below set it again.
    m_bChanged = 0;
    IMessageWindowOwner* pOwner = TakeOwner(nullptr);
    if (!pOwner) {
        AfxMessageBox(IDS_NOT_AVAILABLE, MB_OK | MB_ICONEXCLAMATION);
        m_bChanged = 1;
        return;
    }
    // A draft the store could not keep leaves the window open with its text.
    if (!pOwner->OnFileComposed(FALSE, &draft, m_nMode == composeAsIs ? m_pSource : nullptr)) {
        m_bChanged = 1;
        return;
    }
    CloseFrame();
}

// ---- the address book -----------------------------------------------------------

void CMailComposeView::BuildLineFromChoices(CDMAddrBook* pBook, const CWordArray& positions, CString& strLine,
                                            BOOL bNicknames)
{
    strLine.Empty();
    for (int i = 0; i < positions.GetSize(); ++i) {
        // A position without an entry in the book is passed over.
        const CAddrEntry* pEntry = pBook ? pBook->GetEntryAt(int(positions.GetAt(i))) : nullptr;
        if (!pEntry)
            continue;
        // The nickname is preferred when asked for, then the e-mail address. The nickname Smith,
        // Ann is written as "Smith, Ann" in quotes, so ReadTypedRecipients finds one item and not
        // two. An entry with neither is left out with a warning.
        if (bNicknames && !pEntry->GetNickname().IsEmpty()) {
            // Quoted when the name holds a comma or the like: the line is
            // read as an address list.
            strLine += CString(QuotedPhrase(pEntry->GetNickname().view())) + ", ";
        } else if (!pEntry->GetEMail().IsEmpty()) {
            strLine += pEntry->GetEMail() + ", ";
        } else {
            CString strName = pEntry->GetFirstName() + " " + pEntry->GetLastName(), strText;
            strText.Format(IDS_MSG_NO_ADDRESS, static_cast<LPCTSTR>(strName));
            MessageBeep(MB_ICONWARNING);
            AfxMessageBox(strText, MB_OK | MB_TASKMODAL | MB_ICONWARNING);
        }
    }
    // The last item's ", ".
    if (!strLine.IsEmpty())
        strLine = strLine.Left(strLine.GetLength() - 2);
}

void CMailComposeView::ChooseRecipients(CString& strLine, CWordArray& entries, BOOL bPreselectTyped)
{
    // Brings in what was just typed, since the line is both read and written back below.
    UpdateData(TRUE);
    CDMAddrBook* pBook = AcquireAddressBook();
    if (!pBook)
        return;
    CWordArray before;
    // The chooser works on the list itself, so Cancel needs a copy to go back to.
    before.Copy(entries);
    if (bPreselectTyped) {
        // With bPreselectTyped the choice is rebuilt from the typed line, so a name deleted by
        // hand is no longer selected. Without it the choice of the last time is shown.
        entries.RemoveAll();
        for (const CTypedRecipient& item : ReadTypedRecipients(pBook, strLine))
            if (item.nEntry >= 0)
                entries.Add(WORD(item.nEntry));
    }
    // Cancel leaves the line and the choice as they were; OK writes the
    // line anew from the entries chosen (display names: Send turns them
    // into addresses), or leaves it when none is chosen.
    if (pBook->ChooseEntries(this, 0, &entries) != 1) {
        entries.Copy(before);
    } else if (entries.GetSize() > 0) {
        BuildLineFromChoices(pBook, entries, strLine, TRUE);
        UpdateData(FALSE);
    }
    if (g_pApp)
        g_pApp->ReleaseAddressBook(pBook);
}

void CMailComposeView::OnChooseTo() { ChooseRecipients(m_strTo, m_toEntries, TRUE); }

void CMailComposeView::OnChooseCc() { ChooseRecipients(m_strCc, m_ccEntries, FALSE); }

void CMailComposeView::OnAddressBook()
{
    if (CDMAddrBook* pBook = AcquireAddressBook()) {
        // With no list passed, nothing comes back into the recipient lines.
        pBook->ChooseEntries(this, 0, nullptr);
        if (g_pApp)
            g_pApp->ReleaseAddressBook(pBook);
    }
}

// ---- the other commands -----------------------------------------------------------

void CMailComposeView::OnAddAttachments()
{
    // The dialog works on the view's own header, so nothing has to be copied back afterwards.
    CAttachmentsDlg dlg(CAttachmentsDlg::modeAdding, m_pHeader.get(), this);
    dlg.m_strTitle = "Add Attachments";
    dlg.m_nIDHelp = IDH_ADD_ATTACHMENTS;
    dlg.DoModal();
    // The tool bar shows at once whether files are attached.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

void CMailComposeView::OnUpdateAddAttachments(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // The tool bar's button only: a check mark beside the menu's command
    // would read as an option.
    if (!pCmdUI->m_pMenu)
        pCmdUI->SetCheck(m_pHeader && m_pHeader->m_attachmentNames.GetSize() > 0 ? 1 : 0);
}

void CMailComposeView::OnCloseMessage()
{
    if (QuerySaveMessage() != 1)
        return;
    m_bChanged = 0;
    CloseFrame();
}

void CMailComposeView::OnMailFeatures()
{
    CMailFeaturesDlg dlg(this);
    // The dialog edits its own copies; only OK brings them back, and OnSend reads them from the
    // members.
    dlg.m_strBcc = m_strBcc;
    dlg.m_bReturnReceipt = m_bReturnReceipt;
    if (dlg.DoModal() != IDOK)
        return;
    m_strBcc = dlg.m_strBcc;
    m_bReturnReceipt = dlg.m_bReturnReceipt;
}

void CMailComposeView::OnOpenFile()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Mail File (*.dmm)|*.dmm|Text Files (*.txt)|*.txt|All files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString strPath = dlg.GetPathName();
    // A mail file by its extension, not by "dmm" anywhere in the name. It
    // opens in a mail compose window, also from a news compose window,
    // whose owner (the news window) hands it to the mail window.
    if (dlg.GetFileExt().CompareNoCase("dmm") == 0) {
        CWnd* pMail = nullptr;
        // TakeOwner opens no mail window for a news opener, so OpenMailOwner is called directly.
        // It writes through its argument, hence pMail.
        IMessageWindowOwner* pOwner = m_nOpenerKind == messageKindNews ? OpenMailOwner(&pMail) : TakeOwner(nullptr);
        if (pOwner)
            pOwner->OnOpenMailFile(strPath);
        return;
    }
    CString strText;
    // A file that cannot be read leaves the message as it was.
    if (!CEncode::ReadFileText(strText, strPath))
        return;
    // The member must hold the typed text before the file is inserted, or the later
    // UpdateData(FALSE) would undo recent typing.
    UpdateData(TRUE);
    int nStart = 0, nEnd = 0;
    if (m_editBody.m_hWnd)
        m_editBody.GetSel(nStart, nEnd);
    // The limits keep the selection inside the text and in order. With the body "abcdef", the
    // selection 2 to 4 and the file text "X" the result is "ab\r\nX\r\nef"; without a body window
    // the file goes in front.
    nStart = std::clamp(nStart, 0, m_strBody.GetLength());
    nEnd = std::clamp(nEnd, nStart, m_strBody.GetLength());
    m_strBody = m_strBody.Left(nStart) + "\r\n" + strText + "\r\n" + m_strBody.Mid(nEnd);
    // Set by hand, because text filled in by UpdateData does not count as an edit.
    m_bChanged = 1;
    UpdateData(FALSE);
}

void CMailComposeView::OnSaveAs() { SaveMessageAs(); }

BOOL CMailComposeView::SaveMessageAs()
{
    UpdateData(TRUE);
    CString strDate;
    FormatMailDate(strDate);
    CMsgHeader copy;
    copy.ParseText(BuildDraftHeaderText(FromValue(), m_strTo, strDate, m_strSubject, m_strCc), 0);
    copy.SetBody(CString(StoredBodyOf(m_strBody.view())));
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ActivateFrame(-1);
    CFileDialog dlg(FALSE, "dmm", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "Mail File (*.dmm)|*.dmm|Text Files (*.txt)|*.txt||", this);
    // As in QuerySaveMessage, the view may be destroyed while the dialog is up, so the check uses
    // a local copy of the handle.
    const HWND hSelf = m_hWnd;
    const INT_PTR nChoice = dlg.DoModal();
    if (hSelf && !IsWindow(hSelf))
        return FALSE;
    if (nChoice != IDOK)
        return FALSE;
    if (!WriteMailFile(copy, dlg.GetPathName())) {
        // The error code is read before another call can change it. For ERROR_OWN_FILE no message
        // is shown here, but the result is still FALSE.
        if (GetLastError() != ERROR_OWN_FILE)
            AfxMessageBox("The message could not be saved to " + dlg.GetPathName() + ".", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Reached only after the file was written, so a cancelled or failed save still counts as
    // unsaved.
    m_bChanged = 0;
    return TRUE;
}

void CMailComposeView::OnPreferences() { ShowPreferences(this, 8); }

void CMailComposeView::OnComposeOrDelete()
{
    CWnd* pOwnerWnd = nullptr;
    IMessageWindowOwner* pOwner = TakeOwner(&pOwnerWnd);
    if (m_nOpenerKind == messageKindNews) {
        // TakeOwner finds no replacement for a closed news window; the command then does nothing.
        if (pOwner)
            pOwner->OnNewsCompose(this, m_pHeader.get());
        return;
    }
    if (pOwnerWnd)
        pOwnerWnd->SendMessage(WM_COMMAND, ID_COMPOSE_MAIL, 0);
}

void CMailComposeView::OnSpellCheck()
{
    // The body is checked in place (the check fills the controls after each
    // change); addresses in it are checked too.
    UpdateData(TRUE);
    // The text is compared instead of relying on the answer, so corrections count as a change
    // whatever the check returns.
    const CString strBefore = m_strBody;
    const int nAnswer = MailServices().SpellCheckText(m_strBody, this, TRUE);
    if (m_strBody != strBefore) {
        m_bChanged = 1;
        UpdateData(FALSE);
    }
    if (nAnswer == 1)
        AfxMessageBox("Spell checking is complete.", MB_TASKMODAL | MB_ICONWARNING);
}

CEdit* CMailComposeView::FocusedEdit()
{
    // Handles are compared, since GetFocus may return a different object for the same window. With
    // the focus elsewhere the result is null and the edit commands do nothing.
    CWnd* pFocus = CWnd::GetFocus();
    for (CXEdit* p : {&m_editTo, &m_editCc, &m_editSubject, &m_editBody})
        if (pFocus && p->m_hWnd && p->m_hWnd == pFocus->m_hWnd)
            return p;
    return nullptr;
}

void CMailComposeView::OnEditUndo()
{
    if (CEdit* p = FocusedEdit())
        p->Undo();
}
// A standard edit control keeps a single undo step, and undoing twice brings the edit back, so a
// second Undo serves as Redo.
void CMailComposeView::OnEditRedo() { OnEditUndo(); }
void CMailComposeView::OnEditCut()
{
    if (CEdit* p = FocusedEdit())
        p->Cut();
}
void CMailComposeView::OnEditCopy()
{
    if (CEdit* p = FocusedEdit())
        p->Copy();
}
void CMailComposeView::OnEditPaste()
{
    if (CEdit* p = FocusedEdit())
        p->Paste();
}
void CMailComposeView::OnSelectAll()
{
    if (CEdit* p = FocusedEdit())
        p->SetSel(0, -1);
}

// ---- Mail Features ----------------------------------------------------------------

CMailFeaturesDlg::CMailFeaturesDlg(CWnd* pParent) : CDialog(IDD_MAIL_FEATURES, pParent) {}

void CMailFeaturesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MF_BCC, m_strBcc);
    DDX_Check(pDX, IDC_MF_RECEIPT, m_bReturnReceipt);
}

// ---- printing ----------------------------------------------------------------

BOOL CMailComposeView::OnPreparePrinting(CPrintInfo* pInfo)
{
    m_bPrinting = 1;
    const BOOL bOk = DoPreparePrinting(pInfo);
    // Each print job starts from a fresh state, or it would go on from where the last one ended.
    // bMorePages has to be set after the reset, which would overwrite it.
    m_print = MessagePrintState();
    m_print.bMorePages = 1;
    return bOk;
}

void CMailComposeView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CFormView::OnPrepareDC(pDC, pInfo);
    // Also called for drawing on the screen, where there is no page to prepare. OnDraw then uses
    // the same m_print.
    if (pInfo && pDC->IsPrinting())
        PrepareMessagePage(pDC, pInfo, m_print);
}

void CMailComposeView::OnDraw(CDC* pDC)
{
    // On the screen the controls paint themselves.
    if (!pDC || !pDC->IsPrinting())
        return;
    // The printout shows what stands in the controls now, saved or not.
    if (m_hWnd)
        UpdateData(TRUE);
    const PrintedField fields[] = {{"To:", m_strTo}, {"cc:", m_strCc}, {"Subject:", m_strSubject}};
    const CString strName = g_pApp ? g_pApp->GetUserPreferences()->m_mail.m_strFullName : CString();
    DrawMessagePage(pDC, m_print, strName, fields, int(std::size(fields)), m_strBody, m_strSubject);
}
