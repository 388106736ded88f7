// The column list shown as a tree: the branch buttons it draws, and what a
// click on one does to the rows and tells the parent.
#include <gtest/gtest.h>

#include "platform/ui/columnlist.h"
#include "platform/ui/wndtable.h"
#include "support/columnlistrow.h"
#include "support/pump.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// Notes the notifications of its child list.
class CListHost : public CWnd {
public:
    CListHost() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0); }
    ~CListHost() override { DestroyWindow(); }
    std::vector<UINT> codes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        codes.push_back(HIWORD(wParam));
        return TRUE;
    }
};

// The left button at a point of the list's rows, as the window system
// delivers it: a click, or a double click (whose second press comes before
// the double click).
void Click(CColumnList& list, QPoint at, bool bDouble = false)
{
    QWidget* viewport = ListView(list)->viewport();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (bDouble) {
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// The black pixels drawn in the room before the row's first column (black
// under the current row's own tint).
int BlackInBranchRoom(CColumnList& list, int nRow)
{
    QTreeView* view = ListView(list);
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(nRow, 0));
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left() - view->indentation(); x < cell.left(); ++x)
            if (x >= 0 &&
                std::max({qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))}) < 0x40)
                ++n;
    return n;
}

}  // namespace

TEST(ColumnListBranches, ButtonsShowTheRowsStateAndAClickOnOneIsToldOnce)
{
    CListHost host;
    CColumnList list;
    // Several rows selectable: a press on a selected row is held back for a
    // drag, but not one on its button.
    ASSERT_TRUE(list.Create("", WS_CHILD | WS_VISIBLE | CLS_MULTIPLESEL, CRect(0, 0, 280, 180), &host, 7));
    list.SetColumns({"Name"});
    for (const char* s : {"closed", "open", "leaf"})
        list.AddRow({s}, 0);
    list.ShowBranchButtons(TRUE);
    list.SetRowBranch(0, CLB_CLOSED);
    list.SetRowBranch(1, CLB_OPEN);
    RunEventsFor(20);
    EXPECT_EQ(list.GetRowBranch(0), CLB_CLOSED);
    EXPECT_EQ(list.GetRowBranch(2), CLB_NONE);
    // A + is two strokes of five pixels crossing, a - one.
    EXPECT_EQ(BlackInBranchRoom(list, 0), 9);
    EXPECT_EQ(BlackInBranchRoom(list, 1), 5);
    EXPECT_EQ(BlackInBranchRoom(list, 2), 0);

    list.SetRowSelected(1, TRUE);
    list.SetCurrentRow(1);
    host.codes.clear();  // the list took the focus as its window was shown
    Click(list, BranchButtonCentre(list, 0));
    EXPECT_EQ(host.codes, std::vector<UINT>{CLN_EXPANDBUTTON});
    EXPECT_EQ(list.GetCurrentRow(), 0);
    std::vector<int> selected;
    list.GetSelectedRows(selected);
    EXPECT_EQ(selected, std::vector<int>{1});

    // On the selected row, twice as a double click: two clicks on the button
    // and no double click on the row.
    host.codes.clear();
    Click(list, BranchButtonCentre(list, 1), true);
    EXPECT_EQ(host.codes, (std::vector<UINT>{CLN_EXPANDBUTTON, CLN_EXPANDBUTTON}));
    EXPECT_EQ(list.GetCurrentRow(), 1);
    list.GetSelectedRows(selected);
    EXPECT_EQ(selected, std::vector<int>{1});

    // Where a row has no button the press is a click on the row.
    host.codes.clear();
    Click(list, BranchButtonCentre(list, 2));
    EXPECT_EQ(host.codes, std::vector<UINT>{LBN_SELCHANGE});
    list.GetSelectedRows(selected);
    EXPECT_EQ(selected, std::vector<int>{2});

    // Without the room no row shows its button.
    list.ShowBranchButtons(FALSE);
    RunEventsFor(20);
    EXPECT_EQ(ListView(list)->visualRect(ListView(list)->model()->index(0, 0)).left(), 0);
}
