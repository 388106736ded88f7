// The browser view: the scrolling window that lays out and paints a browser
// document, keeps the page's click regions and named anchors, and scrolls by
// keyboard and scroll bar. Mail and news show messages in it too.
#pragma once
#include <memory>
#include <vector>

#include "browser/htmldocument.h"
#include "platform/ui/cmdtarget.h"
#include "html/elements.h"
#include "html/layoutpass.h"
#include "platform/ui/view.h"
#include "scene/clickaction.h"
#include "scene/tiledbackground.h"

class Element_TEXT;

// The word of a run under a document point: its start and length become the
// line box's selection marks. FALSE (marks cleared) when a blank or nothing
// is there.
BOOL PickWordAt(Element_TEXT* pRun, CDC* pDC, CPoint ptDoc, CString& strWord);

// A frame that shows the progress of its view's page (the browser window).
class IPageProgress {
public:
    virtual ~IPageProgress() = default;
    virtual void SetProgress(int64_t nExpected, int64_t nReceived) = 0;
};

class CHtmlView : public CScrollView,
                  public CTiledBackground,
                  public IHtmlPageView,
                  public ISelectionView,
                  public ILayoutSite {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // IHtmlPageView
    void ResetLayout(BOOL bErase) override;
    void LayoutRange(int nFirst, int nEnd, BOOL bDraw, Element* pElement) override;
    int LayoutSome(int nFirst, int nEnd, CLayoutBudget& budget) override;
    void RequestLayoutTurn() override;
    BOOL CanLayOutInTurns() const override;
    void KeepScrollExtent(BOOL bKeep) override;
    BOOL IsViewLaidOut() override;
    void AfterLayout(Element* pElement) override;
    CPoint GetScrollPosition() const override { return CScrollView::GetScrollPosition(); }
    void SetScrollPosition(int x, int y) override;
    void RedrawElement(Element* pElement) override;
    void InvalidateView() override;
    void SetStatusText(LPCTSTR pszText) override;
    void HideControl(Element* pControl) override;
    CWnd* GetControlParent() override { return GetSafeHwnd() ? this : nullptr; }
    void SetProgress(int64_t nExpected, int64_t nReceived) override;

    // ISelectionView
    void EraseElementRect(CDC* pDC, const CRect& rc) override;

    // ILayoutSite
    void AddClickRegion(CClickAction* pAction) override;
    void AddAnchor(const CString& strName, LONG y) override;

    void LayoutPass(CDC* pDC, int nFirst, int nEnd, const CRect& rcClip, BOOL bDraw, Element* pElement,
                    CLayoutBudget* pBudget = nullptr);
    void UpdateScrollSizes();
    void SetScrollSizesEx(int nMapMode, SIZE sizeTotal, SIZE sizePage, SIZE sizeLine);
    void DrawElement(CDC* pDC, Element* pElement);
    void PaintBackground(CDC* pDC, const CRect& rc);
    // Scrolls to the anchor the current address's fragment names.
    BOOL JumpToFragment();
    // The first element whose top is at or below y; -1 for none.
    int FindTopElement(int y) const;
    void ClearSelection();

    // Mouse, selection and the clipboard (viewselect.cpp).
    // Collects the text inside the selection rectangle and shows it marked.
    void DrawSelection();
    // Selects everything laid out.
    void SelectAll();
    // The selection as rich text and plain text (m_strRtf, m_strPlain); the
    // first selected picture goes to the clipboard session open now.
    void BuildSelectionText();
    void CopySelectionAsRtf();
    // The box element whose boxes span a document point; null for none.
    Element* ElementAt(CPoint ptDoc) const;
    void ResetSelectionMarks();
    // The last click region under a client point; -1 for none.
    int FindRegionAt(CPoint ptClient) const;
    // What the last context menu was opened on: an address or a word, and
    // where (client x, document y).
    static const CString& GetContextText();

    CHtmlDocument* GetHtmlDocument() const;
    const std::vector<std::unique_ptr<CClickAction>>& GetClickRegions() const { return m_clickRegions; }
    const CPageLayout& GetLayout() const { return m_layout; }
    BOOL IsLargeDocument() const { return m_bLargeDocument; }
    CSize GetTotalSize() const { return m_total; }

    struct CAnchor {
        CString m_strName;
        LONG m_nY;
    };
    const std::vector<CAnchor>& GetAnchors() const { return m_anchors; }

    CString m_strSelected;
    CString m_strRtf;
    CString m_strPlain;
    CRect m_rcSelection;
    int m_nHovered = -1;
    CClickAction* m_pPressed = nullptr;
    // Set by the mail and news windows that show messages in the view.
    CWnd* m_pPartner = nullptr;
    BOOL m_bEmbedded = FALSE;

protected:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // On the screen elements draw at their document place less the scroll
    // position themselves; the DC is not shifted. On a printer the whole
    // page is laid out for the paper (viewprint.cpp).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;
    afx_msg void OnFilePrintPreview();
    // Form buttons report their clicks here.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnLayoutTurn(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnEditUndo();
    afx_msg void OnCopySelection();
    afx_msg void OnSelectAll();
    afx_msg void OnCopyImage();
    afx_msg void OnSaveImageAs();
    afx_msg void OnRateContext();
    afx_msg void OnRatePage();
    afx_msg void OnIgnoredCommand();
    afx_msg void OnUpdateRating(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSaveImageAs(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Learns the whole stretches of drawable elements that no paint has
    // walked yet, as a paint would: a page laid out in turns learns them
    // turn by turn, not all in the paint that follows its end.
    void LearnDrawStretches();
    void ScrollBy(LONG dx, LONG dy);
    void StartAutoScroll(BOOL bDown);
    void StopAutoScroll();
    // The DC the selection measures and draws with: the drag's, else a
    // fresh one.
    void WithSelectionDC(void (*pfn)(CHtmlView&, CDC&));
    void ShowContextMenu(UINT nIDMenu);
    void PassToFocus(UINT nID);
    Element_IMG* ContextImage() const;
    CRect GetClientArea() const;

    CPageLayout m_layout;
    int m_nScrollX = 0, m_nScrollY = 0;
    std::vector<std::unique_ptr<CClickAction>> m_clickRegions;
    std::vector<CAnchor> m_anchors;
    CHtmlDocument* m_pDoc = nullptr;
    LONG m_nLayoutWidth = 0;
    int m_nTopElement = -1;
    BOOL m_bLargeDocument = FALSE;
    BOOL m_bTurnPosted = FALSE;
    // The scroll extent kept while the page is laid out again.
    LONG m_nKeptHeight = 0;
    // The anchors looked at for the address's fragment since the layout
    // began, and where the fragment's anchor is (-1 not found yet).
    size_t m_nAnchorsSeen = 0;
    LONG m_nFragmentY = -1;
    CDIB* m_pShownTile = nullptr;
    POINT m_ptTileOffset = {0, 0};

    // The drag: client rectangle, start (x, document y), current point.
    CRect m_rcDragClient;
    CPoint m_ptDragStart, m_ptDragCurrent;
    std::unique_ptr<CDC> m_pDragDC;
    BOOL m_bButtonDown = FALSE;
    BOOL m_bAutoScroll = FALSE;
    BOOL m_bFrameTimer = FALSE;             // the auto-scroll runs on the main frame's timer table
    Element_IMG* m_pCopiedImage = nullptr;  // placed by BuildSelectionText

    // Printing: the pages of the paper layout, the page being drawn.
    int m_nPageCount = 0;
    int m_nCurrentPage = 0;
};
