// The Newsgroups dialog: the tree built from group names, Find Next in both
// modes, and the dialog itself offscreen (OK on a hierarchy row, a double
// click on a group, Collapse and Expand All).
#include "news/newsgroupsdlg.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/dialogclick.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// The names stay in the order given, so a test that needs rows must run SortNewsgroupNames on the
// array before BuildNewsgroupRows.
CStringArray Names(std::initializer_list<const char*> names)
{
    CStringArray array;
    for (const char* p : names)
        array.Add(p);
    return array;
}

// Each row as its level, "g" (group) or "h" (hierarchy) and its text.
std::vector<std::string> Dump(const CTreeRowList& rows)
{
    std::vector<std::string> out;
    // The text comes last, so a group reads "1 g alt.test". Comparing whole vectors of these lines
    // checks order, level and kind at once.
    for (int i = 0; i < rows.GetCount(); ++i)
        out.push_back(std::to_string(rows.GetLevel(i)) + (IsNewsgroupRow(rows, i) ? " g " : " h ") +
                      rows.GetText(i).c_str());
    return out;
}

}  // namespace

TEST(NewsgroupTree, RowsFromNameLists)
{
    struct Case {
        const char* what;
        std::vector<const char*> names;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"names without a dot are groups at level 0, no hierarchy row",
         {"junk", "control"},
         {"0 g control", "0 g junk"}},
        {"one dot: a level-0 row, the group under it",
         {"alt.test", "alt.binaries"},
         {"0 h alt", "1 g alt.binaries", "1 g alt.test"}},
        {"two dots and more: second parts at level 1, groups at level 2",
         {"comp.lang.c", "comp.lang.c.moderated", "comp.os.linux.misc", "comp.answers"},
         {"0 h comp", "1 g comp.answers", "1 h lang", "2 g comp.lang.c", "2 g comp.lang.c.moderated", "1 h os",
          "2 g comp.os.linux.misc"}},
        {"first parts that differ in case share the row of the name sorted first",
         {"alt.b", "Alt.a", "alt.c"},
         {"0 h Alt", "1 g Alt.a", "1 g alt.b", "1 g alt.c"}},
        {"a one-dot name between two-dot names makes the second part count again",
         {"rec.arts.sf", "rec.arts", "rec.arts.tv"},
         {"0 h rec", "1 g rec.arts", "1 h arts", "2 g rec.arts.sf", "2 g rec.arts.tv"}},
        {"byte order: upper case and digits before lower case",
         {"b.x", "B.x", "1.x"},
         {"0 h 1", "1 g 1.x", "0 h B", "1 g B.x", "1 g b.x"}},
        {"an empty list gives no rows", {}, {}},
    };
    for (const Case& c : cases) {
        CStringArray array;
        for (const char* p : c.names)
            array.Add(p);
        // The cases list their names unsorted, and the expected rows depend on this step. "Alt.a"
        // sorts before "alt.b" because 'A' is 65 and 'a' is 97, which is why the row they share
        // reads "Alt".
        SortNewsgroupNames(array);
        CTreeRowList rows;
        BuildNewsgroupRows(array, rows);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
        EXPECT_EQ(Dump(rows), c.rows) << c.what;
    }
}

TEST(NewsgroupTree, ShellSortOrdersLargeListsByBytes)
{
    CStringArray names;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        // 7919 and 5000 have no common factor, so the product modulo 5000 takes each value from 0
        // to 4999 once, in scattered order. With no duplicate names there is just one correct
        // result, whether or not the sort is stable.
        const std::string name = "g" + std::to_string((i * 7919) % 5000) + (i % 3 ? ".Misc" : ".misc");
        names.Add(name.c_str());
        expected.push_back(name);
    }
    // std::string compares characters as unsigned bytes, so "g10.misc" comes after "g1.Misc": '0'
    // is 48 and '.' is 46.
    std::sort(expected.begin(), expected.end());
    SortNewsgroupNames(names);
    // ASSERT stops at the first wrong position, as one misplaced name could otherwise report
    // thousands of lines.
    for (int i = 0; i < names.GetSize(); ++i)
        ASSERT_EQ(std::string(names[i].c_str()), expected[size_t(i)]) << i;
}

TEST(NewsgroupTree, FindNextInBothModesWraps)
{
    CStringArray array = Names({"alt.news", "alt.newsgroups.help", "comp.news.admin", "news.answers", "misc.test"});
    SortNewsgroupNames(array);
    CTreeRowList rows;
    BuildNewsgroupRows(array, rows);
    // 0 h alt, 1 g alt.news, 2 h newsgroups, 3 g alt.newsgroups.help, 4 h comp,
    // 5 h news, 6 g comp.news.admin, 7 h misc, 8 g misc.test, 9 h news, 10 g news.answers
    ASSERT_EQ(rows.GetCount(), 11) << testing::PrintToString(Dump(rows));
    struct Case {
        // The search begins at the row after the caret, so -1 begins at row 0. From caret 6,
        // "news" skips rows 7 and 8 and stops at 9.
        int caret;
        const char* text;
        int mode;
        // -1 stands for no match after a full round of the rows.
        int found;
    };
    const Case cases[] = {
        // Contains: any row, hierarchy rows too, letter case ignored.
        {-1, "NEWS", kFindContains, 1},
        {1, "news", kFindContains, 2},
        {6, "news", kFindContains, 9},
        {10, "news", kFindContains, 1},  // wraps past the last row
        {3, "HELP", kFindContains, 3},   // comes round to the row itself
        {4, "nothing", kFindContains, -1},
        // Starts with: hierarchy rows passed over.
        {-1, "news", kFindStartsWith, 10},
        {-1, "ALT.NEWSG", kFindStartsWith, 3},
        {3, "alt.", kFindStartsWith, 1},  // wraps
        {-1, "comp", kFindStartsWith, 6},
        {-1, "misc.", kFindStartsWith, 8},
        {-1, "newsgroups", kFindStartsWith, -1},  // only a hierarchy row begins so
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNewsgroupRow(rows, c.caret, c.text, c.mode), c.found)
            << c.caret << " \"" << c.text << "\" mode " << c.mode;
}

TEST(NewsgroupTree, CollapseAndExpandAllFromTheFirstRowWithChildren)
{
    // Sorted, these give eight rows: alt, alt.a, comp, lang, comp.lang.c, lone, misc, misc.x.
    // "lone" has no children and stands between hierarchy rows, so both passes must carry on
    // beyond it to reach misc.
    CStringArray array = Names({"lone", "alt.a", "comp.lang.c", "misc.x"});
    SortNewsgroupNames(array);
    CTreeRowList rows;
    BuildNewsgroupRows(array, rows);
    ExpandNewsgroupRows(rows, TRUE);
    std::vector<int> shown;
    rows.GetShownRows(shown);
    EXPECT_EQ(int(shown.size()), 8) << "the level-1 hierarchy row opens too";
    ExpandNewsgroupRows(rows, FALSE);
    // The vector still holds the eight rows of the first call; the four texts expected below
    // require that the call replaces them.
    rows.GetShownRows(shown);
    std::vector<std::string> texts;
    for (int n : shown)
        texts.emplace_back(rows.GetText(n).c_str());
    EXPECT_EQ(texts, (std::vector<std::string>{"alt", "comp", "lone", "misc"}));
}

class NewsgroupsDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    // Each test gets a new fixture, so queued answers and the record of questions don't carry over
    // from one test to the next.
    CModalResponder m_answers;
};

TEST_F(NewsgroupsDlgTest, OkOnAHierarchyRowStaysAndADoubleClickOnAGroupChoosesIt)
{
    CNewsgroupsDlg dlg;
    dlg.m_groups.Add("comp.lang.c");
    dlg.m_groups.Add("alt.test");
    // DoModal doesn't return until the dialog ends, so the steps are handed over beforehand and
    // run while it is open.
    m_answers.AnswerDialog([&](CWnd*) {
        CTreeWnd& tree = dlg.GetTree();
        EXPECT_EQ(tree.GetShownRows().size(), 2u) << "collapsed at the start";
        tree.ClickRow(0);
        // The answer is queued before the click because the message box opens and must be answered
        // inside ClickButton.
        m_answers.Answer(IDOK);
        ClickButton(&dlg, IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(m_answers.Asked().back().text,
                  "Please select a newsgroup. Newsgroups are identified by newspaper bundles.");
        // A double click on a row with rows below opens it; on a group, OK.
        tree.DoubleClickRow(0);
        EXPECT_TRUE(dlg.GetRows().IsExpanded(0));
        // Row 1 is alt.test, hidden until the double click on row 0 opened "alt".
        tree.DoubleClickRow(1);
        return IDCANCEL;
    });
    // The callback returns IDCANCEL, so IDOK here shows that the double click had already ended
    // the dialog. Had it not, the result would be IDCANCEL, as in the next test.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_strChosen.c_str()), "alt.test");
}

TEST_F(NewsgroupsDlgTest, FindNextSelectsTheRowOrSaysNotFoundAndClearsTheSelection)
{
    CNewsgroupsDlg dlg;
    for (const char* p : {"alt.news", "news.answers", "comp.news.admin"})
        dlg.m_groups.Add(p);
    m_answers.AnswerDialog([&](CWnd*) {
        // Both buttons are set by hand, so the mode doesn't depend on one button clearing the
        // other.
        static_cast<CButton*>(dlg.GetDlgItem(IDC_NG_FIND_CONTAINS))->SetCheck(0);
        static_cast<CButton*>(dlg.GetDlgItem(IDC_NG_FIND_STARTS))->SetCheck(1);
        // Searched from the top, Contains would stop at alt.news. Reaching news.answers shows that
        // the dialog passed on the chosen mode and skipped the two "news" hierarchy rows.
        dlg.SetDlgItemText(IDC_NG_SEARCH_TEXT, "news");
        ClickButton(&dlg, IDC_NG_FIND_NEXT);
        const int nFound = dlg.GetTree().GetCaretRow();
        EXPECT_EQ(std::string(dlg.GetRows().GetText(nFound).c_str()), "news.answers");
        EXPECT_TRUE(dlg.GetRows().IsSelected(nFound));
        // The group lies below the collapsed "news" row, so Find Next must also have opened its
        // parent.
        EXPECT_TRUE(dlg.GetRows().IsShown(nFound));
        dlg.SetDlgItemText(IDC_NG_SEARCH_TEXT, "nowhere");
        m_answers.Answer(IDOK);
        ClickButton(&dlg, IDC_NG_FIND_NEXT);
        EXPECT_EQ(m_answers.Asked().back().text, "The search text was not found.");
        EXPECT_EQ(dlg.GetRows().GetSelectedCount(), 0);
        ClickButton(&dlg, IDC_NG_EXPAND_ALL);
        EXPECT_EQ(dlg.GetTree().GetShownRows().size(), 7u);  // comp's "news" row opens too
        ClickButton(&dlg, IDC_NG_COLLAPSE_ALL);
        // The three rows left are the first parts: alt, comp and news.
        EXPECT_EQ(dlg.GetTree().GetShownRows().size(), 3u);
        return IDCANCEL;
    });
    // Nothing in the callback ends the dialog, so its return value becomes the result.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
