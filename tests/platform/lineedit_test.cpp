// The one-line edit box as a user drives it, through Qt Test's keys and
// clicks: moves, selections, deletions, the undo history and the clipboard
// on a short text, and the same on a text of a million characters, which it
// keeps whole and shows from the cursor's part.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/wnd_p.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {
constexpr UINT kEditDlg = 7400;
constexpr UINT kEdit = 1401, kOther = 1402, kPassword = 1403;

// A real dialog with three edit boxes, two plain and one password box, that the tests drive
// through their Qt widgets. It is created in the constructor and destroyed in the destructor, so a
// test needs just one local variable, and each new object starts with fresh boxes.
class CEditDlg : public CDialog {
public:
    CEditDlg() : CDialog(kEditDlg)
    {
        // The template has to be registered before Create asks for it by the same number. Each
        // construction registers it again, as the password test does once per case.
        RegisterDialogResource({kEditDlg,
                                "Edits",
                                200,
                                60,
                                {
                                    {DlgCtl::Edit, kEdit, "", 5, 5, 150, 12, 0},
                                    {DlgCtl::Edit, kOther, "", 5, 22, 150, 12, 0},
                                    {DlgCtl::Edit, kPassword, "", 5, 39, 150, 12, ES_PASSWORD},
                                }});
        EXPECT_TRUE(Create(kEditDlg));
    }
    // Destroyed here, while the object is still a CEditDlg: once the base destructor runs,
    // WindowProc no longer resolves to the override below.
    ~CEditDlg() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The high word of wParam carries the notification code. The control's number in the low
        // word is not looked at, so a change in any of the three boxes is counted, and the message
        // still goes on to the base class.
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
            ++m_nChanges;
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // The cast is unchecked and the pointer is dereferenced at once, so nID must be one of the
    // dialog's edit boxes.
    CEdit& Edit(UINT nID) { return *static_cast<CEdit*>(GetDlgItem(int(nID))); }
    QWidget* Widget(UINT nID) { return GetWidget(GetDlgItem(int(nID))); }
    std::string Text(UINT nID = kEdit)
    {
        CString s;
        GetDlgItemText(int(nID), s);
        return s.str();
    }
    std::pair<int, int> Sel(UINT nID = kEdit)
    {
        // Starts at -1 so that a GetSel that wrote nothing could not pass for a cursor at 0.
        int a = -1, b = -1;
        Edit(nID).GetSel(a, b);
        return {a, b};
    }
    int m_nChanges = 0;
};

// One user action: a key with its modifiers, the platform's keys for a
// standard command, or text typed.
struct Act {
    // An action uses one of its three forms, and the defaults mark the others as unused. The order
    // of the fields matters, because K, T and S fill them by position.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    const char* text = nullptr;
    QKeySequence::StandardKey command = QKeySequence::UnknownKey;
};
Act K(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {key, mods, nullptr}; }
Act T(const char* text) { return {Qt::Key_unknown, Qt::NoModifier, text}; }
Act S(QKeySequence::StandardKey command) { return {Qt::Key_unknown, Qt::NoModifier, nullptr, command}; }

void Do(QWidget* w, const std::vector<Act>& acts)
{
    for (const Act& a : acts) {
        // Text is tested first and the standard command second; a plain key is what remains.
        // Standard commands go through QKeySequence so that the platform's own binding is pressed.
        if (a.text)
            QTest::keyClicks(w, a.text);
        else if (a.command != QKeySequence::UnknownKey)
            QTest::keySequence(w, QKeySequence(a.command));
        else
            QTest::keyClick(w, a.key, a.mods);
    }
}
}  // namespace

// Runs a table of short editing sessions in one box. Each row gives the starting text, the
// actions, and the text and selection that must result; equal selection ends mean a bare cursor.
TEST(LineEdit, KeysMoveSelectDeleteAndUndoAsInAOneLineBox)
{
    CEditDlg dlg;
    QWidget* w = dlg.Widget(kEdit);
    w->setFocus();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    struct Row {
        const char* what;
        const char* start;
        std::vector<Act> acts;
        const char* text;
        int nSelStart, nSelEnd;
    };
    // For example, in the row where Right ends a selection, Home and two shifted Rights select 0
    // to 2 with the cursor at 2. The plain Right steps to 3 instead of stopping at 2, so the x
    // makes "abcxd" and leaves the cursor at 4. In the row about a new step, the y goes in at 3,
    // and undo takes back the y but keeps the x.
    const Row rows[] = {
        {"typing at the end", "abc", {T("xy")}, "abcxy", 5, 5},
        {"left, then typing", "abc", {K(Qt::Key_Left), T("x")}, "abxc", 3, 3},
        {"home and delete", "abc", {K(Qt::Key_Home), K(Qt::Key_Delete)}, "bc", 0, 0},
        {"backspace", "abc", {K(Qt::Key_Backspace), K(Qt::Key_Backspace)}, "a", 1, 1},
        {"a selection typed over",
         "hello world",
         {K(Qt::Key_Home), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift),
          K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), T("J")},
         "J world",
         1,
         1},
        {"a selection left with the cursor at its end", "abc", {K(Qt::Key_Home), K(Qt::Key_End, shift)}, "abc", 0, 3},
        {"right ends a selection, a step on from the cursor",
         "abcd",
         {K(Qt::Key_Home), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), K(Qt::Key_Right), T("x")},
         "abcxd",
         4,
         4},
        {"left ends a selection, a step back from the cursor",
         "abcd",
         {K(Qt::Key_Home), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), K(Qt::Key_Left), T("x")},
         "axbcd",
         2,
         2},
        {"the same backwards",
         "abcd",
         {K(Qt::Key_Left, shift), K(Qt::Key_Left, shift), K(Qt::Key_Left), T("x")},
         "axbcd",
         2,
         2},
        {"select all typed over", "abc", {S(QKeySequence::SelectAll), T("z")}, "z", 1, 1},
        {"next word", "one two three", {K(Qt::Key_Home), K(Qt::Key_Right, ctrl), T("X")}, "one Xtwo three", 5, 5},
        {"previous word", "one two three", {K(Qt::Key_Left, ctrl), T("X")}, "one two Xthree", 9, 9},
        {"a word deleted backwards", "one two", {K(Qt::Key_Backspace, ctrl)}, "one ", 4, 4},
        {"a word deleted forwards", "one two", {K(Qt::Key_Home), K(Qt::Key_Delete, ctrl)}, "two", 0, 0},
        {"a selection to the start typed over",
         "abc def",
         {K(Qt::Key_Left), K(Qt::Key_Home, shift), T("x")},
         "xf",
         1,
         1},
        {"a selection deleted",
         "abcdef",
         {K(Qt::Key_Home), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), K(Qt::Key_Delete)},
         "cdef",
         0,
         0},
        {"typing undone whole", "abc", {T("xyz"), S(QKeySequence::Undo)}, "abc", 3, 3},
        {"and done again", "abc", {T("xyz"), S(QKeySequence::Undo), S(QKeySequence::Redo)}, "abcxyz", 6, 6},
        {"a move starts a new step", "abc", {T("x"), K(Qt::Key_Left), T("y"), S(QKeySequence::Undo)}, "abcx", 3, 3},
        {"copied and pasted",
         "abc",
         {S(QKeySequence::SelectAll), S(QKeySequence::Copy), K(Qt::Key_End), S(QKeySequence::Paste)},
         "abcabc",
         6,
         6},
        {"cut",
         "abc",
         {K(Qt::Key_Left, shift), S(QKeySequence::Cut), K(Qt::Key_Home), S(QKeySequence::Paste)},
         "cab",
         1,
         1},
        {"enter is the dialog's", "abc", {K(Qt::Key_Return)}, "abc", 3, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Setting the text also puts the cursor at its end, which the rows that don't begin with
        // Home rely on. It replaces whatever the previous row left.
        dlg.SetDlgItemText(kEdit, r.start);
        // Read after the text is set, so a notification caused by the setting itself cannot count
        // as one caused by the row's actions.
        const int nBefore = dlg.m_nChanges;
        Do(w, r.acts);
        EXPECT_EQ(dlg.Text(), r.text);
        EXPECT_EQ(dlg.Sel(), std::make_pair(r.nSelStart, r.nSelEnd));
        // The parent hears of each change.
        if (std::string(r.text) != r.start)
            EXPECT_GT(dlg.m_nChanges, nBefore);
    }
    // The box's own Undo, as the edit menu and EM_UNDO reach it.
    dlg.SetDlgItemText(kEdit, "abc");
    // The rows above left plenty of edits behind, so this also shows that setting the text empties
    // the undo history.
    EXPECT_FALSE(dlg.Edit(kEdit).CanUndo());
    QTest::keyClicks(w, "d");
    EXPECT_TRUE(dlg.Edit(kEdit).CanUndo());
    dlg.Edit(kEdit).Undo();
    EXPECT_EQ(dlg.Text(), "abc");
}

TEST(LineEdit, AMillionCharactersAreKeptWholeAndShownFromTheCursorsPart)
{
    CEditDlg dlg;
    QWidget* w = dlg.Widget(kEdit);
    w->setFocus();
    std::string text;
    // The numbered words make each stretch of the text different, so a lost, repeated or shifted
    // piece would show in the comparison. The loop stops at the first length of a million or more,
    // hence n is taken from the text.
    for (int i = 0; text.size() < 1000000; ++i)
        text += "word" + std::to_string(i) + " ";
    const int n = int(text.size());
    dlg.SetDlgItemText(kEdit, text.c_str());
    // A text set by the program leaves the cursor behind its last character, here at n.
    EXPECT_EQ(dlg.Sel(), std::make_pair(n, n));
    // (Compared whole, and told by their lengths: too long to read.)
    std::string back = dlg.Text();
    EXPECT_EQ(back.size(), text.size());
    EXPECT_TRUE(back == text);

    // Deleting at either end and in the middle takes one character each.
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClick(w, Qt::Key_Home);
    QTest::keyClick(w, Qt::Key_Delete);
    // Equal ends place the cursor without selecting anything, so the Delete takes the single
    // character at 500000, counted in the text already shortened at its front.
    dlg.Edit(kEdit).SetSel(500000, 500000);
    QTest::keyClick(w, Qt::Key_Delete);
    // Of n characters the first and the last are gone, which leaves n - 2 starting at 1. The erase
    // then mirrors the third deletion, so n - 3 remain.
    std::string expected = text.substr(1, n - 2);
    expected.erase(500000, 1);
    back = dlg.Text();
    EXPECT_EQ(back.size(), expected.size());
    EXPECT_TRUE(back == expected);
    // Typing into a text the program set beyond the typing limit adds
    // nothing; typed over a selection it replaces it.
    QTest::keyClicks(w, "x");
    EXPECT_EQ(dlg.Text().size(), expected.size());
    QTest::keySequence(w, QKeySequence::SelectAll);
    QTest::keyClicks(w, "x");
    EXPECT_EQ(dlg.Text(), "x");
    // One undo must bring back the whole text that the x replaced. The three deletions stay done,
    // as expected already leaves them out.
    QTest::keySequence(w, QKeySequence::Undo);
    back = dlg.Text();
    EXPECT_TRUE(back == expected) << back.size();

    // Shown at its start and at its end as a box holding only the
    // characters there shows them (no box has the focus: no caret).
    QWidget* pOther = dlg.Widget(kOther);
    // The two pictures can match only if both boxes have the same size.
    pOther->resize(w->size());
    w->clearFocus();
    // Puts the cursor at nCursor in the long text and at nPartCursor in a box holding just the
    // part, then compares the two boxes pixel by pixel.
    auto same = [&](int nCursor, const std::string& part, int nPartCursor) {
        dlg.Edit(kEdit).SetSel(nCursor, nCursor);
        dlg.SetDlgItemText(kOther, part.c_str());
        dlg.Edit(kOther).SetSel(nPartCursor, nPartCursor);
        return w->grab().toImage() == pOther->grab().toImage();
    };
    const int nLeft = int(back.size());
    // The part has to be longer than the box can show, or its end would come into view and spoil
    // the match. At the far end the cursor stands at 300, the end of the part, as it stands at
    // nLeft in the whole text.
    EXPECT_TRUE(same(0, back.substr(0, 300), 0));
    EXPECT_TRUE(same(nLeft, back.substr(nLeft - 300), 300));
    // The counter-check: a part starting one character later must look different, otherwise the
    // two matches above would prove nothing.
    EXPECT_FALSE(same(0, back.substr(1, 300), 0));
}

TEST(LineEdit, ClicksPlaceTheCursorAndADoubleClickTakesAWord)
{
    CEditDlg dlg;
    QWidget* w = dlg.Widget(kEdit);
    dlg.SetDlgItemText(kEdit, "one two three");
    // Measured with the box's own font, so the width of the text before a position gives the pixel
    // at which to click.
    const QFontMetrics fm(w->font());
    // The text starts a few pixels in, after the frame and the margin.
    auto xOf = [&](const char* pszBefore) { return 4 + fm.horizontalAdvance(QString(pszBefore)); };
    const int y = w->height() / 2;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(xOf("one"), y));
    EXPECT_EQ(dlg.Sel(), std::make_pair(3, 3));
    // A shifted click keeps the anchor of the click before it, at 3, and moves the other end to 7,
    // the length of "one two".
    QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(xOf("one two"), y));
    EXPECT_EQ(dlg.Sel(), std::make_pair(3, 7));
    // The click falls inside "two", which covers 4 to 7; the spaces around the word are not taken.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(xOf("one tw"), y));
    EXPECT_EQ(dlg.Sel(), std::make_pair(4, 7));
}

TEST(LineEdit, APasswordIsTypedAndKeptButNeverCopied)
{
    CEditDlg dlg;
    QWidget* w = dlg.Widget(kPassword);
    w->setFocus();
    // A known text goes in first, so a copy that replaced or emptied the clipboard would be
    // noticed.
    QApplication::clipboard()->setText("before");
    QTest::keyClicks(w, "secret");
    QTest::keySequence(w, QKeySequence::SelectAll);
    QTest::keySequence(w, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
    // The mask concerns display and copying; the program still reads the real text.
    EXPECT_EQ(dlg.Text(kPassword), "secret");
    // Shown as the same number of mask characters as any other six.
    dlg.SetDlgItemText(kPassword, "abcdef");
    // Both pictures follow a SetDlgItemText of six characters, so the cursor stands at the same
    // place in each and just the letters differ.
    const QImage masked = w->grab().toImage();
    dlg.SetDlgItemText(kPassword, "secret");
    EXPECT_TRUE(w->grab().toImage() == masked);
}

// Undo in a password box never brings hidden text back: after a cut, a
// typing over or a deletion it clears the box, and redo restores nothing.
TEST(LineEdit, UndoInAPasswordBoxClearsItAndNeverRestoresTheHiddenText)
{
    struct Case {
        const char* name;
        std::vector<Act> acts;
    };
    // The actions leave different remains of "secret": nothing after the cut, "x" after the typing
    // over and "secr" after two backspaces. One undo must end with an empty box in all three
    // cases.
    const std::vector<Case> cases = {
        {"cut", {S(QKeySequence::SelectAll), S(QKeySequence::Cut)}},
        {"typed over", {S(QKeySequence::SelectAll), T("x")}},
        {"deleted", {K(Qt::Key_Backspace), K(Qt::Key_Backspace)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so no undo history carries over from the one before.
        CEditDlg dlg;
        QWidget* w = dlg.Widget(kPassword);
        w->setFocus();
        QTest::keyClicks(w, "secret");
        Do(w, c.acts);
        QTest::keySequence(w, QKeySequence::Undo);
        EXPECT_EQ(dlg.Text(kPassword), "");
        // A further undo followed by a redo must not find an older state to return to either.
        QTest::keySequence(w, QKeySequence::Undo);
        QTest::keySequence(w, QKeySequence::Redo);
        EXPECT_EQ(dlg.Text(kPassword), "");
        // The edit message answers alike.
        QTest::keyClicks(w, "again");
        // The range 0 to -1 selects the whole text, as with EM_SETSEL.
        dlg.Edit(kPassword).SetSel(0, -1);
        QTest::keySequence(w, QKeySequence::Cut);
        dlg.Edit(kPassword).Undo();
        EXPECT_EQ(dlg.Text(kPassword), "");
    }
}
