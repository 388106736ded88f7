#include "browser/historydlg.h"

#include "browser/history.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "support/pump.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Column(CHistoryDlg& dlg, int nColumn)
{
    std::vector<std::string> texts;
    for (int i = 0; i < dlg.GetList().GetRowCount(); ++i)
        texts.push_back(dlg.GetList().GetRowText(i, nColumn).str());
    return texts;
}

// With VELNARO_SCREENSHOT_DIR set, the dialog is saved as it shows.
void SaveShot(CWnd* pDialog, const char* pszName)
{
    const QByteArray dir = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    RunEventsFor(100);
    EXPECT_TRUE(GetWidget(pDialog)->grab().toImage().save(QString(dir) + "/" + pszName));
}

void ClickHeading(CHistoryDlg& dlg, int nColumn)
{
    dlg.GetList().SortRows(nColumn);
    dlg.SendMessage(WM_COMMAND, MAKELONG(1000, CLN_SORTCHANGE), reinterpret_cast<LPARAM>(dlg.GetList().m_hWnd));
}

class HistoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        // Last visits: the last day of a year, then the first of the next
        // (whose short date sorts first as text), then a day in between.
        m_history.RecordVisit("http://old.example.com/", CTime(2025, 12, 31, 12, 0, 0));
        m_history.RecordVisit("http://new.example.com/", CTime(2026, 1, 1, 12, 0, 0));
        m_history.RecordVisit("http://mid.example.com/", CTime(2025, 6, 1, 12, 0, 0));
        m_history.RecordVisit("http://old.example.com/", CTime(2025, 12, 31, 12, 0, 0));
        m_history.SetTitle("http://new.example.com/", "Zebra news");
    }
    CURLHistory m_history;
    CModalResponder m_responder;
};

// Newest first visit on top; the columns sort as their kind says; Go To
// gives the row's address.
TEST_F(HistoryDialogTest, ListsSortsAndGoesTo)
{
    CHistoryDlg dlg(&m_history);
    m_responder.AnswerDialog([&](CWnd*) {
        // At first by the first column, the title.
        EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"http://mid.example.com/", "http://old.example.com/",
                                                            "http://new.example.com/"}));
        EXPECT_EQ(Column(dlg, 0),
                  (std::vector<std::string>{"http://mid.example.com/", "http://old.example.com/", "Zebra news"}));
        EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"1", "2", "1"}));
        EXPECT_EQ(Column(dlg, 2)[1], CHistoryDlg::FormatLastVisit(*m_history.GetAt(0)).str());
        dlg.GetList().SelectRow(2);
        SaveShot(&dlg, "history.png");
        ClickHeading(dlg, 2);  // Last Visit: newest first, by the time itself
        EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"http://new.example.com/", "http://old.example.com/",
                                                            "http://mid.example.com/"}));
        ClickHeading(dlg, 3);  // Visits: most first
        EXPECT_EQ(Column(dlg, 1)[0], "http://old.example.com/");
        ClickHeading(dlg, 0);  // Title: as text
        EXPECT_EQ(Column(dlg, 0),
                  (std::vector<std::string>{"http://mid.example.com/", "http://old.example.com/", "Zebra news"}));
        // Go To without a selection does nothing; with one it ends the dialog.
        dlg.GetList().SelectRow(-1);
        dlg.OnGoTo();
        dlg.GetList().SelectRow(2);
        dlg.OnGoTo();
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strChosen.str(), "http://new.example.com/");
}

// Properties edits the comments of the chosen entry (and nothing else);
// Empty asks first and keeps everything on No.
TEST_F(HistoryDialogTest, PropertiesAndEmpty)
{
    CHistoryDlg dlg(&m_history);
    m_responder.AnswerDialog([&](CWnd*) {
        dlg.GetList().SelectRow(2);  // "Zebra news"
        m_responder.AnswerDialog([&](CWnd* details) {
            CString text;
            details->GetDlgItemText(1207, text);
            EXPECT_EQ(text.str(), "http://new.example.com/");
            details->GetDlgItemText(1274, text);
            EXPECT_EQ(text.str(), "Zebra news");
            details->GetDlgItemText(1277, text);
            EXPECT_EQ(text.str(), "1");
            details->SetDlgItemText(1274, "Changed title");
            details->SetDlgItemText(1156, "Read again\r\nlater");
            details->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        dlg.OnProperties();
        EXPECT_EQ(m_history.GetAt(1)->m_strComments.str(), "Read again\r\nlater");
        EXPECT_EQ(m_history.GetAt(1)->m_strTitle.str(), "Zebra news");
        m_responder.Answer(IDNO);
        dlg.OnEmpty();
        EXPECT_EQ(dlg.GetList().GetRowCount(), 3);
        m_responder.Answer(IDYES);
        dlg.OnEmpty();
        EXPECT_EQ(dlg.GetList().GetRowCount(), 0);
        return IDCANCEL;
    });
    dlg.DoModal();
    ASSERT_GE(m_responder.Asked().size(), 3u);
    const ModalQuestion& q = m_responder.Asked()[2];
    EXPECT_EQ(q.text, "Are you sure you want to permanently erase the history list?");
    EXPECT_EQ(q.caption, "Clear History");
    EXPECT_EQ(m_history.GetCount(), 0);
    EXPECT_EQ(m_history.GetCurrentPosition(), -1);
}

TEST_F(HistoryDialogTest, DetailsKeepCommentsOnlyAfterOk)
{
    CURLInfo* p = m_history.GetAt(1);
    m_responder.AnswerDialog([](CWnd* details) {
        details->SetDlgItemText(1156, "Noted");
        SaveShot(details, "document-details.png");
        details->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    CDocumentDetailsDlg ok(p);
    ok.DoModal();
    EXPECT_EQ(p->m_strComments.str(), "Noted");
    EXPECT_EQ(p->m_strTitle.str(), "Zebra news");
    m_responder.AnswerDialog([](CWnd* details) {
        details->SetDlgItemText(1156, "Dropped");
        return IDCANCEL;
    });
    CDocumentDetailsDlg cancel(p);
    cancel.DoModal();
    EXPECT_EQ(p->m_strComments.str(), "Noted");
}

}  // namespace
