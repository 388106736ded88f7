// Dialogs from templates: data exchange and validation by control id (a
// failed exchange keeps the dialog open on the offending control), the
// controls' messages, CR LF in edit controls, and wizard property sheets.
#include <gtest/gtest.h>

#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/base/stringtable.h"
#include "platform/ui/wnd_p.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The wizard test spells the page ids out in its expected log, "set 7101" for kPage1, so a new
// value here needs new strings there.
constexpr UINT kDlg = 7100, kPage1 = 7101, kPage2 = 7102, kPage3 = 7103;

// Tests that build a dialog or page from these templates call this first. The exchange fills %1
// and %2 with its limits, so a range of 0 to 120 reads "between 0 and 120".
void RegisterTemplates()
{
    RegisterString(AFX_IDP_PARSE_INT, "Please enter an integer.");
    RegisterString(AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.");
    RegisterString(AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters.");
    // The order of the controls matters. The label takes the edit box after it as its partner, Tab
    // goes from 1001 to 1002, and WS_GROUP on 1005 and again on 1007 makes 1005 and 1006 one radio
    // group.
    RegisterDialogResource({kDlg,
                            "Settings",
                            200,
                            120,
                            {
                                {DlgCtl::Static, 0xFFFF, "&Name:", 5, 5, 40, 10, 0},
                                {DlgCtl::Edit, 1001, "", 50, 5, 100, 12, 0},
                                {DlgCtl::Edit, 1002, "", 50, 20, 40, 12, 0},
                                {DlgCtl::MultiLineEdit, 1003, "", 50, 35, 100, 30, 0},
                                {DlgCtl::AutoCheckBox, 1004, "&Confirm", 5, 70, 60, 10, 0},
                                {DlgCtl::AutoRadioButton, 1005, "One", 5, 85, 40, 10, WS_GROUP},
                                {DlgCtl::AutoRadioButton, 1006, "Two", 50, 85, 40, 10, 0},
                                {DlgCtl::DropDownList, 1007, "", 100, 85, 60, 40, WS_GROUP},
                                {DlgCtl::DefPushButton, IDOK, "OK", 90, 100, 50, 14, WS_GROUP},
                                {DlgCtl::PushButton, IDCANCEL, "Cancel", 145, 100, 50, 14, 0},
                            }});
    RegisterDialogResource({kPage1, "First", 150, 80, {{DlgCtl::Edit, 1101, "", 5, 5, 100, 12, 0}}});
    RegisterDialogResource({kPage2, "Second", 150, 80, {{DlgCtl::Static, 0xFFFF, "second", 5, 5, 100, 12, 0}}});
    RegisterDialogResource({kPage3, "Third", 150, 80, {{DlgCtl::Static, 0xFFFF, "third", 5, 5, 100, 12, 0}}});
}

// Settings dialog whose initial member values are what the tests expect to find in the controls.
// OK copies the controls back into the members, where the tests read them once DoModal has
// returned.
class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(kDlg) {}
    CString m_name = "Ann";
    int m_age = 7;
    CString m_notes = "line one\r\nline two";
    int m_confirm = 1;
    // Position in the radio group that starts at 1005, counted from zero, so 1 means button 1006.
    int m_choice = 1;
    // Index in the list that OnInitDialog fills, so 2 means "blue".
    int m_colour = 2;
    CComboBox m_combo;
    // The strings go through GetDlgItem and not through m_combo, because m_combo is attached to
    // control 1007 only by DDX_Control, in the exchange that the base class runs at the end.
    BOOL OnInitDialog() override
    {
        // The combo must be filled before the exchange selects in it.
        GetDlgItem(1007)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red"));
        GetDlgItem(1007)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("green"));
        GetDlgItem(1007)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("blue"));
        return CDialog::OnInitDialog();
    }
    // Serves both directions: pDX says whether members go to the controls or controls to the
    // members. Each DDV check must come right after the DDX call for its control, since a failed
    // check blames the control exchanged last. A failure stops the exchange there, so the members
    // further down keep their old values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 1007, m_combo);
        DDX_Text(pDX, 1001, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, 1002, m_age);
        DDV_MinMaxInt(pDX, m_age, 0, 120);
        DDX_Text(pDX, 1003, m_notes);
        DDX_Check(pDX, 1004, m_confirm);
        DDX_Radio(pDX, 1005, m_choice);
        DDX_CBIndex(pDX, 1007, m_colour);
    }
};

// Wizard page that logs each activation under its template id and lets the test decide where Next
// leads.
class CNumberedPage : public CPropertyPage {
public:
    CNumberedPage(UINT id, std::vector<std::string>* log) : CPropertyPage(id), m_log(log) {}
    // Answer to Next: 0 goes to the following page, -1 stays on this one, and a template id goes
    // to the page with that id.
    LRESULT m_next = 0;
    BOOL OnSetActive() override
    {
        m_log->push_back("set " + std::to_string(m_nIDTemplate));
        // The buttons are set again at each activation, so Finish is offered only while kPage3 is
        // showing. That is why pressing Finish on the first page has no effect in the wizard test.
        if (CPropertySheet* s = GetSheet())
            s->SetWizardButtons(m_nIDTemplate == kPage3 ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
        return CPropertyPage::OnSetActive();
    }
    LRESULT OnWizardNext() override { return m_next; }
    // Not owned: the vector must outlive the page, so the tests declare it before their pages.
    std::vector<std::string>* m_log;
};
}

TEST(Dialog, ExchangeLoadsControlsAndSavesOnOK)
{
    RegisterTemplates();
    CSettingsDlg dlg;
    CModalResponder r;
    // The script runs while DoModal is waiting, after the members have been loaded into the
    // controls. It sees the dialog as the user would, changes the controls and presses OK.
    r.AnswerDialog([](CWnd* w) {
        auto* d = static_cast<CSettingsDlg*>(w);
        CString text;
        d->GetDlgItemText(1001, text);
        EXPECT_EQ(text, "Ann");
        d->GetDlgItemText(1003, text);
        EXPECT_EQ(text, "line one\r\nline two");  // CR LF kept
        EXPECT_EQ(d->IsDlgButtonChecked(1004), 1u);
        EXPECT_EQ(d->IsDlgButtonChecked(1006), 1u);
        EXPECT_EQ(d->m_combo.GetCurSel(), 2);
        CString colour;
        d->m_combo.GetLBText(2, colour);
        EXPECT_EQ(colour, "blue");
        d->SetDlgItemText(1001, "Bob");
        // Blanks around a number are accepted: " 42 " is saved as 42.
        d->SetDlgItemText(1002, " 42 ");
        d->SetDlgItemText(1003, "a\r\nb\r\nc");
        d->CheckDlgButton(1004, 0);
        d->GetDlgItem(1005)->SendMessage(BM_CLICK);  // an auto radio button unchecks its group
        EXPECT_EQ(d->IsDlgButtonChecked(1006), 0u);
        d->m_combo.SetCurSel(0);
        d->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;  // not used: the dialog ended itself
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, "Bob");
    EXPECT_EQ(dlg.m_age, 42);
    EXPECT_EQ(dlg.m_notes, "a\r\nb\r\nc");
    EXPECT_EQ(dlg.m_confirm, 0);
    // The click on 1005, the first button of the group, comes back as index 0.
    EXPECT_EQ(dlg.m_choice, 0);
    EXPECT_EQ(dlg.m_colour, 0);
    // The dialog is the single entry, so the exchange put up no message box of its own.
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(r.Asked()[0].id, kDlg);
    EXPECT_EQ(r.Asked()[0].text, "Settings");
}

TEST(Dialog, FailedExchangeKeepsTheDialogOpenOnTheControl)
{
    RegisterTemplates();
    CSettingsDlg dlg;
    CModalResponder r;
    std::vector<std::string> messages;
    r.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CSettingsDlg*>(w);
        struct Case {
            int id;
            const char* text;
            const char* message;
        };
        // The empty text gets the integer message and not the range one, because DDX_Text rejects
        // it before DDV_MinMaxInt is reached. The text "121" is a proper integer but one above the
        // limit, and "Bartholomew" has 11 characters where 8 are allowed.
        const Case cases[] = {
            {1002, "4x", "Please enter an integer."},
            {1002, "", "Please enter an integer."},
            {1002, "121", "Please enter an integer between 0 and 120."},
            {1001, "Bartholomew", "Please enter no more than 8 characters."},
        };
        for (const Case& c : cases) {
            // Both fields are made valid again before each case, so that only the text under test
            // can fail. Without this, a bad name or age left by one case would decide the message
            // of the next.
            d->SetDlgItemText(1001, "Bob");
            d->SetDlgItemText(1002, "5");
            d->SetDlgItemText(c.id, c.text);
            d->SendMessage(WM_COMMAND, IDOK);
            EXPECT_FALSE(d->IsEnded()) << c.text;
            // The complaint just shown is the newest entry; those of earlier cases stay in the
            // same list before it.
            messages.push_back(CModalResponder::Current()->Asked().back().text);
            EXPECT_EQ(messages.back(), c.message);
            // The control at fault has its text selected.
            auto* edit = static_cast<CEdit*>(d->GetDlgItem(c.id));
            int nStart = -1, nEnd = -1;
            edit->GetSel(nStart, nEnd);
            // The selection must run over the whole text, from 0 to 11 for "Bartholomew" and from
            // 0 to 0 for the empty text.
            EXPECT_EQ(nStart, 0) << c.text;
            EXPECT_EQ(nEnd, int(std::strlen(c.text))) << c.text;
        }
        d->SetDlgItemText(1001, "Bob");
        d->SetDlgItemText(1002, "5");
        d->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(d->IsEnded());
        // The dialog has already ended with IDOK, and DoModal returns that and not this 0.
        return 0;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(messages.size(), 4u);
    EXPECT_EQ(dlg.m_age, 5);
}

TEST(Dialog, RealNumbersShowTheirTypesSignificantDigits)
{
    // A float shows 6 significant digits, a double 15, so a value typed in
    // comes back as typed and not with the binary fraction's tail.
    RegisterTemplates();
    CDialog dlg(kDlg);
    ASSERT_TRUE(dlg.Create(kDlg));
    struct Case {
        bool isFloat;
        double value;
        const char* text;
    };
    // The first column picks the type to exchange. With 6 digits 123456.7f has none left after the
    // point and becomes 123457. Shown with 15 digits, 0.1f would read 0.100000001490116, the tail
    // that must not appear.
    const Case cases[] = {
        {true, 1.1f, "1.1"},
        {true, 12.345678f, "12.3457"},
        {true, 0.1f, "0.1"},
        {true, 19.99f, "19.99"},
        {true, -2.5f, "-2.5"},
        {true, 0.0f, "0"},
        {true, 123456.7f, "123457"},
        {false, 0.1, "0.1"},
        {false, 1.1, "1.1"},
        {false, 1.0 / 3, "0.333333333333333"},
        {false, 12.345678, "12.345678"},
        {false, 123456789012.5, "123456789012.5"},
    };
    for (const Case& c : cases) {
        // FALSE loads the controls from the values. The exchange is built by hand because a plain
        // CDialog has no fields of its own to exchange.
        CDataExchange load(&dlg, FALSE);
        // The type of the argument chooses the DDX_Text overload and with it the number of digits,
        // so the table's double has to be turned back into a float first.
        float f = float(c.value);
        double d = c.value;
        if (c.isFloat)
            DDX_Text(&load, 1001, f);
        else
            DDX_Text(&load, 1001, d);
        CString text;
        dlg.GetDlgItemText(1001, text);
        EXPECT_EQ(text, c.text) << c.value;
    }
    dlg.DestroyWindow();
}

TEST(Dialog, ListAndComboMessages)
{
    RegisterTemplates();
    CDialog dlg(kDlg);
    ASSERT_TRUE(dlg.Create(kDlg));
    CComboBox* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1007));
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_EQ(combo->AddString("Apple"), 0);
    EXPECT_EQ(combo->AddString("apricot"), 1);
    // Inserting at 0 moves the others down, which leaves Banana at 0, Apple at 1 and apricot at 2
    // for the searches below.
    EXPECT_EQ(combo->InsertString(0, "Banana"), 0);
    EXPECT_EQ(combo->GetCount(), 3);
    // FindString compares the beginning of an entry without regard to case, and starts after the
    // given index. From -1 the whole list is searched and "AP" finds Apple at 1; from 1 the search
    // begins at apricot and finds it at 2.
    EXPECT_EQ(combo->FindString(-1, "AP"), 1);
    EXPECT_EQ(combo->FindString(1, "ap"), 2);
    EXPECT_EQ(combo->FindStringExact(-1, "APPLE"), 1);
    // The exact search ignores case too but wants the whole text, so "App" does not find Apple.
    EXPECT_EQ(combo->FindStringExact(-1, "App"), CB_ERR);
    EXPECT_EQ(combo->SelectString(-1, "apr"), 2);
    EXPECT_EQ(combo->GetCurSel(), 2);
    combo->SetItemData(1, 77);
    EXPECT_EQ(combo->GetItemData(1), 77u);
    // An index past the end is refused with CB_ERR, and GetLBText below leaves the string empty
    // for one.
    EXPECT_EQ(combo->SetCurSel(9), CB_ERR);
    EXPECT_EQ(combo->DeleteString(5), CB_ERR);
    CString t;
    combo->GetLBText(9, t);
    EXPECT_EQ(t, "");
    // The template's 40 units of height hold the dropped list; the closed box
    // is one line.
    CRect rc;
    // Forty units come to 65 pixels, at 13 pixels for 8 units, so a box that took the template's
    // full height would fail the check against 40.
    combo->GetWindowRect(&rc);
    EXPECT_LT(rc.Height(), 40);
    dlg.DestroyWindow();
}

TEST(PropertySheet, PagesShowTheDialogBackground)
{
    RegisterTemplates();
    std::vector<std::string> log;
    CNumberedPage p2(kPage2, &log);
    CPropertySheet sheet("Set-up");
    sheet.AddPage(&p2);
    sheet.SetWizardMode();
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        QWidget* page = GetWidget(&p2);
        EXPECT_NE(page, nullptr);
        // The check above does not stop the script when it fails, so the pointer is tested again
        // before use. An ASSERT cannot stand here, because it returns nothing and the script must
        // return a number.
        if (page) {
            // The page is drawn into an image, so the test sees the colour really painted and not
            // only the one the palette promises.
            const QImage shot = page->grab().toImage();
            const QColor face = page->palette().color(QPalette::Window);
            // A corner no control covers.
            EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2).rgb(), face.rgb());
        }
        static_cast<CPropertySheet*>(w)->PressButton(PSBTN_CANCEL);
        return 0;
    });
    sheet.DoModal();
}

TEST(PropertySheet, WizardFollowsPageAnswersAndFinishes)
{
    RegisterTemplates();
    std::vector<std::string> log;
    CNumberedPage p1(kPage1, &log), p2(kPage2, &log), p3(kPage3, &log);
    p1.m_next = kPage3;  // skip the second page
    CPropertySheet sheet("Set-up");
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    sheet.AddPage(&p3);
    sheet.SetWizardMode();
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        auto* s = static_cast<CPropertySheet*>(w);
        EXPECT_EQ(s->GetActiveIndex(), 0);
        s->PressButton(PSBTN_FINISH);  // not offered yet
        EXPECT_FALSE(s->IsEnded());
        s->PressButton(PSBTN_NEXT);
        EXPECT_EQ(s->GetActiveIndex(), 2);
        // Back follows the order in which the pages were added, not the way the user came. From
        // index 2 it goes to index 1, although that page was skipped on the way forward.
        s->PressButton(PSBTN_BACK);
        EXPECT_EQ(s->GetActiveIndex(), 1);
        p2.m_next = -1;  // stay
        s->PressButton(PSBTN_NEXT);
        EXPECT_EQ(s->GetActiveIndex(), 1);
        p2.m_next = 0;
        s->PressButton(PSBTN_NEXT);
        EXPECT_EQ(s->GetActiveIndex(), 2);
        s->PressButton(PSBTN_FINISH);
        return 0;
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    // Each entry is one activation. The Next that p2 refused adds nothing, because the page stayed
    // active, so 7102 appears once between the two visits to 7103.
    EXPECT_EQ(log, (std::vector<std::string>{"set 7101", "set 7103", "set 7102", "set 7103"}));
}

TEST(PropertySheet, CancelAndUnscriptedSheets)
{
    RegisterTemplates();
    std::vector<std::string> log;
    CNumberedPage p1(kPage1, &log);
    CPropertySheet sheet("Preferences");
    sheet.AddPage(&p1);
    CModalResponder r;
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);  // no script: cancelled, counted
    EXPECT_EQ(r.Unanswered(), 1);
    r.AnswerDialog([](CWnd* w) {
        // This sheet is not in wizard mode, so it is closed with OK and not with Finish.
        static_cast<CPropertySheet*>(w)->PressButton(PSBTN_OK);
        return 0;
    });
    // The same sheet object is run a second time, so a cancelled DoModal must leave it and its
    // page fit to be shown again.
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

namespace {
// A top-level window that notes where it was clicked.
class CClickWnd : public CWnd {
public:
    std::vector<CPoint> clicks;
    // The point is relative to this window's client area, which lets the tip test compare it with
    // a position it chose there.
    afx_msg void OnLButtonDown(UINT, CPoint p) { clicks.push_back(p); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

QRect Frame(CWnd* w) { return GetWidget(w)->frameGeometry(); }
}

// The templates' font gives the base units as Windows reckons them: its
// average letter is 6 pixels wide and its cell 13 high.
TEST(Dialog, DialogUnitsComeFromTheTemplateFont)
{
    // Four horizontal units make one average letter and eight vertical units one cell. So 7 units
    // across are 7 * 6 / 4 = 10.5 pixels, and 120 units down are 120 * 13 / 8 = 195.
    EXPECT_EQ(DluToPixelsX(4), 6);
    EXPECT_EQ(DluToPixelsY(8), 13);
    EXPECT_EQ(DluToPixelsX(7), 11);  // 10.5 rounds up, as MulDiv does
    EXPECT_EQ(DluToPixelsY(120), 195);
}

// Modal dialogs and wizards are centred on their owner; a modeless dialog
// opens at its owner's client origin, or centred when its template asks.
TEST(Dialog, DialogsOpenWhereWindowsPutsThem)
{
    RegisterTemplates();
    constexpr UINT kCentred = 7104;
    // The template has no controls; it is there for DS_CENTER, which the modeless case at the end
    // needs.
    RegisterDialogResource({kCentred, "Centred", 100, 60, {}, DS_CENTER});
    CClickWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 500, 400,
                               nullptr, 0));
    const QRect area = Frame(&owner);
    // Compares the centres of the two frames and allows 4 pixels each way. The rectangles streamed
    // into the result appear in the message when the check fails.
    auto centred = [&](CWnd* w) {
        const QRect r = Frame(w);
        // Within the frame the window system adds once the dialog is shown.
        return ::testing::AssertionResult(std::abs(r.center().x() - area.center().x()) <= 4 &&
                                          std::abs(r.center().y() - area.center().y()) <= 4)
               << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in " << area.x() << ","
               << area.y() << " " << area.width() << "x" << area.height();
    };
    {
        CModalResponder r;
        // Set by the script itself. If the script were never run, its checks would not run either
        // and the test would pass without having looked at the dialog.
        bool wasCentred = false;
        r.AnswerDialog([&](CWnd* dlg) {
            EXPECT_TRUE(centred(dlg));
            wasCentred = true;
            return IDCANCEL;
        });
        CSettingsDlg dlg;
        // The constructor of CSettingsDlg takes no parent, so the owner has to be set here before
        // DoModal places the dialog.
        dlg.m_pParentWnd = &owner;
        dlg.DoModal();
        EXPECT_TRUE(wasCentred);
    }
    {
        // Owned by a child window (a wizard's page), a dialog is centred on
        // where that child lies on the screen, not on its place inside its
        // parent.
        CWnd page;
        ASSERT_TRUE(
            page.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(150, 100, 450, 340), &owner, 1));
        // The page's rectangle is given relative to the owner's client area, so its origin has to
        // be converted to the screen before it can be compared with a dialog's frame. Its size,
        // 450 - 150 by 340 - 100, is the 300 by 240 used below.
        POINT origin{0, 0};
        page.ClientToScreen(&origin);
        const QRect pageArea(origin.x, origin.y, 300, 240);
        CModalResponder r;
        bool wasCentred = false;
        r.AnswerDialog([&](CWnd* dlg) {
            const QRect rc = Frame(dlg);
            EXPECT_LE(std::abs(rc.center().x() - pageArea.center().x()), 4) << rc.x() << "," << rc.y();
            EXPECT_LE(std::abs(rc.center().y() - pageArea.center().y()), 4) << rc.x() << "," << rc.y();
            wasCentred = true;
            return IDCANCEL;
        });
        CSettingsDlg dlg;
        dlg.m_pParentWnd = &page;
        dlg.DoModal();
        EXPECT_TRUE(wasCentred);
        page.DestroyWindow();
    }
    {
        CDialog modeless;
        ASSERT_TRUE(modeless.Create(kDlg, &owner));
        POINT origin{0, 0};
        owner.ClientToScreen(&origin);
        // The template kDlg does not ask for centring, so the dialog's corner lies on the owner's
        // client origin, below the owner's title bar.
        EXPECT_EQ(GetWidget(&modeless)->pos(), QPoint(origin.x, origin.y));
        modeless.DestroyWindow();
        CDialog asks;
        ASSERT_TRUE(asks.Create(kCentred, &owner));
        EXPECT_TRUE(centred(&asks));
        asks.DestroyWindow();
    }
    owner.DestroyWindow();
}

// A label's mnemonic belongs to the control after it: "&" is not shown.
TEST(Dialog, LabelsTakeMnemonicsAsWindowsDoes)
{
    RegisterTemplates();
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(kDlg, nullptr));
    QLabel* label = nullptr;
    // The label is searched by its raw text, in which the ampersand is still present; Qt hides it
    // only when drawing.
    for (QLabel* l : GetWidget(&dlg)->findChildren<QLabel*>())
        if (l->text() == "&Name:")
            label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), GetWidget(dlg.GetDlgItem(1001)));
    // Alone, a label is its own buddy: "&&" still shows one "&".
    CStatic alone;
    ASSERT_TRUE(alone.Create("Salt && &Pepper", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 12), &dlg, 1200));
    auto* q = qobject_cast<QLabel*>(GetWidget(&alone));
    ASSERT_NE(q, nullptr);
    // QLabel reads "&" as a mnemonic mark only when it has a buddy. Without one it would draw both
    // marks of "&&" and the one before Pepper.
    EXPECT_EQ(q->buddy(), q);
    CStatic literal;
    ASSERT_TRUE(literal.Create("A&B", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, CRect(0, 20, 100, 32), &dlg, 1201));
    // SS_NOPREFIX asks for the text as written, so there must be no buddy and "A&B" keeps its
    // ampersand.
    EXPECT_EQ(qobject_cast<QLabel*>(GetWidget(&literal))->buddy(), nullptr);
    dlg.DestroyWindow();
}

// A tip window has no frame and takes no focus; a click on it reaches the
// window it lies over.
TEST(Dialog, TipWindowsLetClicksThrough)
{
    CClickWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                               nullptr, 0));
    GetWidget(&owner)->activateWindow();
    // Remembered so that the check after ShowWindow can tell whether the tip took the activation
    // away.
    QWidget* active = QApplication::activeWindow();
    CWnd tip;
    ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                             AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner.m_hWnd, 0));
    QWidget* w = GetWidget(&tip);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowType(), Qt::ToolTip);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    // The spot is chosen in the owner's client area and converted, because a popup window is
    // placed in screen coordinates.
    POINT at{40, 30};
    owner.ClientToScreen(&at);
    tip.SetWindowPos(nullptr, at.x, at.y, 60, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    tip.ShowWindow(SW_SHOWNA);
    EXPECT_EQ(QApplication::activeWindow(), active);
    // The press is sent straight to the tip's widget, past the window system, so the tip itself
    // has to hand it on. Its point (5, 5) lies at 40 + 5 and 30 + 5 in the owner, hence the (45,
    // 35) expected below.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(at.x + 5, at.y + 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    ASSERT_EQ(owner.clicks.size(), 1u);
    EXPECT_EQ(owner.clicks[0], CPoint(45, 35));
    tip.DestroyWindow();
    owner.DestroyWindow();
}

// An edit box that gets the focus by the dialog's navigation has its text
// selected, so typing replaces it: the first box when the dialog opens, the
// next one by Tab, the one before by Shift+Tab.
TEST(Dialog, AnEditBoxReachedByNavigationHasItsTextSelected)
{
    RegisterTemplates();
    CModalResponder r;
    r.SetAnswerDelay(50);
    std::vector<std::string> seen;
    // Describes the focus as a control id, followed for an edit box by its selection: "1001 0-3"
    // is the name box with all of "Ann" selected. The id becomes "none" when the focus is not on a
    // direct child of the dialog.
    auto focused = [](CWnd* pDlg) {
        CWnd* pFocus = CWnd::GetFocus();
        std::string s = pFocus && pFocus->GetParent() == pDlg ? std::to_string(pFocus->GetDlgCtrlID()) : "none";
        if (auto* pEdit = dynamic_cast<CEdit*>(pFocus)) {
            int nStart = 0, nEnd = 0;
            pEdit->GetSel(nStart, nEnd);
            s += " " + std::to_string(nStart) + "-" + std::to_string(nEnd);
        }
        return s;
    };
    // Press and release both go to the widget that had the focus before the key, although Tab
    // moves the focus in between. The pending events are then handled, so that the next look sees
    // the settled focus.
    auto key = [](int nKey, Qt::KeyboardModifiers modifiers) {
        QWidget* pFocus = QApplication::focusWidget();
        if (!pFocus)
            return;
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        QApplication::sendEvent(pFocus, &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
        QApplication::sendEvent(pFocus, &release);
        QApplication::processEvents();
    };
    r.AnswerDialog([&](CWnd* pDlg) {
        seen.push_back(focused(pDlg));
        key(Qt::Key_Tab, Qt::NoModifier);
        seen.push_back(focused(pDlg));
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the shift modifier still
        // set.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        seen.push_back(focused(pDlg));
        return IDCANCEL;
    });
    CSettingsDlg dlg;
    dlg.m_name = "Ann";
    dlg.m_age = 42;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // "Ann" has three characters and "42" has two, so 0-3 and 0-2 are full selections. The last
    // entry shows that coming back selects the text anew.
    EXPECT_EQ(seen, (std::vector<std::string>{"1001 0-3", "1002 0-2", "1001 0-3"}));
}
