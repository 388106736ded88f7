/*
 * Checks how a mail header is parsed, looked up, edited, written as text and archived, through the
 * public calls of CMsgHeader and the free text helpers. Parsing is tried three ways: a complete
 * buffer through ParseHeader, growing buffers through ParseHeaderLines, and a file through
 * ParseFile. The incremental call returns the bytes it consumed, so its caller must offer the rest
 * again together with new data. FieldsOf turns a header into ordered name and value pairs, the
 * common form in which many tests compare results. Archive tests build the bytes by hand, load
 * them and store them again, so the stored layout is held fixed in both directions.
 */
#include "mail/attachinfo.h"
#include "mail/msgheader.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/tempdir.h"
#include "support/archivebytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Reads by index rather than by name, so duplicates and their order stay visible; GetField would
// show the first match only. The strings keep their full length, which lets the archive test
// compare bytes after a NUL.
Fields FieldsOf(const CMsgHeader& h)
{
    Fields f;
    for (int i = 0; i < h.GetFieldCount(); ++i)
        f.emplace_back(h.GetFieldName(i).str(), h.GetFieldValue(i).str());
    return f;
}

struct ParseCase {
    const char* name;
    std::string text;
    // Bytes up to and including the empty line, or 0 when the text is taken as all body. In the
    // first case 13 + 13 + 2 gives 28, which leaves the 4 bytes of "body".
    int headerLength;
    Fields fields;
};

// Each row is parsed by a fresh header from one complete buffer, so no state carries over between
// rows. Folded lines, line ends and texts that turn out to have no header are told apart by the
// length and the fields together.
TEST(MsgHeaderParse, Table)
{
    const std::vector<ParseCase> cases = {
        {"plain", "From: a@b.c\r\nSubject: Hi\r\n\r\nbody", 28, {{"From", "a@b.c"}, {"Subject", "Hi"}}},
        {"unfolding takes the line break only: the blank stays",
         "Subject: one\r\n two\r\nTo: x\r\n\r\n",
         29,
         {{"Subject", "one two"}, {"To", "x"}}},
        {"tab-led continuation keeps its tab", "Subject: one\r\n\ttwo\r\n\r\n", 22, {{"Subject", "one\ttwo"}}},
        {"lone word then empty line is all body", "Hello\r\n\r\nHow are you", 0, {}},
        {"lone field with a value stays", "Hello: x\r\n\r\nbody", 12, {{"Hello", "x"}}},
        {"name and colon: empty value", "X-Empty:\r\nTo: t\r\n\r\n", 19, {{"X-Empty", ""}, {"To", "t"}}},
        {"colon-less line is a field named by the line",
         "Odd line here\r\nTo: t\r\n\r\n",
         24,
         {{"Odd line here", ""}, {"To", "t"}}},
        {"no empty line: no fields", "From: a\r\nTo: b\r\n", 0, {}},
        {"blanks and tabs around name and value", "\tName  :\t  value  \r\n\r\n", 22, {{"Name", "value"}}},
        {"duplicates kept in order", "A: 1\r\na: 2\r\n\r\n", 14, {{"A", "1"}, {"a", "2"}}},
        {"LF CR counts as one line end", "A: 1\n\rB: 2\r\n\r\n", 14, {{"A", "1"}, {"B", "2"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgHeader h;
        const int n = h.ParseHeader(c.text.data(), int(c.text.size()));
        EXPECT_EQ(n, c.headerLength);
        EXPECT_EQ(FieldsOf(h), c.fields);
        // Header and body must account for the whole text: with a header length of 0, the body
        // length is the full text size.
        EXPECT_EQ(h.m_nBodyLength, int(c.text.size()) - c.headerLength);
        // A finished parse leaves the state at 0, also when the text had no empty line and so gave
        // no fields.
        EXPECT_EQ(h.m_nParseState, 0);
    }
}

// Feeds the text in growing pieces, as it would come from a connection. Folded lines are the hard
// part: "Subject" is complete only when the line after "\tthree" is seen to start a new field.
TEST(MsgHeaderParse, ResumesAcrossBuffers)
{
    const std::string text = "From: a@b.c\r\nSubject: one\r\n two\r\n\tthree\r\nTo: x\r\n\r\nbody";
    // Every split point gives the same fields, each line taken exactly once.
    for (size_t step = 1; step <= text.size(); ++step) {
        SCOPED_TRACE(step);
        CMsgHeader h;
        size_t nUsed = 0, nHave = 0;
        while (!h.IsHeaderComplete() && nHave < text.size()) {
            nHave = std::min(text.size(), nHave + step);
            // Offers everything not yet consumed, not just the new bytes. A call may return 0, and
            // then the same bytes come again with more behind them; advancing by step instead
            // would lose the start of an unfinished line.
            nUsed += size_t(h.ParseHeaderLines(text.data() + nUsed, int(nHave - nUsed)));
        }
        ASSERT_TRUE(h.IsHeaderComplete());
        // Exactly the 4 bytes of "body" remain, so the parser stops behind the empty line and
        // leaves the body to its caller.
        EXPECT_EQ(nUsed, text.size() - 4);
        EXPECT_EQ(FieldsOf(h), (Fields{{"From", "a@b.c"}, {"Subject", "one two\tthree"}, {"To", "x"}}));
    }
}

// LF CR is one line end between fields, but not on the empty line. Joining the two there would
// make the result depend on whether the CR had already arrived, and would take a byte from the
// body.
TEST(MsgHeaderParse, AHeaderEndedByAnEmptyLfLineEndsAtItsLfHoweverTheTextArrives)
{
    // A CR after the empty line is the body's: whole or a byte at a time.
    const std::string text = "From: a@b.c\nTo: x\n\n\rbody";
    for (size_t step : {size_t(1), size_t(2), size_t(3), text.size()}) {
        SCOPED_TRACE(step);
        CMsgHeader h;
        size_t nUsed = 0, nHave = 0;
        while (!h.IsHeaderComplete() && nHave < text.size()) {
            nHave = std::min(text.size(), nHave + step);
            nUsed += size_t(h.ParseHeaderLines(text.data() + nUsed, int(nHave - nUsed)));
        }
        ASSERT_TRUE(h.IsHeaderComplete());
        // The 5 bytes left over are the CR and "body".
        EXPECT_EQ(nUsed, text.size() - 5);
        EXPECT_EQ(FieldsOf(h), (Fields{{"From", "a@b.c"}, {"To", "x"}}));
    }
}

TEST(MsgHeaderParse, LastLineAtBufferEndWaitsForMore)
{
    CMsgHeader h;
    const std::string part = "From: a\r\nTo: b\r\n";
    // "To: b" ends exactly at the end: whether it continues is not known yet.
    EXPECT_EQ(h.ParseHeaderLines(part.data(), int(part.size())), 9);
    EXPECT_EQ(h.GetFieldCount(), 1);
    // Fewer than four bytes at the start are not begun at all.
    CMsgHeader g;
    EXPECT_EQ(g.ParseHeaderLines("  ab", 4), 0);
    EXPECT_EQ(g.m_nParseState, 0);
}

// Names compare without regard to case, and SetField tells by its result what it did: TRUE when it
// replaced a value, FALSE when it had to add the field.
TEST(MsgHeaderFields, LookupsAndSetIgnoreCase)
{
    CMsgHeader h;
    h.AddField("Subject", "hello");
    h.AddField("X-DELETEDATE", "19990101");
    EXPECT_STREQ(h.GetField("SUBJECT"), "hello");
    EXPECT_EQ(h.GetField("Missing"), nullptr);
    EXPECT_TRUE(h.SetField("x-DeleteDate", "20260101"));
    EXPECT_STREQ(h.GetField("X-DeleteDate"), "20260101");
    // Replacing a value leaves the stored name in its old spelling, although SetField was called
    // with another one.
    EXPECT_EQ(h.GetFieldName(1), CString("X-DELETEDATE"));
    EXPECT_FALSE(h.SetField("Message-Id", "<1@x>"));
    EXPECT_EQ(h.GetFieldCount(), 3);
}

// A name matches a field's whole name only, the letters of the code page
// folded; the first of equal names wins; room made ahead changes nothing.
TEST(MsgHeaderFields, NamesMatchWholeNamesOnly)
{
    CMsgHeader h;
    h.ReserveFields(8);
    EXPECT_EQ(h.GetFieldCount(), 0);
    h.AddField("Subj", "short");
    h.AddField("Subject", "whole");
    h.AddField("Subjects", "long");
    h.AddField("X-\xC9t\xC9", "accented");
    h.AddField("Date", "first");
    h.AddField("DATE", "second");
    // Asking for room for fewer fields than the six already there must not drop any of them.
    h.ReserveFields(2);
    const struct {
        const char* name;
        const char* value;  // null: no such field
    } cases[] = {
        {"subject", "whole"}, {"SUBJ", "short"},           {"subjects", "long"}, {"Subjec", nullptr},
        {"date", "first"},    {"x-\xE9t\xE9", "accented"}, {"X-ETE", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
        if (c.value)
            EXPECT_STREQ(h.GetField(c.name), c.value) << c.name;
        else
            EXPECT_EQ(h.GetField(c.name), nullptr) << c.name;
    }
    // SetField changes the first of the equal names, the same one GetField finds, so "DATE" keeps
    // "second".
    EXPECT_TRUE(h.SetField("dAtE", "changed"));
    EXPECT_EQ(FieldsOf(h), (Fields{{"Subj", "short"},
                                   {"Subject", "whole"},
                                   {"Subjects", "long"},
                                   {"X-\xC9t\xC9", "accented"},
                                   {"Date", "changed"},
                                   {"DATE", "second"}}));
}

// Values replaced by shorter and longer ones, and values and names handed
// in from the header's own fields (which may move while the field is added).
TEST(MsgHeaderFields, ReplacedAndSelfCopiedValuesStayRight)
{
    CMsgHeader h;
    h.AddField("From", "someone@example.com");
    h.AddField("Subject", "a subject of some length");
    h.AddField("To", "x");
    Fields expected = {{"From", "someone@example.com"}, {"Subject", "a subject of some length"}, {"To", "x"}};
    EXPECT_TRUE(h.SetField("subject", "short"));
    expected[1].second = "short";
    EXPECT_EQ(FieldsOf(h), expected);
    // The value points into the header's own text, so storing the longer address over "x" must not
    // damage its source while copying.
    EXPECT_TRUE(h.SetField("TO", h.GetField("From")));
    expected[2].second = "someone@example.com";
    EXPECT_EQ(FieldsOf(h), expected);
    // Here the source lies inside the value being replaced: skipping the 8 characters of
    // "someone@" leaves "example.com".
    EXPECT_TRUE(h.SetField("From", h.GetField("From") + 8));
    expected[0].second = "example.com";
    EXPECT_EQ(FieldsOf(h), expected);
    // Each field added from the header's own text, until the text has moved
    // many times over.
    for (int i = 0; i < 40; ++i) {
        h.AddField(h.GetField("To"), h.GetField("Subject"));
        expected.emplace_back("someone@example.com", "short");
    }
    EXPECT_EQ(FieldsOf(h), expected);
    // A value that keeps growing: its old text is given up and the fields
    // laid out again now and then.
    std::string grown;
    for (int i = 0; i < 300; ++i) {
        grown += "grow ";
        h.SetField("Subject", grown.c_str());
        if (i % 7 == 0)
            h.SetField("To", h.GetField("Subject"));
    }
    expected[1].second = grown;
    // "To" was last copied at i = 294, the highest multiple of 7 below 300. By then 295 pieces of
    // 5 characters had been added, so it holds 1475 characters while "Subject" goes on to 1500.
    expected[2].second = grown.substr(0, 5 * 295);
    EXPECT_EQ(FieldsOf(h), expected);
    EXPECT_STREQ(h.GetField("subject"), grown.c_str());
    // Access by index throws for the count itself and for negative numbers, unlike GetField, which
    // answers an unknown name with null.
    EXPECT_THROW(h.GetFieldName(h.GetFieldCount()), std::out_of_range);
    EXPECT_THROW(h.GetFieldValue(-1), std::out_of_range);
}

// GetAddress finds the bare address in several ways of writing a mailbox. GetDisplayAddress gives
// the text to show, and its exact result matters here, trailing blank included.
TEST(MsgHeaderFields, AddressesAndDisplay)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"joe@example.com", "joe@example.com"},
        {"Joe Bloggs <joe@example.com>", "joe@example.com"},
        {"Joe Bloggs joe@example.com", "joe@example.com"},
        {"joe@example.com (Joe Bloggs)", "joe@example.com"},
        {"[joe@example.com]", "joe@example.com"},
        {"no address here", ""},
    };
    for (const auto& [value, address] : cases) {
        CMsgHeader h;
        h.AddField("From", value.c_str());
        // Starts with old text so that the row without an address proves the output is emptied,
        // not left as it was.
        CString out("stale");
        h.GetAddress("from", out);
        EXPECT_EQ(out.str(), address) << value;
    }
    CMsgHeader h;
    h.AddField("From", "Joe Bloggs <joe@example.com>");
    h.AddField("Reply-To", "Joe Bloggs <joe@example.com>");
    h.AddField("To", "The Team [list@example.com]");
    CString out;
    h.GetDisplayAddress("From", out);
    EXPECT_EQ(out, CString("Joe Bloggs "));
    h.GetDisplayAddress("Reply-To", out);  // "to" in the name counts
    EXPECT_EQ(out, CString("Joe Bloggs "));
    h.GetDisplayAddress("To", out);
    // With square brackets the result is the address, not the name before it: the opening bracket
    // stays and the closing one goes.
    EXPECT_EQ(out, CString("[list@example.com"));
}

// A MIME-Version field outranks an Encoding field, whichever was added first being no help to the
// latter. An empty MIME-Version value does not count, so that header stays plain.
TEST(MsgHeaderFields, Kinds)
{
    CMsgHeader h;
    EXPECT_EQ(h.GetMimeKind(), CMsgHeader::kindPlain);
    h.AddField("Encoding", "12 text, 40 uuencode");
    EXPECT_EQ(h.GetMimeKind(), CMsgHeader::kindEncoded);
    h.AddField("MIME-Version", "1.0");
    EXPECT_EQ(h.GetMimeKind(), CMsgHeader::kindMime);
    CMsgHeader e;
    e.AddField("Mime-Version", "");
    EXPECT_EQ(e.GetMimeKind(), CMsgHeader::kindPlain);
}

// CR and LF in a value each become a blank when the header is written, hence the two blanks after
// "one". Left in, they would end the line early and turn the rest of the subject into a Bcc field
// of its own.
TEST(MsgHeaderText, HeaderValuesCarryNoLineBreaks)
{
    CMsgHeader h;
    h.AddField("Subject", "one\r\nBcc: victim@example.com");
    h.AddField("To", "a@b.c\n");
    EXPECT_EQ(h.BuildHeaderText(), CString("Subject: one  Bcc: victim@example.com\r\nTo: a@b.c \r\n\r\n"));
}

// Mode 1 doubles a dot that begins a line and mode 0 takes one such dot away. "..third" becomes
// "...third" and returns to two dots, while the dot within "x.y" is left alone.
TEST(MsgHeaderText, StuffDotsRoundTrip)
{
    CString text("first\r\n.second\r\n..third\r\nx.y\r\n");
    const CString before = text;
    StuffDots(text, 1);
    EXPECT_EQ(text, CString("first\r\n..second\r\n...third\r\nx.y\r\n"));
    StuffDots(text, 0);
    EXPECT_EQ(text, before);
    // The start of the text is a line start too, with no line break before it.
    CString lead(".start");
    StuffDots(lead, 1);
    EXPECT_EQ(lead, CString("..start"));
    CString other(".x");
    // Any mode other than these two is refused with 2, and the text stays unchanged.
    EXPECT_EQ(StuffDots(other, 7), 2);
    EXPECT_EQ(other, CString(".x"));
}

// The stamps depend on the clock, so only their lengths are checked. The mail date is checked
// exactly, from time 0 in two fixed time zones, one west of UTC and one with a half-hour offset.
TEST(MsgHeaderText, StampsAndDate)
{
    CString today, now;
    EXPECT_TRUE(TodayStamp(today));
    EXPECT_TRUE(NowStamp(now));
    EXPECT_EQ(today.GetLength(), 8);
    EXPECT_EQ(now.GetLength(), 14);

    const char* oldTz = std::getenv("TZ");
    // Copied before TZ is changed, because setenv may invalidate the text getenv returned.
    // Afterwards oldTz serves only to tell an unset variable from an empty one.
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    CString date;
    FormatMailDateAt(0, date);
    // POSIX counts zones west of UTC as positive, so EST5 is five hours behind and time 0 falls on
    // the evening before. The two blanks before the offset are part of the format.
    EXPECT_EQ(date, CString("Wed, 31 Dec 1969 19:00:00  -0500"));
    ::setenv("TZ", "IST-5:30", 1);
    ::tzset();
    FormatMailDateAt(0, date);
    EXPECT_EQ(date, CString("Thu, 01 Jan 1970 05:30:00  +0530"));
    if (oldTz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(MsgHeaderArchive, GoldenRoundTrip)
{
    // A header with two fields and one part, written out by hand.
    testbytes::Bytes golden;
    // An object of a class not yet seen in the archive starts with the tag 0xFFFF, the schema
    // number, the length of the class name and the name itself.
    golden.u16(0xFFFF).u16(1).u16(10).raw("CMsgHeader");
    golden.i32(1234).i32(56).i32(1).i32(1).i32(1);  // offset, length, read, attachment flag, state
    // Names and values are two separate lists, each with its own count, and are paired by
    // position.
    golden.u16(2).str("From").str("Subject");
    golden.u16(2).str("a@b.c").str("Hello");
    // One part follows, and its class is new to the archive as well, so it carries its own tag and
    // 15-letter name.
    golden.u16(1).u16(0xFFFF).u16(1).u16(15).raw("CAttachmentInfo");
    golden.i32(1).str("pic.gif").str("base64").i32(100).i32(200);

    TempDir dir;
    const std::string path = dir / "header.bin";
    testbytes::WriteBytes(path, golden.data());
    CObject* pObject = nullptr;
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ar >> pObject;
    }
    auto* pHeader = dynamic_cast<CMsgHeader*>(pObject);
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->m_nBodyOffset, 1234);
    EXPECT_EQ(pHeader->m_nBodyLength, 56);
    EXPECT_EQ(pHeader->m_nAttachmentFlag, 1);
    EXPECT_STREQ(pHeader->GetField("subject"), "Hello");
    ASSERT_EQ(pHeader->GetAttachmentCount(), 1);
    EXPECT_EQ(pHeader->GetPartAt(0)->m_strFileName, CString("pic.gif"));
    EXPECT_EQ(pHeader->GetPartAt(0)->m_nLength, 200);
    // An index past the last part gives null, where the field getters throw.
    EXPECT_EQ(pHeader->GetPartAt(1), nullptr);

    // Storing must give back the very same bytes, which also covers the values not checked one by
    // one above.
    EXPECT_EQ(testbytes::StoreObject(dir / "again.bin", pHeader), golden.data());
    delete pHeader;
}

// Names and values keep every byte, NULs too, through a load and a store;
// a record with fewer values than names is damage.
TEST(MsgHeaderArchive, FieldBytesAndPairs)
{
    const auto record = [](int nValues) {
        testbytes::Bytes bytes;
        bytes.u16(0xFFFF).u16(1).u16(10).raw("CMsgHeader");
        bytes.i32(0).i32(0).i32(0).i32(0).i32(1);
        // The length is given explicitly because a string built from a plain literal would end at
        // the NUL. The 300-byte name has a length that does not fit in a single byte.
        bytes.u16(2).str(std::string("X-A\0b", 5)).str(std::string(300, 'n'));
        bytes.u16(uint16_t(nValues)).str(std::string("v\0w", 3));
        if (nValues > 1)
            bytes.str("");
        bytes.u16(0);
        return bytes;
    };
    TempDir dir;
    const auto load = [&](const testbytes::Bytes& bytes) {
        const std::string path = dir / "in.bin";
        testbytes::WriteBytes(path, bytes.data());
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CObject* pObject = nullptr;
        ar >> pObject;
        return pObject;
    };
    CObject* pObject = load(record(2));
    auto* pHeader = dynamic_cast<CMsgHeader*>(pObject);
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(FieldsOf(*pHeader),
              (Fields{{std::string("X-A\0b", 5), std::string("v\0w", 3)}, {std::string(300, 'n'), ""}}));
    // Lookup works on C strings: "x-a" matches the name as far as its NUL, and the value reads as
    // "v". The bytes behind the NULs show only through the index getters.
    EXPECT_STREQ(pHeader->GetField("x-a"), "v");
    EXPECT_EQ(testbytes::StoreObject(dir / "again.bin", pHeader), record(2).data());
    delete pHeader;

    try {
        // The load is expected to throw, so nothing is deleted; if it did return an object, delete
        // would free it before the failure is reported.
        delete load(record(1));
        ADD_FAILURE() << "fewer values than names were taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

// The clone gets fields, state and part objects of its own, so the two headers can be changed or
// destroyed separately. The header length is not carried over: 40 in the source is 0 in the copy.
TEST(MsgHeaderArchive, CloneCopiesPartsDeeply)
{
    CMsgHeader a;
    a.AddField("From", "x@y");
    auto* pPart = new CAttachmentInfo;
    pPart->m_strFileName = "a.txt";
    a.AddPart(pPart);
    a.m_nState = CMsgHeader::stateSavedUnsent;
    a.m_nHeaderLength = 40;
    CMsgHeader b;
    b.Clone(a);
    EXPECT_STREQ(b.GetField("FROM"), "x@y");
    ASSERT_EQ(b.GetAttachmentCount(), 1);
    EXPECT_NE(b.GetPartAt(0), a.GetPartAt(0));
    EXPECT_EQ(b.m_nState, CMsgHeader::stateSavedUnsent);
    EXPECT_EQ(b.m_nHeaderLength, 0);
}

// One header object parses three files in turn, so each parse must also discard the fields and
// lengths of the one before.
TEST(MsgHeaderParse, ParseFileReadsTheHeaderHoweverLong)
{
    TempDir dir;
    const std::string path = dir / "msg.txt";
    std::string text = "From: a@b.c\r\n\r\n" + std::string(70000, 'x');
    WriteAll(path, text);
    CMsgHeader h;
    h.ParseFile(path.c_str());
    EXPECT_EQ(h.m_nHeaderLength, 15);
    // Reading stops with the block that completes the header, so the body length covers only the
    // rest of those 64000 bytes, not the whole file.
    EXPECT_EQ(h.m_nBodyLength, 64000 - 15);
    EXPECT_STREQ(h.GetField("from"), "a@b.c");
    // A header past the first block, its empty line split across two reads.
    const std::string strLong = "From: a@b.c\r\nX-Long: " + std::string(127976, 'y') + "\r\n";
    // 13 bytes of "From", 8 of "X-Long: ", 127976 of value and 2 of line end make 127999. The CR
    // of the empty line is then byte 128000, the last of the second block, and its LF opens the
    // third.
    ASSERT_EQ(strLong.size() + 1, 128000u);
    WriteAll(path, strLong + "\r\nbody\r\n");
    h.ParseFile(path.c_str());
    EXPECT_EQ(h.m_nHeaderLength, int(strLong.size()) + 2);
    EXPECT_EQ(std::string(h.GetField("x-long")).size(), 127976u);
    EXPECT_STREQ(h.GetField("from"), "a@b.c");
    EXPECT_EQ(h.m_nBodyLength, 6);
    // No empty line at all: no fields, all body, as with a short text.
    WriteAll(path, "From: a@b.c\r\n" + std::string(200000, 'z'));
    h.ParseFile(path.c_str());
    EXPECT_EQ(h.m_nHeaderLength, 0);
    EXPECT_EQ(h.GetFieldCount(), 0);
    // With no empty line to stop at, the file is read to its end, and the 13 bytes of the "From"
    // line count as body too.
    EXPECT_EQ(h.m_nBodyLength, 200000 + 13);
    // A file that cannot be opened raises nothing: the header simply stays empty.
    CMsgHeader missing;
    missing.ParseFile((dir / "none").c_str());
    EXPECT_EQ(missing.m_nHeaderLength, 0);
    EXPECT_EQ(missing.GetFieldCount(), 0);
}

}  // namespace
