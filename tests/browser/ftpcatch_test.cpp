#include "browser/ftpcatch.h"

#include "browser/download.h"
#include "browser/ftplisting.h"
#include "core/filtertexts.h"
#include "net/parser.h"
#include "platform/ui/commdlg.h"
#include "support/boxwatch.h"
#include "support/ftpscript.h"
#include "support/networksetting.h"
#include "support/stallmeter.h"
#include "support/vsftpd.h"

#include "catchfixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- states

TEST(FtpStateTest, StatesFollowReplyClasses)
{
    // A preliminary reply keeps the state; a refused HELP goes on to SYST;
    // a refused SYST is passed over; other refusals after log-in fail.
    EXPECT_EQ(NextFtpState(0, 2), 1);
    EXPECT_EQ(NextFtpState(1, 3), 2);
    EXPECT_EQ(NextFtpState(1, 2), 4);
    EXPECT_EQ(NextFtpState(4, 5), 5);
    EXPECT_EQ(NextFtpState(5, 5), 6);
    EXPECT_EQ(NextFtpState(6, 5), 11);
    EXPECT_EQ(NextFtpState(9, 1), 10);
    EXPECT_EQ(NextFtpState(10, 2), 12);
    EXPECT_EQ(NextFtpState(3, 3), 12);
}

// ---- conversations with a scripted server

const char* const kListing = "total 1\r\n"
                             "drwxr-xr-x   2 0        0            4096 Dec 15 16:29 sub dir\r\n"
                             "-rw-r--r--   1 0        0              11 Dec 15 16:29 hello.txt\r\n";

// Log-in of an anonymous user on a UNIX server whose greeting has several
// lines, up to the reply to CWD.
void LogInForListing(CScriptedPeer& p, const char* pszCwdReply = "250 Directory successfully changed.\r\n")
{
    p.Send("220-Welcome\r\n220-to the\r\n220 test server\r\n");
    p.Answer("331 Please specify the password.\r\n");
    p.Answer("230 Login successful.\r\n");
    p.Answer("214-The following commands are recognized.\r\n ABOR ACCT\r\n214 Help OK.\r\n");
    p.Answer("215 UNIX Type: L8\r\n");
    p.Answer(pszCwdReply);
}

// Answers TYPE, PORT and LIST and opens the listing's data connection:
// whether it opened.
bool OpenListing(CScriptedPeer& p)
{
    p.Answer("200 Switching to ASCII mode.\r\n");
    p.Answer("200 PORT command successful.\r\n");
    p.Read();  // LIST
    if (!p.OpenData())
        return false;
    p.Send("150 Here comes the directory listing.\r\n");
    return true;
}

void SendListing(CScriptedPeer& p, const std::string& listing = kListing)
{
    if (!OpenListing(p))
        return;
    p.SendData(listing);
    p.CloseData();
    p.Send("226 Directory send OK.\r\n");
    p.WaitForClose();
}

// The commands as sent, the PORT line without its port.
std::vector<std::string> Commands(const std::string& received)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < received.size()) {
        const size_t lf = received.find('\n', at);
        std::string line = received.substr(at, lf - at);
        if (line.rfind("PORT ", 0) == 0)
            line = line.substr(0, line.find(',', line.find(',', line.find(',', line.find(',') + 1) + 1) + 1));
        lines.push_back(line);
        at = lf + 1;
    }
    return lines;
}

using FtpCatchTest = CatchTest;

TEST_F(FtpCatchTest, DirectoryConversationAndPage)
{
    CScriptedServer server([](CScriptedPeer& p) {
        LogInForListing(p);
        SendListing(p);
    });
    EXPECT_EQ(Go("ftp://127.0.0.1/pub"), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }, 10000));
    EXPECT_EQ(Commands(server.received), (std::vector<std::string>{"USER anonymous", "PASS anonymous@", "HELP", "SYST",
                                                                   "CWD /pub/", "TYPE A", "PORT 127,0,0,1", "LIST"}));
    EXPECT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    EXPECT_EQ(Links(), (std::vector<std::string>{"ftp://127.0.0.1/", "ftp://127.0.0.1/pub/sub%20dir/",
                                                 "ftp://127.0.0.1/pub/hello.txt"}));
    EXPECT_EQ(GetFtpServerType(), FTPSERVER_UNIX);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FtpCatchTest, FileConversationHasNoHelpOrCwd)
{
    CScriptedServer server([](CScriptedPeer& p) {
        p.Send("220 ready\r\n");
        p.Answer("331 password\r\n");
        p.Answer("230 in\r\n");
        p.Answer("200 Switching to Binary mode.\r\n");
        p.Answer("200 PORT command successful.\r\n");
        p.Read();  // RETR
        if (!p.OpenData())
            return;
        // Both replies in one piece, before the data has even come.
        p.Send("150 Opening BINARY mode data connection.\r\n226 Transfer complete.\r\n");
        p.SendData("Plain <b>text</b> of a file\r\n");
        p.CloseData();
        p.WaitForClose();
    });
    Go("ftp://127.0.0.1/pub/My%20File.txt");
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }, 10000));
    EXPECT_EQ(Commands(server.received), (std::vector<std::string>{"USER anonymous", "PASS anonymous@", "TYPE I",
                                                                   "PORT 127,0,0,1", "RETR /pub/My File.txt"}));
    EXPECT_EQ(Doc().GetPageTitle(), CString("TXT file"));
    EXPECT_EQ(Source(), "Plain <b>text</b> of a file\r\n</PRE></BODY></HTML>");
    EXPECT_TRUE(Boxes().empty());
}

// Refusals: a 550 to CWD ends with QUIT and the server's words, and the
// page shown before comes back; a refused HELP still asks SYST.
TEST_F(FtpCatchTest, RefusedCwdGivesThePreviousPageBack)
{
    {
        CScriptedServer first([](CScriptedPeer& p) {
            LogInForListing(p);
            SendListing(p);
        });
        Go("ftp://127.0.0.1/pub/");
    }
    ASSERT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    CScriptedServer server([](CScriptedPeer& p) {
        p.Send("220 ready\r\n");
        p.Answer("331 password\r\n");
        p.Answer("230 in\r\n");
        p.Answer("500 Unknown command.\r\n");  // HELP
        p.Answer("215 UNIX Type: L8\r\n");
        p.Answer("550-Failed to change directory:\r\n550 no such directory.\r\n");
        p.WaitForClose();
    });
    Go("ftp://127.0.0.1/missing/");
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }, 10000));
    EXPECT_EQ(Commands(server.received),
              (std::vector<std::string>{"USER anonymous", "PASS anonymous@", "HELP", "SYST", "CWD /missing/", "QUIT"}));
    EXPECT_EQ(Doc().GetURLText().str(), "ftp://127.0.0.1/pub/");
    EXPECT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    EXPECT_EQ(m_location.location, "ftp://127.0.0.1/pub/");
    EXPECT_EQ(m_history.calls, std::vector<std::string>{"unlink ftp://127.0.0.1/missing/"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Document Retrieve Error: The server cannot return the requested page. "
                                                "The message returned was: no such directory."});
}

// The file counts only after the final reply: data that ends with a
// refusal is a failed retrieval; so is a conversation that ends without a
// transfer, and a server that hangs up.
TEST_F(FtpCatchTest, EndsWithoutTheFinalReplyFail)
{
    const struct {
        Script script;
        const char* box;
    } cases[] = {
        {[](CScriptedPeer& p) {
             LogInForListing(p);
             p.Answer("200 ok\r\n");
             p.Answer("200 PORT ok\r\n");
             p.Read();
             if (!p.OpenData())
                 return;
             p.Send("150 Here it comes.\r\n");
             p.SendData(kListing);
             p.CloseData();
             p.Send("426 Connection closed; transfer aborted.\r\n");
             p.WaitForClose();
         },
         "Document Retrieve Error: The server cannot return the requested page. The message returned was: Connection "
         "closed; transfer aborted."},
        {[](CScriptedPeer& p) {
             LogInForListing(p);
             p.Answer("200 ok\r\n");
             p.Answer("200 PORT ok\r\n");
             p.Answer("425 Can't open data connection.\r\n");  // to LIST
             p.WaitForClose();
         },
         "Document Retrieve Error: The server cannot return the requested page. The message returned was: Can't open "
         "data connection."},
        {[](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             p.Answer("331 password\r\n");
             p.Read();  // PASS, then the server hangs up
         },
         "Network problem: The network is reporting a problem. The server broke off the connection. Check your "
         "network and modem connections and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        m_responder.Answer(IDOK);
        const size_t nBefore = m_responder.Asked().size();
        CScriptedServer server(c.script);
        Go("ftp://127.0.0.1/pub/");
        ASSERT_EQ(Boxes().size(), nBefore + 1);
        EXPECT_EQ(Boxes().back(), c.box);
        EXPECT_NE(Doc().GetPageTitle(), CString("FTP directory"));
    }
}

// A server that ends the session with a 421 (its idle time out at log-in,
// or while a listing arrives) is told as such, in its words, and is sent
// nothing more; no listing is shown. The connection is closed before the
// box says it ended.
TEST_F(FtpCatchTest, TheServersEndOfTheSessionIsToldInItsWords)
{
    std::atomic<bool> bServerSawClose{false};
    const struct {
        Script script;
        std::vector<std::string> commands;
    } cases[] = {
        {[&](CScriptedPeer& p) {
             p.Send("220 ready\r\n");
             p.Answer("331 password\r\n");
             p.Answer("421 Timeout.\r\n");  // to PASS
             p.WaitForClose();
             bServerSawClose = true;
         },
         {"USER anonymous", "PASS anonymous@"}},
        {[&](CScriptedPeer& p) {
             LogInForListing(p);
             if (!OpenListing(p))
                 return;
             p.SendData("total 1\r\n");
             p.Send("421 Timeout.\r\n");  // unasked, the listing half sent
             p.WaitForClose();
             bServerSawClose = true;
         },
         {"USER anonymous", "PASS anonymous@", "HELP", "SYST", "CWD /pub/", "TYPE A", "PORT 127,0,0,1", "LIST"}},
    };
    // The box is up a while, as a user reads it.
    m_responder.SetAnswerDelay(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands.back());
        bServerSawClose = false;
        m_responder.Answer(IDOK);
        const size_t nBefore = m_responder.Asked().size();
        CScriptedServer server(c.script);
        CWhileBoxIsUp closedFirst([&] { return bServerSawClose.load(); });
        Go("ftp://127.0.0.1/pub/");
        ASSERT_TRUE(RunEventsUntil([&] { return server.done.load() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(closedFirst.Held()) << "the server saw the close only after the box";
        EXPECT_EQ(Commands(server.received), c.commands);
        ASSERT_EQ(Boxes().size(), nBefore + 1);
        EXPECT_EQ(
            Boxes().back(),
            "Document Retrieve Error: Connection to 127.0.0.1 ended. The server closed it, saying \"421 Timeout.\"");
        EXPECT_NE(Doc().GetPageTitle(), CString("FTP directory"));
    }
    m_responder.SetAnswerDelay(0);
}

// The data connection is taken only from the server's own address.
TEST_F(FtpCatchTest, DataConnectionOnlyFromTheServer)
{
    CScriptedServer server([](CScriptedPeer& p) {
        LogInForListing(p);
        p.Answer("200 ok\r\n");
        p.Answer("200 PORT ok\r\n");
        p.Read();
        // Someone else on another address finds the port first.
        const int intruder = p.ConnectToPort("127.0.0.2");
        if (intruder >= 0) {
            const char text[] = "drwxr-xr-x   2 0  0  1 Dec 15 16:29 intruder\r\n";
            (void)!::write(intruder, text, sizeof text - 1);
            ::close(intruder);
        }
        if (!p.OpenData())
            return;
        p.Send("150 Here it comes.\r\n");
        p.SendData(kListing);
        p.CloseData();
        p.Send("226 ok\r\n");
        p.WaitForClose();
    });
    Go("ftp://127.0.0.1/pub/");
    const std::vector<std::string> links = Links();
    EXPECT_EQ(std::count(links.begin(), links.end(), "ftp://127.0.0.1/pub/intruder/"), 0);
    EXPECT_EQ(std::count(links.begin(), links.end(), "ftp://127.0.0.1/pub/hello.txt"), 1);
    EXPECT_TRUE(Boxes().empty());
}

// When only someone else connects, the retrieval ends a little later and
// says why, instead of waiting for ever.
TEST_F(FtpCatchTest, ARefusedDataConnectionAloneEndsWithItsReason)
{
    CScriptedServer server([](CScriptedPeer& p) {
        LogInForListing(p);
        p.Answer("200 ok\r\n");
        p.Answer("200 PORT ok\r\n");
        p.Read();
        p.Send("150 Here it comes.\r\n");
        const int intruder = p.ConnectToPort("127.0.0.2");
        p.WaitForClose();
        if (intruder >= 0)
            ::close(intruder);
    });
    m_responder.Answer(IDOK);
    Go("ftp://127.0.0.1/pub/");
    ASSERT_TRUE(RunEventsUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes().back(), "Document Retrieve Error: The server cannot return the requested page. The message "
                              "returned was: A data connection from 127.0.0.2 was refused: only the server may open "
                              "it.");
    EXPECT_NE(Doc().GetPageTitle(), CString("FTP directory"));
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(Commands(server.received).back(), "QUIT");
}

// Logs in and sends a listing of one file after another until the client
// hangs up, or it gives up after nGiveUp bytes; nSent is what was sent.
void SendEndlessListing(CScriptedPeer& p, size_t nGiveUp, std::atomic<size_t>& nSent)
{
    LogInForListing(p);
    if (!OpenListing(p))
        return;
    int nLine = 0;
    nSent = p.SendDataUntilClosed([&] {
        std::string block;
        for (int i = 0; i < 100 && size_t(nLine) * 72 < nGiveUp; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "-rw-r--r--   1 ftp      ftp          1234 Dec 15 16:29 file-%07d.txt\r\n",
                          nLine++);
            block += line;
        }
        return block;
    });
    p.CloseData();
    p.Send("226 Directory send OK.\r\n");
    p.WaitForClose();
}

// A listing that never ends makes a page bounded as every page is: the
// retrieval ends by itself at MaxPageMB with a message that says why, the
// entries that arrived stay shown, and the window keeps being served while
// they arrive. VELNARO_FIGURES_PAGE_MB runs it at another bound (the
// default's 64 for the notes' figures).
TEST_F(FtpCatchTest, AListingWithoutEndIsCutAtThePageBoundAndShown)
{
    const char* pszMB = std::getenv("VELNARO_FIGURES_PAGE_MB");
    const int nMB = pszMB ? std::atoi(pszMB) : 1;
    const size_t nBound = size_t(nMB) * 1024 * 1024;
    CNetworkSetting setting(m_strBase.str(), "MaxPageMB", std::to_string(nMB));
    // Without a bound the server would send for ever; it gives up at a
    // multiple of it, so a client that never stops still ends the test. The
    // multiple is past what loopback's socket buffers can hold beyond what
    // the client read (up to 32 MB received and 4 MB sent here).
    const size_t nGiveUp = 64 * nBound;
    std::atomic<size_t> nSent{0};
    CScriptedServer server([&](CScriptedPeer& p) { SendEndlessListing(p, nGiveUp, nSent); });
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    CLoopTurns turns;
    Go("ftp://127.0.0.1/pub/");
    std::printf("[ figures ] FTP listing without end, bound %d MB: peak memory +%ld MB, longest event-loop stall "
                "%lld ms\n",
                nMB, PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }, 20000));
    // The client hung up at the bound: the server's sending ended before
    // it gave up.
    EXPECT_LT(nSent.load(), nGiveUp);
    ASSERT_NO_FATAL_FAILURE(ExpectPageTooLarge(nMB));
    // What arrived is the page shown: its entries, up to the bound.
    EXPECT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    EXPECT_EQ(Doc().GetURLText().str(), "ftp://127.0.0.1/pub/");
    const std::vector<std::string> links = Links();
    ASSERT_GT(links.size(), 2u);
    EXPECT_EQ(links[1], "ftp://127.0.0.1/pub/file-0000000.txt");
    const size_t nLineBytes =
        std::string("-rw-r--r--   1 ftp      ftp          1234 Dec 15 16:29 file-0000000.txt\r\n").size();
    // The line the bound falls in shows as far as it came, as the last line
    // of any listing that stops short does.
    EXPECT_LE(links.size() - 1, nBound / nLineBytes + 1);
    EXPECT_GT(links.size() - 1, nBound / nLineBytes / 2);
    // Memory is bounded by the page, not by what the server would send.
    EXPECT_LT(PeakMemoryMB() - nPeakBefore, 400L * nMB);
    EXPECT_GT(turns.Turns(), 10);
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
}

// A listing of more entries than a page takes ends at the bound of entries
// (the FTP window's) well inside the page bound: the box says why, the
// entries that arrived stay shown, and the page costs no more memory than
// an HTML page of the page bound.
TEST_F(FtpCatchTest, AListingOfMoreEntriesThanAPageTakesIsCutThere)
{
    CNetworkSetting setting(m_strBase.str(), "MaxPageMB", "64");
    const size_t nGiveUp = size_t(64) * 1024 * 1024;
    std::atomic<size_t> nSent{0};
    CScriptedServer server([&](CScriptedPeer& p) { SendEndlessListing(p, nGiveUp, nSent); });
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    Go("ftp://127.0.0.1/pub/", 120000);
    std::printf("[ figures ] FTP listing of more entries than a page takes: peak memory +%ld MB, longest event-loop "
                "stall %lld ms\n",
                PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    ASSERT_TRUE(RunEventsUntil([&] { return server.done.load(); }, 20000));
    EXPECT_LT(nSent.load(), nGiveUp);
    ASSERT_NO_FATAL_FAILURE(ExpectListingCut(nPeakBefore));
    EXPECT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    EXPECT_EQ(Doc().GetURLText().str(), "ftp://127.0.0.1/pub/");
    // The parent's link and the first 100,000 entries.
    const std::vector<std::string> links = Links();
    ASSERT_EQ(links.size(), 100001u);
    EXPECT_EQ(links[1], "ftp://127.0.0.1/pub/file-0000000.txt");
    EXPECT_EQ(links.back(), "ftp://127.0.0.1/pub/file-0099999.txt");
}

// ---- against a real vsftpd

class FtpServerTest : public CatchTest {
protected:
    void SetUp() override
    {
        CatchTest::SetUp();
        const QString error = m_server.Start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QDir().mkpath(m_server.Root("pub/sub dir"));
        for (int i = 0; i < 200000; ++i)
            m_bytes += char((i * 2654435761u) >> 13);
        Write("pub/data.bin", m_bytes);
        Write("pub/notes.txt", "Some notes\nfrom vsftpd\n");
    }
    void Write(const char* name, const std::string& bytes)
    {
        QFile f(m_server.Root(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    CVsftpd m_server;
    std::string m_bytes;
};

// A byte-exact sink for a file retrieval of its own; what it received
// outlives it (the catcher deletes its sink).
class CRecordingSink : public CParser {
public:
    CRecordingSink(std::string& bytes, bool& ended) : m_bytes(bytes), m_ended(ended) {}
    BYTE* GetBuffer() override { return m_buffer; }
    int GetBufferSpace() override { return int(sizeof m_buffer); }
    void Process(int n) override { m_bytes.append(reinterpret_cast<char*>(m_buffer), size_t(n)); }
    void End() override { m_ended = true; }

private:
    std::string& m_bytes;
    bool& m_ended;
    BYTE m_buffer[1500];
};

TEST_F(FtpServerTest, DirectoryPageFileAndRefusal)
{
    // This vsftpd serves the machine's own paths (it runs without chroot).
    const std::string base = "ftp://127.0.0.1" + m_server.Root("").toStdString();
    Go(base + "pub/");
    EXPECT_EQ(Doc().GetPageTitle(), CString("FTP directory"));
    const std::vector<std::string> links = Links();
    EXPECT_EQ(links,
              (std::vector<std::string>{base, base + "pub/data.bin", base + "pub/notes.txt", base + "pub/sub%20dir/"}));
    EXPECT_NE(Source().find("<LI> File       <A STYLE=FILE HREF=\"" + base + "pub/data.bin\">data.bin</A>  "),
              std::string::npos)
        << Source();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    ASSERT_EQ(links.size(), 4u);

    // A directory link leads into the directory.
    Go(links[3]);
    EXPECT_EQ(Doc().GetURLText().str(), base + "pub/sub%20dir/");
    EXPECT_EQ(Links(), std::vector<std::string>{base + "pub/"});

    // A file arrives byte for byte.
    std::string received;
    bool ended = false;
    auto* pCatch = new TBrowserFtpCatch;
    auto* pDocument = new CHiddenHtmlDocument;
    pDocument->SetPageFlags(PAGE_HIDDEN | PAGE_NOTSHOWN);
    pCatch->BindDocument(pDocument);
    pCatch->SetSink(new CRecordingSink(received, ended));
    pCatch->Start(URL((base + "pub/data.bin").c_str(), GetEmptyURL()));
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_TRUE(ended);
    EXPECT_EQ(received.size(), m_bytes.size());
    EXPECT_TRUE(received == m_bytes);

    // A directory that is not there: the listing stays, with the server's words.
    Go(base + "pub/");
    Go(base + "nowhere/");
    EXPECT_EQ(Doc().GetURLText().str(), base + "pub/");
    EXPECT_EQ(Links().size(), 4u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Document Retrieve Error: The server cannot return the requested page. "
                                                "The message returned was: Failed to change directory."});
}

// A page's own rating label is read over FTP as over HTTP: with the
// content filter on, a page labelled above the user's level is refused, a
// text as well as HTML, and a directory, which carries no rating, is
// refused as unrated; a page labelled within the level is shown. With the
// filter off every one of them is shown.
TEST_F(FtpServerTest, ThePagesOwnRatingLabelIsRead)
{
    TurnTheFilterOn();
    ASSERT_FALSE(HasFatalFailure());
    Write("pub/rated.html", "<html><head><!-- ss~~0004 --><title>Rated</title></head><body><p>Rated words");
    Write("pub/rated.txt", "Rated ss~~0004\nwords\n");
    Write("pub/allowed.html", "<html><head><!-- ss~~0001 --><title>Allowed</title></head><body><p>Allowed words");
    const std::string base = "ftp://127.0.0.1" + m_server.Root("").toStdString() + "pub/";
    const std::string page = base + "rated.html";
    const std::string text = base + "rated.txt";
    const std::string allowed = base + "allowed.html";
    const std::string empty = base + "sub%20dir/";
    const std::string missingDirectory = base + "nowhere/";
    const std::string missingFile = base + "nowhere.html";
    const std::string refused = "not shown / box: SafeSurf caution level prohibits viewing this document.";
    const struct {
        bool filterOn;
        const std::string& address;
        std::string result;
    } cases[] = {
        {true, page, refused},
        {true, text, refused},
        {true, allowed, "shown: Allowed"},
        {true, base, std::string("not shown / box: ") + filtertexts::kUnratedRefused},
        // An empty directory, of which no byte comes, is a page too.
        {true, empty, std::string("not shown / box: ") + filtertexts::kUnratedRefused},
        {false, page, "shown: Rated"},
        {false, text, "shown: TXT file"},
        {false, base, "shown: FTP directory"},
        {true, page, refused},
        // A page that does not come is told as such, and only so.
        {true, missingDirectory,
         "not shown / box: The server cannot return the requested page. The message returned "
         "was: Failed to change directory."},
        {true, missingFile,
         "not shown / box: The server cannot return the requested page. The message returned was: "
         "Failed to open file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(VisitAs(c.filterOn, c.address), c.result);
    }
}

// The listing page in a real view: every entry a link of its own.
TEST_F(FtpServerTest, ListingInAView)
{
    ShownPage page(640, 360);
    page.Load(new TBrowserFtpCatch, "ftp://127.0.0.1" + m_server.Root("").toStdString() + "pub/");
    EXPECT_FALSE(page.Shot("browser-ftp.png").isNull());
    EXPECT_EQ(page.view->GetLayout().m_nLaidOut, page.doc.GetElementList().GetCount());
    EXPECT_EQ(page.view->GetClickRegions().size(), 4u);  // the parent, two files, one directory
}

// A file of a type that is saved goes through a download of its own into
// the file the user names, byte for byte; the page shown stays.
TEST_F(FtpServerTest, FilesToSaveAreDownloaded)
{
    RegisterDownloads();
    m_pages.downloads = true;
    const std::string base = "ftp://127.0.0.1" + m_server.Root("").toStdString();
    Write("pub/data.zip", m_bytes);
    Go(base + "pub/notes.txt");
    ASSERT_EQ(Doc().GetPageTitle(), CString("TXT file"));
    const std::string target = (m_dir.path() + "/data.zip").toStdString();
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(target.c_str());
        return IDOK;
    });
    Go(base + "pub/data.zip");
    m_pages.downloads = false;
    QFile saved(QString::fromStdString(target));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes == QByteArray(m_bytes.data(), qsizetype(m_bytes.size())));
    EXPECT_EQ(Doc().GetPageTitle(), CString("TXT file"));
    EXPECT_EQ(Doc().GetURLText().str(), base + "pub/notes.txt");
    EXPECT_EQ(m_location.location, base + "pub/notes.txt");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], ": Save As");
}

}  // namespace
