// The status bar of the tool frames, with a pane that shows how far a
// transfer has come. A range of 0 means no transfer is running.
#pragma once
#include "platform/ui/ctrlbar.h"

class CProgressStatusBar : public CStatusBar {
    DECLARE_DYNAMIC(CProgressStatusBar)
public:
    CProgressStatusBar();

    // Nothing is redrawn.
    void SetProgressPane(UINT nPaneID) { m_nProgressPane = nPaneID; }
    UINT GetProgressPane() const { return m_nProgressPane; }
    // Starts over at 0, clearing a bar that showed part of its range; a
    // negative range counts as 0.
    void SetRange(int nRange);
    // Clamped to the range; nothing happens while the range is 0. Reaching
    // the range ends the transfer and clears the pane.
    void SetPosition(int nPosition, BOOL bAnimate = FALSE);
    void StepPosition(int nDelta);
    int GetRange() const { return m_nRange; }
    int GetPosition() const { return m_nPosition; }

protected:
    // Shows the position in the pane and repaints the bar at once.
    virtual void RedrawProgress(BOOL bErase);

    UINT m_nProgressPane = 0;
    int m_nRange = 0;
    int m_nPosition = 0;
};
