/*
 * Builds and runs the browser window around a page: tool bar with address box and busy animation,
 * status bar with progress, and the handlers for the browser's commands. Addresses chosen from the
 * list, the home page and typed locations go through the page services, while Enter in the address
 * box goes through the application; the document loads the page and reports back as status text
 * and progress. The animation's timer also watches the load: once the document has no retrievals
 * left, it stops itself, shows the closing text and empties the bar. The history supplies the
 * address list and decides whether Next and Previous are enabled. RegisterBrowserFrame has to run
 * before other parts can reach the window, and closing first ends the document's retrievals, then
 * destroys the frame.
 */
#include "browser/htmlframe.h"

#include "browser/browserdlgs.h"
#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/askdownload.h"
#include "browser/history.h"
#include "browser/historydlg.h"
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "browser/resendform.h"
#include "browser/transferdlg.h"
#include "browser/toollinks.h"
#include "core/alerts.h"
#include "common/url.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/generaldata.h"
#include "core/mainfrm.h"
#include "core/oemdefaults.h"
#include "core/prefsheet.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "net/asynctask.h"
#include "platform/draw/look.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/wndtable.h"
#include "resources/bitmaps.h"
#include "resources/messages.h"
#include "scene/monitordlgs.h"
#include "scene/monitors.h"
#include "resources/commands.h"
#include "resources/strings.h"
#include "resources/templates.h"
#include "scene/librarydlgs.h"
#include "scene/flicplayer.h"
#include "scene/sprite.h"
#include "platform/base/lasterror.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {
// An index into kToolButtons: a button inserted before the last entry shifts that entry, and this
// number has to follow.
constexpr int kAddressPosition = 13;
constexpr int kAnimationTicks = 2;
// Used both to create the animation window and to reserve its place at the bar's right edge in
// PlaceControls.
constexpr int kAnimationWidth = 75;

// Positions 0..13; position 13 becomes the address box's place.
const UINT kToolButtons[] = {ID_BROWSE_PREVIOUS, ID_BROWSE_NEXT,   ID_BROWSE_HOME, ID_BROWSE_HISTORY,
                             ID_SEPARATOR,       ID_BROWSE_RELOAD, ID_SEPARATOR,   ID_BROWSE_ADD_TO_LIBRARY,
                             ID_LIBRARY_SETUP,   ID_SEPARATOR,     ID_BROWSE_STOP, ID_SEPARATOR,
                             ID_SEPARATOR,       ID_SEPARATOR};
// The separator is the pane for messages; the second pane is turned into the progress bar in
// LoadFrame.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PROGRESS};

// Pairs of a description and its patterns, parted by bars; the double bar ends the list.
const char kOpenFilter[] =
    "Web Documents (*.htm, *.html)|*.htm;*.html|GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|ART Images "
    "(*.art, *.arx)|*.art;*.arx|All files (*.*)|*.*||";
const char kCloseQuestion[] = "A file transfer is in progress, are you sure you want to close the browser?";

// The label's size, measured once for the program.
CSize g_sizeLabel;
// The last text searched for in a page, for the whole program.
CString g_strLastFind;

// A cache entry whose file is complete is deleted, so that the next
// retrieval fetches the address again.
void DiscardCompleteEntry(CCacheEntry* pEntry)
{
    // The null test lets OnReload pass the result of a look-up straight in. An entry still being
    // written is left as it is.
    if (pEntry && IsCacheEntryBeingWritten(pEntry) == 0)
        DiscardCacheEntry(pEntry);
}

// The last argument is 0 only for a reload, which must not make a new history entry. While no
// services are registered the default answers 0 and nothing happens; the answer is not used here.
void Navigate(LPCTSTR pszText, int nFlags, int bAddToHistory)
{
    PageServices().RetrieveAndShowDocument(pszText, nFlags, bAddToHistory);
}
}  // namespace

// ---- the address box ----

BEGIN_MESSAGE_MAP(CAddressComboBox, CComboBox)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
END_MESSAGE_MAP()

void CAddressComboBox::OnEditCut() { SendMessage(WM_CUT); }
void CAddressComboBox::OnEditCopy() { SendMessage(WM_COPY); }
void CAddressComboBox::OnEditPaste() { SendMessage(WM_PASTE); }

// Notes whether the latest key pressed in the box was Enter. OnKeyUp needs this to tell an Enter
// typed here from one pressed in another window and only released here, which must open nothing.
void CAddressComboBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    (void)nRepCnt;
    (void)nFlags;
    m_bEnterDown = nChar == VK_RETURN;
    Default();
}

void CAddressComboBox::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    Default();
    (void)nRepCnt;
    (void)nFlags;
    if (nChar != VK_RETURN || !m_bEnterDown)
        return;
    // Cleared before the address is opened, so that another key release without a new press does
    // not open it a second time.
    m_bEnterDown = FALSE;
    CString strText;
    GetWindowText(strText);
    // An empty box opens nothing, and the text is passed on as typed.
    if (!strText.IsEmpty() && g_pApp)
        g_pApp->OpenURL(strText);
}

// ---- the busy animation ----

BEGIN_MESSAGE_MAP(CBusyAnimation, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBusyAnimation::CBusyAnimation() = default;
CBusyAnimation::~CBusyAnimation() = default;

// Fails only when the window itself cannot be made. The picture is looked for in turn as an
// animation file, as a strip in the same file and as the built-in strip; with none of them the
// window still works, and OnPaint shows a changing grey instead.
BOOL CBusyAnimation::Create(CWnd* pParent, UINT nID)
{
    if (!pParent || !CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kAnimationWidth,
                                    40, pParent->m_hWnd, nID))
        return FALSE;
    CString strFile = g_pApp ? g_pApp->GetRTResDirectory() + "brwsanim.bmp" : CString();
    // An animation file in the FLC format plays frame by frame; any other is
    // a strip of pictures.
    auto pFlic = std::make_unique<CFlicPlayer>();
    // Frames are advanced without a device context (Restart and DrawNextFrame get null), so the
    // player must not draw by itself; OnPaint puts the current frame on the window.
    pFlic->m_bBlitAfterFrame = FALSE;
    if (!strFile.IsEmpty() && pFlic->Open(strFile)) {
        m_pFlic = std::move(pFlic);
        m_pFlic->Restart(nullptr);
        return TRUE;
    }
    m_pSprite = std::make_unique<CPhasedSprite>();
    // The built-in strip is tried when there is no file name or the file does not load; the sprite
    // is dropped only when that fails too.
    if ((strFile.IsEmpty() || !m_pSprite->Load(strFile)) && !m_pSprite->LoadFromResource(IDB_BROWSER_ANIMATION)) {
        m_pSprite.reset();
        return TRUE;
    }
    const COemDefaults* pOem = g_pApp ? g_pApp->GetOemDefaults() : nullptr;
    // The strip is cut into this many columns, so the number has to match the picture. Without an
    // application the value of a freshly made COemDefaults is used.
    m_pSprite->SetColumnCount(int(pOem ? pOem->m_nBrowserAnimationFrames : COemDefaults().m_nBrowserAnimationFrames));
    return TRUE;
}

// Numbers the strip's pictures row by row: with 8 columns, row 1 and column 2 give 1 * 8 + 2 = 10.
// Without any picture the answer is -1.
int CBusyAnimation::GetPhase() const
{
    if (m_pFlic)
        return m_pFlic->m_nFramesShown;
    return m_pSprite ? m_pSprite->GetRow() * m_pSprite->GetColumnCount() + m_pSprite->GetColumn() : -1;
}

// Calling it while the animation runs changes nothing, so no second timer is added. The mark is
// set only when there was a timer table to add to; otherwise a later call tries again.
void CBusyAnimation::Start()
{
    if (m_bRunning || !m_hWnd)
        return;
    if (CTimerTable* pTable = GetFrameTimerTable()) {
        pTable->AddTimer(this, kBrowserAnimationTimer, kAnimationTicks, FALSE);
        m_bRunning = TRUE;
    }
}

// May be called at any time and more than once: OnTimer calls it when the load is over, OnDestroy
// when the window goes.
void CBusyAnimation::Stop()
{
    if (!m_bRunning)
        return;
    m_bRunning = FALSE;
    if (CTimerTable* pTable = GetFrameTimerTable())
        pTable->RemoveTimer(this, kBrowserAnimationTimer);
}

void CBusyAnimation::OnDestroy()
{
    // The timer was added with a pointer to this object, so it is removed while the window still
    // exists.
    Stop();
    CWnd::OnDestroy();
}

// Besides moving the picture, each tick checks whether the load still has retrievals. The end of a
// load is noticed here, at the first tick that counts none, and not at the moment the last one
// ends.
void CBusyAnimation::OnTimer(UINT_PTR nIDEvent)
{
    // A tick that arrives while another is being handled is dropped, so that the steps below are
    // not entered twice.
    if (nIDEvent != kBrowserAnimationTimer || m_bInTick)
        return;
    m_bInTick = TRUE;
    CHtmlFrame* pFrame = GetHtmlFrame();
    CHtmlDocument* pDocument = pFrame ? pFrame->GetHtmlDocument() : nullptr;
    if (!pDocument || CountThreadTasks(pDocument->GetLoadNumber()) == 0) {
        Stop();
        // Taking the text also forgets it, so a reason kept by SetFinishedText is shown once and
        // does not turn up after the next load.
        if (pDocument)
            pDocument->SetStatusText(pDocument->TakeFinishedText());
        // Nothing more comes, however the retrievals ended (cut short, stopped,
        // failed): the bar empties with them.
        if (pFrame)
            pFrame->SetProgress(0, 0);
    } else {
        NextPicture();
    }
    // No erasing is asked for, because OnPaint fills the whole client area itself.
    Invalidate(FALSE);
    m_bInTick = FALSE;
}

// Only chooses the next picture; the drawing follows from the Invalidate in OnTimer.
void CBusyAnimation::NextPicture()
{
    if (m_pFlic) {
        // After the last frame, or a frame that cannot be read, the
        // animation starts again from its first frame.
        if (!m_pFlic->m_bPlaying || !m_pFlic->DrawNextFrame(nullptr))
            m_pFlic->Restart(nullptr);
    } else if (m_pSprite) {
        m_pSprite->NextPhase();
    }
}

void CBusyAnimation::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (m_pFlic) {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        // Centres the frame: an area 71 wide and a frame 61 wide give an offset of 5. A frame of
        // 81 gives -5, so it is cut equally on both sides. The position is set first because Blit
        // is given only the device context.
        m_pFlic->m_x = rc.left + (rc.Width() - int(m_pFlic->m_nWidth)) / 2;
        m_pFlic->m_y = rc.top + (rc.Height() - int(m_pFlic->m_nHeight)) / 2;
        m_pFlic->Blit(&dc);
    } else if (m_pSprite) {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        const int x = rc.left + (rc.Width() - int(m_pSprite->GetWidth())) / 2;
        const int y = rc.top + (rc.Height() - int(m_pSprite->GetHeight())) / 2;
        m_pSprite->Draw(&dc, x, y);
    } else {
        // Goes 8 steps lighter with every paint and starts again from black: 248 + 8 = 256, which
        // the mask turns into 0. Paints that do not come from the timer advance it as well.
        m_nGrey = (m_nGrey + 8) & 0xFF;
        dc.FillSolidRect(&rc, RGB(m_nGrey, m_nGrey, m_nGrey));
    }
}

// ---- the tool bar ----

BEGIN_MESSAGE_MAP(CHtmlToolBar, CToolBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CHtmlToolBar::Build(CFrameWnd* pFrame, BOOL bLargeButtons)
{
    m_bLarge = bLargeButtons;
    if (!Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, IDR_BROWSER))
        return FALSE;
    if (bLargeButtons) {
        // Only the large picture set needs its own sizes; the small one keeps those the tool bar
        // class starts with.
        SetSizes(CSize(38, 36), CSize(32, 30));
        LoadBitmap(IDB_BROWSER_TOOLBAR_LARGE);
    } else {
        LoadBitmap(IDB_BROWSER_TOOLBAR);
    }
    SetButtons(kToolButtons, int(std::size(kToolButtons)));
    // For a separator the last argument is its width in pixels, not the number of an image.
    SetButtonInfo(kAddressPosition, ID_BROWSE_ADDRESS_BOX, TBBS_SEPARATOR, bLargeButtons ? 60 : 200);

    CString strLabel;
    strLabel.LoadString(IDS_LOCATION_LABEL);
    // A width of 0 means not measured yet. The size has to be known before the label and the box
    // are created, since both are placed by it, and PlaceControls uses it again.
    if (g_sizeLabel.cx == 0) {
        CClientDC dcScreen(nullptr);
        g_sizeLabel = dcScreen.GetTextExtent(strLabel);
    }
    // The address row lies under the buttons.
    const int nRowTop = (bLargeButtons ? 36 : 22) + 10;
    // The row starts at 46 with large buttons and at 32 with small ones, which lies within the bar
    // heights of 116 and 90 set below.
    m_wndLabel.Create(strLabel, WS_CHILD | WS_VISIBLE,
                      CRect(4, nRowTop, 4 + g_sizeLabel.cx, nRowTop + g_sizeLabel.cy + 6), this);
    const int nComboLeft = 4 + g_sizeLabel.cx + 4;
    // The height given to a drop-down box includes its opened list, hence the extra 106. The box
    // sorts its items, so an item's position does not tell its place in the history;
    // FillAddressList stores that separately.
    m_wndAddress.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT,
                        CRect(nComboLeft, nRowTop - 2, nComboLeft + 100, nRowTop + g_sizeLabel.cy + 106), this,
                        ID_BROWSE_ADDRESS_BOX);
    m_font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    m_wndAddress.SetFont(&m_font);
    SetHeight(bLargeButtons ? 116 : 90);
    m_wndAnimation.Create(this, ID_BROWSE_ANIMATION);
    // The box was created with a provisional width of 100; its real width depends on the animation
    // window, which exists only now.
    PlaceControls();
    return TRUE;
}

// Puts the animation at the right edge and stretches the address box towards it. With a bar 640
// wide and a label of 50, the animation starts at 640 - 2 - 75 = 563 and the box ends at 563 - 65
// = 498. Only the box's right edge changes.
void CHtmlToolBar::PlaceControls()
{
    // A size message can come while Build is still creating the controls; nothing is placed then,
    // and Build does it at its end.
    if (!m_hWnd || !m_wndAnimation.m_hWnd || !m_wndAddress.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const CRect rcAnimation(rc.right - 2 - kAnimationWidth, rc.top + 4, rc.right - 2, rc.bottom - 2);
    m_wndAnimation.MoveWindow(&rcAnimation);
    CRect rcCombo;
    m_wndAddress.GetWindowRect(&rcCombo);
    ScreenToClient(&rcCombo);
    const int nRight = rcAnimation.left - (g_sizeLabel.cx + 15);
    // In a very narrow window the computed edge would lie left of the box, so it keeps a width of
    // at least 20.
    rcCombo.right = std::max(rcCombo.left + 20, nRight);
    m_wndAddress.MoveWindow(&rcCombo);
}

void CHtmlToolBar::OnSize(UINT nType, int cx, int cy)
{
    CToolBar::OnSize(nType, cx, cy);
    PlaceControls();
}

// ---- the frame ----

IMPLEMENT_DYNCREATE(CHtmlFrame, CFrameWnd)

namespace {
// The number of this message is given out by the system at run time, so it is kept in a variable
// that the message map refers to.
const UINT g_nFindReplaceMessage = RegisterWindowMessage(FINDMSGSTRING);
}

BEGIN_MESSAGE_MAP(CHtmlFrame, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_PALETTECHANGED()
    ON_WM_QUERYNEWPALETTE()
    ON_REGISTERED_MESSAGE(g_nFindReplaceMessage, OnFindReplace)
    ON_CBN_SELENDOK(ID_BROWSE_ADDRESS_BOX, OnAddressChosen)
    ON_CBN_DROPDOWN(ID_BROWSE_ADDRESS_BOX, OnAddressDropDown)
    ON_COMMAND(ID_BROWSE_NEXT, OnNext)
    ON_COMMAND(ID_BROWSE_PREVIOUS, OnPrevious)
    ON_COMMAND(ID_BROWSE_HOME, OnHome)
    ON_COMMAND(ID_BROWSE_RELOAD, OnReload)
    ON_COMMAND(ID_BROWSE_STOP, OnStop)
    ON_COMMAND(ID_BROWSE_HISTORY, OnHistory)
    ON_COMMAND(ID_BROWSE_VIEW_SOURCE, OnViewSource)
    ON_COMMAND(ID_BROWSE_REFRESH, OnRefresh)
    ON_COMMAND(ID_FILE_OPEN, OnOpenFile)
    ON_COMMAND(ID_BROWSE_OPEN_INTERNET, OnOpenInternet)
    ON_COMMAND(ID_BROWSE_SAVE_TO_FILE, OnSaveToFile)
    ON_COMMAND(ID_BROWSE_ADD_TO_LIBRARY, OnSaveToLibrary)
    ON_COMMAND(ID_HTML_PAGE_TO_LIBRARY, OnSaveToLibrary)
    ON_COMMAND(ID_BROWSE_TO_NEWS_MONITOR, OnToNewsMonitor)
    ON_COMMAND(ID_FILE_SAVE_AS, OnIgnored)
    ON_COMMAND(ID_BROWSE_IGNORED, OnIgnored)
    ON_COMMAND(ID_BROWSE_ADD_TO_HOTLIST, OnAddToHotlist)
    ON_COMMAND(ID_BROWSE_CLOSE, OnCloseCommand)
    ON_COMMAND(ID_BROWSE_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_BROWSE_FIND, OnFind)
    ON_COMMAND(ID_BROWSE_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_SEARCH_INTERNET, OnSearchInternet)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnSearchDictionary)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnSearchEncyclopedia)
    ON_COMMAND(ID_LIBRARY_SETUP, OnLibraryManagement)
    ON_COMMAND(ID_RELEASE_NOTES, OnReleaseNotes)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_PROBLEM_REPORT, OnProblemReport)
    ON_COMMAND(ID_HTML_COMPOSE_DOCUMENT, OnComposeMail)
    ON_COMMAND(ID_HTML_COMPOSE_IMAGE, OnComposeMail)
    ON_COMMAND(ID_HTML_COMPOSE_LINK, OnComposeMail)
    ON_COMMAND(ID_HTML_COMPOSE_MARKED, OnComposeMail)
    ON_COMMAND(ID_BROWSE_ERROR_BOX, OnErrorBox)
    ON_UPDATE_COMMAND_UI(ID_BROWSE_NEXT, OnUpdateNext)
    ON_UPDATE_COMMAND_UI(ID_BROWSE_PREVIOUS, OnUpdatePrevious)
    ON_UPDATE_COMMAND_UI(ID_BROWSE_RELOAD, OnUpdateReload)
    ON_UPDATE_COMMAND_UI(ID_BROWSE_STOP, OnUpdateStop)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
END_MESSAGE_MAP()

CHtmlFrame::CHtmlFrame() { SetCurrentURL(nullptr); }

CHtmlFrame::~CHtmlFrame()
{
    // Links of the main window's page, when it shows one, lead on from it.
    CHtmlDocument* pShown = GetMainFrameDocument();
    // With no such page the current address is cleared, as the constructor does.
    SetCurrentURL(pShown ? &pShown->GetPageState().m_url : nullptr);
}

// Each step needs the one before it: the bars need the frame's window and the address list needs
// the box in the tool bar. The document is registered last, so a frame whose bars could not be
// made never becomes the target of navigations.
BOOL CHtmlFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
        return FALSE;
    m_wndStatusBar.SetProgressPane(ID_INDICATOR_PROGRESS);
    m_wndStatusBar.SetPaneText(m_wndStatusBar.CommandToIndex(ID_INDICATOR_PROGRESS), "");
    const BOOL bLarge = g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText;
    if (!m_wndToolBar.Build(this, bLarge))
        return FALSE;
    FillAddressList();
    ShowControlBar(&m_wndToolBar, TRUE, FALSE);
    // From here on navigations fill this document, until OnDestroy takes the registration back. A
    // context without a document of this class registers nothing.
    if (pContext)
        if (auto* pDocument = dynamic_cast<CHtmlDocument*>(pContext->m_pCurrentDoc))
            SetBrowserDocument(pDocument);
    return TRUE;
}

void CHtmlFrame::ActivateFrame(int nCmdShow)
{
    if (!m_bPlacementRestored) {
        // Set before the placement is fetched, so it is applied at the first activation only;
        // later ones keep the show command they were given and leave the window where the user put
        // it.
        m_bPlacementRestored = 1;
        if (g_pApp)
            nCmdShow = g_pApp->TakeSavedPlacement(this, "CHtmlFrame", nCmdShow);
    }
    CFrameWnd::ActivateFrame(nCmdShow);
}

void CHtmlFrame::OnSetPreviewMode(BOOL bPreview) { ShowControlBar(&m_wndToolBar, !bPreview, FALSE); }

// Asks the frame for its active document and, when that gives none of this class, the active view.
// The result can be null, so callers have to test it.
CHtmlDocument* CHtmlFrame::GetHtmlDocument()
{
    if (auto* pDocument = dynamic_cast<CHtmlDocument*>(GetActiveDocument()))
        return pDocument;
    CHtmlView* pView = GetHtmlView();
    return pView ? pView->GetHtmlDocument() : nullptr;
}

CHtmlView* CHtmlFrame::GetHtmlView() { return dynamic_cast<CHtmlView*>(GetActiveView()); }

// Null empties the box. Before the tool bar is built, or once its window is gone, the text is
// dropped.
void CHtmlFrame::SetLocationText(LPCTSTR pszText)
{
    if (m_wndToolBar.m_wndAddress.m_hWnd)
        m_wndToolBar.m_wndAddress.SetWindowText(pszText ? pszText : "");
}

CString CHtmlFrame::GetLocationText() const
{
    CString strText;
    if (m_wndToolBar.m_wndAddress.m_hWnd)
        m_wndToolBar.m_wndAddress.GetWindowText(strText);
    return strText;
}

void CHtmlFrame::SetStatusText(LPCTSTR pszText) { SetMessageText(pszText ? pszText : ""); }

void CHtmlFrame::SetProgress(int64_t nExpected, int64_t nReceived)
{
    // The bar counts kilobytes once the bytes no longer fit an int.
    const bool bKilobytes = nExpected > INT_MAX || nReceived > INT_MAX;
    // Both numbers are scaled together, so their proportion stays: 3221225472 expected bytes
    // become a range of 3145728 kilobytes. Negative numbers count as 0.
    const int nRange = int(std::clamp<int64_t>(bKilobytes ? nExpected / 1024 : nExpected, 0, INT_MAX));
    const int nPosition = int(std::clamp<int64_t>(bKilobytes ? nReceived / 1024 : nReceived, 0, INT_MAX));
    // The range goes first, so that the position is set within the new one.
    if (nRange != m_wndStatusBar.GetRange())
        m_wndStatusBar.SetRange(nRange);
    m_wndStatusBar.SetPosition(nPosition);
}

// Adds to a queue from which OnErrorBox takes one entry for each posted command, so several
// failures are shown one after another. An empty text is not queued.
void CHtmlFrame::SetErrorBox(LPCTSTR pszText, LPCTSTR pszCaption)
{
    if (pszText && *pszText)
        m_errorBoxes.emplace_back(pszText, pszCaption ? pszCaption : "");
}

void CHtmlFrame::FillAddressList()
{
    CComboBox& box = m_wndToolBar.m_wndAddress;
    if (!box.m_hWnd)
        return;
    // Emptying a combo box also clears its edit field, so the text shown is saved here and put
    // back at the end.
    const CString strShown = GetLocationText();
    box.ResetContent();
    if (CURLHistory* pHistory = GetHistory()) {
        for (int i = pHistory->GetCount(); i-- > 0;) {
            const CURLInfo* pInfo = pHistory->GetAt(i);
            if (!pInfo)
                continue;
            // A page without a title is listed by its address.
            const int nItem = box.AddString(pInfo->m_strTitle.IsEmpty() ? pInfo->m_strAddress : pInfo->m_strTitle);
            // The item keeps its index in the history, because sorting moves it: entry 7 may well
            // be the first item. OnAddressChosen reads the index back.
            if (nItem >= 0)
                box.SetItemData(nItem, DWORD_PTR(i));
        }
    }
    SetLocationText(strShown);
}

void CHtmlFrame::OnAddressDropDown()
{
    CURLHistory* pHistory = GetHistory();
    // Only the counts are compared, so the list is rebuilt when the history has grown or shrunk
    // since it was filled, and opening it is otherwise immediate.
    if (pHistory && m_wndToolBar.m_wndAddress.GetCount() != pHistory->GetCount())
        FillAddressList();
}

void CHtmlFrame::OnAddressChosen()
{
    CComboBox& box = m_wndToolBar.m_wndAddress;
    const int nItem = box.GetCurSel();
    CURLHistory* pHistory = GetHistory();
    if (nItem < 0 || !pHistory)
        return;
    // A copy of the address is passed on, because the navigation may change the history while
    // pInfo still points into it.
    if (const CURLInfo* pInfo = pHistory->GetAt(int(box.GetItemData(nItem))))
        Navigate(CString(pInfo->m_strAddress), 1, 1);
}

void CHtmlFrame::OnSize(UINT nType, int cx, int cy)
{
    // The class library arranges the bars first; only then does the tool bar have the width its
    // controls are placed by.
    CFrameWnd::OnSize(nType, cx, cy);
    if (m_wndToolBar.m_hWnd && m_wndToolBar.IsWindowVisible())
        m_wndToolBar.PlaceControls();
}

// The order matters: the user may still refuse, the placement is read while the window exists, the
// document is brought to rest, and only then does the frame go.
void CHtmlFrame::OnClose()
{
    // The question is the browser's own, whichever window has the focus: a
    // close that comes while it is up waits for the user's answer.
    if (IsTransferInProgress() && AskInWindow(this, kCloseQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    WINDOWPLACEMENT wp{};
    // The system requires the length to be filled in before the call.
    wp.length = sizeof wp;
    if (g_pApp && GetWindowPlacement(&wp))
        g_pApp->SavePlacement("CHtmlFrame", wp);
    if (CHtmlDocument* pDocument = GetHtmlDocument()) {
        // What is not laid out yet is not shown any more.
        pDocument->SettleLayout(FALSE);
        pDocument->StopLoading();
        // What the document's retrievals still hold goes before it does.
        const int nThread = pDocument->GetLoadNumber();
        // Runs the waiting tasks until none of this load is left. PollNextTask returning FALSE has
        // to end the loop, or it would spin for ever on a task that cannot go on.
        while (CountThreadTasks(nThread) > 0)
            if (!PollNextTask())
                break;
    }
    // Fetched beforehand, because a frame deletes itself once its window is destroyed: after the
    // base call no member may be touched, and this is only compared as a pointer.
    CWnd* pMain = AfxGetMainWnd();
    CFrameWnd::OnClose();
    if (pMain && pMain != this && IsWindow(pMain->m_hWnd))
        pMain->Invalidate();
}

void CHtmlFrame::OnDestroy()
{
    CFrameWnd::OnDestroy();
    // Navigations must not go on filling a document whose window is gone.
    SetBrowserDocument(nullptr);
    // The entry is cleared only while it still names this frame, so that another window registered
    // since then keeps its place.
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolBrowser) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, nullptr, nullptr);
    ClearPageCache();
}

void CHtmlFrame::PostNcDestroy()
{
    // The same test again, because the base call deletes the frame and the application must not
    // keep a pointer to it. After a normal OnDestroy there is nothing left to clear.
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolBrowser) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolBrowser, nullptr, nullptr);
    CFrameWnd::PostNcDestroy();
}

BOOL CHtmlFrame::OnEraseBkgnd(CDC* pDC)
{
    // The view paints the area itself, so erasing it first would only flicker; TRUE tells the
    // system it is done.
    if (GetActiveView())
        return TRUE;
    return CFrameWnd::OnEraseBkgnd(pDC);
}

void CHtmlFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame) {
        // This message carries the window that caused the change. Naming this frame lets a
        // receiver tell the change from one of its own.
        g_pMainFrame->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(m_hWnd));
        g_pMainFrame->Invalidate();
        g_pMainFrame->SetHelpContext(IDR_BROWSER);
    }
    if (m_wndToolBar.m_wndAnimation.m_hWnd)
        m_wndToolBar.m_wndAnimation.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(m_hWnd));
    CFrameWnd::OnSetFocus(pOldWnd);
}

// A change caused by this frame or its view is passed over; otherwise its own messages would lead
// to needless repaints.
void CHtmlFrame::OnPaletteChanged(CWnd* pFocusWnd)
{
    // The display keeps true colour: repainting is all a palette change asks.
    if (pFocusWnd == this || (pFocusWnd && pFocusWnd == GetActiveView()))
        return;
    if (CView* pView = GetActiveView())
        pView->Invalidate();
    if (m_wndToolBar.m_wndAnimation.m_hWnd)
        m_wndToolBar.m_wndAnimation.Invalidate();
}

BOOL CHtmlFrame::OnQueryNewPalette() { return TRUE; }

// ---- commands ----

void CHtmlFrame::OnNext()
{
    if (g_pApp)
        g_pApp->GoToNextLocation();
}

void CHtmlFrame::OnPrevious()
{
    if (g_pApp)
        g_pApp->GoToPreviousLocation();
}

void CHtmlFrame::OnHome()
{
    if (g_pApp)
        Navigate(g_pApp->GetUserPreferences()->m_browser.m_strHomePage, 1, 1);
}

// Fetches the page anew: retrievals are cancelled, the cache files of its images and of the page
// itself are discarded, and the same address is requested without a new history entry.
void CHtmlFrame::OnReload()
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    if (!pDocument)
        return;
    // The answer to a form comes again only by posting the form again, as
    // it was posted, once the user agrees; its fields never go into an
    // address.
    const URL page = pDocument->GetURL();
    if (page.IsPost()) {
        if (!AskToSendFormAgain(page))
            return;
        // The box's loop may have shown another page meanwhile.
        if (GetHtmlDocument() != pDocument || !pDocument->GetURL().IsSameRequest(page))
            return;
    }
    // Cancelled before the cache is looked at, since DiscardCompleteEntry passes over an entry
    // that is still being written.
    pDocument->CancelTasks();
    for (int i = pDocument->GetImageCount(); i-- > 0;) {
        Element_IMG* pImage = pDocument->GetImage(i);
        if (!pImage)
            continue;
        // An image's source may be relative, while the cache is searched by whole addresses, so it
        // is resolved first.
        URL url = CurrentURL();
        url.ResolveAgainstCurrent(pImage->m_strSource);
        DiscardCompleteEntry(FindCacheEntryForURL(url, TRUE));
    }
    const CString strAddress = pDocument->GetURLText();
    DiscardCompleteEntry(FindCacheEntryForURL(page, TRUE));
    // The page's address and its text were copied above, so they hold whatever this call does to
    // the document.
    RestoreLastPage(pDocument);
    // A posted page is requested through its parsed address, because the address text never
    // contains what the form sent.
    if (page.IsPost())
        PageServices().DispatchURL(page, 0, 0);
    else
        Navigate(strAddress, 0, 0);
}

void CHtmlFrame::OnStop()
{
    if (CHtmlDocument* pDocument = GetHtmlDocument())
        pDocument->StopLoading();
}

void CHtmlFrame::OnHistory() { RunHistoryDialog(this); }

void CHtmlFrame::OnViewSource()
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    CViewSourceDlg dlg(this);
    if (pDocument) {
        const std::string& source = pDocument->GetSourceText();
        // The dialog gets its own copy, so a page that goes on loading does not change the text
        // being read. The length is given, so the whole text is taken.
        dlg.m_strSource = CString(source.data(), int(source.size()));
    }
    dlg.DoModal();
    SetFocus();
}

void CHtmlFrame::OnRefresh() { Invalidate(); }

void CHtmlFrame::OnOpenFile()
{
    CFileDialog dlg(TRUE, "htm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NONETWORKBUTTON, kOpenFilter,
                    this);
    if (dlg.DoModal() == IDOK) {
        // A chosen file is opened by the document directly and does not pass through Navigate.
        if (CHtmlDocument* pDocument = GetHtmlDocument())
            pDocument->OnOpenDocument(dlg.GetPathName());
    }
    SetFocus();
}

void CHtmlFrame::OnOpenInternet()
{
    COpenLocationDlg dlg(this);
    if (dlg.DoModal() == IDOK)
        Navigate(dlg.m_strLocation, 0, 1);
}

void CHtmlFrame::OnSaveToFile()
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    if (!pDocument)
        return;
    URL url = CurrentURL();
    // The address is parsed only for its path, which is offered as the name to save under.
    url.ResolveAgainstCurrent(pDocument->GetURLText());
    CString strPath;
    if (AskDownloadFileName(url.m_path.GetText(), strPath, this)) {
        // One of the program's own files was refused with its own words.
        if (!pDocument->OnSaveDocument(strPath) && GetLastError() != ERROR_OWN_FILE)
            AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC);
    }
    SetFocus();
}

void CHtmlFrame::OnSaveToLibrary()
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    if (!pDocument)
        return;
    const CString strAddress = pDocument->GetURLText();
    CString strTitle = pDocument->GetPageTitle();
    if (strTitle.IsEmpty())
        strTitle = strAddress;
    SavePageToLibrary(this, strTitle, strAddress);
    PostMessage(WM_PAINT);
}

void CHtmlFrame::OnToNewsMonitor()
{
    CSelectMonitorDlg dlg(this);
    if (dlg.DoModal() != IDOK || dlg.m_nMonitor < 1)
        return;
    // The chosen number is passed on negated, so 3 becomes -3. This happens before the page is
    // looked at: without an address the monitor is still asked for, but nothing is added to it.
    OpenNewsMonitor(-dlg.m_nMonitor);
    CHtmlDocument* pDocument = GetHtmlDocument();
    const CString strAddress = pDocument ? pDocument->GetURLText() : CString();
    if (strAddress.IsEmpty())
        return;
    // Named as the history knows the page.
    CString strName = strAddress;
    // Find answers with a negative number for an address the history does not know; then, as with
    // an empty title, the address serves as the name.
    if (const CURLHistory* pHistory = GetHistory())
        if (const int n = pHistory->Find(strAddress); n >= 0 && !pHistory->GetAt(n)->m_strTitle.IsEmpty())
            strName = pHistory->GetAt(n)->m_strTitle;
    NewsLinkTool().AddWebPage(strAddress, strName);
}

// Save As is taken here without effect; a page is saved through OnSaveToFile.
void CHtmlFrame::OnIgnored() {}

void CHtmlFrame::OnAddToHotlist()
{
    CURLHistory* pHistory = GetHistory();
    if (!pHistory || pHistory->GetTimelineCount() == 0)
        return;
    // The page is taken from the end of the timeline, not from the document: its last entry holds
    // the index of the history entry to mark.
    const CTimelineEntry* pLast = pHistory->GetTimelineAt(pHistory->GetTimelineCount() - 1);
    CURLInfo* pInfo = pLast ? pHistory->GetAt(int(pLast->m_nEntry)) : nullptr;
    if (!pInfo)
        return;
    pInfo->m_nHotlist = 1;
    // Tells the history that it has changed, since the mark is set directly in the entry.
    pHistory->SetModified();
    FillAddressList();
}

// Close asks what the close box asks: the window stays while the user keeps
// a transfer going.
void CHtmlFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CHtmlFrame::OnPreferences() { ShowPreferences(this, PREFS_BROWSER | PREFS_HELPERS); }

void CHtmlFrame::OnFind()
{
    if (!GetHtmlDocument())
        return;
    // The dialog stays open beside the page and deletes itself when its window closes, so it lives
    // on the heap and is deleted here only when it could not be created.
    auto* pDialog = new CFindReplaceDialog;
    if (!pDialog->Create(TRUE, g_strLastFind, nullptr, FR_DOWN | FR_HIDEUPDOWN, this))
        delete pDialog;
}

// Called for each action in the find dialog. The first search for a text starts anew and later
// ones continue from the last place found; closing the dialog ends that, so the next dialog starts
// anew.
LRESULT CHtmlFrame::OnFindReplace(WPARAM, LPARAM lParam)
{
    CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
    if (!pDialog)
        return 0;
    if (pDialog->m_fr.Flags & FR_DIALOGTERM) {
        m_bFindContinue = FALSE;
        return 0;
    }
    if (!pDialog->FindNext())
        return 0;
    const CString strText = pDialog->GetFindString();
    // A changed text must not continue from where the previous one was found.
    if (strText != g_strLastFind)
        m_bFindContinue = FALSE;
    g_strLastFind = strText;
    if (CHtmlDocument* pDocument = GetHtmlDocument())
        pDocument->FindText(strText, m_bFindContinue, (pDialog->m_fr.Flags & FR_MATCHCASE) != 0,
                            (pDialog->m_fr.Flags & FR_WHOLEWORD) != 0);
    m_bFindContinue = TRUE;
    return 0;
}

CString CHtmlFrame::GetSelectedText()
{
    CHtmlView* pView = GetHtmlView();
    return pView ? pView->m_strSelected : CString();
}

void CHtmlFrame::OnSearchInternet()
{
    CString strText = GetSelectedText();
    // Only the answer 1 leads to a search; the text is then appended to the standard search
    // address.
    if (BrowserServices().DoInternetSearch(this, 0, strText) == 1 && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strText);
}

void CHtmlFrame::OnSearchDictionary() { BrowserServices().DoReferenceSearch(this, 0, GetSelectedText()); }

void CHtmlFrame::OnSearchEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, GetSelectedText()); }

void CHtmlFrame::OnLibraryManagement()
{
    CLibraryManagementDlg dlg(this);
    dlg.DoModal();
}

void CHtmlFrame::OnReleaseNotes()
{
    if (g_pApp)
        g_pApp->OpenURL("file://" + g_pApp->GetBaseDirectory() + "release.htm");
}

void CHtmlFrame::OnHelpTopics()
{
    // The main window shows the help. The test against this frame keeps the command from being
    // posted back to this same handler without end.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this)
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

void CHtmlFrame::OnProblemReport()
{
    if (g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(11));
}

void CHtmlFrame::OnSelectAll()
{
    if (CHtmlView* pView = GetHtmlView())
        pView->SelectAll();
}

// All four compose commands end here and start the same empty message, without recipient; the
// page, image, link or marked text is not passed on.
void CHtmlFrame::OnComposeMail()
{
    if (!g_pApp)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame(-1);
        MailServices().ComposeMessageTo(pMail, "");
    }
}

void CHtmlFrame::OnErrorBox()
{
    // The command can arrive with nothing queued, because it is posted even when SetErrorBox
    // dropped an empty text.
    if (m_errorBoxes.empty())
        return;
    // Taken before the box: its loop may show the next one.
    const auto [strText, strCaption] = m_errorBoxes.front();
    m_errorBoxes.pop_front();
    VelnaroMessageBox(m_hWnd, strText, strCaption, MB_OK);
}

void CHtmlFrame::OnUpdateNext(CCmdUI* pCmdUI)
{
    CURLHistory* pHistory = GetHistory();
    const CURLInfo* pInfo = pHistory ? pHistory->GetAt(pHistory->GetCurrentPosition()) : nullptr;
    // Entries are linked by index: the current entry names its successor, and the button is
    // enabled only if the history really has an entry there. OnUpdatePrevious does the same in the
    // other direction.
    pCmdUI->Enable(pInfo && pHistory->GetAt(int(pInfo->m_nNext)) != nullptr);
}

void CHtmlFrame::OnUpdatePrevious(CCmdUI* pCmdUI)
{
    CURLHistory* pHistory = GetHistory();
    const CURLInfo* pInfo = pHistory ? pHistory->GetAt(pHistory->GetCurrentPosition()) : nullptr;
    pCmdUI->Enable(pInfo && pHistory->GetAt(int(pInfo->m_nPrevious)) != nullptr);
}

void CHtmlFrame::OnUpdateReload(CCmdUI* pCmdUI)
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    // With a document open, Reload and Stop exclude each other: Reload is enabled when the load
    // has no retrievals, Stop when it has at least one.
    pCmdUI->Enable(pDocument && CountThreadTasks(pDocument->GetLoadNumber()) == 0);
}

void CHtmlFrame::OnUpdateStop(CCmdUI* pCmdUI)
{
    CHtmlDocument* pDocument = GetHtmlDocument();
    pCmdUI->Enable(!pDocument || CountThreadTasks(pDocument->GetLoadNumber()) > 0);
}

void CHtmlFrame::OnUpdateCopy(CCmdUI* pCmdUI)
{
    CHtmlView* pView = GetHtmlView();
    // Either a marked area in the page or an entry selected in the address list is enough.
    pCmdUI->Enable((pView && !pView->m_rcSelection.IsRectEmpty()) || m_wndToolBar.m_wndAddress.GetCurSel() >= 0);
}

// ---- program-wide ----

CHtmlFrame* GetHtmlFrame() { return g_pApp ? dynamic_cast<CHtmlFrame*>(g_pApp->GetBrowserFrame()) : nullptr; }

// Does nothing without a browser window. During a running load the animation simply goes on, but a
// closing text kept so far is dropped.
void StartBrowserAnimation()
{
    if (CHtmlFrame* pFrame = GetHtmlFrame()) {
        // A new load: how the last one ended is said no more.
        if (CHtmlDocument* pDocument = pFrame->GetHtmlDocument())
            pDocument->TakeFinishedText();
        pFrame->GetToolBar().m_wndAnimation.Start();
    }
}

// ---- registration ----

namespace {
// Holds no frame of its own but looks it up at each call, so the one static object serves every
// browser window that comes and goes.
class CFrameLocation : public IBrowserLocation {
public:
    void SetLocationText(LPCTSTR pszText) override
    {
        if (CHtmlFrame* pFrame = GetHtmlFrame())
            pFrame->SetLocationText(pszText);
    }
};

// The box waits for the frame's turn: the retrieval that fails may be in
// the middle of a socket step.
class CFrameErrorBox : public IRetrieveErrorBox {
public:
    void ShowRetrieveError(LPCTSTR pszText, LPCTSTR pszCaption) override
    {
        CHtmlFrame* pFrame = GetHtmlFrame();
        if (!pFrame) {
            // Without a browser window there is no queue to wait in, so the default handling is
            // used.
            IRetrieveErrorBox::ShowRetrieveError(pszText, pszCaption);
            return;
        }
        // Queued before the command is posted, so that the text is there when OnErrorBox runs.
        pFrame->SetErrorBox(pszText, pszCaption);
        pFrame->PostMessage(WM_COMMAND, ID_BROWSE_ERROR_BOX, 0);
    }
};
}  // namespace

// Ties document, frame and view classes to the browser's resources and puts the address box and
// the error box in place of their defaults. Both objects are static because only their addresses
// are registered, and these must stay valid after the function returns.
void RegisterBrowserFrame()
{
    RegisterToolTemplateClasses(IDR_BROWSER, RUNTIME_CLASS(CHtmlDocument), RUNTIME_CLASS(CHtmlFrame),
                                RUNTIME_CLASS(CHtmlView));
    static CFrameLocation s_location;
    RegisterBrowserLocation(&s_location);
    static CFrameErrorBox s_errorBox;
    RegisterRetrieveErrorBox(&s_errorBox);
}
