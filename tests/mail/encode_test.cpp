// The codecs against vectors made by other programs (coreutils base64,
// sharutils uuencode, Python's quopri: tests/mail/data/make-vectors.sh).
#include "mail/encode.h"
#include "common/codec.h"
#include "platform/tempdir.h"
#include "support/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Data(const std::string& name) { return ReadAll(testpaths::SourceDir() + "/tests/mail/data/" + name); }

// The path comes back by value, so a c_str() taken from it inside a call is valid only until the
// end of that full expression. Keep it in a named string if it is needed longer.
std::string DataPath(const std::string& name) { return testpaths::SourceDir() + "/tests/mail/data/" + name; }

// The tools end lines in LF; our base64 text ends them in CR LF.
std::string WithCrLf(const std::string& s)
{
    std::string r;
    for (char ch : s) {
        // Expects bare LF: text already ending in CR LF would come out as CR CR LF.
        if (ch == '\n')
            r += '\r';
        r += ch;
    }
    return r;
}

// One expected text checks both encoders, the in-memory function and the file driver, so the two
// cannot drift apart on wrapping or the final line end.
TEST(Base64, EncodesAsCoreutils)
{
    for (const char* name : {"rfc4648-0", "rfc4648-1", "rfc4648-2", "rfc4648-3", "rfc4648-4", "rfc4648-5", "rfc4648-6",
                             "bytes57", "bytes58", "bytes256"}) {
        SCOPED_TRACE(name);
        const std::string expected = WithCrLf(Data(std::string(name) + ".b64"));
        EXPECT_EQ(EncodeBase64(Data(std::string(name) + ".bin"), 76), expected);
        CEncode enc;
        CString out;
        // With 'E' the text is returned in the CString, so the output path may be null.
        ASSERT_TRUE(enc.Base64File('E', out, nullptr, DataPath(std::string(name) + ".bin").c_str()));
        EXPECT_EQ(out.str(), expected);
    }
    // 57 bytes make exactly one line; 58 begin a second.
    EXPECT_EQ(Data("bytes57.b64").size(), 77u);
    EXPECT_EQ(EncodeBase64(Data("bytes58.bin"), 76).substr(76, 2), "\r\n");
}

TEST(Base64, DecodesFileToFile)
{
    TempDir dir;
    for (const char* name : {"rfc4648-0", "rfc4648-1", "rfc4648-5", "rfc4648-6", "bytes256"}) {
        SCOPED_TRACE(name);
        // Both line-end forms decode.
        const std::string crlf = dir / "in-crlf.b64";
        WriteAll(crlf, WithCrLf(Data(std::string(name) + ".b64")));
        CEncode dec;
        CString unused;
        // With 'D' the bytes go to the named file; the CString only fills its parameter.
        ASSERT_TRUE(dec.Base64File('D', unused, (dir / "out.bin").c_str(), crlf.c_str()));
        EXPECT_EQ(ReadAll(dir / "out.bin"), Data(std::string(name) + ".bin"));
        // The second decode has its own output file; otherwise the first decode's result could
        // satisfy the comparison.
        ASSERT_TRUE(
            dec.Base64File('D', unused, (dir / "out2.bin").c_str(), DataPath(std::string(name) + ".b64").c_str()));
        EXPECT_EQ(ReadAll(dir / "out2.bin"), Data(std::string(name) + ".bin"));
    }
}

// The file driver keeps what came before an illegal character, and the
// padding ends the data, so a list footer after it adds no bytes to the file.
TEST(Base64, FileDriverStopsAtIllegalCharacterAndPadding)
{
    TempDir dir;
    // In the third case the '=' stands where a new group would begin, with no characters pending,
    // and is passed over instead of ending the data. In the last, 0xDA without its top bit is
    // 0x5A, 'Z', so the decoder has to ignore that bit to arrive at "foobar".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Zm9v YmFy", "foo"},
        {"Zm9vYg==\r\n\r\n_______________\r\nlist footer\r\n", "foob"},
        {"Zm9v\r\n=YmFy\r\n", "foobar"},
        {"\xDAm9vYmFy", "foobar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        WriteAll(dir / "in.b64", c.in);
        CEncode dec;
        CString unused;
        // Stopping early still counts as success, so a caller cannot tell from the result that
        // input was left over.
        ASSERT_TRUE(dec.Base64File('D', unused, (dir / "out.bin").c_str(), (dir / "in.b64").c_str()));
        EXPECT_EQ(ReadAll(dir / "out.bin"), c.out);
    }
    CEncode enc;
    CString text;
    EXPECT_FALSE(enc.Base64File('E', text, nullptr, "/nonexistent/velnaro-file"));
    // The input file here is a readable one, so only the unknown mode letter can cause the
    // failure.
    EXPECT_FALSE(enc.Base64File('X', text, nullptr, DataPath("rfc4648-3.bin").c_str()));
}

TEST(Uuencode, DecodesSharutilsOutput)
{
    TempDir dir;
    CEncode dec;
    ASSERT_TRUE(dec.UudecodeFile((dir / "out.bin").c_str(), DataPath("bytes256.uu").c_str()));
    EXPECT_EQ(ReadAll(dir / "out.bin"), Data("bytes256.bin"));
    // Line ends in CR LF decode alike.
    WriteAll(dir / "crlf.uu", WithCrLf(Data("bytes256.uu")));
    ASSERT_TRUE(dec.UudecodeFile((dir / "out2.bin").c_str(), (dir / "crlf.uu").c_str()));
    EXPECT_EQ(ReadAll(dir / "out2.bin"), Data("bytes256.bin"));
    // The same block as base64 matches coreutils.
    CString b64;
    ASSERT_TRUE(ConvertUuencodedToBase64(b64, Data("bytes256.uu").c_str()));
    EXPECT_EQ(b64.str(), WithCrLf(Data("bytes256.b64")));
}

TEST(Uuencode, MissingBeginWritesNothingMissingEndFails)
{
    TempDir dir;
    std::string uu = Data("bytes256.uu");
    WriteAll(dir / "nobegin.uu", uu.substr(uu.find('\n') + 1));
    CEncode dec;
    EXPECT_FALSE(dec.UudecodeFile((dir / "out.bin").c_str(), (dir / "nobegin.uu").c_str()));
    // The begin line must be found before the output file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
    // Cut before the end line: what was there is written, the result is 0.
    WriteAll(dir / "noend.uu", uu.substr(0, uu.find('\n') + 1 + 62));
    // The 62 characters kept after the begin line are one full data line: a length character, 60
    // characters for 45 bytes, and the LF.
    EXPECT_FALSE(dec.UudecodeFile((dir / "cut.bin").c_str(), (dir / "noend.uu").c_str()));
    EXPECT_EQ(ReadAll(dir / "cut.bin"), Data("bytes256.bin").substr(0, 45));
}

TEST(QuotedPrintable, DecodesAsPythonQuopri)
{
    TempDir dir;
    CEncode dec;
    LONG nWritten = 0;
    ASSERT_TRUE(dec.DecodeQuotedPrintableFile((dir / "out.bin").c_str(), DataPath("qp-bytes.qp").c_str(), &nWritten));
    EXPECT_EQ(ReadAll(dir / "out.bin"), Data("qp-bytes.bin"));
    // The count is of decoded bytes, not of the input read; the next call shows that the argument
    // may be left out.
    EXPECT_EQ(nWritten, LONG(Data("qp-bytes.bin").size()));
    // Soft breaks and escapes straddling the 100000-byte block boundary.
    ASSERT_TRUE(dec.DecodeQuotedPrintableFile((dir / "block.bin").c_str(), DataPath("qp-block.qp").c_str()));
    EXPECT_EQ(ReadAll(dir / "block.bin"), Data("qp-block.expected"));
    EXPECT_FALSE(dec.DecodeQuotedPrintableFile((dir / "x.bin").c_str(), "/nonexistent/velnaro-file"));
}

TEST(QuotedPrintable, HexPairOfEitherCase)
{
    // The first digit is the high one: 15 * 16 + 15 = 255, and below 0 * 16 + 10 = 10.
    EXPECT_EQ(CEncode::HexPairValue('f', 'F'), 255);
    EXPECT_EQ(CEncode::HexPairValue('0', 'a'), 10);
}

TEST(EncodeHelpers, WrapLines)
{
    CString out;
    const std::string eighty(80, 'a');
    // With no space to break at, the line is cut hard after 76 characters, leaving four.
    WrapLines(out, eighty.c_str());
    EXPECT_EQ(out.str(), std::string(76, 'a') + "\r\naaaa");
    const std::string words = std::string(70, 'b') + " cccccccccc dd\r\n\r\nshort";
    // The c's would end at column 81, so the break replaces the space after the b's. Existing line
    // breaks stay and restart the count. The result replaces what the earlier call left in the
    // string, and its length includes the added CR LF.
    const int nLength = WrapLines(out, words.c_str());
    EXPECT_EQ(nLength, out.GetLength());
    EXPECT_EQ(out.str(), std::string(70, 'b') + "\r\ncccccccccc dd\r\n\r\nshort");
    // Exactly 76 characters still fit, so no break is added at the limit.
    WrapLines(out, std::string(76, 'e').c_str());
    EXPECT_EQ(out.str(), std::string(76, 'e'));
}

TEST(EncodeHelpers, NeedsEncodingAndReadFileText)
{
    TempDir dir;
    WriteAll(dir / "plain.txt", "just text\r\n");
    EXPECT_FALSE(NeedsEncoding((dir / "plain.txt").c_str(), "txt"));
    EXPECT_FALSE(NeedsEncoding((dir / "plain.txt").c_str(), "bat"));
    // Same file, other extension: the extension alone can require encoding, whatever the content.
    EXPECT_TRUE(NeedsEncoding((dir / "plain.txt").c_str(), "DOC"));
    WriteAll(dir / "high.txt", "caf\xe9");
    EXPECT_TRUE(NeedsEncoding((dir / "high.txt").c_str(), "TXT"));
    // A file that cannot be read is reported as needing encoding, so TRUE does not prove that it
    // exists.
    EXPECT_TRUE(NeedsEncoding((dir / "none.txt").c_str(), "TXT"));

    const std::string big = Data("qp-block.qp");
    CString text;
    // The text passes the 100000-byte mark, so a read that stopped after one such block would fail
    // the comparison.
    ASSERT_TRUE(CEncode::ReadFileText(text, DataPath("qp-block.qp").c_str()));
    EXPECT_EQ(text.str(), big);
    EXPECT_FALSE(CEncode::ReadFileText(text, (dir / "none").c_str()));
}

}  // namespace
