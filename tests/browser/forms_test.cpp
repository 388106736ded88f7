// Forms in a real view: every control kind as a child window placed by
// layout, Tab moving the focus, and the encoded fields. What reaches the
// server is in tests/e2e/formsubmit_test.cpp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <string>

#include "browser/htmlview.h"
#include "browser/navigate.h"
#include "common/url.h"
#include "html/htmlparser.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndextra.h"
#include "support/pump.h"

namespace {

struct FormView {
    CFrameWnd* frame = nullptr;
    HWND hFrame = nullptr;
    CHtmlView* view = nullptr;
    CHtmlDocument doc;

    FormView()
    {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Browser", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 600)));
        hFrame = frame->GetSafeHwnd();
        view = new CHtmlView;
        EXPECT_TRUE(
            view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 600), frame, AFX_IDW_PANE_FIRST));
        GetWidget(view)->resize(640, 600);
        doc.m_bAutoDelete = FALSE;
        doc.AddView(view);
        doc.SetPageView(view);
    }
    ~FormView()
    {
        doc.DeleteContents();
        doc.SetPageView(nullptr);
        if (CWnd* p = CWnd::FromHandlePermanent(hFrame))
            p->DestroyWindow();
    }
    void Feed(const std::string& page)
    {
        CHtmlParser parser(&doc);
        parser.Begin();
        parser.ProcessString(page.c_str());
        parser.End();
        RunEventsFor(30);
    }
    std::vector<Element_INPUT*> Controls() const
    {
        std::vector<Element_INPUT*> out;
        for (Element* e : const_cast<CHtmlDocument&>(doc).GetElementList())
            if (auto* p = dynamic_cast<Element_INPUT*>(e))
                out.push_back(p);
        return out;
    }
    Element_FORM* Form(int n = 0) const
    {
        for (Element* e : const_cast<CHtmlDocument&>(doc).GetElementList())
            if (e->GetType() == TAG_FORM && n-- == 0)
                return static_cast<Element_FORM*>(e);
        return nullptr;
    }
};

}  // namespace

TEST(FormEncodingTest, UrlEncodingOfValues)
{
    struct Case {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"hello world", "hello+world"},
        {"a/b:c=d", "a%2Fb%3Ac%3Dd"},
        {"it's 1+1", "it's+1%2B1"},  // a bare "+" would reach the server as a blank
        {"\xE9", "%E9"},
        {"!$*,-._<>", "!$*,-._<>"},
        {"\"#%&()/;=?@[\\]^`{|}~", "%22%23%25%26%28%29%2F%3B%3D%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"},
        {"\r\n\t\x7F", "%0D%0A%09%7F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CString out;
        AppendUrlEncoded(out, c.value);
        EXPECT_EQ(out, c.encoded) << c.value;
    }
    CString data;
    const CString a("a"), b("b");
    AppendFormField(data, &a, "1");
    AppendFormField(data, &b, "2");
    AppendFormField(data, nullptr, "search words");
    AppendFormField(data, &a, "");
    EXPECT_EQ(data, "a=1&b=2&search+words&a=");
}

TEST(FormEncodingTest, ScrambleIsHexTwiceAsLongAndStable)
{
    const BYTE key[5] = {1, 2, 3, 4, 5};
    const BYTE other[5] = {1, 2, 3, 4, 6};
    const CString a = EncipherToHex("secret", key);
    EXPECT_EQ(a.GetLength(), 12);
    for (int i = 0; i < a.GetLength(); ++i)
        EXPECT_TRUE((a[i] >= '0' && a[i] <= '9') || (a[i] >= 'A' && a[i] <= 'F')) << a.str();
    EXPECT_EQ(EncipherToHex("secret", key), a);
    EXPECT_NE(EncipherToHex("secret", other), a);
    // The same byte at another place scrambles differently.
    const CString aa = EncipherToHex("aa", key);
    EXPECT_NE(aa.Left(2), aa.Mid(2));
    EXPECT_EQ(EncipherToHex("", key), "");
}

TEST(FormViewTest, EveryControlKindLaidOutAndSent)
{
    FormView f;
    f.Feed("<FORM ACTION=\"/go\" METHOD=GET>"
           "<INPUT NAME=q VALUE=\"hello world\"> <INPUT TYPE=password NAME=pw>"
           "<INPUT type=checkbox NAME=c1 VALUE=on CHECKED><INPUT TYPE=CHECKBOX NAME=c2 CHECKED>"
           "<INPUT TYPE=RADIO NAME=r VALUE=1><INPUT TYPE=RADIO NAME=r VALUE=2 CHECKED>"
           "<INPUT TYPE=HIDDEN NAME=h VALUE=\"a/b:c=d\">"
           "<SELECT NAME=dd><OPTION>first<OPTION VALUE=v2>second</SELECT>"
           "<SELECT NAME=m MULTIPLE><OPTION>one<OPTION SELECTED>two<OPTION>three<OPTION SELECTED>four</SELECT>"
           "<SELECT NAME=l SIZE=4><OPTION>x<OPTION>y</SELECT>"
           "<TEXTAREA NAME=t ROWS=3>line one\nline two</TEXTAREA>"
           "<INPUT TYPE=SUBMIT NAME=s VALUE=Go><INPUT TYPE=RESET><INPUT TYPE=SUBMIT>"
           "<INPUT NAME=empty></FORM>");
    const std::vector<Element_INPUT*> controls = f.Controls();
    ASSERT_EQ(controls.size(), 15u);
    Element_FORM* form = f.Form();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->m_controls.size(), 15u);
    // Every control but the hidden one has a window, placed on the page and
    // shown.
    for (Element_INPUT* p : controls) {
        if (p->m_nKind == KIND_HIDDEN) {
            EXPECT_EQ(p->m_pWindow, nullptr);
            continue;
        }
        ASSERT_TRUE(p->m_pWindow) << p->m_nKind;
        EXPECT_TRUE(p->m_pLineBoxes) << p->m_nKind;
        EXPECT_TRUE(p->m_pWindow->IsWindowVisible()) << p->m_nKind;
    }
    // The radio group: only the first of a name carries the group style.
    EXPECT_TRUE(controls[4]->m_pWindow->GetStyle() & WS_GROUP);
    EXPECT_FALSE(controls[5]->m_pWindow->GetStyle() & WS_GROUP);
    // A select without size is a drop-down list, size 4 a list box.
    EXPECT_TRUE(controls[7]->m_bDropDown);
    EXPECT_FALSE(controls[9]->m_bDropDown);
    // The text area keeps its line breaks as CR LF.
    EXPECT_EQ(controls[10]->GetWindowText(), "line one\r\nline two");
    EXPECT_EQ(controls[12]->GetWindowText(), "Reset");
    EXPECT_EQ(controls[13]->GetWindowText(), "Submit");

    // The checked box without a value sends nothing; the multiple list goes
    // from its last selected row to its first; a single list sends its first
    // row, selected from the start; the empty field sends "=".
    const std::string expected =
        "q=hello+world&pw=&c1=on&r=2&h=a%2Fb%3Ac%3Dd&dd=first&m=four&m=two&l=x&t=line+one%0D%0Aline+two&empty=";
    EXPECT_EQ(form->BuildFormData().str(), expected);
    // A clicked submit button adds its pair at its place.
    controls[11]->m_bClicked = TRUE;
    EXPECT_EQ(
        form->BuildFormData().str(),
        "q=hello+world&pw=&c1=on&r=2&h=a%2Fb%3Ac%3Dd&dd=first&m=four&m=two&l=x&t=line+one%0D%0Aline+two&s=Go&empty=");
    // Edits, then Reset: everything back as the page gave it.
    controls[0]->m_pWindow->SetWindowText("changed");
    controls[10]->m_pWindow->SetWindowText("x");
    static_cast<CButton*>(controls[2]->m_pWindow)->SetCheck(BST_UNCHECKED);
    ListBox_SetSel(controls[8]->m_pWindow->GetSafeHwnd(), TRUE, 0);
    form->ResetControls();
    EXPECT_EQ(form->BuildFormData().str(), expected);
}

namespace {
struct Submission {
    std::string action, method, data;
    BOOL history = TRUE;
    int count = 0;
};
Submission g_sent;
struct CatchSubmission : IPageLinks {
    void SubmitForm(const CString* pAction, const CString* pMethod, const CString& strData, BOOL bHistory) override
    {
        g_sent.action = pAction ? pAction->str() : "(none)";
        g_sent.method = pMethod ? pMethod->str() : "(none)";
        g_sent.data = strData.str();
        g_sent.history = bHistory;
        ++g_sent.count;
    }
};
}  // namespace

TEST(FormViewTest, TabMovesAlongTheFormAndEnterSubmits)
{
    FormView f;
    f.Feed("<FORM ACTION=\"/find\"><INPUT NAME=a VALUE=1><INPUT TYPE=CHECKBOX NAME=c>"
           "<INPUT TYPE=PASSWORD NAME=b VALUE=\"x y\"></FORM>");
    const std::vector<Element_INPUT*> controls = f.Controls();
    ASSERT_EQ(controls.size(), 3u);
    QWidget* first = GetWidget(controls[0]->m_pWindow);
    QWidget* last = GetWidget(controls[2]->m_pWindow);
    f.frame->ShowWindow(SW_SHOW);
    first->setFocus();
    RunEventsFor(20);
    // Tab passes the check box over; Tab from the last control stays.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(first, &tab);
    RunEventsFor(20);
    EXPECT_TRUE(last->hasFocus());
    QKeyEvent tab2(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(last, &tab2);
    RunEventsFor(20);
    EXPECT_TRUE(last->hasFocus());
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, "");
    QApplication::sendEvent(last, &back);
    RunEventsFor(20);
    EXPECT_TRUE(first->hasFocus());
    // Enter in a text field submits; a GET with a password stays out of the
    // history.
    g_sent = Submission();
    CatchSubmission submissions;
    RegisterPageLinks(&submissions);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(first, &enter);
    RunEventsFor(20);
    RegisterPageLinks(nullptr);
    EXPECT_EQ(g_sent.count, 1);
    EXPECT_EQ(g_sent.action, "/find");
    EXPECT_EQ(g_sent.method, "(none)");
    EXPECT_EQ(g_sent.data, "a=1&b=x+y");
    EXPECT_FALSE(g_sent.history);
    // The typed Enter did not reach the field as text.
    EXPECT_EQ(controls[0]->GetWindowText(), "1");
}
