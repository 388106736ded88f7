// The tree-control kit's window over a row list: which rows it shows, what
// the user's clicks select and tell the parent, and the column widths.
#include <gtest/gtest.h>

#include "platform/ui/treewnd.h"
#include "platform/ui/wndtable.h"

#include <vector>

namespace {

// Notes the notifications of its child tree.
class CTreeHost : public CWnd {
public:
    CTreeHost() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 400, 300, nullptr, 0); }
    ~CTreeHost() override { DestroyWindow(); }
    std::vector<UINT> codes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        codes.push_back(HIWORD(wParam));
        return TRUE;
    }
};

// 0 a, 1 a.1, 2 a.1.x, 3 a.2, 4 b, 5 b.1
void Fill(CTreeRowList& rows)
{
    for (auto [text, level] :
         std::vector<std::pair<const char*, int>>{{"a", 0}, {"a.1", 1}, {"a.1.x", 2}, {"a.2", 1}, {"b", 0}, {"b.1", 1}})
        rows.AddRow(text, level);
}

}  // namespace

TEST(TreeWnd, ShowsTheRowsBelowExpandedRowsOnly)
{
    CTreeRowList rows;
    Fill(rows);
    CTreeHost host;
    CTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TWS_MULTIPLESEL, CRect(0, 0, 300, 200), &host, 100));
    tree.SetRows(&rows);
    struct Case {
        std::vector<int> expanded;
        std::vector<int> shown;
    };
    for (const Case& c : std::vector<Case>{{{}, {0, 4}},
                                           {{0}, {0, 1, 3, 4}},
                                           {{0, 1}, {0, 1, 2, 3, 4}},
                                           {{1, 4}, {0, 4, 5}},
                                           {{0, 1, 4}, {0, 1, 2, 3, 4, 5}}}) {
        rows.Expand(0, FALSE, TRUE);
        rows.Expand(4, FALSE, TRUE);
        for (int n : c.expanded)
            rows.Expand(n, TRUE);
        EXPECT_EQ(tree.GetShownRows(), c.shown);
    }
    // Making a row shown opens its ancestors.
    rows.Expand(0, FALSE, TRUE);
    tree.EnsureVisible(2);
    EXPECT_TRUE(rows.IsExpanded(0));
    EXPECT_TRUE(rows.IsExpanded(1));
}

TEST(TreeWnd, ClicksSelectAndTellTheParent)
{
    CTreeRowList rows;
    Fill(rows);
    rows.Expand(0, TRUE, TRUE);
    CTreeHost host;
    CTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TWS_MULTIPLESEL, CRect(0, 0, 300, 200), &host, 100));
    tree.SetRows(&rows);
    std::vector<int> selected;
    tree.ClickRow(1);
    tree.ClickRow(3, MK_CONTROL);
    rows.GetSelectedRows(selected);
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    // Shift takes the shown rows from the last click to this one.
    tree.ClickRow(0);
    tree.ClickRow(3, MK_SHIFT);
    rows.GetSelectedRows(selected);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(tree.GetCaretRow(), 3);
    // A click that changes nothing tells nothing.
    host.codes.clear();
    tree.ClickRow(4);
    tree.ClickRow(4);
    EXPECT_EQ(host.codes, (std::vector<UINT>{TWN_SELCHANGE}));
    host.codes.clear();
    tree.DoubleClickRow(4);
    tree.RightClickRow(1);
    tree.ClickExpandButton(0);
    EXPECT_EQ(host.codes, (std::vector<UINT>{TWN_DBLCLK, TWN_SELCHANGE, TWN_RBUTTONDOWN, TWN_EXPANDBUTTON}));
    EXPECT_EQ(tree.GetCaretRow(), 0);
}

TEST(TreeWnd, ColumnsOfTheRestShareTheWidthLeft)
{
    CTreeRowList rows;
    CTreeHost host;
    CTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 300, 200), &host, 100));
    tree.SetRows(&rows);
    ASSERT_EQ(tree.GetClientWidth(), 300);
    tree.SetColumns({{120, "Subject"}, {-1, "Date"}});
    EXPECT_EQ(tree.GetColumnCount(), 2);
    EXPECT_EQ(tree.GetColumnWidth(0), 120);
    EXPECT_EQ(tree.GetColumnWidth(1), 180);
}
