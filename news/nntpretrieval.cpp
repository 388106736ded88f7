#include "news/nntpretrieval.h"

#include "news/groupbrowse.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "mail/msgbody.h"
#include "platform/base/collections.h"
#include "platform/ui/app.h"
#include "platform/ui/cursor.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include "resources/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

// The most articles an overview makes room for before they come: a range of
// numbers larger than that is not taken at its word.
constexpr int64_t kMostExpected = int64_t(1) << 18;

// The article number of an overview line: digits only, at least 1, no
// more than a group keeps; 0 when the field is none.
LONG ParseArticleNumber(const char* psz)
{
    LONG n = 0;
    if (!ParseNntpNumber(psz, kMaxArticleNumber, n))
        return 0;
    while (*psz == ' ')
        ++psz;
    return *psz == '\0' ? n : 0;
}

bool IsAddressStop(char c) { return std::strchr(" ()[]<>,\t", c) != nullptr && c != '\0'; }

}  // namespace

// ---- the owner's side

void INewsJobOwner::SetStatusText(const char* pszText)
{
    if (HWND hFrame = GetNewsFrame(); hFrame && IsWindow(hFrame))
        ::SendMessage(hFrame, WM_NEWS_STATUSTEXT, 0, reinterpret_cast<LPARAM>(pszText));
}

void INewsJobOwner::SetProgressRange(int nSteps)
{
    if (HWND hFrame = GetNewsFrame(); hFrame && IsWindow(hFrame))
        ::SendMessage(hFrame, WM_NEWS_PROGRESSRANGE, 0, nSteps);
}

void INewsJobOwner::StepProgress(int nSteps)
{
    if (HWND hFrame = GetNewsFrame(); hFrame && IsWindow(hFrame))
        ::SendMessage(hFrame, WM_NEWS_PROGRESSSTEP, 0, nSteps);
}

CWnd* INewsJobOwner::GetNewsWindow() { return WindowFromHandle(GetNewsFrame()); }

// ---- overview lines

void SplitOverviewLine(const char* pszLine, std::string& buffer, std::vector<const char*>& fields, size_t nMinFields)
{
    buffer.assign(pszLine ? pszLine : "");
    fields.clear();
    char* p = buffer.data();
    for (;;) {
        while (*p == ' ')
            ++p;
        char* pEnd = std::strchr(p, '\t');
        fields.push_back(p);
        if (!pEnd)
            break;
        *pEnd = '\0';
        p = pEnd + 1;
    }
    while (fields.size() < nMinFields)
        fields.push_back("");
}

CString ExtractMailAddress(const char* pszFrom)
{
    const std::string s = pszFrom ? pszFrom : "";
    const size_t nAt = s.find('@');
    if (nAt == std::string::npos)
        return CString(s.c_str());
    size_t nStart = nAt;
    while (nStart > 0 && !IsAddressStop(s[nStart - 1]))
        --nStart;
    size_t nEnd = nAt + 1;
    while (nEnd < s.size() && !IsAddressStop(s[nEnd]))
        ++nEnd;
    if (nStart == nAt || nEnd == nAt + 1)
        return CString(s.c_str());
    return CString(s.substr(nStart, nEnd - nStart));
}

BOOL IsBlockedAuthor(const CStringArray* pList, const char* pszAddress)
{
    if (!pList || !pszAddress)
        return FALSE;
    for (int i = 0; i < pList->GetSize(); ++i)
        if (pList->GetAt(i).CompareNoCase(pszAddress) == 0)
            return TRUE;
    return FALSE;
}

// ---- the job

TNntpRetrieval::TNntpRetrieval(INewsJobOwner* pOwner, std::vector<CObject*> items)
    : m_pOwner(pOwner), m_items(std::move(items))
{}

CObject* TNntpRetrieval::GetItem(int nIndex) const
{
    if (nIndex == -1)
        nIndex = m_nCurrent;
    return nIndex >= 0 && nIndex < GetItemCount() ? m_items[size_t(nIndex)] : nullptr;
}

BOOL TNntpRetrieval::AdvanceItem(LONG& nArticle)
{
    ++m_nCurrent;
    if (m_nCurrent >= GetItemCount())
        return FALSE;
    auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetItem(-1));
    nArticle = pHeader ? pHeader->m_nArticleNumber : 0;
    return TRUE;
}

CMsgHeader* TNntpRetrieval::GetCurrentHeader() { return DYNAMIC_DOWNCAST(CMsgHeader, GetItem(-1)); }

CString TNntpRetrieval::GetItemServer() const
{
    if (m_items.empty())
        return m_strServer;
    CObject* pItem = GetItem(-1);
    if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, pItem))
        return pSource->GetLocation();
    if (!pItem || !m_pOwner)
        return CString();
    CNewsOutline& outline = m_pOwner->GetOutline();
    const int nRow = outline.FindItem(pItem);
    if (nRow < 0)
        return CString();
    auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, outline.GetRowObject(outline.GetSourceRowOf(nRow)));
    return pSource ? CString(pSource->GetLocation()) : CString();
}

void TNntpRetrieval::OnStatus(int nOperation)
{
    // Each step begins under the wait cursor, which shows over the window
    // until the mouse next moves, when the window under it puts its own
    // shape back.
    SetCursor(LoadStandardCursor(IDC_WAIT));
    if (nOperation != NntpConnect || !m_pOwner)
        return;
    CString strText;
    strText.Format(IDS_NEWS_CONNECTING, static_cast<const char*>(GetItemServer()));
    m_pOwner->SetStatusText(strText);
}

void TNntpRetrieval::ReportFailure(int nOperation, int nError)
{
    m_pOwner->SetBusy(0);
    m_pOwner->RedrawTree();
    m_pOwner->SetProgressRange(0);
    CString strWhy;
    if (nError == NNTP_ERR_GROUPNAME) {
        auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetItem(-1));
        strWhy = FormatBadGroupName(pSource ? static_cast<const char*>(pSource->m_strGroup) : nullptr);
    } else {
        strWhy = DescribeNntpResult(nError);
    }
    const CString strText = FormatNewsFailure(GetItemServer(), nOperation, strWhy);
    m_pOwner->SetStatusText(AsStatusLine(strText));
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(GetReportWindow(), strText, MB_ICONEXCLAMATION);
}

void TNntpRetrieval::StateEnd(int nOperation, int nError)
{
    if (!m_pOwner)
        return;
    // The reply could not be read, the connection ended early, or the
    // group's name could not be sent: the operation is over without its
    // result. A refused posting (441) is told by its own box.
    if (nOperation != NntpConnect && nOperation != NntpQuit && IsNntpFailure(nError)) {
        ReportFailure(nOperation, nError);
        return;
    }
    if (nError != 0 && nOperation != NntpConnect)
        return;  // never the success of the step
    CString strText;
    switch (nOperation) {
    case NntpConnect:
        strText.LoadString(nError == 0 ? IDS_NEWS_CONNECTED : IDS_NEWS_CONNECT_FAILED);
        m_pOwner->SetStatusText(strText);
        break;
    case NntpGroupUpdate: {
        auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetItem(-1));
        if (!pSource)
            break;
        CNewsOutline& outline = m_pOwner->GetOutline();
        const int nRow = outline.RefreshSourceRow(pSource);
        if (nRow < 0)
            break;
        outline.ClearNewMarks(nRow);
        m_pOwner->RedrawTree();
        m_pOwner->SetStatusText("Group information updated.");
        m_pOwner->SetStatusText("Removing out-of-date article headers");
        outline.RemoveOldHeaders(nRow, pSource->m_nFirstAvailable);
        m_pOwner->SetStatusText("Adding new article headers");
        m_pOwner->RetrieveNewHeaders(pSource);
        break;
    }
    case NntpOverview:
        ShowOverviewProgress();
        m_pOwner->SetBusy(0);
        m_pOwner->RedrawTree();
        if (m_nRefused > 0) {
            strText.Format("Finished retrieving article headers; %d %s the server sent could not be read or "
                           "named no article asked for, and %s left out.",
                           m_nRefused, m_nRefused == 1 ? "line" : "lines", m_nRefused == 1 ? "was" : "were");
            m_pOwner->SetStatusText(strText);
        } else {
            m_pOwner->SetStatusText("Finished retrieving article headers");
        }
        m_pOwner->SetProgressRange(0);
        break;
    default: break;
    }
}

void TNntpRetrieval::OnServerReply(int nOperation, const char* pszReply)
{
    if (!m_pOwner)
        return;
    if (m_items.empty()) {
        // A posting: the refusal of posting in the group (440) has had its
        // own box; any other is told with the server's words.
        if (nOperation == NntpPost && TAsyncNntpSocket::GetReplyCode(pszReply) == 440)
            return;
    } else if (CObject* pItem = GetItem(-1); !pItem || m_pOwner->GetOutline().FindItem(pItem) < 0) {
        return;
    }
    const CString strServer = GetItemServer();
    m_pOwner->SetBusy(0);
    m_pOwner->RedrawTree();
    ReportNewsServerError(GetReportWindow(), strServer, nOperation, pszReply);
}

void TNntpRetrieval::OnSocketClosed(TAsyncNntpSocket* pSocket)
{
    if (m_pOwner)
        m_pOwner->RemoveConnection(pSocket, 0);
    delete this;
}

int TNntpRetrieval::OnOverviewLine(const char* pszLine)
{
    auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetItem(-1));
    if (!pSource || !m_pOwner)
        return 0;
    // The fields are cut apart in the job's own buffers, used again for every line.
    std::vector<const char*>& fields = m_lineFields;
    SplitOverviewLine(pszLine, m_lineBuffer, fields, 6);
    // A line that does not begin with an article number is no overview line.
    const LONG nArticle = ParseArticleNumber(fields[0]);
    if (nArticle <= 0)
        return -1;
    if (const CStringArray* pNever = m_pOwner->GetNeverDownloadList();
        pNever && pNever->GetSize() > 0 && IsBlockedAuthor(pNever, ExtractMailAddress(fields[2])))
        return 0;
    if (!m_bExpecting) {
        // The first line: the group's numbers tell how many are to come.
        m_bExpecting = TRUE;
        int64_t nExpected = int64_t(pSource->m_nLastAvailable) - nArticle + 1;
        if (pSource->m_nEstimatedCount > 0)
            nExpected = std::min<int64_t>(nExpected, pSource->m_nEstimatedCount);
        m_pOwner->GetOutline().ExpectArticles(pSource, int(std::clamp<int64_t>(nExpected, 0, kMostExpected)));
    }
    // A new header: each field is added once, with no search for an older one.
    const char* const newFields[][2] = {
        {"subject", fields[1]},
        {"from", fields[2]},
        {"date", fields[3]},
        {"message-id", fields[4]},
        {"references", fields[5]},
        {"Path", pSource->GetLocation()},
        {"Newsgroups", pSource->m_strGroup},
    };
    // The header's field text is made the size it needs at once.
    size_t nTextBytes = 0;
    for (const auto& field : newFields)
        nTextBytes += std::strlen(field[0]) + std::strlen(field[1]) + 2;
    auto* pHeader = new CNNTPMsgHeader;
    pHeader->m_nArticleNumber = nArticle;
    pHeader->ReserveFields(int(std::size(newFields)), int(nTextBytes));
    for (const auto& field : newFields)
        pHeader->AddField(field[0], field[1]);
    pHeader->m_strMessageId = fields[4];
    pHeader->SetReferences(fields[5]);
    pHeader->m_bRead = 0;

    // The status line and the progress bar follow a few times a second, not
    // at every line: painting them would cost more than the lines.
    m_nLastAdded = pHeader->m_nArticleNumber;
    ++m_nPendingSteps;
    const DWORD dwNow = GetTickCount();
    if (!m_bStatusShown || dwNow - m_dwLastStatus >= kStatusIntervalMs) {
        m_dwLastStatus = dwNow;
        m_bStatusShown = TRUE;
        ShowOverviewProgress();
    }

    pSource->m_nLastRetrieved = pHeader->m_nArticleNumber;
    if (pSource->m_nFirstRetrieved == 0)
        pSource->m_nFirstRetrieved = pHeader->m_nArticleNumber;
    pSource->m_bModified = 1;

    pHeader->m_strNewsgroup = pSource->m_strGroup;
    if (m_pOwner->GetOutline().InsertArticle(pHeader, 1) < 0) {
        // No row takes it, so no source holds it either.
        delete pHeader;
        return 0;
    }
    m_pOwner->SetModified();
    return 0;
}

void TNntpRetrieval::ShowOverviewProgress()
{
    auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetItem(-1));
    if (!m_pOwner || !pSource || m_nPendingSteps == 0)
        return;
    CString strText;
    strText.Format(IDS_NEWS_ARTICLE_ADDED, int(m_nLastAdded), int(pSource->m_nLastAvailable));
    m_pOwner->SetStatusText(strText);
    m_pOwner->StepProgress(m_nPendingSteps);
    m_nPendingSteps = 0;
}

void TNntpRetrieval::OnRefusedLines(int, int nLines) { m_nRefused += nLines; }

void TNntpRetrieval::OnArticleText(const char* pszText)
{
    auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetItem(-1));
    if (!pHeader || !pszText || !*pszText || !m_pOwner)
        return;
    // The connection hands the body over behind an empty header block, or
    // behind the fields that say how it is written, which the article shown
    // takes with its body.
    const char* pBody = std::strstr(pszText, "\r\n");
    pBody = pBody ? pBody + 2 : pszText + std::strlen(pszText);
    CMsgHeader form;
    m_bodyForm.clear();
    if (pszText[0] == '\r' && std::strncmp(pszText, "\r\n\r\n", 4) == 0) {
        pBody = pszText + 4;
    } else if (const int nForm = form.ParseHeader(pszText, int(std::strlen(pszText))); nForm > 0) {
        pBody = pszText + nForm;
        for (int i = 0; i < form.GetFieldCount(); ++i)
            m_bodyForm.emplace_back(form.GetFieldName(i), form.GetFieldValue(i));
    } else {
        while (*pBody == ' ' || *pBody == '\t')
            ++pBody;
    }
    // The reader took the doubled dots off; the article keeps its text in
    // the stored form every reader of a message takes them off from.
    const CString strStored(StoredBodyOf(pBody));
    pHeader->m_nBodyOffset = 0;
    pHeader->SetBody(strStored);
    pHeader->m_nBodyLength = strStored.GetLength();

    CNewsOutline& outline = m_pOwner->GetOutline();
    const int nRow = outline.FindItem(pHeader);
    if (!pHeader->GetField("Path") || !pHeader->GetField("Newsgroups")) {
        auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, outline.GetRowObject(outline.GetSourceRowOf(nRow)));
        if (pSource && !pHeader->GetField("Path"))
            pHeader->SetField("Path", pSource->GetLocation());
        if (pSource && !pHeader->GetField("Newsgroups"))
            pHeader->SetField("Newsgroups", pSource->m_strGroup);
    }
    // The counters above the row fall only when the article was unread.
    if (nRow >= 0)
        outline.SetReadState(nRow, 1);
    else
        pHeader->m_bRead = 1;
    m_pOwner->SetModified();
}

void TNntpRetrieval::OnArticleBody(const char* pszBody)
{
    if (!m_pOwner)
        return;
    const char* pszText = pszBody ? pszBody : "";
    CMsgHeader* pCurrent = m_pOwner->GetCurrentArticle();
    if (pCurrent) {
        // The article's body, in its stored form already.
        pCurrent->m_nBodyOffset = 0;
        pCurrent->SetBody(pszText);
        pCurrent->m_nBodyLength = LONG(std::strlen(pszText));
        // Shown, saved and quoted as the body is written.
        for (const auto& [strName, strValue] : m_bodyForm)
            pCurrent->SetField(strName, strValue);
    }
    if (!m_pOwner->GetNewsFrame() || !pCurrent)
        return;
    const CString strSubject = pCurrent->GetFieldForDisplay("Subject");
    CString strText;
    strText.Format(IDS_NEWS_BODY_RETRIEVED, static_cast<const char*>(strSubject));
    m_pOwner->SetStatusText(strText);
    pCurrent->RemoveAttachments();
    m_pOwner->ShowArticle(pCurrent);
}

void TNntpRetrieval::OnPostResult(int nCode, const char* pszReply)
{
    switch (nCode) {
    case 240:
        MessageBeep(MB_OK);
        AfxMessageBox(GetReportWindow(), "Your article has been posted successfully.", MB_ICONINFORMATION);
        break;
    case 440:
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(GetReportWindow(), "Server will not allow posting in this news group.", MB_ICONERROR);
        break;
    case 441: {
        CString strText;
        strText.Format("There was an error posting your news article to the news server.\nServer response code: %s",
                       pszReply ? pszReply : "");
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(GetReportWindow(), strText, MB_ICONERROR);
        break;
    }
    default: break;
    }
}
