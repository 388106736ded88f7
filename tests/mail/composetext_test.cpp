// The texts of a message being composed: recipients through a real address
// book, the header blocks of Send and Send To Draft, reply and forward text
// by mode, quoting, the signature and the length cut, a news follow-up.
#include "mail/composetext.h"

#include "mail/addrbook.h"
#include "mail/msgheader.h"
#include "addrbookentries.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class ComposeRecipients : public testing::Test {
protected:
    void SetUp() override
    {
        m_book.AddEntry(Person("Ann", "ann@example.org"));                 // 0
        m_book.AddEntry(Person("Bob", "bob@example.org"));                 // 1
        m_book.AddEntry(Group("Team", {0, 1}));                            // 2
        m_book.AddEntry(Person("", "carol@example.org", "Carol", "Day"));  // 3: no nickname
        m_book.AddEntry(Person("Nomail", "", "No", "Mail"));               // 4
    }
    CDMAddrBook m_book;
};

TEST_F(ComposeRecipients, ResolvesTypedNamesThroughTheBook)
{
    struct Case {
        const char* typed;
        const char* list;
        int valid;
    } cases[] = {
        // A group gives all its members.
        {"Team", "Ann <ann@example.org>, Bob <bob@example.org>", 1},
        // One person reached through a group and by name is there once.
        {"team; ANN", "Ann <ann@example.org>, Bob <bob@example.org>", 1},
        // An entry without nickname by its full name; typed addresses stay,
        // in their letter case.
        {" carol day ,Dave@Example.ORG", "carol@example.org, Dave@Example.ORG", 1},
        {"Some One <one@example.org>", "Some One <one@example.org>", 1},
        // A name nobody has, without "@" or angle brackets: doubtful.
        {"stranger", "stranger", 0},
        // An entry without an address gives nothing and is doubtful.
        {"Nomail", "", 0},
        // Empty items between commas name nobody.
        {"Ann,, Bob,", "Ann <ann@example.org>, Bob <bob@example.org>", 1},
        // Split between addresses only: a comma in a quoted name or a
        // comment stays with its address, a group stays whole, and the same
        // address under another name is a repeat.
        {"\"Smith, Ann\" <ann@example.org>, \"Smith, Bob\" <bob@example.org>, alice@example.org",
         "\"Smith, Ann\" <ann@example.org>, \"Smith, Bob\" <bob@example.org>, alice@example.org", 1},
        {"Ann, ann@EXAMPLE.org (Ann, again), undisclosed-recipients:;",
         "Ann <ann@example.org>, undisclosed-recipients:;", 1},
        {"Team: ann@example.org, bob@example.org;", "Team: ann@example.org, bob@example.org;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CString out;
        EXPECT_EQ(c.valid, ResolveRecipients(&m_book, c.typed, out));
        EXPECT_EQ(std::string(c.list), out.str());
    }
    CString out = "left over";
    EXPECT_EQ(0, ResolveRecipients(nullptr, "ann@example.org", out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(ComposeLists, RepeatsGoAndTheFirstOfEachStays)
{
    struct Case {
        const char* in;
        const char* out;
        int result;
    } cases[] = {
        {"a, b, a", "a, b", 1},
        {"a;b,  a;c", "a, b, c", 1},
        // By address, without letter case; the first stays as written.
        {"A, a", "A", 1},
        {"Ann <ANN@example.org>, \"Smith, Ann\" <ann@example.org>, bob@example.org",
         "Ann <ANN@example.org>, bob@example.org", 1},
        // A group by its text.
        {"g: a@x.example;, g: a@x.example;, a@x.example", "g: a@x.example;, a@x.example", 1},
        {"a, b", "a, b", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        CString s(c.in);
        EXPECT_EQ(c.result, RemoveDuplicateRecipients(s)) << c.in;
        EXPECT_EQ(std::string(c.out), s.str()) << c.in;
    }
}

TEST(ComposeHeaders, SendAndDraftLinesAreExactAndSingleLine)
{
    CSendHeaderFields f;
    f.strFrom = "Alice Liddell <alice@example.org>";
    f.strTo = "Bob <bob@example.org>";
    f.bTo = TRUE;
    f.strDate = "Tue, 15 Dec 2026 14:00:00  +0000";
    f.strSubject = "Lunch";
    EXPECT_EQ(std::string("From: Alice Liddell <alice@example.org>\r\nTo: Bob <bob@example.org>\r\n"
                          "Date: Tue, 15 Dec 2026 14:00:00  +0000\r\nSubject: Lunch\r\n\r\n"),
              BuildSendHeaderText(f).str());

    // cc typed but resolved to nothing keeps its line; bcc and the receipt.
    f.bCc = TRUE;
    f.strBcc = "carol@example.org";
    f.bBcc = TRUE;
    f.bReturnReceipt = TRUE;
    f.strSubject.Empty();
    EXPECT_EQ(std::string("From: Alice Liddell <alice@example.org>\r\nTo: Bob <bob@example.org>\r\n"
                          "Date: Tue, 15 Dec 2026 14:00:00  +0000\r\ncc: \r\nbcc: carol@example.org\r\n"
                          "Return-Receipt-To: Alice Liddell <alice@example.org>\r\n\r\n"),
              BuildSendHeaderText(f).str());

    // Typed line breaks never start a field of their own.
    f = CSendHeaderFields();
    f.strFrom = "A <a@example.org>";
    f.strTo = "b@example.org\r\nBcc: spy@example.org";
    f.bTo = TRUE;
    f.strDate = "D";
    f.strSubject = "Hi\nX-Injected: 1";
    EXPECT_EQ(std::string("From: A <a@example.org>\r\nTo: b@example.org  Bcc: spy@example.org\r\nDate: D\r\n"
                          "Subject: Hi X-Injected: 1\r\n\r\n"),
              BuildSendHeaderText(f).str());

    // The draft writes all five lines, empty or not.
    EXPECT_EQ(std::string("From: A <a@example.org>\r\nTo: \r\nDate: D\r\nSubject: \r\ncc: \r\n\r\n"),
              BuildDraftHeaderText("A <a@example.org>", "", "D", "", "").str());
}

CMsgHeader* Source(const char* fields)
{
    auto* p = new CMsgHeader;
    p->ParseText(fields, 0);
    return p;
}

TEST(ComposeText, PreparedByMode)
{
    std::unique_ptr<CMsgHeader> msg(Source("From: a@example.org\r\nSender: s@example.org\r\nTo: b@example.org\r\n"
                                           "cc: c@example.org\r\nDate: Mon, 1 Jan 2024\r\nSubject: Plans\r\n\r\n"));
    CQuoteSettings off;
    off.strQuotedChar = "0";
    struct Case {
        int mode;
        const char* subject;  // the message's subject
        const char* to;
        const char* cc;
        const char* outSubject;
    } cases[] = {
        {composeNew, "Plans", "", "", ""},
        // Sender comes before From.
        {composeReply, "Plans", "s@example.org", "", "RE:Plans"},
        {composeReply, "re: Plans", "s@example.org", "", "re: Plans"},
        {composeReply, "RE:Plans", "s@example.org", "", "RE:Plans"},
        {composeReplyAll, "Plans", "s@example.org, b@example.org, c@example.org", "", "RE:Plans"},
        {composeForward, "Plans", "", "", "FW:Plans"},
        {composeForward, "fw: Plans", "", "", "fw: Plans"},
        {composeForward, "Re: Plans", "", "", "FW:Re: Plans"},
        {composeAsIs, "Plans", "b@example.org", "c@example.org", "Plans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.subject);
        msg->SetField("Subject", c.subject);
        CComposeText t;
        BuildComposeText(*msg, "body", c.mode, off, t);
        EXPECT_EQ(std::string(c.to), t.strTo.str());
        EXPECT_EQ(std::string(c.cc), t.strCc.str());
        EXPECT_EQ(std::string(c.outSubject), t.strSubject.str());
    }

    // Quoting off: the separator block with nine-column labels, then the
    // text unchanged.
    msg->SetField("Subject", "Plans");
    CComposeText t;
    BuildComposeText(*msg, "line 1\r\nline 2", composeReply, off, t);
    EXPECT_EQ(std::string("\r\n\r\n-------------\r\n\r\nFrom:    s@example.org\r\nTo:      b@example.org\r\n"
                          "cc:      c@example.org\r\nDate:    Mon, 1 Jan 2024\r\nSubject: Plans\r\n\r\n\r\n"
                          "line 1\r\nline 2"),
              t.strBody.str());
    BuildComposeText(*msg, "as is", composeAsIs, off, t);
    EXPECT_EQ(std::string("as is"), t.strBody.str());
    BuildComposeText(*msg, "new", composeNew, off, t);
    EXPECT_TRUE(t.strBody.IsEmpty());

    // Reply-To, where the sender wants answers, goes before Sender and
    // From; the fields are offered decoded, as the user reads them.
    std::unique_ptr<CMsgHeader> list(Source("From: =?utf-8?Q?J=C3=B6rg?= <j@example.org>\r\n"
                                            "Reply-To: list@example.org\r\nTo: b@example.org\r\n"
                                            "Subject: =?iso-8859-1?Q?K=F6ln?=\r\n\r\n"));
    BuildComposeText(*list, "body", composeReply, off, t);
    EXPECT_EQ(t.strTo.str(), "list@example.org");
    EXPECT_EQ(t.strSubject.str(), "RE:K\xf6ln");
    EXPECT_EQ(t.strSender.str(), "J\xf6rg <j@example.org>");
    BuildComposeText(*list, "body", composeReplyAll, off, t);
    EXPECT_EQ(t.strTo.str(), "list@example.org, b@example.org");
}

// Fields far longer than a window paints are offered whole, decoded: every
// address of a To, a cc and a Reply-To of 250 each and every character of
// a 10,000-character Subject whose last word is encoded.
TEST(ComposeText, LongFieldsAreOfferedWhole)
{
    std::string to, cc, replyTo;
    for (int i = 0; i < 250; ++i) {
        to += (i ? ", user" : "user") + std::to_string(i) + "@example.org";
        cc += (i ? ", copy" : "copy") + std::to_string(i) + "@example.net";
        replyTo += (i ? ", list" : "list") + std::to_string(i) + "@example.com";
    }
    const std::string words(9995, 's');
    const std::string subject = words + " caf\xe9";
    const std::string fields = "From: a@example.org\r\nTo: " + to + "\r\ncc: " + cc + "\r\nSubject: " + words +
                               " =?iso-8859-1?Q?caf=E9?=\r\nDate: Mon, 1 Jan 2024\r\n\r\n";
    std::unique_ptr<CMsgHeader> msg(Source(fields.c_str()));
    CQuoteSettings off;
    off.strQuotedChar = "0";
    struct Case {
        int mode;
        std::string to, cc, subject;
    } cases[] = {
        {composeReply, "a@example.org", "", "RE:" + subject},
        {composeReplyAll, "a@example.org, " + to + ", " + cc, "", "RE:" + subject},
        {composeForward, "", "", "FW:" + subject},
        {composeAsIs, to, cc, subject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CComposeText t;
        BuildComposeText(*msg, "body", c.mode, off, t);
        // Lengths first: the texts are too long to read in a failure.
        EXPECT_EQ(t.strTo.str().size(), c.to.size());
        EXPECT_TRUE(t.strTo.str() == c.to);
        EXPECT_EQ(t.strCc.str().size(), c.cc.size());
        EXPECT_TRUE(t.strCc.str() == c.cc);
        EXPECT_EQ(t.strSubject.str().size(), c.subject.size());
        EXPECT_TRUE(t.strSubject.str() == c.subject);
        if (c.mode == composeForward) {
            EXPECT_NE(t.strBody.str().find("\r\nTo:      " + to + "\r\ncc:      " + cc + "\r\n"), std::string::npos);
            EXPECT_NE(t.strBody.str().find("\r\nSubject: " + subject + "\r\n"), std::string::npos);
        }
    }
    // A long Sender and Reply-To are answered whole.
    msg->SetField("Reply-To", replyTo.c_str());
    msg->AddField("Sender", (std::string(5000, 'n') + " <s@example.org>").c_str());
    CComposeText t;
    BuildComposeText(*msg, "body", composeReply, off, t);
    EXPECT_EQ(t.strTo.str().size(), replyTo.size());
    EXPECT_TRUE(t.strTo.str() == replyTo);
    EXPECT_EQ(t.strSender.str().size(), 5016u);
    EXPECT_TRUE(t.strSender.str() == std::string(5000, 'n') + " <s@example.org>");
}

TEST(ComposeText, QuotingSettings)
{
    struct Case {
        const char* quote;
        int useName;
        const char* body;
    } cases[] = {
        {">", 0, "\r\n> \r\n> line 1\r\n> line 2\r\n\r\n\r\n"},
        {"|", 0, "\r\n| \r\n| line 1\r\n| line 2\r\n\r\n\r\n"},
        {">", 1, "> On: Mon, 1 Jan 2024  s@example.org  Wrote:\r\n\r\n\r\n> \r\n> line 1\r\n> line 2\r\n\r\n\r\n"},
        {">>", 1, ">> On: Mon, 1 Jan 2024  s@example.org  Wrote:\r\n\r\n\r\n> \r\n> line 1\r\n> line 2\r\n\r\n\r\n"},
    };
    std::unique_ptr<CMsgHeader> msg(Source("Sender: s@example.org\r\nDate: Mon, 1 Jan 2024\r\n\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quote) + std::to_string(c.useName));
        CQuoteSettings q;
        q.strQuotedChar = c.quote;
        q.nUseQuotedName = c.useName;
        CComposeText t;
        BuildComposeText(*msg, "line 1\r\nline 2", composeReply, q, t);
        EXPECT_EQ(std::string(c.body), t.strBody.str());
    }
    // "0" turns quoting off even with the name switch: no "Wrote:" line.
    CQuoteSettings off;
    off.strQuotedChar = "0";
    off.nUseQuotedName = 1;
    CComposeText t;
    BuildComposeText(*msg, "line 1", composeReply, off, t);
    EXPECT_EQ(t.strBody.Find("Wrote:"), -1);
    EXPECT_NE(t.strBody.Find("-------------"), -1);
    CString s("kept");
    QuoteReplyText(off, s, "x", "y");
    EXPECT_EQ(std::string("kept"), s.str());
}

TEST(ComposeText, LongTextsAreCutAndTheSignatureCounts)
{
    std::unique_ptr<CMsgHeader> msg(Source("From: a@example.org\r\n\r\n"));
    CQuoteSettings off;
    off.strQuotedChar = "0";
    CComposeText t;
    BuildComposeText(*msg, CString('x', 70000), composeForward, off, t);
    ASSERT_EQ(63000 + 2 + 23, t.strBody.GetLength());
    EXPECT_EQ(std::string("\r\n<Mail Message too long>"), t.strBody.Right(25).str());
    // Exactly 64000 stays whole.
    CString whole('y', 64000);
    CutPreparedText(whole);
    EXPECT_EQ(64000, whole.GetLength());

    CString body("Hello");
    EXPECT_EQ(0, AppendSignature(CString(), body));
    EXPECT_EQ(std::string("Hello"), body.str());
    EXPECT_EQ(4 + 8, AppendSignature(CString("-- Alice"), body));
    EXPECT_EQ(std::string("Hello\r\n\r\n-- Alice"), body.str());

    EXPECT_EQ(std::string("Plans - Velnaro Mail"), ComposeWindowTitle("Plans").str());
    EXPECT_EQ(std::string("New Message - Velnaro Mail"), ComposeWindowTitle("").str());
}

TEST(ComposeText, NewsFollowUpKeepsFiveFields)
{
    struct Case {
        const char* fields;
        const char* references;
    } cases[] = {
        {"Path: news.example!not-for-mail\r\nMessage-ID: <2@x>\r\n", "<2@x>"},
        {"Path: news.example\r\nReferences: <1@x>\r\nMessage-ID: <2@x>\r\n", "<1@x> <2@x>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMsgHeader> h(Source(
            (std::string(c.fields) + "From: a@example.org\r\nNewsgroups: comp.test\r\nX-Other: 1\r\n\r\n").c_str()));
        h->SetField("Subject", "Re: test");
        h->SetBody("text\r\n");
        PrepareNewsFollowUp(*h);
        ASSERT_EQ(5, h->GetFieldCount());
        const char* names[] = {"Path", "References", "From", "Subject", "Newsgroups"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::string(names[i]), h->GetFieldName(i).str());
        EXPECT_EQ(std::string(c.references), std::string(h->GetField("References")));
        EXPECT_EQ(std::string("text\r\n"), std::string(h->GetBody()));
    }

    // Text beyond ASCII says its character set; the header's words are encoded.
    std::unique_ptr<CMsgHeader> h(Source("From: J\xf6rg <j@example.org>\r\nNewsgroups: de.test\r\n\r\n"));
    h->SetField("Subject", "Gr\xfc\xdf"
                           "e");
    h->SetBody("Sch\xf6ne Gr\xfc\xdf"
               "e\r\n");
    PrepareNewsFollowUp(*h);
    EXPECT_STREQ(h->GetField("From"), "=?windows-1252?Q?J=F6rg?= <j@example.org>");
    EXPECT_STREQ(h->GetField("Subject"), "=?windows-1252?Q?Gr=FC=DFe?=");
    EXPECT_STREQ(h->GetField("MIME-Version"), "1.0");
    EXPECT_STREQ(h->GetField("Content-Type"), "text/plain; charset=windows-1252");
    EXPECT_STREQ(h->GetField("Content-Transfer-Encoding"), "8bit");
    EXPECT_EQ(h->GetFieldForDisplay("Subject").str(), "Gr\xfc\xdf"
                                                      "e");
}

}  // namespace
