/*
 * Runs the NNTP connections behind the news window and keeps the one combined article that the
 * reading window shows. Each connection is a socket with its job, held in m_connections from its
 * start until RemoveConnection or one of the stopping methods takes it out. A socket leaves the
 * list before it is ended, because its end can call back into this object. An update goes from
 * UpdateSource to RetrieveNewHeaders, with the busy count raised while headers come in. A reading
 * request goes through ShowArticles, which puts a placeholder text in the shown article; that text
 * is how the other methods tell waiting from arrived.
 */
#include "news/newsretrievals.h"

#include "news/articlepost.h"
#include "news/groupbrowse.h"
#include "news/newssource.h"
#include "news/nntpheader.h"

#include "core/newsprefsdata.h"
#include "core/newsserversdata.h"
#include "core/velnaroapp.h"
#include "mail/msgrefusal.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

// A null owner is replaced by the built-in m_noOwner, whose methods do nothing, so m_pOwner is
// never null and is called throughout without a check.
CNewsRetrievals::CNewsRetrievals(CNewsOutline& outline, INewsRetrievalsOwner* pOwner)
    : m_outline(outline), m_pOwner(pOwner ? pOwner : &m_noOwner)
{}

CNewsRetrievals::~CNewsRetrievals()
{
    // What the last sockets report on their way out goes nowhere.
    m_pOwner = &m_noOwner;
    // Has to run in the destructor body, while m_connections and m_noOwner still exist: members
    // are destroyed only after it, and a closing socket may still call in here.
    DeleteConnections();
}

void CNewsRetrievals::DeleteConnections()
{
    // The list is let go first: each socket's end reports back into it.
    for (TAsyncNntpSocket* pSocket : std::exchange(m_connections, {}))
        delete pSocket;
}

// ---- connections

TAsyncNntpSocket* CNewsRetrievals::StartNntpJob(std::vector<CObject*> items)
{
    // The job gets this object as its owner, which is how its reports arrive at RemoveConnection,
    // SetBusy and the other overrides.
    auto* pSocket = new TAsyncNntpSocket(nullptr, new TNntpRetrieval(this, std::move(items)), 1);
    pSocket->InstallBlockingHook();
    AddConnection(pSocket);
    return pSocket;
}

TAsyncNntpSocket* CNewsRetrievals::StartPostJob(HWND hComposeFrame, const char* pszServer)
{
    auto* pJob = new TNntpPostJob(this, hComposeFrame);
    // The server is given to the job before the socket is made around it, so the job is complete
    // by the time it has a connection.
    pJob->SetServer(pszServer);
    auto* pSocket = new TAsyncNntpSocket(nullptr, pJob, 1);
    pSocket->InstallBlockingHook();
    AddConnection(pSocket);
    return pSocket;
}

void CNewsRetrievals::AddConnection(TAsyncNntpSocket* pSocket)
{
    if (pSocket)
        m_connections.push_back(pSocket);
}

// Returns 0 for a socket that is not in the list, and does not touch it then. That makes a late
// report harmless after StopRetrieval, CancelArticleRetrieval or DeleteConnections, which have
// already taken the socket out and delete it themselves. With bDelete 0 the caller still has to
// see to the socket's deletion.
int CNewsRetrievals::RemoveConnection(TAsyncNntpSocket* pSocket, int bDelete)
{
    auto it = std::find(m_connections.begin(), m_connections.end(), pSocket);
    if (it == m_connections.end())
        return 0;
    m_connections.erase(it);
    // The retrieval of the article shown ended without its text (the server
    // refused it, the connection broke, none could be made): what failed
    // was told, and the reading window no longer waits for it.
    auto* pJob = dynamic_cast<TNntpRetrieval*>(pSocket->m_pSink);
    // The shown article is a copy of the first header, so the two are matched by message id and
    // not by pointer. The job is asked here, before the socket that holds it may be deleted.
    auto* pFirst = pJob ? DYNAMIC_DOWNCAST(CNNTPMsgHeader, pJob->GetItem(0)) : nullptr;
    if (pFirst && m_pShownArticle && pFirst->m_strMessageId == m_pShownArticle->m_strMessageId)
        CloseWaitingReader();
    pSocket->SendQuit();
    if (bDelete)
        delete pSocket;
    // The last connection gone, the status line no longer says there is one.
    CString strConnected;
    // Only the "connected" text is wiped. Any other last text, such as the reason of a failure,
    // stays for the user to read.
    strConnected.LoadString(IDS_NEWS_CONNECTED);
    if (m_connections.empty() && m_strStatus == strConnected)
        SetStatusText("");
    return 1;
}

void CNewsRetrievals::SetStatusText(const char* pszText)
{
    m_strStatus = pszText ? pszText : "";
    INewsJobOwner::SetStatusText(pszText);
}

// The source counts as busy when a retrieval job names it as its item or when a socket has it as
// its group, as the two need not be set together.
BOOL CNewsRetrievals::IsRetrieving(const CNewsSource* pSource) const
{
    for (TAsyncNntpSocket* pSocket : m_connections) {
        auto* pJob = dynamic_cast<TNntpRetrieval*>(pSocket->m_pSink);
        if (pJob && pJob->GetItem(-1) == pSource)
            return TRUE;
        if (pSocket->m_pGroup == pSource)
            return TRUE;
    }
    return FALSE;
}

// ---- updating a newsgroup source

void CNewsRetrievals::UpdateSource(CNNTPNewsSource* pSource)
{
    if (!pSource)
        return;
    TAsyncNntpSocket* pSocket = StartNntpJob({pSource});
    CString strServer = pSource->GetLocation();
    if (strServer.IsEmpty()) {
        // A source without a server gets the first one of the user's list, and keeps it. If the
        // list is empty the user is asked, and the list is loaded again, since the answer may have
        // changed it.
        CNewsServersData servers;
        servers.Load();
        if (servers.m_servers.GetSize() == 0) {
            if (m_pOwner->AskToAddNewsServer()) {
                servers.Load();
                if (servers.m_servers.GetSize() > 0)
                    pSource->SetLocation(servers.m_servers[0]);
            }
        } else {
            pSource->SetLocation(servers.m_servers[0]);
        }
        strServer = pSource->GetLocation();
    }
    // A source with no server ends its job at once rather than leaving a
    // connection that never went anywhere.
    if (strServer.IsEmpty() || pSocket->UpdateGroup(strServer, pSource) != 0)
        RemoveConnection(pSocket, 1);
}

void CNewsRetrievals::RetrieveNewHeaders(CNNTPNewsSource* pSource)
{
    if (!pSource)
        return;
    // The server may have been taken out of the source while its group
    // was updated.
    const CString strServer = pSource->GetLocation();
    // Checked before a job is started or the busy count raised, so that there is nothing to undo
    // on this way out.
    if (strServer.IsEmpty()) {
        ReportNoServer(pSource);
        return;
    }
    TAsyncNntpSocket* pSocket = StartNntpJob({pSource});
    m_pOwner->SetRedraw(FALSE);
    SetBusy(1);
    // Continues after the last header held: with 500 retrieved last, the request starts at 501. A
    // source that has retrieved nothing passes 0.
    const LONG nFirst = pSource->m_nLastRetrieved ? pSource->m_nLastRetrieved + 1 : 0;
    // A nonzero result means the retrieval did not start, so the connection and the busy count are
    // taken back here. After a good start the count is still raised on return, and a later
    // SetBusy(0) has to lower it.
    if (pSocket->RetrieveOverview(strServer, nFirst, 0, pSource) != 0) {
        RemoveConnection(pSocket, 1);
        SetBusy(0);
    }
}

void CNewsRetrievals::ClearNewMarks(int nSourceRow) { m_outline.ClearNewMarks(nSourceRow); }

void CNewsRetrievals::RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable)
{
    CWaitCursor wait;
    // Drawing is off while rows go, so the tree is painted once at the end and not for every row
    // removed.
    m_pOwner->SetRedraw(FALSE);
    m_outline.RemoveOldHeaders(nSourceRow, nFirstAvailable);
    m_pOwner->SetRedraw(TRUE);
    m_pOwner->RedrawTree();
    m_pOwner->SetModified();
}

// Counts the header retrievals that overlap. Two starts bring the count to 2; the first end leaves
// 1 and says nothing, the second reaches 0 and calls BusyEnded. BusyStarted, in contrast, is
// called at every start. An end without a start leaves the count at 0.
void CNewsRetrievals::SetBusy(int bOn)
{
    if (bOn) {
        m_outline.m_nLowestChanged = 0x8000;
        ++m_nBusy;
        m_pOwner->BusyStarted();
        return;
    }
    if (m_nBusy > 0)
        --m_nBusy;
    if (m_nBusy == 0)
        m_pOwner->BusyEnded();
}

// ---- stopping

int CNewsRetrievals::StopRetrieval()
{
    if (!m_connections.empty()) {
        // The list is let go first: each socket's end reports back into it.
        for (TAsyncNntpSocket* pSocket : std::exchange(m_connections, {})) {
            pSocket->SendQuit();
            delete pSocket;
        }
        // However many retrievals were counted, the count is set to 1 so that a single SetBusy(0)
        // brings it to 0 and calls BusyEnded once. With three under way, lowering by one would
        // leave 2 and the window busy for good.
        m_nBusy = 1;
        SetBusy(0);
        m_pOwner->SetRedraw(TRUE);
        m_pOwner->RedrawTree();
    }
    // Needed here because RemoveConnection, which otherwise closes the waiting window, finds an
    // empty list and returns early.
    CloseWaitingReader();
    SetStatusText("Retrieval terminated");
    SetProgressRange(0);
    return 1;
}

void CNewsRetrievals::CloseWaitingReader()
{
    if (!m_pShownArticle || !g_pApp)
        return;
    const char* pszBody = m_pShownArticle->GetBody();
    CFrameWnd* pReader = g_pApp->GetToolFrame(CVelnaroApp::toolNewsRead);
    // The window is closed only while the placeholder is still the body; one that shows real text
    // stays open. The message is posted, not sent, so the caller finishes its work before the
    // window goes.
    if (pReader && pszBody && std::strcmp(pszBody, kRetrievingBodyText) == 0)
        pReader->PostMessage(WM_CLOSE);
}

// Ends the first connection whose item has the header's message id, so the header passed need not
// be the same object as the job's. The loop is left right after the erase, which makes its
// iterator invalid.
int CNewsRetrievals::CancelArticleRetrieval(const CNNTPMsgHeader* pHeader)
{
    if (!pHeader)
        return 0;
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        auto* pJob = dynamic_cast<TNntpRetrieval*>((*it)->m_pSink);
        auto* pItem = pJob ? DYNAMIC_DOWNCAST(CNNTPMsgHeader, pJob->GetItem(-1)) : nullptr;
        if (pItem && pItem->m_strMessageId == pHeader->m_strMessageId) {
            TAsyncNntpSocket* pSocket = *it;
            m_connections.erase(it);
            pSocket->SendQuit();
            delete pSocket;
            SetStatusText("");
            return 1;
        }
    }
    return 0;
}

BOOL CNewsRetrievals::StopArticleRetrievals()
{
    BOOL bStopped = FALSE;
    // The sockets are gathered first, because erasing from m_connections inside a loop over it
    // would break that loop.
    std::vector<TAsyncNntpSocket*> bodies;
    for (TAsyncNntpSocket* pSocket : m_connections)
        if (pSocket->m_nOperation == NntpArticleBody)
            bodies.push_back(pSocket);
    for (TAsyncNntpSocket* pSocket : bodies) {
        m_connections.erase(std::find(m_connections.begin(), m_connections.end(), pSocket));
        pSocket->SendQuit();
        delete pSocket;
        bStopped = TRUE;
    }
    return bStopped;
}

// ---- the articles shown as one

void CNewsRetrievals::SortRowsByArticleNumber(std::vector<int>& rows, const CNewsOutline& outline)
{
    // A row that holds no news header counts as number 0 and so goes before the articles with
    // positive numbers.
    auto number = [&outline](int nRow) {
        auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(nRow));
        return pHeader ? pHeader->m_nArticleNumber : 0;
    };
    const int n = int(rows.size());
    // A shell sort with the gaps 1, 4, 13 and so on. For 20 rows, 20 / 9 is 2, so the gap grows
    // from 1 to 4 and stops; the passes run with 4, then 1, and the division then gives 0 and ends
    // them.
    int nGap = 1;
    while (nGap <= n / 9)
        nGap = 3 * nGap + 1;
    for (; nGap > 0; nGap /= 3)
        for (int i = nGap; i < n; ++i) {
            const int nRow = rows[size_t(i)];
            const LONG nKey = number(nRow);
            int j = i;
            while (j >= nGap && number(rows[size_t(j - nGap)]) > nKey) {
                rows[size_t(j)] = rows[size_t(j - nGap)];
                j -= nGap;
            }
            rows[size_t(j)] = nRow;
        }
}

void CNewsRetrievals::OrderSeriesByPart(std::vector<int>& rows, const CNewsOutline& outline)
{
    // Each pair is part number, then row, so sorting puts the parts in order. Rows 7, 8, 9 with
    // parts 3, 1, 2 become 8, 9, 7. The rows are written only after every test has passed; a
    // missing part is no obstacle, a repeated one is.
    std::vector<std::pair<LONG, int>> parts;
    const CNNTPMsgHeader* pFirst = nullptr;
    for (int nRow : rows) {
        auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(nRow));
        if (!pHeader || !pHeader->m_bPartFlag || pHeader->m_nPartNumber <= 0)
            return;
        if (!pFirst)
            pFirst = pHeader;
        else if (pHeader->m_strBaseSubject != pFirst->m_strBaseSubject)
            return;
        parts.emplace_back(pHeader->m_nPartNumber, nRow);
    }
    std::sort(parts.begin(), parts.end());
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].first == parts[i - 1].first)
            return;
    for (size_t i = 0; i < parts.size(); ++i)
        rows[i] = parts[i].second;
}

BOOL CNewsRetrievals::IsArticleRefused(const std::vector<int>& rows) const
{
    // The articles of a group the filter bars are barred with it, those
    // kept from before it was rated too; then each article's author, as
    // articles shown as one show every article's text.
    std::vector<CNewsSource*> checked;
    for (int nRow : rows) {
        auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(m_outline.GetSourceRowOf(nRow)));
        // Each source is asked about once, however many of its articles are among the rows.
        if (!pSource || std::find(checked.begin(), checked.end(), pSource) != checked.end())
            continue;
        if (IsSourceCensored(pSource))
            return TRUE;
        checked.push_back(pSource);
    }
    for (int nRow : rows)
        if (IsMessageRefused(DYNAMIC_DOWNCAST(CMsgHeader, m_outline.GetRowObject(nRow))))
            return TRUE;
    return FALSE;
}

// The order of steps matters. Sorting comes first, as rows[0] then supplies the combined header,
// the source and the server. Everything that can refuse comes before the old combined header is
// replaced, so a refusal leaves it in place. The replacement deletes the old one, and pointers got
// earlier from GetShownArticle end with it.
int CNewsRetrievals::ShowArticles(std::vector<int> rows)
{
    if (rows.empty())
        return 0;
    SortRowsByArticleNumber(rows, m_outline);
    // A picture posted in parts is whole only with its parts in their order.
    OrderSeriesByPart(rows, m_outline);
    const int nSourceRow = m_outline.GetSourceRowOf(rows[0]);
    auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, m_outline.GetRowObject(nSourceRow));
    auto* pFirst = DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(rows[0]));
    if (!pSource || !pFirst || IsArticleRefused(rows))
        return 0;
    // Without a server nothing can come: the reading window is not opened
    // to wait for it.
    const CString strServer = pSource->GetLocation();
    if (strServer.IsEmpty()) {
        ReportNoServer(pSource);
        return 0;
    }
    // A reading window whose question or dialog is up is its user's: the
    // articles wait for it.
    if (g_pApp)
        if (CFrameWnd* pReader = g_pApp->GetToolFrame(CVelnaroApp::toolNewsRead);
            pReader && !CloseWindowAtOnce(pReader->m_hWnd))
            return 0;
    // The combined header replaces the one shown before.
    m_pShownArticle = std::make_unique<CNNTPMsgHeader>(*pFirst);
    // Fills in Path and Newsgroups from the source only where the copied header lacks them.
    if (!m_pShownArticle->GetField("Path"))
        m_pShownArticle->SetField("Path", strServer);
    if (!m_pShownArticle->GetField("Newsgroups"))
        m_pShownArticle->SetField("Newsgroups", pSource->m_strGroup);
    std::vector<CObject*> items;
    for (int nRow : rows)
        if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(nRow)))
            items.push_back(pHeader);
    TAsyncNntpSocket* pSocket = StartNntpJob(items);
    if (!pSocket)
        return 0;
    // Set before the request goes out, so that it cannot overwrite text the retrieval brings.
    m_pShownArticle->SetBody(kRetrievingBodyText);
    if (pSocket->RetrieveBody(strServer, pFirst->m_nArticleNumber, pSource) != 0) {
        RemoveConnection(pSocket, 1);
        return 0;
    }
    // The reading window waits only for a retrieval under way.
    ShowArticle(m_pShownArticle.get());
    return 1;
}

void CNewsRetrievals::ReportNoServer(const CNNTPNewsSource* pSource)
{
    // Names the group, or the source itself when it has no group name.
    const CString strText =
        FormatNoNewsServer(pSource->m_strGroup.IsEmpty() ? pSource->GetName() : pSource->m_strGroup.c_str());
    SetStatusText(AsStatusLine(strText));
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(GetNewsWindow(), strText, MB_ICONEXCLAMATION);
}

CMsgHeader* CNewsRetrievals::GetCurrentArticle() { return m_pShownArticle.get(); }

BOOL CNewsRetrievals::HasShownArticleText() const
{
    const char* pszBody = m_pShownArticle ? m_pShownArticle->GetBody() : nullptr;
    return pszBody && std::strcmp(pszBody, kRetrievingBodyText) != 0;
}

BOOL CNewsRetrievals::CopyShownArticle(CMsgHeader& copy) const
{
    // On FALSE the copy has not been touched. Otherwise the fields are added to those it already
    // has, so callers should pass an empty one.
    if (!HasShownArticleText())
        return FALSE;
    for (int i = 0; i < m_pShownArticle->GetFieldCount(); ++i)
        if (!m_pShownArticle->GetFieldValue(i).IsEmpty())
            copy.AddField(m_pShownArticle->GetFieldName(i), m_pShownArticle->GetFieldValue(i));
    copy.SetBody(m_pShownArticle->GetBody());
    return TRUE;
}

const CStringArray* CNewsRetrievals::GetNeverDownloadList()
{
    // The list belongs to the user's preferences and is not to be deleted; without an application
    // there is none.
    return g_pApp ? &g_pApp->GetUserPreferences()->m_news.m_neverDownload : nullptr;
}
