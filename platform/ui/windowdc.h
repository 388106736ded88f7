// Device contexts of a window: the painting of a paint event and drawing
// into a window's client area from outside one.
#pragma once
#include "platform/draw/dc.h"

class CWnd;

// The painting of one WM_PAINT; the paint area is the whole client.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    struct {
        CRect rcPaint;
        BOOL fErase = FALSE;
    } m_ps;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    CBitmap m_scratch;
};
