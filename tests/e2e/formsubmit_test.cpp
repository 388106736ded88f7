// Forms submitted from the browser window, caught byte for byte by a
// scripted web server: GET and POST with every control kind, the ISINDEX
// field, an image button's click point, the reserved fields and the field
// scramble that only the installation's own hosts get, and the spell check
// of the fields that ask for it.
#include "core/appservices.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "e2e/browserwindow.h"
#include "html/elements.h"
#include "mail/spelldlg.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/httpscript.h"
#include "support/paths.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

QByteArray SmallGif()
{
    // A 16 x 12 GIF of the fuzz corpus (its first byte picks the fuzz body).
    QFile gif(QString::fromStdString(testpaths::SourceDir() + "/tests/fuzz/corpus/gif/plain-00.in"));
    return gif.open(QIODevice::ReadOnly) ? gif.readAll().mid(1) : QByteArray();
}

class CTestUserName : public IUserServices {
public:
    CString GetCurrentUserName() override { return "Ann Example"; }
};

// The mail layer's spell check, as the mail layer registers it.
class CSpellingOnly : public IMailServices {
public:
    int SpellCheckText(CString& rText, CWnd* pParent, BOOL bForce) override
    {
        return ::SpellCheckText(rText, pParent, bForce);
    }
};

class FormSubmitTest : public BrowserWindowTest {
protected:
    void TearDown() override
    {
        BrowserWindowTest::TearDown();
        SetSettingsSources(nullptr, nullptr);
    }

    // A page of the server; every other address answers with a short page.
    void Serve(const std::string& path, const std::string& html, const char* type = "text/html")
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(type) +
                        "\r\nContent-Length: " + std::to_string(html.size()) + "\r\n\r\n" + html;
    }
    CScriptedHttpServer::Reply Answer(const std::string& request)
    {
        const size_t from = request.find(' ') + 1;
        const std::string target = request.substr(from, request.find(' ', from) - from);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pages.find(target);
        if (it != m_pages.end())
            return {it->second};
        return {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<TITLE>Done</TITLE><P>Thank you"};
    }

    void Open(const std::string& path)
    {
        ASSERT_TRUE(ShowPageAndWait(m_server.Url(path))) << path;
        ASSERT_EQ(m_pFrame->GetHtmlDocument()->GetURL().GetText().str(), m_server.Url(path));
        RunEventsFor(30);
    }
    std::vector<Element_INPUT*> Controls()
    {
        std::vector<Element_INPUT*> out;
        for (Element* e : m_pFrame->GetHtmlDocument()->GetElementList())
            if (auto* p = dynamic_cast<Element_INPUT*>(e))
                out.push_back(p);
        return out;
    }
    // Enter in a field submits; on a button it clicks.
    void PressEnter(Element_INPUT* pControl)
    {
        ASSERT_TRUE(pControl && pControl->m_pWindow);
        const size_t nBefore = m_server.Requests().size();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(GetWidget(pControl->m_pWindow), &enter);
        ASSERT_TRUE(RunEventsUntil([&] { return m_server.Requests().size() > nBefore; }, 5000))
            << "the form was never submitted";
        EXPECT_TRUE(WaitForCatchers());
    }
    std::string Last()
    {
        const std::vector<std::string> requests = m_server.Requests();
        return requests.empty() ? std::string() : requests.back();
    }
    // The request line and the standard lines; the referer is the page the
    // form is on, without its query.
    std::string Header(const std::string& line, const std::string& page)
    {
        const std::string host = m_server.Url("").substr(std::string("http://").size());
        return line + "Host: " + host + "\r\nReferer: " + m_server.Url(page) +
               "\r\nUser-Agent: Velnaro/1.5\r\nAccept: */*\r\n";
    }
    // The server's host becomes one of the installation's own.
    void MakeOwnHost()
    {
        m_urls.SetStandardUrl(0, m_server.Url("/home/").c_str());
        SetSettingsSources(nullptr, &m_urls);
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    CScriptedHttpServer m_server{[this](int, const std::string& request) { return Answer(request); }};
    CStandardUrls m_urls;
};

TEST_F(FormSubmitTest, GetSendsEveryControlKindInTheRequestLine)
{
    Serve("/form.html",
          "<TITLE>Form</TITLE><FORM ACTION=\"/cgi/find\" METHOD=GET>"
          "<INPUT NAME=q VALUE=\"a<b> c/d\">"
          "<INPUT TYPE=CHECKBOX NAME=c1 VALUE=on CHECKED><INPUT TYPE=CHECKBOX NAME=c2 CHECKED>"
          "<INPUT TYPE=CHECKBOX NAME=c3 VALUE=off>"
          "<INPUT TYPE=RADIO NAME=r VALUE=1><INPUT TYPE=RADIO NAME=r VALUE=2 CHECKED>"
          "<INPUT TYPE=HIDDEN NAME=h VALUE=\"it's 1+1=2 & #1\">"
          "<SELECT NAME=dd><OPTION>first<OPTION VALUE=v2 SELECTED>second</SELECT>"
          "<SELECT NAME=m MULTIPLE><OPTION>one<OPTION SELECTED>two<OPTION>three<OPTION SELECTED>four</SELECT>"
          "<TEXTAREA NAME=t>line one\nline two</TEXTAREA>"
          "<INPUT NAME=e VALUE=\"caf\xE9\"><INPUT NAME=empty><INPUT VALUE=nameless>"
          "<INPUT TYPE=SUBMIT NAME=s VALUE=Go><INPUT TYPE=SUBMIT NAME=s2 VALUE=Other><INPUT TYPE=RESET NAME=rs>"
          "</FORM>");
    Open("/form.html");
    const std::vector<Element_INPUT*> controls = Controls();
    ASSERT_EQ(controls.size(), 16u);
    // The user changes one field, then presses Enter on the first button.
    controls[0]->m_pWindow->SetWindowText("a<b> \"c\"/d?");
    PressEnter(controls[13]);
    // Only the clicked button is sent; "<" and ">" go as the form encoding
    // left them; nothing follows the header.
    EXPECT_EQ(Last(), Header("GET /cgi/find?q=a<b>+%22c%22%2Fd%3F&c1=on&r=2&h=it's+1%2B1%3D2+%26+%231&dd=v2&m=four&"
                             "m=two&t=line+one%0D%0Aline+two&e=caf%E9&empty=&s=Go HTTP/1.0\r\n",
                             "/form.html") +
                          "\r\n");
    EXPECT_EQ(m_pFrame->GetHtmlDocument()->GetPageTitle(), CString("Done"));
}

// What the user typed arrives as typed: a "+" is no blank, and a value
// written with a character reference is the character. The form sends to
// its own page; Previous then goes back to the form, and once more to the
// page before it.
TEST_F(FormSubmitTest, TypedPlusAndReferencesInValuesArriveAsMeant)
{
    Serve("/start.html", "<TITLE>Start</TITLE><P>Hello");
    Serve("/refs.html?a=1&b=2", "<TITLE>Refs</TITLE><FORM ACTION=\"refs.html?a=1&amp;b=2\">"
                                "<INPUT NAME=t><INPUT TYPE=HIDDEN NAME=h VALUE=\"R&amp;D &#169;\">"
                                "<SELECT NAME=s><OPTION VALUE=\"b&amp;w\" SELECTED>Black &amp; white</SELECT>"
                                "<INPUT TYPE=SUBMIT VALUE=Go></FORM>");
    Open("/start.html");
    Open("/refs.html?a=1&b=2");
    const std::vector<Element_INPUT*> controls = Controls();
    ASSERT_EQ(controls.size(), 4u);
    QTest::keyClicks(GetWidget(controls[0]->m_pWindow), "a+b c");
    PressEnter(controls[0]);
    EXPECT_EQ(Last(),
              Header("GET /refs.html?a=1&b=2&t=a%2Bb+c&h=R%26D+%A9&s=b%26w HTTP/1.0\r\n", "/refs.html") + "\r\n");
    EXPECT_EQ(m_pFrame->GetHtmlDocument()->GetPageTitle(), CString("Done"));

    for (const char* page : {"/refs.html?a=1&b=2", "/start.html"}) {
        m_pFrame->SendMessage(WM_COMMAND, ID_BROWSE_PREVIOUS);
        ASSERT_TRUE(WaitForCatchers());
        EXPECT_EQ(m_pFrame->GetHtmlDocument()->GetURL().GetText().str(), m_server.Url(page));
    }
}

// A page in UTF-8 shows its text in the program's code page, the signs
// the code page lacks as '?', and sends its form back in UTF-8: what the
// user typed and the values the page gave.
TEST_F(FormSubmitTest, Utf8PageShowsItsTextAndSendsItsFormInUtf8)
{
    Serve("/utf8.html",
          "<TITLE>Caf\xC3\xA9</TITLE><P>isn\xE2\x80\x99t &middot; \xE4\xB8\xAD"
          "<FORM ACTION=\"/cgi\"><INPUT NAME=t><INPUT TYPE=HIDDEN NAME=h VALUE=\"\xC3\xA9\"></FORM>",
          "text/html; charset=utf-8");
    Open("/utf8.html");
    EXPECT_EQ(m_pFrame->GetHtmlDocument()->GetPageTitle(), CString("Caf\xE9"));
    std::string text;
    for (Element* e : m_pFrame->GetHtmlDocument()->GetElementList())
        if (e->GetType() == TAG_TEXT)
            text += e->GetText().str();
    EXPECT_EQ(text, "isn\x92t \xB7 ?");
    const std::vector<Element_INPUT*> controls = Controls();
    ASSERT_EQ(controls.size(), 2u);
    // Typed as a keyboard layout types them: keys that give the character.
    for (const QString& typed : {QString::fromUtf8("\xC3\xBC"), QString::fromUtf8("\xE2\x82\xAC")}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(GetWidget(controls[0]->m_pWindow), &key);
    }
    PressEnter(controls[0]);
    EXPECT_EQ(Last(), Header("GET /cgi?t=%C3%BC%E2%82%AC&h=%C3%A9 HTTP/1.0\r\n", "/utf8.html") + "\r\n");
}

TEST_F(FormSubmitTest, PostSendsTheBodyAloneWithTheImageClickPoint)
{
    Serve("/post/form.html", "<FORM METHOD=POST ACTION=\"submit.cgi?from=form\"><INPUT NAME=a>"
                             "<INPUT TYPE=IMAGE NAME=go SRC=\"/go.gif\"><INPUT TYPE=HIDDEN NAME=z VALUE=9></FORM>");
    const QByteArray gif = SmallGif();
    ASSERT_FALSE(gif.isEmpty());
    Serve("/go.gif", gif.toStdString(), "image/gif");
    Open("/post/form.html");
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            PollNextTask();
            for (const auto& p : View()->GetClickRegions())
                if (std::string(p->GetStatusText() ? p->GetStatusText() : "") == "Submit Form")
                    return true;
            return false;
        },
        5000));
    ASSERT_TRUE(WaitForCatchers());
    const CClickAction* pButton = nullptr;
    for (const auto& p : View()->GetClickRegions())
        if (std::string(p->GetStatusText() ? p->GetStatusText() : "") == "Submit Form")
            pButton = p.get();
    ASSERT_TRUE(pButton);
    Controls()[0]->m_pWindow->SetWindowText("x<y>z");
    // A click 10 to the right of the picture's left edge and 5 below its top.
    const size_t nBefore = m_server.Requests().size();
    const LPARAM at = MAKELPARAM(pButton->m_rect.left + 10, pButton->m_rect.top + 5 - View()->GetScrollPosition().y);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    View()->SendMessage(WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(RunEventsUntil([&] { return m_server.Requests().size() > nBefore; }, 5000));
    ASSERT_TRUE(WaitForCatchers());
    const std::string body = "a=x<y>z&go.x=10&go.y=5&z=9";
    // The body is all that follows the header: its length counts every byte
    // sent after it.
    EXPECT_EQ(Last(), Header("POST /post/submit.cgi?from=form HTTP/1.0\r\n", "/post/form.html") +
                          "Content-type: application/x-www-form-urlencoded\r\nContent-length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(FormSubmitTest, IsindexSendsTheWordsWithoutAName)
{
    Serve("/search/index.html?old", "<TITLE>Index</TITLE><ISINDEX PROMPT=\"Find:\">");
    Open("/search/index.html?old");
    const std::vector<Element_INPUT*> controls = Controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->GetName(), CString("formISINDEX"));
    controls[0]->m_pWindow->SetWindowText("two words&more");
    PressEnter(controls[0]);
    // The index form's empty action is the page itself without its old
    // query, not the server's root.
    EXPECT_EQ(Last(), Header("GET /search/index.html?two+words%26more HTTP/1.0\r\n", "/search/index.html") + "\r\n");
}

// The user's name and address go into the reserved text fields, and marked
// fields are scrambled, only on the installation's own hosts.
TEST_F(FormSubmitTest, ReservedFieldsAndScrambleOnlyOnOwnHosts)
{
    CTestUserName user;
    RegisterUserServices(&user);
    CString& strReturn = g_pApp->GetUserPreferences()->m_mail.m_strReturnAddress;
    const CString strOldReturn = strReturn;
    strReturn = "ann@example.org";
    Serve("/own.html", "<FORM ACTION=/s METHOD=POST><INPUT NAME=VN_UserName><INPUT NAME=vn_email>"
                       "<INPUT TYPE=PASSWORD NAME=vn_username><INPUT TYPE=HIDDEN NAME=vn_email>"
                       "<INPUT NAME=vn_email VALUE=given><INPUT NAME=k VALUE=secret VNENCRYPT=3>"
                       "<INPUT NAME=n VALUE=plain VNENCRYPT=10></FORM>");
    struct Seen {
        std::vector<std::string> texts;
        std::string body;
    };
    auto submit = [&]() {
        Seen seen;
        // The page is parsed anew each time, not shown again from memory.
        ClearPageCache();
        Open("/own.html");
        const std::vector<Element_INPUT*> controls = Controls();
        EXPECT_EQ(controls.size(), 7u);
        if (controls.size() != 7u)
            return seen;
        for (int i : {0, 1, 2, 4})
            seen.texts.push_back(controls[size_t(i)]->GetWindowText().str());
        PressEnter(controls[5]);
        const std::string request = Last();
        seen.body = request.substr(request.find("\r\n\r\n") + 4);
        return seen;
    };

    const Seen elsewhere = submit();
    EXPECT_EQ(elsewhere.texts, (std::vector<std::string>{"", "", "", "given"}));
    EXPECT_EQ(elsewhere.body, "VN_UserName=&vn_email=&vn_username=&vn_email=given&k=secret&n=plain");

    MakeOwnHost();
    const Seen own = submit();
    // Never into the password field; the hidden field has no window and
    // sends nothing without a value.
    EXPECT_EQ(own.texts, (std::vector<std::string>{"Ann Example", "ann@example.org", "", "given"}));
    const std::string prefix = "VN_UserName=Ann+Example&vn_email=ann%40example.org&vn_username=&vn_email=given&k=";
    ASSERT_EQ(own.body.substr(0, prefix.size()), prefix);
    const std::string scrambled = own.body.substr(prefix.size(), own.body.find('&', prefix.size()) - prefix.size());
    EXPECT_EQ(scrambled.size(), 12u);
    EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos) << scrambled;
    EXPECT_EQ(own.body.substr(prefix.size() + scrambled.size()), "&n=plain");
    // The same value scrambles the same way again.
    EXPECT_EQ(submit().body, own.body);

    strReturn = strOldReturn;
    RegisterUserServices(nullptr);
}

TEST_F(FormSubmitTest, MarkedFieldsAreSpellCheckedBeforeTheyAreSent)
{
    CSpellingOnly spelling;
    RegisterMailServices(&spelling);
    LONG& bSpell = g_pApp->GetUserPreferences()->m_general.m_bSpellCheckSearch;
    const LONG bOld = bSpell;
    Serve("/spell.html", "<FORM ACTION=/s><INPUT NAME=q VALUE=\"teh house\" SPELLCHECK>"
                         "<TEXTAREA NAME=t SPELLCHECK>wrold</TEXTAREA><INPUT NAME=p VALUE=teh></FORM>");
    std::vector<std::string> words;
    auto change = [&words](const char* pszTo) {
        return [&words, pszTo](CWnd* pDlg) {
            CString strWord;
            pDlg->GetDlgItemText(IDC_SPELL_WORD, strWord);
            words.push_back(strWord.str());
            pDlg->SetDlgItemText(IDC_SPELL_REPLACEMENT, pszTo);
            static_cast<CDialog*>(pDlg)->OnOK();
            return IDOK;
        };
    };

    bSpell = 1;
    Open("/spell.html");
    m_responder.AnswerDialog(change("the"));
    m_responder.AnswerDialog(change("world"));
    std::vector<Element_INPUT*> controls = Controls();
    ASSERT_EQ(controls.size(), 3u);
    PressEnter(controls[0]);
    EXPECT_EQ(words, (std::vector<std::string>{"teh", "wrold"}));
    EXPECT_EQ(Last(), Header("GET /s?q=the+house&t=world&p=teh HTTP/1.0\r\n", "/spell.html") + "\r\n");

    // With the general setting off, nothing is checked.
    bSpell = 0;
    words.clear();
    ClearPageCache();  // the page anew, not as it was left
    Open("/spell.html");
    controls = Controls();
    ASSERT_EQ(controls.size(), 3u);
    PressEnter(controls[0]);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(Last(), Header("GET /s?q=teh+house&t=wrold&p=teh HTTP/1.0\r\n", "/spell.html") + "\r\n");

    bSpell = bOld;
    RegisterMailServices(nullptr);
}

}  // namespace
