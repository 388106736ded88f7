// The shared codecs, one row per behaviour that mail, news or the browser
// rely on; the long vectors against coreutils, sharutils and Python live
// with the mail and news codecs that call these.
#include "common/codec.h"
#include "common/headerwords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Decodes with the lenient function, which passes over blanks, line ends and stray fill
// characters, so its rows can be set against the strict ones below.
std::string Base64Skip(std::string_view s) { return DecodeBase64(s); }

// Runs the strict mode and puts a refused character into the result, so that one string shows both
// what was decoded and why it stopped. "Zm9v YmFy" gives "foo<illegal  >": the first group is
// decoded, then the blank is refused and appears between the marker's own blank and its closing
// bracket.
std::string Base64Strict(std::string_view s)
{
    CBase64Stream stream(CBase64Stream::modeStrict);
    std::string out;
    const bool bOk = stream.Decode(s, out);
    // What was decoded ahead of the illegal character stays in out after a failure, and the rows
    // compare it too.
    return bOk ? out : out + "<illegal " + stream.GetIllegal() + ">";
}

// Pieces of every size: a group or an escape split anywhere decodes alike.
std::string Base64InPieces(std::string_view s)
{
    std::string first;
    // The last size hands over the whole input in one call, so the split results are also held
    // against an unsplit one. Empty input never enters the loop and gives an empty string.
    for (size_t n = 1; n <= s.size(); ++n) {
        // A new stream for each size: the stream carries an unfinished group from one Decode call
        // to the next, and must not carry it into the next size.
        CBase64Stream stream;
        std::string out;
        for (size_t i = 0; i < s.size(); i += n)
            stream.Decode(s.substr(i, n), out);
        // The result for single characters becomes the reference. A differing size returns a
        // message instead of the data, which makes the row fail and name the size.
        if (n == 1)
            first = out;
        else if (out != first)
            return "differs at piece size " + std::to_string(n);
    }
    return first;
}

// The same comparison of piece sizes for quoted-printable, where an escape such as =FC or a soft
// break "=\r\n" can be cut between two calls.
std::string QuotedPrintableInPieces(std::string_view s)
{
    std::string first;
    for (size_t n = 1; n <= s.size(); ++n) {
        CQuotedPrintableStream stream;
        std::string out;
        for (size_t i = 0; i < s.size(); i += n)
            stream.Decode(s.substr(i, n), out);
        // Finish comes after the last piece and before the comparison, as only then does the
        // stream know that no more input will complete an escape or soft break it has begun.
        stream.Finish(out);
        if (n == 1)
            first = out;
        else if (out != first)
            return "differs at piece size " + std::to_string(n);
    }
    return first;
}

// Shows charset and bytes as "charset:bytes". The charset keeps the case it was written in and
// loses a language suffix (us-ascii*en gives us-ascii), and the bytes are not converted: =e9 in an
// iso-8859-1 word stays the single byte E9.
std::string Word(std::string_view s)
{
    std::string charset, bytes;
    return DecodeWord(s, charset, bytes) ? charset + ":" + bytes : "not a word";
}

// The prefix "name=" keeps a begin line with an empty name apart from a line that is no begin line
// at all.
std::string BeginLine(std::string_view s)
{
    std::string name;
    return IsUuencodeBeginLine(s, &name) ? "name=" + name : "no";
}

std::string DataLine(std::string_view s) { return IsUuencodeDataLine(s) ? "data" : "text"; }

// The outcome stands before the output, so a block that breaks off still shows what it held: "no
// end:abc".
std::string UuWhole(std::string_view s)
{
    std::string out;
    const UudecodeResult r = Uudecode(s, out);
    return (r == uuComplete ? "complete:" : r == uuNoEnd ? "no end:" : "no begin:") + out;
}

// Decodes one line by its count character. In "&86)C" the & stands for 38 - 32 = 6 bytes, but only
// one group of four follows; it gives abc, and the missing group counts as three zero bytes.
std::string UuLine(std::string_view s)
{
    std::string out;
    UudecodeLine(s, out);
    return out;
}

// The enum value is used as the index, so the names must stand in the order of the enum's values,
// and a new value needs its name here or the access runs past the array.
std::string EncodingOf(std::string_view s)
{
    static const char* const kNames[] = {"identity", "base64", "quoted-printable", "uuencode", "unknown"};
    return kNames[TransferEncodingOf(s)];
}

// AppendDotEnd changes its argument in place, hence the copy.
std::string WithDotEnd(std::string_view s)
{
    std::string body(s);
    AppendDotEnd(body);
    return body;
}

// Lists the value of each character, -1 for one that is no hex digit. The cast keeps bytes from
// 0x80 up from turning negative where char is signed.
std::string Hex(std::string_view s)
{
    std::string out;
    for (char ch : s)
        out += std::to_string(HexDigitValue((unsigned char)ch)) + " ";
    // This escape does not depend on the input; it lets the same row check that a high byte is
    // written as one escape with capital digits.
    AppendHexEscape(out, '%', 0xE9);
    return out;
}

}  // namespace

TEST(Codec, Table)
{
    using Fn = std::function<std::string(std::string_view)>;
    // Lambdas give codecs with different parameters the one signature that the table needs, and
    // fix their further arguments, such as the line length or the charset.
    const Fn encode = [](std::string_view s) { return EncodeBase64(s); };
    const Fn encode76 = [](std::string_view s) { return EncodeBase64(s, 76); };
    const Fn qp = [](std::string_view s) { return DecodeQuotedPrintable(s); };
    const Fn qpEncode = [](std::string_view s) { return EncodeQuotedPrintable(s); };
    const Fn words = [](std::string_view s) { return EncodeWords(s, "windows-1252"); };
    const Fn field = [](std::string_view s) { return DecodeHeaderWords(s); };
    const Fn stuff = [](std::string_view s) { return StuffDotLines(s); };
    const Fn unstuff = [](std::string_view s) { return UnstuffDotLines(s); };
    const Fn unstuffLine = [](std::string_view s) { return std::string(UnstuffDotLine(s)); };
    const Fn percent = [](std::string_view s) { return PercentEncode(s); };
    const Fn percentPath = [](std::string_view s) { return PercentEncode(s, "/:@"); };
    // 57 bytes are 19 groups of three, which encode to exactly 76 characters; the 58th byte needs
    // a group of its own on a second line.
    const std::string bytes57(57, 'x'), bytes58(58, 'x');
    const std::string line57 = EncodeBase64(bytes57);
    // The most escapes one encoded word can hold here: "=?windows-1252?Q?" takes 17 characters, 18
    // escapes take 54 and "?=" takes 2, together 73. A 19th would make 76, over the limit of 75,
    // so 40 such bytes split into 18, 18 and 4.
    std::string e9x18;
    for (int i = 0; i < 18; ++i)
        e9x18 += "=E9";
    struct Row {
        const char* what;
        Fn fn;
        // Strings with a length of their own, as some rows hold NUL bytes; those rows must pass
        // the length, or the literal would end at its first NUL.
        std::string in, out;
    };
    const Row rows[] = {
        // Base64 both ways: RFC 4648's vectors, lines of 76 ending CR LF.
        {"b64 empty", encode, "", ""},
        {"b64 one byte over", encode, "f", "Zg=="},
        {"b64 two bytes over", encode, "fo", "Zm8="},
        {"b64 whole groups", encode, "foobar", "Zm9vYmFy"},
        {"b64 57 bytes fill one line", encode76, bytes57, line57 + "\r\n"},
        {"b64 58 bytes start a second", encode76, bytes58, EncodeBase64(bytes58).insert(76, "\r\n") + "\r\n"},
        {"b64 blanks and line ends skipped", Base64Skip, "Zm9v YmFy\r\nZg==", "foobarf"},
        {"b64 padding ends the data", Base64Skip, "Zg==\r\n-- \r\nlist footer\r\n", "f"},
        {"b64 padding ends one group", Base64Skip, "Zm8=QUJD", "fo"},
        {"b64 stray fill skipped", Base64Skip, "Zm9v=YmFy", "foobar"},
        {"b64 pads only", Base64Skip, "====", ""},
        {"b64 pieces of any size", Base64InPieces, "Zm9vYmFyZm9vYg==", "foobarfoob"},
        {"b64 strict skips line ends", Base64Strict, "Zm9v\r\nYmFy", "foobar"},
        {"b64 strict stops at a blank", Base64Strict, "Zm9v YmFy", "foo<illegal  >"},
        {"b64 strict ignores the high bit", Base64Strict, "\xDAm9v", "foo"},
        // Quoted-printable.
        {"qp escapes of either case", qp, "=4a=4A=3D", "JJ="},
        {"qp soft breaks", qp, "ab=\r\ncd=\n\ref=\ngh", "abcdefgh"},
        {"qp soft break before one line end", qp, "a=\rb", "ab"},
        {"qp soft break with transport padding", qp, "a= \t\r\nb", "ab"},
        {"qp no escape is kept", qp, "x=zz= y=", "x=zz= y"},
        {"qp pieces of any size", QuotedPrintableInPieces, "G=FCte=\r\n und =3D", "G\xFCte und ="},
        {"qp encodes what must be", qpEncode, "a=b \xE9\r\nend ", "a=3Db =E9\r\nend=20"},
        {"qp breaks long lines softly", qpEncode, std::string(80, 'a'),
         std::string(73, 'a') + "=\r\n" + std::string(7, 'a')},
        // RFC 2047.
        {"words encode", words,
         "Gr\xFC\xDF"
         "e aus K\xF6ln",
         "=?windows-1252?Q?Gr=FC=DFe_aus_K=F6ln?="},
        {"words split at 75", words, std::string(40, '\xE9'),
         "=?windows-1252?Q?" + e9x18 + "?= =?windows-1252?Q?" + e9x18 + "?= =?windows-1252?Q?=E9=E9=E9=E9?="},
        {"word B", Word, "=?UTF-8?B?R3LDvMOfZQ==?=",
         "UTF-8:Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"word Q", Word, "=?iso-8859-1?q?a_b=3F=e9?=", "iso-8859-1:a b?\xE9"},
        {"word with language", Word, "=?us-ascii*en?Q?hi?=", "us-ascii:hi"},
        {"word of unknown encoding", Word, "=?utf-8?X?abc?=", "not a word"},
        {"word with a blank", Word, "=?utf-8?Q?a b?=", "not a word"},
        // Header fields: words that never close stay text, and a word after
        // them still decodes; a word longer than RFC 2047's 75 characters, as
        // some mailers write them, decodes too.
        {"field of starts only", field, "=?a=?a=?a", "=?a=?a=?a"},
        {"field of unclosed words", field, "=?x?q?a =?x?q?a ", "=?x?q?a =?x?q?a "},
        {"field: a start before a word", field, "=?=?utf-8?q?ok?=", "=?ok"},
        {"field: a blank ends a word unclosed", field, "=?x?q?a =?utf-8?q?b?=", "=?x?q?a b"},
        {"field: a question mark in the text", field, "=?utf-8?q?a?b?= =?utf-8?q?c?=", "=?utf-8?q?a?b?= c"},
        {"field: an encoding of two letters", field, "=?utf-8?qq?a?= x", "=?utf-8?qq?a?= x"},
        {"field: no charset", field,
         "=?"
         "?q?a?= x",
         "=?"
         "?q?a?= x"},
        {"field: open at the end", field, "x =?utf-8?q?abc?", "x =?utf-8?q?abc?"},
        {"field: an empty text", field,
         "a=?utf-8?q?"
         "?=b",
         "ab"},
        {"field: folded between words", field, "=?utf-8?q?a?=\r\n =?utf-8?b?Yg==?=", "ab"},
        {"field: a long word", field, "=?utf-8?q?" + std::string(100, 'w') + "?=", std::string(100, 'w')},
        // uuencode in the forms mail and news senders write.
        {"begin with three digits", BeginLine, "begin 644 a.txt", "name=a.txt"},
        {"begin with four digits", BeginLine, "begin 0644 photo one.gif  ", "name=photo one.gif"},
        {"begin without a name", BeginLine, "begin 644 ", "name="},
        {"begin with two digits", BeginLine, "begin 64 x.bin", "no"},
        {"begin with two blanks", BeginLine, "begin  644 x", "no"},
        {"begin with mode 0", BeginLine, "begin 000 x", "no"},
        {"begin not octal", BeginLine, "begin 999 x", "no"},
        {"uu whole block", UuWhole, "text\r\nbegin 644 x\r\n#86)C\r\n`\r\nend\r\n", "complete:abc"},
        {"uu end line alone ends it", UuWhole, "begin 0644 x\n#86)C\nend\n", "complete:abc"},
        {"uu without end", UuWhole, "begin 644 x\n#86)C\n", "no end:abc"},
        {"uu without begin", UuWhole, "#86)C\n`\nend\n", "no begin:"},
        {"uu short line padded", UuLine, "&86)C", std::string("abc\0\0\0", 6)},
        {"uu count 0", UuLine, "`", ""},
        {"data line", DataLine, "#86)C", "data"},
        {"data line with a checksum", DataLine, "#86)C=", "data"},
        {"data line of count 0", DataLine, "`", "data"},
        {"data line cut short", DataLine, "&86)C", "text"},
        {"data line too long", DataLine, "#86)C=!!", "text"},
        {"signature separator", DataLine, "-- ", "text"},
        {"words", DataLine, "part 2 of 3", "text"},
        {"empty line", DataLine, "", "text"},
        // Transfer encoding names.
        {"encoding base64", EncodingOf, " BASE64 ", "base64"},
        {"encoding qp", EncodingOf, "Quoted-Printable", "quoted-printable"},
        {"encoding x-uuencode", EncodingOf, "x-uuencode", "uuencode"},
        {"encoding x-uue", EncodingOf, "X-UUE", "uuencode"},
        {"encoding uue", EncodingOf, "uue", "uuencode"},
        {"encoding 8bit", EncodingOf, "8bit", "identity"},
        {"encoding none", EncodingOf, "", "identity"},
        {"encoding unknown", EncodingOf, "x-gzip64", "unknown"},
        // Dot transparency.
        {"stuff", stuff, ".a\r\nb\r\n..c\r\nd.\r\n", "..a\r\nb\r\n...c\r\nd.\r\n"},
        {"unstuff", unstuff, "..a\r\nb\r\n...c\r\n.d", ".a\r\nb\r\n..c\r\n.d"},
        {"unstuff line", unstuffLine, "..x", ".x"},
        {"unstuff single dot line", unstuffLine, ".x", ".x"},
        {"end after a line break", WithDotEnd, "a\r\n", "a\r\n.\r\n"},
        {"end after text", WithDotEnd, "a", "a\r\n.\r\n"},
        {"hex digits", Hex, "09aFg", "0 9 10 15 -1 %E9"},
        // Percent-encoding: the unreserved set stays, every other byte is
        // escaped (a high byte as one byte), the caller's extras stay.
        {"percent unreserved", percent, "aZ09-._~", "aZ09-._~"},
        {"percent the rest", percent, std::string("a b/c&d=\xE9"), "a%20b%2Fc%26d%3D%E9"},
        {"percent extras kept", percentPath, "a/b:c@d e", "a/b:c@d%20e"},
        {"percent NUL never plain", percentPath, std::string("a\0b", 3), "a%00b"},
    };
    for (const Row& r : rows) {
        // The rows share one EXPECT line, so a failure can be told apart only by this name.
        SCOPED_TRACE(r.what);
        // EXPECT rather than ASSERT, so that one failing row does not keep the later ones from
        // running.
        EXPECT_EQ(r.fn(r.in), r.out);
    }
}
