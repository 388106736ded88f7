// The multi-line edit control as the program and a user drive it: after
// every change its lines break where the whole text broken afresh breaks
// (changes inside a long paragraph, over line and paragraph ends, in a word
// longer than a line); the keys move, edit and undo over lines and
// paragraphs; and the program's positions count each line end two.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/textedit_p.h"
#include "platform/ui/wnd_p.h"

#include <QApplication>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

#include <string>
#include <vector>

namespace {
constexpr UINT kTextDlg = 7410;
constexpr UINT kText = 1411;

class CTextDlg : public CDialog {
public:
    CTextDlg() : CDialog(kTextDlg)
    {
        RegisterDialogResource({kTextDlg, "Text", 260, 160, {{DlgCtl::MultiLineEdit, kText, "", 5, 5, 240, 140, 0}}});
        EXPECT_TRUE(Create(kTextDlg));
        ShowWindow(SW_SHOW);
    }
    ~CTextDlg() override { DestroyWindow(); }
    CEdit& Edit() { return *static_cast<CEdit*>(GetDlgItem(int(kText))); }
    CTextEditWidget* Widget() { return dynamic_cast<CTextEditWidget*>(GetWidget(GetDlgItem(int(kText)))); }
    std::string Text()
    {
        CString s;
        GetDlgItemText(int(kText), s);
        return s.str();
    }
};

// The starts of every paragraph's lines.
std::vector<std::vector<int>> AllLines(CTextEditWidget* w)
{
    std::vector<std::vector<int>> lines;
    for (int p = 0; p < w->paragraphCount(); ++p)
        lines.push_back(w->LineStarts(p));
    return lines;
}

// The starts of the lines Qt's own layout of each whole paragraph gives at
// the control's width (its text less its margins of 4 each side).
std::vector<std::vector<int>> WholeLayoutLines(CTextEditWidget* w)
{
    std::vector<std::vector<int>> lines;
    for (const QString& paragraph : w->toPlainText().split(u'\n')) {
        QTextLayout layout(paragraph, w->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabStopDistance(80);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<int> starts;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w->viewport()->width() - 8);
            starts.push_back(line.textStart());
        }
        layout.endLayout();
        lines.push_back(starts.empty() ? std::vector<int>{0} : starts);
    }
    return lines;
}

std::string Words(int nWords, int nSeed)
{
    std::string text;
    for (int i = 0; i < nWords; ++i)
        text += (i ? " " : "") + std::string(size_t(1 + (i * 7 + nSeed) % 11), char('a' + (i + nSeed) % 26));
    return text;
}

// Each change, made as the program makes one (a selection replaced), leaves
// the lines a fresh control of the same size gives the same text: from the
// line before the change on, the lines were broken again until they met
// the old ones, and where they did the old ones hold. And those are the
// lines Qt's layout of each whole paragraph makes, though the control
// breaks a piece at a time.
TEST(MultiLineEdit, LinesAfterEachChangeAreThoseOfTheWholeTextBrokenAfresh)
{
    CTextDlg dlg, fresh;
    CTextEditWidget* w = dlg.Widget();
    ASSERT_NE(w, nullptr);
    const std::string text =
        Words(3000, 1) + "\n" + std::string(9000, 'w') + "\n" + Words(40, 2) + "\n\n" + Words(2000, 3);
    w->setPlainText(QString::fromStdString(text));
    std::string model = text;
    ASSERT_GT(w->LineStarts(0).size(), 100u);
    ASSERT_GT(w->LineStarts(1).size(), 20u);
    const int nLong = 3000 * 6;  // about where the first paragraph ends
    const struct {
        const char* what;
        int nAt, nLength;
        const char* insert;
    } changes[] = {
        {"a letter at the long paragraph's end", -1, 0, "x"},
        {"a blank in its middle", nLong / 2, 0, " "},
        {"a long word in its middle", nLong / 3, 0, "joinedtogetherwithnothingbetweenitsletters"},
        {"its first word shortened", 0, 2, ""},
        {"a line's first word shortened, so it fits on the line before", 0, 0, nullptr},
        {"words taken out over several lines", nLong / 4, 700, ""},
        {"a line end in its middle", nLong / 2 + 3, 0, "\n"},
        {"that line end taken out again", nLong / 2 + 3, 1, ""},
        {"a blank inside the long word", 0, 0, nullptr},
        {"two line ends in the long word", 0, 0, nullptr},
        {"a paragraph's end and the start of the next taken out", 0, 0, nullptr},
        {"the whole of a short paragraph replaced by lines", 0, 0, nullptr},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        int nAt = c.nAt, nLength = c.nLength;
        std::string insert = c.insert ? c.insert : "";
        const size_t nWord = model.find("wwww");
        if (std::string(c.what) == "a line's first word shortened, so it fits on the line before") {
            for (int nLine : w->LineStarts(0)) {
                const size_t nBlank = model.find(' ', size_t(nLine));
                if (nLine > 0 && nBlank != std::string::npos && nBlank - size_t(nLine) >= 3) {
                    nAt = nLine;
                    nLength = int(nBlank - size_t(nLine)) - 1;
                    break;
                }
            }
        } else if (std::string(c.what) == "a blank inside the long word") {
            nAt = int(nWord) + 4000;
            insert = " ";
        } else if (std::string(c.what) == "two line ends in the long word") {
            nAt = int(nWord) + 1000;
            insert = "A\nB\nC";
        } else if (std::string(c.what) == "a paragraph's end and the start of the next taken out") {
            nAt = int(nWord) - 30;
            nLength = 60;
        } else if (std::string(c.what) == "the whole of a short paragraph replaced by lines") {
            nAt = int(model.rfind("\n\n")) + 2;
            nLength = 0;
            insert = Words(300, 4) + "\n" + Words(5, 5);
        } else if (nAt < 0) {
            nAt = int(model.find('\n'));
        }
        // The program's count: each line end two.
        const int nCrLf = nAt + int(std::count(model.begin(), model.begin() + nAt, '\n'));
        const int nCrLfEnd = nAt + nLength + int(std::count(model.begin(), model.begin() + nAt + nLength, '\n'));
        dlg.Edit().SetSel(nCrLf, nCrLfEnd);
        std::string crlf;
        for (char ch : insert)
            crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        dlg.Edit().SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(crlf.c_str()));
        model.replace(size_t(nAt), size_t(nLength), insert);
        ASSERT_EQ(w->toPlainText().toStdString(), model);
        fresh.Widget()->setPlainText(QString::fromStdString(model));
        EXPECT_EQ(AllLines(w), AllLines(fresh.Widget()));
    }
    // Broken a piece at a time, the lines are those of the whole paragraph
    // laid out at once.
    EXPECT_EQ(AllLines(w), WholeLayoutLines(w));
}

// The keys over lines and paragraphs: up and down keep the column, Home and
// End stay on the line shown, Return splits a paragraph and Backspace at a
// paragraph's start joins it to the one before; Ctrl+Z takes each back, and
// what the program reads counts each line end two.
TEST(MultiLineEdit, KeysMoveEditAndUndoOverLinesAndParagraphs)
{
    CTextDlg dlg;
    CTextEditWidget* w = dlg.Widget();
    ASSERT_NE(w, nullptr);
    const std::string first = Words(60, 7), second = "second paragraph";
    dlg.SetDlgItemText(int(kText), (first + "\r\n" + second).c_str());
    const std::vector<int> lines = w->LineStarts(0);
    ASSERT_GE(lines.size(), 3u);
    w->setFocus();
    // Down from the middle of the first line lands in the middle of the
    // second, and up comes back to the same place.
    const int nMiddle = lines[1] / 2;
    w->setSelection(nMiddle, nMiddle);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_GE(w->cursorPosition(), lines[1]);
    EXPECT_LT(w->cursorPosition(), lines[2]);
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(w->cursorPosition(), nMiddle);
    // End stops at the line shown (before the blank it broke at), Home goes
    // to its start.
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(w->cursorPosition(), lines[1] - 1);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(w->cursorPosition(), lines[1]);
    // Down from the first paragraph's last line goes to the second.
    for (size_t i = 1; i < lines.size(); ++i)
        QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(w->cursorPosition(), int(first.size()) + 1);

    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClicks(w, "third");
    EXPECT_EQ(dlg.Text(), first + "\r\n" + second + "\r\nthird");
    int nStart = -1, nEnd = -1;
    dlg.Edit().GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, int(dlg.Text().size()));
    EXPECT_EQ(nEnd, nStart);
    // Backspace at the second paragraph's start joins it to the first.
    w->setSelection(int(first.size()) + 1, int(first.size()) + 1);
    QTest::keyClick(w, Qt::Key_Backspace);
    EXPECT_EQ(dlg.Text(), first + second + "\r\nthird");
    EXPECT_EQ(w->paragraphCount(), 2);
    // Each change taken back in turn.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dlg.Text(), first + "\r\n" + second + "\r\nthird");
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dlg.Text(), first + "\r\n" + second);
    // The whole text selected and typed over.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, "new");
    EXPECT_EQ(dlg.Text(), "new");
    EXPECT_EQ(w->paragraphCount(), 1);
}

}  // namespace
