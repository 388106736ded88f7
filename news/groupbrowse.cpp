/*
 * Runs a news server's group listing for the dialog that owns the sink, and words the boxes and
 * status lines for news failures. StartListing sends the request over a socket that reports back
 * to the sink: progress adds to m_nFound, the finished reply goes to StoreGroupList, and StateEnd
 * or OnServerReply closes the listing. StoreGroupList gets the sink itself as its view of the
 * window. EndListing is the common way out, giving back the cursor and the entry controls. The
 * dialog may have no handle at the time, so m_hWnd is tested before its controls are touched.
 */
#include "news/groupbrowse.h"

#include "news/newsgroupsdlg.h"
#include "news/newssource.h"
#include "news/nntpsock.h"
#include "platform/base/stringtable.h"
#include "platform/ui/dialog.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

#include <algorithm>
#include <string>

namespace {

// What was going on, by NNTP operation, as the error texts say it.
const char* DescribeNewsStep(int nOperation)
{
    switch (nOperation) {
    case NntpConnect: return "connection";
    case 2: return "article retrieval";
    case NntpArticleBody: return "retieval of the message body";
    case NntpGroupUpdate: return "the group update";
    case NntpListGroups: return "newsgroup listing";
    case NntpQuit: return "the quit process";
    default: return "data transfer";
    }
}

}  // namespace

CString FormatNewsServerError(const char* pszServer, int nOperation, const char* pszReply)
{
    std::string reply = pszReply ? pszReply : "";
    // Without a line end find gives npos and the whole reply is kept; "502 No\r\nmore" is cut to
    // "502 No".
    reply = reply.substr(0, reply.find("\r\n"));
    CString strText;
    strText.Format("The following error was reported by the news server %s during %s.\n", pszServer ? pszServer : "",
                   DescribeNewsStep(nOperation));
    strText += "\"";
    strText += reply.c_str();
    strText += "\"";
    return strText;
}

CString FormatNewsFailure(const char* pszServer, int nOperation, const char* pszWhy)
{
    CString strText;
    strText.Format("The following error occurred with the news server %s during %s.\n", pszServer ? pszServer : "",
                   DescribeNewsStep(nOperation));
    strText += pszWhy ? pszWhy : "";
    return strText;
}

CString FormatBadGroupName(const char* pszGroup)
{
    if (!pszGroup || !*pszGroup)
        return "The news source names no newsgroup.";
    CString strText;
    strText.Format("\"%s\" is not a newsgroup name. A newsgroup name has no blanks and only printable ASCII "
                   "characters, and an address holding \"@\" names an article.",
                   pszGroup);
    return strText;
}

CString FormatNoNewsServer(const char* pszGroup)
{
    CString strText;
    strText.Format("The news source \"%s\" names no news server.\nChoose the news server that carries the "
                   "newsgroup in the newsgroup's Properties.",
                   pszGroup ? pszGroup : "");
    return strText;
}

CString AsStatusLine(const CString& strText)
{
    CString strLine = strText;
    strLine.Replace("\n", " ");
    return strLine;
}

void ReportNewsServerError(const CWnd* pOwner, const char* pszServer, int nOperation, const char* pszReply)
{
    MessageBeep(MB_OK);
    AfxMessageBox(pOwner, FormatNewsServerError(pszServer, nOperation, pszReply), MB_ICONEXCLAMATION,
                  IDH_NEWS_SERVER_ERROR);
}

BOOL CheckNewsgroupName(const CString& strGroup)
{
    if (strGroup.IsEmpty() || IsValidGroupName(strGroup))
        return TRUE;
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(FormatBadGroupName(strGroup), MB_ICONEXCLAMATION);
    return FALSE;
}

CGroupBrowseSink::CGroupBrowseSink(CDialog& window, UINT nStatusID, UINT nProgressID)
    : m_window(window), m_nStatusID(nStatusID), m_nProgressID(nProgressID)
{
    MarkOwnedByWindow();
}

CGroupBrowseSink::~CGroupBrowseSink() { DeleteConnection(); }

// Any earlier connection goes first, so the sink has one socket at a time.
void CGroupBrowseSink::MakeConnection()
{
    DeleteConnection();
    m_pSocket = new TAsyncNntpSocket(&m_window, this, 0);
    m_pSocket->InstallBlockingHook();
}

// Works without a connection too, which the destructor relies on. The member is cleared before the
// delete, so GetConnection no longer gives out the dying socket. ShowEntryControls is left alone,
// as it is pure virtual here and the derived part is already gone when the destructor calls this.
void CGroupBrowseSink::DeleteConnection()
{
    TAsyncNntpSocket* pSocket = m_pSocket;
    m_pSocket = nullptr;
    if (pSocket) {
        // Its close report must not reach a sink that is going.
        pSocket->m_pSink = nullptr;
        delete pSocket;
    }
    RestoreCursor();
}

BOOL CGroupBrowseSink::StartListing(const CString& strServer, BOOL bNewGroups)
{
    if (!m_pSocket)
        MakeConnection();
    m_strServer = strServer;
    // The count and the time belong to this request: OnListProgress adds to the count, and
    // GetRequestTime gives out the moment before the command was sent.
    m_nFound = 0;
    m_requestTime = CTime::GetCurrentTime();
    m_bListing = TRUE;
    SetWaitCursor();
    const int nResult = bNewGroups ? m_pSocket->ListNewGroups(strServer) : m_pSocket->ListGroups(strServer);
    // A nonzero result means the request did not start, so the listing is closed here instead of
    // by a report from the socket.
    if (nResult != 0) {
        EndListing();
        return FALSE;
    }
    return TRUE;
}

void CGroupBrowseSink::SetWaitCursor()
{
    HCURSOR hPrevious = SetCursor(LoadStandardCursor(IDC_WAIT));
    // Just the first call saves the cursor; a second one would save the hourglass itself. The
    // arrow stands in for a null handle, because RestoreCursor takes null as nothing saved.
    if (!m_hSavedCursor)
        m_hSavedCursor = hPrevious ? hPrevious : LoadStandardCursor(IDC_ARROW);
}

void CGroupBrowseSink::RestoreCursor()
{
    if (m_hSavedCursor)
        SetCursor(m_hSavedCursor);
    m_hSavedCursor = nullptr;
}

void CGroupBrowseSink::SetStatusText(const char* pszText)
{
    if (!m_window.m_hWnd)
        return;
    m_window.SetDlgItemText(int(m_nStatusID), pszText ? pszText : "");
    // Painted at once, since the text may change again before the message loop gets to a paint
    // message.
    if (CWnd* pStatus = m_window.GetDlgItem(int(m_nStatusID)))
        pStatus->UpdateWindow();
}

void CGroupBrowseSink::ShowStatus(BOOL bShow)
{
    if (CWnd* pStatus = m_window.m_hWnd ? m_window.GetDlgItem(int(m_nStatusID)) : nullptr) {
        pStatus->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        pStatus->EnableWindow(bShow);
    }
}

void CGroupBrowseSink::EndListing()
{
    m_bListing = FALSE;
    RestoreCursor();
    if (m_window.m_hWnd)
        ShowEntryControls(TRUE);
}

void CGroupBrowseSink::OnListProgress(int nLines)
{
    // nLines is the number of new lines, not a total: reports of 100 and then 150 show 250.
    m_nFound += nLines;
    CString strText;
    strText.Format(StringText(IDS_NEWS_GROUPS_FOUND), m_nFound);
    SetStatusText(strText);
    ShowStatus(TRUE);
}

void CGroupBrowseSink::OnGroupList(const char* pszReply)
{
    CString strText;
    strText.Format(StringText(IDS_NEWS_GROUPS_RETRIEVED), m_nFound);
    SetStatusText(strText);
    // 215 is the NNTP reply code that opens a LIST answer; OnNewGroups passes 231, the code for
    // NEWGROUPS.
    StoreGroupList(*this, 215, pszReply);
}

void CGroupBrowseSink::OnNewGroups(const char* pszReply)
{
    if (!pszReply)
        return;
    CString strText;
    strText.Format(StringText(IDS_NEWS_GROUPS_RETRIEVED), m_nFound);
    SetStatusText(strText);
    StoreGroupList(*this, 231, pszReply);
}

void CGroupBrowseSink::OnServerReply(int nOperation, const char* pszReply)
{
    // Read before the box opens, because its modal loop lets other messages run, which can change
    // the flag. The cursor goes back first too, so the box does not appear under an hourglass.
    const BOOL bWasListing = m_bListing;
    RestoreCursor();
    ReportNewsServerError(&m_window, m_strServer, nOperation, pszReply);
    if (bWasListing)
        EndListing();
}

void CGroupBrowseSink::StateEnd(int nOperation, int nError)
{
    // A connection that succeeded matches neither branch, so the listing goes on.
    if (nOperation == NntpConnect && nError != 0) {
        EndListing();
        ReportConnectFailure();
    } else if (nOperation == NntpListGroups || nOperation == NntpNewGroups) {
        EndListing();
        // The list was cut short (the connection went, or the reply could
        // not be read): what came of it is no whole list, and none of it is
        // kept.
        if (nError != 0) {
            CString strWhy = DescribeNntpResult(nError);
            strWhy += "\nNone of the newsgroups it sent were stored.";
            MessageBeep(MB_ICONEXCLAMATION);
            AfxMessageBox(&m_window, FormatNewsFailure(m_strServer, nOperation, strWhy), MB_ICONEXCLAMATION);
        }
    }
}

void CGroupBrowseSink::ReportConnectFailure()
{
    AfxMessageBox(&m_window, StringText(IDS_NEWS_CONNECT_FAILED), MB_ICONEXCLAMATION);
}

void CGroupBrowseSink::ShowProgress(BOOL bShow)
{
    if (CWnd* pProgress = m_window.m_hWnd ? m_window.GetDlgItem(int(m_nProgressID)) : nullptr) {
        pProgress->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        pProgress->EnableWindow(bShow);
    }
}

void CGroupBrowseSink::SetProgressRange(int nMax)
{
    // The limit is passed as a short, so 40000 groups give a range of 0 to 32767. The cast needs
    // m_nProgressID to name a progress bar; nothing checks it.
    if (auto* pProgress =
            static_cast<CProgressCtrl*>(m_window.m_hWnd ? m_window.GetDlgItem(int(m_nProgressID)) : nullptr))
        pProgress->SetRange(0, short(std::min(nMax, 0x7FFF)));
}

void CGroupBrowseSink::SetProgressPos(int nPos)
{
    m_nProgressPos = nPos;
    if (auto* pProgress =
            static_cast<CProgressCtrl*>(m_window.m_hWnd ? m_window.GetDlgItem(int(m_nProgressID)) : nullptr))
        pProgress->SetPos(nPos);
}

void CGroupBrowseSink::StepProgress()
{
    // The bar is redrawn only every so many lines: a long list stays linear.
    ++m_nProgressPos;
    // With the low eight bits as the test, the bar moves at 256, 512 and so on; in between just
    // the count grows.
    if ((m_nProgressPos & 0xFF) == 0)
        SetProgressPos(m_nProgressPos);
}

// The dialog works on a copy of the groups. strChosen goes in as its starting value and changes on
// OK alone, so cancelling keeps the caller's name.
int CGroupBrowseSink::RunNewsgroupsDialog(const CStringArray& groups, CString& strChosen)
{
    CNewsgroupsDlg dlg(&m_window);
    dlg.m_groups.SetSize(groups.GetSize());
    for (int i = 0; i < groups.GetSize(); ++i)
        dlg.m_groups[i] = groups.GetData()[i];
    dlg.m_strChosen = strChosen;
    RestoreCursor();
    const int nResult = int(dlg.DoModal());
    if (nResult == IDOK)
        strChosen = dlg.m_strChosen;
    return nResult;
}

void CGroupBrowseSink::AfterChoose()
{
    if (m_window.m_hWnd)
        ShowEntryControls(TRUE);
}
