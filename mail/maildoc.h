// The mail window's document and the view its template names: the mail
// data lives in the folder store, and the frame shows its own panes.
#pragma once
#include "platform/ui/doc.h"
#include "platform/ui/view.h"

class CMailDoc : public CDocument {
    DECLARE_DYNCREATE(CMailDoc)
public:
    CMailDoc() = default;
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }
};

class CMailView : public CView {
    DECLARE_DYNCREATE(CMailView)
public:
    CMailView() = default;
    void OnDraw(CDC*) override {}
};
