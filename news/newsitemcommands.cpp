/*
 * Carries out the news window's commands on whatever rows are selected in the outline. Each
 * command reads the selection anew, finds the object behind each row and acts by its class: news
 * source, article, article group or mail message. Fetching and showing articles goes to the
 * retrievals object, while redrawing, the document and the frame are reached through the view. Row
 * numbers hold only until rows are added or removed, and removing rows may delete their objects,
 * so the order of steps matters in the commands that do so. The last group of methods tells
 * whether a command applies to the current selection.
 */
#include "news/newsitemcommands.h"

#include "news/inputdlg.h"
#include "news/newsdoc.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "news/postarticledlg.h"

#include "core/appservices.h"
#include "core/mainfrm.h"
#include "common/headerwords.h"
#include "core/newsprefsdata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/msgrefusal.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "scene/animview.h"
#include "scene/monitors.h"

#include <algorithm>
#include <cstring>

namespace {
// Without an application object there are no preferences to read, and the answer is TRUE.
BOOL ViewsPackageOnDoubleClick()
{
    return g_pApp ? g_pApp->GetUserPreferences()->m_news.m_bViewPackageOnDblClk != 0 : TRUE;
}

CString SourceRowText(CNewsSource* pSource)
{
    CString strText;
    // The status is cast because Format takes variable arguments, where a string object is not
    // converted to a C string by itself.
    strText.Format("%s (%s)", pSource->GetName(), static_cast<const char*>(pSource->GetStatusText()));
    return strText;
}

// TRUE or FALSE for an article or a mail message, -1 for anything else.
BOOL IsRead(CObject* pObject)
{
    if (auto* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject))
        return pHeader->m_bRead != 0;
    // A mail message whose header is gone counts as unread. The result has three values, so
    // callers compare it instead of testing it for truth.
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        return pInfo->m_pHeader && pInfo->m_pHeader->m_bRead;
    return -1;
}

CString Upper(const char* psz)
{
    CString s(psz ? psz : "");
    s.MakeUpper();
    return s;
}

// When case is ignored, only the text is upper-cased here: strFind must already be in upper case,
// as SearchRows prepares it. "Re: Test" then matches "TEST" but not "Test". Null or empty text
// never matches, even for an empty strFind.
BOOL Contains(const char* pszText, const CString& strFind, BOOL bMatchCase)
{
    if (!pszText || !*pszText)
        return FALSE;
    if (bMatchCase)
        return std::strstr(pszText, strFind) != nullptr;
    return std::strstr(Upper(pszText), strFind) != nullptr;
}
}  // namespace

// A null pView is replaced by the member m_noView, so the commands can call m_pView without
// testing it.
CNewsItemCommands::CNewsItemCommands(CNewsOutline& outline, CNewsRetrievals& retrievals, INewsItemsView* pView)
    : m_outline(outline), m_retrievals(retrievals), m_pView(pView ? pView : &m_noView)
{}

void CNewsItemCommands::SetRowSourceText(int nRow, CNewsSource* pSource)
{
    m_outline.Rows().SetText(nRow, 0, SourceRowText(pSource));
}

// ---- the selection

std::vector<int> CNewsItemCommands::GetSelectedRows() const
{
    std::vector<int> rows;
    m_outline.Rows().GetSelectedRows(rows);
    return rows;
}

// Joins one flag for each kind of object found. Rows with no object or one of another class add
// nothing, so 0 means either an empty selection or one without any known kind.
int CNewsItemCommands::GetSelectionKinds(const std::vector<int>& rows) const
{
    int nKinds = 0;
    for (int nRow : rows) {
        CObject* pObject = m_outline.GetRowObject(nRow);
        if (DYNAMIC_DOWNCAST(CNewsSource, pObject))
            nKinds |= kSelSource;
        else if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject))
            nKinds |= kSelArticle;
        else if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject))
            nKinds |= kSelGroup;
        else if (DYNAMIC_DOWNCAST(CMessageInfo, pObject))
            nKinds |= kSelMailMessage;
        if (nKinds == 15)
            break;
    }
    return nKinds;
}

UINT CNewsItemCommands::ChooseContextMenu() const
{
    const int nKinds = GetSelectionKinds(GetSelectedRows());
    // The order of the tests settles mixed selections. Mail wins over everything, and sources with
    // groups get their own menu, which has to be tested before either alone. Articles with a
    // source get the source menu, articles with a group the group menu.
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

// Looks from nStart itself to the end and does not wrap; a caller that continues a search has to
// pass the row after the last hit. A negative start counts as 0, and -1 means no match.
int CNewsItemCommands::SearchRows(int nStart, const CString& strText, BOOL bMatchCase) const
{
    const CString strFind = bMatchCase ? strText : Upper(strText);
    const CTreeRowList& rows = m_outline.Rows();
    for (int nRow = std::max(0, nStart); nRow < rows.GetCount(); ++nRow) {
        CObject* pObject = m_outline.GetRowObject(nRow);
        const CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
        // A mail message is searched through the header it points to. If that is null, the row
        // simply matches nothing.
        if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
            pHeader = pInfo->m_pHeader;
        if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, pObject)) {
            if (Contains(pSource->GetName(), strFind, bMatchCase) ||
                Contains(pSource->GetLocation(), strFind, bMatchCase))
                return nRow;
            // A newsgroup source can also be found by its group, which may differ from its display
            // name.
            if (auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource);
                pGroup && Contains(pGroup->m_strGroup, strFind, bMatchCase))
                return nRow;
        } else if (pHeader) {
            for (const char* pszField : {"Subject", "From", "To"})
                if (Contains(pHeader->GetDecodedField(pszField), strFind, bMatchCase))
                    return nRow;
            if (Contains(pHeader->GetBody(), strFind, bMatchCase))
                return nRow;
        } else if (auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject)) {
            if (Contains(pGroup->m_strTitle, strFind, bMatchCase))
                return nRow;
        }
    }
    return -1;
}

// ---- double click

void CNewsItemCommands::ActivateSelection()
{
    // With one row selected, a double click toggles, updates, opens or shows it by its class. With
    // several rows, only selections made up of articles, or of articles and groups, lead to
    // anything.
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() == 1) {
        const int nRow = rows[0];
        CObject* p = m_outline.GetRowObject(nRow);
        // Tested before all else, so a censored source cannot even be expanded.
        if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, p); pSource && IsSourceCensored(pSource))
            return;
        auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, p);
        const BOOL bPackage = pGroup && pGroup->m_bSeries && ViewsPackageOnDoubleClick();
        // A row with rows below it just opens or shuts. Exceptions are an article, which is shown
        // even when it has rows below it, and a series group when the preference says to view
        // packages.
        if (m_outline.Rows().GetFirstChild(nRow) >= 0 && !DYNAMIC_DOWNCAST(CMsgHeader, p) && !bPackage) {
            m_outline.Rows().Expand(nRow, !m_outline.Rows().IsExpanded(nRow));
            m_pView->RedrawTree();
            return;
        }
        if (auto* pGroupSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, p)) {
            m_retrievals.UpdateSource(pGroupSource);
        } else if (auto* pUrl = DYNAMIC_DOWNCAST(CURLNewsSource, p)) {
            // Stamped before the label is rebuilt, so that the row text is made from the source's
            // new state.
            pUrl->StampUpdate();
            SetRowSourceText(nRow, pUrl);
            m_pView->SetModified();
            if (g_pApp)
                g_pApp->OpenURL(pUrl->GetLocation());
        } else if (auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, p)) {
            pFolder->StampUpdate();
            SetRowSourceText(nRow, pFolder);
            m_pView->SetModified();
            AddFolderMessages(pFolder, nRow);
        } else if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, p)) {
            // Marked first, so that nothing is used once the reading window
            // opened, which may ask (the content filter). The mark may ask
            // too (a save that failed), and what a box lets in may rebuild
            // the folder rows and delete their objects.
            const int nRebuilds = m_nFolderRebuilds;
            m_outline.SetReadState(nRow, 1);
            m_pView->RedrawTree();
            // RefreshFolderSources raises the counter before it removes any row. An unchanged
            // value therefore means that no rebuild has deleted pInfo since it was looked up;
            // otherwise the message is not opened.
            if (nRebuilds == m_nFolderRebuilds)
                ShowMailMessage(pInfo);
            return;
        } else if (DYNAMIC_DOWNCAST(CMsgHeader, p)) {
            m_retrievals.ShowArticles(rows);
        } else if (pGroup) {
            ViewGroupAsOneArticle();
        }
        m_pView->RedrawTree();
        return;
    }
    const int nKinds = GetSelectionKinds(rows);
    // Compared for equality, not by single flags: one source or mail message among the rows is
    // enough to stop both branches.
    if (nKinds == kSelArticle)
        m_retrievals.ShowArticles(rows);
    else if (nKinds == (kSelArticle | kSelGroup)) {
        if (ViewsPackageOnDoubleClick())
            ViewGroupAsOneArticle();
        else
            MessageBeep(MB_OK);
    }
}

// ---- mail-folder sources

void CNewsItemCommands::AddFolderMessages(CFolderNewsSource* pSource, int nRow)
{
    INewsWindowFrame* pFrame = m_pView->GetNewsFrameWnd();
    // Having no frame and having no matching folder end the same way, with the message box and no
    // rows added.
    CDMFolderEntry* pFolder = pFrame ? pFrame->FindMailFolder(*pSource) : nullptr;
    if (!pFolder) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("The mail folder for this news source has been removed.  Please change this item's properties "
                      "to continue.",
                      MB_ICONEXCLAMATION);
        return;
    }
    CTreeRowList& rows = m_outline.Rows();
    const int nLevel = rows.GetLevel(nRow) + 1;
    // Runs from the last message to the first while each row goes in after the earlier ones, so
    // the folder's order is reversed: messages 0, 1, 2 appear as 2, 1, 0.
    for (int i = pFolder->GetMessageCount() - 1; i >= 0; --i) {
        CMsgHeader* pHeader = pFolder->GetHeaderAt(i);
        if (!pHeader)
            continue;
        auto* pInfo = new CMessageInfo(pFrame->GetMailFolders(), pHeader);
        const CString strSubject = pHeader->GetFieldForDisplay("Subject");
        // Worked out again for each message, because every insertion moves the end of the source's
        // rows. For a source at row 5 with nothing below it, the first message goes to row 6 and
        // the next to row 7.
        const int nAt = rows.GetLastDescendant(nRow) + 1;
        const int nNew = rows.InsertRow(nAt, strSubject.IsEmpty() ? "<No Subject>" : strSubject, nLevel);
        // From here the object belongs with its row in the outline; nothing in this method deletes
        // it.
        m_outline.AttachMessageRow(nNew, pInfo);
        CString strFrom = pHeader->GetField("From");
        // The author is cut out of the raw field and only then decoded, so that a comma or bracket
        // inside an encoded name is not taken for address punctuation.
        ExtractAuthorName(strFrom);
        rows.SetText(nNew, 1, CString(DecodeHeaderWords(strFrom.view())));
        rows.SetText(nNew, 2, pHeader->GetField("Date"));
        ++pSource->m_nUnread;
    }
}

void CNewsItemCommands::ShowMailMessage(CMessageInfo* pInfo)
{
    INewsWindowFrame* pFrame = m_pView->GetNewsFrameWnd();
    if (pFrame && pInfo->m_pHeader)
        OpenMessageReader(pFrame->GetFrameWindow(), pInfo->m_pHeader, messageKindMail);
}

void CNewsItemCommands::RefreshFolderSources()
{
    // Raised before any row goes, so that ActivateSelection can tell that its message object may
    // have been deleted.
    ++m_nFolderRebuilds;
    m_pView->SetRedraw(FALSE);
    CTreeRowList& rows = m_outline.Rows();
    // Steps over top-level rows only. The next sibling is looked up after the loop body, when the
    // rows below this one have been replaced, so a changed number of messages does not upset the
    // walk. Having no next sibling turns into the row count, which ends the loop.
    for (int nRow = 0; nRow < rows.GetCount();
         nRow = rows.GetNextSibling(nRow) >= 0 ? rows.GetNextSibling(nRow) : rows.GetCount()) {
        auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, m_outline.GetRowObject(nRow));
        if (!pFolder)
            continue;
        // Remembered because the rows below are removed and added again; the source is put back
        // open or shut as it was.
        const BOOL bExpanded = rows.IsExpanded(nRow);
        m_outline.RemoveRowsBelow(nRow);
        // AddFolderMessages counts up from the present value, so it has to start again from zero.
        pFolder->m_nUnread = 0;
        pFolder->StampUpdate();
        SetRowSourceText(nRow, pFolder);
        AddFolderMessages(pFolder, nRow);
        rows.Expand(nRow, bExpanded);
    }
    m_pView->SetRedraw(TRUE);
    m_pView->RedrawTree();
}

// ---- showing articles as one

int CNewsItemCommands::ViewGroupAsOneArticle()
{
    // Kept sorted and free of duplicates, so an article selected both by itself and through its
    // group is shown once. Selecting a group at row 4 with articles at 5 to 7, and also row 6,
    // gives 5, 6, 7.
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
    return m_retrievals.ShowArticles(set);
}

// ---- sources and items

void CNewsItemCommands::DeleteNewsSources()
{
    // "No" is the default button, so pressing Enter at once deletes nothing.
    MessageBeep(MB_ICONQUESTION);
    if (AfxMessageBox("Are you sure you want to permanently delete the selected news source?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CNewsDoc* pDoc = m_pView->GetNewsDocument();
    std::vector<int> rows = GetSelectedRows();
    // Goes from the bottom up, so that a removal does not shift the row numbers still to come. Of
    // rows 2 and 8, removing row 2 first along with three rows below it would turn 8 into 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(*it));
        if (!pSource || !pDoc)
            continue;
        m_pView->SetRedraw(FALSE);
        // The outline and then the document's list let go of the source before it is deleted, so
        // neither is left with a dangling pointer. The name is copied beforehand for the status
        // text.
        m_outline.RemoveSourceRow(pSource);
        const CString strName = pSource->GetName();
        for (int i = 0; i < pDoc->m_sources.GetSize(); ++i)
            if (pDoc->m_sources[i] == pSource) {
                pDoc->m_sources.RemoveAt(i);
                break;
            }
        delete pSource;
        pDoc->SetModifiedFlag(TRUE);
        m_pView->SetRedraw(TRUE);
        m_pView->RedrawTree();
        CString strText;
        strText.Format("\"%s\" deleted successfully.", static_cast<const char*>(strName));
        m_retrievals.SetStatusText(strText);
    }
}

void CNewsItemCommands::EditItemProperties()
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
        CInputDialog dlg(m_pView->GetDialogOwner());
        dlg.m_strCaption = "Edit News Item Label";
        dlg.m_strPrompt = "News Item:";
        dlg.m_strText = m_outline.Rows().GetText(nRow, 0);
        if (dlg.DoModal() == IDOK) {
            m_outline.Rows().SetText(nRow, 0, dlg.m_strText);
            m_pView->RedrawTree();
        }
        return;
    }
    if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, pObject)) {
        // The source may come back from editing with another folder, so the message rows of the
        // old one are taken out first. They are not added again here; a double click on the
        // source, which then has no rows below it, does that.
        if (DYNAMIC_DOWNCAST(CFolderNewsSource, pSource))
            m_outline.RemoveRowsBelow(nRow);
        // Any result other than 1 ends the command before the label is rewritten or the view
        // marked as modified.
        if (pSource->EditProperties(m_pView->GetDialogOwner()) != 1)
            return;
        if (DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource))
            m_outline.RefreshSourceRow(pSource);
        else
            SetRowSourceText(nRow, pSource);
        m_pView->SetModified();
        m_pView->RedrawTree();
    } else if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject)) {
        ShowMailMessage(pInfo);
    }
}

// Does nothing unless exactly one source is selected and it is not censored. A newsgroup source
// goes to the retrievals, which take over from there.
void CNewsItemCommands::UpdateNow()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1)
        return;
    auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(rows[0]));
    if (!pSource || IsSourceCensored(pSource))
        return;
    if (auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource)) {
        m_retrievals.UpdateSource(pGroup);
        return;
    }
    // Other kinds of source only get a new stamp and label; unlike a double click, this opens no
    // address and adds no folder messages.
    pSource->StampUpdate();
    SetRowSourceText(rows[0], pSource);
    m_pView->RedrawTree();
}

void CNewsItemCommands::MarkSelection(int bRead)
{
    m_pView->SetRedraw(FALSE);
    // All the rows in one step: the mail store is saved once, not per row.
    std::vector<int> rows;
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) != -1)
            rows.push_back(nRow);
    if (!rows.empty()) {
        m_outline.SetReadStates(rows, bRead ? 1 : 0);
        m_pView->SetModified();
    }
    m_pView->SetRedraw(TRUE);
    m_pView->RedrawTree();
}

// ---- composing and replying

void CNewsItemCommands::ReplyByPosting()
{
    const std::vector<int> rows = GetSelectedRows();
    auto* pHeader = rows.size() == 1 ? DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(rows[0])) : nullptr;
    // The server and the group come from the source row above the article. Without a single
    // selected article, or without a newsgroup source above it, pSource stays null and the one
    // message below covers both cases.
    auto* pSource = pHeader
                        ? DYNAMIC_DOWNCAST(CNNTPNewsSource, m_outline.GetRowObject(m_outline.GetSourceRowOf(rows[0])))
                        : nullptr;
    if (!pSource) {
        AfxMessageBox("Unable to reply to the selected article.  Internal application error.", MB_ICONEXCLAMATION);
        return;
    }
    // Asked before the header is changed, so a refused article keeps its fields as they were.
    if (m_retrievals.IsArticleRefused(rows))
        return;
    // A follow-up goes to the server of the source the article came from.
    pHeader->SetField("Path", pSource->GetLocation());
    pHeader->SetField("Newsgroups", pSource->m_strGroup);
    const char* pszBody = pHeader->GetBody();
    const BOOL bNoBody = !pszBody || !*pszBody;
    if (bNoBody)
        pHeader->SetBody("<Message body not available>");
    if (INewsWindowFrame* pFrame = m_pView->GetNewsFrameWnd())
        OpenMessageComposer(pFrame->GetFrameWindow(), pHeader, composeReply, messageKindNews);
    // The header is the article's own and not a copy, so the substitute text is taken out again.
    // Left in, it would pass for a real body and turn up in SearchRows.
    if (bNoBody)
        pHeader->SetBody("");
}

void CNewsItemCommands::ReplyByMail()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.size() != 1 || !g_pApp)
        return;
    CObject* pObject = m_outline.GetRowObject(rows[0]);
    CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
    // News articles and mail messages both end up as a header here; for mail it is the one the
    // row's object points to, which may be null.
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        pHeader = pInfo->m_pHeader;
    // Asked before the mail window opens for it; an article is barred with
    // its group too.
    if (!pHeader ||
        (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject) ? m_retrievals.IsArticleRefused(rows) : IsMessageRefused(pHeader)))
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        // Sent rather than posted, so the handler has run before this method returns.
        pMail->SendMessage(WM_MAIL_REPLY, 0, reinterpret_cast<LPARAM>(pHeader));
    }
}

void CNewsItemCommands::ComposeArticle(CObject* pObject)
{
    // A null object means the current selection, and then only if it is a single row; otherwise
    // the dialog opens without presets.
    if (!pObject) {
        const std::vector<int> rows = GetSelectedRows();
        if (rows.size() == 1)
            pObject = m_outline.GetRowObject(rows[0]);
    }
    // For an article the source above it is used instead, so that the presets below apply to it
    // too.
    if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject)) {
        const int nRow = m_outline.FindItem(pObject);
        pObject = m_outline.GetRowObject(m_outline.GetSourceRowOf(nRow));
    }
    // A newsgroup source presets its group and server.
    CPostArticleDlg dlg(m_pView->GetDialogOwner());
    if (auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pObject)) {
        dlg.m_strNewsgroup = pSource->m_strGroup;
        dlg.m_strServer = pSource->GetLocation();
    }
    if (dlg.DoModal() != IDOK)
        return;
    // Kept in a member because the composer gets only a raw pointer, which a local header would
    // not outlast. The next article composed replaces it, while cancelling the dialog leaves the
    // earlier one in place.
    m_pNewArticle = std::make_unique<CNNTPMsgHeader>();
    m_pNewArticle->SetField("Path", dlg.m_strServer);
    m_pNewArticle->SetField("Newsgroups", dlg.m_strNewsgroup);
    if (INewsWindowFrame* pFrame = m_pView->GetNewsFrameWnd())
        OpenMessageComposer(pFrame->GetFrameWindow(), m_pNewArticle.get(), composeNew, messageKindNews);
}

void CNewsItemCommands::ComposeMail()
{
    if (!g_pApp)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        // The mail window takes the header over.
        pMail->SendMessage(WM_MAIL_COMPOSE_OPEN, 0, reinterpret_cast<LPARAM>(new CMsgHeader));
    }
}

// ---- the monitor and the shown article

void CNewsItemCommands::EditMonitorProperties()
{
    INewsWindowFrame* pFrame = m_pView->GetNewsFrameWnd();
    // An index of -1 means that the frame has no monitor to edit.
    if (!pFrame || pFrame->GetMonitorIndex() == -1)
        return;
    CMonitorList list;
    CMonitorInfo* pMonitor = list.GetMonitor(pFrame->GetMonitorIndex());
    if (!pMonitor)
        return;
    // Copied before the edit, which changes the monitor entry in place; the comparison below needs
    // the old file name.
    const CString strOldFile = pMonitor->m_strMonitorFile;
    if (!MonitorServices().EditMonitorProperties(*pMonitor))
        return;
    list.Save();
    CNewsDoc* pDoc = m_pView->GetNewsDocument();
    if (pMonitor->m_strMonitorFile != strOldFile && pDoc) {
        // Stays empty without an application object, and the test below then takes the same path
        // as for a file that does not exist.
        const CString strUserPath = g_pApp ? g_pApp->GetUserDirectory() + pMonitor->m_strMonitorFile : CString();
        if (!strUserPath.IsEmpty() && PathExists(strUserPath))
            pFrame->OpenMonitorDocument(strUserPath, TRUE);
        else
            pDoc->SetPathName(pMonitor->m_strMonitorFile, FALSE);
    }
    if (pDoc)
        pDoc->SetTitle(nullptr);
    // The newsroom shows the monitor's new name and picture.
    if (auto* pScene = g_pMainFrame ? dynamic_cast<CAnimView*>(g_pMainFrame->GetActiveView()) : nullptr)
        pScene->RefreshScene();
}

void CNewsItemCommands::SaveShownArticle()
{
    CMsgHeader copy;
    // Copied before the file dialog opens, because its message loop lets the news window go on and
    // show something else. What is saved is the article shown when the command began.
    if (!m_retrievals.CopyShownArticle(copy))
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_LONGNAMES, "All files (*.*)|*.*||",
                    m_pView->GetDialogOwner());
    if (dlg.DoModal() != IDOK)
        return;
    // ERROR_OWN_FILE is the one failure that brings up no message here.
    if (!WriteMailFile(copy, dlg.GetPathName()) && GetLastError() != ERROR_OWN_FILE)
        AfxMessageBox("The article could not be saved to " + dlg.GetPathName() + ".", MB_OK | MB_ICONEXCLAMATION);
}

// ---- what enables the commands

BOOL CNewsItemCommands::CanDeleteSources() const
{
    // Every selected row has to be a source. One source still being retrieved disables the command
    // for the whole selection, since deleting it would destroy an object in use.
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty() || GetSelectionKinds(rows) != kSelSource)
        return FALSE;
    for (int nRow : rows)
        if (m_retrievals.IsRetrieving(DYNAMIC_DOWNCAST(CNewsSource, m_outline.GetRowObject(nRow))))
            return FALSE;
    return TRUE;
}

// Relies on IsRead giving exactly TRUE or FALSE: its -1 for other rows equals neither, so they
// never enable the command.
BOOL CNewsItemCommands::HasSelectedInReadState(BOOL bRead) const
{
    for (int nRow : GetSelectedRows())
        if (IsRead(m_outline.GetRowObject(nRow)) == bRead)
            return TRUE;
    return FALSE;
}

// Narrower than UpdateNow itself: only a newsgroup source enables the command, and not while it is
// being retrieved.
BOOL CNewsItemCommands::CanUpdateNow() const
{
    const std::vector<int> rows = GetSelectedRows();
    auto* pSource = rows.size() == 1 ? DYNAMIC_DOWNCAST(CNNTPNewsSource, m_outline.GetRowObject(rows[0])) : nullptr;
    return pSource && !m_retrievals.IsRetrieving(pSource);
}

BOOL CNewsItemCommands::CanViewAsOne() const
{
    // One article or group among the rows is enough, as ViewGroupAsOneArticle passes over the
    // other kinds.
    return (GetSelectionKinds(GetSelectedRows()) & (kSelArticle | kSelGroup)) != 0;
}

BOOL CNewsItemCommands::CanReplyByPosting() const
{
    const std::vector<int> rows = GetSelectedRows();
    // The same test with which ReplyByPosting begins; whether a newsgroup source stands above the
    // article is checked only there.
    return rows.size() == 1 && DYNAMIC_DOWNCAST(CNNTPMsgHeader, m_outline.GetRowObject(rows[0]));
}

BOOL CNewsItemCommands::CanReplyByMail() const
{
    const std::vector<int> rows = GetSelectedRows();
    // Null unless exactly one row is selected, and a null object fails both casts below.
    CObject* pObject = rows.size() == 1 ? m_outline.GetRowObject(rows[0]) : nullptr;
    return DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject) || DYNAMIC_DOWNCAST(CMessageInfo, pObject);
}
