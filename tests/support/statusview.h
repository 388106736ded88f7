// A page view that keeps what the document tells it of the retrieval: the
// status texts in turn and the last progress, and lays nothing out.
#pragma once
#include "browser/htmldocument.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CStatusView : public IHtmlPageView {
public:
    void ResetLayout(BOOL) override {}
    void LayoutRange(int, int, BOOL, Element*) override {}
    void AfterLayout(Element*) override {}
    CPoint GetScrollPosition() const override { return {}; }
    void SetScrollPosition(int, int) override {}
    void RedrawElement(Element*) override {}
    void InvalidateView() override {}
    void SetStatusText(LPCTSTR text) override { statuses.push_back(text); }
    void SetProgress(int64_t nExpected, int64_t nReceived) override { progress = {nExpected, nReceived}; }

    std::vector<std::string> statuses;
    std::pair<int64_t, int64_t> progress;
};
