// A picture control: one bitmap resource shown at its own size from the
// control's top-left corner.
#pragma once
#include "platform/ui/dialog.h"
#include "platform/base/geometry.h"

#include <memory>

class CBitmap;

class CBitmapStatic : public CStatic {
public:
    explicit CBitmapStatic(UINT nIDBitmap);
    ~CBitmapStatic() override;

    // Replaces the picture; with bResize the control takes the picture's size
    // around its centre.
    void SetBitmap(UINT nIDBitmap, BOOL bRepaint = TRUE, BOOL bResize = FALSE);
    void SizeToBitmap(BOOL bRepaint = TRUE);
    // (0, 0) when the resource could not be loaded.
    CSize GetBitmapSize() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Hands the picture to the control's window.
    void ShowPicture();

    std::unique_ptr<CBitmap> m_pBitmap;
    DECLARE_MESSAGE_MAP()
};
