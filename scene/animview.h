// The scene view: the open scene composed in an 8-bit off-screen image,
// copied to the window a changed rectangle at a time, animated on the main
// frame's software timers, and turning clicks on scene items into commands
// and addresses.
#pragma once
#include "platform/ui/view.h"
#include "scene/scenedoc.h"
#include <memory>
#include <vector>

class CDIB;
class CDIBPalette;
class CAnimDoc;
class COrvixSprite;
class CListSprite;
class CSceneTipWnd;

class COSBView : public CScrollView, public ISceneDocView {
    DECLARE_DYNAMIC(COSBView)
public:
    COSBView();
    ~COSBView() override;

    BOOL SetBackground(CDIB* background) override;
    BOOL CreateOffscreen(CDIB* background);
    // Copies a scene rectangle (all of it when null) to the screen; without
    // a device context the window is asked to repaint it.
    void Draw(CDC* pDC, const RECT* rect);
    void AddDirtyRect(const RECT& rect) override;
    void Flush();
    virtual void RenderRect(const RECT* rect) { (void)rect; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    CDIB* GetSceneImage() const { return m_pSceneImage.get(); }
    const std::vector<RECT>& GetDirtyRects() const { return m_dirty; }
    CAnimDoc* GetAnimDoc() const;
    BOOL IsStretching() const;

protected:
    void ApplySceneSize(SIZE size);
    // Scene rectangle to client rectangle, as Draw places it.
    RECT SceneToClientRect(const RECT& r) const;

    std::unique_ptr<CDIB> m_pSceneImage;
    std::unique_ptr<CDIBPalette> m_pPalette;
    BOOL m_bPaletteDevice = FALSE;
    std::vector<RECT> m_dirty;  // the most recent first
    DECLARE_MESSAGE_MAP()
};

class CAnimView : public COSBView {
    DECLARE_DYNCREATE(CAnimView)
public:
    CAnimView();
    ~CAnimView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void RenderRect(const RECT* rect) override;

    CPoint ClientToScene(CPoint point) const;
    void ShowNewSprite(CSprite* sprite);
    void RefreshScene();
    void OnAnimationTimer(UINT_PTR id);

    // Library scene: the books of visible bookcase `index` on the shelves,
    // and the drop-down list of bookcases.
    void ShowBookcase(int index);
    void CreateBookcaseSelector();
    void OnBookcaseSelected();
    // Newsroom: clocks with their name panels, monitor panels and pictures.
    void BuildNewsroom();
    void UpdateClocks();
    // Shows (or, with an empty text, hides) the item tip.
    void SetTipText(const CString& text);
    // The item menu a right click opens on the sprite: 29169 book, 29170
    // news monitor, 29171 clock, 0 none.
    static UINT GetItemPopupMenu(const COrvixSprite* sprite);

    // The scene editor, in edit mode: the status line, the sprite menu and
    // its commands on the context sprite (the last one right-clicked).
    void ShowEditStatus(CPoint scenePoint, const COrvixSprite* sprite);
    void TrackSpriteMenu(CPoint point);
    void SetContextSpriteZ(int z);
    // Writes the sprite's picture to a chosen file and its record beside it
    // under the same name with ".ovs".
    void SaveSpriteAlone();
    void DeleteSprite();
    void EditSpriteProperties();
    // Lets go of a sprite that is deleted, or of every sprite: the selected,
    // context and hovered sprites and the bookcase selector that were it
    // are cleared, and a press on it ends.
    void ForgetSprite(CObject* sprite) override;
    void ForgetSprites() override;
    afx_msg void OnSpriteZ(UINT nID);
    afx_msg void OnSpriteProperties();
    afx_msg void OnSpriteSave();
    afx_msg void OnSpriteDelete();
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

    afx_msg void OnItemProperties();
    afx_msg void OnBookOpen();
    afx_msg void OnBookRemove();
    afx_msg void OnMonitorOpen();

    // The generated sprites' layout (shelves, bookcase selector), large or
    // small by the small-scene switch.
    static const int* GetLayoutMetrics();

    int m_nAnimationTimer = 0;
    int m_nClockTimer = 0;
    int m_bPressed = 0;
    COrvixSprite* m_pSelected = nullptr;
    int m_nDragX = 0, m_nDragY = 0;
    COrvixSprite* m_pContext = nullptr;
    COrvixSprite* m_pHover = nullptr;
    CListSprite* m_pSelector = nullptr;
    double m_dScaleX = 1.0, m_dScaleY = 1.0;
    CSceneTipWnd* m_pTipWnd = nullptr;

protected:
    BOOL HasInputFocus() const;
    void StartAnimation();
    void StopAnimation();
    void ClickSprite(COrvixSprite* sprite);
    // The library's and newsroom's sprites, made anew (first update, rebuild).
    void BuildGeneratedSprites();
    void RemoveSpritesOf(bool (*isKind)(CObject*));
    int GetSelectedBookcase() const;
    static int GetStoredBookcase();
    void HoverAt(CPoint scenePoint);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

private:
    bool m_bInTick = false;
    DECLARE_MESSAGE_MAP()
};

// How a right click on a scene item shows the item's menu (a menu resource)
// at a screen point. The default tracks the menu as a pop-up of the view;
// tests register their own to watch the menus instead of a person.
class IItemMenuTracker {
public:
    virtual ~IItemMenuTracker() = default;
    virtual void TrackItemMenu(CWnd* pView, UINT nMenu, CPoint screen);
};
IItemMenuTracker& ItemMenuTracker();
// Null puts the default back.
void RegisterItemMenuTracker(IItemMenuTracker* pTracker);
