// The parts of received messages: the corpus in tests/mail/data/mime was
// written by Python's email package (make-corpus.py), so the records and the
// saved files are checked against another program's messages.
#include "browser/virusscan.h"
#include "core/appservices.h"
#include "mail/attachinfo.h"
#include "mail/folderstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/msgtext.h"
#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/paths.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIME_TEST_COUNTS_ALLOCATIONS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define MIME_TEST_COUNTS_ALLOCATIONS 1
#endif
#ifdef MIME_TEST_COUNTS_ALLOCATIONS
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::string Corpus(const std::string& name)
{
    return ReadAll(testpaths::SourceDir() + "/tests/mail/data/mime/" + name);
}

// What a POP3 server sends: dots doubled at line starts, then the end line.
std::string AsReceived(const std::string& message)
{
    CString text(message);
    StuffDots(text, 1);
    std::string out(text.view());
    if (out.size() < 2 || out.substr(out.size() - 2) != "\r\n")
        out += "\r\n";
    return out + ".\r\n";
}

#ifdef MIME_TEST_COUNTS_ALLOCATIONS
// The blocks this thread allocates while a count runs (the checked build's
// allocator reports every one).
thread_local bool t_bCounting = false;
thread_local long t_nAllocations = 0;
void CountAllocation(const volatile void*, size_t)
{
    if (t_bCounting)
        ++t_nAllocations;
}
void IgnoreFree(const volatile void*) {}

template <class Work> long AllocationsOf(Work work)
{
    static const int nInstalled = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
    (void)nInstalled;
    t_nAllocations = 0;
    t_bCounting = true;
    work();
    t_bCounting = false;
    return t_nAllocations;
}
#endif

struct Record {
    LONG nKind;
    std::string name;
    std::string encoding;
    std::string source;  // the file the saved attachment must equal
};

struct CorpusCase {
    std::string file;
    int nAttachments;
    LONG nFlag;
    std::vector<Record> records;
    std::vector<std::string> shown;  // texts the display text holds
};

class MimeCorpus : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_mailbox = m_dir.path() + "/";
        m_store.SetMailboxDirectory(m_mailbox.c_str());
        m_store.SetRootName("bob@example.net");
        m_store.Load(FALSE);
    }
    CMsgHeader* File(const std::string& message)
    {
        WriteAll(m_mailbox + "received.txt", AsReceived(message));
        EXPECT_GT(m_store.FileReceivedMessage((m_mailbox + "received.txt").c_str()), 0);
        CDMFolderEntry* pInbox = m_store.FindFolder(CDMFolder::idInbox);
        return pInbox->GetHeaderAt(pInbox->GetMessageCount() - 1);
    }
    CString BodyPath() const { return m_store.GetBodyPath(); }
    // The filed message's attachment mark, count and part records are the
    // case's, and each file it names saves as its source.
    void ExpectParts(CMsgHeader& header, const CorpusCase& c)
    {
        EXPECT_EQ(header.m_nAttachmentFlag, c.nFlag);
        CStringArray names;
        EXPECT_EQ(header.ScanAttachments(names, BodyPath()), c.nAttachments);
        ASSERT_EQ(header.GetAttachmentCount(), int(c.records.size()));
        for (size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            const CAttachmentInfo* pPart = header.GetPartAt(int(i));
            EXPECT_EQ(pPart->m_nKind, c.records[i].nKind);
            EXPECT_EQ(pPart->m_strFileName.str(), c.records[i].name);
            EXPECT_EQ(pPart->m_strEncoding.str(), c.records[i].encoding);
            if (c.records[i].source.empty())
                continue;
            const std::string saved = m_dir / ("saved-" + std::to_string(i));
            ASSERT_TRUE(SaveAttachment(header, saved.c_str(), *pPart, BodyPath()));
            EXPECT_EQ(ReadAll(saved), Corpus(c.records[i].source));
        }
    }

    TempDir m_dir;
    std::string m_mailbox;
    CDMFolder m_store;
    CModalResponder m_responder;
};

TEST_F(MimeCorpus, RecordsAndSavedFilesMatchTheSources)
{
    const std::vector<CorpusCase> cases = {
        {"two-attachments.eml",
         2,
         1,
         {{0, "", "7bit", ""},
          {1, "photo.png", "base64", "photo.png.src"},
          // RFC 2231 in UTF-8, held in this program's code page.
          {1, "R\xe9sum\xe9 2026.pdf", "base64", "report.pdf.src"}},
         {"the photo and the report are attached.", "[[attachment: photo.png  ]]"}},
        {"single-part.eml", 1, 1, {{2, "", "text", ""}, {1, "table.csv", "base64", "table.csv.src"}}, {}},
        // A second text part in a charset other than US-ASCII or ISO is offered
        // as an unnamed file; a 7bit file starting with an empty line and
        // holding a line that begins with a dot is saved byte for byte.
        {"second-charset.eml",
         2,
         1,
         {{0, "", "7bit", ""},
          {1, "No name was provided", "quoted-printable", ""},
          {1, "notes.txt", "7bit", "notes.txt.src"}},
         {"First part, plain ASCII.", "[[attachment: No name was provided  ]]"}},
        {"uuencoded.eml",
         2,
         0,
         {{0, "", "text", ""},
          {1, "Small.BIN", "uuencode", "small.bin.src"},
          {2, "", "text", ""},
          {1, "other.txt", "uuencode", "other.txt.src"},
          {2, "", "text", ""}},
         {"Here are two files.", "[[attachment: Small.BIN]]", "And the second one:", "That was all."}},
        {"missing-end.eml",
         0,
         0,
         {{0, "", "text", ""}, {99, "broken.dat (possibly corrupt)", "text", ""}},
         {"A broken one follows.", "begin 644 broken.dat"}},
        // The boundary unquoted, the name quoted with a ";" inside, and the
        // boundary's text inside a line of the text part.
        {"unquoted-boundary.eml",
         1,
         1,
         {{0, "", "7bit", ""}, {1, "semi;colon.bin", "base64", "semicolon.bin.src"}},
         {"A line may mention --simple-boundary-1 without ending the part."}},
    };
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        CMsgHeader* pHeader = File(Corpus(c.file));
        ASSERT_NE(pHeader, nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectParts(*pHeader, c));
        CString strShown;
        pHeader->GetBodyText(strShown, BodyPath());
        for (const std::string& s : c.shown)
            EXPECT_NE(strShown.view().find(s), std::string_view::npos) << s << "\n" << strShown.str();
    }
    // Nothing asked the user: every encoding was one the program decodes.
    EXPECT_TRUE(m_responder.Asked().empty());
}

// The shapes of today's mail (make-shapes.py): alternatives nested in a
// mixed message, boundary lines in another case inside a file, a footer
// after base64 padding, a message that is one file, HTML only, LF line ends,
// a file named in RFC 2047 words, UTF-8 text.
TEST_F(MimeCorpus, TodaysShapesOpenWhole)
{
    const std::vector<CorpusCase> cases = {
        // Of the alternatives the plain text is the message's text, in
        // the code page; the file inside the mixed part is saved whole.
        {"shape-nested.eml",
         1,
         1,
         {{0, "", "quoted-printable", ""}, {1, "report.pdf", "base64", "shape-report.pdf.src"}},
         {"Gr\xfc\xdf"
          "e aus K\xf6ln \x97 the report is attached.",
          "[[attachment: report.pdf"}},
        // "--bnd" and "--BND--" are lines of the file, not of the boundary "Bnd".
        {"shape-boundary-case.eml",
         2,
         1,
         {{0, "", "7bit", ""},
          {1, "listing.txt", "7bit", "shape-listing.txt.src"},
          {1, "tail.bin", "base64", "shape-tail.bin.src"}},
         {"The listing and the tail follow."}},
        {"shape-padding-footer.eml",
         1,
         1,
         {{0, "", "7bit", ""}, {1, "report.pdf", "base64", "shape-report.pdf.src"}},
         {"A file with a footer after it."}},
        // The file's last line break is the file's.
        {"shape-one-file.eml", 1, 1, {{2, "", "text", ""}, {1, "a.txt", "7bit", "shape-a.txt.src"}}, {}},
        {"shape-html-only.eml", 0, 0, {}, {"Hello Bob,\r\n\r\ncaf\xe9 & more"}},
        {"shape-lf.eml", 0, 0, {}, {"Text after LF LF."}},
        {"shape-encoded-name.eml",
         1,
         1,
         {{0, "", "7bit", ""}, {1, "r\xe9sum\xe9.txt", "7bit", ""}},
         {"A file follows.", "[[attachment: r\xe9sum\xe9.txt"}},
        // A message of alternatives is its plain text: the HTML is the
        // same words, no file.
        {"shape-alternative.eml", 0, 0, {{0, "", "7bit", ""}}, {"Plain words of the message."}},
        // A forwarded message is a file named by its subject, saved as
        // the message it is; one without a subject is "message.eml".
        {"shape-forwarded.eml",
         2,
         1,
         {{0, "", "7bit", ""},
          {1, "R\xe9union du club.eml", "8bit", "shape-forwarded-inner.eml.src"},
          {1, "message.eml", "8bit", ""}},
         {"The message below was sent to me.", "[[attachment: R\xe9union du club.eml  ]]",
          "[[attachment: message.eml  ]]"}},
        // A character the code page lacks shows as "?".
        {"shape-headers.eml",
         0,
         0,
         {},
         {"Gr\xfc\xdf"
          "e \x97 ?\r\n"}},
    };
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        CMsgHeader* pHeader = File(Corpus(c.file));
        ASSERT_NE(pHeader, nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectParts(*pHeader, c));
        CString strShown;
        pHeader->GetBodyText(strShown, BodyPath());
        EXPECT_EQ(strShown.Find('<'), -1) << strShown.str();
        for (const std::string& s : c.shown)
            EXPECT_NE(strShown.view().find(s), std::string_view::npos) << s << "\n" << strShown.str();
    }
    EXPECT_TRUE(m_responder.Asked().empty());
}

// The older encoded form (RFC 1505): the parts are cut by the line counts of
// the "Encoding" field; text is shown, a uuencoded file listed and saved,
// a part of another type is a file of that type, and the list marks the
// message only when it carries a file.
TEST_F(MimeCorpus, TheOlderEncodedFormIsCutByItsLineCounts)
{
    struct EncodedCase {
        CorpusCase parts;
        std::string text;  // the whole display text
    };
    const std::vector<EncodedCase> cases = {
        {{"rfc1505.eml",
          1,
          1,
          {{0, "", "text", ""}, {1, "notes.txt", "uuencode", "other.txt.src"}, {2, "", "text", ""}},
          {}},
         "Hello Bob,\r\n\r\nthe notes are attached.\r\n\r\n[[attachment: notes.txt]]\r\n\r\nRegards,\r\nAnn\r\n"},
        {{"rfc1505-hex.eml", 1, 1, {{0, "", "text", ""}, {1, "part2.hex", "hex", ""}, {2, "", "text", ""}}, {}},
         "See the hex part.\r\n\r\n[[attachment: part2.hex]]\r\n\r\nThe end,\r\n\r\nwith a blank line.\r\n"},
        {{"rfc1505-text.eml", 0, 0, {{0, "", "text", ""}, {2, "", "text", ""}}, {}},
         "Below is the message\r\nyou asked for.\r\nFrom: carol@example.org\r\nSubject: minutes\r\n\r\n"
         "The minutes are late.\r\n"},
    };
    for (const EncodedCase& e : cases) {
        const CorpusCase& c = e.parts;
        SCOPED_TRACE(c.file);
        CMsgHeader* pHeader = File(Corpus(c.file));
        ASSERT_NE(pHeader, nullptr);
        ASSERT_EQ(pHeader->GetMimeKind(), CMsgHeader::kindEncoded);
        ASSERT_NO_FATAL_FAILURE(ExpectParts(*pHeader, c));
        CString strShown;
        pHeader->GetBodyText(strShown, BodyPath());
        EXPECT_EQ(strShown.str(), e.text);
    }
    EXPECT_TRUE(m_responder.Asked().empty());

    // The file of a type the program cannot decode is saved as it came,
    // and the user is told so.
    CMsgHeader* pHex = m_store.FindFolder(CDMFolder::idInbox)->GetHeaderAt(1);
    ASSERT_STREQ(pHex->GetField("Subject"), "encoded hex");
    CStringArray names;
    ASSERT_EQ(pHex->ScanAttachments(names, BodyPath()), 1);
    const std::string saved = m_dir / "part2.hex";
    ASSERT_TRUE(SaveAttachment(*pHex, saved.c_str(), *pHex->GetPartAt(1), BodyPath()));
    EXPECT_EQ(ReadAll(saved), "48656C6C6F2C20776F726C64\r\n0D0A\r\n");
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "The encode type <hex> is not supported. The file has been saved in its encoded format.");
}

// Header lines as the list and the reading window show them: unfolded with
// their blanks, encoded words decoded into the code page, a header ended by
// LF LF found.
TEST_F(MimeCorpus, HeaderFieldsAreShownUnfoldedAndDecoded)
{
    CMsgHeader* pHeader = File(Corpus("shape-headers.eml"));
    EXPECT_EQ(pHeader->GetFieldForDisplay("From").str(), "Ann Example <ann@example.org>");
    EXPECT_EQ(pHeader->GetFieldForDisplay("X-Note").str(), "tab\tled");
    EXPECT_EQ(pHeader->GetFieldForDisplay("Subject").str(),
              "Gr\xfc\xdf"
              "e aus K\xf6ln \x97 und viele weitere Worte, damit die Zeile gefaltet werden muss");
    CString strWho;
    pHeader->GetDisplayAddress("From", strWho);
    EXPECT_EQ(strWho.str(), "Ann Example ");

    pHeader = File(Corpus("shape-lf.eml"));
    EXPECT_STREQ(pHeader->GetField("Subject"), "lf only");
    EXPECT_EQ(pHeader->GetFieldForDisplay("Message-ID").str(), "<lfonly@example.org>");

    // Adjacent encoded words join without the blank between them; a word
    // in a character set the program does not know keeps its bytes.
    CMsgHeader header;
    header.AddField("Subject", "=?iso-8859-1?Q?caf=E9?= =?utf-8?B?w6k=?= and =?x-unknown?Q?a=41?= =?bad");
    EXPECT_EQ(header.GetFieldForDisplay("Subject").str(), "caf\xe9\xe9 and aA =?bad");

    // Bytes beyond ASCII outside encoded words: UTF-8 when they are, the
    // code page's own otherwise, each stretch beside the words on its own.
    const struct {
        const char* raw;
        const char* shown;
    } kRaw[] = {
        {"Gr\xc3\xbc\xc3\x9f"
         "e aus K\xc3\xb6ln",
         "Gr\xfc\xdf"
         "e aus K\xf6ln"},
        {"caf\xe9 cr\xe8me", "caf\xe9 cr\xe8me"},
        {"\xe2\x80\x93 =?iso-8859-1?Q?caf=E9?= d\xc3\xa9j\xc3\xa0", "\x96 caf\xe9 d\xe9j\xe0"},
        {"=?utf-8?Q?=C3=A9?= \xe9t\xe9", "\xe9 \xe9t\xe9"},
    };
    for (const auto& c : kRaw) {
        header.SetField("Subject", c.raw);
        EXPECT_EQ(header.GetFieldForDisplay("Subject").str(), c.shown) << c.raw;
    }
}

// The browser's virus check, as the program registers it.
class CCheckingBrowser : public IBrowserServices {
public:
    int ScanForViruses(LPCTSTR lpszPath, HWND, UINT) override { return ::ScanForViruses(lpszPath); }
};

// A saved attachment is checked like every received file; a part that could
// not be written is not.
// Filing marks a message that carries files by walking its parts only as
// far as the first file: a message of 100,000 parts whose second is a file
// costs no more than one of three, where every part used to be built first.
TEST_F(MimeCorpus, TheAttachmentMarkStopsAtTheFirstFile)
{
    auto message = [](int nParts, int nFileAt) {
        std::string text = "MIME-Version: 1.0\r\nSubject: parts\r\n"
                           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
        for (int i = 0; i < nParts; ++i) {
            text += "--b\r\n";
            if (i == nFileAt)
                text += "Content-Type: application/octet-stream; name=\"x.bin\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\nAAAA\r\n";
            else
                text += "Content-Type: text/plain; charset=us-ascii\r\n\r\npart " + std::to_string(i) + "\r\n";
        }
        return text + "--b--\r\n";
    };
    CMsgHeader* pFew = File(message(3, 1));
    CMsgHeader* pMany = File(message(100000, 1));
    CMsgHeader* pLast = File(message(100000, 99999));
    CMsgHeader* pNone = File(message(1000, -1));
    ASSERT_TRUE(pFew && pMany && pLast && pNone);
    EXPECT_EQ(pFew->m_nAttachmentFlag, 1);
    EXPECT_EQ(pMany->m_nAttachmentFlag, 1);
    EXPECT_EQ(pLast->m_nAttachmentFlag, 1);
    EXPECT_EQ(pNone->m_nAttachmentFlag, 0);
#ifdef MIME_TEST_COUNTS_ALLOCATIONS
    const CString strPath = BodyPath();
    const long nFew = AllocationsOf([&] { EXPECT_EQ(pFew->DetectAttachments(strPath), 1); });
    const long nMany = AllocationsOf([&] { EXPECT_EQ(pMany->DetectAttachments(strPath), 1); });
    EXPECT_GT(nFew, 0);
    // The walk of every part takes some twenty blocks a part (two million
    // here); what the reading of the body file and the string cells take
    // varies by a few dozen.
    EXPECT_LT(nMany, nFew + 1000) << "parts after the first file were built";
#endif
}

// A header longer than the first block of the file is read whole: a 10 MB
// Subject line, and an 87 KB header of today's shape (hundreds of Received
// and signature lines) before a file part. Each keeps its fields, and its
// body is what follows the header.
TEST_F(MimeCorpus, AHeaderOfAnyLengthKeepsItsFields)
{
    const std::string strSubject(10 * 1000 * 1000, 's');
    CMsgHeader* pLong = File("From: Ann <ann@example.com>\r\nTo: bob@example.net\r\nSubject: " + strSubject +
                             "\r\nDate: Tue, 15 Dec 2026 05:00:00 +0000\r\nMessage-Id: <long@example.com>\r\n\r\n"
                             "The body.\r\n");
    ASSERT_NE(pLong, nullptr);
    EXPECT_STREQ(pLong->GetField("From"), "Ann <ann@example.com>");
    EXPECT_STREQ(pLong->GetField("To"), "bob@example.net");
    ASSERT_NE(pLong->GetField("Subject"), nullptr);
    EXPECT_EQ(std::string(pLong->GetField("Subject")), strSubject);
    EXPECT_STREQ(pLong->GetField("Date"), "Tue, 15 Dec 2026 05:00:00 +0000");
    EXPECT_STREQ(pLong->GetField("Message-Id"), "<long@example.com>");
    EXPECT_EQ(pLong->GetRawBody(BodyPath()).str(), "The body.\r\n");

    std::string strHeader;
    for (int i = 0; strHeader.size() < 87 * 1000; ++i)
        strHeader += "Received: from relay" + std::to_string(i) +
                     ".example.org (relay.example.org [192.0.2.1])\r\n\tby mx.example.net (Postfix) with ESMTPS id "
                     "4Q" +
                     std::to_string(100000 + i) + "\r\n\tfor <bob@example.net>; Tue, 15 Dec 2026 05:00:00 +0000\r\n";
    CMsgHeader* pReal = File(strHeader + "From: Ann <ann@example.com>\r\nTo: bob@example.net\r\nSubject: The report\r\n"
                                         "Date: Tue, 15 Dec 2026 05:00:00 +0000\r\nMIME-Version: 1.0\r\n"
                                         "Content-Type: multipart/mixed; boundary=\"rep\"\r\n\r\n"
                                         "--rep\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHere it is.\r\n"
                                         "--rep\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
                                         "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--rep--\r\n");
    ASSERT_NE(pReal, nullptr);
    EXPECT_GT(pReal->m_nHeaderLength, 87 * 1000);
    EXPECT_STREQ(pReal->GetField("Subject"), "The report");
    EXPECT_STREQ(pReal->GetField("From"), "Ann <ann@example.com>");
    EXPECT_EQ(pReal->m_nAttachmentFlag, 1);
    CStringArray names;
    EXPECT_EQ(pReal->ScanAttachments(names, BodyPath()), 1);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names.GetAt(0), "report.pdf");
    CString strText;
    pReal->GetBodyText(strText, BodyPath());
    EXPECT_NE(strText.Find("Here it is."), -1) << strText.str();
    EXPECT_EQ(strText.Find("Received:"), -1);
}

TEST_F(MimeCorpus, ASavedAttachmentIsCheckedForViruses)
{
    CCheckingBrowser browser;
    RegisterBrowserServices(&browser);
    const std::string base = m_dir / "base";
    std::filesystem::create_directories(base);
    setenv("VELNARO_HOME", base.c_str(), 1);
    // A scanner of the test's own that finds every file infected.
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 1' > V.rpt"});

    CMsgHeader* pHeader = File(Corpus("two-attachments.eml"));
    ASSERT_NE(pHeader, nullptr);
    CStringArray names;
    pHeader->ScanAttachments(names, BodyPath());
    const CAttachmentInfo* pPart = pHeader->GetPartAt(1);
    ASSERT_NE(pPart, nullptr);
    const std::string saved = m_dir / "photo.png";
    m_responder.Answer(IDYES);
    ASSERT_TRUE(SaveAttachment(*pHeader, saved.c_str(), *pPart, BodyPath()));
    ASSERT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); }));
    std::vector<std::string> texts;
    for (const ModalQuestion& q : m_responder.Asked())
        texts.push_back(q.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         saved + " appears to have a virus.  Would you like to delete it (highly recommended)?",
                         "Infected file: " + saved + " was safely removed."}));
    EXPECT_FALSE(std::filesystem::exists(saved));

    const std::string nowhere = m_dir / "no such folder/photo.png";
    EXPECT_FALSE(SaveAttachment(*pHeader, nowhere.c_str(), *pPart, BodyPath()));
    EXPECT_FALSE(IsVirusCheckPending());
    EXPECT_EQ(m_responder.Asked().size(), 2u);

    ClearNamedPrograms();
    RegisterBrowserServices(nullptr);
    unsetenv("VELNARO_HOME");
}

TEST_F(MimeCorpus, TheDisplayDecodesEachTextPartByItsOwnEncoding)
{
    CMsgHeader* pHeader = File(Corpus("second-charset.eml"));
    CString strShown;
    pHeader->GetBodyText(strShown, BodyPath());
    // No part has been scanned yet: the text is still put together from the parts.
    EXPECT_EQ(pHeader->GetAttachmentCount(), 0);
    EXPECT_EQ(strShown.str(), "First part, plain ASCII.\r\n\r\n[[attachment: No name was provided  ]]\r\n\r\n"
                              "\r\n[[attachment: notes.txt  ]]\r\n\r\n");
    // A quoted-printable text part is shown decoded; a literal "=41" in a 7bit part stays.
    const std::string message =
        "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nx=41 stays\r\n"
        "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "caf=E9 =\r\nand more\r\n"
        "--b--\r\n";
    pHeader = File(message);
    pHeader->GetBodyText(strShown, BodyPath());
    EXPECT_EQ(strShown.str(), "x=41 stays\r\ncaf\xe9 and more");
}

TEST(MimeParameters, ParsedAsTheRfcsWriteThem)
{
    struct Case {
        const char* value;
        const char* param;
        bool bFound;
        const char* result;
    };
    const Case cases[] = {
        {"attachment; filename=\"a;b.txt\"", "filename", true, "a;b.txt"},
        // "name" is a parameter of its own, never the end of "filename".
        {"attachment; filename=\"only.txt\"", "name", false, ""},
        {"attachment; filename=\"f.txt\"; name=\"n.txt\"", "name", true, "n.txt"},
        {"text/plain; NAME = \"q\\\"uote.txt\"", "name", true, "q\"uote.txt"},
        {"attachment; filename=plain.txt ; size=3", "filename", true, "plain.txt"},
        {"attachment; filename=Mixed.Case.PDF", "filename", true, "Mixed.Case.PDF"},
        {"attachment; filename*0=\"long\"; filename*1=\"name.txt\"", "filename", true, "longname.txt"},
        {"attachment; filename*0*=utf-8''%C3%A9t%C3%A9; filename*1=\".txt\"", "filename", true, "\xe9t\xe9.txt"},
        {"attachment; filename*=iso-8859-1'en'caf%E9.txt", "filename", true, "caf\xe9.txt"},
        {"text/plain", "name", false, ""},
        {"text/plain; name", "name", false, ""},
        {"text/plain; name=\"unterminated", "name", true, "unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CString strOut;
        EXPECT_EQ(GetParameter(c.value, c.param, strOut) != FALSE, c.bFound);
        EXPECT_EQ(strOut.str(), c.result);
    }
    // The boundary after a quoted charset, as written (lines must match it
    // exactly); none gives FALSE.
    CString strType = "multipart/mixed; charset=\"us-ascii; boundary=fake\"; boundary=\"Mixed_Case\"";
    EXPECT_TRUE(GetMultipartBoundary(strType));
    EXPECT_EQ(strType.str(), "Mixed_Case");
    strType = "text/plain; charset=us-ascii";
    EXPECT_FALSE(GetMultipartBoundary(strType));
    EXPECT_EQ(strType.str(), "text/plain; charset=us-ascii");
}

TEST(MimeWalk, BoundaryLinesAndBeginLines)
{
    const struct {
        const char* line;
        int nResult;
    } boundaries[] = {{"--abc", 1},  {"--ABC", 0}, {"--abc--", 2}, {"--abc  ", 1}, {"--abcdef", 0},
                      {"x--abc", 0}, {"-abc", 0},  {"--ab", 0},    {"", 0}};
    for (const auto& b : boundaries)
        EXPECT_EQ(CMsgBody::IsBoundaryLine("abc", b.line), b.nResult) << b.line;

    const struct {
        const char* line;
        bool bBegin;
    } begins[] = {{"begin 644 a.txt", true},   {"begin 600 x", true},      {"begin 64 a.txt", false},
                  {"begin  644 a.txt", false}, {"begin 000 a.txt", false}, {"begin 644", false},
                  {"Begin 644 a.txt", false}};
    for (const auto& b : begins)
        EXPECT_EQ(IsUuBeginLine(b.line) != FALSE, b.bBegin) << b.line;

    // Testing mode stops at the first file; a body of text parts runs to its end.
    const std::string withFile =
        "--b\r\n\r\ntext\r\n--b\r\nContent-Disposition: attachment; filename=x\r\n\r\nx\r\n--b--";
    const std::string textOnly =
        "preamble\r\n--b\r\n\r\ntext\r\n--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nmore\r\n--b--";
    CMsgBody body;
    EXPECT_EQ(body.ParseMimeParts("b", withFile, FALSE), -1);
    EXPECT_EQ(body.ParseMimeParts("b", textOnly, FALSE), 0);
    EXPECT_EQ(body.ParseMimeParts("b", textOnly, TRUE), 0);
    // A part with no header lines is plain text; offsets and lengths leave
    // out the line break that belongs to the next boundary line.
    ASSERT_EQ(body.GetPartCount(), 2);
    EXPECT_EQ(body.GetPart(0)->m_nKind, CAttachmentInfo::kindFirstText);
    EXPECT_EQ(textOnly.substr(size_t(body.GetPart(0)->m_nStart), size_t(body.GetPart(0)->m_nLength)), "text");
    EXPECT_EQ(body.GetPart(1)->m_nKind, CAttachmentInfo::kindText);
    EXPECT_EQ(textOnly.substr(size_t(body.GetPart(1)->m_nStart), size_t(body.GetPart(1)->m_nLength)), "more");
    // A disposition without a file name is an unnamed file.
    const std::string inlinePart = "--b\r\nContent-Disposition: inline\r\n\r\nx\r\n--b--";
    EXPECT_EQ(body.ParseMimeParts("b", inlinePart, TRUE), 0);
    ASSERT_EQ(body.GetPartCount(), 1);
    EXPECT_EQ(body.GetPart(0)->m_strFileName.str(), "No name was provided");

    // A gateway's "[[ name : ..." line names an unnamed part (not the
    // "winmail.dat" container); inside a text part it is text, in testing
    // mode too (the test and the walk that lists files keep one rule).
    const struct {
        const char* content;
        const char* name;
    } brackets[] = {
        {"see [[ REPORT.DOC : 1 in WINMAIL.DAT ]]\r\n", "REPORT.DOC"},
        {"[[ a.txt : 1 ]]\r\n[[ winmail.dat : 2 ]]\r\n", "a.txt"},
        {"[[ no colon here ]]\r\n:\r\n", "No name was provided"},
        {"[[ : empty ]]", "No name was provided"},
    };
    for (const auto& b : brackets) {
        const std::string text = "--b\r\n\r\ntext\r\n--b\r\nContent-Type: application/ms-tnef\r\n\r\n" +
                                 std::string(b.content) + "\r\n--b--";
        EXPECT_EQ(body.ParseMimeParts("b", text, TRUE), 0);
        ASSERT_EQ(body.GetPartCount(), 2);
        EXPECT_EQ(body.GetPart(1)->m_strFileName.str(), b.name) << b.content;
    }
    EXPECT_EQ(body.ParseMimeParts("b", "--b\r\n\r\nsee [[ x.doc : 1 ]]\r\n--b--", FALSE), 0);
    // A text of nothing but brackets is walked in time linear in its size.
    EXPECT_EQ(body.ParseMimeParts("b", "--b\r\n\r\n" + std::string(2000000, '[') + ":\r\n--b--", TRUE), 0);

    // Multiparts inside parts are opened, to a depth that stops a message
    // built to exhaust the stack.
    std::string nested = "x";
    for (int i = 39; i >= 0; --i)
        nested = "--n" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=\"n" + std::to_string(i + 1) +
                 "\"\r\n\r\n" + nested + "\r\n--n" + std::to_string(i) + "--";
    EXPECT_EQ(body.ParseMimeParts("n0", nested, TRUE), 0);
}

TEST(MimeSave, EachEncodingIsSavedAsItsBytes)
{
    RegisterVelnaroResources();
    TempDir dir;
    CModalResponder responder;
    const struct {
        const char* encoding;
        std::string content;
        std::string saved;
        bool bTold;
    } cases[] = {
        {"7bit", "\r\n.starts with a dot\r\n", "\r\n.starts with a dot\r\n", false},
        {"8bit", "caf\xe9\n", "caf\xe9\n", false},
        {"binary", std::string("\0\r\n\xff", 4), std::string("\0\r\n\xff", 4), false},
        {"unknown", "plain", "plain", false},
        // Letters outside the alphabet are skipped.
        {"base64", "SGVs*bG8g\r\nd29y bGQ=\r\n", "Hello world", false},
        {"BASE64", "AAEC", std::string("\0\1\2", 3), false},
        // An "=" not followed by two hexadecimal digits stays as it is.
        {"quoted-printable", "a=3Db =XY c=\r\nd", "a=b =XY cd", false},
        {"x-gzip64", "H4sI", "H4sI", true},
    };
    int nTold = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string path = dir / "out.bin";
        const std::string text = "xx" + c.content + "yy";
        ASSERT_TRUE(SaveDecodedPart(path.c_str(), text, 2, int(c.content.size()), c.encoding));
        EXPECT_EQ(ReadAll(path), c.saved);
        if (c.bTold) {
            ASSERT_EQ(responder.Asked().size(), size_t(++nTold));
            EXPECT_EQ(responder.Asked().back().text,
                      "The encode type <x-gzip64> is not supported. The file has been saved in its encoded format.");
        }
        EXPECT_EQ(responder.Asked().size(), size_t(nTold));
    }
    EXPECT_FALSE(SaveDecodedPart((dir / "missing/out.bin").c_str(), "abc", 0, 3, "7bit"));
}

TEST(MimeSave, OfferedNamesStayInTheChosenFolder)
{
    const struct {
        const char* name;
        const char* offered;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"c:boot.ini", "boot.ini"},
        {".bashrc", "bashrc"},
        {"...", "attachment"},
        {"a\x01\x1f"
         "b.txt\x7f",
         "ab.txt"},
        {"", "attachment"},
        {" . name ", "name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestAttachmentFileName(c.name).str(), c.offered) << c.name;
}

}  // namespace

// The list's attachment mark and the reader's attachments follow one rule,
// whatever the boundary lines are like: the fuzz corpus's message with a
// "-2-" delimiter, NUL bytes inside a boundary line and a gateway's bracket
// reference in its text carries no file, for the mark as for the walk.
TEST(MimeParts, TheAttachmentMarkAndTheWalkAgree)
{
    const std::string text = ReadAll(testpaths::SourceDir() + "/tests/fuzz/corpus/mime/damaged-boundaries.in");
    ASSERT_FALSE(text.empty());
    CMsgHeader header;
    const int nHeader = header.ParseHeader(text.data(), int(text.size()));
    ASSERT_GT(nHeader, 0);
    header.m_strBodyText = CString(std::string_view(text).substr(size_t(nHeader)));
    header.m_nBodyLength = header.m_strBodyText.GetLength();
    CStringArray names;
    const int nFiles = header.ScanAttachments(names, nullptr);
    CString strBoundary(header.GetField("content-type"));
    ASSERT_TRUE(GetMultipartBoundary(strBoundary));
    EXPECT_EQ(header.HasMimeAttachments(strBoundary, nullptr) != FALSE, nFiles > 0);
    EXPECT_EQ(nFiles, 0);
    EXPECT_EQ(header.DetectAttachments(nullptr), 0);

    // A real file part is marked and walked alike.
    const std::string withFile = "--b\r\n\r\nsee [[ x.doc : 1 ]]\r\n--b\r\nContent-Type: application/octet-stream; "
                                 "name=\"x.doc\"\r\n\r\nbytes\r\n--b--\r\n";
    CMsgHeader other;
    const std::string head = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    other.ParseHeader(head.data(), int(head.size()));
    other.m_strBodyText = CString(withFile);
    other.m_nBodyLength = other.m_strBodyText.GetLength();
    EXPECT_EQ(other.ScanAttachments(names, nullptr), 1);
    EXPECT_EQ(other.HasMimeAttachments("b", nullptr), TRUE);
}
