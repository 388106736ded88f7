// Lists that hold several selected rows (list boxes and the column list),
// and a window moved under another parent.
#include <gtest/gtest.h>

#include "platform/draw/qtstr_p.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wndextra.h"
#include "platform/ui/wndtable.h"
#include "support/pump.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class CHost : public CWnd {
public:
    CHost() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 200, nullptr, 0); }
    ~CHost() override { DestroyWindow(); }
};

std::vector<int> SelItems(HWND hList)
{
    std::vector<int> rows(8, -1);
    rows.resize(size_t(ListBox_GetSelItems(hList, int(rows.size()), rows.data())));
    return rows;
}

TEST(MultiSelect, ListBoxSelectionMessages)
{
    CHost host;
    CListBox multi, single;
    ASSERT_TRUE(multi.Create(WS_CHILD | LBS_EXTENDEDSEL, CRect(0, 0, 100, 80), &host, 1));
    ASSERT_TRUE(single.Create(WS_CHILD, CRect(0, 90, 100, 170), &host, 2));
    for (const char* s : {"a", "b", "c", "d"}) {
        multi.AddString(s);
        single.AddString(s);
    }
    EXPECT_EQ(ListBox_SetSel(multi.m_hWnd, TRUE, 2), 0);
    EXPECT_EQ(ListBox_SetSel(multi.m_hWnd, TRUE, 0), 0);
    EXPECT_EQ(ListBox_GetSelCount(multi.m_hWnd), 2);
    EXPECT_EQ(SelItems(multi.m_hWnd), (std::vector<int>{0, 2}));  // row order
    EXPECT_EQ(ListBox_GetSel(multi.m_hWnd, 2), 1);
    EXPECT_EQ(ListBox_GetSel(multi.m_hWnd, 1), 0);
    EXPECT_EQ(ListBox_SetSel(multi.m_hWnd, TRUE, 4), LB_ERR);  // no such row
    // Deleting a row moves the selection of the rows after it up.
    multi.DeleteString(1);
    EXPECT_EQ(SelItems(multi.m_hWnd), (std::vector<int>{0, 1}));
    EXPECT_EQ(ListBox_SetSel(multi.m_hWnd, FALSE, -1), 0);
    EXPECT_EQ(ListBox_GetSelCount(multi.m_hWnd), 0);
    EXPECT_EQ(ListBox_SetSel(multi.m_hWnd, TRUE, -1), 0);
    EXPECT_EQ(ListBox_GetSelCount(multi.m_hWnd), 3);
    // A list of one selection answers these with LB_ERR, as Windows does.
    EXPECT_EQ(ListBox_GetSelCount(single.m_hWnd), LB_ERR);
    EXPECT_EQ(ListBox_SetSel(single.m_hWnd, TRUE, 1), LB_ERR);
}

TEST(MultiSelect, ColumnListKeepsSelectionOrderThroughSorting)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD | CLS_MULTIPLESEL, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Name", "Mail"});
    for (const char* s : {"bob", "Ann", "cy", "al"})
        list.AddRow({s, ""}, 0);
    list.SetRowSelected(2, TRUE);  // cy
    list.SetRowSelected(1, TRUE);  // Ann
    list.SetCurrentRow(1);
    std::vector<int> rows;
    list.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{2, 1}));
    list.SortRows(0);  // al, Ann, bob, cy: case ignored
    std::vector<CString> order;
    for (int i = 0; i < list.GetRowCount(); ++i)
        order.push_back(list.GetRowText(i, 0));
    EXPECT_EQ(order, (std::vector<CString>{"al", "Ann", "bob", "cy"}));
    list.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{3, 1}));
    EXPECT_EQ(list.GetCurrentRow(), 1);
    EXPECT_EQ(list.GetSortColumn(), 0);
    // Prefix search from a row, wrapping round to the top.
    EXPECT_EQ(list.FindRowByPrefix(0, 0, "A"), 0);
    EXPECT_EQ(list.FindRowByPrefix(2, 0, "a"), 0);
    EXPECT_EQ(list.FindRowByPrefix(-1, 0, "C"), 3);
    EXPECT_EQ(list.FindRowByPrefix(0, 0, "z"), -1);
    list.DeleteRow(3);
    list.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1}));
}

// Keys sort in place of the texts, byte by byte; rows with equal keys keep
// their order both ways round, and the selection and the current row stay
// with their rows.
TEST(MultiSelect, ColumnListSortsByKeysStablyBothWays)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD | CLS_MULTIPLESEL, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Subject", "Date"});
    const char* const rows[][2] = {{"a", "2001"}, {"b", "1999"}, {"c", "2001"}, {"d", "2000"}, {"e", "1999"}};
    for (const auto& row : rows) {
        const int n = list.AddRow({row[0], "shown"}, 0);
        list.SetSortKey(n, 1, row[1]);
    }
    list.SetRowSelected(0, TRUE);  // a
    list.SetRowSelected(4, TRUE);  // e
    list.SetCurrentRow(3);         // d
    const auto order = [&] {
        std::string s;
        for (int i = 0; i < list.GetRowCount(); ++i)
            s += list.GetRowText(i, 0).str();
        return s;
    };
    const auto selected = [&] {
        std::string s;
        for (int i = 0; i < list.GetRowCount(); ++i)
            if (list.IsRowSelected(i))
                s += list.GetRowText(i, 0).str();
        return s;
    };
    list.SortRows(1, FALSE);
    EXPECT_EQ(order(), "bedac");
    EXPECT_EQ(selected(), "ea");
    EXPECT_EQ(list.GetRowText(list.GetCurrentRow(), 0).str(), "d");
    list.SortRows(1, TRUE);
    EXPECT_EQ(order(), "acdbe");
    EXPECT_EQ(selected(), "ae");
    EXPECT_EQ(list.GetRowText(list.GetCurrentRow(), 0).str(), "d");
    // A column without keys sorts by its texts.
    list.SortRows(0, TRUE);
    EXPECT_EQ(order(), "edcba");
}

// Everything a row holds goes with it when the list is sorted: its texts,
// data, keys, bold face and colour, and its place in the selection order.
TEST(MultiSelect, ColumnListSortKeepsEachRowWhole)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD | CLS_MULTIPLESEL, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Subject", "Date"});
    struct Row {
        const char* subject;
        const char* key;
        BOOL bold;
        COLORREF color;
    };
    const Row rows[] = {{"d", "4", TRUE, 0x0000FF},
                        {"b", "2", FALSE, 0x000000},
                        {"e", "5", FALSE, 0x00FF00},
                        {"a", "1", TRUE, 0x000000},
                        {"c", "3", FALSE, 0xFF0000}};
    for (const Row& row : rows) {
        const int n = list.AddRow({row.subject, CString("on ") + row.key}, DWORD_PTR(row.subject[0]));
        list.SetSortKey(n, 1, row.key);
        list.SetRowBold(n, row.bold);
        list.SetRowColor(n, row.color);
    }
    list.SetRowSelected(2, TRUE);  // e, then d
    list.SetRowSelected(0, TRUE);
    list.SetCurrentRow(4);  // c
    for (const BOOL bDescending : {FALSE, TRUE, FALSE}) {
        list.SortRows(1, bDescending);
        for (int i = 0; i < list.GetRowCount(); ++i) {
            const char subject = std::string(bDescending ? "edcba" : "abcde")[size_t(i)];
            const Row& row =
                *std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) { return r.subject[0] == subject; });
            SCOPED_TRACE(row.subject);
            EXPECT_EQ(list.GetRowText(i, 0).str(), std::string(1, subject));
            EXPECT_EQ(list.GetRowText(i, 1).str(), std::string("on ") + row.key);
            EXPECT_EQ(list.GetRowData(i), DWORD_PTR(row.subject[0]));
            EXPECT_EQ(list.IsRowBold(i), row.bold);
            EXPECT_EQ(list.GetRowColor(i), row.color);
        }
        std::vector<int> selected;
        list.GetSelectedRows(selected);
        ASSERT_EQ(selected.size(), 2u);
        EXPECT_EQ(list.GetRowText(selected[0], 0).str(), "e");
        EXPECT_EQ(list.GetRowText(selected[1], 0).str(), "d");
        EXPECT_EQ(list.GetRowText(list.GetCurrentRow(), 0).str(), "c");
    }
}

// Keys are ordered by their bytes, taken as unsigned, whatever their
// lengths and however far they agree; equal keys keep their rows' order
// both ways round.
TEST(MultiSelect, ColumnListOrdersKeysByTheirBytes)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Row", "Key"});
    // A start they all share, then tails of every length up to well past
    // sixteen bytes, some of them equal, some agreeing for twenty bytes.
    const std::string start = "2026-12-16 ";
    const std::string twenty(20, 'a');
    std::vector<std::string> keys = {start + twenty + "b", start + twenty, start + twenty + "a",    start,
                                     start + twenty + "a", start + "\xE9", start + twenty + "\x01", start};
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Enough keys for a radix sort; half of them agree past the first
    // sixteen bytes, so that those are sorted again by their next ones.
    const char alphabet[] = {'a', 'b', '\x01', '\xE9'};
    for (int n = 0; n < 2000; ++n) {
        std::string key = start + (n % 2 ? twenty : std::string());
        for (unsigned i = next() % 40; i > 0; --i)
            key += alphabet[next() % 4];
        keys.push_back(key);
    }
    for (size_t n = 0; n < keys.size(); ++n) {
        const int nRow = list.AddRow({CString(std::to_string(n).c_str()), ""}, DWORD_PTR(n));
        list.SetSortKey(nRow, 1, keys[n].c_str());
    }
    for (const BOOL bDescending : {FALSE, TRUE, FALSE}) {
        SCOPED_TRACE(bDescending);
        std::vector<size_t> expected(keys.size());
        for (size_t n = 0; n < keys.size(); ++n)
            expected[n] = n;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](size_t a, size_t b) { return bDescending ? keys[b] < keys[a] : keys[a] < keys[b]; });
        list.SortRows(1, bDescending);
        std::vector<size_t> order;
        for (int i = 0; i < list.GetRowCount(); ++i)
            order.push_back(size_t(list.GetRowData(i)));
        EXPECT_EQ(order, expected);
    }
}

// Texts are ordered case ignored, code unit by code unit of their folded
// forms, whatever their lengths and however far they agree; texts equal
// but for case keep their rows' order both ways round.
TEST(MultiSelect, ColumnListOrdersTextsCaseIgnored)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Row", "Subject"});
    // Pieces in the program's code page: letters of both cases, an accented
    // pair, a byte above 0x7F without a case, digits and a space.
    const char* const pieces[] = {"a", "A", "b", "B", "\xE9", "\xC9", "\xF7", "1", "10", " "};
    std::vector<CString> texts = {"Message number 10",
                                  "message number 1",
                                  "MESSAGE NUMBER 1",
                                  "Message number",
                                  "Message number 100000000000000000002",
                                  "message number 100000000000000000001",
                                  ""};
    uint32_t seed = 4321;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int n = 0; n < 400; ++n) {
        CString text = "Re: ";
        for (unsigned i = next() % 24; i > 0; --i)
            text += pieces[next() % 10];
        texts.push_back(text);
    }
    for (size_t n = 0; n < texts.size(); ++n)
        list.AddRow({CString(std::to_string(n).c_str()), texts[n]}, DWORD_PTR(n));
    for (const BOOL bDescending : {FALSE, TRUE, FALSE}) {
        SCOPED_TRACE(bDescending);
        std::vector<size_t> expected(texts.size());
        for (size_t n = 0; n < texts.size(); ++n)
            expected[n] = n;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            const int n = texts[a].CompareNoCase(texts[b]);
            return bDescending ? n > 0 : n < 0;
        });
        list.SortRows(1, bDescending);
        std::vector<size_t> order;
        for (int i = 0; i < list.GetRowCount(); ++i)
            order.push_back(size_t(list.GetRowData(i)));
        EXPECT_EQ(order, expected);
    }
}

// The order by a column follows every change of its texts: texts set after
// the rows were added (often enough that old ones pile up), rows with fewer
// texts than the list has columns, a column only some rows reach, rows taken
// out one at a time and many at once, and the list emptied and filled again.
TEST(MultiSelect, ColumnListSortsTextsAsTheyAreNow)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Sender", "Subject", "Note"});
    uint32_t seed = 77;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const auto someText = [&] {
        const char* const pieces[] = {"a", "B", "\xE9", "\xC9", "long piece of a subject ", "1", " "};
        CString text;
        for (unsigned i = next() % 8; i > 0; --i)
            text += pieces[next() % 7];
        return text;
    };
    // What the list should hold: each row's data and texts, in row order.
    struct Row {
        DWORD_PTR dwData;
        std::vector<CString> texts;
    };
    std::vector<Row> rows;
    DWORD_PTR nextData = 0;
    const auto add = [&](int nTexts) {
        Row row{nextData++, {}};
        for (int c = 0; c < nTexts; ++c)
            row.texts.push_back(someText());
        list.AddRow(row.texts, row.dwData);
        rows.push_back(row);
    };
    const auto setText = [&](int r, int c) {
        const CString text = someText();
        list.SetRowText(r, c, text);
        if (int(rows[size_t(r)].texts.size()) <= c)
            rows[size_t(r)].texts.resize(size_t(c) + 1);
        rows[size_t(r)].texts[size_t(c)] = text;
    };
    const auto sorted = [&](int c, bool bDescending) {
        const auto folded = [&](const Row& row) {
            return size_t(c) < row.texts.size() ? ToQString(row.texts[size_t(c)]).toCaseFolded() : QString();
        };
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            return bDescending ? folded(b) < folded(a) : folded(a) < folded(b);
        });
    };
    const struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"rows of one, two and three texts",
         [&] {
             for (int n = 0; n < 900; ++n)
                 add(1 + int(next() % 3));
         }},
        {"texts set again and again",
         [&] {
             for (int n = 0; n < 6000; ++n)
                 setText(int(next() % rows.size()), int(next() % 2));
         }},
        {"a column only some rows reach",
         [&] {
             for (int n = 0; n < 200; ++n)
                 setText(int(next() % rows.size()), 2);
         }},
        {"rows taken out one at a time",
         [&] {
             for (int n = 0; n < 50; ++n) {
                 const int r = int(next() % rows.size());
                 list.DeleteRow(r);
                 rows.erase(rows.begin() + r);
             }
         }},
        {"many rows taken out at once",
         [&] {
             std::vector<int> gone;
             for (int r = 3; r < int(rows.size()); r += 4)
                 gone.push_back(r);
             list.DeleteRows(gone);
             for (auto r = gone.rbegin(); r != gone.rend(); ++r)
                 rows.erase(rows.begin() + *r);
         }},
        {"emptied and filled again",
         [&] {
             list.DeleteAllRows();
             rows.clear();
             for (int n = 0; n < 300; ++n)
                 add(2);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (const int c : {0, 1, 2})
            for (const BOOL bDescending : {FALSE, TRUE}) {
                SCOPED_TRACE(c * 2 + bDescending);
                list.SortRows(c, bDescending);
                sorted(c, bDescending);
                ASSERT_EQ(list.GetRowCount(), int(rows.size()));
                for (int r = 0; r < list.GetRowCount(); ++r)
                    ASSERT_EQ(list.GetRowData(r), rows[size_t(r)].dwData) << r;
            }
    }
}

// Rows taken out leave the others as they were: their order, what each
// holds, the selection and its order, the current row and the first row
// shown. A few runs of rows and many runs go different ways.
// Many texts, case ignored as their characters fold, which is not the
// order of the code page's bytes for every letter (the code page's 0x80 to
// 0x9F, the micro sign); large groups of texts agree for more than their
// first sixteen bytes, and many are equal but for case.
TEST(MultiSelect, ColumnListOrdersManyTextsAsTheirCharactersFold)
{
    CHost host;
    CColumnList list;
    ASSERT_TRUE(list.Create("", WS_CHILD, CRect(0, 0, 280, 180), &host, 3));
    list.SetColumns({"Row", "Subject"});
    const char* const starts[] = {"", "Re: ", "Re: Fwd: the same long subject line ",
                                  "RE: FWD: THE SAME LONG SUBJECT LINE "};
    const char* const pieces[] = {"a",    "A",    "z",    "0",    " ",    "\xE9", "\xC9", "\x8C",
                                  "\x9C", "\x8A", "\x9A", "\x9F", "\xFF", "\xB5", "\xDF", "\x80"};
    uint32_t seed = 2026;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    std::vector<CString> texts;
    for (int n = 0; n < 3000; ++n) {
        CString text = starts[next() % 4];
        for (unsigned i = next() % 6; i > 0; --i)
            text += pieces[next() % 16];
        texts.push_back(text);
    }
    for (size_t n = 0; n < texts.size(); ++n)
        list.AddRow({CString(std::to_string(n).c_str()), texts[n]}, DWORD_PTR(n));
    std::vector<QString> folded;
    for (const CString& text : texts)
        folded.push_back(ToQString(text).toCaseFolded());
    for (const BOOL bDescending : {FALSE, TRUE, FALSE}) {
        SCOPED_TRACE(bDescending);
        std::vector<size_t> expected(texts.size());
        for (size_t n = 0; n < texts.size(); ++n)
            expected[n] = n;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            return bDescending ? folded[b] < folded[a] : folded[a] < folded[b];
        });
        list.SortRows(1, bDescending);
        std::vector<size_t> order;
        for (int i = 0; i < list.GetRowCount(); ++i)
            order.push_back(size_t(list.GetRowData(i)));
        EXPECT_EQ(order, expected);
    }
}

TEST(MultiSelect, ColumnListDeletesRowsAndKeepsTheRest)
{
    // Every third row from the first, and the same with a few more: more
    // than a few rows, spread over the list.
    std::vector<int> spread, spreadMore;
    for (int i = 1; i < 120; i += 3)
        spread.push_back(i);
    spreadMore = spread;
    for (int i : {45, 59, 60, 119})
        spreadMore.insert(std::lower_bound(spreadMore.begin(), spreadMore.end(), i), i);
    struct Case {
        const char* name;
        std::vector<int> gone;
        int nTop;      // the first row shown before
        int nCurrent;  // the current row before
        int nNewTop;   // the row (by its old number) shown first after
        int nNewCurrent;
    } cases[] = {
        {"one run", {20, 21, 22}, 45, 70, 45, 70},
        {"a few rows", {1, 4, 7, 10, 44, 46, 100}, 45, 70, 45, 70},
        {"many rows", spread, 45, 71, 45, 71},
        {"the top row and the current row go", spreadMore, 45, 60, 47, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHost host;
        CColumnList list;
        ASSERT_TRUE(list.Create("", WS_CHILD | WS_VISIBLE | CLS_MULTIPLESEL, CRect(0, 0, 280, 180), &host, 3));
        list.SetColumns({"Subject", "Date"});
        const int nRows = 120;
        for (int i = 0; i < nRows; ++i) {
            CString s;
            s.Format("r%03d", i);
            const int n = list.AddRow({s, "on " + s}, DWORD_PTR(1000 + i));
            list.SetSortKey(n, 1, s);
            list.SetRowBold(n, i % 3 == 0);
            list.SetRowColor(n, i % 5 == 0 ? 0x0000FF : 0);
        }
        host.ShowWindow(SW_SHOW);
        RunEventsFor(20);
        // Selected in this order: 50, 2, 26, 21, 33, 71.
        for (int r : {50, 2, 26, 21, 33, 71})
            list.SetRowSelected(r, TRUE);
        list.SetCurrentRow(c.nCurrent);
        list.SetTopRow(c.nTop);
        RunEventsFor(20);
        ASSERT_EQ(list.GetTopRow(), c.nTop);

        list.DeleteRows(c.gone);
        RunEventsFor(20);
        std::vector<int> kept;
        for (int i = 0; i < nRows; ++i)
            if (std::find(c.gone.begin(), c.gone.end(), i) == c.gone.end())
                kept.push_back(i);
        ASSERT_EQ(list.GetRowCount(), int(kept.size()));
        for (int r = 0; r < list.GetRowCount(); ++r) {
            const int i = kept[size_t(r)];
            SCOPED_TRACE(i);
            CString s;
            s.Format("r%03d", i);
            ASSERT_EQ(list.GetRowText(r, 0), s);
            EXPECT_EQ(list.GetRowText(r, 1), "on " + s);
            EXPECT_EQ(list.GetRowData(r), DWORD_PTR(1000 + i));
            EXPECT_EQ(list.IsRowBold(r), i % 3 == 0);
            EXPECT_EQ(list.GetRowColor(r), COLORREF(i % 5 == 0 ? 0x0000FF : 0));
        }
        const auto oldRow = [&](int r) { return r < 0 ? -1 : kept[size_t(r)]; };
        std::vector<int> selected, expected;
        list.GetSelectedRows(selected);
        for (int& r : selected)
            r = oldRow(r);
        for (int r : {50, 2, 26, 21, 33, 71})
            if (std::find(c.gone.begin(), c.gone.end(), r) == c.gone.end())
                expected.push_back(r);
        EXPECT_EQ(selected, expected);
        EXPECT_EQ(oldRow(list.GetCurrentRow()), c.nNewCurrent);
        EXPECT_EQ(oldRow(list.GetTopRow()), c.nNewTop);
        // The sort keys went with their rows.
        list.SortRows(1, TRUE);
        EXPECT_EQ(list.GetRowData(0), DWORD_PTR(1000 + kept.back()));
        EXPECT_EQ(list.GetRowData(list.GetRowCount() - 1), DWORD_PTR(1000 + kept.front()));
    }
}

TEST(MultiSelect, SetParentMovesTheWindow)
{
    CHost first, second;
    CListBox child;
    ASSERT_TRUE(child.Create(WS_CHILD | WS_VISIBLE, CRect(5, 6, 50, 60), &first, 7));
    EXPECT_EQ(first.GetDlgItem(7), &child);
    EXPECT_EQ(::SetParent(child.m_hWnd, second.m_hWnd), first.m_hWnd);
    EXPECT_EQ(child.GetParent(), &second);
    EXPECT_EQ(first.GetDlgItem(7), nullptr);
    EXPECT_EQ(second.GetDlgItem(7), &child);
    EXPECT_EQ(::SetParent(child.m_hWnd, nullptr), nullptr);  // no such parent
    EXPECT_EQ(child.GetParent(), &second);
    // Destroying the new parent takes the child with it.
    second.DestroyWindow();
    EXPECT_FALSE(::IsWindow(child.m_hWnd));
}

}  // namespace
