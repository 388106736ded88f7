// The outline's row list: the delete rule, the family walks, and a long
// random run checked against a plain vector of levels.
#include "platform/base/treerows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Rows "a" .. with the given levels.
void Fill(CTreeRowList& rows, const std::vector<int>& levels)
{
    // AddRow puts each row at the end and returns its index, so row i carries letter 'a' + i and
    // levels[i]. Up to 26 rows keep to plain letters.
    for (size_t i = 0; i < levels.size(); ++i) {
        const int n = rows.AddRow(std::string(1, char('a' + i)).c_str());
        rows.SetLevel(n, levels[i]);
    }
}

// Joins the first column's texts in row order. With the one-letter rows from Fill, the result
// shows both which rows are left and that their order held.
std::string Texts(const CTreeRowList& rows)
{
    std::string s;
    for (int i = 0; i < rows.GetCount(); ++i)
        s += rows.GetText(i).c_str();
    return s;
}

}  // namespace

TEST(TreeRows, ACollapsedRowGoesWithItsDescendantsAnExpandedOneAlone)
{
    // a(0) b(1) c(2) d(2) e(1) f(0)
    const std::vector<int> levels = {0, 1, 2, 2, 1, 0};
    struct Case {
        // The row to delete, whether it is expanded at that moment, and the letters that must
        // remain.
        int row;
        bool expanded;
        const char* left;
    } cases[] = {
        {1, false, "aef"},  {1, true, "acdef"},  {0, false, "f"},
        {0, true, "bcdef"}, {2, false, "abdef"}, {5, false, "abcde"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh list because the delete changes it. Row 1 collapsed: rows 2 and
        // 3 are deeper than level 1 and go with it, row 4 is at level 1 and ends the run, so "aef"
        // is left.
        CTreeRowList rows;
        Fill(rows, levels);
        // The state is set in both directions, so no case leans on how a new row starts out.
        rows.Expand(c.row, c.expanded);
        EXPECT_TRUE(rows.DeleteRow(c.row));
        EXPECT_EQ(Texts(rows), c.left) << "row " << c.row << (c.expanded ? " expanded" : " collapsed");
    }
    CTreeRowList rows;
    Fill(rows, levels);
    // Six rows take the indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_FALSE(rows.DeleteRow(6));
    EXPECT_FALSE(rows.DeleteRow(-1));
}

TEST(TreeRows, FamilyWalksAndLevels)
{
    CTreeRowList rows;
    // Row 0 has the children 1 and 4, row 1 has 2 and 3, and row 5 has 6.
    Fill(rows, {0, 1, 2, 2, 1, 0, 1});
    EXPECT_EQ(rows.GetParent(0), -1);
    EXPECT_EQ(rows.GetParent(3), 1);
    EXPECT_EQ(rows.GetParent(4), 0);
    EXPECT_EQ(rows.GetParent(6), 5);
    // By default the whole subtree counts, rows 1 to 4. With FALSE only the direct children do,
    // rows 1 and 4.
    EXPECT_EQ(rows.GetDescendantCount(0), 4);
    EXPECT_EQ(rows.GetDescendantCount(0, FALSE), 2);
    EXPECT_EQ(rows.GetLastDescendant(1), 3);
    // A row with nothing below it is its own last descendant, so the result can always serve as
    // the end of a range.
    EXPECT_EQ(rows.GetLastDescendant(4), 4);
    EXPECT_EQ(rows.GetFirstChild(1), 2);
    EXPECT_EQ(rows.GetFirstChild(2), -1);
    EXPECT_EQ(rows.GetNextSibling(1), 4);
    EXPECT_EQ(rows.GetNextSibling(4), -1);  // the next row is a level higher
    EXPECT_EQ(rows.GetPreviousSibling(4), 1);
    // Row 5 stands directly above row 6 but is its parent, not a sibling.
    EXPECT_EQ(rows.GetPreviousSibling(6), -1);
    EXPECT_EQ(rows.GetNextSibling(0), 5);
    // The search starts at the row itself. Row 3 has level 2, so a bound of 1 leads past row 2 up
    // to row 1, while a bound of 2 is already met by row 3.
    EXPECT_EQ(rows.FindAncestorAtMost(3, 1), 1);
    EXPECT_EQ(rows.FindAncestorAtMost(3, 2), 3);

    // Nothing has been expanded yet, so row 3 is hidden under rows 1 and 0. MakeShown has to open
    // both of them, not just the direct parent.
    EXPECT_FALSE(rows.IsShown(3));
    rows.MakeShown(3);
    EXPECT_TRUE(rows.IsExpanded(0) && rows.IsExpanded(1) && rows.IsShown(3));
    // The third argument carries the collapse down to the descendants, which is why row 1 closes
    // along with row 0.
    rows.Expand(0, FALSE, TRUE);
    EXPECT_FALSE(rows.IsExpanded(1));

    // Levels are clamped to 0..64 instead of being refused.
    rows.SetLevel(2, 99);
    EXPECT_EQ(rows.GetLevel(2), 64);
    rows.SetLevel(2, -3);
    EXPECT_EQ(rows.GetLevel(2), 0);

    rows.Select(1, TRUE);
    rows.Select(5, TRUE);
    std::vector<int> selected;
    rows.GetSelectedRows(selected);
    EXPECT_EQ(selected, (std::vector<int>{1, 5}));
    rows.DeleteRow(5);  // collapsed: takes row 6 too
    // Row 5 was selected and is gone, so the count must fall from 2 to 1 with the delete itself.
    EXPECT_EQ(rows.GetSelectedCount(), 1);
    // Row -1 stands for all rows here: one call clears the selection that row 1 still has.
    rows.Select(-1, FALSE);
    EXPECT_EQ(rows.GetSelectedCount(), 0);
    // A place past the end means the end. Five rows are left at this point, so the new one gets
    // index 5.
    const int nRow = rows.InsertRow(100, "z");
    EXPECT_EQ(nRow, rows.GetCount() - 1);
}

// Each row has its first column's text from the start; a later column set
// leaves those before it empty; columns outside 0..255 are ignored.
TEST(TreeRows, TextsByColumn)
{
    CTreeRowList rows;
    rows.AddRow("first");
    // A null text is taken as an empty one, and the row is still added.
    rows.AddRow(nullptr);
    rows.SetText(0, 3, "fourth");
    // Only the six characters of the view may be stored. Reading on to the terminator would give
    // "second and more".
    rows.SetText(0, 1, std::string_view("second and more", 6));
    rows.SetText(0, 3, "4th");
    rows.SetText(0, 0, "1st");
    rows.SetText(1, 2, nullptr);
    rows.SetText(1, -1, "x");
    rows.SetText(1, 256, "x");
    // Only rows 0 and 1 exist. The write must do nothing, and reading row 2 must give an empty
    // text.
    rows.SetText(2, 0, "no such row");
    const struct {
        int row;
        int column;
        const char* text;
    } cases[] = {
        {0, 0, "1st"}, {0, 1, "second"}, {0, 2, ""}, {0, 3, "4th"}, {0, 4, ""}, {0, -1, ""},
        {1, 0, ""},    {1, 1, ""},       {1, 2, ""}, {1, 3, ""},    {2, 0, ""},
    };
    // EXPECT_STREQ treats a null pointer as different from "", so the empty cases also prove that
    // a missing text is never handed out as null.
    for (const auto& c : cases)
        EXPECT_STREQ(rows.GetText(c.row, c.column), c.text) << c.row << " " << c.column;
    // The old row 0 becomes row 1 and must bring all its columns along, while the new row has
    // nothing beyond its first.
    rows.InsertRow(0, "new");
    EXPECT_STREQ(rows.GetText(1, 3), "4th");
    EXPECT_STREQ(rows.GetText(0, 1), "");
}

// Several columns set at once keep the columns after them; a column between
// others takes a longer or shorter text without touching its neighbours.
TEST(TreeRows, TextsSetTogetherKeepTheLaterColumns)
{
    CTreeRowList rows;
    rows.AddRow("subject");
    rows.SetText(0, 3, "kept");
    // Sets columns 0 to 2 and leaves column 3 alone. The length of 9 is given explicitly because
    // the text has a zero byte in it: 4 letters, the zero, 4 letters. From the bare literal the
    // view would end after "date".
    rows.SetTexts(0, {"Re: a subject long enough for the heap", "", std::string_view("date\0zone", 9)});
    rows.AddRow("only");
    // An empty list must be accepted on a row that has a text already. The next call then replaces
    // column 0 and adds column 1.
    rows.SetTexts(1, {});
    rows.SetTexts(1, {"one", "two"});
    rows.SetTexts(5, {"no such row"});
    // The new text is read from the very row being written, so the result must be right even if
    // the write moves or resizes that row's storage.
    rows.SetText(0, 1, rows.GetText(0, 0).view());
    rows.SetText(0, 4, rows.GetText(0, 1).view());
    const struct {
        int row;
        int column;
        std::string_view text;
    } cases[] = {
        {0, 0, "Re: a subject long enough for the heap"},
        {0, 1, "Re: a subject long enough for the heap"},
        {0, 2, std::string_view("date\0zone", 9)},
        {0, 3, "kept"},
        {0, 4, "Re: a subject long enough for the heap"},
        {0, 5, ""},
        {1, 0, "one"},
        {1, 1, "two"},
        {1, 2, ""},
    };
    // Compares views, not C strings, so the length and the bytes after the embedded zero count
    // too.
    for (const auto& c : cases)
        EXPECT_EQ(rows.GetText(c.row, c.column).view(), c.text) << c.row << " " << c.column;
    // Column 1 shrinks from 38 characters to one and column 0 to none. Columns 2 and 4 behind them
    // must come through unchanged.
    rows.SetText(0, 1, "x");
    rows.SetText(0, 0, "");
    EXPECT_EQ(rows.GetText(0, 1).view(), "x");
    EXPECT_EQ(rows.GetText(0, 2).view(), std::string_view("date\0zone", 9));
    EXPECT_EQ(rows.GetText(0, 4).view(), "Re: a subject long enough for the heap");
}

// Many blocks: random inserts, level changes and deletes against a plain
// vector; every row's id must still name the same row.
TEST(TreeRows, RandomRunMatchesAPlainList)
{
    // The model of one row; its index in the vector is the row's index. The tag is unique and
    // tells rows apart, as their texts are all the same.
    struct Ref {
        int level;
        bool expanded;
        int tag;
    };
    std::vector<Ref> ref;
    CTreeRowList rows;
    // A fixed seed gives the same run every time, so a failing step can be repeated.
    std::mt19937 rng(12345);
    std::vector<std::pair<CTreeRowList::ROWID, int>> ids;  // id and tag
    int nextTag = 0;
    // A subtree ends before the first following row that is not deeper. For levels 1 2 2 1 and i =
    // 0 the loop stops at 3 and the result is 2; without descendants it is i itself.
    auto lastDescendant = [&](size_t i) {
        size_t j = i + 1;
        while (j < ref.size() && ref[j].level > ref[i].level)
            ++j;
        return int(j) - 1;
    };
    for (int step = 0; step < 6000; ++step) {
        const int op = int(rng() % 10);
        // Six of ten steps insert, two change a row and two delete. An empty list always inserts,
        // since the other branches take a remainder by its size.
        if (op < 6 || ref.empty()) {
            // The extra one makes the place after the last row possible as well.
            const int at = int(rng() % (ref.size() + 1));
            const int level = int(rng() % 5);
            const int row = rows.InsertRow(at, "r");
            ASSERT_EQ(row, at);
            rows.SetLevel(row, level);
            const int tag = nextTag++;
            // The tag is stored as a pointer value and only converted back, never followed.
            rows.SetData(row, reinterpret_cast<void*>(intptr_t(tag)));
            ref.insert(ref.begin() + at, Ref{level, false, tag});
            ids.emplace_back(rows.GetRowId(row), tag);
        } else if (op < 8) {
            const size_t i = rng() % ref.size();
            ref[i].level = int(rng() % 5);
            rows.SetLevel(int(i), ref[i].level);
            // The model has to keep the expanded state because a later delete depends on it: an
            // expanded row goes alone.
            ref[i].expanded = rng() % 2;
            rows.Expand(int(i), ref[i].expanded);
        } else {
            const size_t i = rng() % ref.size();
            const int last = ref[i].expanded ? int(i) : lastDescendant(i);
            // The tags are collected before the erase, as the indexes mean other rows afterwards.
            std::vector<int> gone;
            for (int k = int(i); k <= last; ++k)
                gone.push_back(ref[size_t(k)].tag);
            ref.erase(ref.begin() + std::ptrdiff_t(i), ref.begin() + last + 1);
            rows.DeleteRow(int(i));
            // The ids of deleted rows are dropped from the list, so GetRowOf is only asked about
            // rows that still exist.
            std::erase_if(ids, [&](auto& p) { return std::find(gone.begin(), gone.end(), p.second) != gone.end(); });
        }
        ASSERT_EQ(rows.GetCount(), int(ref.size()));
        // The full comparison walks the model again for each row, so it runs at every 97th step
        // and after the last. The count alone is compared at every step.
        if (step % 97 == 0 || step == 5999) {
            for (size_t i = 0; i < ref.size(); ++i) {
                ASSERT_EQ(rows.GetLevel(int(i)), ref[i].level) << i;
                ASSERT_EQ(rows.GetLastDescendant(int(i)), lastDescendant(i)) << i;
                // The parent is the nearest row above with a lower level, however big the gap:
                // with levels 0 4 2, the last row's parent is row 0.
                int parent = int(i) - 1;
                while (parent >= 0 && ref[size_t(parent)].level >= ref[i].level)
                    --parent;
                ASSERT_EQ(rows.GetParent(int(i)), ref[i].level == 0 ? -1 : parent) << i;
            }
            for (auto& [id, tag] : ids)
                ASSERT_EQ(intptr_t(rows.GetData(rows.GetRowOf(id))), tag);
        }
    }
}

// The walks read eight levels at a time: every level from 0 to 64 and
// every bound, also those outside the levels, at rows on all sides of the
// eight-row words and of the blocks.
TEST(TreeRows, AncestorsAndDescendantsAtEveryLevelBound)
{
    std::mt19937 rng(77);
    std::vector<int> levels;
    CTreeRowList rows;
    // Every 211th row is at level 0. Of the others, about one in nine is at 0 to 2 and the rest at
    // 40 to 64, so nothing lies between 3 and 39.
    for (int i = 0; i < 1500; ++i) {
        // Long runs deep down with now and then a row near the top.
        const int level = i % 211 == 0 ? 0 : rng() % 9 == 0 ? int(rng() % 3) : 40 + int(rng() % 25);
        levels.push_back(level);
        rows.SetLevel(rows.AddRow("r"), level);
    }
    // The uneven steps of 1 to 5 make the walks start at varying offsets within a word.
    for (int i = 0; i < int(levels.size()); i += 1 + int(rng() % 5)) {
        // No row meets -3 or -1, so the answer is -1. Every row meets 64 and above, so the answer
        // is the row itself. 39 falls into the gap and must give the same as 2.
        for (int bound : {-3, -1, 0, 1, 2, 39, 41, 50, 63, 64, 65, 200}) {
            int above = i;
            while (above >= 0 && levels[size_t(above)] > bound)
                --above;
            ASSERT_EQ(rows.FindAncestorAtMost(i, bound), above) << i << " " << bound;
        }
        int last = i + 1;
        while (last < int(levels.size()) && levels[size_t(last)] > levels[size_t(i)])
            ++last;
        ASSERT_EQ(rows.GetLastDescendant(i), last - 1) << i;
    }
}

// Long stretches of deep rows over many blocks, rows put in at random
// places: the walks pass over whole blocks by their lowest levels, eight
// blocks at a time, and must stop at the right block and row.
TEST(TreeRows, WalksPassOverManyBlocks)
{
    std::mt19937 rng(91);
    std::vector<int> levels;
    CTreeRowList rows;
    // In 30000 rows only about 7 get level 0 and 15 level 1, so a walk with a low bound can cross
    // thousands of rows before it finds one.
    for (int i = 0; i < 30000; ++i) {
        const int roll = int(rng() % 4000);
        const int level = roll == 0 ? 0 : roll < 3 ? 1 : 40 + int(rng() % 20);
        const int at = int(rng() % (levels.size() + 1));
        levels.insert(levels.begin() + at, level);
        // The level is set only after the row is in, so whatever the list keeps about the lowest
        // levels must follow both the insert and the change.
        rows.SetLevel(rows.InsertRow(at, "r"), level);
    }
    // The plain walks are long here, so 400 random rows are tried instead of all of them.
    for (int k = 0; k < 400; ++k) {
        const int i = int(rng() % levels.size());
        for (int bound : {-1, 0, 1, 2, 40, 59, 64}) {
            int above = i;
            while (above >= 0 && levels[size_t(above)] > bound)
                --above;
            ASSERT_EQ(rows.FindAncestorAtMost(i, bound), above) << i << " " << bound;
        }
        int last = i + 1;
        while (last < int(levels.size()) && levels[size_t(last)] > levels[size_t(i)])
            ++last;
        ASSERT_EQ(rows.GetLastDescendant(i), last - 1) << i;
    }
}

// Rows moved as a whole (one row, a subtree, runs longer than a block,
// several runs at once, some meeting, some far apart) to every kind of
// place, levels added to runs, among inserts and deletes: positions,
// levels, parents, data, ids and the selection follow a plain list.
TEST(TreeRows, MovedRowsAndLevelsMatchAPlainList)
{
    struct Ref {
        int level;
        int tag;
        bool selected;
    };
    std::vector<Ref> ref;
    CTreeRowList rows;
    std::mt19937 rng(2024);
    std::vector<std::pair<CTreeRowList::ROWID, int>> ids;
    int nextTag = 0;
    // Compares the whole list with the model. A failed ASSERT leaves only this lambda, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test. It also draws from rng, so calling it
    // more or less often changes all later steps.
    const auto check = [&] {
        ASSERT_EQ(rows.GetCount(), int(ref.size()));
        int nSelected = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            ASSERT_EQ(rows.GetLevel(int(i)), ref[i].level) << i;
            ASSERT_EQ(intptr_t(rows.GetData(int(i))), ref[i].tag) << i;
            ASSERT_EQ(rows.IsSelected(int(i)) != FALSE, ref[i].selected) << i;
            nSelected += ref[i].selected ? 1 : 0;
            size_t j = i + 1;
            while (j < ref.size() && ref[j].level > ref[i].level)
                ++j;
            ASSERT_EQ(rows.GetLastDescendant(int(i)), int(j) - 1) << i;
        }
        ASSERT_EQ(rows.GetSelectedCount(), nSelected);
        for (auto& [id, tag] : ids)
            ASSERT_EQ(intptr_t(rows.GetData(rows.GetRowOf(id))), tag);
        // The parents of every row, and of every few rows, asked at once.
        for (const size_t nStep : {size_t(1), size_t(1 + rng() % 40)}) {
            // The rows are asked in ascending order, from a random start and nStep apart, so the
            // batch answer is checked for dense and for sparse questions.
            std::vector<int> asked, parents;
            for (size_t i = rng() % nStep; i < ref.size(); i += nStep)
                asked.push_back(int(i));
            rows.GetParents(asked, parents);
            ASSERT_EQ(parents.size(), asked.size());
            for (size_t k = 0; k < asked.size(); ++k) {
                int parent = asked[k] - 1;
                while (parent >= 0 && ref[size_t(parent)].level >= ref[size_t(asked[k])].level)
                    --parent;
                ASSERT_EQ(parents[k], ref[size_t(asked[k])].level == 0 ? -1 : parent) << asked[k];
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Of twelve values five insert, two move several runs, two move one run, two change levels
        // and one deletes.
        const int op = int(rng() % 12);
        if (op < 5 || ref.size() < 2) {
            // Sometimes a long run at once, so moves span many blocks.
            const int nRun = ref.size() < 3000 && rng() % 20 == 0 ? 300 + int(rng() % 900) : 1;
            for (int k = 0; k < nRun; ++k) {
                const int at = int(rng() % (ref.size() + 1));
                // Levels are 0 to 5, and for one row in four 59 to 64, so level changes run into
                // the clamp at both ends.
                const int level = int(rng() % 6) + (rng() % 4 == 0 ? 59 : 0);
                const int row = rows.InsertRow(at, "r", level);
                const int tag = nextTag++;
                rows.SetData(row, reinterpret_cast<void*>(intptr_t(tag)));
                const bool selected = rng() % 7 == 0;
                rows.Select(row, selected);
                ref.insert(ref.begin() + at, Ref{level, tag, selected});
                ids.emplace_back(rows.GetRowId(row), tag);
            }
        } else if (op < 7) {
            // Up to eight runs, some meeting, some with the same change of
            // level, to a place inside none of them.
            std::vector<CTreeRowList::Run> runs;
            // Starting in the first quarter leaves room for more runs behind the first.
            int pos = int(rng() % std::max<size_t>(1, ref.size() / 4));
            const int nRuns = 1 + int(rng() % 8);
            for (int k = 0; k < nRuns && pos < int(ref.size()); ++k) {
                // One run in three starts right where the previous one ended. The runs ascend and
                // never overlap, which MoveRuns requires.
                const int first = pos + (rng() % 3 == 0 ? 0 : int(rng() % 400));
                if (first >= int(ref.size()))
                    break;
                const int count = 1 + int(rng() % std::min<size_t>(ref.size() - size_t(first), rng() % 4 ? 6 : 700));
                runs.push_back({first, count, rng() % 2 ? 1 : int(rng() % 9) - 4});
                pos = first + count;
            }
            // The first gap can already lead past the end of a short list, and then there is
            // nothing to move.
            if (runs.empty())
                continue;
            const int before = int(rng() % (ref.size() + 1));
            // Only a place strictly inside a run is refused. The first row of a run and the place
            // just behind its last row are both valid.
            const bool inside = std::any_of(runs.begin(), runs.end(), [&](const CTreeRowList::Run& r) {
                return before > r.nFirst && before < r.nFirst + r.nCount;
            });
            const int moved = rows.MoveRuns(runs, before);
            if (inside) {
                ASSERT_EQ(moved, -1);
                continue;
            }
            std::vector<Ref> taken;
            std::vector<bool> going(ref.size(), false);
            // The place counts in old indexes, so each row taken from in front of it lowers it by
            // one. With runs of rows 1-2 and row 5 and before = 4, rows 1 and 2 go and the place
            // becomes 2, which MoveRuns must also return.
            int place = before;
            for (const CTreeRowList::Run& r : runs) {
                for (int i = r.nFirst; i < r.nFirst + r.nCount; ++i) {
                    Ref row = ref[size_t(i)];
                    row.level = std::clamp(row.level + r.nLevelDelta, 0, 64);
                    taken.push_back(row);
                    going[size_t(i)] = true;
                    place -= i < before ? 1 : 0;
                }
            }
            std::vector<Ref> kept;
            for (size_t i = 0; i < ref.size(); ++i)
                if (!going[i])
                    kept.push_back(ref[i]);
            kept.insert(kept.begin() + place, taken.begin(), taken.end());
            ref = std::move(kept);
            ASSERT_EQ(moved, place);
        } else if (op < 9) {
            const int first = int(rng() % ref.size());
            const int count = 1 + int(rng() % std::min<size_t>(ref.size() - size_t(first), rng() % 3 ? 5 : 2000));
            int before = int(rng() % (ref.size() + 1));
            const int delta = int(rng() % 9) - 4;
            // The run's own start and end are valid places: the rows stay where they are but still
            // get the level change.
            const bool inside = before > first && before < first + count;
            const int moved = rows.MoveRows(first, count, before, delta);
            if (inside) {
                ASSERT_EQ(moved, -1);
                continue;
            }
            std::vector<Ref> run(ref.begin() + first, ref.begin() + first + count);
            ref.erase(ref.begin() + first, ref.begin() + first + count);
            // The place was given in indexes from before the removal. With first 2, count 3 and
            // before 7, it is 4 once the run is out.
            if (before > first)
                before -= count;
            for (Ref& r : run)
                r.level = std::clamp(r.level + delta, 0, 64);
            ref.insert(ref.begin() + before, run.begin(), run.end());
            ASSERT_EQ(moved, before);
        } else if (op < 11) {
            const int first = int(rng() % ref.size());
            // AddToLevels takes the last row inclusively, not a count.
            const int last = std::min(int(ref.size()) - 1, first + int(rng() % 700));
            const int delta = rng() % 2 ? 1 + int(rng() % 3) : -1 - int(rng() % 3);
            rows.AddToLevels(first, last, delta);
            for (int i = first; i <= last; ++i)
                ref[size_t(i)].level = std::clamp(ref[size_t(i)].level + delta, 0, 64);
        } else {
            const size_t i = rng() % ref.size();
            // Expanding first makes the delete take this one row only; the model has no expanded
            // state and relies on that.
            rows.Expand(int(i), TRUE);
            rows.DeleteRow(int(i));
            const int tag = ref[i].tag;
            ref.erase(ref.begin() + std::ptrdiff_t(i));
            std::erase_if(ids, [&](auto& p) { return p.second == tag; });
        }
        if (step % 61 == 0)
            ASSERT_NO_FATAL_FAILURE(check());
    }
    ASSERT_NO_FATAL_FAILURE(check());
    // Nothing moves for rows or places that do not exist.
    const int n = rows.GetCount();
    EXPECT_EQ(rows.MoveRows(-1, 1, 0), -1);
    EXPECT_EQ(rows.MoveRows(0, n + 1, n), -1);
    EXPECT_EQ(rows.MoveRows(0, 1, n + 1), -1);
    // A run of no rows is refused as well, not reported as moved.
    EXPECT_EQ(rows.MoveRows(0, 0, n), -1);
    // Runs out of order, or overlapping, move nothing either.
    EXPECT_EQ(rows.MoveRuns({{5, 2, 0}, {1, 2, 0}}, n), -1);
    // The first run covers rows 1 to 3, so the two share row 3.
    EXPECT_EQ(rows.MoveRuns({{1, 3, 0}, {3, 2, 0}}, n), -1);
    EXPECT_EQ(rows.MoveRuns({}, n), -1);
    // The refused calls must have left every row as it was, so the list is compared once more.
    ASSERT_NO_FATAL_FAILURE(check());
}
