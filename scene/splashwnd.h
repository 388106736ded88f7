// CSplashWnd: the start-up picture, a borderless window of the picture's
// size in the middle of the screen; it hides when it loses the focus.
#pragma once
#include "platform/base/wintypes.h"
#include "platform/ui/wnd.h"
#include <memory>

class CDIB;

class CSplashWnd : public CWnd {
public:
    CSplashWnd();
    ~CSplashWnd() override;

    // Loads the picture from "DIB" resource 148, sizes and centres the
    // window and shows it. FALSE when there is no picture.
    BOOL Create();
    CDIB* GetImage() const { return m_pImage.get(); }

    void OnPaletteIsChanging();

protected:
    afx_msg void OnPaint();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CDIB> m_pImage;
};
