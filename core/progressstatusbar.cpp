#include "core/progressstatusbar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CProgressStatusBar, CStatusBar)

CProgressStatusBar::CProgressStatusBar() = default;

void CProgressStatusBar::SetRange(int nRange)
{
    // A bar still showing part of an ended transfer goes with it.
    const BOOL bShown = m_nPosition > 0;
    m_nPosition = 0;
    m_nRange = std::max(0, nRange);
    if (bShown)
        RedrawProgress(TRUE);
}

void CProgressStatusBar::SetPosition(int nPosition, BOOL bAnimate)
{
    if (m_nRange == 0)
        return;
    nPosition = std::clamp(nPosition, 0, m_nRange);
    if (bAnimate && nPosition > m_nPosition) {
        const int nStep = std::max(1, m_nRange / 100);
        while (m_nPosition < nPosition) {
            m_nPosition = std::min(m_nPosition + nStep, nPosition);
            RedrawProgress(FALSE);
        }
    } else {
        const BOOL bDown = nPosition < m_nPosition;
        m_nPosition = nPosition;
        RedrawProgress(bDown);
    }
    if (m_nPosition == m_nRange) {
        // A finished transfer clears the pane.
        SetRange(0);
    }
}

void CProgressStatusBar::StepPosition(int nDelta) { SetPosition(m_nPosition + nDelta, FALSE); }

void CProgressStatusBar::RedrawProgress(BOOL bErase)
{
    if (!m_hWnd)
        return;
    SetPaneProgress(CommandToIndex(m_nProgressPane), m_nPosition, m_nRange);
    // Painted with the window's next paint: a transfer that reports every
    // block does not paint the window for each.
    Invalidate(bErase);
}
