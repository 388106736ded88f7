// Control bars of frames: tool bars with bitmap buttons and tool tips, and
// status bars with panes.
#pragma once
#include "platform/ui/wnd.h"
#include <memory>
#include <vector>

constexpr DWORD CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020, CBRS_BORDER_LEFT = 0x0100, CBRS_BORDER_TOP = 0x0200,
                CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800, CBRS_ALIGN_LEFT = 0x1000,
                CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000,
                CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                CBRS_SIZE_DYNAMIC = 0x0040, CBRS_GRIPPER = 0x00400000;
constexpr UINT TBBS_BUTTON = 0x00, TBBS_SEPARATOR = 0x01, TBBS_CHECKBOX = 0x02, TBBS_CHECKED = 0x0100,
               TBBS_DISABLED = 0x0400;
constexpr UINT SBPS_NORMAL = 0x0000, SBPS_STRETCH = 0x0800;

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    CFrameWnd* GetDockingFrame() const;
    // Updates the bar's items through the frame's command routing.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = 0xE800);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = 0xE800);
    using CWnd::CreateEx;
    // The bitmap strip of resource nID: one 16 x 15 image per button.
    BOOL LoadBitmap(UINT nIDResource);
    // Buttons of sizeButton around images of sizeImage. Images taller than the
    // strip's (the labelled bitmaps of the toolbar-text setting) show the
    // picture with the command's short text under it.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return int(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    // For a separator iImage is its width in pixels.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    // Shows a control (made as a child of the bar's frame, which keeps its
    // notifications) in the place of the separator at nIndex.
    BOOL AttachControl(int nIndex, CWnd* pControl);
    // Makes the bar cy pixels high: the buttons keep their row at the top,
    // and the room below is for child windows the bar's owner places there.
    void SetHeight(int cy);
    void SetBarStyle(DWORD dwStyle) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
    void Rebuild();
    struct Button {
        UINT id;
        UINT style;
        int image;  // a separator's width (0: the standard one)
        CWnd* control = nullptr;
    };
    std::vector<Button> m_buttons;
    int m_nHeight = 0;  // 0: the button row's own
    void ApplyHeight();
    // The buttons' pictures, cut from the bitmap strip.
    struct Images;
    std::unique_ptr<Images> m_pImages;
    friend class CToolCmdUI;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = 0xE801);
    using CWnd::Create;
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    int GetCount() const { return int(m_panes.size()); }
    UINT GetItemID(int nIndex) const { return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].id : 0; }
    // The index of the pane with that id; -1 when there is none.
    int CommandToIndex(UINT nIDFind) const;
    // Fills the left nPos/nRange of the pane behind its text; a range of 0
    // or below clears it.
    void SetPaneProgress(int nIndex, int nPos, int nRange);
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
    struct Pane {
        UINT id;
        CString text;
        HWIDGET label;
        // The pane's pixel columns the bar fills as shown (0 none): a
        // transfer reports every block, and the bar changes with a column.
        int nFilled;
    };
    std::vector<Pane> m_panes;
};
