/*
 * Runs the main mail window: it checks that the account is complete, puts two panes over the
 * shared folder store, starts the transfers and answers what the panes, the transfers and the
 * message windows ask. LoadFrame leads through the base class to OnCreateClient, which makes the
 * store, the panes and the transfers; the bars and the first check come after it and rely on them.
 * Timer ticks go straight to the transfers, which call back into the window to show results.
 * OnClose undoes this in order: questions first, then saved placements, then the connections, and
 * the destructor gives the store back.
 */
#include "mail/mailframe.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/prefsheet.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "core/generaldata.h"
#include "mail/folderview.h"
#include "mail/folderdlgs.h"
#include "mail/mailboxes.h"
#include "mail/maildoc.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "mail/readview.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/helpcontexts.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

IMPLEMENT_DYNCREATE(CMailFrame, CFrameWnd)

namespace {
constexpr UINT kStatusIndicators[] = {0};  // the message pane only
// Compose, Reply to Sender, Reply to All, Forward, Move, Address Book, Delete.
const UINT kToolButtons[] = {ID_COMPOSE_MAIL,      0, ID_MAIL_REPLY, ID_MAIL_REPLY_ALL,
                             ID_MAIL_FORWARD,      0, ID_MAIL_MOVE,  0,
                             ID_MAIL_ADDRESS_BOOK, 0, ID_AB_DELETE};
// Timer lengths are worked out in ticks of 50 ms; the 30 seconds below come to 30 * 1000 / 50 =
// 600 ticks.
constexpr int kTickMs = 50;
// How long a check the window asked for may go without a server's answer.
constexpr int kOutboxTimerTicks = 30 * 1000 / kTickMs;
// Windows hands out the number of the find dialog's message at run time, so it can't be a constant
// and needs ON_REGISTERED_MESSAGE in the map.
const UINT s_nFindMessage = RegisterWindowMessage(FINDMSGSTRING);

// Points into the application's own preferences, so the caller must not free it; null when there
// is no application object.
CMailData* UserMailData() { return g_pApp ? &g_pApp->GetUserPreferences()->m_mail : nullptr; }

CString Trimmed(CString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

// Full name, return address, password and server are all set.
BOOL AccountComplete()
{
    // The fields are trimmed before the test, so one that holds nothing but spaces counts as
    // missing. One missing field is enough for FALSE.
    CMailData* pMail = UserMailData();
    if (!pMail)
        return FALSE;
    CString strAddress, strPassword;
    pMail->GetReturnAddress(strAddress);
    pMail->GetPassword(strPassword);
    return !Trimmed(pMail->m_strFullName).IsEmpty() && !Trimmed(strAddress).IsEmpty() &&
           !Trimmed(strPassword).IsEmpty() && !Trimmed(pMail->m_strMailServer).IsEmpty();
}
}  // namespace

// The private WM_MAIL_ messages listed here are the same ones CarriesOut answers TRUE for; a new
// one has to be added in both places, or the message windows are told that this window does not
// carry it out.
BEGIN_MESSAGE_MAP(CMailFrame, CFrameWnd)
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_WM_TIMER()
    ON_REGISTERED_MESSAGE(s_nFindMessage, OnFindReplace)
    ON_MESSAGE(WM_MAIL_DELETE, OnDeleteMsg)
    ON_MESSAGE(WM_MAIL_MOVE_ONE, OnMoveOneMsg)
    ON_MESSAGE(WM_MAIL_HAS_PREVIOUS, OnHasPreviousMsg)
    ON_MESSAGE(WM_MAIL_OPEN_PREVIOUS, OnOpenPreviousMsg)
    ON_MESSAGE(WM_MAIL_HAS_NEXT, OnHasNextMsg)
    ON_MESSAGE(WM_MAIL_OPEN_NEXT, OnOpenNextMsg)
    ON_MESSAGE(WM_MAIL_REPLY, OnReplyMsg)
    ON_MESSAGE(WM_MAIL_REPLY_ALL, OnReplyAllMsg)
    ON_MESSAGE(WM_MAIL_FORWARD, OnForwardMsg)
    ON_MESSAGE(WM_MAIL_FILE_COMPOSED, OnFileComposedMsg)
    ON_MESSAGE(WM_MAIL_COMPOSE_OPEN, OnComposeOpenMsg)
    ON_MESSAGE(WM_MAIL_SAVE_TO_FILE, OnSaveToFileMsg)
    ON_MESSAGE(WM_MAIL_OPEN_FILE, OnOpenFileMsg)
    ON_COMMAND(ID_MAIL_MOVE, OnMoveMessages)
    ON_COMMAND(ID_MAIL_COPY, OnCopyMessages)
    ON_COMMAND(ID_MAIL_NEW_FOLDER, OnNewFolder)
    ON_COMMAND(ID_MAIL_ROUTE, OnRouteMail)
    ON_COMMAND(ID_MAIL_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_AB_DELETE, OnDelete)
    ON_COMMAND(ID_MAIL_MARK_READ, OnMarkRead)
    ON_COMMAND(ID_MAIL_MARK_UNREAD, OnMarkUnread)
    ON_COMMAND(ID_MAIL_SEND_RECEIVE, OnSendReceiveNow)
    ON_COMMAND(ID_COMPOSE_MAIL, OnCompose)
    ON_COMMAND(ID_MAIL_REPLY, OnReplyToSender)
    ON_COMMAND(ID_MAIL_REPLY_ALL, OnReplyAll)
    ON_COMMAND(ID_MAIL_FORWARD, OnForward)
    ON_COMMAND(ID_MAIL_SEND, OnSendSelected)
    ON_COMMAND(ID_MAIL_ADDRESS_BOOK, OnAddressBook)
    ON_COMMAND(ID_MAIL_VIEW, OnViewMail)
    ON_COMMAND(ID_MAIL_RATE_SENDER, OnRateSender)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_MAIL_FIND, OnFind)
    ON_COMMAND(ID_MAIL_QUICK_READ, OnQuickRead)
    ON_COMMAND(ID_MAIL_SAVE_AS, OnSaveAs)
    ON_COMMAND(ID_MAIL_SAVE_ATTACHMENTS, OnSaveAttachments)
    ON_COMMAND(ID_SENDER_ADDRESSES, OnSenderAddresses)
    ON_COMMAND(ID_MAIL_RELOAD_BACKUP, OnReloadBackup)
    ON_COMMAND(ID_MAIL_NOTHING, OnNothing)
    // Items of the menus other windows share: enabled, without an action.
    ON_COMMAND(ID_FILE_SAVE, OnNothing)
    ON_COMMAND(ID_FILE_PRINT, OnNothing)
    ON_COMMAND(ID_EDIT_COPY, OnNothing)
    ON_COMMAND(ID_EDIT_CUT, OnNothing)
    ON_COMMAND(ID_AB_PROPERTIES, OnNothing)
    ON_COMMAND(ID_AB_NEW_INDIVIDUAL, OnNothing)
    ON_COMMAND(ID_AB_NEW_GROUP, OnNothing)
    ON_UPDATE_COMMAND_UI(ID_MAIL_MOVE, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_COPY, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_FORWARD, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_REPLY_ALL, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_REPLY, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_SAVE_AS, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_SEND, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_MARK_READ, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_MARK_UNREAD, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_VIEW, OnUpdateMessageCommand)
    ON_UPDATE_COMMAND_UI(ID_MAIL_RATE_SENDER, OnUpdateRateSender)
END_MESSAGE_MAP()

CMailFrame::CMailFrame() = default;

// The order matters: the timers go first because their ticks end up in the transfers, and the
// transfers go before the store because they were built on it. The holder is taken off before the
// folders are released, so that the store does not keep a pointer to a dead window. The two static
// flags outlive the window and are cleared for the next one.
CMailFrame::~CMailFrame()
{
    StopCheckTimer();
    StopOutboxTimer();
    m_pTransfers.reset();
    if (m_pStore) {
        m_pStore->RemoveHolder(this);
        Mailboxes().ReleaseFolders();
    }
    CMailTransfers::s_bOutboxOffered = FALSE;
    CMailTransfers::s_bNotConnectedShown = FALSE;
}

// Reads the preferences anew at each call, so a change of the user's settings shows in the next
// call. Without an application the defaults of the structure come back.
CMailTransferSettings CMailFrame::ReadTransferSettings()
{
    CMailTransferSettings s;
    CMailData* pMail = UserMailData();
    if (!pMail)
        return s;
    s.strServer = Trimmed(pMail->m_strMailServer);
    pMail->GetAccountName(s.strAccount);
    pMail->GetPassword(s.strPassword);
    s.strFullName = Trimmed(pMail->m_strFullName);
    pMail->GetReturnAddress(s.strReturnAddress);
    // The mailbox directory is looked up by the return address, so that has to be read first.
    Mailboxes().GetUserMailDirectory(s.strReturnAddress, s.strMailboxDirectory);
    s.bRemoveFromServer = pMail->m_bRemoveFromServer != 0;
    s.bKeepBackup = pMail->m_bKeepBackup != 0;
    s.bNotifyNewMail = pMail->m_bNotifyNewMail != 0;
    s.bCheckAutomatically = pMail->m_bCheckAutomatically != 0;
    // The setting is in megabytes and the limit in bytes: 5 gives 5 * 1024 * 1024 = 5242880. The
    // cast comes before the multiplication because 4096 MB would already overflow a 32-bit int.
    // Zero, a negative number or no entry leaves the structure's own limit.
    if (const int nMB = ReadUdfInt(TRUE, "mail", "MaxMessageMB", 0); nMB > 0)
        s.nMessageLimit = uint64_t(nMB) * 1024 * 1024;
    return s;
}

BOOL CMailFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // A refused client creation (no account, no store) leaves no window;
    // the frame has deleted itself then.
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // OnCreateClient has succeeded by now, so a failure here has a complete window to take down.
    // The frame may be deleted by DestroyWindow, so no member may be touched after it.
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kStatusIndicators, 1)) {
        DestroyWindow();
        return FALSE;
    }
    const BOOL bText = g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText;
    // The pictures with text are 32 by 30 and get buttons of 39 by 37, 7 pixels more each way.
    if (bText)
        m_wndToolBar.SetSizes(CSize(39, 37), CSize(32, 30));
    m_wndToolBar.LoadBitmap(bText ? UINT(IDB_MAIL_TOOLBAR_TEXT) : UINT(IDR_MAIL));
    m_wndToolBar.SetButtons(kToolButtons, int(std::size(kToolButtons)));
    RecalcLayout();
    CString strOpening;
    strOpening.LoadString(IDS_MAIL_OPENING);
    SetStatusText(strOpening);
    const CMailTransferSettings settings = ReadTransferSettings();
    // The first check starts at once and the timer brings the later ones. The interval is never
    // under 10 minutes: a setting of 5 becomes 10, while 30 stays 30. Without automatic checks the
    // first row is made current instead, if the list has one.
    if (settings.bCheckAutomatically) {
        RequestCheck();
        CMailData* pMail = UserMailData();
        StartCheckTimer(std::max(10, int(pMail ? pMail->m_nCheckInterval : 10)));
    } else if (m_pList && m_pList->GetList().GetRowCount() > 0) {
        m_pList->GetList().SetCurrentRow(0);
    }
    return TRUE;
}

// Each FALSE makes LoadFrame fail and no window appears. The cheap refusals come first: the
// account, then the document and the panes, and the store is touched only after them.
BOOL CMailFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!AccountComplete()) {
        MessageBeep(MB_ICONQUESTION);
        if (AfxMessageBox(IDS_MAIL_SETUP_FIRST, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, IDH_MAIL_SETUP_FIRST) !=
            IDYES)
            return FALSE;
        // OK in the preferences does not prove that the fields were filled in, so the account is
        // tested once more below.
        if (ShowPreferences(this, PREFS_MAIL) != IDOK)
            return FALSE;
        if (!AccountComplete()) {
            AfxMessageBox("You must enter a Full Name, E-mail address, Password, and Host name to access mail.",
                          MB_OK | MB_ICONINFORMATION);
            return FALSE;
        }
    }
    // The cast gives null for another kind of document, and a missing context counts the same;
    // both refuse the window, as the document's mail store is needed further down.
    m_pDoc = dynamic_cast<CMailDoc*>(pContext ? pContext->m_pCurrentDoc : nullptr);
    if (!m_pDoc || !m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    // Default pane sizes, replaced by the ones OnClose saved under the same two names. Only the
    // extent of a saved placement counts: left 10 and right 210 give a width of 200 wherever the
    // pane stood.
    CSize folderSize(159, 299), listSize(532, 299);
    WINDOWPLACEMENT wp{};
    if (g_pApp && g_pApp->GetSavedPlacement("FolderView", wp))
        folderSize = CSize(wp.rcNormalPosition.right - wp.rcNormalPosition.left,
                           wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
    if (g_pApp && g_pApp->GetSavedPlacement("MsgView", wp))
        listSize = CSize(wp.rcNormalPosition.right - wp.rcNormalPosition.left,
                         wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CFolderView), folderSize, pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CMsgView), listSize, pContext))
        return FALSE;
    m_pFolders = dynamic_cast<CFolderView*>(m_wndSplitter.GetPane(0, 0));
    m_pList = dynamic_cast<CMsgView*>(m_wndSplitter.GetPane(0, 1));
    if (!m_pFolders || !m_pList)
        return FALSE;

    CWaitCursor wait;
    const CMailTransferSettings settings = ReadTransferSettings();
    // From here on the window holds the shared store. A later return of FALSE needs no clean-up of
    // its own, because the destructor sees m_pStore set and gives it back.
    m_pStore = Mailboxes().GetFolders();
    m_pStore->SetMailboxDirectory(settings.strMailboxDirectory);
    m_pStore->AddHolder(this);
    // The document's mail store must work on the same folders as the panes, and must have them
    // before PurgeAllFolders below.
    m_pDoc->GetMailStore().SetFolders(m_pStore);
    m_pDoc->SetMailWindow(this);
    m_pFolders->SetStore(m_pStore);
    m_pFolders->SetMailWindow(this);
    m_pFolders->SetMessageList(m_pList);
    m_pList->SetStore(m_pStore);
    m_pList->SetMailWindow(this);
    m_pList->SetFolderView(m_pFolders);
    SetActiveView(m_pFolders, FALSE);

    int nTry = 0;
    // ShowFolders gets three tries; the third failure tells the user and refuses the window.
    while (!m_pFolders->ShowFolders()) {
        if (++nTry == 3) {
            MessageBeep(MB_ICONEXCLAMATION);
            AfxMessageBox(IDS_MAIL_STORE_LOST, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return FALSE;
        }
    }
    // The purge may take away messages the pane has just listed, so the current folder is shown
    // again after it.
    m_pDoc->GetMailStore().PurgeAllFolders();
    m_pFolders->RefreshCurrentFolder();

    CMailTransfers::s_bNotConnectedShown = FALSE;
    // Made last, since the transfers are handed the store and this window, and what they report
    // goes on to the panes.
    m_pTransfers = std::make_unique<CMailTransfers>(*m_pStore, *this, settings);
    // The list takes the focus, and with it the message commands.
    m_pList->GetList().SetFocus();
    SetActiveView(m_pList, FALSE);
    // Until this is set, DestroyWindow skips the message windows, so a window that failed half-way
    // can be taken down without asking.
    m_bClientMade = TRUE;
    return TRUE;
}

// The hint replaces the opening text that LoadFrame left in the status bar, but only for users who
// have to start their checks themselves.
void CMailFrame::ActivateFrame(int nCmdShow)
{
    if (!ReadTransferSettings().bCheckAutomatically)
        SetStatusText("You may retrieve mail at anytime by selecting the Message|Send/Receive menu item or by "
                      "pressing Ctrl+D");
    CFrameWnd::ActivateFrame(g_pApp ? g_pApp->TakeSavedPlacement(this, "CMailFrame", nCmdShow) : nCmdShow);
}

// Any answer but 1 from the message windows stops the destruction and is returned as the result,
// so 0 reaches the caller as FALSE and the window stays. After OnClose the flag is clear and the
// question is not put a second time.
BOOL CMailFrame::DestroyWindow()
{
    if (m_bClientMade) {
        const int nAnswer = CloseMessageWindows();
        if (nAnswer != 1)
            return nAnswer;
    }
    return CFrameWnd::DestroyWindow();
}

void CMailFrame::PostNcDestroy()
{
    // A closed mail window must not stay the one the desk opens again.
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolMail) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolMail, nullptr, nullptr);
    CFrameWnd::PostNcDestroy();
}

// The state alone does not decide: a receive or a send that is running counts even when the state
// is idle. Without transfers, before creation ends or after OnClose, the answer is FALSE.
BOOL CMailFrame::IsTransferring() const
{
    return m_pTransfers && (m_pTransfers->GetState() != CMailTransfers::stateIdle || m_pTransfers->IsReceiving() ||
                            m_pTransfers->IsSending());
}

BOOL CMailFrame::IsFolderPaneActive() const { return m_pFolders && GetActiveView() == m_pFolders; }

void CMailFrame::OnClose()
{
    if (IsTransferring()) {
        MessageBeep(MB_ICONQUESTION);
        // The window's own question, whichever window has the focus: a close
        // asked while it is up waits for the answer.
        if (AskInWindow(this,
                        "Mail is transmitting messages. Do you want to close mail and possibly lose data? Choose No "
                        "to prevent any data loss.",
                        MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
            return;
        m_pTransfers->AskSendOutbox();
    }
    // Asked before the placements are saved and the connections end, so when a message window
    // refuses, this window stays with its transfers in place.
    if (!CloseMessageWindows())
        return;
    if (g_pApp) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        if (GetWindowPlacement(&wp) && wp.showCmd != 0)
            g_pApp->SavePlacement("CMailFrame", wp);
        // The names must match those OnCreateClient asks for, or the panes open at their default
        // sizes.
        for (auto [pPane, pszName] : {std::pair<CWnd*, const char*>{m_pFolders, "FolderView"},
                                      std::pair<CWnd*, const char*>{m_pList, "MsgView"}}) {
            WINDOWPLACEMENT pane{};
            pane.length = sizeof pane;
            if (pPane && pPane->GetWindowPlacement(&pane))
                g_pApp->SavePlacement(pszName, pane);
        }
    }
    // The connections end with the window, at once; what a receive filed is
    // kept, the rest stays on the server.
    if (m_pTransfers)
        m_pTransfers->CloseSessions();
    m_pTransfers.reset();
    // The message windows are closed already; clearing the flag keeps DestroyWindow, which the
    // base class calls next, from going through them again.
    m_bClientMade = FALSE;
    CFrameWnd::OnClose();
}

void CMailFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_MAIL);
    CFrameWnd::OnSetFocus(pOldWnd);
}

// Taking the timer off first keeps a second entry for the same id out of the table and starts the
// count anew. Without a table the flag stays FALSE, so DisarmTimer has nothing to remove later.
void CMailFrame::ArmTimer(UINT nIDEvent, int nTicks, BOOL& bArmed)
{
    DisarmTimer(nIDEvent, bArmed);
    if (CTimerTable* pTable = GetFrameTimerTable()) {
        pTable->AddTimer(this, nIDEvent, nTicks, FALSE);
        bArmed = TRUE;
    }
}

// The flag is passed by reference and cleared here, which makes a second call harmless; the
// destructor can therefore stop both timers whether or not they were started.
void CMailFrame::DisarmTimer(UINT nIDEvent, BOOL& bArmed)
{
    if (!bArmed)
        return;
    if (CTimerTable* pTable = GetFrameTimerTable())
        pTable->RemoveTimer(this, nIDEvent);
    bArmed = FALSE;
}

// Ten minutes come to 10 * 60000 / 50 = 12000 ticks. Zero or a negative number counts as one
// minute, 1200 ticks, so the timer can't be armed with no wait.
void CMailFrame::StartCheckTimer(int nMinutes)
{
    ArmTimer(CMailTransfers::kCheckTimer, std::max(nMinutes, 1) * 60000 / kTickMs, m_bCheckTimer);
}

void CMailFrame::StopCheckTimer() { DisarmTimer(CMailTransfers::kCheckTimer, m_bCheckTimer); }

void CMailFrame::StartOutboxTimer() { ArmTimer(CMailTransfers::kOutboxTimer, kOutboxTimerTicks, m_bOutboxTimer); }

void CMailFrame::StopOutboxTimer() { DisarmTimer(CMailTransfers::kOutboxTimer, m_bOutboxTimer); }

// The watchdog is armed only when the transfers answer that the check was taken up; otherwise a
// timer that is already running keeps its time.
void CMailFrame::RequestCheck()
{
    if (m_pTransfers && m_pTransfers->RequestCheck())
        StartOutboxTimer();
}

// Both timers arrive here and the transfers tell them apart by the id. A tick that comes after
// OnClose has dropped the transfers is ignored.
void CMailFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pTransfers)
        m_pTransfers->OnTimer(nIDEvent);
}

CString CMailFrame::GetStatusText() const
{
    CString s;
    if (m_wndStatusBar.m_hWnd)
        s = m_wndStatusBar.GetPaneText(0);
    return s;
}

// ---- what the panes and the transfers ask of the window ----

BOOL CMailFrame::AskNewFolder(CWnd* pParent, CDMFolderEntry*& pParentFolder, CString& strName)
{
    // The caller's folder and name are written only after OK, so a cancelled dialog leaves them as
    // they were.
    CCreateFolderDlg dlg(m_pStore, pParent ? pParent : this);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    pParentFolder = dlg.m_pParent;
    strName = dlg.m_strName;
    return TRUE;
}

CDMFolderEntry* CMailFrame::CreateFolder(CDMFolderEntry* pParent, const CString& strName)
{
    // Without a parent the folder id 0 is passed; without a store the result is null.
    CDMFolderEntry* pEntry =
        m_pStore ? m_pStore->MakeFolder(strName, pParent ? int(pParent->m_nFolderId) : 0) : nullptr;
    NotifyFoldersChanged();
    return pEntry;
}

void CMailFrame::NotifyFoldersChanged()
{
    // Sent and not posted, so the news window has handled the message before the caller goes on.
    if (CFrameWnd* pNews = g_pApp ? g_pApp->GetNewsFrame() : nullptr)
        pNews->SendMessage(WM_MAIL_NEWS_REFRESH, 0, 0);
}

void CMailFrame::RefreshMessageList()
{
    if (m_pFolders)
        m_pFolders->RefreshCurrentFolder();
}

// This overload opens the reading window on a message; the one that takes a text and a type puts
// up a message box.
void CMailFrame::ShowMessage(CMsgHeader* pHeader) { OpenReader(pHeader); }

void CMailFrame::ComposeMessage(CMsgHeader* pHeader, int nMode) { OpenComposer(pHeader, nMode); }

void CMailFrame::SetStatusText(const CString& strText)
{
    // The status bar is created after OnCreateClient, so a text set while the panes are being made
    // is dropped here.
    if (m_wndStatusBar.m_hWnd)
        m_wndStatusBar.SetPaneText(0, strText);
}

void CMailFrame::SetWindowTitle(const CString& strTitle) { SetWindowText(strTitle); }

// Keeps the active view in step with the focus, which IsFolderPaneActive relies on. A window that
// is not a view is ignored.
void CMailFrame::OnPaneFocus(CWnd* pPane)
{
    if (auto* pView = dynamic_cast<CView*>(pPane))
        SetActiveView(pView, FALSE);
}

void CMailFrame::ShowMessage(const CString& strText, UINT nType)
{
    // A report of the window's own receive or send, which may come while
    // the user works elsewhere: the box is the window's, so a close of it
    // asked while it is up waits until it is read.
    AskInWindow(this, strText, MB_OK | MB_TASKMODAL | nType);
}

void CMailFrame::ShowMessageOverComposer(const CString& strText, UINT nType)
{
    // The user who sent from the compose window and wrote on meanwhile sees
    // the box there, the window in front.
    CWnd* pOwner = this;
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    // A compose window that is hidden or already destroyed can't own the box, so the mail window
    // does.
    if (pCompose && IsWindow(pCompose->m_hWnd) && pCompose->IsWindowVisible()) {
        pCompose->SetForegroundWindow();
        pOwner = pCompose;
    }
    CString strCaption;
    strCaption.LoadString(IDS_APP_TITLE);
    VelnaroMessageBox(pOwner->m_hWnd, strText, strCaption, MB_OK | MB_TASKMODAL | nType);
}

BOOL CMailFrame::AskYesNo(const CString& strText)
{
    return AskInWindow(this, strText, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

// The base class counts these calls, so each TRUE needs its own FALSE, or the wait cursor stays.
void CMailFrame::SetWaitCursor(BOOL bWait)
{
    if (bWait)
        BeginWaitCursor();
    else
        EndWaitCursor();
}

void CMailFrame::Beep(UINT nType) { MessageBeep(nType); }

// What a transfer said in the status bar stays there (errors, the number
// retrieved); the list and the title follow the store.
void CMailFrame::RepaintMessageList()
{
    if (m_pFolders)
        m_pFolders->RefreshCurrentFolder(FALSE);
}

void CMailFrame::ShowMessageLeft(const CMsgHeader* pMessage, CDMFolderEntry* pFolder, BOOL bUnread)
{
    if (m_pFolders)
        m_pFolders->FollowMessageLeft(pMessage, pFolder, bUnread);
}

void CMailFrame::ShowMessageCame(CMsgHeader* pMessage, CDMFolderEntry* pFolder)
{
    if (m_pFolders)
        m_pFolders->FollowMessageCame(pMessage, pFolder);
}

void CMailFrame::ActivateMessageList()
{
    if (m_pList && IsWindow(m_pList->m_hWnd))
        SetActiveView(m_pList, FALSE);
}

// The find position is kept as two numbers and not as a pointer to a message, so a freed message
// leaves nothing to clear there.
void CMailFrame::OnHeaderFreed(CMsgHeader*) {}

// ---- the message windows ----

int CMailFrame::OpenComposer(CMsgHeader* pHeader, int nMode)
{
    return OpenMessageComposer(this, pHeader, nMode, messageKindMail);
}

int CMailFrame::OpenReader(CMsgHeader* pHeader) { return OpenMessageReader(this, pHeader, messageKindMail); }

// Null also when the frame that was found shows another kind of view. The message is not handed
// over: the pointer is the one the reading view itself holds.
CMsgHeader* CMailFrame::GetReaderMessage()
{
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    auto* pView = pFrame ? dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView()) : nullptr;
    return pView ? pView->m_pHeader : nullptr;
}

void CMailFrame::CloseReader()
{
    // A reading window whose question or dialog is up stays whole, and the
    // caller finds it there.
    if (CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail))
        CloseWindowAtOnce(pFrame->m_hWnd);
}
int CMailFrame::CloseMessageWindows() { return CloseMailMessageWindows(); }

BOOL CMailFrame::CarriesOut(UINT nRequest)
{
    switch (nRequest) {
    case WM_MAIL_DELETE:
    case WM_MAIL_MOVE_ONE:
    case WM_MAIL_HAS_PREVIOUS:
    case WM_MAIL_OPEN_PREVIOUS:
    case WM_MAIL_HAS_NEXT:
    case WM_MAIL_OPEN_NEXT:
    case WM_MAIL_REPLY:
    case WM_MAIL_REPLY_ALL:
    case WM_MAIL_FORWARD:
    case WM_MAIL_FILE_COMPOSED:
    case WM_MAIL_COMPOSE_OPEN:
    case WM_MAIL_SAVE_TO_FILE:
    case WM_MAIL_OPEN_FILE: return TRUE;
    default: return FALSE;
    }
}

// Headers are matched by address against the folder's own messages, and one that is not found
// there is skipped without being read, so a pointer to a message that has since gone does no harm.
// The set spares a walk through the whole folder for each header.
BOOL CMailFrame::MarkMessagesRead(LONG nFolderId, const std::vector<CMsgHeader*>& headers, int nRead)
{
    CDMFolderEntry* pFolder = m_pStore ? m_pStore->FindFolder(nFolderId) : nullptr;
    if (!pFolder || (nRead != 0 && nRead != 1))
        return FALSE;
    // The messages themselves, each looked up once among the folder's.
    const std::vector<CMsgHeader*> messages = pFolder->GetMessages();
    const std::unordered_set<const CMsgHeader*> inFolder(messages.begin(), messages.end());
    // Set for each message found, even if it already had that mark. The panes and the store follow
    // once after the loop, however many messages were marked.
    BOOL bMarked = FALSE;
    for (CMsgHeader* pHeader : headers)
        if (inFolder.count(pHeader)) {
            pHeader->m_bRead = nRead;
            bMarked = TRUE;
        }
    if (bMarked)
        ShowNewsMarks(pFolder);
    return bMarked;
}

// With a folder pane the saving goes through it, otherwise straight to the store, which is there
// because the caller found pFolder in it. The unread count is taken again only when the folder is
// the one on show, while the folder rows and the list are repainted in any case.
void CMailFrame::ShowNewsMarks(CDMFolderEntry* pFolder)
{
    // The news window asked: it is not told of its own change.
    if (m_pFolders) {
        m_pFolders->SaveFolders();
        m_pFolders->PaintFolderRows();
        if (pFolder == m_pFolders->GetCurrentFolder())
            m_pFolders->CountUnreadMessages(pFolder, TRUE);
    } else {
        m_pStore->Save();
    }
    if (m_pList)
        m_pList->RepaintRows();
}
