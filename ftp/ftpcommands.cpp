// The FTP window's commands: connecting, the busy rule, the commands of each
// pane, opening items, the context menu and the other tools.
#include "ftp/ftpview.h"
#include "ftp/ftpdlgs.h"
#include "ftp/ftpentry.h"
#include "ftp/ftplocal.h"

#include "browser/browserdlgs.h"
#include "core/url.h"
#include "core/appservices.h"
#include "core/contentfilter.h"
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

BOOL CFTPView::IsSiteRefused(const CString& strAddress, const CString& strDirectory)
{
    CString strUrl = "ftp://" + strAddress;
    if (!strDirectory.IsEmpty() && strDirectory[0] != '/')
        strUrl += "/";
    strUrl += strDirectory;
    URL url(strUrl, URL());
    if (GetContentFilter().IsURLCensored(url, 0) != 1)
        return FALSE;
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox("This location has been censored based on your rating. Access denied.",
                  MB_TASKMODAL | MB_ICONEXCLAMATION);
    return TRUE;
}

CString CFTPView::RemoteTarget(const CString& strTarget) const
{
    if (!strTarget.IsEmpty() && strTarget[0] == '/')
        return strTarget;
    CString strBase = m_strRemoteDirectory;
    if (strTarget == "..") {
        const int nSlash = strBase.ReverseFind('/');
        return nSlash <= 0 ? CString("/") : strBase.Left(nSlash);
    }
    if (strBase.IsEmpty() || strBase[strBase.GetLength() - 1] != '/')
        strBase += "/";
    return strBase + strTarget;
}

BOOL CFTPView::ChangeRemoteDirectory(const CString& strTarget)
{
    if (!m_pConnection || IsSiteRefused(m_strHost, FromServerName(RemoteTarget(strTarget))))
        return FALSE;
    m_bBusy = 1;
    m_pConnection->ChangeDirectory(strTarget);
    return TRUE;
}

void CFTPView::StartConnection(CFtpConnection* pSite)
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
    auto* pConnection = new TFtpClientSocket(this, this);
    pConnection->m_nPort = m_nNextPort;
    m_pConnection = pConnection;
    m_strHost = pSite->GetAddress();
    m_bBusy = 1;
    m_bStopRequested = 0;
    const CString strName = pSite->GetName();
    FillSitesBox(strName);
    if (CFTPDoc* pDoc = GetDocument())
        pDoc->SetDocTitle(strName);
    UpdateButtons();
    const int nResult = pConnection->Connect(pSite->GetAddress(), strUser, strPassword, pSite->GetAccount(),
                                             ToServerName(pSite->GetInitialDirectory()), 0);
    // A connection that could not even start leaves the window free.
    if (nResult != 0 && m_pConnection == pConnection)
        ResetConnection();
    UpdateButtons();
}

void CFTPView::ConnectToSite(CFtpConnection* pSite)
{
    if (!pSite)
        return;
    if (pSite->GetAddress().IsEmpty()) {
        FtpMessageBox("Invalid Internet address.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsSiteRefused(pSite->GetAddress(), pSite->GetInitialDirectory()))
        return;
    if (IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)m_pConnection->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return;
    }
    ResetConnection();
    UpdateButtons();
    StartConnection(pSite);
}

void CFTPView::OnConnect()
{
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX));
    const int nBoxIndex = pBox ? std::max(0, pBox->GetCurSel()) : 0;
    CString strBefore;
    if (pBox && pBox->GetCurSel() >= 0)
        pBox->GetLBText(pBox->GetCurSel(), strBefore);
    CFtpSitesDlg dlg(GetDocument(), this, nBoxIndex, IsConnected());
    dlg.DoModal();
    CFTPDoc* pDoc = GetDocument();
    const int nIndex = dlg.m_nSelectedIndex;
    if (nIndex < 0 || !pDoc || nIndex >= pDoc->GetConnectionCount()) {
        FillSitesBox("Not connected");
    } else if (!IsConnected()) {
        FillSitesBox(pDoc->GetConnection(nIndex)->GetName());
    } else {
        FillSitesBox(dlg.m_pCurrentSite ? dlg.m_pCurrentSite->GetName() : strBefore);
    }
    if (dlg.m_bConnectChosen && pDoc && nIndex >= 0 && nIndex < pDoc->GetConnectionCount())
        ConnectToSite(pDoc->GetConnection(nIndex));
    UpdateButtons();
}

void CFTPView::OnSiteChosen()
{
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX));
    CFTPDoc* pDoc = GetDocument();
    const int nAt = pBox ? pBox->GetCurSel() : -1;
    if (nAt <= 0 || !pDoc || nAt - 1 >= pDoc->GetConnectionCount()) {
        if (nAt == 0 && m_pConnection)
            ResetConnection();
        UpdateButtons();
        return;
    }
    CFtpConnection* pSite = pDoc->GetConnection(nAt - 1);
    if (IsSiteRefused(pSite->GetAddress(), pSite->GetInitialDirectory()))
        return;
    if (IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)m_pConnection->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return;
        ResetConnection();
        if (pSite->GetAddress().IsEmpty()) {
            CString strText;
            strText.Format("Invalid address for %s", (const char*)pSite->GetName());
            FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else if (m_pConnection) {
        ResetConnection();
    }
    StartConnection(pSite);
}

void CFTPView::OnDisconnect()
{
    if (IsConnected()) {
        CString strQuestion;
        strQuestion.Format(kDisconnectQuestion, (const char*)m_pConnection->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") == IDYES)
            ResetConnection();
    } else if (m_pConnection) {
        // Still logging in: nothing to lose, so no question.
        ResetConnection();
    }
    if (!m_pConnection)
        SetStatusText("Not connected");
    UpdateButtons();
}

BOOL CFTPView::CanClose()
{
    if (IsConnected()) {
        CString strQuestion;
        strQuestion.Format("You are connected to %s. Are you sure you want to exit?",
                           (const char*)m_pConnection->GetHostName());
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, "Disconnect?") != IDYES)
            return FALSE;
    }
    if (m_pConnection)
        ResetConnection();
    return TRUE;
}

// ---- the commands of the two panes ----

void CFTPView::OnCopy()
{
    if (FtpMessageBox("Copy selected items?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_nActivePane == FTP_PANE_LOCAL)
        OnUpload();
    else
        OnDownload();
}

void CFTPView::OnUpload()
{
    if (!m_pConnection)
        return;
    if (m_bBusy) {
        ShowBusyMessage();
        return;
    }
    m_bBusy = 1;
    m_bUploading = 1;
    m_nTransferDepth = 0;
    m_strUploadStart = m_strLocalDirectory;
    QueueLocalSelection();
    UploadStep();
}

void CFTPView::OnDownload()
{
    if (!m_pConnection)
        return;
    if (m_bBusy) {
        ShowBusyMessage();
        return;
    }
    m_bBusy = 1;
    m_strDownloadStart = m_strLocalDirectory;
    m_bDownloading = 1;
    m_nTransferDepth = 0;
    QueueRemoteSelection();
    if (!DownloadStep()) {
        m_bBusy = 0;
        m_bDownloading = 0;
        m_bDirectoryInSelection = 0;
        DeleteJobs();
        ReadLocalDirectory();
        UpdateButtons();
        ReportSkippedNames();
    }
}

void CFTPView::DeleteRemoteSelection()
{
    int nRow = -1;
    GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow <= 0 || !m_pConnection)
        return;
    m_bDeleting = 1;
    m_nDeleteDepth = 0;
    m_bBusy = 1;
    QueueRemoteSelection();
    DeleteStep();
}

void CFTPView::OnDelete()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && m_bBusy) {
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

void CFTPView::OnRename()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    CColumnList* pList = bRemote ? GetRemoteList() : GetLocalList();
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(pList, &nRow);
    if (nRow <= 0 || !pEntry)
        return;
    if (bRemote && m_bBusy) {
        ShowBusyMessage();
        return;
    }
    CFtpRenameDlg dlg(this);
    dlg.m_strCurrentDirectory = bRemote ? FromServerName(m_strRemoteDirectory) : m_strLocalDirectory;
    dlg.m_strFrom = pEntry->m_strName;
    dlg.m_strTo = pEntry->m_strName;
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        if (m_pConnection) {
            // The entry goes by the server's own name for it, unless another
            // one was typed.
            const CString strFrom =
                dlg.m_strFrom == pEntry->m_strName ? pEntry->m_strServerName : ToServerName(dlg.m_strFrom);
            m_bBusy = 1;
            m_pConnection->Rename(strFrom, ToServerName(dlg.m_strTo));
        }
        return;
    }
    const CString strFrom = JoinLocalPath(m_strLocalDirectory, dlg.m_strFrom);
    const CString strTo = JoinLocalPath(m_strLocalDirectory, dlg.m_strTo);
    // The answer to "Overwrite?" is obeyed: yes replaces the other file.
    if (!RenameLocalEntry(strFrom, strTo, FALSE) && ReportFileError(3) == IDYES &&
        !RenameLocalEntry(strFrom, strTo, TRUE))
        ReportFileError(3);
    ReadLocalDirectory();
}

void CFTPView::OnChangeDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && m_bBusy) {
        ShowBusyMessage();
        return;
    }
    CFtpChangeDirDlg dlg(this);
    dlg.m_strCurrentDirectory = bRemote ? FromServerName(m_strRemoteDirectory) : m_strLocalDirectory;
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        // The remote base stays where the user's own navigation put it.
        ChangeRemoteDirectory(ToServerName(dlg.m_strNewDirectory));
        return;
    }
    SetLocalDirectory(ResolveLocalDirectory(m_strLocalDirectory, dlg.m_strNewDirectory));
}

void CFTPView::OnCreateDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && m_bBusy) {
        ShowBusyMessage();
        return;
    }
    CFtpCreateDirDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (bRemote) {
        if (m_pConnection) {
            m_bBusy = 1;
            m_pConnection->MakeDirectory(ToServerName(dlg.m_strName));
        }
        return;
    }
    if (MakeLocalDirectory(JoinLocalPath(m_strLocalDirectory, dlg.m_strName))) {
        CWaitCursor wait;
        ReadLocalDirectory();
    } else {
        ReportFileError(0);
    }
}

void CFTPView::OnRemoveDirectory()
{
    const BOOL bRemote = m_nActivePane == FTP_PANE_REMOTE;
    if (bRemote && m_bBusy) {
        ShowBusyMessage();
        return;
    }
    if (FtpMessageBox("Are you sure you want to delete this directory?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!bRemote) {
        DeleteLocalSelection();
        return;
    }
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow > 0 && pEntry && pEntry->IsDirectory() && m_pConnection) {
        m_bBusy = 1;
        m_pConnection->RemoveDirectory(pEntry->m_strServerName);
    }
}

void CFTPView::OnRefresh()
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        CWaitCursor wait;
        ReadLocalDirectory();
        return;
    }
    if (m_bBusy) {
        ShowBusyMessage();
        return;
    }
    if (!m_pConnection)
        return;
    m_bBusy = 1;
    ClearRemoteList();
    m_pConnection->ListDirectory();
}

void CFTPView::OnStop()
{
    SetStatusText("Canceling transfer, please wait...");
    if (m_pConnection && !m_bStopRequested) {
        EnableButton(IDC_FTP_STOP_BUTTON, FALSE);
        m_bStopRequested = 1;
        m_pConnection->Abort();
    }
}

// ---- opening items, the focus and the context menu ----

void CFTPView::OnLocalDoubleClick()
{
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetLocalList(), &nRow);
    if (nRow == 0) {
        SetLocalDirectory(LocalParentDirectory(m_strLocalDirectory));
        return;
    }
    if (!pEntry)
        return;
    if (pEntry->IsDirectory() && !pEntry->IsLink()) {
        CWaitCursor wait;
        SetLocalDirectory(JoinLocalPath(m_strLocalDirectory, pEntry->m_strName));
        return;
    }
    if (!IsConnected())
        return;
    if (m_bBusy) {
        ShowBusyMessage();
        return;
    }
    m_strCurrentName = pEntry->m_strName;
    m_strCurrentServerName = ToServerName(m_strCurrentName);
    if (!IsFtpSendable(m_strCurrentServerName)) {
        NoteSkippedName(m_strCurrentName);
        ReportSkippedNames();
        return;
    }
    CString strText;
    strText.Format("Sending %s", (const char*)m_strCurrentName);
    SetStatusText(strText);
    m_bBusy = 1;
    m_pConnection->PutFile(m_strCurrentServerName, JoinLocalPath(m_strLocalDirectory, m_strCurrentName));
}

void CFTPView::OnRemoteDoubleClick()
{
    if (!IsConnected())
        return;
    if (m_bBusy) {
        ShowBusyMessage();
        return;
    }
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(GetRemoteList(), &nRow);
    if (nRow < 0)
        return;
    if (nRow == 0 || (pEntry && pEntry->IsDirectory() && !pEntry->IsLink())) {
        m_bTakeBase = 1;
        if (!ChangeRemoteDirectory(nRow == 0 ? CString("..") : pEntry->m_strServerName))
            m_bTakeBase = 0;
        return;
    }
    if (!pEntry)
        return;
    m_strCurrentName = pEntry->m_strName;
    m_strCurrentServerName = pEntry->m_strServerName;
    if (!AcceptDownloadTarget(m_strCurrentName)) {
        ReportSkippedNames();
        return;
    }
    m_bBusy = 1;
    m_pConnection->GetFile(m_strCurrentServerName, m_strCurrentName);
}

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
    if (nPane == FTP_PANE_LOCAL)
        OnUpload();
    else
        OnDownload();
}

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
    if (!m_pConnection)
        return;
    CString strAddress = "ftp://" + m_strHost;
    const CString strBase = FromServerName(m_strRemoteBase);
    if (!strBase.IsEmpty() && strBase[0] != '/')
        strAddress += "/";
    RateURL(this, strAddress + strBase);
}

// ---- enabling ----

void CFTPView::OnUpdateConnect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pConnection == nullptr); }
void CFTPView::OnUpdateDisconnect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pConnection != nullptr); }
void CFTPView::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(IsConnected()); }
void CFTPView::OnUpdateRateSite(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pConnection != nullptr); }

void CFTPView::OnUpdateDelete(CCmdUI* pCmdUI)
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        pCmdUI->Enable(!IsOnlyParentSelected(GetLocalList()));
        return;
    }
    pCmdUI->Enable(m_pConnection && !IsOnlyParentSelected(GetRemoteList()) && m_pConnection->m_bDeleSupported);
}

void CFTPView::OnUpdateRename(CCmdUI* pCmdUI)
{
    if (m_nActivePane == FTP_PANE_LOCAL) {
        pCmdUI->Enable(GetLocalList()->GetCurrentRow() > 0);
        return;
    }
    pCmdUI->Enable(m_pConnection && GetRemoteList()->GetCurrentRow() >= 0 && m_pConnection->m_bRnfrSupported);
}

void CFTPView::OnUpdateRemoteConnected(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nActivePane == FTP_PANE_LOCAL || IsConnected());
}

void CFTPView::OnUpdateCreateDirectory(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nActivePane == FTP_PANE_LOCAL || (m_pConnection && m_pConnection->m_bMkdSupported));
}

void CFTPView::OnUpdateRemoveDirectory(CCmdUI* pCmdUI)
{
    CColumnList* pList = m_nActivePane == FTP_PANE_LOCAL ? GetLocalList() : GetRemoteList();
    int nRow = -1;
    CFtpDirEntry* pEntry = GetCurrentEntry(pList, &nRow);
    const BOOL bDirectory = nRow > 0 && pEntry && pEntry->IsDirectory();
    if (m_nActivePane == FTP_PANE_LOCAL)
        pCmdUI->Enable(bDirectory);
    else
        pCmdUI->Enable(m_pConnection && bDirectory && m_pConnection->m_bRmdSupported);
}
