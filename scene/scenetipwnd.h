// The tip that names the scene item under the mouse: a small yellow popup
// shown near the cursor 400 ms after its text is set.
#pragma once
#include "platform/ui/wnd.h"
#include <memory>

class CFont;

class CSceneTipWnd : public CWnd {
public:
    CSceneTipWnd();
    ~CSceneTipWnd() override;

    // A popup with a thin border, child of the view.
    BOOL Create(CWnd* parent);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Places the shown tip near the cursor at (cx, cy) on a screen of the size.
    static RECT PlaceNear(int cx, int cy, int textWidth, int textHeight, int screenWidth, int screenHeight);

    int m_nShowTimer = 0;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    CWnd* m_pOwnerWnd = nullptr;
    COLORREF m_crBackground;

private:
    void OnSetText(const char* text);
    void ShowAtCursor();
    void Paint();
    void RemoveShowTimer();
    std::unique_ptr<CFont> m_pTipFont;
};

// The tip of a scene item's command: the short text after the newline of its
// string, or the installation's "PhoneTip" for Connect; empty outside
// 29100..29158.
CString GetItemTip(UINT command);
