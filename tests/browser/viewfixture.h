// What the browser view tests share: a page document shown in a real view
// that fills a frame of the test's own, and feeding a page into a document.
#pragma once
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "html/htmlparser.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "support/feed.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

// Parses the page into the document in blocks of an odd size.
inline void Feed(CHtmlDocument& doc, const std::string& page)
{
    CHtmlParser parser(&doc);
    testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(page.data()), page.size(), 997);
}

// The view fills the frame; the fixture owns the document and the frame.
struct ShownView {
    CFrameWnd* frame = nullptr;
    HWND hFrame = nullptr;
    CHtmlView* view = nullptr;
    CHtmlDocument doc;

    ShownView(int cx, int cy)
    {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Browser", WS_OVERLAPPEDWINDOW, CRect(0, 0, cx, cy)));
        hFrame = frame->GetSafeHwnd();
        view = new CHtmlView;
        EXPECT_TRUE(
            view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), frame, AFX_IDW_PANE_FIRST));
        GetWidget(view)->resize(cx, cy);
        doc.m_bAutoDelete = FALSE;
        doc.AddView(view);
        doc.SetPageView(view);
    }
    ~ShownView()
    {
        doc.SetPageView(nullptr);
        if (CWnd* p = CWnd::FromHandlePermanent(hFrame))
            p->DestroyWindow();
    }
    ShownView(const ShownView&) = delete;
    ShownView& operator=(const ShownView&) = delete;
};

// A first base for fixtures that need the program's resources before their
// windows are made.
struct WithResources {
    WithResources() { RegisterVelnaroResources(); }
};
