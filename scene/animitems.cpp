// The scene view's generated items: the library's shelves and bookcase list,
// the newsroom's clocks and monitors, item tips and item menus.
#include "scene/animview.h"
#include "platform/base/registered.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include "core/velnaroapp.h"
#include "platform/base/collections.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "scene/clocks.h"
#include "scene/dibpalette.h"
#include "scene/library.h"
#include "scene/monitors.h"
#include "scene/orvixsprite.h"
#include "scene/scenedata.h"
#include "scene/scenetipwnd.h"

#include <algorithm>

namespace {
// Fills the library and newsroom scenes with sprites made from stored data, and handles hovering,
// right clicks and item commands on them. Generated sprites go into the document's z-ordered
// sprite list; rebuilding a scene first removes the old ones, then adds new ones and redraws. A
// right click stores the hit sprite in m_pContext before its menu opens, and the menu commands act
// on that sprite. Books are found again through the selected bookcase and the sprite's index,
// clocks and monitors through their command number.
constexpr int kBookDepth = 90;
// Upper limit on book sprites for one bookcase; the five shelves may fill up sooner.
constexpr int kMaxBooks = 80;
// Clock n has the command kFirstClockCommand + n, so the clock commands must stay consecutive and
// in clock order.
constexpr UINT kFirstClockCommand = ID_CLOCK_FIRST;
constexpr UINT kFirstMonitorCommand = ID_NEWS_MONITOR_FIRST, kLastMonitorCommand = ID_NEWS_MONITOR_LAST;

// Positions and sizes for one scene size. Clock arrays are indexed by clock number, monitorPanels
// by monitor number counted from 0; one panel size serves a whole group.
struct NewsroomLayout {
    POINT clocks[ClockCount];
    POINT clockPanels[ClockCount];
    SIZE clockPanel;
    POINT monitorPanels[kMonitorCount];
    SIZE monitorPanel;
    int marginX, marginY;
};

// The scene size is asked on each call, so a caller gets the table that fits at that moment. Both
// tables are static, so the returned reference stays valid. Monitor panels are listed row by row:
// the first four share one y, the last four another.
const NewsroomLayout& GetNewsroomLayout()
{
    static const NewsroomLayout large{
        {{58, 5}, {192, 5}, {328, 5}, {469, 5}, {604, 5}},
        {{49, 88}, {183, 88}, {318, 88}, {457, 88}, {594, 88}},
        {100, 20},
        {{31, 251}, {211, 251}, {393, 251}, {575, 251}, {31, 420}, {211, 420}, {393, 420}, {575, 420}},
        {141, 24},
        10,
        15};
    static const NewsroomLayout small{
        {{25, 3}, {130, 3}, {235, 3}, {340, 3}, {445, 3}},
        {{17, 63}, {122, 63}, {227, 63}, {332, 63}, {437, 63}},
        {80, 16},
        {{12, 180}, {143, 180}, {274, 180}, {405, 180}, {12, 300}, {143, 300}, {274, 300}, {405, 300}},
        {110, 20},
        7,
        11};
    return IsSmallScene() ? small : large;
}

bool IsMonitorItem(const COrvixSprite* s)
{
    // A negative command turns into a very large UINT and fails the upper limit, so it is not
    // taken for a monitor.
    return s && UINT(s->m_nCommand) >= kFirstMonitorCommand && UINT(s->m_nCommand) <= kLastMonitorCommand;
}
}

void IItemMenuTracker::TrackItemMenu(CWnd* pView, UINT nMenu, CPoint screen)
{
    CMenu menu;
    if (!menu.LoadMenu(nMenu))
        return;
    // The items sit in the first submenu of the menu resource, as a popup cannot be the top level
    // of a menu bar. The view is the owner and so receives the chosen command. The loaded menu is
    // a local object and must last until tracking ends.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, pView);
}

IItemMenuTracker& ItemMenuTracker() { return RegisteredOrDefault<IItemMenuTracker>(); }

// Stores the pointer itself, not a copy, so the registered tracker must stay alive while item
// menus can open.
void RegisterItemMenuTracker(IItemMenuTracker* pTracker) { Registered<IItemMenuTracker>() = pTracker; }

// ---------------------------------------------------------------------------

int CAnimView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (COSBView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The unique_ptr frees the tip window if its creation fails; on success, release() passes it
    // to m_pTipWnd.
    auto tip = std::make_unique<CSceneTipWnd>();
    // Without a tip window the view simply shows no tips.
    if (tip->Create(this))
        m_pTipWnd = tip.release();
    return 0;
}

void CAnimView::SetTipText(const CString& text)
{
    if (m_pTipWnd && m_pTipWnd->GetSafeHwnd())
        m_pTipWnd->SetWindowText(text);
}

// Changes the tip only when the item under the pointer changes, so moves within one item cost just
// a hit test. The point is in scene coordinates. Sprites that are not COrvixSprite count as empty
// ground and clear the tip.
void CAnimView::HoverAt(CPoint p)
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    CSprite* hit = doc->m_sprites.HitTest(p.x, p.y);
    auto* item = hit && hit->IsKindOf(RUNTIME_CLASS(COrvixSprite)) ? static_cast<COrvixSprite*>(hit) : nullptr;
    if (item && item != m_pHover) {
        m_pHover = item;
        CString text;
        if (item->m_nAction == SPRITE_ACTION_COMMAND) {
            text = GetItemTip(UINT(item->m_nCommand));
        } else if (item->m_nAction == SPRITE_ACTION_URL) {
            text = item->GetURL();
            // The text after the first semicolon, if there is one, is the tip: "a.htm;News" shows
            // "News", while "a.htm" is shown whole.
            int semi = text.Find(';');
            if (semi >= 0)
                text = text.Mid(semi + 1);
        } else if (item->IsKindOf(RUNTIME_CLASS(CLibrarySprite))) {
            text = static_cast<CLibrarySprite*>(item)->m_strTitle;
        } else {
            text = item->GetURL();
        }
        SetTipText(text);
    } else if (!item && m_pHover) {
        SetTipText(CString());
        m_pHover = nullptr;
    }
}

// Returns 0 for a null sprite or one without a menu. Books and clocks are recognised by class,
// monitors by their command range.
UINT CAnimView::GetItemPopupMenu(const COrvixSprite* sprite)
{
    if (!sprite)
        return 0;
    if (sprite->IsKindOf(RUNTIME_CLASS(CLibrarySprite)))
        return IDR_BOOK_POPUP;
    if (sprite->IsKindOf(RUNTIME_CLASS(CClockSprite)))
        return IDR_CLOCK_POPUP;
    if (IsMonitorItem(sprite))
        return IDR_MONITOR_POPUP;
    return 0;
}

void CAnimView::OnRButtonDown(UINT, CPoint point)
{
    if (!HasInputFocus())
        return;
    // In edit mode the sprite menu takes over, and it gets the point in window coordinates, before
    // the conversion to the scene.
    if (g_pApp->IsEditMode()) {
        TrackSpriteMenu(point);
        return;
    }
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    CPoint p = ClientToScene(point);
    CSprite* hit = doc->m_sprites.HitTest(p.x, p.y);
    if (!hit || !hit->IsKindOf(RUNTIME_CLASS(COrvixSprite))) {
        // Forget the earlier item, so that a later item command does not act on a sprite this
        // click missed.
        m_pContext = nullptr;
        return;
    }
    // Set before the menu opens, because the command handlers read it. An item without a menu
    // becomes the context too.
    m_pContext = static_cast<COrvixSprite*>(hit);
    UINT menuId = GetItemPopupMenu(m_pContext);
    if (!menuId)
        return;
    // The menu needs screen coordinates, made from the original client point and not from the
    // scaled scene point.
    CPoint screen = point;
    ClientToScreen(&screen);
    ItemMenuTracker().TrackItemMenu(this, menuId, screen);
}

// ---------------------------------------------------------------------------
// Item menu commands: they act on the context sprite of the last right click.

int CAnimView::GetSelectedBookcase() const
{
    // The choice in the list control wins. Without a control, or with nothing selected (a negative
    // index), the stored setting decides.
    if (m_pSelector && m_pSelector->m_pCombo && m_pSelector->m_pCombo->GetSafeHwnd()) {
        int sel = m_pSelector->m_pCombo->GetCurSel();
        if (sel >= 0)
            return sel;
    }
    return GetStoredBookcase();
}

int CAnimView::GetStoredBookcase()
{
    CLibrary* library = GetLibrary();
    // A missing library counts as zero bookcases. The result is then 0 and clamp is not called,
    // since its upper bound of -1 would lie below the lower one. With 3 bookcases, a stored 7
    // becomes 2.
    const int count = library ? library->GetSectionCount() : 0;
    // A stored number beyond the list (bookcases removed meanwhile) shows
    // the nearest bookcase that exists.
    return count > 0 ? std::clamp(GetBookcaseSetting(), 0, count - 1) : 0;
}

void CAnimView::OnItemProperties()
{
    CAnimDoc* doc = GetAnimDoc();
    // The context sprite may have left the scene since the right click, so it is looked up in the
    // sprite list before it is used.
    if (!m_pContext || !doc || !doc->m_sprites.Find(m_pContext))
        return;
    if (m_pContext->IsKindOf(RUNTIME_CLASS(CLibrarySprite))) {
        CLibrary* library = GetLibrary();
        // m_nIndex is a position within the shown bookcase, so it finds the right book only
        // together with that bookcase.
        CSection* section = library ? library->GetSection(GetSelectedBookcase()) : nullptr;
        CBook* book = section ? section->GetBook(static_cast<CLibrarySprite*>(m_pContext)->m_nIndex) : nullptr;
        if (!book)
            return;
        // The dialog edits this copy; the book is changed only after the edit is accepted.
        BookProperties props{book->m_strTitle, book->m_strLocation, book->m_color, section};
        if (!LibraryServices().EditBookProperties(props))
            return;
        book->m_strTitle = props.title;
        book->m_strLocation = props.location;
        book->m_color = props.color;
        // The edited book itself moves, from the bookcase it was shown in.
        if (props.section && props.section != section)
            library->MoveBook(section, section->IndexOfBook(book), props.section);
        SaveLibrary();
        RefreshScene();
    } else if (m_pContext->IsKindOf(RUNTIME_CLASS(CClockSprite))) {
        OnMonitorOpen();  // the same as clicking it
    } else if (IsMonitorItem(m_pContext)) {
        CMonitorList list;
        // GetMonitor counts from 1, so the first monitor command gives 0 + 1 = 1.
        CMonitorInfo* monitor = list.GetMonitor(m_pContext->m_nCommand - int(kFirstMonitorCommand) + 1);
        if (!monitor || !MonitorServices().EditMonitorProperties(*monitor))
            return;
        // The list is local to this handler, so the edit must be saved before the list goes away
        // and the scene is refreshed.
        list.Save();
        RefreshScene();
    }
}

void CAnimView::OnBookOpen()
{
    if (m_pContext)
        g_pApp->OpenURL(m_pContext->GetURL());
}

void CAnimView::OnBookRemove()
{
    CLibrary* library = GetLibrary();
    if (!m_pContext || !library || !m_pContext->IsKindOf(RUNTIME_CLASS(CLibrarySprite)))
        return;
    CSection* section = library->GetSection(GetSelectedBookcase());
    // When the bookcase is missing or the removal fails, nothing is saved or redrawn.
    if (!section || !section->RemoveBook(static_cast<CLibrarySprite*>(m_pContext)->m_nIndex))
        return;
    SaveLibrary();
    RefreshScene();
}

void CAnimView::OnMonitorOpen()
{
    if (!m_pContext)
        return;
    // The sprite's own target window comes first, then the parent frame. The command is posted,
    // not sent, so its handler runs after this function has returned.
    HWND target = m_pContext->m_hTarget;
    if (!target) {
        CFrameWnd* parent = GetParentFrame();
        target = parent ? parent->GetSafeHwnd() : nullptr;
    }
    if (target)
        ::PostMessage(target, WM_COMMAND, WPARAM(m_pContext->m_nCommand), 0);
}

// ---------------------------------------------------------------------------
// Library shelves.

void CAnimView::RemoveSpritesOf(bool (*isKind)(CObject*))
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    POSITION pos = doc->m_sprites.GetTailPosition();
    while (pos) {
        // GetPrev moves pos on before the entry at the saved position is removed, so the walk goes
        // on from a valid position.
        POSITION at = pos;
        auto* sprite = static_cast<CObject*>(doc->m_sprites.GetPrev(pos));
        if (!isKind(sprite))
            continue;
        // The sprite leaves both lists and the view is told to forget it before the delete;
        // otherwise a stale pointer could remain. Not every sprite is in the animated list, hence
        // the Find.
        doc->m_sprites.RemoveAt(at);
        if (POSITION a = doc->m_animated.Find(sprite))
            doc->m_animated.RemoveAt(a);
        ForgetSprite(sprite);
        delete sprite;
    }
}

void CAnimView::CreateBookcaseSelector()
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    const int* m = GetLayoutMetrics();
    // Layout metrics 10 to 13 are the control's left, top, right and bottom in unscaled scene
    // units.
    const RECT rect{m[10], m[11], m[12], m[13]};
    auto* selector = new CListSprite;
    m_pSelector = selector;
    selector->SetPosition(rect.left, rect.top);
    selector->m_nAction = SPRITE_ACTION_LIST;
    selector->CreateControl(this, rect, IDC_BOOKCASE_SELECTOR);
    // PlaceControl below multiplies by these factors, so they must be set before it is called.
    selector->m_dScaleX = m_dScaleX;
    selector->m_dScaleY = m_dScaleY;
    if (CLibrary* library = GetLibrary(); library && selector->m_pCombo) {
        CComboBox* combo = selector->m_pCombo;
        combo->ResetContent();
        CStringList names;
        library->GetSectionNames(names);
        for (POSITION pos = names.GetHeadPosition(); pos;)
            combo->AddString(names.GetNext(pos));
        // Selecting from code sends no selection-change notice, so filling the list does not
        // overwrite the stored bookcase.
        combo->SetCurSel(0);
        combo->UpdateWindow();
    }
    doc->m_sprites.AddByZ(selector);
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
    selector->PlaceControl(TRUE);
}

void CAnimView::OnBookcaseSelected()
{
    if (!m_pSelector || !m_pSelector->m_pCombo)
        return;
    int sel = m_pSelector->m_pCombo->GetCurSel();
    if (sel < 0)
        return;
    // Save the choice first, so that later rebuilds, which may read the stored number, find the
    // bookcase now being shown.
    SaveBookcaseSetting(sel);
    ShowBookcase(sel);
}

void CAnimView::ShowBookcase(int index)
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    // The old books go first, even if the index turns out to match no bookcase; the shelves are
    // then drawn empty.
    RemoveSpritesOf([](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CLibrarySprite)) != 0; });
    CLibrary* library = GetLibrary();
    if (library) {
        if (CSection* section = library->GetSection(index)) {
            const int* m = GetLayoutMetrics();
            // Book width, height and gap, then the left start and right limit of a shelf. Metrics
            // 5 to 9 hold the line each of the five shelves' books stand on.
            const int W = m[0], H = m[1], G = m[2], X0 = m[3], XR = m[4];
            const int n = std::min(section->GetBookCount(), kMaxBooks);
            int x = X0, shelf = 0;
            for (int i = 0; i < n && shelf < 5; ++i) {
                const CBook* book = section->GetBook(i);
                auto* sprite = new CLibrarySprite;
                // Subtracting the height from the shelf line gives the book's top edge, so its
                // foot rests on the shelf.
                sprite->SetPosition(x, m[5 + shelf] - H);
                sprite->DrawBook(W, H, book->m_strTitle, book->m_color, m_pPalette.get());
                sprite->m_nAction = SPRITE_ACTION_BOOK;
                sprite->SetURL(book->m_strLocation);
                sprite->m_strTitle = book->m_strTitle;
                // The position in the bookcase is how the item commands get from this sprite back
                // to its book.
                sprite->m_nIndex = i;
                sprite->SetZ(kBookDepth);
                doc->m_sprites.AddByZ(sprite);
                x += W + G;
                // Wraps when the next book would reach the right limit. With width 20, gap 2,
                // start 10 and limit 100, books stand at 10, 32, 54 and 76; the next x, 98, is
                // past 80, so a new shelf begins.
                if (x >= XR - W) {
                    x = X0;
                    ++shelf;
                }
            }
        }
        // The books are generated from the library, so placing them does not count as a change to
        // the document.
        doc->SetModifiedFlag(FALSE);
    }
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
    // The list control is a real window over the scene, so it is placed and repainted after the
    // drawing, provided its sprite is still in the document.
    if (m_pSelector && doc->m_sprites.Find(m_pSelector))
        m_pSelector->PlaceControl(TRUE);
}

// ---------------------------------------------------------------------------
// Newsroom.

void CAnimView::BuildNewsroom()
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    // Clocks and title panels are made anew below, so the old ones must go or each rebuild would
    // double them. Monitor items are kept; they only get a new picture.
    RemoveSpritesOf(
        [](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CClockSprite)) || o->IsKindOf(RUNTIME_CLASS(CTextSprite)); });
    const NewsroomLayout& layout = GetNewsroomLayout();
    CWnd* main = AfxGetMainWnd();
    HWND mainWindow = main ? main->GetSafeHwnd() : nullptr;
    if (!mainWindow) {
        // A scene opened before the main frame was known still reaches it.
        CFrameWnd* parent = GetParentFrame();
        mainWindow = parent ? parent->GetSafeHwnd() : nullptr;
    }
    CDIBPalette* palette = m_pPalette.get();
    for (int n = 0; n < ClockCount; ++n) {
        auto* panel = new CTextSprite;
        panel->SetPosition(layout.clockPanels[n].x, layout.clockPanels[n].y);
        panel->DrawTitle(layout.clockPanel.cx, layout.clockPanel.cy, GetClockName(n));
        doc->m_sprites.AddByZ(panel);

        auto* clock = new CClockSprite;
        clock->Setup(layout.clocks[n], palette);
        clock->m_hTarget = mainWindow;
        clock->m_nAction = SPRITE_ACTION_COMMAND;
        // UpdateClocks subtracts the first command again to find which clock a sprite shows.
        clock->m_nCommand = int(kFirstClockCommand) + n;
        doc->m_sprites.AddByZ(clock);
        int hours = 0, minutes = 0;
        GetClockTime(n, hours, minutes);
        clock->SetTime(hours, minutes);
        if (palette)
            panel->MapToPalette(palette, m_pSceneImage.get());
    }
    CMonitorList monitors;
    // Monitor names count from 1 but the layout array from 0, hence k - 1 for the position.
    for (int k = 1; k <= kMonitorCount; ++k) {
        auto* panel = new CTextSprite;
        panel->SetPosition(layout.monitorPanels[k - 1].x, layout.monitorPanels[k - 1].y);
        panel->DrawTitle(layout.monitorPanel.cx, layout.monitorPanel.cy, monitors.GetMonitor(k)->m_strName);
        doc->m_sprites.AddByZ(panel);
        if (palette)
            panel->MapToPalette(palette, m_pSceneImage.get());
    }
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(doc->m_sprites.GetNext(pos));
        if (!s->IsKindOf(RUNTIME_CLASS(COrvixSprite)) || !IsMonitorItem(static_cast<COrvixSprite*>(s)))
            continue;
        auto* item = static_cast<COrvixSprite*>(s);
        // GetMonitorPicture counts from 0, unlike GetMonitor, so no 1 is added to the command
        // offset.
        CDIB* picture = monitors.GetMonitorPicture(item->m_nCommand - int(kFirstMonitorCommand));
        // The picture's colours are matched to the scene palette before the picture is drawn into
        // the item.
        if (palette)
            picture->MapToPalette(palette, nullptr);
        item->DrawMonitorPicture(picture, layout.marginX, layout.marginY, m_pSceneImage.get());
    }
    doc->SetModifiedFlag(FALSE);
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
}

void CAnimView::UpdateClocks()
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(doc->m_sprites.GetNext(pos));
        if (!s->IsKindOf(RUNTIME_CLASS(CClockSprite)))
            continue;
        auto* clock = static_cast<CClockSprite*>(s);
        int hours = 0, minutes = 0;
        // Turns the command back into the clock number: the first clock command gives 0.
        GetClockTime(clock->m_nCommand - int(kFirstClockCommand), hours, minutes);
        // The face is redrawn only when the time changed.
        if (hours != clock->m_nLastHours || minutes != clock->m_nLastMinutes) {
            clock->m_nHours = hours;
            clock->m_nMinutes = minutes;
        }
        RECT r;
        clock->GetRect(&r);
        AddDirtyRect(r);
    }
    // One flush after the loop covers the rectangles gathered from all the clocks.
    Flush();
}

// ---------------------------------------------------------------------------
// The bookcase list control.

void SetScaledFont(CWnd* window, double scale, CFont*& font)
{
    if (!window)
        return;
    delete font;
    // The caller's pointer is replaced through the reference. If creation fails it becomes null,
    // so a later call can delete it without harm.
    font = new CFont;
    constexpr BYTE kOutCharacterPrecis = 2, kProofQuality = 2, kSwissVariable = 0x20 | 0x2;
    // A negative height asks for character height rather than cell height. Scale 1.0 gives -12 and
    // 1.5 gives -17.
    if (!font->CreateFont(-int(scale * 10 + 2), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, kOutCharacterPrecis, 0, kProofQuality,
                          kSwissVariable, "Arial")) {
        delete font;
        font = nullptr;
        return;
    }
    window->SetFont(font, TRUE);
}

BOOL CListSprite::CreateControl(CWnd* view, const RECT& rect, UINT id)
{
    // Kept unscaled, because PlaceControl works out each new position from this rectangle and so
    // adds up no rounding errors.
    m_rcControl = rect;
    auto combo = std::make_unique<CComboBox>();
    // Created without WS_VISIBLE, so the control stays hidden until PlaceControl(TRUE). On failure
    // m_pCombo is left as it was.
    if (!combo->Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD | WS_TABSTOP, rect, view, id))
        return FALSE;
    m_pCombo = combo.release();
    SetScaledFont(m_pCombo, 1.0, m_pFont);
    return TRUE;
}

void CListSprite::PlaceControl(BOOL show)
{
    if (!m_pCombo || !m_pCombo->GetSafeHwnd())
        return;
    SetScaledFont(m_pCombo, m_dScaleX, m_pFont);
    const int left = int(m_dScaleX * m_rcControl.left);
    const int top = int(m_rcControl.top * m_dScaleY);
    // Scaling both edges and subtracting keeps the right edge exact. For left 11, right 20 and
    // scale 1.5 the edges are 16 and 30, so the width is 14; scaling the width of 9 alone would
    // give 13.
    const int width = int(m_rcControl.right * m_dScaleX) - left;
    const int height = int(m_dScaleY * m_rcControl.bottom) - top;
    // The null window argument puts the control on top of its siblings. With show FALSE it is
    // moved without a redraw, but not hidden.
    m_pCombo->SetWindowPos(nullptr, left, top, width, height, show ? SWP_SHOWWINDOW : SWP_NOREDRAW);
    m_pCombo->Invalidate(TRUE);
    m_pCombo->UpdateWindow();
}
