#include "news/decoders.h"
#include "mail/msgheader.h"
#include "platform/tempdir.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string DecodeLines(CStreamDecoder& decoder, const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        const BYTE* p = decoder.DecodeLine(line.data(), int(line.size()));
        out.append(reinterpret_cast<const char*>(p), size_t(decoder.GetDecodedLength()));
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs a program (argument vector, no shell) with its output into a file;
// false when it could not run or failed.
bool RunToFile(const std::vector<std::string>& args, const std::string& outPath)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen() & 0xFF);
    return s;
}

}  // namespace

TEST(TransferDecoders, Base64VectorsWholeAndSplitAtEveryPlace)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
    };
    for (const auto& [encoded, plain] : vectors) {
        const std::string text = encoded;
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE(text + " cut at " + std::to_string(cut));
            CBase64Decoder decoder;
            EXPECT_EQ(DecodeLines(decoder, {text.substr(0, cut), text.substr(cut)}), plain);
        }
    }
    // Three groups over three lines, one character per line at the joins,
    // with the line-end blanks and pads a mailer leaves.
    CBase64Decoder decoder;
    EXPECT_EQ(DecodeLines(decoder, {"Zm9vYm", "F", "yZm9vYg== "}), "foobarfoob");
    CBase64Decoder pads;
    EXPECT_EQ(DecodeLines(pads, {"===="}), "");
}

TEST(TransferDecoders, Base64OfCoreutilsOverLongAndOddLines)
{
    TempDir dir;
    const std::string data = RandomBytes(10000, 7);
    testbytes::WriteBytes(dir / "data", data);
    ASSERT_TRUE(RunToFile({"base64", dir / "data"}, dir / "data.b64")) << "base64 of coreutils is missing";
    const std::string encoded = testbytes::ReadBytes(dir / "data.b64");
    CBase64Decoder byLines;
    EXPECT_EQ(DecodeLines(byLines, SplitLines(encoded)), data);
    // One line holding everything: the output grows as it must.
    std::string joined;
    for (const std::string& line : SplitLines(encoded))
        joined += line;
    CBase64Decoder whole;
    EXPECT_EQ(DecodeLines(whole, {joined}), data);
    // Lines of 7 characters: every group is split somewhere.
    std::vector<std::string> odd;
    for (size_t i = 0; i < joined.size(); i += 7)
        odd.push_back(joined.substr(i, 7));
    CBase64Decoder split;
    EXPECT_EQ(DecodeLines(split, odd), data);
}

TEST(TransferDecoders, UudecodeOfSharutilsRoundTrip)
{
    TempDir dir;
    const std::string data = RandomBytes(5000, 11);
    testbytes::WriteBytes(dir / "data", data);
    ASSERT_TRUE(RunToFile({"uuencode", dir / "data", "data.bin"}, dir / "data.uu"))
        << "uuencode is missing: install the package sharutils";
    const std::vector<std::string> lines = SplitLines(testbytes::ReadBytes(dir / "data.uu"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().rfind("begin ", 0), 0u);
    EXPECT_EQ(lines.back(), "end");
    // The lines between "begin" and "end", the closing count line included.
    CUudecoder decoder;
    EXPECT_EQ(DecodeLines(decoder, std::vector<std::string>(lines.begin() + 1, lines.end() - 1)), data);
}

TEST(TransferDecoders, UudecodeEdgeLines)
{
    CUudecoder decoder;
    EXPECT_EQ(DecodeLines(decoder, {"`"}), "");
    EXPECT_EQ(DecodeLines(decoder, {""}), "");
    // "#" promises three bytes; the missing characters count as 0.
    EXPECT_EQ(DecodeLines(decoder, {"#80"}), std::string("a\0\0", 3));
    EXPECT_EQ(DecodeLines(decoder, {"#"}), std::string(3, '\0'));
    // "Cat" in full, blanks and grave accents alike for 0.
    EXPECT_EQ(DecodeLines(decoder, {"#0V%T"}), "Cat");
    // Count 63 ("_") over a line of 100 characters: the first 80 are used,
    // the rest padded with 0.
    std::string longLine = "_" + std::string(99, '!');
    const std::string out = DecodeLines(decoder, {longLine});
    ASSERT_EQ(out.size(), 63u);
    // "!!!!" is 1,1,1,1: bytes 0x04 0x10 0x41.
    EXPECT_EQ(out.substr(0, 3), "\x04\x10\x41");
    // Characters 80.. are not read: the 20th group starts at 77 and reads
    // 77..79 and then a pad; the groups after it are all pads.
    EXPECT_EQ(out.substr(57), std::string("\x04\x10\x40", 3) + std::string(3, '\0'));
}

TEST(TransferDecoders, ChosenByTheContentTransferEncodingPrefix)
{
    struct Case {
        const char* value;  // null: no field
        int kind;           // 0 none, 1 base64, 2 uudecode
    };
    const Case cases[] = {{nullptr, 0},
                          {"base64", 1},
                          {"BASE64", 1},
                          {"Base64x", 1},
                          {"x-uue", 2},
                          {"X-UUEncode", 2},
                          {"quoted-printable", 0},
                          {"7bit", 0},
                          {"8bit", 0},
                          {"base6", 0},
                          {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        CMsgHeader header;
        header.AddField("Subject", "x");
        if (c.value)
            header.AddField("Content-Transfer-Encoding", c.value);
        std::unique_ptr<CStreamDecoder> p(ChooseTransferDecoder(header));
        EXPECT_EQ(c.kind == 0, p == nullptr);
        EXPECT_EQ(c.kind == 1, dynamic_cast<CBase64Decoder*>(p.get()) != nullptr);
        EXPECT_EQ(c.kind == 2, dynamic_cast<CUudecoder*>(p.get()) != nullptr);
    }
}
