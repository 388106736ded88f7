// A click on a link of a page shown in a browser view of the started
// program, as the user clicks it.
#pragma once
#include "browser/htmlview.h"
#include "e2e/realprogram.h"
#include "scene/clickaction.h"

#include <string>

// The middle of the region of the link to the address.
inline void ClickLink(CHtmlView* pView, const char* pszAddress)
{
    const CClickAction* pFound = nullptr;
    for (const auto& pRegion : pView->GetClickRegions())
        if (const char* t = pRegion->GetStatusText(); t && std::string(t) == pszAddress)
            pFound = pRegion.get();
    ASSERT_NE(pFound, nullptr) << pszAddress;
    const CRect rc(pFound->m_rect);
    const CPoint scroll = pView->GetScrollPosition();
    RealProgram::ClickWidget(GetWidget(pView),
                             QPoint((rc.left + rc.right) / 2 - scroll.x, (rc.top + rc.bottom) / 2 - scroll.y));
}

// The view of the browser window; null without one.
inline CHtmlView* BrowserWindowView()
{
    CFrameWnd* pFrame = theApp.GetToolFrame(CVelnaroApp::toolBrowser);
    return pFrame ? dynamic_cast<CHtmlView*>(pFrame->GetActiveView()) : nullptr;
}
