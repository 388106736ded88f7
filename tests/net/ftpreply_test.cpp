#include "net/ftpreply.h"

#include "support/loopback.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Every reply the bytes hold, fed in two reads cut at every position: the
// replies as "class:text", then what stays unread.
std::vector<std::string> RepliesOf(const std::string& bytes, size_t nSplit, CReplyReader& reader)
{
    std::vector<std::string> replies;
    for (const std::string& read : {bytes.substr(0, nSplit), bytes.substr(nSplit)}) {
        reader.Append(read.data(), read.size());
        std::string reply;
        for (int nClass; (nClass = TakeFtpReply(reader, reply)) != 0;) {
            if (nClass < 0) {
                replies.push_back(nClass == replyTooLarge ? "<too large>" : "<too long>");
                return replies;
            }
            replies.push_back(std::to_string(nClass) + ":" + reply);
        }
    }
    replies.push_back(std::string(reader.GetPending(), reader.GetPendingSize()));
    return replies;
}

TEST(FtpReplyTest, RepliesAreFramedByTheirCodes)
{
    const struct {
        const char* bytes;
        std::vector<std::string> replies;  // "class:text" each, then what stays unread
    } cases[] = {
        {"220 ready\r\n", {"2:220 ready\r\n", ""}},
        {"220-Welcome\r\n220-to the\r\n220 server\r\n331 x\r\n",
         {"2:220-Welcome\r\n220-to the\r\n220 server\r\n", "3:331 x\r\n", ""}},
        // Lines inside a multi-line reply may begin with anything, digits too.
        {"214-Commands:\r\n ABOR DELE\r\n200 inside\r\n214 Help OK.\r\n",
         {"2:214-Commands:\r\n ABOR DELE\r\n200 inside\r\n214 Help OK.\r\n", ""}},
        {"530-a\r\n 230 not the end\r\n530 end\r\n", {"5:530-a\r\n 230 not the end\r\n530 end\r\n", ""}},
        // Every class has multi-line replies; the end line may be the bare code.
        {"150-Opening\r\n150 data\r\n226 done\r\n", {"1:150-Opening\r\n150 data\r\n", "2:226 done\r\n", ""}},
        {"421-Going\r\n421 down\r\n", {"4:421-Going\r\n421 down\r\n", ""}},
        {"211-a\r\n211\r\n", {"2:211-a\r\n211\r\n", ""}},
        {"250\n", {"2:250\n", ""}},
        // Text before a reply without a code, or a code below 100, is passed over.
        {"garbage\r\n\r\n099 low\r\n230 in\r\n", {"2:230 in\r\n", ""}},
        // Codes above the five classes are replies too: the client decides.
        {"650 odd\r\n", {"6:650 odd\r\n", ""}},
        // Unfinished replies wait for the rest.
        {"220-Welcome\r\n220 still", {"220 still"}},
        {"331-a\r\n331-b\r\n", {""}},
        {"230", {"230"}},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.bytes;
        for (size_t nSplit = 0; nSplit <= bytes.size(); ++nSplit) {
            SCOPED_TRACE(bytes + " split at " + std::to_string(nSplit));
            CReplyReader reader;
            std::vector<std::string> replies = RepliesOf(bytes, nSplit, reader);
            // A multi-line reply begun stays in the reader, not in the bytes.
            EXPECT_EQ(replies, c.replies);
        }
    }
}

TEST(FtpReplyTest, AReplyWithoutEndIsStoppedAtItsBound)
{
    std::string bytes = "214-start\r\n";
    for (int i = 0; i < 10000; ++i)
        bytes += " MKD RMD line\r\n";
    bytes += "214 end\r\n";
    CReplyReader bounded(ELineEnd::Lf, 4096, 32768);
    EXPECT_EQ(RepliesOf(bytes, bytes.size() / 2, bounded), std::vector<std::string>{"<too large>"});
    // Below the bound the whole reply is kept.
    CReplyReader roomy(ELineEnd::Lf, 4096, 1024 * 1024);
    const std::vector<std::string> replies = RepliesOf(bytes, bytes.size() / 2, roomy);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], "2:" + bytes);
    // A line without end stops at the line bound.
    CReplyReader endless(ELineEnd::Lf, 4096, 32768);
    EXPECT_EQ(RepliesOf("220 " + std::string(5000, 'x'), 100, endless), std::vector<std::string>{"<too long>"});
}

TEST(FtpReplyTest, SizesAndReasons)
{
    EXPECT_EQ(GetFtpTransferSize("150 Opening BINARY mode data connection for a (1234 bytes).\r\n"), 1234);
    EXPECT_EQ(GetFtpTransferSize("150 Opening (x) for b (56 bytes)\r\n"), 56);
    EXPECT_EQ(GetFtpTransferSize("150 Here comes the directory listing.\r\n"), 0);
    EXPECT_GT(GetFtpTransferSize("150 (99999999999999999999999 bytes)"), 0);

    EXPECT_EQ(GetFtpReplyReason("550 Failed to change directory.\r\n").str(), "Failed to change directory.");
    EXPECT_EQ(GetFtpReplyReason("550-No such\r\n550-directory\r\n550  here \r\n").str(), "here");
    EXPECT_EQ(GetFtpReplyReason("550\r\n").str(), "");
}

TEST(FtpReplyTest, ServerFamiliesFromHelpAndSyst)
{
    const struct {
        const char* help;
        LONG type;
        BOOL needsSyst;
    } helps[] = {
        {"214-NCSA Telnet FTP server\r\n214 end\r\n", FTPSERVER_NCSA, FALSE},
        {"214 CUTCP\r\n", FTPSERVER_NCSA, FALSE},
        {"214-PC FTP server\r\n214 ok\r\n", FTPSERVER_PC, FALSE},
        {"214 QVT/Net\r\n", FTPSERVER_PC, FALSE},
        {"214-The following commands are recognized.\r\n214 Help OK.\r\n", FTPSERVER_UNIX, TRUE},
    };
    for (const auto& h : helps) {
        BOOL bNeedsSyst = FALSE;
        EXPECT_EQ(FtpServerTypeFromHelp(h.help, bNeedsSyst), h.type) << h.help;
        EXPECT_EQ(bNeedsSyst, h.needsSyst) << h.help;
    }
    const std::pair<const char*, LONG> systs[] = {
        {"215 Windows_NT\r\n", FTPSERVER_WINNT},
        {"215 WINDOWS NT Type: L8\r\n", FTPSERVER_WINNT_L8},
        {"215 UNIX Type: L8\r\n", FTPSERVER_UNIX},
        {"215 MultiNet\r\n", FTPSERVER_MULTINET},
        {"215 VMS\r\n", FTPSERVER_VMS},
        {"215 PC Type: L8\r\n", FTPSERVER_PC_L8},
        {"250 CWD command successful.\r\n", 99},
    };
    for (const auto& [reply, type] : systs)
        EXPECT_EQ(FtpServerTypeFromSyst(reply, 99), type) << reply;
}

}  // namespace

namespace {

// A server that opens every data connection from one port of its own can
// reach a port of ours again only once the last connection between the two
// has waited out its close: each listener offered takes another port than
// the ones just used, on the control connection's address.
TEST(FtpDataListenerTest, EachListenerTakesAPortNotJustUsed)
{
    unsigned short nPort = 0;
    const int nServer = ListenOnLoopback(1, nPort);
    ASSERT_GE(nServer, 0);
    const SOCKET hControl = winsock::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(nPort);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    winsock::connect(hControl, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        CString strCommand;
        const SOCKET hListen = OpenFtpDataListener(hControl, 1, strCommand);
        ASSERT_NE(hListen, INVALID_SOCKET);
        ASSERT_EQ(strCommand.Left(15), CString("PORT 127,0,0,1,")) << strCommand.c_str();
        EXPECT_TRUE(seen.insert(strCommand.str()).second) << "again: " << strCommand.c_str() << " after " << i;
        closesocket(hListen);
    }
    closesocket(hControl);
    ::close(nServer);
}

}  // namespace
