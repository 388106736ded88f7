// The news view's command handlers: the commands on the selected items go
// to the item commands and their enabling rules, stopping to the document's
// retrievals; expanding and collapsing rows, the context menu, moving to a
// neighbouring article and the searches are the view's own.
#include "news/newsview.h"

#include "news/newsdoc.h"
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
    // The sign of nDirection picks the previous or next article, with bByReply passed on to the
    // outline's search; 0 looks up the row of pHeader itself.
    CNewsDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    CNewsOutline& outline = pDoc->GetOutline();
    int nRow = -1;
    if (nDirection < 0)
        nRow = outline.PreviousArticleRow(pHeader, bByReply);
    else if (nDirection > 0)
        nRow = outline.NextArticleRow(pHeader, bByReply);
    else
        nRow = outline.FindItem(pHeader);
    // With no neighbour, or an article no longer in the outline, selection and shown article stay
    // as they are.
    if (nRow < 0)
        return;
    // Selection and caret are moved before the article is shown, so the tree and the reading
    // window agree on the current article.
    outline.Rows().Select(-1, FALSE);
    outline.Rows().Select(nRow, TRUE);
    m_wndTree.SetCaretRow(nRow);
    m_wndTree.EnsureVisible(nRow);
    pDoc->Retrievals().ShowArticles({nRow});
}

// ---- the context menu

void CNewsView::ShowContextMenu(CPoint point)
{
    CMenu menu;
    // The null test has to come first, as the item commands choose which menu to load.
    if (!m_pItems || !menu.LoadMenu(m_pItems->ChooseContextMenu()))
        return;
    // A popup has to be a submenu of a loaded menu, hence the first one. With this view as owner,
    // the chosen command arrives at the handlers below.
    if (CMenu* pPopup = menu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    SetFocus();
}

LRESULT CNewsView::OnComposeArticle(WPARAM, LPARAM lParam)
{
    // The sender passes a CObject pointer in lParam. The view's own address, which OnCompose
    // sends, means that no object is given, and becomes null. The cast to CObject matters because
    // the view has several bases: both sides must compare the same base address.
    auto* pObject = reinterpret_cast<CObject*>(lParam);
    if (m_pItems)
        m_pItems->ComposeArticle(pObject == static_cast<CObject*>(this) ? nullptr : pObject);
    return 0;
}

// ---- command handlers and their enabling: the item commands' work and
// rules, once the window has them

void CNewsView::OnUpdateDeleteSource(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pItems && m_pItems->CanDeleteSources()); }

void CNewsView::OnDeleteSource()
{
    // m_pItems is null before OnCreate and after the document's outline has gone; this test,
    // repeated in the handlers below, turns a late command into no action.
    if (m_pItems)
        m_pItems->DeleteNewsSources();
}

void CNewsView::OnUpdateMarkRead(CCmdUI* pCmdUI)
{
    // Asks for a selected item in the opposite state: Mark Read needs something unread, and Mark
    // Unread below needs something read. A mixed selection enables both.
    pCmdUI->Enable(m_pItems && m_pItems->HasSelectedInReadState(FALSE));
}
void CNewsView::OnUpdateMarkUnread(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pItems && m_pItems->HasSelectedInReadState(TRUE));
}

void CNewsView::OnMarkRead()
{
    if (m_pItems)
        m_pItems->MarkSelection(1);
}

void CNewsView::OnMarkUnread()
{
    if (m_pItems)
        m_pItems->MarkSelection(0);
}

void CNewsView::OnUpdateExpand(CCmdUI* pCmdUI) { pCmdUI->Enable(Outline().Rows().GetSelectedCount() > 0); }

void CNewsView::OnUpdateCollapse(CCmdUI* pCmdUI)
{
    // The last row the user selected decides; rows are kept in row order,
    // so the caret row stands for it.
    const CTreeRowList& list = Outline().Rows();
    std::vector<int> rows;
    list.GetSelectedRows(rows);
    // With rows 2, 5 and 9 selected, a caret on 5 lets row 5 decide; a caret on 7, outside the
    // selection, leaves it to 9, the last selected. A row without children disables the command.
    int nLast = m_wndTree.GetCaretRow();
    if (rows.empty() || std::find(rows.begin(), rows.end(), nLast) == rows.end())
        nLast = rows.empty() ? -1 : rows.back();
    pCmdUI->Enable(nLast >= 0 && list.GetFirstChild(nLast) >= 0);
}

void CNewsView::OnExpand()
{
    // Redraw stays off while the rows change, so the user sees one repaint at the end and not a
    // step for each row. It must be back on before RepaintTree; the three methods below follow the
    // same pattern.
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = Outline().Rows();
    // The selected rows are copied out first, so the loop does not depend on the row list while
    // Expand changes it.
    std::vector<int> selected;
    rows.GetSelectedRows(selected);
    for (int nRow : selected)
        rows.Expand(nRow, TRUE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnCollapse()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = Outline().Rows();
    std::vector<int> selected;
    rows.GetSelectedRows(selected);
    for (int nRow : selected)
        rows.Expand(nRow, FALSE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnExpandAll()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = Outline().Rows();
    // Steps from row 0 through its siblings, so the loop itself visits top-level rows. A negative
    // sibling ends it, and an empty outline never enters it.
    for (int nRow = 0; nRow >= 0 && nRow < rows.GetCount(); nRow = rows.GetNextSibling(nRow))
        rows.Expand(nRow, TRUE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

void CNewsView::OnCollapseAll()
{
    m_wndTree.SetRedraw(FALSE);
    CTreeRowList& rows = Outline().Rows();
    // Childless rows at the top are passed over. The row this stops at is still top-level, as no
    // row before it has children: with rows 0 and 1 childless and row 3 under row 2, it starts at
    // 2. If no row has children, nFirst reaches the count and nothing is collapsed.
    int nFirst = 0;
    while (nFirst < rows.GetCount() && rows.GetFirstChild(nFirst) < 0)
        ++nFirst;
    for (int nRow = nFirst; nRow >= 0 && nRow < rows.GetCount(); nRow = rows.GetNextSibling(nRow))
        rows.Expand(nRow, FALSE, TRUE);
    m_wndTree.SetRedraw(TRUE);
    m_wndTree.RepaintTree();
}

// Properties describe a single item, so none or several selected rows disable the command.
void CNewsView::OnUpdateProperties(CCmdUI* pCmdUI) { pCmdUI->Enable(Outline().Rows().GetSelectedCount() == 1); }

void CNewsView::OnProperties()
{
    if (m_pItems)
        m_pItems->EditItemProperties();
}

void CNewsView::OnUpdateUpdateNow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pItems && m_pItems->CanUpdateNow()); }

void CNewsView::OnUpdateNow()
{
    if (m_pItems)
        m_pItems->UpdateNow();
}

void CNewsView::OnUpdateViewAsOne(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pItems && m_pItems->CanViewAsOne()); }

void CNewsView::OnViewAsOne()
{
    if (m_pItems)
        m_pItems->ViewGroupAsOneArticle();
}

void CNewsView::OnUpdateStopRetrieving(CCmdUI* pCmdUI)
{
    CNewsDoc* pDoc = GetDocument();
    // The same condition under which OnKeyDown lets Escape stop the retrieving.
    pCmdUI->Enable(pDoc && pDoc->Retrievals().GetConnectionCount() > 0);
}

void CNewsView::OnStopRetrieving()
{
    if (CNewsDoc* pDoc = GetDocument())
        pDoc->Retrievals().StopRetrieval();
}

// Goes through the message so that composing from the menu and from other senders takes one path,
// OnComposeArticle. The cast to CObject before the integer cast yields the address that handler
// compares with.
void CNewsView::OnCompose() { SendMessage(WM_NEWS_COMPOSE, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(this))); }
void CNewsView::OnUpdateReplyPosting(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pItems && m_pItems->CanReplyByPosting()); }

void CNewsView::OnReplyPosting()
{
    if (m_pItems)
        m_pItems->ReplyByPosting();
}

void CNewsView::OnUpdateReplyMail(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pItems && m_pItems->CanReplyByMail()); }

void CNewsView::OnReplyMail()
{
    if (m_pItems)
        m_pItems->ReplyByMail();
}

void CNewsView::OnComposeMail()
{
    if (m_pItems)
        m_pItems->ComposeMail();
}

void CNewsView::OnMonitorProperties()
{
    if (m_pItems)
        m_pItems->EditMonitorProperties();
}

void CNewsView::OnSearchInternet()
{
    CString strQuery;
    // The search runs first and fills strQuery; a FALSE result, or no application object, opens no
    // page.
    if (BrowserServices().DoInternetSearch(this, 0, strQuery) && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strQuery);
}

// Encyclopedia and dictionary share one search service, told apart by the second argument, 1 or 0.
void CNewsView::OnSearchEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, ""); }
void CNewsView::OnSearchDictionary() { BrowserServices().DoReferenceSearch(this, 0, ""); }

void CNewsView::OnOpenBrowser()
{
    // The browser is opened by the main frame's own command; without a main frame nothing happens.
    if (g_pMainFrame)
        reinterpret_cast<CWnd*>(g_pMainFrame)->SendMessage(WM_COMMAND, ID_DESK_BROWSER, 0);
}

void CNewsView::OnPreferences() { ShowPreferences(this, 31); }

// Save As writes the article shown in the reading window, once its text has
// come, as a mail file: its fields, an empty line and the text.
void CNewsView::OnUpdateFileSaveAs(CCmdUI* pCmdUI)
{
    CNewsDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->Retrievals().HasShownArticleText());
}

void CNewsView::OnFileSaveAs()
{
    if (m_pItems)
        m_pItems->SaveShownArticle();
}

// Answering here ends the routing of the update request, so a handler further along, such as the
// frame's, does not get to enable the item.
void CNewsView::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CNewsView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
