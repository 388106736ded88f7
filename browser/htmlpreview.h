// The browser's print preview window.
#pragma once
#include "platform/ui/print.h"

class CHtmlPreview : public CPreviewView {
    DECLARE_DYNCREATE(CHtmlPreview)
protected:
    // Closes the preview and prints the page that was previewed.
    afx_msg void OnPrintFromPreview();
    DECLARE_MESSAGE_MAP()
};
