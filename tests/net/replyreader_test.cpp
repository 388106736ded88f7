#include "net/replyreader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Feeds the bytes in two reads cut at every position (and once a byte at a
// time), taking what the reader gives after each read; every way of cutting
// must give the same results.
void ForEverySplit(const std::string& bytes, const std::function<void(CReplyReader&, bool bLast)>& take,
                   const std::function<CReplyReader()>& make, const std::function<void(const std::string&)>& check)
{
    for (size_t split = 0; split <= bytes.size() + 1; ++split) {
        SCOPED_TRACE(split > bytes.size() ? std::string("one byte at a time") : "split at " + std::to_string(split));
        CReplyReader reader = make();
        std::vector<std::string> reads;
        if (split > bytes.size())
            for (char c : bytes)
                reads.emplace_back(1, c);
        else
            reads = {bytes.substr(0, split), bytes.substr(split)};
        for (size_t i = 0; i < reads.size(); ++i) {
            reader.Append(reads[i].data(), reads[i].size());
            take(reader, i + 1 == reads.size());
        }
        check(std::string(reader.GetPending(), reader.GetPendingSize()));
    }
}

void TakeAllLines(CReplyReader& reader, std::vector<std::string>& out)
{
    std::string line;
    int nResult;
    while ((nResult = reader.TakeLine(line)) != replyIncomplete) {
        if (nResult == replyComplete)
            out.push_back(line);
        else
            out.push_back(nResult == replyLineTooLong ? "<too long>" : "<too large>");
        if (nResult == replyTooLarge)
            break;
    }
}

TEST(ReplyReaderTest, LinesComeOutTheSameHoweverTheBytesAreCut)
{
    const struct {
        ELineEnd end;
        std::string bytes;
        std::vector<std::string> lines;
        const char* rest;
    } cases[] = {
        // Mail, news, FTP: LF ends a line and a CR before it goes with it;
        // a lone CR is part of the line.
        {ELineEnd::Lf, "+OK ready\r\nbare\n\r\n\nmid\rdle\r\npart", {"+OK ready", "bare", "", "", "mid\rdle"}, "part"},
        {ELineEnd::Lf, std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, ""},
        // HTTP and gopher: CR, LF, CR LF and LF CR each end one line.
        {ELineEnd::Any, "HTTP/1.0 200\r\nA: 1\n\rB\rC\n\nD\r\rE", {"HTTP/1.0 200", "A: 1", "B", "C", "", "D", ""}, "E"},
    };
    for (const auto& c : cases) {
        const std::string& bytes = c.bytes;
        SCOPED_TRACE(bytes);
        std::vector<std::string> lines;
        ForEverySplit(
            bytes, [&](CReplyReader& reader, bool) { TakeAllLines(reader, lines); },
            [&] {
                lines.clear();
                return CReplyReader(c.end);
            },
            [&](const std::string& rest) {
                EXPECT_EQ(lines, c.lines);
                EXPECT_EQ(rest, c.rest);
            });
    }
}

TEST(ReplyReaderTest, AnOverlongLineIsRefusedOnceAndDroppedToItsEnd)
{
    // Refused as soon as the bytes without a line end pass the bound, so an
    // endless line never grows the buffer beyond it; the next line is whole.
    CReplyReader reader(ELineEnd::Lf, 16, CReplyReader::kNoReplyLimit);
    std::vector<std::string> lines;
    reader.Append("short\r\n", 7);
    for (int i = 0; i < 1000; ++i) {
        reader.Append("xxxxxxxxxx", 10);
        TakeAllLines(reader, lines);
        ASSERT_LE(reader.GetPendingSize(), 16u + 10u);
    }
    reader.Append("xx\r\nnext\r\n", 10);
    TakeAllLines(reader, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"short", "<too long>", "next"}));

    // A whole line over the bound in one read is refused the same way.
    lines.clear();
    const std::string longLine = std::string(17, 'y') + "\r\nok\r\n";
    reader.Append(longLine.data(), longLine.size());
    TakeAllLines(reader, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"<too long>", "ok"}));
}

TEST(ReplyReaderTest, AReplyOverItsBoundStopsAndStaysStopped)
{
    CReplyReader reader(ELineEnd::Lf, 100, 20);
    std::vector<std::string> lines;
    reader.StartReply();
    const std::string bytes = "0123456789\r\n0123456789\r\nmore\r\n";
    reader.Append(bytes.data(), bytes.size());
    TakeAllLines(reader, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"0123456789", "<too large>"}));
    std::string line;
    EXPECT_EQ(reader.TakeLine(line), replyTooLarge);
    // A new reply counts afresh.
    reader.StartReply();
    EXPECT_EQ(reader.TakeLine(line), replyComplete);
    EXPECT_EQ(line, "0123456789");

    // Dropped bytes of overlong lines count as well: a server cannot send
    // for ever by never ending its lines.
    CReplyReader endless(ELineEnd::Lf, 8, 64);
    endless.StartReply();
    int nResult = replyIncomplete;
    for (int i = 0; i < 100 && nResult != replyTooLarge; ++i) {
        endless.Append("zzzzzzzzzz", 10);
        nResult = endless.TakeLine(line);
    }
    EXPECT_EQ(nResult, replyTooLarge);
}

TEST(ReplyReaderTest, CodedRepliesEndAtTheirClosingLine)
{
    const std::string bytes = "noise before\r\n"
                              "220-Welcome\r\n"
                              "220 Ready\r\n"
                              "230-Logged in\r\n"
                              " 230 indented\r\n"
                              "150 other code\r\n"
                              "230-still going\r\n"
                              "230 done\r\n"
                              "331 Password\n"
                              "2";
    const std::vector<std::string> expected = {
        "220-Welcome\r\n220 Ready\r\n",
        "230-Logged in\r\n 230 indented\r\n150 other code\r\n230-still going\r\n230 done\r\n",
        "331 Password\n",
    };
    std::vector<std::string> replies;
    ForEverySplit(
        bytes,
        [&](CReplyReader& reader, bool) {
            std::string reply;
            while (reader.TakeReply(EReplyEnd::Coded, reply) == replyComplete) {
                replies.push_back(reply);
                reader.StartReply();
            }
        },
        [&] {
            replies.clear();
            return CReplyReader();
        },
        [&](const std::string& rest) {
            EXPECT_EQ(replies, expected);
            EXPECT_EQ(rest, "2");
        });
    std::string reply = "331 x";
    EXPECT_EQ(CReplyReader::GetReplyCode(reply.data(), reply.size()), 331);
    EXPECT_EQ(CReplyReader::GetReplyCode("3x1", 3), -1);
    EXPECT_EQ(CReplyReader::GetReplyCode("33", 2), -1);
}

TEST(ReplyReaderTest, DotBodiesAreUnstuffedOrKeptAsTheyCame)
{
    const struct {
        const char* bytes;
        const char* unstuffed;
        const char* raw;
    } cases[] = {
        {"line\r\n..dot\r\n.\r\nNEXT", "line\r\n.dot\r\n", "line\r\n..dot\r\n.\r\n"},
        {".\r\nNEXT", "", ".\r\n"},
        // Bare LF ends, a "." inside a line, a line "..", and a "." line
        // that is not alone.
        {"a.b\n..\n.x\r\n\r\n.\nNEXT", "a.b\r\n.\r\nx\r\n\r\n", "a.b\n..\n.x\r\n\r\n.\n"},
        {"\r\n.\r\nNEXT", "\r\n", "\r\n.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string body;
        bool done = false;
        ForEverySplit(
            c.bytes,
            [&](CReplyReader& reader, bool) {
                if (!done)
                    done = reader.TakeReply(EReplyEnd::DotLine, body) == replyComplete;
            },
            [&] {
                body.clear();
                done = false;
                return CReplyReader();
            },
            [&](const std::string& rest) {
                EXPECT_TRUE(done);
                EXPECT_EQ(body, c.unstuffed);
                EXPECT_EQ(rest, "NEXT");
            });
        std::string raw;
        ForEverySplit(
            c.bytes,
            [&](CReplyReader& reader, bool) {
                BOOL bEnd = FALSE;
                if (!done)
                    done = reader.TakeDotBody(raw, bEnd) == replyComplete && bEnd;
            },
            [&] {
                raw.clear();
                done = false;
                return CReplyReader();
            },
            [&](const std::string& rest) {
                EXPECT_TRUE(done);
                EXPECT_EQ(raw, c.raw);
                EXPECT_EQ(rest, "NEXT");
            });
    }
}

TEST(ReplyReaderTest, AStreamedBodyStopsAtItsBound)
{
    // A body that never ends is cut at the bound; nothing past it is kept.
    CReplyReader reader(ELineEnd::Lf, 16, 1000);
    reader.StartReply();
    std::string out;
    BOOL bEnd = FALSE;
    int nResult = replyIncomplete;
    const std::string block(100, 'm');
    for (int i = 0; i < 50 && nResult == replyIncomplete; ++i) {
        reader.Append(block.data(), block.size());
        nResult = reader.TakeDotBody(out, bEnd);
    }
    EXPECT_EQ(nResult, replyTooLarge);
    EXPECT_FALSE(bEnd);
    EXPECT_LE(out.size(), 1000u);

    // Body lines streamed one at a time count towards no bound when the
    // reply has none, and keep their own line bound.
    CReplyReader lines(ELineEnd::Lf, 16, CReplyReader::kNoReplyLimit);
    lines.StartReply();
    std::string line;
    for (int i = 0; i < 10000; ++i) {
        lines.Append("..overview\r\n", 12);
        ASSERT_EQ(lines.TakeBodyLine(line, bEnd), replyComplete);
        ASSERT_EQ(line, ".overview");
    }
    lines.Append(".\r\n", 3);
    EXPECT_EQ(lines.TakeBodyLine(line, bEnd), replyComplete);
    EXPECT_TRUE(bEnd);
}

}  // namespace
