/*
 * Shows the news document's outline as a three-column tree and keeps that tree in step with the
 * document. The outline, the records behind its rows and the retrieval jobs belong to the
 * document; the view lends the tree a pointer to the rows, and gives m_pItems references to work
 * on. Document hints arrive in OnUpdate, tree notifications in OnCommand and OnTreeNotify, and the
 * Find dialog reports through a registered message. OnCreate has to run before the rest is usable,
 * and the outline-gone hint ends that state by dropping both the rows and m_pItems, which is why
 * handlers test m_pItems first.
 */
#include "news/newsview.h"

#include "news/newsdoc.h"
#include "news/newssource.h"
#include "news/nntpheader.h"

#include "common/headerwords.h"
#include "core/newsprefsdata.h"
#include "core/newsserversdata.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "mail/msgwindows.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"

#include <algorithm>
#include <cstring>

// RegisterNewsLayer passes this class's run-time class to the tool template, so the view must be
// creatable without arguments.
IMPLEMENT_DYNCREATE(CNewsView, CView)

namespace {
// The common Find dialog notifies its owner with a message number that Windows hands out at run
// time for FINDMSGSTRING, so it cannot be a constant and needs ON_REGISTERED_MESSAGE in the map.
const UINT s_nFindMessage = RegisterWindowMessage(FINDMSGSTRING);

// Null while there is no application object; MakeFonts falls back to default preferences then.
const CNewsPrefsData* NewsPrefs() { return g_pApp ? &g_pApp->GetUserPreferences()->m_news : nullptr; }
}  // namespace

// Both delete commands share one handler and one enabling rule. Copy, Cut and Paste have an
// enabling entry alone, which keeps them grey while this view takes the commands.
BEGIN_MESSAGE_MAP(CNewsView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_REGISTERED_MESSAGE(s_nFindMessage, OnFindMessage)
    ON_MESSAGE(WM_NEWS_COMPOSE, OnComposeArticle)
    ON_COMMAND(ID_NEWS_DELETE_SOURCE, OnDeleteSource)
    ON_UPDATE_COMMAND_UI(ID_NEWS_DELETE_SOURCE, OnUpdateDeleteSource)
    ON_COMMAND(ID_NEWS_DELETE, OnDeleteSource)
    ON_UPDATE_COMMAND_UI(ID_NEWS_DELETE, OnUpdateDeleteSource)
    ON_COMMAND(ID_NEWS_MARK_READ, OnMarkRead)
    ON_UPDATE_COMMAND_UI(ID_NEWS_MARK_READ, OnUpdateMarkRead)
    ON_COMMAND(ID_NEWS_MARK_UNREAD, OnMarkUnread)
    ON_UPDATE_COMMAND_UI(ID_NEWS_MARK_UNREAD, OnUpdateMarkUnread)
    ON_COMMAND(ID_NEWS_EXPAND, OnExpand)
    ON_UPDATE_COMMAND_UI(ID_NEWS_EXPAND, OnUpdateExpand)
    ON_COMMAND(ID_NEWS_COLLAPSE, OnCollapse)
    ON_UPDATE_COMMAND_UI(ID_NEWS_COLLAPSE, OnUpdateCollapse)
    ON_COMMAND(ID_NEWS_EXPAND_ALL, OnExpandAll)
    ON_UPDATE_COMMAND_UI(ID_NEWS_EXPAND_ALL, OnUpdateAlways)
    ON_COMMAND(ID_NEWS_COLLAPSE_ALL, OnCollapseAll)
    ON_UPDATE_COMMAND_UI(ID_NEWS_COLLAPSE_ALL, OnUpdateAlways)
    ON_COMMAND(ID_NEWS_PROPERTIES, OnProperties)
    ON_UPDATE_COMMAND_UI(ID_NEWS_PROPERTIES, OnUpdateProperties)
    ON_COMMAND(ID_NEWS_UPDATE_NOW, OnUpdateNow)
    ON_UPDATE_COMMAND_UI(ID_NEWS_UPDATE_NOW, OnUpdateUpdateNow)
    ON_COMMAND(ID_NEWS_VIEW_AS_ONE, OnViewAsOne)
    ON_UPDATE_COMMAND_UI(ID_NEWS_VIEW_AS_ONE, OnUpdateViewAsOne)
    ON_COMMAND(ID_STOP_RETRIEVING, OnStopRetrieving)
    ON_UPDATE_COMMAND_UI(ID_STOP_RETRIEVING, OnUpdateStopRetrieving)
    ON_COMMAND(ID_NEWS_COMPOSE, OnCompose)
    ON_UPDATE_COMMAND_UI(ID_NEWS_COMPOSE, OnUpdateAlways)
    ON_COMMAND(ID_NEWS_REPLY_POSTING, OnReplyPosting)
    ON_UPDATE_COMMAND_UI(ID_NEWS_REPLY_POSTING, OnUpdateReplyPosting)
    ON_COMMAND(ID_NEWS_REPLY_MAIL, OnReplyMail)
    ON_UPDATE_COMMAND_UI(ID_NEWS_REPLY_MAIL, OnUpdateReplyMail)
    ON_COMMAND(ID_COMPOSE_MAIL, OnComposeMail)
    ON_UPDATE_COMMAND_UI(ID_COMPOSE_MAIL, OnUpdateAlways)
    ON_COMMAND(ID_NEWS_MONITOR_PROPERTIES, OnMonitorProperties)
    ON_UPDATE_COMMAND_UI(ID_NEWS_MONITOR_PROPERTIES, OnUpdateAlways)
    ON_COMMAND(ID_EDIT_FIND, OnSearchSubjects)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateAlways)
    ON_COMMAND(ID_SEARCH_INTERNET, OnSearchInternet)
    ON_UPDATE_COMMAND_UI(ID_SEARCH_INTERNET, OnUpdateAlways)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnSearchEncyclopedia)
    ON_UPDATE_COMMAND_UI(ID_SEARCH_ENCYCLOPEDIA, OnUpdateAlways)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnSearchDictionary)
    ON_UPDATE_COMMAND_UI(ID_SEARCH_DICTIONARY, OnUpdateAlways)
    ON_COMMAND(ID_OPEN_BROWSER, OnOpenBrowser)
    ON_UPDATE_COMMAND_UI(ID_OPEN_BROWSER, OnUpdateAlways)
    ON_COMMAND(ID_NEWS_PREFERENCES, OnPreferences)
    ON_UPDATE_COMMAND_UI(ID_NEWS_PREFERENCES, OnUpdateAlways)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateNever)
END_MESSAGE_MAP()

CNewsView::CNewsView() = default;

CNewsView::~CNewsView() = default;

// Null without a document, or with one of another class, so callers test the result before use.
CNewsDoc* CNewsView::GetDocument() const { return dynamic_cast<CNewsDoc*>(m_pDocument); }

// A cross-cast to the interface: a parent frame that does not implement INewsWindowFrame gives
// null.
INewsWindowFrame* CNewsView::GetNewsFrameWnd() const { return dynamic_cast<INewsWindowFrame*>(GetParentFrame()); }

CNewsOutline& CNewsView::Outline() const
{
    // One shared object stands in for the missing outline, so callers can ask for rows without a
    // null test. It must stay empty, since views without a document would otherwise show the same
    // stray rows.
    static CNewsOutline s_none;
    CNewsDoc* pDoc = GetDocument();
    return pDoc ? pDoc->GetOutline() : s_none;
}

// ---- creation and layout

void CNewsView::MakeFonts()
{
    // The fallback object is a local at function level because pPrefs may point to it until the
    // end of the method.
    const CNewsPrefsData* pPrefs = NewsPrefs();
    CNewsPrefsData defaults;
    if (!pPrefs) {
        defaults.SetDefaults();
        pPrefs = &defaults;
    }
    // The old fonts are released before new ones are made in the same objects, so running this
    // again does not pile up GDI fonts.
    for (CFont& font : m_fonts)
        font.DeleteObject();
    // A copy, so forcing the weights to 400 and 700 leaves the user's preference as it is. The
    // order of the four fonts is a contract with GetRowAttributes, which computes the index: 0 or
    // 2 for new or old, plus 1 for bold.
    CFontInfo info = pPrefs->m_fontNewArticles;
    info.m_nWeight = 400;
    info.CreateFont(m_fonts[0]);
    info.m_nWeight = 700;
    info.CreateFont(m_fonts[1]);
    info = pPrefs->m_fontOldArticles;
    info.m_nWeight = 400;
    info.CreateFont(m_fonts[2]);
    info.m_nWeight = 700;
    info.CreateFont(m_fonts[3]);
    m_crNew = pPrefs->m_fontNewArticles.m_crColor;
    m_crOld = pPrefs->m_fontOldArticles.m_crColor;
    // The larger of the two faces, bold, is the tree's own.
    const BOOL bOldSmaller = pPrefs->m_fontOldArticles.m_nSize < pPrefs->m_fontNewArticles.m_nSize;
    // Sizes 8 for old and 10 for new pick m_fonts[1], the new face in bold. Equal sizes make the
    // comparison false and pick the old face, m_fonts[3].
    m_wndTree.SetTreeFont(bOldSmaller ? &m_fonts[1] : &m_fonts[3]);
}

// Returning -1 makes window creation fail, which is wanted when the tree or the document is
// missing. The tree has to exist before MakeFonts, which sets a font on it, and the item commands
// are built from the document's own outline and retrievals.
int CNewsView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Created with an empty rectangle; OnSize gives the tree its real size.
    if (!m_wndTree.Create(WS_VISIBLE | WS_CLIPCHILDREN | 0x0E, CRect(0, 0, 0, 0), this, IDC_NEWS_TREE))
        return -1;
    // The view shows its document's outline and no other.
    CNewsDoc* pDoc = GetDocument();
    if (!pDoc)
        return -1;
    m_pItems = std::make_unique<CNewsItemCommands>(pDoc->GetOutline(), pDoc->Retrievals(), this);
    m_wndTree.SetRows(&pDoc->GetOutline().Rows());
    m_wndTree.SetRowPainter(this);
    MakeFonts();
    // Three untitled columns hold the place until the first OnSize runs LayOutColumns with titles
    // and widths.
    m_wndTree.SetColumns({{-1, ""}, {-1, ""}, {-1, ""}});
    CClientDC dc(this);
    // 8 points, rounded as the system rounds.
    const int nHeight = (8 * dc.GetDeviceCaps(LOGPIXELSY) + 36) / 72;
    m_titleFont.CreateFont(-nHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0 /* ANSI */, 0, 0, 0, 0, "MS Sans Serif");
    // The tree is given a pointer, so the title font is a member of the view and not a local.
    m_wndTree.SetTitleFont(&m_titleFont);
    return 0;
}

// A size message can come before OnCreate has made the tree, hence the handle test. The tree is
// moved first because LayOutColumns reads its client width.
void CNewsView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (!m_wndTree.m_hWnd)
        return;
    m_wndTree.MoveWindow(0, 0, cx, cy);
    LayOutColumns();
}

void CNewsView::LayOutColumns()
{
    // The default widths follow the system's scroll bar. With a 17 pixel bar w is 204, and a tree
    // 800 pixels wide gives Subject 800 - 408 = 392 and Author 204. A saved width replaces either
    // default on its own.
    const int w = 12 * GetSystemMetrics(SM_CXVSCROLL);
    int nSubject = m_wndTree.GetClientWidth() - 2 * w;
    int nFrom = w;
    WINDOWPLACEMENT wp{};
    if (g_pApp && g_pApp->GetSavedPlacement("NewsSubjectColumn", wp))
        nSubject = wp.rcNormalPosition.right;
    if (g_pApp && g_pApp->GetSavedPlacement("NewsFromColumn", wp))
        nFrom = wp.rcNormalPosition.right;
    m_wndTree.SetColumns({{nSubject, "Subject"}, {nFrom, "Author"}, {-1, "Date"}});
}

// Column widths are kept in the store for window placements, with the width in the right edge of
// an otherwise zero rectangle, where LayOutColumns looks for it. They must be saved as soon as the
// user changes them, since the next OnSize reads the stored values again and would undo an unsaved
// change.
void CNewsView::SaveColumnWidths()
{
    if (!g_pApp)
        return;
    const char* const names[] = {"NewsSubjectColumn", "NewsFromColumn", "NewsDateColumn"};
    for (int i = 0; i < 3; ++i) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        // The date column has no width of its own to keep; it is stored as -1, the value
        // LayOutColumns also passes for it.
        wp.rcNormalPosition.right = i < 2 ? m_wndTree.GetColumnWidth(i) : -1;
        g_pApp->SavePlacement(names[i], wp);
    }
}

void CNewsView::OnInitialUpdate()
{
    CNewsDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // A value of -1, set beforehand through SetWizardOnFirstPaint, rules the wizard out and
    // survives this step. Otherwise a document without sources sets 1, which the first OnPaint
    // acts on.
    if (m_nWizardOnPaint != -1)
        m_nWizardOnPaint = pDoc->GetSourceCount() == 0 ? 1 : 0;
    pDoc->FillOutline();
}

void CNewsView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    // The row or the switch of the hints that carry one.
    auto value = [pHint] { return pHint ? static_cast<const CNewsViewHint*>(pHint)->m_nValue : 0; };
    // A hint without an object counts as value 0, which means row 0, redraw off or no longer busy,
    // depending on the hint.
    switch (lHint) {
    case kNewsHintRepaintRow: m_wndTree.RepaintRow(value()); break;
    case kNewsHintRedraw: m_wndTree.SetRedraw(value()); break;
    case kNewsHintSourceAdded:
    case kNewsHintRedrawTree: m_wndTree.RepaintTree(); break;
    case kNewsHintBusy:
        if (value()) {
            // Repeated busy hints keep the running timer, so there is one timer to stop later.
            // Half a second is the pace at which OnTimer shows progress.
            if (!m_nTimer && m_hWnd)
                m_nTimer = SetTimer(kNewsBusyTimer, 500);
        } else if (m_nTimer) {
            // OnTimer leaves the tree with redraw off between ticks, so ending the busy state has
            // to switch it on again or the tree would stay frozen.
            KillTimer(m_nTimer);
            m_nTimer = 0;
            m_wndTree.SetRedraw(TRUE);
        }
        break;
    case kNewsHintOutlineGone:
        // The tree's row pointer and the references inside m_pItems lead into the outline that is
        // going away, so both are dropped here. Commands that arrive later find m_pItems null and
        // do nothing.
        m_wndTree.SetRows(nullptr);
        m_pItems.reset();
        break;
    default: break;
    }
}

// The tree child fills the client area and paints the rows, so the view itself has nothing to
// draw.
void CNewsView::OnDraw(CDC*) {}

void CNewsView::OnPaint()
{
    // Constructing the paint DC validates the window even though nothing is drawn with it; without
    // that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_nWizardOnPaint == 1) {
        // Cleared before anything else, so later paints do not ask for the wizard again.
        m_nWizardOnPaint = 0;
        // Only a monitor still empty: a source added from a page or a macro
        // since the window opened needs no wizard.
        CNewsDoc* pDoc = GetDocument();
        // Posted and not sent, so the command runs after this paint has finished.
        if (CFrameWnd* pFrame = GetParentFrame(); pFrame && pDoc && pDoc->GetSourceCount() == 0)
            pFrame->PostMessage(WM_COMMAND, ID_NEWS_ADD_SOURCE, 0);
    }
}

void CNewsView::OnDestroy()
{
    // Retrievals are stopped while the view and its tree window still exist, ahead of the base
    // class's own clean-up.
    if (CNewsDoc* pDoc = GetDocument())
        pDoc->Retrievals().StopRetrieval();
    // The Find dialog is modeless and reports to this view, so it must not outlive it. As an MFC
    // modeless dialog it deletes itself when its window goes, so the pointer is just cleared.
    if (m_pFindDlg && IsWindow(m_pFindDlg->m_hWnd))
        m_pFindDlg->DestroyWindow();
    m_pFindDlg = nullptr;
    CView::OnDestroy();
    // The records go with the outline; groups and mail message rows with them.
}

void CNewsView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kNewsBusyTimer) {
        CView::OnTimer(nIDEvent);
        return;
    }
    // While jobs are busy the tree is let through once per tick: redraw on, repaint, redraw off.
    // Rows that arrive between two ticks thus show together, not one by one with flicker.
    if (CNewsDoc* pDoc = GetDocument(); pDoc && pDoc->Retrievals().GetBusyCount() > 0) {
        m_wndTree.SetRedraw(TRUE);
        m_wndTree.RepaintTree();
        m_wndTree.SetRedraw(FALSE);
    }
}

void CNewsView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CNewsDoc* pDoc = GetDocument();
    // Escape stops retrieving under the same condition that enables the Stop command. The keypad's
    // plus and minus go through the command map as their menu commands do, and the key is passed
    // on to the base class in each case.
    if (nChar == VK_ESCAPE && pDoc && pDoc->Retrievals().GetConnectionCount() > 0)
        pDoc->Retrievals().StopRetrieval();
    else if (nChar == VK_ADD)
        SendMessage(WM_COMMAND, ID_NEWS_EXPAND, 0);
    else if (nChar == VK_SUBTRACT)
        SendMessage(WM_COMMAND, ID_NEWS_COLLAPSE, 0);
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CNewsView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control notification carries the control's ID in the low word, its code in the high word
    // and its window in lParam. Menu and accelerator commands have a zero lParam and go on to the
    // message map.
    if (LOWORD(wParam) == IDC_NEWS_TREE && lParam && reinterpret_cast<HWND>(lParam) == m_wndTree.m_hWnd) {
        OnTreeNotify(HIWORD(wParam));
        return TRUE;
    }
    return CView::OnCommand(wParam, lParam);
}

void CNewsView::OnTreeNotify(UINT nCode)
{
    switch (nCode) {
    case TWN_SELCHANGE: ShowSelectionStatus(); break;
    case TWN_COLUMNSCHANGED: SaveColumnWidths(); break;
    case TWN_EXPANDBUTTON: {
        // The button's click is taken to concern the caret row, whose expanded state is flipped; a
        // caret of -1 means there is no row to flip.
        const int nRow = m_wndTree.GetCaretRow();
        if (nRow >= 0) {
            Outline().Rows().Expand(nRow, !Outline().Rows().IsExpanded(nRow));
            m_wndTree.RepaintTree();
        }
        break;
    }
    case TWN_DBLCLK:
        if (m_pItems)
            m_pItems->ActivateSelection();
        break;
    case TWN_RBUTTONDOWN: {
        CPoint pt;
        // Screen coordinates, as TrackPopupMenu in ShowContextMenu expects them.
        GetCursorPos(&pt);
        ShowContextMenu(pt);
        break;
    }
    default: break;
    }
}

// ---- what the commands ask of the window

void CNewsView::SetModified()
{
    if (CDocument* pDoc = GetDocument())
        pDoc->SetModifiedFlag(TRUE);
}

// ---- the rows' look

int CNewsView::HasNewArticleBelow(int nRow) const
{
    // A row's descendants follow it directly, so a plain scan will do: for row 4 with last
    // descendant 7 it tests 5, 6 and 7 and stops at the first new article. The row itself is not
    // looked at.
    const CNewsOutline& outline = Outline();
    const int nLast = outline.Rows().GetLastDescendant(nRow);
    for (int i = nRow + 1; i <= nLast; ++i)
        if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(i)); pHeader && pHeader->m_bNew)
            return 1;
    return 0;
}

// Called by the tree for the look of a row. Colour tells new from old, bold tells unread: a new
// unread article gets m_fonts[0 + 1], an old read one m_fonts[2 + 0]. A row without an object
// keeps the attributes the tree passed in.
void CNewsView::GetRowAttributes(int nRow, TREEROWATTR& attr)
{
    CObject* pObject = Outline().GetRowObject(nRow);
    if (!pObject)
        return;
    if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject)) {
        const BOOL bNew = pHeader->m_bNew != 0;
        attr.crText = bNew ? m_crNew : m_crOld;
        attr.pFont = &m_fonts[(bNew ? 0 : 2) + (pHeader->m_bRead ? 0 : 1)];
        if (bNew && pHeader->m_bRead)
            attr.nPicture = 341;
        // Stands after the 341 case so that the part picture wins when an article is new, read and
        // flagged as a part.
        if (pHeader->m_bPartFlag)
            attr.nPicture = 329;
    } else if (auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject)) {
        // A group counts as new when at least one article below it is, and as unread by its own
        // counter, so the two can differ.
        const BOOL bNew = HasNewArticleBelow(nRow);
        attr.crText = bNew ? m_crNew : m_crOld;
        attr.pFont = &m_fonts[(bNew ? 0 : 2) + (pGroup->m_nUnread > 0 ? 1 : 0)];
        // A series with 3 of 3 parts seen gets picture 329, the one its parts carry; with 2 of 3
        // it gets 482.
        if (pGroup->m_bSeries)
            attr.nPicture = pGroup->m_nPartsSeen == pGroup->m_nTotalParts ? 329 : 482;
    } else if (auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pObject)) {
        const BOOL bNew = HasNewArticleBelow(nRow);
        attr.crText = bNew ? m_crNew : m_crOld;
        attr.pFont = &m_fonts[(bNew ? 0 : 2) + (pSource->m_nUnread ? 1 : 0)];
    } else if (auto* pOther = DYNAMIC_DOWNCAST(CNewsSource, pObject)) {
        // The remaining kinds of source are shown as old whatever lies below them; just the unread
        // counter changes their font.
        attr.crText = m_crOld;
        attr.pFont = &m_fonts[2 + (pOther->m_nUnread ? 1 : 0)];
    } else if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject)) {
        // The font alone: a mail message keeps the tree's own colour.
        attr.pFont = &m_fonts[2 + (pInfo->m_pHeader && pInfo->m_pHeader->m_bRead ? 0 : 1)];
    }
}

// ---- the selection's status text

CString CNewsView::GetSelectionStatusText(int nRow) const
{
    // Articles are headers themselves, while a mail message row leads to one; both end in the same
    // From and Date text. Rows of other kinds, and a header lacking either field, give an empty
    // string, which clears the status line.
    CObject* pObject = Outline().GetRowObject(nRow);
    CString strText;
    const CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        pHeader = pInfo->m_pHeader;
    if (pHeader) {
        const char* pszFrom = pHeader->GetField("From");
        const char* pszDate = pHeader->GetField("Date");
        if (!pszFrom || !pszDate)
            return strText;
        CString strFrom(pszFrom);
        // Takes the name out of the parentheses: in "user (Ann)" they are at 5 and 9, so Mid(6, 3)
        // gives "Ann". Empty or unclosed parentheses leave the whole field.
        const int nOpen = strFrom.Find('(');
        const int nClose = nOpen >= 0 ? strFrom.Find(')', nOpen) : -1;
        if (nOpen >= 0 && nClose > nOpen + 1)
            strFrom = strFrom.Mid(nOpen + 1, nClose - nOpen - 1);
        // Decoded after the cut, so a parenthesis that appears through decoding cannot shift it.
        strFrom = CString(DecodeHeaderWords(strFrom.view()));
        strText.Format("From: %s, Composed: %s", static_cast<const char*>(strFrom), pszDate);
    } else if (auto* pUrl = DYNAMIC_DOWNCAST(CURLNewsSource, pObject)) {
        strText.Format("Links to the World Wide Web page (URL) \"%s\".", pUrl->GetLocation());
    } else if (auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, pObject)) {
        strText.Format("Monitors new mail in the \"%s\" mail folder.", pFolder->GetLocation());
    } else if (auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, pObject)) {
        strText.Format("Links to the \"%s\" newsgroup and the \"%s\" news server.",
                       static_cast<const char*>(pGroup->m_strGroup), pGroup->GetLocation());
    }
    return strText;
}

void CNewsView::ShowSelectionStatus()
{
    CNewsDoc* pDoc = GetDocument();
    if (!m_pItems || !pDoc)
        return;
    // One selected row is described; none or several clear the text, as no single description
    // would fit.
    const std::vector<int> rows = m_pItems->GetSelectedRows();
    pDoc->Retrievals().SetStatusText(rows.size() == 1 ? GetSelectionStatusText(rows[0]) : CString());
}

// ---- search for subjects

void CNewsView::OnSearchSubjects()
{
    // A second Find command brings the open dialog forward, so there is one dialog per view. The
    // last search text and case setting seed a new one.
    if (m_pFindDlg) {
        m_pFindDlg->SetFocus();
        return;
    }
    // A modeless find dialog must live on the heap, as it outlasts this method. The member is set
    // after Create has succeeded, so a failure leaves it null and the command can be tried again.
    auto* pDlg = new CFindReplaceDialog;
    DWORD dwFlags = FR_HIDEUPDOWN | FR_HIDEWHOLEWORD | FR_DOWN;
    if (m_bMatchCase)
        dwFlags |= FR_MATCHCASE;
    if (!pDlg->Create(TRUE, m_strFind, nullptr, dwFlags, this)) {
        m_pFindDlg = nullptr;
        return;
    }
    m_pFindDlg = pDlg;
}

LRESULT CNewsView::OnFindMessage(WPARAM, LPARAM lParam)
{
    CFindReplaceDialog* pDlg = CFindReplaceDialog::GetNotifier(lParam);
    if (!pDlg)
        return 0;
    // The dialog is closing and will delete itself, so the pointer is dropped here, and the next
    // search starts from the top row.
    if (pDlg->m_fr.Flags & FR_DIALOGTERM) {
        m_pFindDlg = nullptr;
        m_nFindStart = 0;
        return 0;
    }
    m_strFind = pDlg->GetFindString();
    m_bMatchCase = (pDlg->m_fr.Flags & FR_MATCHCASE) != 0;
    // Without item commands the result is -1, which is reported like a search that found nothing.
    const int nRow = m_pItems ? m_pItems->SearchRows(m_nFindStart, m_strFind, m_bMatchCase) : -1;
    if (nRow < 0) {
        MessageBeep(MB_OK);
        CString strText;
        strText.Format("No more occurrences of \"%s\" were found", static_cast<const char*>(m_strFind));
        AfxMessageBox(strText, MB_ICONINFORMATION | MB_TASKMODAL);
        // After the message the next search starts from row 0 again, so repeating Find wraps
        // around.
        m_nFindStart = 0;
        return 0;
    }
    // The old selection is cleared first, leaving the hit as the one selected row.
    Outline().Rows().Select(-1, FALSE);
    Outline().Rows().Select(nRow, TRUE);
    m_wndTree.SetCaretRow(nRow);
    m_wndTree.EnsureVisible(nRow);
    m_wndTree.RepaintTree();
    // A hit in row 7 makes the next search start at 8, so the same row is not found twice in a
    // row.
    m_nFindStart = nRow + 1;
    return 0;
}
