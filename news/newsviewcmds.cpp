// The news view's command handlers: the commands on the selected items
// forward to the item commands and their enabling rules; expanding and
// collapsing rows, the context menu, moving to a neighbouring article and
// the searches are the view's own.
#include "news/newsview.h"

#include "news/nntpheader.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/mainfrm.h"
#include "core/prefsheet.h"
#include "core/velnaroapp.h"
#include "platform/ui/app.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/menu.h"
#include "resources/commands.h"

#include <algorithm>

// ---- moving to a neighbouring article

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

// ---- the context menu

void CNewsView::ShowContextMenu(CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(m_items.ChooseContextMenu()))
        return;
    if (CMenu* pPopup = menu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    SetFocus();
}

LRESULT CNewsView::OnComposeMessage(WPARAM, LPARAM lParam)
{
    auto* pObject = reinterpret_cast<CObject*>(lParam);
    OnComposeArticle(pObject == static_cast<CObject*>(this) ? nullptr : pObject);
    return 0;
}

// ---- command handlers and their enabling

void CNewsView::OnUpdateDeleteSource(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.CanDeleteSources()); }
void CNewsView::OnDeleteSource() { DeleteNewsSources(); }
void CNewsView::OnUpdateMarkRead(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.HasSelectedInReadState(FALSE)); }
void CNewsView::OnUpdateMarkUnread(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.HasSelectedInReadState(TRUE)); }
void CNewsView::OnMarkRead() { m_items.MarkSelection(1); }
void CNewsView::OnMarkUnread() { m_items.MarkSelection(0); }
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
void CNewsView::OnUpdateUpdateNow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.CanUpdateNow()); }
void CNewsView::OnUpdateNow() { UpdateNow(); }
void CNewsView::OnUpdateViewAsOne(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.CanViewAsOne()); }
void CNewsView::OnViewAsOne() { ViewGroupAsOneArticle(); }
void CNewsView::OnUpdateStopRetrieving(CCmdUI* pCmdUI) { pCmdUI->Enable(m_retrievals.GetConnectionCount() > 0); }
void CNewsView::OnStopRetrieving() { StopRetrieval(); }
void CNewsView::OnCompose() { SendMessage(WM_NEWS_COMPOSE, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(this))); }
void CNewsView::OnUpdateReplyPosting(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.CanReplyByPosting()); }
void CNewsView::OnReplyPosting() { ReplyByPosting(); }
void CNewsView::OnUpdateReplyMail(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items.CanReplyByMail()); }
void CNewsView::OnReplyMail() { ReplyByMail(); }
void CNewsView::OnComposeMail() { m_items.ComposeMail(); }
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
        reinterpret_cast<CWnd*>(g_pMainFrame)->SendMessage(WM_COMMAND, ID_DESK_BROWSER, 0);
}

void CNewsView::OnPreferences() { ShowPreferences(this, 31); }
// Save As writes the article shown in the reading window, once its text has
// come, as a mail file: its fields, an empty line and the text.
void CNewsView::OnUpdateFileSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(m_retrievals.HasShownArticleText()); }
void CNewsView::OnFileSaveAs() { m_items.SaveShownArticle(); }
void CNewsView::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CNewsView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
