#include "mail/mailtransfers.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/msgrefusal.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

BOOL CMailTransfers::s_bFirstErrorDetails = TRUE;
BOOL CMailTransfers::s_bNotConnectedShown = FALSE;
BOOL CMailTransfers::s_bOutboxOffered = FALSE;

namespace {

CString LoadText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}
// A restore step works this long before the window may go on.
constexpr auto kRestoreSlice = std::chrono::milliseconds(30);

// A message size as a user reads it: whole kilobytes below a megabyte.
CString FormatByteSize(uint64_t nBytes)
{
    CString strText;
    if (nBytes < 1024 * 1024)
        strText.Format("%d KB", int((nBytes + 1023) / 1024));
    else
        strText.Format("%.1f MB", double(nBytes) / (1024.0 * 1024.0));
    return strText;
}

CString WriteScratch(const std::string& strText)
{
    CString strPath = CreateMailScratchFile("savemail");
    if (strPath.IsEmpty())
        return strPath;
    CFile out;
    bool ok = out.Open(strPath, CFile::modeCreate | CFile::modeWrite);
    try {
        if (ok) {
            out.Write(strText.data(), UINT(strText.size()));
            out.Close();
        }
    } catch (const CFileException&) {
        out.Abort();
        ok = false;
    }
    if (!ok) {
        RemoveFile(strPath);
        strPath.Empty();
    }
    return strPath;
}
}  // namespace

void CMailSession::OnStatus(int nStep)
{
    if (!m_bReleased)
        m_owner.OnStatus(*this, nStep);
}
void CMailSession::OnServerReply(int nStep, const char* pszReply)
{
    if (!m_bReleased)
        m_owner.OnServerReply(*this, nStep, pszReply);
}
void CMailSession::StateEnd(int nStep, int nError)
{
    if (!m_bReleased)
        m_owner.StateEnd(*this, nStep, nError);
}
int CMailSession::OnMessageReceived(int nMessage, uint64_t, LPCTSTR lpszFile)
{
    return m_owner.OnMessageReceived(nMessage, lpszFile);
}
void CMailSession::OnMessageCount(int nCount)
{
    if (!m_bReleased)
        m_owner.OnMessageCount(nCount);
}
BOOL CMailSession::CommitReceivedMail() { return m_owner.CommitReceivedMail(); }
BOOL CMailSession::BeginTransmission() { return m_bReleased || m_owner.BeginTransmission(*this); }
void CMailSession::OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving)
{
    if (!m_bReleased)
        m_owner.OnMessageTooLarge(nMessage, nSize, nLimit, bWhileArriving);
}

BEGIN_MESSAGE_MAP(CMailTransfers, CWnd)
    ON_MESSAGE(WM_MAIL_STARTRECEIVE, OnStartReceive)
    ON_MESSAGE(WM_MAIL_SENT, OnMailSent)
    ON_MESSAGE(WM_MAIL_RELEASE, OnRelease)
    ON_MESSAGE(WM_MAIL_RESTORESTEP, OnRestoreStep)
END_MESSAGE_MAP()

CMailTransfers::CMailTransfers(CDMFolder& store, IMailTransferView& view, const CMailTransferSettings& settings)
    : m_store(store), m_view(view), m_settings(settings)
{
    if (!CreateEx(0, AfxRegisterWndClass(0), "Velnaro Mail Transfers", 0, 0, 0, 0, 0, nullptr, 0))
        AfxThrowResourceException();
    s_bFirstErrorDetails = TRUE;
    m_bBackup = GetBackupSwitch(m_settings.strMailboxDirectory, m_settings.bKeepBackup);
    m_store.AddHolder(this);
}

CMailTransfers::~CMailTransfers()
{
    m_store.RemoveHolder(this);
    m_pReceive.reset();
    m_pSend.reset();
    m_released.clear();
    if (m_hWnd)
        DestroyWindow();
}

void CMailTransfers::OnHeaderFreed(CMsgHeader* pHeader)
{
    m_tokened.erase(pHeader);
    for (CQueued& queued : m_queue)
        if (queued.pOriginal == pHeader)
            queued.pOriginal = nullptr;
    std::erase_if(m_queue, [pHeader](const CQueued& queued) { return queued.pMessage == pHeader; });
    for (CMailSession* pSession : {m_pSend.get(), m_pReceive.get()})
        if (pSession && pSession->m_pOutgoing == pHeader)
            pSession->m_pOutgoing = nullptr;
}

void CMailTransfers::SetSettings(const CMailTransferSettings& settings)
{
    m_settings = settings;
    m_bBackup = GetBackupSwitch(m_settings.strMailboxDirectory, m_settings.bKeepBackup);
}

std::unique_ptr<CMailSession> CMailTransfers::NewSession(int nMode)
{
    auto pSession = std::make_unique<CMailSession>(*this, nMode);
    pSession->m_pSocket = std::make_unique<TAsyncPopSocket>(this, pSession.get());
    pSession->m_pSocket->InstallBlockingHook();
    pSession->m_pSocket->SetMessageLimit(m_settings.nMessageLimit);
    return pSession;
}

void CMailTransfers::Release(CMailSession& session)
{
    if (session.m_bReleased)
        return;
    session.m_bReleased = TRUE;
    NoteSendBack(session);
    // Deleted once the socket's handler has returned, even when a box it
    // shows meanwhile runs a loop of its own; only this connection.
    for (auto* pSlot : {&m_pReceive, &m_pSend})
        if (pSlot->get() == &session)
            m_released.push_back(std::move(*pSlot));
    PostReleaseMessage(m_hWnd, WM_MAIL_RELEASE, reinterpret_cast<WPARAM>(&session), 0);
}

LRESULT CMailTransfers::OnRelease(WPARAM wParam, LPARAM)
{
    // Only the session this release was posted for: another may have been
    // released later, by a handler that still runs.
    auto* pSession = reinterpret_cast<CMailSession*>(wParam);
    std::erase_if(m_released, [pSession](const std::unique_ptr<CMailSession>& p) { return p.get() == pSession; });
    SaveIfSendingEnded();
    return 0;
}

void CMailTransfers::OnSendReceiveNow()
{
    m_nState = stateIdle;
    PostMessage(WM_MAIL_STARTRECEIVE, 0, 0);
}

BOOL CMailTransfers::RequestCheck()
{
    if (m_nState == stateBusy || m_pReceive)
        return FALSE;
    m_nState = stateCheckPending;
    PostMessage(WM_MAIL_STARTRECEIVE, 0, 0);
    return TRUE;
}

LRESULT CMailTransfers::OnStartReceive(WPARAM, LPARAM)
{
    // A box of a session's step is open: the session it tells of must not
    // be released under it. The receive starts once the box is answered.
    if (m_nBoxesUp > 0) {
        m_bReceiveWaiting = TRUE;
        return 0;
    }
    StartReceiveSession();
    return 0;
}

void CMailTransfers::Tell(const CString& strText, UINT nType)
{
    ++m_nBoxesUp;
    m_view.ShowMessage(strText, nType);
    BoxAnswered();
}

BOOL CMailTransfers::Ask(const CString& strText)
{
    ++m_nBoxesUp;
    const BOOL bYes = m_view.AskYesNo(strText);
    BoxAnswered();
    return bYes;
}

void CMailTransfers::BoxAnswered()
{
    if (--m_nBoxesUp == 0 && m_bReceiveWaiting) {
        m_bReceiveWaiting = FALSE;
        PostMessage(WM_MAIL_STARTRECEIVE, 0, 0);
    }
}

void CMailTransfers::StartReceiveSession()
{
    if (m_nState != stateIdle && m_nState != stateCheckPending)
        return;
    if (m_pReceive)
        Release(*m_pReceive);
    m_pReceive = NewSession(1);
    CMailSession& session = *m_pReceive;
    int nError = session.m_pSocket->StartReceive(m_settings.strServer, m_settings.strAccount, m_settings.strPassword,
                                                 m_settings.bRemoveFromServer);
    if (nError)
        OnServerReply(session, popConnect, GetWinsockErrorName(nError));
}

void CMailTransfers::OnStatus(CMailSession&, int nStep)
{
    m_view.SetWaitCursor(TRUE);
    if (nStep == popConnect)
        m_view.SetStatusText("Trying to connect to your mail server...");
    else if (nStep == popSend)
        m_view.SetStatusText("Sending mail message...");
}

void CMailTransfers::ReturnToIdle()
{
    m_nTotal = 0;
    m_nState = stateIdle;
    m_bUnableToConnect = FALSE;
    m_nPosition = 1;
}

namespace {

// What a broken step means, in words; the socket gives the server's last
// answer and its idle time.
CString BrokenStepText(int nError, const CString& strServer, const TAsyncPopSocket* pSocket)
{
    if (nError == WSAETIMEDOUT && pSocket && pSocket->GetIdleSeconds() > 0) {
        CString strText;
        strText.Format("The mail server %s stopped answering: it sent nothing for %d seconds, so the connection was "
                       "ended.",
                       static_cast<LPCTSTR>(strServer), pSocket->GetIdleSeconds());
        return strText;
    }
    switch (nError) {
    case WSAECONNRESET:
    case WSAECONNABORTED: return "The mail server closed the connection.";
    case WSAETIMEDOUT: return "The mail server stopped answering.";
    case WSAENETDOWN:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH: return "The network to the mail server is not there any more.";
    default: break;
    }
    // The socket's own codes: a server that talks nonsense.
    CString s = DescribePopResult(nError, pSocket ? static_cast<LPCTSTR>(pSocket->GetLastReply()) : nullptr);
    if (s.IsEmpty())
        s.Format("The connection to the mail server failed. %s", GetWinsockErrorText(nError));
    return s;
}

}  // namespace

void CMailTransfers::TellBrokenStep(const CMailSession& session, int nStep, int nError)
{
    // A broken connection: the step's status text, which stays, and once
    // per window what happened and what became of the mail.
    static const char* const kTexts[] = {
        "Unable to connect.",       "Error on Authorizing user.", "Password check failed", "Error on Authorizing user.",
        "Unable to Retrieve Mail!", "Unable to Retrieve Mail!",   "Error on sending mail."};
    if (nError == POPSOCKET_MAILNOTSTORED) {
        // The store told the user why it could not save.
        m_view.SetStatusText("The mail received could not be saved; it stays on the mail server.");
        return;
    }
    if (nError == POPSOCKET_MESSAGETOOLARGE)
        return;  // the refused message is named when the receive ends
    m_view.SetStatusText(nStep >= 0 && nStep <= 6 ? kTexts[nStep] : "");
    if (!s_bFirstErrorDetails)
        return;
    s_bFirstErrorDetails = FALSE;
    CString strText;
    const CString strWhat = BrokenStepText(nError, m_settings.strServer, session.m_pSocket.get());
    if (nStep == popSend)
        strText = "Error on sending mail!\n" + strWhat +
                  "\nThe mail you sent is still in the outbox and goes with the next Send.";
    else if (nStep == popRetrieve || nStep == popQuit)
        strText = "Error on retrieving mail!\n" + strWhat +
                  "\nThe messages received before are in your folders; the rest stay on the mail server and come "
                  "with the next Send/Receive.";
    else
        strText = "You cannot connect to your mail server!\n" + strWhat;
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void CMailTransfers::KeepUnknownSend(CMailSession& session)
{
    CString strSubject;
    if (CMsgHeader* pMessage = session.m_pOutgoing) {
        strSubject = pMessage->GetFieldForDisplay("Subject");
        // Neither sent nor waiting: only the user sends it again. The record
        // says so until the store is saved when the sending ends.
        pMessage->SetMark(CMsgHeader::kSendUnknownField);
        std::erase_if(m_queue, [pMessage](const CQueued& queued) { return queued.pMessage == pMessage; });
        m_bSaveDue = TRUE;
        session.m_pOutgoing = nullptr;
    }
    m_view.SetStatusText(LoadText(IDS_MAIL_UNSURE_STATUS));
    m_view.RepaintMessageList();
    CString strText;
    strText.Format(LoadText(IDS_MAIL_SEND_UNKNOWN), static_cast<LPCTSTR>(strSubject));
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void CMailTransfers::StateEnd(CMailSession& session, int nStep, int nError)
{
    if (nError != 0) {
        if (nStep == popSend && nError == POPSOCKET_SENDUNKNOWN) {
            KeepUnknownSend(session);
            return;  // QUIT's end follows
        }
        TellBrokenStep(session, nStep, nError);
        if (nStep == popSend)
            return;  // the session goes on with QUIT; the message stays in the Outbox
        if (session.m_nMode == 1) {
            if (m_nFiled > 0)
                m_store.Save();
            ReturnToIdle();
        }
        m_view.SetWaitCursor(FALSE);
        m_view.RepaintMessageList();
        Release(session);
        TellUnstoredMessages();
        TellMissingFromBackup();
        TellRefusedMessages();
        return;
    }
    switch (nStep) {
    case popConnect: m_view.SetStatusText("Successfully connected to your mail server!"); break;
    case popRetrieve: {
        m_view.SetWaitCursor(TRUE);
        m_view.SetStatusText(RetrievedText());
        TellUnstoredMessages();
        TellMissingFromBackup();
        break;
    }
    case popSend: {
        m_bSent = TRUE;
        m_view.SetStatusText("Mail successfully sent!");
        // Only now does the message leave the Outbox, for Sent.
        CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
        CDMFolderEntry* pSent = m_store.FindFolder(CDMFolder::idSent);
        int nIndex = pOutbox && session.m_pOutgoing ? pOutbox->IndexOfMessage(session.m_pOutgoing) : -1;
        if (nIndex >= 0 && pSent) {
            // The record has it in Sent at once; the store is saved when the
            // sending ends.
            NoteSend(SendStep::sent, session.m_pOutgoing);
            CMsgHeader* pHeader = pOutbox->DetachMessageAt(nIndex);
            pHeader->m_nState = CMsgHeader::stateNormal;
            pHeader->SetMark(CMsgHeader::kSendIdField, FALSE);
            m_tokened.erase(pHeader);
            pSent->AddMessage(pHeader);
            m_bSaveDue = TRUE;
            // Its row leaves the one list and comes into the other; the
            // rest of each stays as it is.
            m_view.ShowMessageLeft(pHeader, pOutbox, pHeader->m_bRead == 0);
            m_view.ShowMessageCame(pHeader, pSent);
        }
        session.m_pOutgoing = nullptr;
        // The report follows the last message that goes: one that left its
        // folder while it waited will not.
        while (!m_queue.empty() && !IsStillToSend(m_queue.front())) {
            const CQueued queued = m_queue.front();
            m_queue.pop_front();
            DropQueued(queued);
        }
        if (m_queue.empty())
            PostMessage(WM_MAIL_SENT, 0, 0);
        break;
    }
    case popQuit: {
        const BOOL bSend = session.m_nMode == 2;
        Release(session);
        m_bSent = FALSE;
        if (bSend) {
            // Each message's rows followed it as it went; the news window
            // takes the folders again once the sending is over.
            SendNextQueued();
            if (!m_pSend)
                m_view.NotifyFoldersChanged();
            m_view.ActivateMessageList();
            break;
        }
        m_view.SetWaitCursor(FALSE);
        ReturnToIdle();
        m_view.NotifyFoldersChanged();
        TellRefusedMessages();
        AskSendOutbox();
        m_view.ActivateMessageList();
        m_view.RepaintMessageList();
        break;
    }
    default: break;
    }
}

void CMailTransfers::OnServerReply(CMailSession& session, int nStep, const char* pszReply)
{
    m_bSent = FALSE;
    if (session.m_nMode == 1 || !m_pReceive)
        ReturnToIdle();
    // The reply is shown as the server wrote it, up to its first line end.
    CString strReply = pszReply ? pszReply : "";
    int nEol = strReply.Find("\r\n");
    if (nEol >= 0)
        strReply = strReply.Left(nEol);
    CString strLower = strReply;
    strLower.MakeLower();
    CString strBox, strStatus;
    const BOOL bRefused = strLower.Find("-err") >= 0;
    const CString strSaid = "\n\nThe server said: \"" + strReply + "\"";
    if (bRefused && nStep == popSend && session.m_pSocket && !session.m_pSocket->HasTransmitted()) {
        // The command itself was refused: the server does not take mail to send.
        strStatus = "The mail server does not accept mail for sending.";
        strBox = "Your mail server does not accept mail for sending. This program sends mail through the POP3 "
                 "server with its \"XTND XMIT\" command, which this server does not know or does not allow you "
                 "to use. Trying again will not help: ask your service provider for a mail server that accepts "
                 "XTND XMIT, or send the message another way. The message stays in the Outbox." +
                 strSaid;
    } else if (bRefused && nStep == popSend) {
        strStatus = "Error on sending mail.";
        strBox = "Your mail server did not accept the message for sending. The message stays in the Outbox." + strSaid;
    } else if (bRefused && nStep == popPass) {
        strStatus = "Password check failed";
        strBox = "Your mail server did not accept the password for your account. Check the password (and the "
                 "account name) in the mail preferences." +
                 strSaid;
    } else if (bRefused && nStep == popUser) {
        strStatus = "Error on Authorizing user.";
        strBox = "Your mail server did not accept your account name. Check the account name in the mail "
                 "preferences." +
                 strSaid;
    } else if (bRefused) {
        strStatus = strReply;
        strBox = "Your mail server is reporting a problem. It may be currently transmitting a message. Try again in "
                 "a few minutes. If the problem persists, please contact your service provider.\n"
                 "\nThe error text from the server is: \n" +
                 strReply;
    } else {
        switch (nStep) {
        case popConnect:
            strBox = "You cannot connect to your mail server!\nEither your modem or network line is not connected or "
                     "your mail preferences are incorrect!";
            strStatus = "Unable to connect.";
            m_bUnableToConnect = TRUE;
            break;
        case popUser:
            strBox =
                "Error on Authorizing user for mail server!\nCheck in mail preferences to see if they are correct! ";
            strStatus = "Error on Authorizing user.";
            break;
        case popPass:
            strBox = "Password check failed on connecting to mail server.\nCheck in mail preferences to change your "
                     "password! ";
            strStatus = "Password check failed";
            break;
        case popAuthorize:
            strBox = "You could not be authorized for the mail server!\nCheck in mail preferences to see if they are "
                     "correct! ";
            strStatus = "Error on Authorizing user.";
            break;
        case popRetrieve:
            strBox = "Error on retrieving mail!\nYou may not be connected to your mail server, or your mail server is "
                     "having problems.";
            strStatus = "Unable to Retrieve Mail!";
            break;
        case popQuit: strBox = "Mail Error on Quit! "; break;
        case popSend:
            strBox = "Error on sending mail!\nYou may not be connected to your mail server, or your mail server is "
                     "having problems. The mail you sent may still be in the outbox.";
            strStatus = "Error on sending mail.";
            break;
        default:
            strBox = CString(pszReply ? pszReply : "") +
                     "\n\nUnknown Mail Error. Please report this mseeage to your mail administrator. ";
            break;
        }
        // The long text once per window; the status text every time.
        if (!s_bFirstErrorDetails)
            strBox.Empty();
        s_bFirstErrorDetails = FALSE;
    }
    m_view.SetStatusText(strStatus);
    if (!strBox.IsEmpty()) {
        m_view.Beep(MB_ICONEXCLAMATION);
        Tell(strBox, MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
    m_view.SetWaitCursor(FALSE);
    Release(session);
}

CString CMailTransfers::RetrievedText() const
{
    // What was filed, not what the server offered: the rest is named with
    // the reason it was passed over.
    CString strText;
    if (m_nFiled == 0)
        strText = "There were no mail messages retrieved.";
    else if (m_nFiled == 1)
        strText = "There was 1 mail message retrieved.";
    else
        strText.Format("There were %ld mail messages retrieved.", long(m_nFiled));
    CString strPassed;
    if (m_nDuplicates > 0)
        strPassed.Format(m_settings.bRemoveFromServer
                             ? "%ld already in your folders (the same Message-ID; removed from the server)"
                             : "%ld already in your folders (the same Message-ID)",
                         long(m_nDuplicates));
    if (!m_refused.empty()) {
        CString strLarge;
        strLarge.Format("%ld too large (left on the server)", long(m_refused.size()));
        strPassed += strPassed.IsEmpty() ? strLarge : ", " + strLarge;
    }
    if (!strPassed.IsEmpty())
        strText += " Passed over: " + strPassed + ".";
    return strText;
}

void CMailTransfers::TellMissingFromBackup()
{
    if (m_nNotBackedUp == 0)
        return;
    CString strText;
    strText.Format("%ld of the messages received could not be added to the backup of your mail \"%s\" (the disk may "
                   "be full); the backup was left as it was before. The messages are in your folders, but reloading "
                   "the backup will not bring them back.",
                   long(m_nNotBackedUp), static_cast<LPCTSTR>(BackupPathIn(m_settings.strMailboxDirectory)));
    m_nNotBackedUp = 0;
    m_view.SetStatusText(strText);
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void CMailTransfers::TellUnstoredMessages()
{
    if (m_nUnstored == 0)
        return;
    CString strText;
    strText.Format("%ld of the messages received could not be stored in your mail file \"%s\". They stay on the "
                   "mail server and come again with the next Send/Receive.",
                   long(m_nUnstored), static_cast<LPCTSTR>(m_store.GetBodyPath()));
    m_nUnstored = 0;
    m_view.SetStatusText(strText);
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void CMailTransfers::OnMessageCount(int nCount)
{
    m_nState = stateBusy;
    if (nCount > 0 && m_settings.bNotifyNewMail)
        m_view.Beep(MB_OK);
    m_nFiled = 0;
    m_nUnstored = 0;
    m_nNotBackedUp = 0;
    m_nDuplicates = 0;
    m_view.SetStatusText(LoadText(IDS_MAIL_RETRIEVING));
    m_nPosition = 1;
    m_nTotal = nCount;
}

int CMailTransfers::OnMessageReceived(int, LPCTSTR lpszFile)
{
    m_view.SetWaitCursor(TRUE);
    CString strText;
    strText.Format("Getting %ld of %ld mail messages...", long(m_nPosition), long(m_nTotal));
    m_view.SetStatusText(strText);
    ++m_nPosition;
    CDMFolder::CFiled filed;
    int nResult = m_store.FileReceivedMessage(lpszFile, &filed);
    // Only the rows of the message filed (and of a copy it stands in for).
    if (filed.pReplaced)
        m_view.ShowMessageLeft(filed.pReplaced, filed.pFolder, FALSE);
    if (filed.pMessage)
        m_view.ShowMessageCame(filed.pMessage, filed.pFolder);
    if (nResult < 0)
        ++m_nUnstored;  // it stays on the server
    if (nResult == 0)
        ++m_nDuplicates;
    if (nResult > 0) {
        ++m_nFiled;
        if (m_bBackup && !AppendToBackup(m_settings.strMailboxDirectory, lpszFile))
            ++m_nNotBackedUp;
    }
    return nResult;
}

void CMailTransfers::OnMessageTooLarge(int nMessage, uint64_t nSize, uint64_t nLimit, BOOL bWhileArriving)
{
    CString strText;
    if (bWhileArriving)
        strText.Format("Message %d on the mail server went on beyond %s, the most one message may have. It was not "
                       "retrieved and stays on the server; the connection was ended there, so the messages "
                       "retrieved before it stay on the server too.",
                       nMessage, FormatByteSize(nLimit).c_str());
    else
        strText.Format("Message %d on the mail server has %s, more than the %s one message may have. It was not "
                       "retrieved and stays on the server.",
                       nMessage, FormatByteSize(nSize).c_str(), FormatByteSize(nLimit).c_str());
    m_refused.push_back(strText);
    m_view.SetStatusText(strText);
}

void CMailTransfers::TellRefusedMessages()
{
    if (m_refused.empty())
        return;
    CString strText;
    for (const CString& strMessage : m_refused)
        strText += strMessage + "\n\n";
    strText += "The limit is the number of megabytes in the key MaxMessageMB of section [mail] of udf.ini.";
    m_refused.clear();
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

BOOL CMailTransfers::CommitReceivedMail()
{
    // Saved once for the whole transfer; the server's deletions become
    // final only after this succeeded.
    return m_nFiled == 0 || m_store.Save();
}

void CMailTransfers::CloseSessions()
{
    // A receive cut short saves what it filed first: then its QUIT may make
    // the server's deletions final. Unsaved, the server keeps them.
    if (m_pReceive && m_pReceive->m_pSocket) {
        TAsyncPopSocket& socket = *m_pReceive->m_pSocket;
        const BOOL bSaved = !socket.HasUnsavedDeletions() || CommitReceivedMail();
        socket.LetGo(bSaved);
    }
    if (m_pSend && m_pSend->m_pSocket) {
        // A message that went out whole may be on the server already: going
        // now, its end is not known. One that did not waits again.
        const BOOL bUnknown = m_pSend->m_pSocket->IsAwaitingSendVerdict();
        m_pSend->m_pSocket->LetGo(TRUE);
        if (bUnknown)
            KeepUnknownSend(*m_pSend);
        else
            NoteSendBack(*m_pSend);
    }
    // What the sending did so far is saved; the messages that have not gone
    // wait for the next Send.
    SaveSendingResult();
}

BOOL CMailTransfers::QueueAndSend(const CMsgHeader& message)
{
    // No way to send reaches a recipient the content filter refuses.
    if (IsSendingRefused(message))
        return IsSending();
    m_view.SetWaitCursor(TRUE);
    CMsgHeader* pCopy = m_store.AddToOutbox(m_store.FindFolder(CDMFolder::idOutbox), message);
    if (!pCopy)
        return IsSending();
    pCopy->m_nState = CMsgHeader::stateQueued;
    m_view.SetStatusText("Message Queued");
    if (!m_pSend) {
        if (BeginSendingOnDisk(pCopy))
            StartSend(pCopy, &message);
        SaveIfSendingEnded();
    } else {
        // Saved as waiting, with its token for the record when it goes.
        m_queue.push_back({pCopy, CDMFolder::idOutbox});
        pCopy->SetField(CMsgHeader::kSendIdField, MakeSendToken());
        if (m_store.Save())
            m_tokened.insert(pCopy);
    }
    m_view.NotifyFoldersChanged();
    return IsSending();
}

int CMailTransfers::QueueMessage(CMsgHeader* pMessage)
{
    return QueueMessage(pMessage ? m_store.FindFolderOfMessage(pMessage) : nullptr, pMessage);
}

int CMailTransfers::QueueMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    const int nIndex = int(m_queue.size());
    if (!pFolder || !pMessage || pFolder->IndexOfMessage(pMessage) < 0)
        return nIndex;
    if (std::none_of(m_queue.begin(), m_queue.end(),
                     [pMessage](const CQueued& queued) { return queued.pMessage == pMessage; }))
        m_queue.push_back({pMessage, pFolder->m_nFolderId});
    return nIndex;
}

BOOL CMailTransfers::PrepareQueuedMessage(const CMsgHeader& original, CMsgHeader& out)
{
    // Whatever the message was (a draft, one sent or received before, one
    // moved into the Outbox), it goes only where the content filter lets
    // its header block go; otherwise it stays where it is.
    return PrepareMessageText(original, out) && !IsSendingRefused(out);
}

BOOL CMailTransfers::PrepareMessageText(const CMsgHeader& original, CMsgHeader& out)
{
    const CString strBodyPath = m_store.GetBodyPath();
    // A message sent or received before goes again as a new one, dated now.
    if (original.m_nState == CMsgHeader::stateNormal)
        return original.PrepareResend(out, m_settings.strFullName, m_settings.strReturnAddress, strBodyPath);
    if (original.m_nState == CMsgHeader::stateSavedUnsent) {
        // A draft holds what the user wrote: its fields as written, its text
        // and the files attached made ready to travel as the compose
        // window's Send makes them.
        out.m_strHeaderText = original.BuildHeaderText();
        CString strText;
        original.GetBodyText(strText, strBodyPath);
        out.SetBody(strText);
        original.TakeDraftFiles(out.m_attachmentNames);
        return out.BuildOutgoingMime(6);
    }
    // Otherwise the fields as written (less the program's own) and the
    // stored body, which is the prepared text without its terminating line.
    out.Clone(original);
    if (out.PrepareForSending(strBodyPath))
        return TRUE;
    // Part of it would go, or another message's text with it.
    CString strSubject = original.GetFieldForDisplay("Subject");
    if (strSubject.IsEmpty())
        strSubject = "(no subject)";
    CString strText;
    strText.Format("The message \"%s\" was not sent: its text is no longer whole in your mail file \"%s\". It "
                   "stays in the Outbox; open it to see what is left of it and send it again from there.",
                   static_cast<LPCTSTR>(strSubject), static_cast<LPCTSTR>(strBodyPath));
    m_view.SetStatusText("The message \"" + strSubject + "\" was not sent.");
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
    return FALSE;
}

BOOL CMailTransfers::StartSend(CMsgHeader* pOutboxMessage, const CMsgHeader* pPrepared)
{
    m_pSend = NewSession(2);
    CMailSession& session = *m_pSend;
    session.m_pOutgoing = pOutboxMessage;
    m_bSent = FALSE;
    int nError =
        session.m_pSocket->StartSend(m_settings.strServer, m_settings.strAccount, m_settings.strPassword, *pPrepared);
    if (nError) {
        OnServerReply(session, popConnect, GetWinsockErrorName(nError));
        return FALSE;
    }
    return TRUE;
}

void CMailTransfers::MoveQueuedIntoOutbox(CDMFolderEntry* pOutbox)
{
    m_bMovingQueue = true;
    BOOL bMoved = FALSE;
    // By index: taking a draft out may tell the queue of a freed header.
    for (size_t i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].nFolderId == CDMFolder::idOutbox)
            continue;
        CMsgHeader* pOriginal = m_queue[i].pMessage;
        CDMFolderEntry* pFolder = m_store.FindFolder(m_queue[i].nFolderId);
        CMsgHeader prepared;
        // A message taken out of its folder meanwhile (deleted, moved), or
        // one that cannot be made ready, is not sent.
        CMsgHeader* pCopy = nullptr;
        if (pFolder && pFolder->IndexOfMessage(pOriginal) >= 0 && PrepareQueuedMessage(*pOriginal, prepared))
            pCopy = m_store.AddToOutbox(pOutbox, prepared);
        if (!pCopy) {
            m_queue[i].pMessage = nullptr;
            continue;
        }
        // It goes as a new Outbox message, which moves to Sent once the
        // server took it; a failed send leaves it in the Outbox.
        pCopy->m_nState = CMsgHeader::stateQueued;
        m_view.ShowMessageCame(pCopy, pOutbox);
        const bool bDraft = pOriginal->m_nState == CMsgHeader::stateSavedUnsent;
        m_queue[i] = {pCopy, CDMFolder::idOutbox, !bDraft, bDraft ? nullptr : pOriginal, pFolder->m_nFolderId};
        bMoved = TRUE;
        // The draft has become that message.
        if (bDraft) {
            CMailStore upkeep;
            upkeep.SetFolders(&m_store);
            upkeep.MarkDelete(pFolder, pOriginal);
            m_view.ShowMessageLeft(pOriginal, pFolder, pOriginal->m_bRead == 0);
            m_view.ShowMessageCame(pOriginal, m_store.FindFolder(CDMFolder::idDeleted));
        }
    }
    std::erase_if(m_queue, [](const CQueued& queued) { return !queued.pMessage; });
    m_bMovingQueue = false;
    if (bMoved)
        m_view.NotifyFoldersChanged();
}

bool CMailTransfers::IsStillToSend(const CQueued& queued) const
{
    const CDMFolderEntry* pFolder = m_store.FindFolder(queued.nFolderId);
    if (!pFolder || pFolder->IndexOfMessage(queued.pMessage) < 0)
        return false;
    if (!queued.bCopy)
        return true;
    const CDMFolderEntry* pOriginalFolder = m_store.FindFolder(queued.nOriginalFolderId);
    return queued.pOriginal && pOriginalFolder && pOriginalFolder->IndexOfMessage(queued.pOriginal) >= 0;
}

void CMailTransfers::DropQueued(const CQueued& queued)
{
    // The copy made for it goes too; the message taken out is no longer in
    // the queue when the store tells of the freed copy.
    CDMFolderEntry* pFolder = queued.bCopy ? m_store.FindFolder(queued.nFolderId) : nullptr;
    const int nIndex = pFolder ? pFolder->IndexOfMessage(queued.pMessage) : -1;
    if (nIndex < 0)
        return;
    m_tokened.erase(queued.pMessage);
    m_view.ShowMessageLeft(queued.pMessage, pFolder, queued.pMessage->m_bRead == 0);
    m_store.FreeMessage(pFolder, nIndex);
    m_bSaveDue = TRUE;
    m_view.NotifyFoldersChanged();
}

BOOL CMailTransfers::BeginSendingOnDisk(CMsgHeader* pAlso)
{
    std::vector<CMsgHeader*> given;
    const auto give = [&](CMsgHeader* pMessage) {
        if (!pMessage || m_tokened.count(pMessage))
            return;
        // A token of its own each time: a copy of a message carries the
        // original's.
        pMessage->SetField(CMsgHeader::kSendIdField, MakeSendToken());
        given.push_back(pMessage);
    };
    for (const CQueued& queued : m_queue)
        if (queued.nFolderId == CDMFolder::idOutbox)
            give(queued.pMessage);
    give(pAlso);
    if (!given.empty() || !m_pRecord) {
        if (!m_store.Save())
            return FALSE;  // told; nothing goes that the record could not name
        m_bSaveDue = FALSE;
    }
    m_tokened.insert(given.begin(), given.end());
    if (!m_pRecord) {
        auto pRecord = std::make_unique<CSendRecord>(m_settings.strMailboxDirectory);
        if (!pRecord->Begin()) {
            TellRecordNotWritten(pRecord->GetPath());
            return FALSE;
        }
        m_pRecord = std::move(pRecord);
    }
    return TRUE;
}

BOOL CMailTransfers::NoteSend(SendStep step, const CMsgHeader* pMessage)
{
    const LPCTSTR pszToken = pMessage ? pMessage->GetOwnField(CMsgHeader::kSendIdField) : nullptr;
    return m_pRecord && pszToken && m_pRecord->Note(step, pszToken);
}

BOOL CMailTransfers::BeginTransmission(CMailSession& session)
{
    // A message deleted meanwhile can never be sent again: it needs no note.
    if (!session.m_pOutgoing || NoteSend(SendStep::going, session.m_pOutgoing))
        return TRUE;
    // It waits again, and so do the others.
    session.m_pOutgoing = nullptr;
    m_queue.clear();
    TellRecordNotWritten(m_pRecord ? m_pRecord->GetPath() : m_settings.strMailboxDirectory + CSendRecord::kFileName);
    return FALSE;
}

void CMailTransfers::NoteSendBack(CMailSession& session)
{
    if (session.m_nMode != 2 || !session.m_pOutgoing)
        return;
    NoteSend(SendStep::back, session.m_pOutgoing);
    session.m_pOutgoing = nullptr;
}

void CMailTransfers::TellRecordNotWritten(const CString& strPath)
{
    CString strText;
    strText.Format("Your mail was not sent: the program could not write to \"%s\", where it notes each message "
                   "as it goes so that no message is sent twice. The messages stay in your outbox; make room on "
                   "the disk and send them again.",
                   static_cast<LPCTSTR>(strPath));
    m_view.SetStatusText("Your mail was not sent.");
    m_view.Beep(MB_ICONEXCLAMATION);
    Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void CMailTransfers::SaveSendingResult()
{
    if (!m_bSaveDue && !m_pRecord)
        return;
    m_bSaveDue = FALSE;
    // The record goes once the store holds what it said; a store that could
    // not be saved keeps it for the next load.
    if (m_store.Save() && m_pRecord)
        m_pRecord->End();
    m_pRecord.reset();
    m_tokened.clear();
}

void CMailTransfers::SaveIfSendingEnded()
{
    if (!m_pSend)
        SaveSendingResult();
}

int CMailTransfers::SendNextQueued()
{
    if (m_pSend || m_bMovingQueue)
        return int(m_queue.size());
    CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
    if (pOutbox)
        MoveQueuedIntoOutbox(pOutbox);
    // A box about a message that cannot go lets other events in: a send
    // may have started meanwhile.
    while (!m_pSend && !m_queue.empty() && pOutbox) {
        const CQueued queued = m_queue.front();
        m_queue.pop_front();
        // A message taken out of the Outbox meanwhile (deleted, moved), or
        // whose original left its folder, is not sent.
        if (!IsStillToSend(queued)) {
            DropQueued(queued);
            continue;
        }
        CMsgHeader* pOutgoing = queued.pMessage;
        CMsgHeader prepared;
        if (!PrepareQueuedMessage(*pOutgoing, prepared))
            continue;
        // The user sends it again knowing it may have gone before.
        if (pOutgoing->IsSendUnknown())
            pOutgoing->SetMark(CMsgHeader::kSendUnknownField, FALSE);
        // The messages to go get their tokens in the saved store once for
        // all of them; one queued since, before it goes.
        if (!BeginSendingOnDisk(m_tokened.count(pOutgoing) ? nullptr : pOutgoing)) {
            m_queue.clear();
            break;
        }
        StartSend(pOutgoing, &prepared);
        break;
    }
    SaveIfSendingEnded();
    return int(m_queue.size());
}

void CMailTransfers::AskSendOutbox()
{
    if (s_bOutboxOffered || m_nState != stateIdle || m_pReceive)
        return;
    m_view.StopOutboxTimer();
    CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
    bool bWaiting = false;
    for (int i = 0; pOutbox && i < pOutbox->GetMessageCount() && !bWaiting; ++i)
        bWaiting = pOutbox->GetHeaderAt(i)->IsWaitingToSend();
    if (!bWaiting)
        return;
    s_bOutboxOffered = TRUE;
    m_view.Beep(MB_OK);
    if (!Ask(LoadText(IDS_MAIL_SEND_OUTBOX)) || m_pReceive)
        return;
    for (int i = pOutbox->GetMessageCount() - 1; i >= 0; --i)
        if (pOutbox->GetHeaderAt(i)->IsWaitingToSend())
            QueueMessage(pOutbox, pOutbox->GetHeaderAt(i));
    SendNextQueued();
}

LRESULT CMailTransfers::OnMailSent(WPARAM, LPARAM)
{
    m_view.SetWaitCursor(FALSE);
    m_view.SetStatusText(LoadText(IDS_MAIL_SENT));
    m_view.Beep(MB_OK);
    if (ReadUdfInt(TRUE, "mail", "sentmsg", 0) <= 0) {
        ++m_nBoxesUp;
        m_view.ShowMessageOverComposer(LoadText(IDS_MAIL_SENT), MB_ICONINFORMATION);
        BoxAnswered();
    }
    return 0;
}

void CMailTransfers::OnTimer(UINT_PTR nIDEvent)
{
    // Nothing starts under a box a step shows; the timers come again.
    if (m_nState == stateBusy || m_nBoxesUp > 0)
        return;
    if (nIDEvent == kOutboxTimer) {
        m_view.StopOutboxTimer();
        if (m_nState == stateCheckPending && !s_bNotConnectedShown) {
            s_bNotConnectedShown = TRUE;
            m_view.SetStatusText("Not connected to the mail server.");
            m_view.Beep(MB_ICONEXCLAMATION);
            Tell("You are not connect to your mail server. You may work offline or check your "
                 "preferences and modem configuration to correct the problem",
                 MB_ICONEXCLAMATION | MB_TASKMODAL);
        } else if (m_nState == stateIdle) {
            AskSendOutbox();
        }
        return;
    }
    if (m_settings.bCheckAutomatically && m_nState == stateIdle)
        PostMessage(WM_MAIL_STARTRECEIVE, 0, 0);
}

CString CMailTransfers::ExtractBackupMessage(int n)
{
    CBackupScanner scanner;
    if (!scanner.Open(m_settings.strMailboxDirectory))
        return CString();
    scanner.ReadAll();
    if (n < 1 || n > scanner.GetCount())
        return CString();
    return WriteScratch(scanner.GetMessage(size_t(n - 1)));
}

void CMailTransfers::RestoreMail()
{
    if (m_pRestore || m_nState == stateBusy || m_pReceive)
        return;
    m_nState = stateBusy;
    m_bBackup = FALSE;  // restored mail is not backed up again
    m_pRestore = std::make_unique<CRestore>();
    if (!m_pRestore->scanner.Open(m_settings.strMailboxDirectory))
        m_pRestore->bCounted = TRUE;
    m_view.SetWaitCursor(TRUE);
    PostMessage(WM_MAIL_RESTORESTEP, 0, 0);
}

LRESULT CMailTransfers::OnRestoreStep(WPARAM, LPARAM)
{
    if (!m_pRestore)
        return 0;
    CRestore& restore = *m_pRestore;
    const auto end = std::chrono::steady_clock::now() + kRestoreSlice;
    // Counting first, as it goes ("Read %ld mail messages!"), then each
    // message filed as a received one; a slice of each at a time, so the
    // window stays alive through a long backup.
    while (!restore.bCounted && std::chrono::steady_clock::now() < end) {
        restore.bCounted = !restore.scanner.ReadBlock([this](LONG n) {
            CString strText;
            strText.Format("Read %ld mail messages!", long(n));
            m_view.SetStatusText(strText);
        });
        if (restore.bCounted && restore.scanner.GetCount() > 0)
            OnMessageCount(int(restore.scanner.GetCount()));
    }
    const LONG n = restore.scanner.GetCount();
    while (restore.bCounted && restore.nNext < n && std::chrono::steady_clock::now() < end) {
        const LONG i = restore.nNext++;
        const CString strPath = WriteScratch(restore.scanner.GetMessage(size_t(i)));
        if (!strPath.IsEmpty()) {
            OnMessageReceived(int(i + 1), strPath);
            RemoveFile(strPath);
        }
        CString strText;
        strText.Format("Reloading %ld of %ld mail messages...", long(i + 1), long(n));
        m_view.SetStatusText(strText);
    }
    if (!restore.bCounted || restore.nNext < n) {
        PostMessage(WM_MAIL_RESTORESTEP, 0, 0);
        return 0;
    }
    m_pRestore.reset();
    if (n == 0) {
        m_view.SetStatusText("There are no messages to reload.");
        m_view.Beep(MB_ICONEXCLAMATION);
        Tell("There are no messages to reload.", MB_ICONEXCLAMATION | MB_TASKMODAL);
    } else if (m_nUnstored > 0) {
        CString strText;
        strText.Format("%ld of the messages of the backup could not be stored in your mail file \"%s\". They "
                       "stay in the backup.",
                       long(m_nUnstored), static_cast<LPCTSTR>(m_store.GetBodyPath()));
        m_nUnstored = 0;
        m_view.SetStatusText(strText);
        m_view.Beep(MB_ICONEXCLAMATION);
        Tell(strText, MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
    m_store.Save();
    m_nState = stateIdle;
    m_bBackup = GetBackupSwitch(m_settings.strMailboxDirectory, m_settings.bKeepBackup);
    m_view.SetWaitCursor(FALSE);
    m_view.RepaintMessageList();
    return 0;
}
