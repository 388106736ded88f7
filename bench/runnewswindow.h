// The news window of a benchmark's run, made as the application makes it on
// a document the run deletes, with the run's user logged in to the content
// filter. Shared by the news benchmarks.
#pragma once
#include "core/contentfilter.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newsview.h"
#include "resources/templates.h"
#include "tests/support/openfilteruser.h"
#include "tests/support/toolframe.h"

inline CNewsFrame* OpenNewsWindow(CNewsDoc* pDoc, COpenFilterUser& user)
{
    auto* pFrame = new CNewsFrame;
    LoadToolFrame(pFrame, pDoc, RUNTIME_CLASS(CNewsView), IDR_NEWS);
    // Making the frame reads the saved placements, which makes the user
    // session on first use; the session connects the content filter to its
    // login, where nobody is logged in. The run's user goes in after that,
    // as in the news window's tests.
    ContentFilter().DeleteLists();
    user.Register();
    return pFrame;
}
