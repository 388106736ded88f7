// The mail window's commands and the private messages of the message
// windows: moving, copying, deleting, marking, composing, finding, Quick
// Read, saving, and the senders' addresses.
#include "mail/mailframe.h"

#include "common/headerwords.h"
#include "core/maildata.h"
#include "core/prefsheet.h"
#include "core/ratedlgs.h"
#include "core/rights.h"
#include "core/userinfo.h"
#include "core/velnaroapp.h"
#include "mail/addrbook.h"
#include "mail/attachdlg.h"
#include "mail/folderdlgs.h"
#include "mail/folderview.h"
#include "mail/maildoc.h"
#include "mail/msgheader.h"
#include "mail/msgrefusal.h"
#include "mail/msgview.h"
#include "mail/outgoing.h"
#include "mail/routedlg.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "platform/base/lasterror.h"

#include <algorithm>

namespace {
CString LoadText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}

// The icon value also picks the sound, since MessageBeep takes the same MB_ICON constants as the
// message box. The box is task modal, so the program's other windows take no input until it is
// answered.
void Inform(const CString& strText, UINT nIcon = MB_ICONINFORMATION)
{
    MessageBeep(nIcon);
    AfxMessageBox(strText, MB_OK | nIcon | MB_TASKMODAL);
}
}  // namespace

// ---- moving and copying ----

void CMailFrame::MoveOrCopySelection(BOOL bCopy)
{
    if (!m_pList || !m_pStore)
        return;
    // Noted before the dialog runs and the messages move. After the list is refreshed this pointer
    // is looked up in the store first, and the reader is reopened only when some folder still
    // holds the message.
    CMsgHeader* pShown = GetReaderMessage();
    // A copy of the selection, so the loop below does not depend on what the list selects while
    // messages leave it.
    std::vector<CMsgHeader*> selected = m_pList->GetSelectedMessages();
    if (selected.empty()) {
        Inform(LoadText(IDS_MAIL_NONE_SELECTED));
        return;
    }
    CSelectFolderDlg dlg(m_pStore, this);
    dlg.m_strTitle = LoadText(bCopy ? IDS_MAIL_COPY_TITLE : IDS_MAIL_MOVE_TITLE);
    dlg.m_strPrompt = LoadText(bCopy ? IDS_MAIL_COPY_PROMPT : IDS_MAIL_MOVE_PROMPT);
    if (dlg.DoModal() == IDOK) {
        CDMFolderEntry* pTarget = dlg.m_pChosen;
        // Move without a choice goes to the top folder; Copy copies nothing.
        if (!pTarget && !bCopy)
            pTarget = m_pStore->FindFolder(CDMFolder::idRoot);
        CDMFolderEntry* pSource = m_pList->GetListFolder();
        CWaitCursor wait;
        // Moving a message to the folder it is already in is skipped, while copying into the same
        // folder is allowed and gives a duplicate. With no target, which is how a copy without a
        // choice ends, nothing happens.
        if (pTarget && pSource && (bCopy || pTarget != pSource)) {
            // The flag is up only around the loop, and one Save follows for the whole batch. An
            // early exit added inside the loop would have to lower the flag and save as well.
            m_pList->m_bDeferSave = TRUE;
            // The selection is walked from its end: with A, B and C selected, C is handled first
            // and A last.
            for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
                if (bCopy)
                    m_pList->CopyMessage(*it, pTarget);
                else
                    m_pList->MoveWithRouting(*it, pTarget, pSource);
            }
            m_pList->m_bDeferSave = FALSE;
            m_pStore->Save();
        }
    }
    NotifyFoldersChanged();
    RefreshMessageList();
    // The reading window's message lives on in its new folder.
    if (pShown && m_pStore->FindFolderOfMessage(pShown))
        OpenReader(pShown);
}

void CMailFrame::OnMoveMessages() { MoveOrCopySelection(FALSE); }
void CMailFrame::OnCopyMessages() { MoveOrCopySelection(TRUE); }

// Moves one message for a message window. The result is 0 only when no folder holds the message; a
// cancelled dialog and a finished move both give 1.
LRESULT CMailFrame::OnMoveMessage(CMsgHeader* pHeader)
{
    CDMFolderEntry* pSource = m_pStore ? m_pStore->FindFolderOfMessage(pHeader) : nullptr;
    if (!pSource)
        return 0;
    CSelectFolderDlg dlg(m_pStore, this);
    dlg.m_strTitle = LoadText(IDS_MAIL_MOVE_ONE_TITLE);
    dlg.m_strPrompt = LoadText(IDS_MAIL_COPY_PROMPT);
    if (dlg.DoModal() != IDOK)
        return 1;
    // OK without a chosen folder means the top folder, as for a move of the selection.
    CDMFolderEntry* pTarget = dlg.m_pChosen ? dlg.m_pChosen : m_pStore->FindFolder(CDMFolder::idRoot);
    // The header to show afterwards is the one MoveMessage returns, not necessarily the one passed
    // in. When the target is missing or is the source folder, the message stays put and its own
    // header is reopened; a null result leaves the reader alone.
    CMsgHeader* pMoved = pTarget && pTarget != pSource ? m_pList->MoveMessage(pHeader, pTarget, pSource) : pHeader;
    RefreshMessageList();
    NotifyFoldersChanged();
    if (pMoved)
        OpenReader(pMoved);
    return 1;
}

// ---- folders ----

void CMailFrame::OnNewFolder()
{
    CDMFolderEntry* pParent = nullptr;
    CString strName;
    if (!AskNewFolder(this, pParent, strName))
        return;
    CDMFolderEntry* pNew = CreateFolder(pParent, strName);
    if (m_pFolders && pNew)
        m_pFolders->SelectFolderRow(pNew);
}

void CMailFrame::OnRouteMail()
{
    if (!m_pStore)
        return;
    CRouteAddressesDlg dlg(m_pStore, this);
    dlg.SetMailWindow(this);
    dlg.DoModal();
    RefreshMessageList();
}

void CMailFrame::OnPreferences()
{
    // The settings are read after the dialog has returned, so they include what the user just
    // changed.
    ShowPreferences(this, PREFS_MAIL);
    const CMailTransferSettings settings = ReadTransferSettings();
    if (m_pTransfers && !IsTransferring()) {
        // An idle transfer object is simply replaced by a new one built with the new settings.
        // During a transfer that would destroy the object doing the work, so the other branch
        // keeps it and only hands it the settings.
        m_pTransfers = std::make_unique<CMailTransfers>(*m_pStore, *this, settings);
    } else if (m_pTransfers) {
        m_pTransfers->SetSettings(settings);
    }
    if (settings.bCheckAutomatically) {
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        // Turning automatic checks on asks for a check at once, and the timer then sets the pace
        // of the later ones. With the option off the timer is stopped, whether or not it was
        // running.
        RequestCheck();
        StartCheckTimer(int(mail.m_nCheckInterval));
        if (CFolderView::CountQueuedMessages(m_pStore->FindFolder(CDMFolder::idOutbox)) > 0)
            SetStatusText("You have unsent mail in your outbox.");
    } else {
        StopCheckTimer();
    }
}

void CMailFrame::OnFileClose() { SendMessage(WM_CLOSE); }

void CMailFrame::OnDelete()
{
    if (!m_pFolders || !m_pList || !m_pStore)
        return;
    CWaitCursor wait;
    // The same command deletes a folder or messages, depending on which pane is active. The folder
    // branch returns before the message branch, and only folders marked as the user's own get as
    // far as the question.
    if (IsFolderPaneActive()) {
        CDMFolderEntry* pFolder = m_pFolders->GetCurrentFolder();
        if (!pFolder)
            return;
        if (!pFolder->m_bUserFolder) {
            Inform("You cannot delete a permanent folder.");
            return;
        }
        if (AfxMessageBox("Are you sure you want to delete this folder and all its contents?",
                          MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return;
        m_pDoc->DeleteFolder(pFolder);
        return;
    }
    CMsgHeader* pCurrent = m_pList->GetCurrentMessage();
    if (!pCurrent)
        return;
    const int nRows = m_pList->GetList().GetRowCount();
    const BOOL bReader = GetReaderMessage() != nullptr;
    // When the selection covers the whole list, no message would be left for the reader to show,
    // so it is closed before the deletion. With 3 rows and 3 selected it closes; with 3 rows and 1
    // selected it stays open.
    if (bReader && int(m_pList->GetSelectedMessages().size()) >= nRows)
        CloseReader();
    // The reader is asked about again because it may just have been closed. FALSE is passed only
    // when the list has more than one row and the reader still has a message; a list with a single
    // row gives TRUE even with the reader open.
    OnDeleteMessages(nRows > 1 && GetReaderMessage() ? FALSE : TRUE, pCurrent);
}

// Deletes for the list and, through OnDeleteMsg, for the message windows, so the header need not
// be the current row or even in the folder on display. The result is that of DeleteMessages, or
// deleteRefused when there is nothing to work on.
LRESULT CMailFrame::OnDeleteMessages(BOOL bStay, CMsgHeader* pHeader)
{
    if (!m_pFolders || !m_pStore || !pHeader)
        return CMailDoc::deleteRefused;
    CWaitCursor wait;
    CDMFolderEntry* pFolder = m_pStore->FindFolderOfMessage(pHeader);
    if (!pFolder)
        return CMailDoc::deleteRefused;
    // The message's folder is brought up first, because the selection read next comes from the
    // list on display.
    if (pFolder != m_pFolders->GetCurrentFolder())
        m_pFolders->SelectFolderRow(pFolder);
    std::vector<CMsgHeader*> selection = m_pList->GetSelectedMessages();
    // The whole selection goes only when it holds at least two messages and the given one is among
    // them. If A and B are selected and a message window asks to delete C, only C is deleted.
    if (selection.size() < 2 || std::find(selection.begin(), selection.end(), pHeader) == selection.end())
        selection = {pHeader};
    // DeleteMessages fills this in with the message to select next; it stays null when there is
    // none, and the list's selection is then left as it is.
    CMsgHeader* pNext = nullptr;
    const int nResult = m_pDoc->DeleteMessages(pFolder, selection, bStay, &pNext);
    if (pNext)
        m_pList->SelectMessage(pNext);
    m_pFolders->CountUnreadMessages(pFolder, TRUE);
    return nResult;
}

// ---- marking ----

void CMailFrame::OnMarkRead()
{
    if (m_pList)
        m_pList->MarkSelection(1);
}

void CMailFrame::OnMarkUnread()
{
    if (m_pList)
        m_pList->MarkSelection(0);
}

void CMailFrame::OnUpdateMessageCommand(CCmdUI* pCmdUI)
{
    // A command on the chosen messages waits until one is chosen: in an
    // empty folder, or with none chosen, it would do nothing.
    pCmdUI->Enable(!IsFolderPaneActive() && m_pList && m_pList->GetList().GetSelectedRow() >= 0);
}

void CMailFrame::OnUpdateRateSender(CCmdUI* pCmdUI)
{
    const CUserInfo* pUser = g_pApp ? g_pApp->GetCurrentUser() : nullptr;
    // Rating needs all of these together: the right to change the installation, a logged-in user
    // whose filter is on, and the message list rather than the folder pane as the active side.
    pCmdUI->Enable(CanChangeInstallation() && pUser && pUser->m_bFilterOn && !IsFolderPaneActive());
}

// ---- transfers ----

void CMailFrame::OnSendReceiveNow()
{
    if (m_pTransfers)
        m_pTransfers->OnSendReceiveNow();
}

void CMailFrame::OnSendSelected()
{
    if (!m_pList || !m_pTransfers)
        return;
    std::vector<CMsgHeader*> selected = m_pList->GetSelectedMessages();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_pTransfers->QueueMessage(*it);
    // All messages are queued first, then the rows are redrawn and the store saved once. Sending
    // starts last, so the queue is already on file when the first message goes out.
    m_pList->RepaintRows();
    m_pStore->Save();
    NotifyFoldersChanged();
    m_pTransfers->SendNextQueued();
}

// ---- composing ----

void CMailFrame::OnCompose() { ComposeOwned(new CMsgHeader, 1); }

// Takes ownership of the header and keeps it in m_pComposed as long as the compose window may use
// it. The caller must not free it. A null header only drops the one held before.
void CMailFrame::ComposeOwned(CMsgHeader* pHeader, int nMode)
{
    // The previous header is parked here until the function returns, so it is still alive while
    // OpenComposer switches to the new one. Resetting m_pComposed directly would free it before
    // that switch.
    std::unique_ptr<CMsgHeader> pOld = std::move(m_pComposed);
    m_pComposed.reset(pHeader);
    if (pHeader)
        OpenComposer(pHeader, nMode);
}

// Modes 2, 3 and 4 are reply to sender, reply to all and forward. Elsewhere here 1 starts a new
// message and 5 opens an existing one for editing.
void CMailFrame::ReplyWithMode(int nMode)
{
    if (!m_pList || m_pList->GetList().GetRowCount() <= 0)
        return;
    CMsgHeader* pHeader = m_pList->GetCurrentMessage();
    // Marked read once the message is quoted: one the content filter
    // refuses is neither quoted nor marked.
    if (pHeader && !OpenComposer(pHeader, nMode))
        return;
    m_pList->MarkSelection(1);
}

void CMailFrame::OnReplyToSender() { ReplyWithMode(2); }
void CMailFrame::OnReplyAll() { ReplyWithMode(3); }
void CMailFrame::OnForward() { ReplyWithMode(4); }

void CMailFrame::OnViewMail()
{
    if (m_pList)
        m_pList->OpenCurrentMessage();
}

// Unlike ComposeOwned, this takes no ownership: the header stays with whoever passed it and must
// outlive its use by the composer.
LRESULT CMailFrame::ComposeWithMode(CMsgHeader* pHeader, int nMode)
{
    if (pHeader)
        OpenComposer(pHeader, nMode);
    return 1;
}

// The header passes to this window through ComposeOwned, so the sender must not free it or use it
// after the next message is composed.
LRESULT CMailFrame::OnComposeOpen(CMsgHeader* pHeader)
{
    ComposeOwned(pHeader, 5);
    return 1;
}

// Files a finished message, either for sending or as a draft. 1 means it was dealt with and the
// compose window may close; 0 means it was not, and the text must be kept.
LRESULT CMailFrame::OnFileComposed(BOOL bSend, CMsgHeader* pMessage, CMsgHeader* pSource)
{
    // A message to be sent is freed here on every way out, so QueueAndSend must not keep the
    // reference it gets. A draft stays the caller's, and OnFileComposedMsg frees it when it came
    // by window message.
    std::unique_ptr<CMsgHeader> owned(bSend ? pMessage : nullptr);
    if (!pMessage || !m_pStore)
        return 0;
    CMailStore& mail = m_pDoc->GetMailStore();
    CDMFolderEntry* pDrafts = nullptr;
    if (bSend) {
        // Into the Outbox and the send queue, after what is being sent: it
        // never stands in for the message a running session sends.
        if (m_pTransfers)
            m_pTransfers->QueueAndSend(*pMessage);
    } else if (!(pDrafts = mail.StoreDraft(*pMessage))) {
        // The compose window stays open with the text.
        CString strText;
        strText.Format("Your message could not be kept as a draft: your mail file \"%s\" could not be written (the "
                       "disk may be full). It stays open so that nothing of it is lost.",
                       static_cast<LPCTSTR>(m_pStore->GetBodyPath()));
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The source is dropped only now, after the new message was queued or the draft stored. The
    // failed draft returns earlier, so the message it was made from is still in the store.
    mail.DropSource(pSource);
    m_pStore->Save();
    NotifyFoldersChanged();
    RefreshMessageList();
    if (!bSend) {
        // The top folder holds no other mail: say where the draft went.
        CString strWhere;
        strWhere.Format("Your message was saved as a draft in the folder \"%s\", at the top of your mail folders. "
                        "Open it there to finish and send it.",
                        static_cast<const char*>(pDrafts->m_strName));
        // The draft names its files; they themselves stay where they are.
        if (pMessage->m_attachmentNames.GetSize() > 0)
            strWhere += " The files you attached stay attached by their names: keep them where they are until the "
                        "message is sent.";
        AfxMessageBox(strWhere, MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

// ---- neighbours ----

LRESULT CMailFrame::HasPreviousMessage(CMsgHeader* pHeader)
{
    CDMFolderEntry* pFolder = m_pStore ? m_pStore->FindFolderOfMessage(pHeader) : nullptr;
    if (!pFolder || !m_pList)
        return 0;
    // Stepping works on the rows of the list, so the list must first show the folder that holds
    // the message. Merely asking for a neighbour can therefore change the folder on display.
    if (pFolder != m_pList->GetListFolder())
        m_pFolders->SelectFolderRow(pFolder);
    // With FALSE the neighbour is looked up without being opened. Its pointer is returned as the
    // result, so callers may test it for zero, which means the first row was reached.
    return reinterpret_cast<LRESULT>(m_pList->StepMessage(pHeader, -1, FALSE));
}

LRESULT CMailFrame::HasNextMessage(CMsgHeader* pHeader)
{
    CDMFolderEntry* pFolder = m_pStore ? m_pStore->FindFolderOfMessage(pHeader) : nullptr;
    if (!pFolder || !m_pList)
        return 0;
    if (pFolder != m_pList->GetListFolder())
        m_pFolders->SelectFolderRow(pFolder);
    return reinterpret_cast<LRESULT>(m_pList->StepMessage(pHeader, +1, FALSE));
}

LRESULT CMailFrame::OnOpenPrevious(CMsgHeader* pHeader)
{
    // This test also brings up the right folder and proves that the list exists, which the steps
    // below rely on. Without an earlier message the same one is reopened and 0 is returned.
    if (!HasPreviousMessage(pHeader)) {
        OpenReader(pHeader);
        return 0;
    }
    // Selected in the list and marked read there, as a message opened from
    // the list is: its row, the folder's count and the store follow.
    CMsgHeader* pOther = m_pList->StepMessage(pHeader, -1, TRUE);
    m_pList->MarkSelection(1);
    // The count is taken after the marking, so that it includes the message just read.
    if (m_pFolders)
        m_pFolders->CountUnreadMessages(m_pFolders->GetCurrentFolder(), TRUE);
    OpenReader(pOther);
    return 1;
}

LRESULT CMailFrame::OnOpenNext(CMsgHeader* pHeader)
{
    // The mirror of OnOpenPrevious, stepping one row down: the test prepares the list, and at the
    // last row the same message is shown again.
    if (!HasNextMessage(pHeader)) {
        OpenReader(pHeader);
        return 0;
    }
    // Selected in the list and marked read there, as a message opened from
    // the list is: its row, the folder's count and the store follow.
    CMsgHeader* pOther = m_pList->StepMessage(pHeader, +1, TRUE);
    m_pList->MarkSelection(1);
    if (m_pFolders)
        m_pFolders->CountUnreadMessages(m_pFolders->GetCurrentFolder(), TRUE);
    OpenReader(pOther);
    return 1;
}

// ---- files ----

LRESULT CMailFrame::OnSaveMessageToFile(CMsgHeader* pHeader)
{
    if (!pHeader)
        return 0;
    // The target path travels inside the header, as one of its own fields, because the window
    // message has no room for it. With the field absent or empty nothing is written.
    LPCTSTR pszPath = pHeader->GetOwnField(CMsgHeader::kSavePathField);
    if (pszPath && *pszPath)
        WriteMailFile(*pHeader, pszPath);
    return 1;
}

LRESULT CMailFrame::OnOpenMailFile(CString strPath)
{
    std::unique_ptr<CMsgHeader> pHeader = ReadMailFile(strPath);
    if (!pHeader)
        return 0;
    if (m_pStore)
        m_pStore->Save();
    // The header read from the file changes owner here, from the local pointer to m_pComposed.
    ComposeOwned(pHeader.release(), 5);
    return 1;
}

void CMailFrame::OnSaveAs()
{
    CMsgHeader* pMessage = m_pList ? m_pList->GetCurrentMessage() : nullptr;
    if (!pMessage || !m_pStore || IsMessageRefused(pMessage))
        return;
    CFileDialog dlg(FALSE, "dmm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Mail File (*.dmm)|*.dmm|Text Files (*.txt)|*.txt||", this);
    if (dlg.DoModal() != IDOK)
        return;
    // The file is written from a separate copy, so preparing it for saving leaves the stored
    // message as it was.
    CMsgHeader copy;
    BuildSaveAsCopy(*pMessage, copy, m_pStore->GetBodyPath());
    // GetLastError is read straight after the failed write, before another call can replace its
    // value. ERROR_OWN_FILE is the one failure that brings up no box here.
    if (!WriteMailFile(copy, dlg.GetPathName()) && GetLastError() != ERROR_OWN_FILE)
        Inform("The message could not be saved to " + dlg.GetPathName() + ".", MB_ICONEXCLAMATION);
}

void CMailFrame::OnSaveAttachments()
{
    if (IsFolderPaneActive() || !m_pList || !m_pStore)
        return;
    CMsgHeader* pMessage = m_pList->GetCurrentMessage();
    if (!pMessage)
        return;
    const CString strBody = m_pStore->GetBodyPath();
    CStringArray names;
    // Any file the list marks, the only part of a message included.
    if (pMessage->ScanAttachments(names, strBody) == 0 || IsMessageRefused(pMessage))
        return;
    CAttachmentsDlg dlg(CAttachmentsDlg::modeSaving, pMessage, this, strBody);
    dlg.m_strTitle = "Save Attachments";
    dlg.DoModal();
}

// ---- tools ----

void CMailFrame::OnQuickRead()
{
    if (IsFolderPaneActive() || !m_pList || !m_pStore)
        return;
    CMsgHeader* pMessage = m_pList->GetCurrentMessage();
    if (!pMessage || IsMessageRefused(pMessage))
        return;
    const CString strBody = m_pStore->GetBodyPath();
    CStringArray names;
    pMessage->ScanAttachments(names, strBody);
    CQuickReadDlg dlg(this);
    // The text starts with one "Name: value" line for each header field that has a value, and the
    // message body is appended after them.
    for (int i = 0; i < pMessage->GetFieldCount(); ++i)
        if (!pMessage->GetFieldValue(i).IsEmpty())
            dlg.m_strText += pMessage->GetFieldName(i) + ": " + pMessage->GetFieldValue(i) + "\r\n";
    CString strShown;
    pMessage->GetBodyText(strShown, strBody);
    dlg.m_strText += strShown;
    CString strName;
    pMessage->GetDisplayAddress("From", strName);
    LPCTSTR pszDate = pMessage->GetField("Date");
    LPCTSTR pszSubject = pMessage->GetField("Subject");
    // A field the message lacks comes back as a null pointer, which is turned into empty text
    // before the parts are joined.
    dlg.m_strSummary = "Name: " + strName + "    Date: " + CString(pszDate ? pszDate : "") +
                       "    Subject: " + CString(pszSubject ? pszSubject : "");
    dlg.DoModal();
}

void CMailFrame::OnFind()
{
    // The position is reset even when the dialog is already open, so choosing Find again starts
    // over from the first folder.
    m_nFindFolder = 0;
    m_nFindMessage = 0;
    if (m_pFindDialog)
        return;
    m_pFindDialog = new CFindReplaceDialog;
    m_pFindDialog->m_fr.Flags |= FR_HIDEUPDOWN | FR_HIDEMATCHCASE | FR_HIDEWHOLEWORD;
    if (!m_pFindDialog->Create(TRUE, m_strFindText, nullptr,
                               FR_DOWN | FR_HIDEUPDOWN | FR_HIDEMATCHCASE | FR_HIDEWHOLEWORD, this))
        m_pFindDialog = nullptr;
}

LRESULT CMailFrame::OnFindReplace(WPARAM, LPARAM lParam)
{
    CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
    if (!pDialog)
        return 0;
    // The dialog also notifies when it closes. That must be handled before the search, and the
    // pointer is dropped so that the next Find creates a new dialog.
    if (pDialog->m_fr.Flags & FR_DIALOGTERM) {
        m_pFindDialog = nullptr;
        m_nFindFolder = 0;
        m_nFindMessage = 0;
        return 0;
    }
    FindNextMatch(pDialog->GetFindString());
    return 0;
}

void CMailFrame::FindNextMatch(const CString& strText)
{
    m_strFindText = strText;
    int nMatch = -1;
    // The search resumes at the remembered folder and message. The result is the folder of the
    // match, with the message's place in nMatch, or a negative number when nothing more is found.
    const int nFolder = m_pFolders ? m_pFolders->FindNext(m_nFindFolder, m_nFindMessage, strText, nMatch) : -1;
    if (nFolder < 0) {
        // After a failed search the position goes back to the start, so pressing Find Next once
        // more searches the whole mailbox again.
        Inform("No more occurances of the text \"" + strText + "\" were found in your mailbox.");
        m_nFindFolder = 0;
        m_nFindMessage = 0;
        return;
    }
    m_nFindFolder = nFolder;
    // One past the match, or the same message would be found for ever: a hit at message 5 of
    // folder 2 makes the next search begin at message 6 of folder 2.
    m_nFindMessage = nMatch + 1;
}

void CMailFrame::OnSenderAddresses()
{
    if (IsFolderPaneActive())
        ShowRoutedAddresses();
    else
        SendSendersToAddressBook();
}

void CMailFrame::ShowRoutedAddresses()
{
    CDMFolderEntry* pFolder = m_pFolders ? m_pFolders->GetCurrentFolder() : nullptr;
    if (!pFolder)
        return;
    // The folder's own rules, by its id (two folders may share a name);
    // each row holds its rule, and Delete removes that rule.
    const LONG nFolderId = pFolder->m_nFolderId;
    CListChoiceDlg dlg(this);
    dlg.m_strTitle = pFolder->m_strName + " Folder";
    dlg.m_strLabel = "Routed Addresses:";
    dlg.m_bHasData = TRUE;
    for (int i = 0; i < m_pStore->GetRouteCount(); ++i) {
        CFolderRoute* pRoute = m_pStore->GetRouteAt(i);
        if (pRoute && pRoute->m_nFolderId == nFolderId && !pRoute->m_strAddress.IsEmpty()) {
            // Text and data are added in pairs, so that the same index in both lists means the
            // same rule.
            dlg.m_texts.push_back(pRoute->m_strAddress);
            dlg.m_data.push_back(reinterpret_cast<DWORD_PTR>(pRoute));
        }
    }
    if (dlg.m_texts.empty())
        return;
    if (dlg.DoModal() != IDC_CHOICE_DELETE || dlg.m_strChosen.IsEmpty())
        return;
    // The rule may have gone while the dialog was up (filing drops a rule
    // whose folder is gone): only the one still held, as listed, goes.
    auto* pRoute = reinterpret_cast<CFolderRoute*>(dlg.m_dwChosen);
    // HoldsRoute must come first: it checks the pointer before anything is read through it, as the
    // rule may have been freed. The folder and address are compared too, in case another rule now
    // sits at that address in memory.
    if (!m_pStore->HoldsRoute(pRoute) || pRoute->m_nFolderId != nFolderId || pRoute->m_strAddress != dlg.m_strChosen)
        return;
    m_pStore->RemoveRoute(pRoute);
    m_pStore->Save();
    Inform("You have removed the routing for the address: " + dlg.m_strChosen, MB_ICONEXCLAMATION);
}

void CMailFrame::SendSendersToAddressBook()
{
    if (!m_pList)
        return;
    std::vector<CMsgHeader*> selected = m_pList->GetSelectedMessages();
    CString strLastName, strLastAddress;
    int nAdded = 0;
    // One message can add two entries, one for its Sender and one for its From field, so the total
    // may exceed the number of messages selected.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        nAdded += AddSendersToAddressBook(**it, strLastName, strLastAddress);
    CString strText;
    // Name and address are spelled out only when one message gave one entry. Three messages with
    // one new address between them get the plain count instead, and so does one message that gave
    // two.
    if (selected.size() == 1 && nAdded == 1) {
        if (!strLastName.IsEmpty())
            strText.Format("%s has been added to your address book with the address: %s",
                           static_cast<LPCTSTR>(strLastName), static_cast<LPCTSTR>(strLastAddress));
        else
            strText.Format("The address %s has been added to your address book with no name.",
                           static_cast<LPCTSTR>(strLastAddress));
    } else if (nAdded == 0) {
        strText = "There were no new addresses added to your address book.";
    } else if (nAdded == 1) {
        strText = "There was 1 new address added to your address book";
    } else {
        strText.Format("The were %ld new addresses added to your address book.", long(nAdded));
    }
    Inform(strText);
}

void CMailFrame::OnAddressBook()
{
    CDMAddrBook* pBook = AcquireAddressBook();
    if (!pBook)
        return;
    pBook->ChooseEntries(this, 0, nullptr);
    g_pApp->ReleaseAddressBook(pBook);
}

void CMailFrame::OnRateSender()
{
    CMsgHeader* pMessage = m_pList && m_pList->GetList().GetRowCount() > 0 ? m_pList->GetCurrentMessage() : nullptr;
    if (!pMessage)
        return;
    CString strAddress;
    pMessage->GetAddress("Sender", strAddress);
    // The Sender field is preferred, and From is used only when Sender gives no address.
    if (strAddress.IsEmpty())
        pMessage->GetAddress("From", strAddress);
    RateURL(this, "mailto:" + strAddress);
}

void CMailFrame::OnHelpTopics()
{
    // Help belongs to the main window, so the command is passed on to it. If this window is itself
    // the main one, posting would bring the command straight back here, hence the comparison.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this)
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

void CMailFrame::OnReloadBackup()
{
    MessageBeep(MB_ICONQUESTION);
    if (AfxMessageBox("Do you want to reload your backed up mail messages now? It could take several minutes.",
                      MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES) {
        if (m_pTransfers)
            m_pTransfers->RestoreMail();
    }
}

void CMailFrame::OnNothing() {}

// ---- private messages ----

namespace {
// The sender must pass the pointer as a CObject pointer, since it is read back as one. Zero, or an
// object of another class, gives null; a pointer to a freed object cannot be detected.
CMsgHeader* HeaderOf(LPARAM lParam) { return dynamic_cast<CMsgHeader*>(reinterpret_cast<CObject*>(lParam)); }
}  // namespace

// WPARAM carries the bStay choice for deleting; the one-line handlers that follow it ignore WPARAM
// and take only the message.
LRESULT CMailFrame::OnDeleteMsg(WPARAM w, LPARAM l) { return OnDeleteMessages(BOOL(w), HeaderOf(l)); }
LRESULT CMailFrame::OnMoveOneMsg(WPARAM, LPARAM l) { return OnMoveMessage(HeaderOf(l)); }
LRESULT CMailFrame::OnHasPreviousMsg(WPARAM, LPARAM l) { return HasPreviousMessage(HeaderOf(l)); }
LRESULT CMailFrame::OnOpenPreviousMsg(WPARAM, LPARAM l) { return OnOpenPrevious(HeaderOf(l)); }
LRESULT CMailFrame::OnHasNextMsg(WPARAM, LPARAM l) { return HasNextMessage(HeaderOf(l)); }
LRESULT CMailFrame::OnOpenNextMsg(WPARAM, LPARAM l) { return OnOpenNext(HeaderOf(l)); }
LRESULT CMailFrame::OnReplyMsg(WPARAM, LPARAM l) { return HeaderOf(l) ? OnComposeReply(HeaderOf(l)) : 0; }
LRESULT CMailFrame::OnReplyAllMsg(WPARAM, LPARAM l) { return HeaderOf(l) ? OnComposeReplyAll(HeaderOf(l)) : 0; }
LRESULT CMailFrame::OnForwardMsg(WPARAM, LPARAM l) { return OnComposeForward(HeaderOf(l)); }
LRESULT CMailFrame::OnFileComposedMsg(WPARAM w, LPARAM l)
{
    CMsgHeader* pMessage = HeaderOf(l);
    // A draft handed over by message is the window's to free too.
    std::unique_ptr<CMsgHeader> owned(w == 1 ? nullptr : pMessage);
    return OnFileComposed(w == 1, pMessage, nullptr);
}
LRESULT CMailFrame::OnComposeOpenMsg(WPARAM, LPARAM l) { return OnComposeOpen(HeaderOf(l)); }
LRESULT CMailFrame::OnSaveToFileMsg(WPARAM, LPARAM l) { return OnSaveMessageToFile(HeaderOf(l)); }

LRESULT CMailFrame::OnOpenFileMsg(WPARAM, LPARAM l)
{
    // The sender hands the path over; it is freed here.
    std::unique_ptr<CString> pPath(reinterpret_cast<CString*>(l));
    return pPath ? OnOpenMailFile(*pPath) : 0;
}

// ---- the address book ----

namespace {
// The name in "Name <address>", "address (Name)" or "\"Name\" <address>",
// its encoded words decoded as the message list shows them; empty for a
// bare address.
CString DisplayNameOf(LPCTSTR lpszValue)
{
    CString strValue = lpszValue ? lpszValue : "";
    CString strName;
    // In "Ann <x>" the bracket is at 4, so the first 4 characters are taken and trimmed to "Ann".
    // A bracket at 0 has no name before it, and the parentheses are tried instead.
    if (const int nOpen = strValue.Find('<'); nOpen > 0) {
        strName = strValue.Left(nOpen);
    } else if (const int nParen = strValue.Find('('); nParen >= 0) {
        const int nClose = strValue.Find(')', nParen);
        // In "x (Ann)" the parentheses are at 2 and 6, so 6 - 2 - 1 = 3 characters are taken from
        // position 3. Without a closing one, the rest of the text is the name.
        strName = strValue.Mid(nParen + 1, (nClose < 0 ? strValue.GetLength() : nClose) - nParen - 1);
    }
    strName.TrimLeft();
    strName.TrimRight();
    strName.Remove('"');
    // Decoded after the cut: a decoded name may hold the characters cut at.
    return CString(DecodeHeaderWords(strName.view()));
}
}  // namespace

// Returns the place of the new entry, or a negative number when there is no book or the book did
// not take the entry. The whole name goes into the first-name field.
int AddToAddressBook(const CString& strName, const CString& strAddress)
{
    CDMAddrBook* pBook = AcquireAddressBook();
    if (!pBook)
        return -1;
    auto* pEntry = new CDMAddrEntry;
    pEntry->SetField(CAddrEntry::fieldFirstName, strName);
    pEntry->SetField(CAddrEntry::fieldEMail, strAddress);
    const int nIndex = pBook->AddUniqueEntry(pEntry, FALSE);
    // An entry the book took belongs to the book; one it refused is still ours and is deleted.
    // Only a changed book is saved, but the book is released either way.
    if (nIndex < 0)
        delete pEntry;
    else
        pBook->Save();
    g_pApp->ReleaseAddressBook(pBook);
    return nIndex;
}

// Returns how many entries were added, 0 to 2. The two strings receive the last one added and are
// left untouched when there was none: if both fields are taken, they hold the name and address
// from From.
int AddSendersToAddressBook(const CMsgHeader& message, CString& strName, CString& strAddress)
{
    int nAdded = 0;
    for (const char* pszField : {"Sender", "From"}) {
        CString strOne, strShown;
        message.GetAddress(pszField, strOne);
        if (strOne.IsEmpty())
            continue;
        strShown = DisplayNameOf(message.GetField(pszField));
        if (AddToAddressBook(strShown, strOne) >= 0) {
            ++nAdded;
            strName = strShown;
            strAddress = strOne;
        }
    }
    return nAdded;
}
