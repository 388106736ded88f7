// Printing the browser view: to a real PDF file through the print command
// (read back with pdfinfo and pdftotext), the paper layout at 96 units per
// inch with its margins and line-wise page breaks, and the print preview
// inside the view's own frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/htmlpreview.h"
#include "browser/htmlview.h"
#include "html/htmlparser.h"
#include "platform/draw/dc_p.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/print.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "viewfixture.h"
#include "support/pump.h"

namespace {

struct PrintFixture : WithResources, ShownView {
    explicit PrintFixture(int cx = 500, int cy = 360) : ShownView(cx, cy)
    {
        frame->SetActiveView(view, FALSE);
        frame->RecalcLayout();
    }
    std::vector<CRect> TextBoxes()
    {
        std::vector<CRect> boxes;
        for (Element* e : doc.GetElementList()) {
            if (e->GetType() != TAG_TEXT)
                continue;
            auto* run = static_cast<BoxElement*>(e);
            for (const CLineBox* b = run->m_pLineBoxes; b; b = b->m_pNext)
                boxes.emplace_back(b->m_nLeft, b->m_nTop + run->m_nOriginY, b->m_nRight,
                                   b->m_nBottom + run->m_nOriginY);
        }
        return boxes;
    }
};

// A page of numbered paragraphs, several printed pages long.
std::string LongPage(int nParagraphs)
{
    std::string page = "<TITLE>Printed</TITLE><H1>Printed page</H1>";
    for (int i = 1; i <= nParagraphs; ++i)
        page += "<P>Paragraph " + std::to_string(i) +
                " has enough words in it to wrap once or twice on the paper, so that lines and not only "
                "paragraphs meet the page breaks.";
    return page;
}

// The print layout on a picture of a page of the given size and resolution,
// as the preview and the printer get it: page height, layout height and
// page count.
struct PaperLayout {
    LONG pageHeight = 0;
    LONG height = 0;
    UINT pages = 0;
    std::vector<CRect> boxes;
    std::vector<std::pair<std::string, CRect>> runs;  // each text run's span
};

PaperLayout LayOnPaper(PrintFixture& f, double inchesWide, double inchesHigh, int dpiX, int dpiY)
{
    QImage paper(int(inchesWide * dpiX), int(inchesHigh * dpiY), QImage::Format_RGB32);
    paper.setDotsPerMeterX(int(dpiX / 0.0254 + 0.5));
    paper.setDotsPerMeterY(int(dpiY / 0.0254 + 0.5));
    CDC dc;
    EXPECT_TRUE(AttachDevice(dc, &paper));
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    info.m_nCurPage = 1;
    CView* view = f.view;  // the printing operations as the print loop calls them
    view->OnBeginPrinting(&dc, &info);
    view->OnPrepareDC(&dc, &info);
    PaperLayout out;
    out.pageHeight = info.m_rectDraw.Height();
    out.height = f.view->GetLayout().GetTotalHeight();
    out.pages = info.GetMaxPage();
    out.boxes = f.TextBoxes();
    for (Element* e : f.doc.GetElementList())
        if (e->GetType() == TAG_TEXT)
            out.runs.emplace_back(e->GetText().str(), e->GetLineBoxRect(0));
    view->OnEndPrinting(&dc, &info);
    dc.Detach();
    return out;
}

bool RunTool(const QString& program, const QStringList& args, std::string& out)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    out = p.readAllStandardOutput().toStdString();
    return true;
}

// Answers the print dialog with printing to a PDF file.
void PrintToPdf(CModalResponder& responder, const CString& path)
{
    responder.AnswerDialog([path](CWnd* dlg) {
        auto* pd = dynamic_cast<CPrintDialog*>(dlg);
        if (!pd)
            return IDCANCEL;
        pd->PrintToFile(path);
        return IDOK;
    });
}

TEST(ViewPrintTest, PagesBreakBetweenLinesAtNinetySixUnitsPerInch)
{
    PrintFixture f;
    Feed(f.doc, LongPage(60));
    const std::vector<CRect> screen = f.TextBoxes();

    // A4's printable part at 96 and at 300 x 150 dots per inch: the same
    // paper layout.
    const PaperLayout a = LayOnPaper(f, 7.5, 10.5, 96, 96);
    const PaperLayout b = LayOnPaper(f, 7.5, 10.5, 300, 150);
    EXPECT_EQ(a.pageHeight, 1008);
    EXPECT_EQ(b.pageHeight, a.pageHeight);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.boxes, a.boxes) << "the aspect ratio holds with unequal resolutions";
    EXPECT_GT(a.pages, 2u);
    EXPECT_EQ(a.pages, UINT((a.height + a.pageHeight - 1) / a.pageHeight));

    // Margins: 45 at the sides, 75 at the top of the first page and around
    // every break; no line crosses a page's bottom margin.
    LONG nTop = 0x7FFFFFFF;
    for (const CRect& rc : a.boxes) {
        EXPECT_GE(rc.left, 45);
        EXPECT_LE(rc.right, 7.5 * 96 - 45 + 1);
        const LONG nPage = rc.top / a.pageHeight;
        EXPECT_EQ((rc.bottom - 1) / a.pageHeight, nPage) << "a line on two pages at " << rc.top;
        EXPECT_LE(rc.bottom, (nPage + 1) * a.pageHeight - 75) << rc.top;
        EXPECT_GE(rc.top - nPage * a.pageHeight, 75) << rc.top;
        nTop = std::min(nTop, rc.top);
    }
    EXPECT_EQ(nTop, 75);

    // The screen's layout is back afterwards, for the window's width.
    EXPECT_EQ(f.TextBoxes(), screen);
}

// A table row is printed on one page: its label, centred in the row, and
// its cells of several lines go to the next page together.
TEST(ViewPrintTest, TableRowsStayTogetherOnAPage)
{
    PrintFixture f;
    std::string page = LongPage(3) + "<TABLE border>";
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        page += "<TR><TH>Label " + n + "<TD>first " + n + "<BR>second " + n + "<BR>third " + n + "<BR>fourth " + n;
    }
    Feed(f.doc, page + "</TABLE><P>after");
    const PaperLayout a = LayOnPaper(f, 7.5, 10.5, 96, 96);
    ASSERT_GT(a.pages, 2u);
    auto find = [&](const std::string& text) {
        for (const auto& [s, rc] : a.runs)
            if (s == text)
                return rc;
        ADD_FAILURE() << "no run " << text;
        return CRect();
    };
    int nBreaks = 0;
    LONG nPrevTop = 0;
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        const CRect label = find("Label " + n), first = find("first " + n), fourth = find("fourth " + n);
        const LONG nPage = first.top / a.pageHeight;
        EXPECT_EQ(label.top / a.pageHeight, nPage) << "row " << i;
        EXPECT_EQ((label.bottom - 1) / a.pageHeight, nPage) << "row " << i;
        EXPECT_EQ((fourth.bottom - 1) / a.pageHeight, nPage) << "row " << i;
        EXPECT_LE(fourth.bottom, (nPage + 1) * a.pageHeight - 75) << "row " << i;
        EXPECT_GT(label.top, first.top) << "centred in its row";
        if (i > 0 && nPage != nPrevTop / a.pageHeight) {
            ++nBreaks;
            EXPECT_NEAR(first.top - nPage * a.pageHeight, 75 + 5, 5) << "row " << i << " starts the page";
        }
        nPrevTop = first.top;
    }
    EXPECT_GT(nBreaks, 0);
    EXPECT_GT(find("after").top, find("fourth 59").bottom);
}

TEST(ViewPrintTest, PrintsToAPdfFileInPageOrder)
{
    PrintFixture f;
    Feed(f.doc, LongPage(40));
    const std::vector<CRect> screen = f.TextBoxes();
    QTemporaryDir dir;
    const CString path = (dir.path() + "/page.pdf").toUtf8().constData();

    // The page count the printer's own page gives.
    CPrintDialog probe(FALSE);
    probe.PrintToFile(path);
    const CRect rcPaper = probe.GetPrintableRect(96, 96);
    ASSERT_GT(rcPaper.Height(), 300);
    const PaperLayout expected = LayOnPaper(f, rcPaper.Width() / 96.0, rcPaper.Height() / 96.0, 96, 96);

    CModalResponder responder;
    PrintToPdf(responder, path);
    f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(path.c_str())));
    std::string info;
    ASSERT_TRUE(RunTool("pdfinfo", {QString::fromUtf8(path.c_str())}, info));
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
    ASSERT_TRUE(m.hasMatch()) << info;
    EXPECT_EQ(m.captured(1).toUInt(), expected.pages)
        << "layout height " << expected.height << ", page " << expected.pageHeight;
    EXPECT_EQ(expected.pages, UINT((expected.height + expected.pageHeight - 1) / expected.pageHeight));

    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {"-layout", QString::fromUtf8(path.c_str()), "-"}, text));
    size_t at = text.find("Printed page");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
    for (int i = 1; i <= 40; ++i) {
        const size_t next = text.find("Paragraph " + std::to_string(i) + " has", at);
        ASSERT_NE(next, std::string::npos) << "paragraph " << i << " in order";
        at = next;
    }
    // Laid out for the window again.
    EXPECT_EQ(f.TextBoxes(), screen);

    // Cancelled: nothing printed, nothing laid out anew.
    QFile::remove(QString::fromUtf8(path.c_str()));
    responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(path.c_str())));
    EXPECT_EQ(f.TextBoxes(), screen);
}

// While a job runs the printing dialog names the document, the printer and
// the page, and the view's window takes no input; Cancel ends the job at the
// next page and gives the window back.
TEST(ViewPrintTest, PrintingDialogShowsTheJobAndCancelEndsIt)
{
    PrintFixture f;
    Feed(f.doc, LongPage(60));
    f.doc.SetTitle("Long page");
    QTemporaryDir dir;
    const CString path = (dir.path() + "/job.pdf").toUtf8().constData();
    CModalResponder responder;
    PrintToPdf(responder, path);

    std::vector<std::vector<std::string>> shown;
    std::vector<bool> frameEnabled;
    int nTurns = 0;
    std::function<void()> watch = [&]() {
        QWidget* pDialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Printing")
                pDialog = w;
        if (pDialog) {
            std::vector<std::string> texts;
            for (QLabel* label : pDialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts.push_back(label->text().toStdString());
            if (shown.empty() || shown.back() != texts) {
                shown.push_back(texts);
                frameEnabled.push_back(GetWidget(f.frame)->isEnabled());
            }
            if (std::find(texts.begin(), texts.end(), "Page 2") != texts.end()) {
                for (QPushButton* button : pDialog->findChildren<QPushButton*>())
                    if (button->text() == "Cancel")
                        button->click();
                return;
            }
        }
        if (++nTurns < 100000)
            QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);

    const std::string file = path.str();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Long page", "on the", "PDF", file, "Page 1"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Long page", "on the", "PDF", file, "Page 2"}));
    EXPECT_EQ(frameEnabled, (std::vector<bool>{false, false}));
    // The job ended there: the dialog is gone and the window takes input.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Printing");
    EXPECT_TRUE(GetWidget(f.frame)->isEnabled());
}

TEST(ViewPrintTest, PreviewRunsInsideTheFrameAndPrintsFromItsBar)
{
    PrintFixture f;
    Feed(f.doc, LongPage(30));
    const std::vector<CRect> screen = f.TextBoxes();
    f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    auto* preview = dynamic_cast<CHtmlPreview*>(f.frame->GetActiveView());
    ASSERT_NE(preview, nullptr) << "the preview is the frame's pane";
    EXPECT_EQ(preview->GetPrintView(), f.view);
    EXPECT_FALSE(f.view->IsWindowVisible());
    ASSERT_NE(f.frame->GetControlBar(AFX_IDW_PREVIEW_BAR), nullptr);
    const UINT nPages = preview->GetPrintInfo()->GetMaxPage();
    EXPECT_GT(nPages, 1u);

    // Page two shows text; the preview turns pages.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    QImage page;
    ASSERT_TRUE(preview->RenderPage(2, &page));
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 500);
    const QImage shot = GetWidget(preview)->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // Print from the bar: the preview closes and the print dialog runs.
    QTemporaryDir dir;
    const CString path = (dir.path() + "/preview.pdf").toUtf8().constData();
    CModalResponder responder;
    PrintToPdf(responder, path);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
    RunEventsFor(20);
    EXPECT_EQ(f.frame->GetActiveView(), f.view) << "the browser's view again";
    EXPECT_TRUE(f.view->IsWindowVisible());
    EXPECT_EQ(f.frame->GetControlBar(AFX_IDW_PREVIEW_BAR), nullptr);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].id, PRINTDLGORD);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(path.c_str())));
    EXPECT_EQ(f.TextBoxes(), screen);

    // Close puts the frame back as it was.
    f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    preview = dynamic_cast<CHtmlPreview*>(f.frame->GetActiveView());
    ASSERT_NE(preview, nullptr);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    RunEventsFor(20);
    EXPECT_EQ(f.frame->GetActiveView(), f.view);
    EXPECT_EQ(f.TextBoxes(), screen);
}

}  // namespace
