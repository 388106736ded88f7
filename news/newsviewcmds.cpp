// The news view's commands, their enabling, the context menus, opening the
// rows the user double-clicks, mail-folder sources and the cut lines.
#include "news/newsview.h"
#include "news/postarticledlg.h"

#include "news/inputdlg.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/nntpheader.h"

#include "core/appservices.h"
#include "core/newsprefsdata.h"
#include "core/prefsheet.h"
#include "core/cmdtargets.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/ui/app.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates.h"
#include "scene/monitors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
BOOL ViewsPackageOnDoubleClick()
{
    return g_pApp ? g_pApp->GetUserPreferences()->m_news.m_bViewPackageOnDblClk != 0 : TRUE;
}

CString SourceRowText(CNewsSource* pSource)
{
    CString strText;
    strText.Format("%s (%s)", pSource->GetName(), static_cast<const char*>(pSource->GetStatusText()));
    return strText;
}
}  // namespace

void CNewsView::SetRowSourceText(int nRow, CNewsSource* pSource)
{
    m_outline.Rows().SetText(nRow, 0, SourceRowText(pSource));
}

void CNewsView::DeleteRowsBelow(int nRow) { m_outline.RemoveRowsBelow(nRow); }

// ---- double click

void CNewsView::ActivateSelection()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() == 1) {
        const int nRow = rows[0];
        CObject* p = m_outline.GetRowObject(nRow);
        if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, p); pSource && IsSourceCensored(pSource))
            return;
        auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, p);
        const BOOL bPackage = pGroup && pGroup->m_bSeries && ViewsPackageOnDoubleClick();
        if (m_outline.Rows().GetFirstChild(nRow) >= 0 && !DYNAMIC_DOWNCAST(CMsgHeader, p) && !bPackage) {
            m_outline.Rows().Expand(nRow, !m_outline.Rows().IsExpanded(nRow));
            m_wndTree.RepaintTree();
            return;
        }
        if (auto* pGroupSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, p)) {
            UpdateSource(pGroupSource);
        } else if (auto* pUrl = DYNAMIC_DOWNCAST(CURLNewsSource, p)) {
            pUrl->StampUpdate();
            SetRowSourceText(nRow, pUrl);
            SetModified();
            if (g_pApp)
                g_pApp->OpenURL(pUrl->GetLocation());
        } else if (auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, p)) {
            pFolder->StampUpdate();
            SetRowSourceText(nRow, pFolder);
            SetModified();
            AddFolderMessages(pFolder, nRow);
        } else if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, p)) {
            m_outline.SetReadState(nRow, 1);
            (void)pInfo;
        } else if (DYNAMIC_DOWNCAST(CMsgHeader, p)) {
            ShowArticles(rows);
        } else if (pGroup) {
            ViewGroupAsOneArticle();
        }
        m_wndTree.RepaintTree();
        return;
    }
    const int nKinds = GetSelectionKinds(rows);
    if (nKinds == kSelArticle)
        ShowArticles(rows);
    else if (nKinds == (kSelArticle | kSelGroup)) {
        if (ViewsPackageOnDoubleClick())
            ViewGroupAsOneArticle();
        else
            MessageBeep(MB_OK);
    }
}

// ---- mail-folder sources

void CNewsView::AddFolderMessages(CFolderNewsSource* pSource, int nRow)
{
    CNewsFrame* pFrame = GetNewsFrameWnd();
    CDMFolderEntry* pFolder = pFrame ? pFrame->FindMailFolder(int(pSource->m_nFolderId)) : nullptr;
    if (!pFolder) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("The mail folder for this news source has been removed.  Please change this item's properties "
                      "to continue.",
                      MB_ICONEXCLAMATION);
        return;
    }
    CTreeRowList& rows = m_outline.Rows();
    const int nLevel = rows.GetLevel(nRow) + 1;
    for (int i = pFolder->GetMessageCount() - 1; i >= 0; --i) {
        CMsgHeader* pHeader = pFolder->GetHeaderAt(i);
        if (!pHeader)
            continue;
        auto* pInfo = new CMessageInfo(pFrame->GetMailFolders(), pHeader);
        const char* pszSubject = pHeader->GetField("Subject");
        const int nAt = rows.GetLastDescendant(nRow) + 1;
        const int nNew = rows.InsertRow(nAt, pszSubject && *pszSubject ? pszSubject : "<No Subject>", nLevel);
        m_outline.AttachMessageRow(nNew, pInfo);
        CString strFrom = pHeader->GetField("From");
        ExtractAuthorName(strFrom);
        rows.SetText(nNew, 1, strFrom);
        rows.SetText(nNew, 2, pHeader->GetField("Date"));
        ++pSource->m_nUnread;
    }
}

void CNewsView::RefreshFolderSources()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = m_outline.Rows();
    for (int nRow = 0; nRow < rows.GetCount();
         nRow = rows.GetNextSibling(nRow) >= 0 ? rows.GetNextSibling(nRow) : rows.GetCount()) {
        auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, m_outline.GetRowObject(nRow));
        if (!pFolder)
            continue;
        const BOOL bExpanded = rows.IsExpanded(nRow);
        DeleteRowsBelow(nRow);
        pFolder->m_nUnread = 0;
        pFolder->StampUpdate();
        SetRowSourceText(nRow, pFolder);
        AddFolderMessages(pFolder, nRow);
        rows.Expand(nRow, bExpanded);
    }
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

// ---- showing articles

int CNewsView::ViewGroupAsOneArticle()
{
    std::vector<int> set;
    auto add = [&set](int nRow) {
        auto it = std::lower_bound(set.begin(), set.end(), nRow);
        if (it == set.end() || *it != nRow)
            set.insert(it, nRow);
    };
    const CTreeRowList& rows = m_outline.Rows();
    for (int nRow : GetSelectedRows()) {
        CObject* pObject = m_outline.GetRowObject(nRow);
        if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject))
            add(nRow);
        else if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject))
            for (int i = rows.GetLastDescendant(nRow); i > nRow; --i)
                if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(i)))
                    add(i);
    }
    return ShowArticles(set);
}

void CNewsView::ShowNeighbourArticle(CNNTPMsgHeader* pHeader, int nDirection, BOOL bByReply)
{
    int nRow = -1;
    if (nDirection < 0)
        nRow = m_outline.PreviousArticleRow(pHeader, bByReply);
    else if (nDirection > 0)
        nRow = m_outline.NextArticleRow(pHeader, bByReply);
    else
        nRow = m_outline.FindItem(pHeader);
    if (nRow < 0)
        return;
    m_outline.Rows().Select(-1, FALSE);
    m_outline.Rows().Select(nRow, TRUE);
    m_wndTree.SetCaretRow(nRow);
    m_wndTree.EnsureVisible(nRow);
    ShowArticles({nRow});
}

// ---- the commands

void CNewsView::DeleteNewsSources()
{
    MessageBeep(MB_ICONQUESTION);
    if (AfxMessageBox("Are you sure you want to permanently delete the selected news source?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CNewsDoc* pDoc = GetDocument();
    std::vector<int> rows = GetSelectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(*it));
        if (!pSource || !pDoc)
            continue;
        m_wndTree.SetRedraw(FALSE);
        m_outline.RemoveSourceRow(pSource);
        const CString strName = pSource->GetName();
        for (int i = 0; i < pDoc->m_sources.GetSize(); ++i)
            if (pDoc->m_sources[i] == pSource) {
                pDoc->m_sources.RemoveAt(i);
                break;
            }
        delete pSource;
        pDoc->SetModifiedFlag(TRUE);
        m_wndTree.SetRedraw(TRUE);
        m_wndTree.RepaintTree();
        CString strText;
        strText.Format("\"%s\" deleted successfully.", static_cast<const char*>(strName));
        m_retrievals.SetStatusText(strText);
    }
}

void CNewsView::EditItemProperties()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1) {
        AfxMessageBox("You can only edit the properties of one item at a time.", MB_ICONEXCLAMATION);
        return;
    }
    const int nRow = rows[0];
    CObject* pObject = m_outline.GetRowObject(nRow);
    if (!pObject) {
        // A row that stands for nothing has only its label to edit.
        CInputDialog dlg(this);
        dlg.m_strCaption = "Edit News Item Label";
        dlg.m_strPrompt = "News Item:";
        dlg.m_strText = m_outline.Rows().GetText(nRow, 0);
        if (dlg.DoModal() == IDOK) {
            m_outline.Rows().SetText(nRow, 0, dlg.m_strText);
            m_wndTree.RepaintTree();
        }
        return;
    }
    if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, pObject)) {
        if (DYNAMIC_DOWNCAST(CFolderNewsSource, pSource))
            DeleteRowsBelow(nRow);
        if (pSource->EditProperties(this) != 1)
            return;
        if (DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource))
            m_outline.RefreshSourceRow(pSource);
        else
            SetRowSourceText(nRow, pSource);
        SetModified();
        m_wndTree.RepaintTree();
    }
}

void CNewsView::UpdateNow()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1)
        return;
    auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(rows[0]));
    if (!pSource || IsSourceCensored(pSource))
        return;
    if (auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource)) {
        UpdateSource(pGroup);
        return;
    }
    pSource->StampUpdate();
    SetRowSourceText(rows[0], pSource);
    m_wndTree.RepaintTree();
}

void CNewsView::ReplyByPosting()
{
    const std::vector<int> rows = GetSelectedRows();
    auto* pHeader = rows.size() == 1 ? DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(rows[0])) : nullptr;
    auto* pSource = pHeader
                        ? DYNAMIC_DOWNCAST(CNNTPNewsSource, m_outline.GetRowObject(m_outline.GetSourceRowOf(rows[0])))
                        : nullptr;
    if (!pSource) {
        AfxMessageBox("Unable to reply to the selected article.  Internal application error.", MB_ICONEXCLAMATION);
        return;
    }
    // A follow-up goes to the server of the source the article came from.
    pHeader->SetField("Path", pSource->GetLocation());
    pHeader->SetField("Newsgroups", pSource->m_strGroup);
    const char* pszBody = pHeader->GetBody();
    const BOOL bNoBody = !pszBody || !*pszBody;
    if (bNoBody)
        pHeader->SetBody("<Message body not available>");
    if (CNewsFrame* pFrame = GetNewsFrameWnd())
        OpenMessageComposer(pFrame, pHeader, composeReply, messageKindNews);
    if (bNoBody)
        pHeader->SetBody("");
}

void CNewsView::ReplyByMail()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1 || !g_pApp)
        return;
    CObject* pObject = m_outline.GetRowObject(rows[0]);
    CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        pHeader = pInfo->m_pHeader;
    if (!pHeader)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        pMail->SendMessage(WM_MAIL_REPLY, 0, reinterpret_cast<LPARAM>(pHeader));
    }
}

UINT CNewsView::ChooseContextMenu() const
{
    const int nKinds = GetSelectionKinds(GetSelectedRows());
    if (nKinds & kSelMailMessage)
        return IDR_NEWS_POPUP_MAIL;
    if (nKinds == 0)
        return IDR_NEWS_POPUP_NONE;
    if ((nKinds & kSelSource) && (nKinds & kSelGroup))
        return IDR_NEWS_POPUP_MIXED;
    if (nKinds & kSelSource)
        return IDR_NEWS_POPUP_SOURCES;
    if (nKinds & kSelGroup)
        return IDR_NEWS_POPUP_GROUPS;
    return IDR_NEWS_POPUP_ARTICLES;
}

void CNewsView::ShowContextMenu(CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(ChooseContextMenu()))
        return;
    if (CMenu* pPopup = menu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    SetFocus();
}

void CNewsView::OnComposeArticle(CObject* pObject)
{
    if (!pObject) {
        const std::vector<int> rows = GetSelectedRows();
        if (rows.size() == 1)
            pObject = m_outline.GetRowObject(rows[0]);
    }
    if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject)) {
        const int nRow = m_outline.FindItem(pObject);
        pObject = m_outline.GetRowObject(m_outline.GetSourceRowOf(nRow));
    }
    // A newsgroup source presets its group and server.
    CPostArticleDlg dlg(this);
    if (auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pObject)) {
        dlg.m_strNewsgroup = pSource->m_strGroup;
        dlg.m_strServer = pSource->GetLocation();
    }
    if (dlg.DoModal() != IDOK)
        return;
    m_pNewArticle = std::make_unique<CNNTPMsgHeader>();
    m_pNewArticle->SetField("Path", dlg.m_strServer);
    m_pNewArticle->SetField("Newsgroups", dlg.m_strNewsgroup);
    if (CNewsFrame* pFrame = GetNewsFrameWnd())
        OpenMessageComposer(pFrame, m_pNewArticle.get(), composeNew, messageKindNews);
}

LRESULT CNewsView::OnComposeMessage(WPARAM, LPARAM lParam)
{
    auto* pObject = reinterpret_cast<CObject*>(lParam);
    OnComposeArticle(pObject == static_cast<CObject*>(this) ? nullptr : pObject);
    return 0;
}

void CNewsView::OnMonitorProperties()
{
    CNewsFrame* pFrame = GetNewsFrameWnd();
    if (!pFrame || pFrame->GetMonitorIndex() == -1)
        return;
    CMonitorList list;
    CMonitorInfo* pMonitor = list.GetMonitor(pFrame->GetMonitorIndex());
    if (!pMonitor)
        return;
    const CString strOldFile = pMonitor->m_strMonitorFile;
    if (!MonitorServices().EditMonitorProperties(*pMonitor))
        return;
    list.Save();
    CNewsDoc* pDoc = GetDocument();
    if (pMonitor->m_strMonitorFile != strOldFile && pDoc) {
        const CString strUserPath = g_pApp ? g_pApp->GetUserDirectory() + pMonitor->m_strMonitorFile : CString();
        if (!strUserPath.IsEmpty() && PathExists(strUserPath))
            pFrame->OpenMonitorDocument(strUserPath, TRUE);
        else
            pDoc->SetPathName(pMonitor->m_strMonitorFile, FALSE);
    }
    if (pDoc)
        pDoc->SetTitle(nullptr);
    if (g_pMainFrame)
        g_pMainFrame->Invalidate();
}

// ---- command handlers and their enabling

namespace {
BOOL IsRead(CObject* pObject)
{
    if (auto* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject))
        return pHeader->m_bRead != 0;
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        return pInfo->m_pHeader && pInfo->m_pHeader->m_bRead;
    return -1;
}
}  // namespace

void CNewsView::OnUpdateDeleteSource(CCmdUI* pCmdUI)
{
    const std::vector<int> rows = GetSelectedRows();
    BOOL bEnable = !rows.empty() && GetSelectionKinds(rows) == kSelSource;
    for (int nRow : rows)
        if (bEnable && m_retrievals.IsRetrieving(DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(nRow))))
            bEnable = FALSE;
    pCmdUI->Enable(bEnable);
}

void CNewsView::OnDeleteSource() { DeleteNewsSources(); }

void CNewsView::OnUpdateMarkRead(CCmdUI* pCmdUI)
{
    BOOL bEnable = FALSE;
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) == FALSE)
            bEnable = TRUE;
    pCmdUI->Enable(bEnable);
}

void CNewsView::OnUpdateMarkUnread(CCmdUI* pCmdUI)
{
    BOOL bEnable = FALSE;
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) == TRUE)
            bEnable = TRUE;
    pCmdUI->Enable(bEnable);
}

void CNewsView::OnMarkRead()
{
    m_wndTree.SetRedraw(FALSE);
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) != -1) {
            m_outline.SetReadState(nRow, 1);
            SetModified();
        }
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnMarkUnread()
{
    m_wndTree.SetRedraw(FALSE);
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) != -1) {
            m_outline.SetReadState(nRow, 0);
            SetModified();
        }
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnUpdateExpand(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetSelectedRows().empty()); }

void CNewsView::OnUpdateCollapse(CCmdUI* pCmdUI)
{
    // The last row the user selected decides; rows are kept in row order,
    // so the caret row stands for it.
    std::vector<int> rows = GetSelectedRows();
    int nLast = m_wndTree.GetCaretRow();
    if (rows.empty() || std::find(rows.begin(), rows.end(), nLast) == rows.end())
        nLast = rows.empty() ? -1 : rows.back();
    pCmdUI->Enable(nLast >= 0 && m_outline.Rows().GetFirstChild(nLast) >= 0);
}

void CNewsView::OnExpand()
{
    m_wndTree.SetRedraw(FALSE);
    for (int nRow : GetSelectedRows())
        m_outline.Rows().Expand(nRow, TRUE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnCollapse()
{
    m_wndTree.SetRedraw(FALSE);
    for (int nRow : GetSelectedRows())
        m_outline.Rows().Expand(nRow, FALSE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnExpandAll()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = m_outline.Rows();
    for (int nRow = 0; nRow >= 0 && nRow < rows.GetCount(); nRow = rows.GetNextSibling(nRow))
        rows.Expand(nRow, TRUE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnCollapseAll()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = m_outline.Rows();
    int nFirst = 0;
    while (nFirst < rows.GetCount() && rows.GetFirstChild(nFirst) < 0)
        ++nFirst;
    for (int nRow = nFirst; nRow >= 0 && nRow < rows.GetCount(); nRow = rows.GetNextSibling(nRow))
        rows.Expand(nRow, FALSE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnUpdateProperties(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedRows().size() == 1); }
void CNewsView::OnProperties() { EditItemProperties(); }

void CNewsView::OnUpdateUpdateNow(CCmdUI* pCmdUI)
{
    const std::vector<int> rows = GetSelectedRows();
    auto* pSource = rows.size() == 1 ? DYNAMIC_DOWNCAST(CNNTPNewsSource, m_outline.GetRowObject(rows[0])) : nullptr;
    pCmdUI->Enable(pSource && !m_retrievals.IsRetrieving(pSource));
}

void CNewsView::OnUpdateNow() { UpdateNow(); }

void CNewsView::OnUpdateViewAsOne(CCmdUI* pCmdUI)
{
    pCmdUI->Enable((GetSelectionKinds(GetSelectedRows()) & (kSelArticle | kSelGroup)) != 0);
}

void CNewsView::OnViewAsOne() { ViewGroupAsOneArticle(); }
void CNewsView::OnUpdateStopRetrieving(CCmdUI* pCmdUI) { pCmdUI->Enable(m_retrievals.GetConnectionCount() > 0); }
void CNewsView::OnStopRetrieving() { StopRetrieval(); }
void CNewsView::OnCompose() { SendMessage(WM_NEWS_COMPOSE, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(this))); }

void CNewsView::OnUpdateReplyPosting(CCmdUI* pCmdUI)
{
    const std::vector<int> rows = GetSelectedRows();
    pCmdUI->Enable(rows.size() == 1 && DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(rows[0])));
}

void CNewsView::OnReplyPosting() { ReplyByPosting(); }

void CNewsView::OnUpdateReplyMail(CCmdUI* pCmdUI)
{
    const std::vector<int> rows = GetSelectedRows();
    CObject* pObject = rows.size() == 1 ? m_outline.GetRowObject(rows[0]) : nullptr;
    pCmdUI->Enable(DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject) || DYNAMIC_DOWNCAST(CMessageInfo, pObject));
}

void CNewsView::OnReplyMail() { ReplyByMail(); }

void CNewsView::OnComposeMail()
{
    if (!g_pApp)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        // The mail window takes the header over.
        pMail->SendMessage(WM_MAIL_COMPOSE_OPEN, 0, reinterpret_cast<LPARAM>(new CMsgHeader));
    }
}

void CNewsView::OnMonitorPropertiesCmd() { OnMonitorProperties(); }

void CNewsView::OnSearchInternet()
{
    CString strQuery;
    if (BrowserServices().DoInternetSearch(this, 0, strQuery) && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strQuery);
}

void CNewsView::OnSearchEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, ""); }
void CNewsView::OnSearchDictionary() { BrowserServices().DoReferenceSearch(this, 0, ""); }

void CNewsView::OnOpenBrowser()
{
    if (g_pMainFrame)
        reinterpret_cast<CWnd*>(g_pMainFrame)->SendMessage(WM_COMMAND, 29104, 0);
}

void CNewsView::OnPreferences() { ShowPreferences(this, 31); }
// Save As writes the article shown in the reading window, once its text has
// come, as a mail file: its fields, an empty line and the text.
void CNewsView::OnUpdateFileSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(m_retrievals.HasShownArticleText()); }

void CNewsView::OnFileSaveAs()
{
    CMsgHeader copy;
    if (!m_retrievals.CopyShownArticle(copy))
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_LONGNAMES, "All files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    if (!WriteMailFile(copy, dlg.GetPathName()))
        AfxMessageBox("The article could not be saved to " + dlg.GetPathName() + ".", MB_OK | MB_ICONEXCLAMATION);
}

void CNewsView::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CNewsView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// ---- cut lines

std::vector<CString> ReadCutLines(const CString& strPath)
{
    std::vector<CString> texts;
    std::string text;
    ReadWholeFile(strPath, text);
    for (size_t nPos = 0; nPos < text.size();) {
        size_t nLineEnd = text.find('\n', nPos);
        if (nLineEnd == std::string::npos)
            nLineEnd = text.size();
        std::string line = text.substr(nPos, nLineEnd - nPos);
        nPos = nLineEnd + 1;
        if (const size_t nComment = line.find("//"); nComment != std::string::npos)
            line.erase(nComment);
        const size_t nBegin = line.find_first_not_of(" \t\r\n");
        if (nBegin == std::string::npos)
            continue;
        const size_t nEnd = line.find_last_not_of(" \t\r\n");
        CString strText(line.substr(nBegin, nEnd - nBegin + 1).c_str());
        strText.MakeLower();
        texts.push_back(strText);
    }
    return texts;
}

void ApplyCutLines(CString& strText, const std::vector<CString>& cutTexts)
{
    std::string text(static_cast<const char*>(strText), size_t(strText.GetLength()));
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const CString& strCut : cutTexts) {
        const std::string cut(static_cast<const char*>(strCut), size_t(strCut.GetLength()));
        if (cut.empty())
            continue;
        size_t nAt;
        while ((nAt = lower.find(cut)) != std::string::npos) {
            const size_t nBreak = lower.find_last_of("\r\n", nAt);
            const size_t nLineStart = nBreak == std::string::npos ? 0 : nBreak + 1;
            size_t nLineEnd = lower.find_first_of("\r\n", nAt + cut.size());
            if (nLineEnd == std::string::npos)
                nLineEnd = lower.size() - 1;
            else
                while (nLineEnd + 1 < lower.size() && (lower[nLineEnd + 1] == '\r' || lower[nLineEnd + 1] == '\n'))
                    ++nLineEnd;
            // The half is measured on the whole article, however it arrived.
            if (nLineStart == 0 || nLineStart <= text.size() / 2) {
                size_t nRest = nLineEnd + 1;
                while (nRest < text.size() && (text[nRest] == ' ' || text[nRest] == '\t'))
                    ++nRest;
                text.erase(0, nRest);
                lower.erase(0, nRest);
            } else {
                text.erase(nLineStart);
                lower.erase(nLineStart);
                while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
                    text.pop_back();
                    lower.pop_back();
                }
                text += "\r\n";
                lower += "\r\n";
            }
        }
    }
    strText = CString(text.c_str());
}
