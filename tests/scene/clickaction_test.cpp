/*
 * Checks what a click on an image link or an image button sets off, and that a sound file which is
 * missing is reported as not played. The actions reach the outside only through two interfaces, so
 * the recorders below stand in for the page navigator and the form and keep each call for
 * comparison.
 */
#include "scene/clickaction.h"
#include "scene/downloadedsound.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Registers itself for its own lifetime, so it must exist before a click and is unregistered when
// the test ends.
struct Navigations : IPageNavigator {
    Navigations() { RegisterPageNavigator(this); }
    ~Navigations() override { RegisterPageNavigator(nullptr); }
    int RetrieveAndShowDocument(LPCTSTR a, int mode, int flag) override
    {
        calls.push_back({a ? a : "", mode, flag});
        // An unusual result, so that Click returning 7 proves the navigator's answer is passed
        // through.
        return 7;
    }
    struct Call {
        std::string address;
        int mode, flag;
    };
    std::vector<Call> calls;
};

struct Form : IClickForm {
    void SubmitAt(int x, int y) override { points.push_back({x, y}); }
    std::vector<std::pair<int, int>> points;
};
}  // namespace

TEST(ClickActionTest, ImageLinkWithAndWithoutServerSideMap)
{
    Navigations nav;
    const RECT r{10, 20, 110, 70};
    std::string address = "http://example.com/map";
    CIsmapClickAction plain(r, address.c_str(), 5);
    address[0] = 'X';  // the action keeps its own copy
    CIsmapClickAction ismap(r, "http://example.com/map", 5);
    ismap.m_dwFlags |= CClickAction::ServerSideMap;
    EXPECT_EQ(plain.Click(POINT{12, 34}), 7);
    EXPECT_EQ(ismap.Click(POINT{12, 34}), 7);
    ASSERT_EQ(nav.calls.size(), 2u);
    EXPECT_EQ(nav.calls[0].address, "http://example.com/map");
    // The point is appended as it was given, not relative to the rectangle: with its corner at
    // (10, 20) a relative point would read 2,14.
    EXPECT_EQ(nav.calls[1].address, "http://example.com/map?12,34");
    EXPECT_EQ(nav.calls[1].mode, 3);
    EXPECT_EQ(nav.calls[1].flag, 1);
    EXPECT_STREQ(plain.GetStatusText(), "http://example.com/map");
    EXPECT_EQ(plain.m_nOwner, 5);
    EXPECT_EQ(plain.m_rect.right, 110);
    CIsmapClickAction none(r, nullptr, 0);
    EXPECT_EQ(none.GetStatusText(), nullptr);
}

TEST(ClickActionTest, ImageButtonSubmitsItsFormAtThePoint)
{
    Navigations nav;
    Form form;
    CImageSubmitClickAction button(RECT{0, 0, 40, 20}, &form, 1);
    EXPECT_STREQ(button.GetStatusText(), "Submit Form");
    EXPECT_EQ(button.Click(POINT{3, 9}), 0);
    ASSERT_EQ(form.points.size(), 1u);
    EXPECT_EQ(form.points[0], std::make_pair(3, 9));
    // The button goes through its form alone; the navigator is registered here only to show that
    // it is not called.
    EXPECT_TRUE(nav.calls.empty());
    CClickAction base(RECT{}, 0);
    EXPECT_EQ(base.Click(POINT{1, 1}), 0);
    EXPECT_EQ(base.GetStatusText(), nullptr);
}

TEST(DownloadedSoundTest, MissingFilePlaysNothing)
{
    EXPECT_FALSE(PlayDownloadedSound("/nonexistent/velnaro-sound.wav"));
}
