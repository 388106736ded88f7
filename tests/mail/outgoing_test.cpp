// Outgoing messages, read back by another program: Python's email package
// (tests/mail/data/mime/parse-back.py) parses what would be transmitted, and
// every part must come back byte for byte.
#include "common/codec.h"
#include "mail/attachinfo.h"
#include "mail/encode.h"
#include "mail/folderstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/outgoing.h"
#include "platform/tempdir.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// Builds messages from raw header text, a typed body and files, and compares what would travel, be
// stored or be saved with what went in. The fixture supplies a temporary directory, a dated header
// block and a record of prompts. For transmission, BuildOutgoingMime must run first, because
// AsDelivered expects a terminated body; its result goes to ParseWithPython, which runs the script
// and loads the manifest and part files it leaves. The remaining tests write and read mail files
// or compare encoder output with exact strings. Input beyond ASCII is windows-1252, while parsed
// header fields come back as UTF-8 and part contents as raw bytes.
extern char** environ;

namespace {

std::string Corpus(const std::string& name)
{
    return ReadAll(testpaths::SourceDir() + "/tests/mail/data/mime/" + name);
}

// The same seed gives the same bytes on every run, since the mt19937 sequence is fixed by the C++
// standard, so a failure can be repeated. Values run from 0 to 255, so NUL and control characters
// can occur.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rnd(seed);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(rnd() & 0xFF);
    return s;
}

// What the server hands on: the header text and the body with its doubled
// dots and terminating line taken off again.
std::string AsDelivered(const CMsgHeader& h)
{
    CString body = h.m_strBodyText;
    EXPECT_EQ(body.Right(5).str(), "\r\n.\r\n");
    // Drops only the three characters of the dot line. The CR LF before the dot ends the last line
    // of the text and has to stay.
    body = body.Left(body.GetLength() - 3);
    // Mode 0 takes the extra dots off, so "..a line" becomes ".a line"; mode 1, used further down
    // to imitate a received message, puts them on.
    StuffDots(body, 0);
    return h.m_strHeaderText.str() + body.str();
}

// The manifest of one parsed message. parts and bytes grow together, so parts[i] describes the
// content in bytes[i].
struct ParsedBack {
    std::map<std::string, std::string> fields;    // date, subject, to, defects
    std::vector<std::vector<std::string>> parts;  // type, file name, charset
    std::vector<std::string> bytes;
};

// Each tag gets its own directory below dir, so several messages of one test don't overwrite each
// other's output. Problems are recorded as non-fatal failures and an incomplete result is
// returned, so callers assert the number of parts before they index them.
ParsedBack ParseWithPython(const std::string& message, const TempDir& dir, const std::string& tag)
{
    ParsedBack result;
    const std::string out = dir / tag;
    std::filesystem::create_directories(out);
    WriteAll(out + "/message.eml", message);
    const std::string script = testpaths::SourceDir() + "/tests/mail/data/mime/parse-back.py";
    // argv below points into these strings, so args must stay alive and unchanged until the
    // process has been started.
    std::vector<std::string> args = {"python3", script, out + "/message.eml", out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The spawn call finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant looks python3 up in PATH, and environ hands the child this process's
    // environment. The result is an error number, not -1, hence the comparison with 0.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "python3 is missing: install the package python3";
        return result;
    }
    int status = 0;
    // The manifest and part files are complete only once the script has ended, so nothing is read
    // before this returns.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Python's email could not read:\n" << message;
    std::istringstream manifest(ReadAll(out + "/manifest.txt"));
    for (std::string line; std::getline(manifest, line);) {
        std::vector<std::string> cols;
        std::istringstream ls(line);
        for (std::string col; std::getline(ls, col, '\t');)
            cols.push_back(col);
        // Reading up to a tab yields no column for an empty last field, and field lines have fewer
        // columns than part lines. Filling up to four keeps cols[1] to cols[3] valid: "part",
        // "text/plain" gains an empty file name and charset.
        while (cols.size() < 4)
            cols.emplace_back();
        if (cols[0] == "part") {
            // The file number is the count of parts so far, 0 for the first, so the content has to
            // be read before parts grows on the next line.
            result.bytes.push_back(ReadAll(out + "/part-" + std::to_string(result.parts.size()) + ".bin"));
            result.parts.push_back({cols[1], cols[2], cols[3]});
        } else {
            result.fields[cols[0]] = cols[1];
        }
    }
    return result;
}

class Outgoing : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        // Formatted once per test, so all header blocks made in one test carry the same date.
        FormatMailDate(m_strDate);
    }
    // Ends with the empty line that closes a header block. Text appended to the result therefore
    // lands behind that line, which is where the first test puts one of the program's own fields.
    CString HeaderText(const std::string& subject, const std::string& to) const
    {
        return CString("From: Ann Example <ann@example.org>\r\nTo: " + to + "\r\nSubject: " + subject +
                       "\r\nDate: " + m_strDate.str() + "\r\n\r\n");
    }
    // Returns the full path, ready to be added to m_attachmentNames.
    std::string File(const std::string& name, const std::string& data) const
    {
        WriteAll(m_dir / name, data);
        return m_dir / name;
    }

    TempDir m_dir;
    CString m_strDate;
    // Records the prompts raised during a test. Successful sends are expected to leave Asked()
    // empty, and a failed build adds one entry.
    CModalResponder m_responder;
};

TEST_F(Outgoing, PythonReadsBackEveryPartByteForByte)
{
    // 1. No attachment; text, subject and a display name beyond ASCII, a line
    //    that begins with a dot, a line longer than 76 characters.
    CMsgHeader plain;
    plain.m_strHeaderText =
        HeaderText("Caf\xe9 order", "Jos\xe9 Mart\xednez <jose@example.net>") + CString("x-VelnaroDate: 1\r\n");
    // With " end" this makes a line of 104 characters, which must arrive as 76 x, a line break,
    // then 24 x and " end".
    const std::string strLong(100, 'x');
    plain.SetBody(("Hello Jos\xe9,\r\n.a line with a dot\r\n" + strLong + " end\r\n").c_str());
    ASSERT_TRUE(plain.BuildOutgoingMime(0));
    EXPECT_EQ(plain.m_strHeaderText.Find("x-VelnaroDate"), -1);
    ParsedBack back = ParseWithPython(AsDelivered(plain), m_dir, "plain");
    EXPECT_EQ(back.fields["subject"], "Caf\xc3\xa9 order");
    EXPECT_EQ(back.fields["to"], "Jos\xc3\xa9 Mart\xc3\xadnez <jose@example.net>");
    EXPECT_EQ(back.fields["defects"], "0");
    EXPECT_FALSE(back.fields["date"].empty());
    ASSERT_EQ(back.parts.size(), 1u);
    // The byte \xe9 in the text calls for windows-1252; the purely ASCII text of the next message
    // is labelled us-ascii instead.
    EXPECT_EQ(back.parts[0], (std::vector<std::string>{"text/plain", "", "windows-1252"}));
    // Lines are wrapped at 76 characters before they are encoded.
    EXPECT_EQ(back.bytes[0], "Hello Jos\xe9,\r\n.a line with a dot\r\n" + strLong.substr(0, 76) + "\r\n" +
                                 strLong.substr(76) + " end\r\n");

    // 2. Text and files: binary, a text file with CR LF lines (sent as it
    //    is), a text file with bare LF lines (sent as base64 to stay exact).
    const std::string binary = RandomBytes(3000, 1) + std::string("\r\n.\r\n", 5);
    const std::string notes = "line one\r\n.dotted\r\nlast line without break";
    const std::string unix = "one\ntwo\n";
    CMsgHeader mixed;
    mixed.m_strHeaderText = HeaderText("files", "bob@example.net");
    mixed.SetBody("See the files.\r\n");
    mixed.m_attachmentNames.Add(File("data.bin", binary).c_str());
    mixed.m_attachmentNames.Add(File("notes.TXT", notes).c_str());
    mixed.m_attachmentNames.Add(File("unix.txt", unix).c_str());
    ASSERT_TRUE(mixed.BuildOutgoingMime(0));
    // Success empties the list of names; a failed build leaves it as it was, as
    // AFileThatCannotBeReadStopsTheMessage checks.
    EXPECT_EQ(mixed.m_attachmentNames.GetSize(), 0);
    back = ParseWithPython(AsDelivered(mixed), m_dir, "mixed");
    EXPECT_EQ(back.fields["defects"], "0");
    ASSERT_EQ(back.parts.size(), 4u);
    EXPECT_EQ(back.parts[0], (std::vector<std::string>{"text/plain", "", "us-ascii"}));
    // Compares only the 16 characters typed, so further bytes at the end of the text part would
    // not fail the test.
    EXPECT_EQ(back.bytes[0].substr(0, 16), "See the files.\r\n");
    EXPECT_EQ(back.parts[1], (std::vector<std::string>{"application/octet-stream", "data.bin", ""}));
    EXPECT_EQ(back.bytes[1], binary);
    EXPECT_EQ(back.parts[2], (std::vector<std::string>{"text/plain", "notes.TXT", ""}));
    EXPECT_EQ(back.bytes[2], notes);
    EXPECT_EQ(back.parts[3], (std::vector<std::string>{"application/octet-stream", "unix.txt", ""}));
    EXPECT_EQ(back.bytes[3], unix);

    // 3. A forward of a received message with two files, plus one the user added.
    CDMFolder store;
    store.SetMailboxDirectory((m_dir.path() + "/").c_str());
    store.SetRootName("bob@example.net");
    store.Load(FALSE);
    CString received(Corpus("two-attachments.eml"));
    // Dots doubled and a closing dot line added: the form in which the store expects a message as
    // it came from the server.
    StuffDots(received, 1);
    WriteAll(m_dir / "received.txt", received.str() + ".\r\n");
    ASSERT_GT(store.FileReceivedMessage((m_dir / "received.txt").c_str()), 0);
    CMsgHeader* pOriginal = store.FindFolder(CDMFolder::idInbox)->GetHeaderAt(0);
    CStringArray names;
    ASSERT_EQ(pOriginal->ScanAttachments(names, store.GetBodyPath()), 2);
    CMsgHeader forward;
    // The clone ties the new message to the stored one, whose files are to be forwarded. Header
    // and body are replaced afterwards, since cloning later would overwrite them.
    forward.Clone(*pOriginal);
    forward.m_strHeaderText = HeaderText("Fwd: two attachments", "carol@example.com");
    forward.SetBody("Forwarded with a file of mine.\r\n");
    const std::string added = RandomBytes(500, 2);
    forward.m_attachmentNames.Add(File("added.bin", added).c_str());
    // Mode 4 with the body path takes the files out of the stored message. They follow the text in
    // their original order, and the user's own file comes last, giving four parts.
    ASSERT_TRUE(forward.BuildOutgoingMime(4, store.GetBodyPath()));
    EXPECT_EQ(forward.m_strHeaderText.Find("x-DeleteDate"), -1);
    back = ParseWithPython(AsDelivered(forward), m_dir, "forward");
    EXPECT_EQ(back.fields["defects"], "0");
    ASSERT_EQ(back.parts.size(), 4u);
    EXPECT_EQ(back.bytes[0].substr(0, 32), "Forwarded with a file of mine.\r\n");
    EXPECT_EQ(back.parts[1][1], "photo.png");
    EXPECT_EQ(back.bytes[1], Corpus("photo.png.src"));
    EXPECT_EQ(back.parts[2][1], "R\xc3\xa9sum\xc3\xa9 2026.pdf");
    EXPECT_EQ(back.bytes[2], Corpus("report.pdf.src"));
    EXPECT_EQ(back.parts[3][1], "added.bin");
    EXPECT_EQ(back.bytes[3], added);

    // 4. A stored message sent again is dated now in the same form.
    CMsgHeader resent;
    ASSERT_TRUE(pOriginal->PrepareResend(resent, "Bob", "bob@example.net", store.GetBodyPath()));
    back = ParseWithPython(AsDelivered(resent), m_dir, "resent");
    EXPECT_FALSE(back.fields["date"].empty());
    ASSERT_EQ(back.parts.size(), 1u);
    // The resent message is a single text part, in which a marker line stands in place of the
    // file.
    EXPECT_NE(back.bytes[0].find("[[attachment: photo.png  ]]"), std::string::npos);
    // None of the four messages raised a prompt.
    EXPECT_TRUE(m_responder.Asked().empty());
}

// Lines that read like the old fixed boundary, in the typed text and in a
// text file, end no part; subjects beyond a line's 998 characters and a
// long file name travel folded and come back whole.
TEST_F(Outgoing, TheBoundaryIsInNoPartAndLongHeaderLinesAreFolded)
{
    const std::string lines = "--=_NEW_PART\r\n--=_NEW_PART--\r\n";
    std::string longSubject;
    // Each word carries its own position ("word0 word6 word12 word19 ..."), so a word lost,
    // doubled or moved by folding shows in the comparison. The blank at the end is removed because
    // it would not reliably survive a header.
    while (longSubject.size() < 1200)
        longSubject += "word" + std::to_string(longSubject.size()) + " ";
    longSubject.pop_back();
    // Three kinds of long subject: with blanks to fold at, without any, and with characters that
    // need encoding. The literals are split before "e" because a hex escape takes in every hex
    // digit that follows, so \xdf and e would otherwise form one number.
    const struct {
        std::string subject;
        std::string readBack;  // UTF-8
    } cases[] = {
        {longSubject, longSubject},
        {std::string(1000, 'x'), std::string(1000, 'x')},
        {"Gr\xfc\xdf"
         "e " +
             longSubject,
         "Gr\xc3\xbc\xc3\x9f"
         "e " +
             longSubject},
    };
    // 110 characters with blanks, more than fits on one folded line.
    const std::string name = "a file with a long name that goes on " + std::string(60, 'n') + " and ends.txt";
    const std::string listing = "before\r\n" + lines + "after\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.substr(0, 20));
        CMsgHeader message;
        message.m_strHeaderText = HeaderText(c.subject, "bob@example.net");
        const std::string typed = "Typed text\r\n" + lines + "the end\r\n";
        message.SetBody(typed.c_str());
        message.m_attachmentNames.Add(File(name, listing).c_str());
        ASSERT_TRUE(message.BuildOutgoingMime(0));
        const std::string sent = AsDelivered(message);
        // The first empty line ends the message's own header, so the lengths below are measured
        // there and not in the headers of the parts.
        const size_t nHeaderEnd = sent.find("\r\n\r\n");
        std::istringstream head(sent.substr(0, nHeaderEnd));
        // A line may be longer only where it has no blank to fold at after
        // its field name.
        for (std::string line; std::getline(head, line);) {
            // Where the value starts: after the leading blank on a continuation line, otherwise
            // after "Name: ". Blanks before that point are no places to fold.
            const size_t nValue = line[0] == ' ' || line[0] == '\t' ? 1 : line.find(": ") + 2;
            // getline leaves the CR on the line, so 79 and 999 stand for 78 and 998 characters of
            // text.
            EXPECT_LE(line.size(), line.find_first_of(" \t", nValue) == std::string::npos ? 999u : 79u) << line;
        }
        ParsedBack back = ParseWithPython(sent, m_dir, "long");
        EXPECT_EQ(back.fields["defects"], "0");
        EXPECT_EQ(back.fields["subject"], c.readBack);
        ASSERT_EQ(back.parts.size(), 2u);
        EXPECT_EQ(back.bytes[0].substr(0, typed.size()), typed);
        EXPECT_EQ(back.parts[1][1], name);
        EXPECT_EQ(back.bytes[1], listing);
    }
}

TEST_F(Outgoing, AFileThatCannotBeReadStopsTheMessage)
{
    const std::string missing = m_dir / "gone.bin";
    // Both modes must fail alike. The readable file comes first, so the build has already got past
    // one attachment when it meets the missing one, and still must leave header, body and names
    // untouched.
    for (int nMode : {0, 4}) {
        CMsgHeader h;
        h.m_strHeaderText = HeaderText("files", "bob@example.net");
        h.SetBody("text\r\n");
        h.m_attachmentNames.Add(File("there.bin", "abc").c_str());
        h.m_attachmentNames.Add(missing.c_str());
        const CString before = h.m_strHeaderText;
        EXPECT_FALSE(h.BuildOutgoingMime(nMode, nullptr));
        EXPECT_EQ(h.m_strHeaderText, before);
        EXPECT_EQ(h.m_strBodyText.str(), "text\r\n");
        EXPECT_EQ(h.m_attachmentNames.GetSize(), 2);
    }
    // One prompt for each of the two modes.
    ASSERT_EQ(m_responder.Asked().size(), 2u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "The attachment " + missing + " could not be read. The message was not sent.");
}

TEST_F(Outgoing, TheProgramsOwnFieldsAreNeverTransmitted)
{
    CDMFolder store;
    store.SetMailboxDirectory((m_dir.path() + "/").c_str());
    store.SetRootName("ann@example.org");
    store.Load(FALSE);
    CMsgHeader composed;
    composed.m_strHeaderText = HeaderText("R\xe9sum\xe9", "bob@example.net");
    composed.SetBody("body\r\n..dotted\r\n");
    ASSERT_TRUE(composed.BuildOutgoingMime(0));
    // The line "..dotted" gains one dot and the closing dot line is added. The stored copy already
    // has this form when it is prepared again below.
    EXPECT_EQ(composed.m_strBodyText.str(), "body\r\n...dotted\r\n.\r\n");
    CMsgHeader* pStored = store.AddToOutbox(store.FindFolder(CDMFolder::idOutbox), composed);
    ASSERT_NE(pStored, nullptr);
    pStored->SetField("MarkDelete", "TRUE");
    pStored->SetField("X-REPLY-STATUS", "1");
    CMsgHeader prepared;
    prepared.Clone(*pStored);
    // Forces PrepareForSending to fetch the body through the body path instead of using text
    // already in memory.
    prepared.m_strBodyText.Empty();  // as loaded from the store
    ASSERT_TRUE(prepared.PrepareForSending(store.GetBodyPath()));
    for (const char* name : {"x-VelnaroDate", "x-DeleteDate", "MarkDelete", "X-REPLY-STATUS"})
        EXPECT_EQ(prepared.m_strHeaderText.Find(name), -1) << name;
    // The same text as the first preparation: header block and body.
    EXPECT_EQ(prepared.m_strHeaderText, composed.m_strHeaderText);
    // Equality shows that preparing a second time adds neither another dot to "...dotted" nor a
    // second closing line.
    EXPECT_EQ(prepared.m_strBodyText, composed.m_strBodyText);
    EXPECT_NE(prepared.m_strHeaderText.Find("Subject: =?windows-1252?Q?R=E9sum=E9?="), -1);
}

TEST_F(Outgoing, MailFilesAreKnownByTheirExtension)
{
    CMsgHeader message;
    message.AddField("From", "Ann <ann@example.org>");
    message.AddField("Subject", "saved");
    message.AddField("x-DeleteDate", "20261215");
    // Longer than the 64000 bytes a header parse reads.
    const std::string body = "first\r\n" + std::string(70000, 'b') + "\r\nlast";
    message.SetBody(body.c_str());
    const struct {
        const char* name;
        bool bMessage;
    } cases[] = {{"saved.dmm", true}, {"OTHER.DMM", true}, {"dmm-notes.txt", false}, {"x.dmm.txt", false}};
    // Writing gives the same content under each name; the extension matters in reading. It must
    // come last and may be in either case. Under another name the whole file becomes the body,
    // with no fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir / c.name;
        ASSERT_TRUE(WriteMailFile(message, path.c_str()));
        const std::string written = ReadAll(path);
        // 47 is the length of the two fields, 29 and 16 characters with their line ends, plus the
        // empty line.
        EXPECT_EQ(written.substr(0, 47), "From: Ann <ann@example.org>\r\nSubject: saved\r\n\r\n");
        EXPECT_EQ(written.find("x-DeleteDate"), std::string::npos);
        std::unique_ptr<CMsgHeader> read = ReadMailFile(path.c_str());
        ASSERT_NE(read, nullptr);
        if (c.bMessage) {
            EXPECT_STREQ(read->GetField("Subject"), "saved");
            EXPECT_EQ(read->m_strBodyText.str(), body);
        } else {
            EXPECT_EQ(read->GetFieldCount(), 0);
            EXPECT_EQ(read->m_strBodyText.str(), written);
        }
    }
    EXPECT_EQ(ReadMailFile((m_dir / "missing.dmm").c_str()), nullptr);

    // Save As writes names with the values, so the file reads back as fields.
    CMsgHeader copy;
    // Added only now, because the loop above expects exactly two fields before the empty line.
    message.AddField("To", "bob@example.net");
    BuildSaveAsCopy(message, copy, nullptr);
    ASSERT_TRUE(WriteMailFile(copy, (m_dir / "copy.dmm").c_str()));
    std::unique_ptr<CMsgHeader> read = ReadMailFile((m_dir / "copy.dmm").c_str());
    EXPECT_STREQ(read->GetField("From"), "Ann <ann@example.org>");
    EXPECT_STREQ(read->GetField("To"), "bob@example.net");
    EXPECT_EQ(read->m_strBodyText.str(), body);
}

TEST_F(Outgoing, MailFilesHaveOneEmptyLineBetweenHeaderAndBody)
{
    const std::string body = "Hello\r\nthere\r\n";
    // Three states of a header before writing: separate fields, raw lines without a closing empty
    // line, and a raw block that already has one. The first two gain the empty line and the third
    // must not get another.
    const struct {
        const char* name;
        const char* fields;  // "Name: value" pairs; null: the raw header text below
        const char* rawHeader;
        const char* expected;
    } cases[] = {
        {"fields", "From: Ann <ann@example.org>|Subject: saved", nullptr,
         "From: Ann <ann@example.org>\r\nSubject: saved\r\n\r\nHello\r\nthere\r\n"},
        {"header lines", nullptr, "From: ann@example.org\r\nTo: bob@example.net\r\n",
         "From: ann@example.org\r\nTo: bob@example.net\r\n\r\nHello\r\nthere\r\n"},
        {"header block", nullptr, "From: ann@example.org\r\n\r\n", "From: ann@example.org\r\n\r\nHello\r\nthere\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgHeader message;
        if (c.fields) {
            std::string pairs = c.fields;
            // Splits at each bar. For the first case, bar is 27, then the search fails and bar
            // becomes the length, 42; at is then 43 and the loop ends.
            for (size_t at = 0; at <= pairs.size();) {
                size_t bar = pairs.find('|', at);
                if (bar == std::string::npos)
                    bar = pairs.size();
                const std::string pair = pairs.substr(at, bar - at);
                const size_t colon = pair.find(": ");
                message.AddField(pair.substr(0, colon).c_str(), pair.substr(colon + 2).c_str());
                at = bar + 1;
            }
        } else {
            message.m_strHeaderText = c.rawHeader;
        }
        message.SetBody(body.c_str());
        for (const char* file : {"saved.txt", "saved.dmm"}) {
            const std::string path = m_dir / file;
            ASSERT_TRUE(WriteMailFile(message, path.c_str()));
            EXPECT_EQ(ReadAll(path), c.expected) << file;
        }
        // Only the .dmm file is read back, as a .txt file would return its header as part of the
        // body.
        std::unique_ptr<CMsgHeader> read = ReadMailFile((m_dir / "saved.dmm").c_str());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_strBodyText.str(), body);
    }

    // A file written with two empty lines there, as saved before, reads
    // back as the same message, its text beginning with the second: a text
    // may begin with empty lines, and comes back with them.
    const std::string old = m_dir / "old.dmm";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(old, std::ios::binary) << "From: Ann <ann@example.org>\r\nSubject: old\r\n\r\n\r\nHello\r\nthere\r\n";
    std::unique_ptr<CMsgHeader> read = ReadMailFile(old.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetField("Subject"), "old");
    EXPECT_EQ(read->m_strBodyText.str(), "\r\n" + body);
}

TEST(OutgoingText, QuotedPrintableAndHeaderWords)
{
    // A blank at a line's end becomes =20, since mail systems may strip it. The 80 letters break
    // after 73, with "=" marking a break that decoding removes again.
    const struct {
        std::string in;
        std::string out;
    } qp[] = {
        {"plain", "plain"},
        {"caf\xe9 = ok", "caf=E9 =3D ok"},
        {"trailing blank \r\nnext", "trailing blank=20\r\nnext"},
        {"lf\nonly", "lf\r\nonly"},
        {std::string(80, 'a'), std::string(73, 'a') + "=\r\n" + std::string(7, 'a')},
    };
    for (const auto& c : qp) {
        EXPECT_EQ(EncodeQuotedPrintable(c.in), c.out) << c.in;
        // Decoding restores the input except for a bare LF, which was encoded as CR LF. That loss
        // is why such text files are not sent as quoted-printable.
        EXPECT_EQ(DecodeQuotedPrintable(EncodeQuotedPrintable(c.in)),
                  c.in == "lf\nonly" ? std::string("lf\r\nonly") : c.in);
    }
    EXPECT_EQ(EncodeHeaderValue("Subject", "plain").str(), "plain");
    // A blank is written as "_", so a real underscore has to become =5F; "?" becomes =3F because
    // it delimits the parts of an encoded word.
    EXPECT_EQ(EncodeHeaderValue("Subject", "a \xe9_?").str(), "=?windows-1252?Q?a_=E9=5F=3F?=");
    // Only display names are encoded; addresses and the commas between them stay readable. The
    // comma inside the quoted name becomes =2C and the quotes go, so it can't be taken for the end
    // of an address.
    EXPECT_EQ(EncodeHeaderValue("To", "Jos\xe9 <j@x.org>, bob@y.org, \"M\xfcller, K\" <k@z.org>").str(),
              "=?windows-1252?Q?Jos=E9?= <j@x.org>, bob@y.org, =?windows-1252?Q?M=FCller=2C_K?= <k@z.org>");
    // Long values become several words, none over 75 characters.
    const CString strLong = EncodeHeaderValue("Subject", CString(std::string(60, '\xe9')));
    std::istringstream words(strLong.str());
    int nWords = 0;
    for (std::string w; words >> w; ++nWords)
        EXPECT_LE(w.size(), 75u);
    EXPECT_GT(nWords, 1);
}

}  // namespace
