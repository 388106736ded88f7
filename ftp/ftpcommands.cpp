// The FTP window's commands: connecting, the busy rule, the commands of each
// pane, opening items, the context menu and the other tools.
#include "ftp/ftpview.h"
#include "core/rights.h"
#include "ftp/ftpdlgs.h"
#include "ftp/ftpentry.h"
#include "ftp/ftplocal.h"

#include "browser/browserdlgs.h"
#include "core/alerts.h"
#include "core/appservices.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "platform/base/findfile.h"
#include "platform/base/lasterror.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uimsg.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
const char kDisconnectQuestion[] = "You are connected to %s. Disconnect?";

// The names servers take for an anonymous log-in (and an empty one, which
// the server answers itself).
BOOL IsAnonymousUser(const CString& strUser)
{
    return strUser.IsEmpty() || strUser.CompareNoCase("anonymous") == 0 || strUser.CompareNoCase("ftp") == 0;
}

// The message is posted, not sent, so the handler here returns before the main window acts on it.
// Nothing is posted when the asking frame is itself the main window, or when there is none.
void PassToMainFrame(CWnd* pFrame, UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != pFrame)
        pMain->PostMessage(WM_COMMAND, nID, 0);
}
}  // namespace

void CFTPView::ShowBusyMessage()
{
    FtpMessageBox("Already processing command. Please wait.", MB_OK | MB_ICONEXCLAMATION);
}

// Opens the connection and logs in, without looking for a connection already up: ConnectToSite and
// OnSiteChosen clear the old one first. User name and password are kept in locals, so what is
// typed into the dialog reaches LogIn but is not written back to pSite. Cancel leaves before
// anything is opened.
void CFTPView::StartConnection(CFtpConnection* pSite, int nPort)
{
    CString strUser = pSite->GetUser();
    CString strPassword = pSite->GetPassword();
    // A named user's password that was never stored, or that only another
    // user of the installation can open, is asked for now and kept for this
    // connection only.
    if (pSite->IsPasswordUnreadable() || (strPassword.IsEmpty() && !IsAnonymousUser(strUser))) {
        CAuthorizationDlg dlg(this);
        dlg.m_strName = strUser;
        if (dlg.DoModal() != IDOK) {
            FillSitesBox("Not connected");
            UpdateButtons();
            return;
        }
        strUser = dlg.m_strName;
        strPassword = dlg.m_strPassword;
    }
    // The anonymous password is the common one, never the user's address.
    if (strPassword.IsEmpty())
        strPassword = "anonymous@";
    Engine().OpenConnection(pSite->GetAddress(), nPort);
    const CString strName = pSite->GetName();
    FillSitesBox(strName);
    if (CFTPDoc* pDoc = GetDocument())
        pDoc->SetDocTitle(strName);
    UpdateButtons();
    Engine().LogIn(strUser, strPassword, pSite->GetAccount(), ToServerName(pSite->GetInitialDirectory()));
    UpdateButtons();
}

// Every test and question comes before Reset, so an empty address, a refused site or a No leaves
// the present connection as it was. After them Reset runs without looking at the state, which also
// drops a connection still logging in.
void CFTPView::ConnectToSite(CFtpConnection* pSite, int nPort)
{
    if (!pSite)
        return;
    if (pSite->GetAddress().IsEmpty()) {
        FtpMessageBox("Invalid Internet address.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsFtpSiteRefused(pSite->GetAddress(), pSite->GetInitialDirectory()))
        return;
    if (Engine().IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)Engine().GetConnection()->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return;
    }
    Engine().Reset();
    UpdateButtons();
    StartConnection(pSite, nPort);
}

void CFTPView::OnConnect()
{
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX));
    const int nBoxIndex = pBox ? std::max(0, pBox->GetCurSel()) : 0;
    CString strBefore;
    // The box text is saved because FillSitesBox needs it after the dialog if m_pCurrentSite has
    // become null there, as happens when that site is removed.
    if (pBox && pBox->GetCurSel() >= 0)
        pBox->GetLBText(pBox->GetCurSel(), strBefore);
    CFtpSitesDlg dlg(GetDocument(), this, nBoxIndex, Engine().IsConnected());
    dlg.DoModal();
    CFTPDoc* pDoc = GetDocument();
    const int nIndex = dlg.m_nSelectedIndex;
    // The index is checked against the count as it is after the dialog, where sites can be added
    // or removed. Outside the range the box reads Not connected; without a finished log-in it
    // shows the site picked in the dialog; with one it goes on showing the site it had before.
    if (nIndex < 0 || !pDoc || nIndex >= pDoc->GetConnectionCount()) {
        FillSitesBox("Not connected");
    } else if (!Engine().IsConnected()) {
        FillSitesBox(pDoc->GetConnection(nIndex)->GetName());
    } else {
        FillSitesBox(dlg.m_pCurrentSite ? dlg.m_pCurrentSite->GetName() : strBefore);
    }
    if (dlg.m_bConnectChosen && pDoc && nIndex >= 0 && nIndex < pDoc->GetConnectionCount())
        ConnectToSite(pDoc->GetConnection(nIndex));
    UpdateButtons();
}

// Position 0 of the box is no site, so position n stands for site n - 1: choosing position 3
// connects to site 2 of the document. Choosing position 0 resets the connection, finished or still
// logging in, without a question.
void CFTPView::OnSiteChosen()
{
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX));
    CFTPDoc* pDoc = GetDocument();
    const int nAt = pBox ? pBox->GetCurSel() : -1;
    if (nAt <= 0 || !pDoc || nAt - 1 >= pDoc->GetConnectionCount()) {
        if (nAt == 0 && Engine().GetConnection())
            Engine().Reset();
        UpdateButtons();
        return;
    }
    CFtpConnection* pSite = pDoc->GetConnection(nAt - 1);
    if (IsFtpSiteRefused(pSite->GetAddress(), pSite->GetInitialDirectory()))
        return;
    if (Engine().IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)Engine().GetConnection()->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return;
        Engine().Reset();
        if (pSite->GetAddress().IsEmpty()) {
            CString strText;
            strText.Format("Invalid address for %s", (const char*)pSite->GetName());
            FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else if (Engine().GetConnection()) {
        Engine().Reset();
    }
    StartConnection(pSite, 21);
}

void CFTPView::OnDisconnect()
{
    // GetConnection is already non-null while the log-in is still running, and IsConnected is not
    // yet true then. The order of the two tests keeps the question for a finished log-in.
    if (Engine().IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)Engine().GetConnection()->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") == IDYES)
            Engine().Reset();
    } else if (Engine().GetConnection()) {
        // Still logging in: nothing to lose, so no question.
        Engine().Reset();
    }
    if (!Engine().GetConnection())
        SetStatusText("Not connected");
    UpdateButtons();
}

// FALSE keeps the window open. A log-in still under way gets no question, but like a finished one
// it is reset before TRUE is returned.
BOOL CFTPView::CanClose()
{
    if (Engine().IsConnected()) {
        CString strQuestion;
        strQuestion.Format("You are connected to %s. Are you sure you want to exit?",
                           (const char*)Engine().GetConnection()->GetHostName());
        // The window's own question, whichever window has the focus: a close
        // asked while it is up waits for the answer.
        if (AskInWindow(GetParentFrame(), strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return FALSE;
    }
    if (Engine().GetConnection())
        Engine().Reset();
    return TRUE;
}

// ---- the commands of the two panes ----

void CFTPView::OnCopy()
{
    // The active pane gives the direction: local items go up, remote items come down. OnUpload and
    // OnDownload look for a connection and a busy engine themselves, so EndDrag can call them
    // directly.
    if (FtpMessageBox("Copy selected items?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_nActivePane == FTP_PANE_LOCAL)
        OnUpload();
    else
        OnDownload();
}

// The order matters: BeginOperation sets the state, the selection is queued, and only then does
// the first UploadStep run. The busy test comes before all three, so a transfer under way is not
// mixed with a new one.
void CFTPView::OnUpload()
{
    if (!Engine().GetConnection())
        return;
    if (Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    Engine().BeginOperation(FtpTransferState::uploading);
    QueueLocalSelection();
    Engine().UploadStep();
}

void CFTPView::OnDownload()
{
    if (!Engine().GetConnection())
        return;
    if (Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    Engine().BeginOperation(FtpTransferState::downloading);
    QueueRemoteSelection();
    // FALSE from the first step is taken to mean that there was nothing to fetch, so the operation
    // begun above is ended at once.
    if (!Engine().DownloadStep())
        Engine().EndEmptyDownload();
}

// Expects the caller to have applied the busy rule and asked the question, as OnDelete does. Row 0
// is the parent line and a negative row is none at all; both leave before BeginOperation. The test
// looks at the current row, not at the whole selection.
void CFTPView::DeleteRemoteSelection()
{
    int nRow = -1;
    GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow <= 0 || !Engine().GetConnection())
        return;
    Engine().BeginOperation(FtpTransferState::deleting);
    QueueRemoteSelection();
    Engine().DeleteStep();
}

// The busy rule holds for the remote pane alone, so local items can be deleted during a transfer.
// It is tested before the question so that nobody confirms a deletion that is then refused.
void CFTPView::OnDelete()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    if (FtpMessageBox("Delete selected items?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (bRemote)
        DeleteRemoteSelection();
    else
        DeleteLocalSelection();
}

// Works on the current row, but not on row 0, the parent line. Both name fields start with the
// entry's name, so an untouched From field can be told from a typed one afterwards.
void CFTPView::OnRename()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    CColumnList* pList = bRemote ? GetRemoteList() : GetLocalList();
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(pList, &nRow);
    if (nRow <= 0 || !pEntry)
        return;
    if (bRemote && Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    CFtpRenameDlg dlg(this);
    dlg.m_strCurrentDirectory = bRemote ? FromServerName(Engine().GetRemoteDirectory()) : Engine().GetLocalDirectory();
    dlg.m_strFrom = pEntry->m_strName;
    dlg.m_strTo = pEntry->m_strName;
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        // The entry goes by the server's own name for it, unless another one
        // was typed.
        const CString strFrom =
            dlg.m_strFrom == pEntry->m_strName ? pEntry->m_strServerName : ToServerName(dlg.m_strFrom);
        Engine().Rename(strFrom, ToServerName(dlg.m_strTo));
        return;
    }
    const CString strFrom = JoinLocalPath(Engine().GetLocalDirectory(), dlg.m_strFrom);
    const CString strTo = JoinLocalPath(Engine().GetLocalDirectory(), dlg.m_strTo);
    // A file and a directory never replace each other: that is told, not
    // asked. Otherwise the answer to "Overwrite?" is obeyed: yes replaces
    // the other item (a directory only an empty one).
    const BOOL bFromDirectory = GetLocalKind(strFrom, FALSE) == LOCAL_DIRECTORY;
    const int nToKind = GetLocalKind(strTo, FALSE);
    // Renaming file a to an existing directory b gives 0 for bFromDirectory and 1 for the target
    // test; they differ, so the message is shown and nothing is renamed. With equal kinds or no
    // target the first RenameLocalEntry runs with FALSE. If it fails, ReportLocalFileError(3)
    // tells so, and only a Yes from it leads to the second try with TRUE, whose failure is
    // reported again.
    if (strFrom != strTo && nToKind != LOCAL_NONE && bFromDirectory != (nToKind == LOCAL_DIRECTORY)) {
        CString strText;
        strText.Format(bFromDirectory ? "A file named %s is in the way: a directory cannot replace it."
                                      : "A directory named %s is in the way: a file cannot replace it.",
                       (const char*)dlg.m_strTo);
        FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    } else if (!RenameLocalEntry(strFrom, strTo, FALSE) && ReportLocalFileError(3) == IDYES &&
               !RenameLocalEntry(strFrom, strTo, TRUE)) {
        ReportLocalFileError(3);
    }
    // Read again whatever the outcome, so the pane shows the disk as it is after a failure too.
    ReadLocalDirectory();
}

void CFTPView::OnChangeDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    CFtpChangeDirDlg dlg(this);
    dlg.m_strCurrentDirectory = bRemote ? FromServerName(Engine().GetRemoteDirectory()) : Engine().GetLocalDirectory();
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        // The remote base stays where the user's own navigation put it.
        Engine().ChangeRemoteDirectory(ToServerName(dlg.m_strNewDirectory));
        return;
    }
    SetLocalDirectory(ResolveLocalDirectory(Engine().GetLocalDirectory(), dlg.m_strNewDirectory));
}

void CFTPView::OnCreateDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    CFtpCreateDirDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        Engine().MakeRemoteDirectory(ToServerName(dlg.m_strName));
        return;
    }
    if (MakeLocalDirectory(JoinLocalPath(Engine().GetLocalDirectory(), dlg.m_strName))) {
        CWaitCursor wait;
        ReadLocalDirectory();
    } else {
        ReportLocalFileError(0);
    }
}

void CFTPView::OnRemoveDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    if (FtpMessageBox("Are you sure you want to delete this directory?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A local directory goes the same way as the Delete command, by the selection; the remote
    // branch below takes just the current row, and only if it is a directory other than the parent
    // line.
    if (!bRemote) {
        DeleteLocalSelection();
        return;
    }
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow > 0 && pEntry && pEntry->IsDirectory())
        Engine().RemoveRemoteDirectory(pEntry->m_strServerName);
}

// The local directory can be read while a transfer is running; the remote listing goes through the
// engine and so keeps the busy rule.
void CFTPView::OnRefresh()
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        CWaitCursor wait;
        ReadLocalDirectory();
        return;
    }
    if (Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    Engine().Refresh();
}

void CFTPView::OnStop() { Engine().Stop(); }

// ---- opening items, the focus and the context menu ----

void CFTPView::OnLocalDoubleClick()
{
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetLocalList(), &nRow);
    if (nRow == 0) {
        SetLocalDirectory(LocalParentDirectory(Engine().GetLocalDirectory()));
        return;
    }
    if (!pEntry)
        return;
    // A link is not entered, even one marked as a directory: it goes on to PutOneFile like a file,
    // which needs a finished log-in and an idle engine.
    if (pEntry->IsDirectory() && !pEntry->IsLink()) {
        CWaitCursor wait;
        SetLocalDirectory(JoinLocalPath(Engine().GetLocalDirectory(), pEntry->m_strName));
        return;
    }
    if (!Engine().IsConnected())
        return;
    if (Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    Engine().PutOneFile(pEntry->m_strName);
}

// The connection and busy tests come first here, unlike in the local pane, since even going to the
// parent is a request to the server.
void CFTPView::OnRemoteDoubleClick()
{
    if (!Engine().IsConnected())
        return;
    if (Engine().IsBusy()) {
        ShowBusyMessage();
        return;
    }
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow < 0)
        return;
    if (nRow == 0 || (pEntry && pEntry->IsDirectory() && !pEntry->IsLink())) {
        Engine().EnterRemoteDirectory(nRow == 0 ? CString("..") : pEntry->m_strServerName);
        return;
    }
    if (pEntry)
        Engine().GetOneFile(pEntry->m_strName, pEntry->m_strServerName);
}

// GetWindowRect gives screen coordinates, so the drop point is compared in those. PtInRect leaves
// out the right and bottom edges: for a list from x 100 to 300, 299 is inside and 300 is not.
BOOL CFTPView::IsOverOtherList(int nPane) const
{
    const CColumnList* pFrom = nPane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList();
    const CColumnList* pOther = nPane == FTP_PANE_LOCAL ? GetRemoteList() : GetLocalList();
    CRect rc;
    pOther->GetWindowRect(&rc);
    return rc.PtInRect(pFrom->GetDropPoint());
}

void CFTPView::BeginDrag(int nPane)
{
    (nPane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList())
        ->SetDragCursor(LoadCursorResource(IDC_FTP_DRAG_CURSOR));
}

void CFTPView::MoveDrag(int nPane)
{
    // The drag shape over the other list only: the same list, and anywhere
    // else, is no place to drop on.
    (nPane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList())
        ->SetDragCursor(IsOverOtherList(nPane) ? LoadCursorResource(IDC_FTP_DRAG_CURSOR) : LoadStandardCursor(IDC_NO));
}

void CFTPView::EndDrag(int nPane)
{
    // Dropped on the other list: copied there, without the question Copy asks.
    if (!IsOverOtherList(nPane))
        return;
    // The pane the drag began in gives the direction, not m_nActivePane. The connection and busy
    // tests are still made inside the two commands.
    if (nPane == FTP_PANE_LOCAL)
        OnUpload();
    else
        OnDownload();
}

// m_nActivePane decides which side the pane commands and their enabling work on, and it follows
// the focus. A set m_bIgnoreNextFocus uses up one focus event, from either list, without moving
// it.
void CFTPView::OnLocalFocus()
{
    if (m_bIgnoreNextFocus)
        m_bIgnoreNextFocus = 0;
    else
        m_nActivePane = FTP_PANE_LOCAL;
}

void CFTPView::OnRemoteFocus()
{
    if (m_bIgnoreNextFocus)
        m_bIgnoreNextFocus = 0;
    else
        m_nActivePane = FTP_PANE_REMOTE;
}

void CFTPView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd != GetLocalList() && pWnd != GetRemoteList())
        return;
    // The flag makes the next focus event leave the active pane alone, and the pane is also saved
    // and put back after the menu. Focus changes around the menu therefore cannot switch it, and
    // the focus returns to that pane's list.
    m_bIgnoreNextFocus = 1;
    const int nPane = m_nActivePane;
    CMenu menu;
    if (menu.LoadMenu(IDR_FTP_POPUP))
        if (CMenu* pPopup = menu.GetSubMenu(0))
            pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
    m_nActivePane = nPane;
    (nPane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList())->SetFocus();
}

// ---- the other tools ----

void CFTPView::OnInternetSearch()
{
    CString strQuery;
    if (BrowserServices().DoInternetSearch(this, 2, strQuery) == 1 && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strQuery);
}

void CFTPView::OnDictionary() { BrowserServices().DoReferenceSearch(this, 0, ""); }
void CFTPView::OnEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, ""); }
void CFTPView::OnOpenBrowser() { PassToMainFrame(GetParentFrame(), ID_DESK_BROWSER); }

void CFTPView::OnComposeMail()
{
    if (!g_pApp)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        MailServices().ComposeMessageTo(pMail, "");
    }
}

void CFTPView::OnRateSite()
{
    if (!Engine().GetConnection())
        return;
    CString strAddress = "ftp://" + Engine().GetHost();
    // A slash is added only when the base lacks one: host h with base pub or /pub gives h/pub
    // after the scheme either way. The empty test comes first, so strBase[0] is read only when
    // there is a character.
    const CString strBase = FromServerName(Engine().GetRemoteBase());
    if (!strBase.IsEmpty() && strBase[0] != '/')
        strAddress += "/";
    RateURL(this, strAddress + strBase);
}

// ---- enabling ----

void CFTPView::OnUpdateConnect(CCmdUI* pCmdUI) { pCmdUI->Enable(Engine().GetConnection() == nullptr); }
// A connection object is enough here, so Disconnect is offered during the log-in too; Copy below
// needs the log-in finished.
void CFTPView::OnUpdateDisconnect(CCmdUI* pCmdUI) { pCmdUI->Enable(Engine().GetConnection() != nullptr); }
void CFTPView::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(Engine().IsConnected()); }
void CFTPView::OnUpdateRateSite(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanChangeInstallation() && Engine().GetConnection() != nullptr);
}

// The parent line alone is nothing to delete, in either pane. For the remote pane GetConnection is
// tested before m_bDeleSupported is read through it, since it is null without a connection.
void CFTPView::OnUpdateDelete(CCmdUI* pCmdUI)
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        pCmdUI->Enable(!IsOnlyParentSelected(GetLocalList()));
        return;
    }
    pCmdUI->Enable(Engine().GetConnection() && !IsOnlyParentSelected(GetRemoteList()) &&
                   Engine().GetConnection()->m_bDeleSupported);
}

void CFTPView::OnUpdateRename(CCmdUI* pCmdUI)
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        pCmdUI->Enable(GetLocalList()->GetCurrentRow() > 0);
        return;
    }
    pCmdUI->Enable(Engine().GetConnection() && GetRemoteList()->GetCurrentRow() >= 0 &&
                   Engine().GetConnection()->m_bRnfrSupported);
}

void CFTPView::OnUpdateRemoteConnected(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nActivePane == FTP_PANE_LOCAL || Engine().IsConnected());
}

void CFTPView::OnUpdateCreateDirectory(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nActivePane == FTP_PANE_LOCAL ||
                   (Engine().GetConnection() && Engine().GetConnection()->m_bMkdSupported));
}

// Needs a directory in the current row, and row 0, the parent line, does not count. The remote
// pane also needs a connection whose server is marked as taking RMD, the FTP command for removing
// a directory.
void CFTPView::OnUpdateRemoveDirectory(CCmdUI* pCmdUI)
{
    CColumnList* pList = m_nActivePane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList();
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(pList, &nRow);
    const BOOL bDirectory = nRow > 0 && pEntry && pEntry->IsDirectory();
    if (m_nActivePane == FTP_PANE_LOCAL)
        pCmdUI->Enable(bDirectory);
    else
        pCmdUI->Enable(Engine().GetConnection() && bDirectory && Engine().GetConnection()->m_bRmdSupported);
}
