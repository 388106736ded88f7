/*
 * Composes the open scene in an off-screen image and brings changed parts of it to the window. A
 * timer tick advances the animated sprites and collects their rectangles in a dirty list; a flush
 * renders these into the image and invalidates the matching window areas, so the pixels reach the
 * screen with the next paint. Mouse points are turned into scene coordinates before the hit test,
 * and a press and release on one sprite make a click, or a drag in edit mode. The view holds plain
 * pointers to the document's sprites, which must be cleared when a sprite goes.
 */
#include "scene/animview.h"
#include "resources/commands.h"
#include "resources/controls.h"

#include "core/mainfrm.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "platform/draw/dc.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"
#include "scene/apppalette.h"
#include "scene/scenetipwnd.h"
#include "platform/ui/dialog.h"
#include "resources/messages.h"

#include <algorithm>

namespace {
// Compared with the application's current scene number, whereas the library is recognised by the
// document's scene type.
constexpr UINT kNewsroomScene = 2;

// The result is built before it is assigned, so out may be one of the inputs, as in RenderRect. It
// is written even when false is returned, and may then be inverted. Sharing an edge is no overlap:
// {0,0,10,10} and {10,0,20,10} give left 10 and right 10, hence false.
bool Intersect(RECT& out, const RECT& a, const RECT& b)
{
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// Inverted rectangles count as empty too, which is the form Intersect leaves for inputs that lie
// apart.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The scene's palette, held by the application object as the current one.
class CScenePalette : public CObject {
public:
    CDIBPalette m_palette;
};

}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COSBView, CScrollView)

BEGIN_MESSAGE_MAP(COSBView, CScrollView)
END_MESSAGE_MAP()

// The display here is true colour; the palette path is kept for tests.
COSBView::COSBView() = default;
// Defined here, where the image and palette classes are included: the header only declares them,
// and unique_ptr needs the complete types to delete them.
COSBView::~COSBView() = default;

// Null when no document is attached or it is of another class; callers test for it.
CAnimDoc* COSBView::GetAnimDoc() const { return dynamic_cast<CAnimDoc*>(GetDocument()); }

BOOL COSBView::IsStretching() const { return g_bStretchScenes; }

void COSBView::ApplySceneSize(SIZE size)
{
    // Stretched, the whole scene is scaled over the client area; otherwise it
    // scrolls at its own size, and the main frame takes the size that shows
    // it whole.
    if (IsStretching()) {
        // A zero size leaves no scroll range, so the scaled scene gets no scroll bars.
        SetScrollSizes(MM_TEXT, SIZE{0, 0});
    } else {
        SetScrollSizes(MM_TEXT, size);
        ResizeParentToFit(FALSE);
    }
}

// Replaces the palette and the scene image with ones that fit the background. If the palette can't
// be made, the old pair stays; if the image can't, there is no scene image and Draw returns at
// once.
BOOL COSBView::CreateOffscreen(CDIB* background)
{
    auto palette = std::make_unique<CDIBPalette>();
    if (!palette->CreateFromDIB(background))
        return FALSE;
    m_pPalette = std::move(palette);
    m_pSceneImage.reset();
    auto image = std::make_unique<CDIB>();
    if (!image->Create(background->GetWidth(), background->GetHeight()))
        return FALSE;
    // Copies 256 entries, so both images need a full 8-bit colour table.
    std::copy(background->GetColorTable(), background->GetColorTable() + 256, image->GetColorTable());
    m_pSceneImage = std::move(image);
    // Rectangles still waiting belong to the former scene and may lie outside the new one.
    m_dirty.clear();
    ApplySceneSize(SIZE{background->GetWidth(), background->GetHeight()});
    return TRUE;
}

BOOL COSBView::SetBackground(CDIB* background)
{
    if (!background || !CreateOffscreen(background))
        return FALSE;
    // Needs the palette CreateOffscreen has just made. The background and the sprites already in
    // the document are mapped to it before the first render; sprites added later are mapped by
    // ShowNewSprite.
    background->MapToPalette(m_pPalette.get(), nullptr);
    if (CAnimDoc* doc = GetAnimDoc()) {
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;)
            static_cast<CSprite*>(doc->m_sprites.GetNext(pos))->MapToPalette(m_pPalette.get(), nullptr);
    }
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
    return TRUE;
}

RECT COSBView::SceneToClientRect(const RECT& r) const
{
    CRect client;
    GetClientRect(&client);
    if (IsStretching() && m_pSceneImage) {
        const double sx = double(client.Width()) / m_pSceneImage->GetWidth();
        const double sy = double(client.Height()) / m_pSceneImage->GetHeight();
        // The casts cut off fractions, so right and bottom get one pixel more to keep a partly
        // covered edge inside. At a scale of 0.5, a span of 101 to 203 becomes 50 to 102.
        return RECT{LONG(r.left * sx), LONG(r.top * sy), LONG(r.right * sx + 1), LONG(r.bottom * sy + 1)};
    }
    return RECT{r.left - m_pos.x, r.top - m_pos.y, r.right - m_pos.x, r.bottom - m_pos.y};
}

void COSBView::Draw(CDC* pDC, const RECT* rect)
{
    if (!m_pSceneImage)
        return;
    const LONG w = m_pSceneImage->GetWidth(), h = m_pSceneImage->GetHeight();
    RECT r = rect ? *rect : RECT{0, 0, w, h};
    Intersect(r, r, RECT{0, 0, w, h});
    if (!rect) {
        r.right = std::max(r.right, w);
        r.bottom = std::max(r.bottom, h);
    }
    // Catches a rectangle wholly outside the scene, for which the clipping above leaves nothing to
    // draw.
    if (IsEmpty(r))
        return;
    if (!pDC) {
        // Windows are painted only in their paint events here: the window
        // repaints the rectangle, and its paint comes back with a device
        // context.
        RECT c = SceneToClientRect(r);
        InvalidateRect(&c, FALSE);
        return;
    }
    // A paint draws the part it repaints (and a pixel around it, where a
    // stretched scene's edges fall between the window's pixels).
    const auto drawPainted = [&] {
        RECT box;
        // A result of 1 means an empty clip region, so nothing needs painting. The box comes in
        // logical units, which are scene coordinates under either mapping, and can be intersected
        // with r directly.
        if (pDC->GetClipBox(&box) == 1 ||
            !Intersect(r, r, RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}))
            return;
        m_pSceneImage->StretchDraw(pDC, r, r);
    };
    if (IsStretching()) {
        CRect client;
        GetClientRect(&client);
        // The mapping below makes one logical unit one scene pixel, with the whole scene spanning
        // the client area. Saving and restoring keeps it from leaking to later users of the device
        // context.
        const int saved = pDC->SaveDC();
        pDC->SetViewportOrg(0, 0);
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowExt(w, h);
        pDC->SetViewportExt(client.Width(), client.Height());
        drawPainted();
        pDC->RestoreDC(saved);
    } else {
        // The device context is already moved by the scroll position.
        drawPainted();
    }
}

void COSBView::AddDirtyRect(const RECT& rect)
{
    RECT both;
    // Only the newest rectangle is tried for a merge, and the union replaces it: {0,0,10,10} and
    // {5,5,20,20} become {0,0,20,20}. Anything else goes in front as its own entry, so entries may
    // still overlap older ones.
    if (!m_dirty.empty() && Intersect(both, m_dirty.front(), rect)) {
        RECT& first = m_dirty.front();
        first = RECT{std::min(first.left, rect.left), std::min(first.top, rect.top), std::max(first.right, rect.right),
                     std::max(first.bottom, rect.bottom)};
        return;
    }
    m_dirty.insert(m_dirty.begin(), rect);
}

void COSBView::Flush()
{
    // All rectangles are rendered before any is drawn, so the window never shows a half-updated
    // image where two of them overlap.
    for (const RECT& r : m_dirty)
        RenderRect(&r);
    std::vector<RECT> rects;
    // Emptying the list before drawing keeps rectangles added meanwhile for the next flush and
    // leaves the loop below on a list that can't change.
    rects.swap(m_dirty);
    for (const RECT& r : rects)
        Draw(nullptr, &r);
}

void COSBView::OnInitialUpdate()
{
    // Falls back to 640 by 480 until a background has created the scene image.
    ApplySceneSize(m_pSceneImage ? SIZE{m_pSceneImage->GetWidth(), m_pSceneImage->GetHeight()} : SIZE{640, 480});
}

void COSBView::OnUpdate(CView*, LPARAM, CObject*)
{
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
}

void COSBView::OnDraw(CDC* pDC) { Draw(pDC, nullptr); }

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CAnimView, COSBView)

BEGIN_MESSAGE_MAP(CAnimView, COSBView)
    ON_WM_CREATE()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(ID_ITEM_PROPERTIES, OnItemProperties)
    ON_COMMAND(ID_BOOK_OPEN_BROWSER, OnBookOpen)
    ON_COMMAND(ID_BOOK_REMOVE, OnBookRemove)
    ON_COMMAND(ID_MONITOR_OPEN, OnMonitorOpen)
    ON_COMMAND_RANGE(ID_SPRITE_Z0, ID_SPRITE_Z0, OnSpriteZ)
    ON_COMMAND_RANGE(ID_SPRITE_Z20, ID_SPRITE_Z20, OnSpriteZ)
    ON_COMMAND_RANGE(ID_SPRITE_Z40, ID_SPRITE_Z90, OnSpriteZ)
    ON_COMMAND(ID_SPRITE_PROPERTIES, OnSpriteProperties)
    ON_COMMAND(ID_SPRITE_SAVE, OnSpriteSave)
    ON_COMMAND(ID_SPRITE_DELETE, OnSpriteDelete)
    ON_WM_LBUTTONDBLCLK()
    ON_CBN_SELCHANGE(IDC_BOOKCASE_SELECTOR, OnBookcaseSelected)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CAnimView::CAnimView() = default;
CAnimView::~CAnimView() = default;

const int* CAnimView::GetLayoutMetrics()
{
    // Both tables must keep the same 18 positions, since callers get a bare pointer and index it
    // without knowing which layout is in use.
    static const int large[18] = {25, 75, 5, 52, 537, 109, 213, 312, 409, 505, 599, 4, 738, 234, 600, 50, 608, 60};
    static const int small[18] = {18, 58, 5, 40, 380, 74, 146, 216, 285, 354, 425, 4, 520, 148, 600, 50, 608, 60};
    return IsSmallScene() ? small : large;
}

void CAnimView::StartAnimation()
{
    // Does nothing while a timer is running, so the first update and every focus gain can call it.
    // Without a timer table the id stays 0 and the next call tries again.
    CTimerTable* table = GetFrameTimerTable();
    if (!m_nAnimationTimer && table)
        m_nAnimationTimer = int(table->AddTimer(this, kSceneAnimationTimer, 2, FALSE));
}

void CAnimView::StopAnimation()
{
    if (!m_nAnimationTimer)
        return;
    if (CTimerTable* table = GetFrameTimerTable())
        table->RemoveTimer(this, UINT(m_nAnimationTimer));
    m_nAnimationTimer = 0;
}

void CAnimView::OnInitialUpdate()
{
    COSBView::OnInitialUpdate();
    StartAnimation();
    CTimerTable* table = GetFrameTimerTable();
    if (m_nClockTimer && table)
        table->RemoveTimer(this, UINT(m_nClockTimer));
    m_nClockTimer = 0;
    m_bPressed = 0;
    m_pSelected = nullptr;
    CAnimDoc* doc = GetAnimDoc();
    if (doc && doc->GetBackground()) {
        // The application gets the wrapper and nothing here deletes it; the current palette is a
        // member inside it.
        auto* palette = new CScenePalette;
        palette->m_palette.CreateFromDIB(doc->GetBackground());
        SetCurrentPalette(&palette->m_palette);
        g_pApp->SetPalette(palette);
        // The layout is chosen once per run, by the first scene shown.
        DecideSmallScene(doc->GetBackground()->GetWidth());
    }
    m_pSelector = nullptr;
    // Has to follow DecideSmallScene, because GetLayoutMetrics picks its table by that decision.
    BuildGeneratedSprites();
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
}

void CAnimView::RefreshScene()
{
    CTimerTable* table = GetFrameTimerTable();
    if (m_nClockTimer && table)
        table->RemoveTimer(this, UINT(m_nClockTimer));
    m_nClockTimer = 0;
    // Cleared before any sprite is removed, so none of these is left pointing at a deleted one.
    m_pSelected = m_pContext = m_pHover = nullptr;
    // The list sprite goes; the books and newsroom sprites are replaced by
    // their builders.
    RemoveSpritesOf([](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CListSprite)) != 0; });
    m_pSelector = nullptr;
    BuildGeneratedSprites();
    Invalidate(TRUE);
}

void CAnimView::BuildGeneratedSprites()
{
    CAnimDoc* doc = GetAnimDoc();
    CTimerTable* table = GetFrameTimerTable();
    if (doc && doc->m_nSceneType == SCENE_LIBRARY) {
        CreateBookcaseSelector();
        int index = GetStoredBookcase();
        ShowBookcase(index);
        if (m_pSelector && m_pSelector->m_pCombo)
            m_pSelector->m_pCombo->SetCurSel(index);
        return;
    }
    m_pSelector = nullptr;
    if (doc && g_pApp->GetCurrentScene() == int(kNewsroomScene)) {
        BuildNewsroom();
        // The new id overwrites the old one, so callers must have removed the former clock timer
        // first, as OnInitialUpdate and RefreshScene do.
        if (table)
            m_nClockTimer = int(table->AddTimer(this, kSceneClockTimer, 1200, FALSE));
    }
}

void CAnimView::ForgetSprite(CObject* sprite)
{
    // Only addresses are compared and the sprite is not read. A press belongs to the selected
    // sprite, so the mouse capture is given up only in this case.
    if (sprite == m_pSelected) {
        m_pSelected = nullptr;
        if (m_bPressed)
            ::ReleaseCapture();
        m_bPressed = 0;
    }
    if (sprite == m_pContext)
        m_pContext = nullptr;
    if (sprite == m_pHover)
        m_pHover = nullptr;
    if (sprite == m_pSelector)
        m_pSelector = nullptr;
}

void CAnimView::ForgetSprites()
{
    m_pSelected = m_pContext = m_pHover = nullptr;
    m_pSelector = nullptr;
    if (m_bPressed)
        ::ReleaseCapture();
    m_bPressed = 0;
}

void CAnimView::OnDraw(CDC* pDC) { COSBView::OnDraw(pDC); }

void CAnimView::RenderRect(const RECT* rect)
{
    CAnimDoc* doc = GetAnimDoc();
    CDIB* background = doc ? doc->GetBackground() : nullptr;
    if (!background || !m_pSceneImage)
        return;
    RECT r;
    background->GetRect(&r);
    RECT scene{0, 0, m_pSceneImage->GetWidth(), m_pSceneImage->GetHeight()};
    if (!Intersect(r, r, scene) || (rect && !Intersect(r, r, *rect)))
        return;
    // The background wipes the old pixels of the area first. Sprites then go from the tail of the
    // list to its head, so the one at the head ends up on top.
    background->CopyRectTo(m_pSceneImage.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top, -1);
    for (POSITION pos = doc->m_sprites.GetTailPosition(); pos;)
        static_cast<CSprite*>(doc->m_sprites.GetPrev(pos))->Render(m_pSceneImage.get(), &r);
}

CPoint CAnimView::ClientToScene(CPoint point) const
{
    CAnimDoc* doc = GetAnimDoc();
    CDIB* background = doc ? doc->GetBackground() : nullptr;
    if (!background)
        return point;
    // The inverse of SceneToClientRect: unstretched it adds the scroll position, stretched it
    // scales back. With a 640 wide background in a 320 wide client area, x 100 becomes 200.
    if (!IsStretching())
        return CPoint(point.x + m_pos.x, point.y + m_pos.y);
    CRect client;
    GetClientRect(&client);
    // A client area with no size (minimised) maps nothing.
    if (client.Width() <= 0 || client.Height() <= 0)
        return point;
    return CPoint(int(double(point.x) * background->GetWidth() / client.Width()),
                  int(double(point.y) * background->GetHeight() / client.Height()));
}

void CAnimView::ShowNewSprite(CSprite* sprite)
{
    if (m_pPalette && sprite)
        sprite->MapToPalette(m_pPalette.get(), nullptr);
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
}

void CAnimView::OnAnimationTimer(UINT_PTR id)
{
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    if (id == kSceneAnimationTimer) {
        // A tick arriving while a flush still paints is dropped.
        if (m_bInTick)
            return;
        m_bInTick = true;
        for (POSITION pos = doc->m_animated.GetHeadPosition(); pos;) {
            auto* sprite = static_cast<CPhasedSprite*>(doc->m_animated.GetNext(pos));
            // Only a sprite whose phase has changed is marked for repainting.
            if (sprite->NextPhase()) {
                RECT r;
                sprite->GetRect(&r);
                AddDirtyRect(r);
            }
        }
        Flush();
        m_bInTick = false;
    } else if (id == kSceneClockTimer) {
        if (g_pApp->GetCurrentScene() != int(kNewsroomScene))
            return;
        UpdateClocks();
    }
}

void CAnimView::OnTimer(UINT_PTR nIDEvent) { OnAnimationTimer(nIDEvent); }

void CAnimView::OnDestroy()
{
    // The frame's timer table holds this view as a timer target, so both timers are removed while
    // the view still exists.
    StopAnimation();
    CTimerTable* table = GetFrameTimerTable();
    if (m_nClockTimer && table)
        table->RemoveTimer(this, UINT(m_nClockTimer));
    m_nClockTimer = 0;
    m_pSelected = nullptr;
    delete m_pTipWnd;
    m_pTipWnd = nullptr;
    COSBView::OnDestroy();
}

void CAnimView::OnSize(UINT nType, int cx, int cy)
{
    COSBView::OnSize(nType, cx, cy);
    CAnimDoc* doc = GetAnimDoc();
    if (!doc)
        return;
    m_dScaleX = m_dScaleY = 1.0;
    CDIB* background = doc->GetBackground();
    if (background && IsStretching() && background->GetWidth() > 0 && background->GetHeight() > 0) {
        // A 640 wide background in a client area 960 wide gives 1.5. Unstretched, the factors stay
        // 1.0, and the sprites below receive them either way.
        m_dScaleX = double(cx) / background->GetWidth();
        m_dScaleY = double(cy) / background->GetHeight();
    }
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(doc->m_sprites.GetNext(pos));
        if (s->IsKindOf(RUNTIME_CLASS(COrvixSprite))) {
            static_cast<COrvixSprite*>(s)->m_dScaleX = m_dScaleX;
            static_cast<COrvixSprite*>(s)->m_dScaleY = m_dScaleY;
        }
    }
    // Find compares pointers without following them, so a selector no longer in the document's
    // list is left alone.
    if (m_pSelector && doc->m_sprites.Find(m_pSelector))
        m_pSelector->PlaceControl(FALSE);
    Invalidate(TRUE);
}

void CAnimView::OnSetFocus(CWnd* pOldWnd)
{
    StartAnimation();
    COSBView::OnSetFocus(pOldWnd);
    // The main window's help shows the scene's topic.
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(g_pApp->GetCurrentScene() + int(ID_SCENE_FIRST) - 0x20000);
}

void CAnimView::OnKillFocus(CWnd* pNewWnd)
{
    COSBView::OnKillFocus(pNewWnd);
    // Unless the user lets scenes animate in the background, the timer stops here and OnSetFocus
    // starts it again.
    if (m_nAnimationTimer && !g_pApp->GetUserPreferences()->m_general.m_bAnimateInBackground)
        StopAnimation();
    if (m_pPalette)
        Invalidate(TRUE);
}

BOOL CAnimView::OnEraseBkgnd(CDC* pDC)
{
    // The scene covers the client area when there is one.
    if (m_pSceneImage && IsStretching())
        return TRUE;
    // Unstretched, the client area can be larger than the scene, and the part beside it needs
    // erasing.
    return COSBView::OnEraseBkgnd(pDC);
}

BOOL CAnimView::HasInputFocus() const
{
    CWnd* focus = CWnd::GetFocus();
    if (focus && focus == this)
        return TRUE;
    // The bookcase list counts as the view.
    return focus && m_pSelector && m_pSelector->m_pCombo && focus == static_cast<CWnd*>(m_pSelector->m_pCombo);
}

void CAnimView::OnLButtonDown(UINT, CPoint point)
{
    if (!HasInputFocus())
        return;
    SetTipText(CString());
    CAnimDoc* doc = GetAnimDoc();
    // A press already under way keeps its sprite and its drag offsets.
    if (!doc || m_bPressed)
        return;
    CPoint p = ClientToScene(point);
    CSprite* hit = doc->m_sprites.HitTest(p.x, p.y);
    if (!hit || !hit->IsKindOf(RUNTIME_CLASS(COrvixSprite))) {
        if (g_pApp->IsEditMode())
            ShowEditStatus(p, m_pSelected);
        return;
    }
    m_bPressed = 1;
    m_pSelected = static_cast<COrvixSprite*>(hit);
    SetCapture();
    // Remembers where inside the sprite it was grabbed, so a drag doesn't make it jump. Pressed at
    // (120,80) on a sprite at (100,50), the offsets are 20 and 30; moving to (130,95) then puts it
    // at (110,65).
    m_nDragX = p.x - hit->GetX();
    m_nDragY = p.y - hit->GetY();
    if (g_pApp->IsEditMode())
        ShowEditStatus(p, m_pSelected);
}

void CAnimView::ClickSprite(COrvixSprite* sprite)
{
    switch (sprite->m_nAction) {
    case SPRITE_ACTION_COMMAND: {
        HWND target = sprite->m_hTarget;
        if (!target) {
            // Scenes opened before the main frame existed still reach it.
            CFrameWnd* frame = GetParentFrame();
            target = frame ? frame->GetSafeHwnd() : nullptr;
        }
        // Posted rather than sent, so the command runs from the message loop after OnLButtonUp has
        // released the capture and ended the press.
        if (target)
            ::PostMessage(target, WM_COMMAND, WPARAM(sprite->m_nCommand), 0);
        break;
    }
    case SPRITE_ACTION_URL: {
        // Text after ";" is the item's tip.
        CString address = sprite->GetURL();
        int semi = address.Find(';');
        // "page;Tip" opens "page"; an address without a semicolon is used whole.
        if (semi >= 0)
            address = address.Left(semi);
        g_pApp->OpenURL(address);
        break;
    }
    case SPRITE_ACTION_BOOK:
        if (sprite->IsKindOf(RUNTIME_CLASS(CLibrarySprite)))
            g_pApp->OpenURL(sprite->GetURL());
        break;
    default: break;
    }
}

void CAnimView::OnLButtonUp(UINT, CPoint point)
{
    if (!HasInputFocus())
        return;
    SetTipText(CString());
    if (!m_bPressed)
        return;
    CAnimDoc* doc = GetAnimDoc();
    if (doc && !g_pApp->IsEditMode()) {
        CPoint p = ClientToScene(point);
        CSprite* hit = doc->m_sprites.HitTest(p.x, p.y);
        // The selection can have been cleared since the press, for instance by RefreshScene.
        // Testing hit first keeps a release over empty scene from matching that null.
        if (hit && hit == m_pSelected)
            ClickSprite(m_pSelected);
    }
    ::ReleaseCapture();
    m_bPressed = 0;
}

void CAnimView::OnMouseMove(UINT, CPoint point)
{
    if (!HasInputFocus())
        return;
    const CPoint p = ClientToScene(point);
    // Tracks hovering in both modes; the rest of the method is for the editor only.
    HoverAt(p);
    if (!g_pApp->IsEditMode())
        return;
    CAnimDoc* doc = GetAnimDoc();
    if (m_bPressed && m_pSelected && doc) {
        m_pSelected->SetPosition(p.x - m_nDragX, p.y - m_nDragY);
        Flush();
        doc->SetModifiedFlag(TRUE);
    }
    ShowEditStatus(p, m_pSelected);
}
