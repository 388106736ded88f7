// Messages into HTML: each golden case fed whole, a byte at a time, seven
// bytes at a time and in random blocks gives one result; pictures, uuencoded
// with sharutils and base64-encoded with coreutils, become memory documents
// equal to the file.
#include "browser/memorycatch.h"
#include "html/htmltestdoc.h"
#include "news/messageparser.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// Keeps every block of HTML the converter hands to the HTML parser.
class CRecordingParser : public CMessageParser {
public:
    using CMessageParser::CMessageParser;
    // The output as it leaves the converter, before the HTML parser acts on it, so the tests
    // compare the markup itself.
    std::string html;

protected:
    // The staged block sits in the HTML parser's buffer, so that class is named in the call:
    // GetBuffer on the message parser is where the tests put message bytes. The copy is made
    // before the base call, after which the buffer's contents can no longer be relied on.
    void ProcessStaged(int nCount) override
    {
        html.append(reinterpret_cast<const char*>(CHtmlParser::GetBuffer()), size_t(nCount));
        CMessageParser::ProcessStaged(nCount);
    }
};

// Runs one message through a new document and parser. Mode picks the block size: 0 the whole
// message, 1 and 7 that many bytes, and any other value, such as the 100 used below, random sizes;
// seed matters for the random ones only.
std::string Convert(const std::string& message, int mode, unsigned seed = 1)
{
    TestHtmlDocument doc;
    CRecordingParser parser(&doc);
    std::mt19937 rng(seed);
    const size_t whole = message.size() + 1;
    auto next = [&]() -> size_t {
        switch (mode) {
        case 0: return whole;
        case 1: return 1;
        case 7: return 7;
        // rng() % 600 is 0 to 599, so blocks are 1 to 600 bytes long and an empty block is never
        // asked for.
        default: return 1 + rng() % 600;
        }
    };
    testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(message.data()), message.size(), next);
    return parser.html;
}

// Each conversion of a picture makes a new buffer with its own number, so two otherwise equal
// results would differ there. Both memory:12 and memory:13 become memory:N.
std::string WithoutBufferNumbers(const std::string& html)
{
    return std::regex_replace(html, std::regex("memory:[0-9]+"), "memory:N");
}

// Every way of cutting the message gives the same HTML (each picture has a
// buffer of its own); returns it.
std::string ConvertAllWays(const std::string& message)
{
    const std::string whole = WithoutBufferNumbers(Convert(message, 0));
    EXPECT_EQ(WithoutBufferNumbers(Convert(message, 1)), whole) << "1-byte blocks";
    EXPECT_EQ(WithoutBufferNumbers(Convert(message, 7)), whole) << "7-byte blocks";
    // Fixed seeds make the same cuts on each run, so a failure can be repeated from the seed in
    // its message.
    for (unsigned seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(WithoutBufferNumbers(Convert(message, 100, seed)), whole) << "random blocks " << seed;
    return whole;
}

// Feeds input to the program's standard input and returns what it prints. A program that is
// missing, fails or takes longer than 30 seconds gives an empty string, which a caller can test
// for.
std::string RunTool(const QString& program, const QStringList& args, const std::string& input)
{
    QProcess p;
    p.start(program, args);
    p.write(input.data(), qint64(input.size()));
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().toStdString();
}

// A small GIF with a comment long enough to fill several encoded lines.
std::string GifBytes()
{
    // The length is given because the bytes hold zeros, at the first of which a plain C string
    // would end.
    std::string gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    const std::string comment = "Velnaro test picture: a lake at dawn, two pixels by two, and words to make it long.";
    // The comment goes in as one block behind a single length byte, here 83, so its text must stay
    // at 255 characters or fewer. With it the file is 19 + 87 + 16 = 122 bytes, which uuencode, at
    // 45 bytes a line, spreads over three data lines.
    gif += std::string("\x21\xfe", 2) + char(comment.size()) + comment + std::string(1, '\0');
    gif += std::string("\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
    return gif;
}

// The memory documents named by the page's image tags, read out whole.
std::vector<std::string> PictureDocuments(const std::string& html, bool& allComplete)
{
    // Needs HTML straight from Convert, since the number finds the buffer and memory:N would not
    // match. The buffers are looked up after Convert's document and parser are gone, so they have
    // to outlive both.
    std::vector<std::string> docs;
    // Stays true when no tag matches, so the callers check the number of documents before they
    // look at it.
    allComplete = true;
    const std::regex tag("<IMG SRC=memory:([0-9]+) ALT=\"Inline image\"><BR>");
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        CMemoryBuffer* p = CMemoryBuffer::Find(std::stol((*it)[1].str()));
        if (!p) {
            docs.emplace_back("<gone>");
            continue;
        }
        std::string bytes(size_t(p->GetLength()), '\0');
        p->Read(bytes.data(), int(bytes.size()));
        allComplete = allComplete && p->IsComplete();
        docs.push_back(bytes);
    }
    return docs;
}

}  // namespace

TEST(MessageParser, GoldenHtml)
{
    const std::string b64Text = "SGVsbG8gPHdvcmxkPg0KU2Vjb25kIGxpbmUNCg==\r\n";  // "Hello <world>\r\nSecond line\r\n"
    // In these cases From, To and Subject make rows with labels padded to nine columns, while Date
    // and X-Thing are dropped. A line feed alone comes out as CR LF, and a quoted-printable line
    // ending in = joins the next. The boundary XyZ is matched with trailing blanks, but not as the
    // start of the longer word --XyZx.
    struct Case {
        const char* name;
        std::string message;
        std::string html;
    } cases[] = {
        {"header rows and escaped text",
         "From: Ann <ann@x.test>\r\nTo: bob@x.test\r\nSubject: Hi & <bye>\r\nDate: today\r\n\r\n"
         "Line one\r\nLine <b>two</b> & more\r\n",
         "<PRE WRAP>From:    Ann &lt;ann@x.test&gt;<BR>To:      bob@x.test<BR>Subject: Hi &amp; &lt;bye&gt;<BR><HR>"
         "Line one\r\nLine &lt;b&gt;two&lt;/b&gt; &amp; more\r\n"},
        {"no header", "no header here: at all\r\nsecond\r\n", "<PRE WRAP>no header here: at all\r\nsecond\r\n"},
        {"empty first line", "\r\nbody: text\r\n", "<PRE WRAP>\r\nbody: text\r\n"},
        {"no row fields", "Date: today\r\nX-Thing: y\r\n\r\nbody\r\n", "<PRE WRAP>body\r\n"},
        {"signature, endless and begin 5 apples",
         "Subject: s\r\n\r\ntext\r\nendless story\r\nbegin 5 apples\r\nbegin 644\r\nThe end\r\nend\r\n-- \r\nSig\r\n",
         "<PRE WRAP>Subject: s<BR><HR>text\r\nendless story\r\nbegin 5 apples\r\nbegin 644\r\nThe end\r\nend\r\n"
         "-- \r\nSig\r\n"},
        {"last line without its end", "Subject: s\r\n\r\nfirst\r\nlast",
         "<PRE WRAP>Subject: s<BR><HR>first\r\nlast\r\n"},
        {"line feeds alone", "Subject: s\n\nA\n\nB\n", "<PRE WRAP>Subject: s<BR><HR>A\r\n\r\nB\r\n"},
        {"header only", "Subject: alone\r\n", "<PRE WRAP>Subject: alone<BR><HR>"},
        {"base64 body shown decoded", "Subject: b\r\nContent-Transfer-Encoding: base64\r\n\r\n" + b64Text,
         "<PRE WRAP>Subject: b<BR><HR>Hello &lt;world&gt;\r\nSecond line\r\n"},
        {"quoted-printable body shown decoded",
         "Subject: q\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nCaf=E9 =\r\ncontinued=3D\r\nnext\r\n",
         "<PRE WRAP>Subject: q<BR><HR>Caf\xE9 continued=\r\nnext\r\n"},
        {"multipart",
         "Subject: multi\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XyZ\"\r\n\r\n"
         "Preamble\r\n--XyZ\r\nContent-Type: text/plain\r\n\r\nPart one\r\n-- \r\n--XyZx\r\n"
         "--XyZ  \r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             b64Text + "--XyZ--\r\nEpilogue\r\n",
         "<PRE WRAP>Subject: multi<BR><HR>Preamble\r\nPart one\r\n-- \r\n--XyZx\r\nHello &lt;world&gt;\r\n"
         "Second line\r\nEpilogue\r\n"},
        {"an article body without its header: UTF-8 lines converted, others the code page's",
         "\r\n\r\nSch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x80\x93 J\xc3\xbcrgen\r\nCaf\xe9 cr\xe8me\r\n",
         "<PRE WRAP>\r\n\r\nSch\xf6ne Gr\xfc\xdf"
         "e \x96 J\xfcrgen\r\nCaf\xe9 cr\xe8me\r\n"},
        {"a declared character set wins",
         "Subject: l\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n\xc3\xa9\r\n",
         "<PRE WRAP>Subject: l<BR><HR>\xc3\xa9\r\n"},
        {"dashes without a multipart type",
         "Subject: d\r\nContent-Type: text/plain; boundary=abc\r\n\r\n--abc\r\nkept\r\n--abc--\r\n",
         "<PRE WRAP>Subject: d<BR><HR>--abc\r\nkept\r\n--abc--\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertAllWays(c.message), c.html);
    }
}

TEST(MessageParser, ALineLongerThanTheBufferIsBrokenNotLost)
{
    // No other part of the output holds an x, so counting that letter measures how much of the
    // line came through, whatever breaks were put in it.
    const std::string longLine(70000, 'x');
    const std::string html = Convert("Subject: long\r\n\r\n" + longLine + "\r\nafter\r\n", 7);
    std::string text;
    for (char c : html)
        if (c == 'x')
            text += c;
    EXPECT_EQ(text.size(), longLine.size());
    EXPECT_NE(html.find("after\r\n"), std::string::npos);
    // Escaping that grows the output beyond the HTML parser's room goes on.
    const std::string angles(40000, '<');
    // Each bracket grows from one character to four, so 40000 of them make 160000. The brackets of
    // the converter's own tags are not escaped and so do not count.
    const std::string escaped = Convert("Subject: e\r\n\r\n" + angles + "\r\n", 0);
    size_t n = 0;
    for (size_t at = escaped.find("&lt;"); at != std::string::npos; at = escaped.find("&lt;", at + 4))
        ++n;
    EXPECT_EQ(n, angles.size());
}

TEST(MessageParser, PicturesBecomeMemoryDocumentsEqualToTheFile)
{
    RegisterVelnaroResources();
    const std::string gif = GifBytes();
    std::string uu = RunTool("uuencode", {"lake.gif"}, gif);
    ASSERT_FALSE(uu.empty()) << "sharutils' uuencode is needed";
    std::string b64 = RunTool("base64", {}, gif);
    ASSERT_FALSE(b64.empty()) << "coreutils' base64 is needed";
    // An attachment that is not a picture: the expected HTML has neither a tag nor any of its
    // lines between "after" and "done".
    std::string zip = RunTool("uuencode", {"data.zip"}, std::string("PK\x03\x04 not a picture at all", 25));

    const std::string uuMessage = "Subject: pic\r\n\r\nLook:\r\n" + uu + "after\r\n" + zip + "done\r\n";
    const std::string uuHtml = ConvertAllWays(uuMessage);
    EXPECT_EQ(uuHtml,
              "<PRE WRAP>Subject: pic<BR><HR>Look:\r\n<IMG SRC=memory:N ALT=\"Inline image\"><BR>after\r\ndone\r\n");
    // ConvertAllWays compares the HTML only, so the bytes of the picture are checked here for each
    // way of cutting, with the buffer numbers left in.
    for (int mode : {0, 1, 7, 100}) {
        bool complete = false;
        const std::vector<std::string> docs = PictureDocuments(Convert(uuMessage, mode), complete);
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0], gif) << "mode " << mode;
        EXPECT_TRUE(complete);
    }

    const std::string mimeMessage =
        "Subject: mime pic\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
        "Content-Type: text/plain\r\n\r\nThe lake:\r\n--b1\r\nContent-Type: image/gif\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        b64 + "--b1--\r\n";
    EXPECT_EQ(ConvertAllWays(mimeMessage),
              "<PRE WRAP>Subject: mime pic<BR><HR>The lake:\r\n<IMG SRC=memory:N ALT=\"Inline image\"><BR>");
    for (int mode : {0, 1, 7, 100}) {
        bool complete = false;
        const std::vector<std::string> docs = PictureDocuments(Convert(mimeMessage, mode), complete);
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0], gif) << "mode " << mode;
        EXPECT_TRUE(complete);
    }
}

// Articles shown as one run one after the other, each behind an empty
// header block: the data lines of a file split over them join into the
// file, and the words and signatures between them show as words.
TEST(MessageParser, DataLinesSplitOverArticlesJoinIntoOnePicture)
{
    RegisterVelnaroResources();
    const std::string gif = GifBytes();
    const std::string uu = RunTool("uuencode", {"lake.gif"}, gif);
    ASSERT_FALSE(uu.empty()) << "sharutils' uuencode is needed";
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = uu.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(uu.substr(at, end - at));
    ASSERT_GE(lines.size(), 5u);  // begin, three data lines at least, "`", end
    const std::string sig = "\r\n-- \r\nAnn, at the lake\r\n";
    std::string joined = "\r\n\r\nThe lake:\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n" + sig;
    joined += "\r\n\r\nlake.gif, part 2 of 2\r\n\r\n";
    for (size_t i = 2; i < lines.size(); ++i)
        joined += lines[i] + "\r\n";
    joined += sig;
    const std::string html = ConvertAllWays(joined);
    // The one tag stands where the begin line was, and the words of both articles follow it in
    // order. The blank line before the first signature and the two that open the second article
    // are absent.
    EXPECT_EQ(html, "<PRE WRAP>\r\n\r\nThe lake:\r\n<IMG SRC=memory:N ALT=\"Inline image\"><BR>-- \r\n"
                    "Ann, at the lake\r\nlake.gif, part 2 of 2\r\n\r\n-- \r\nAnn, at the lake\r\n");
    for (int mode : {0, 1, 7, 100}) {
        bool complete = false;
        const std::vector<std::string> docs = PictureDocuments(Convert(joined, mode), complete);
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0], gif) << "mode " << mode;
        EXPECT_TRUE(complete);
    }
}

TEST(MessageParser, APictureWhoseBufferWentAwayIsNotWrittenTo)
{
    RegisterVelnaroResources();
    const std::string uu = RunTool("uuencode", {"lake.gif"}, GifBytes());
    ASSERT_FALSE(uu.empty());
    TestHtmlDocument doc;
    CRecordingParser parser(&doc);
    // Driven by hand instead of through Convert, so that the buffer can be deleted between two
    // blocks.
    parser.Begin();
    // The tag and the first data lines arrive; then the page that showed the
    // picture is replaced and its buffer deleted.
    const size_t second = uu.find('\n', uu.find('\n') + 1);
    // The third line feed of the encoded text ends the head, so it holds the begin line and two
    // data lines.
    const std::string head = "Subject: pic\r\n\r\n" + uu.substr(0, uu.find('\n', second + 1) + 1);
    std::memcpy(parser.GetBuffer(), head.data(), head.size());
    parser.Process(int(head.size()));
    // The match points into parser.html, so the number is read from it before the next Process
    // call can append to that string.
    const std::smatch m = [&] {
        std::smatch r;
        std::regex_search(parser.html, r, std::regex("memory:([0-9]+)"));
        return r;
    }();
    ASSERT_FALSE(m.empty());
    delete CMemoryBuffer::Take(std::stol(m[1].str()));
    // The head began with 16 characters of header that are not part of uu; taking them off gives
    // the place in uu where the second block starts.
    const std::string rest = uu.substr(head.size() - std::string("Subject: pic\r\n\r\n").size()) + "after\r\n";
    std::memcpy(parser.GetBuffer(), rest.data(), rest.size());
    parser.Process(int(rest.size()));
    parser.End();
    // The remaining data lines have no buffer to go to, yet the parser must follow them to their
    // end and then show plain text again.
    EXPECT_NE(parser.html.find("after\r\n"), std::string::npos);
}
