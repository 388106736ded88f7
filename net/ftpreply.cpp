/*
 * Reads what an FTP server says on its control connection and opens listening sockets for
 * active-mode transfers. Words meant for the user go through a fixed chain: the last line is cut
 * out, its control characters are escaped, then it is decoded and shortened. The listeners share
 * one port counter that lives as long as the process.
 */
#include "net/ftpreply.h"

#include "platform/base/codepage.h"

#include <cstring>
#include <string>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The most of a server's closing words a box shows.
constexpr int kShownReasonLength = 200;
}  // namespace

int TakeFtpReply(CReplyReader& reader, std::string& strReply)
{
    const int nResult = reader.TakeReply(EReplyEnd::Coded, strReply);
    if (nResult != replyComplete)
        return nResult;
    reader.StartReply();
    return strReply[0] - '0';
}

long GetFtpTransferSize(std::string_view reply)
{
    // The last bracket counts, so brackets in a file name before it do no harm: "150 Opening
    // a(2).txt (1234 bytes)" gives 1234.
    const size_t nOpen = reply.rfind('(');
    if (nOpen == std::string_view::npos)
        return 0;
    long nSize = 0;
    for (size_t i = nOpen + 1; i < reply.size() && IsDigit(reply[i]) && nSize < 0x7FFFFFFFFFFFL / 10; ++i)
        nSize = nSize * 10 + (reply[i] - '0');
    return nSize;
}

CString GetFtpReplyReason(const CString& strReply)
{
    CString strLine = strReply;
    // The closing line end goes first, or the search below would find it and keep nothing.
    // "421-Bye" followed by "421 Idle" comes out as "Idle".
    strLine.TrimRight("\r\n");
    if (const int nLast = strLine.ReverseFind('\n'); nLast >= 0)
        strLine = strLine.Mid(nLast + 1);
    if (strLine.GetLength() >= 3 && IsDigit(strLine[0]) && IsDigit(strLine[1]) && IsDigit(strLine[2]))
        strLine = strLine.Mid(4);
    strLine.TrimLeft();
    strLine.TrimRight();
    return ShowControlsEscaped(strLine);
}

BOOL IsFtpClosingReply(std::string_view reply)
{
    // The fourth character is checked so that "4210" does not count, while "421-" and a bare "421"
    // do.
    return reply.size() >= 3 && reply.substr(0, 3) == std::to_string(kFtpClosingReply) &&
           (reply.size() == 3 || !IsDigit(reply[3]));
}

CString FormatFtpConnectionEnded(const CString& strHost, const CString& strWhy)
{
    CString strText;
    strText.Format("Connection to %s ended.", (const char*)strHost);
    if (!strWhy.IsEmpty())
        strText += " " + strWhy;
    return strText;
}

CString FormatFtpClosingReply(const CString& strReply)
{
    // Escaping changes no byte from 0x80 up, so UTF-8 sequences reach the decoder whole; the
    // length is measured on the decoded text.
    CString strReason = FromUtf8OrCodePage(GetFtpReplyReason(strReply).view());
    if (strReason.GetLength() > kShownReasonLength)
        strReason = strReason.Left(kShownReasonLength) + "...";
    CString strWhy;
    strWhy.Format("The server closed it, saying \"%d %s\"", kFtpClosingReply, (const char*)strReason);
    return strWhy;
}

CString ShowControlsEscaped(const CString& strText)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(size_t(strText.GetLength()));
    for (const char c : strText.view()) {
        // Where char is signed, bytes from 0x80 up would otherwise test as below 0x20 and index
        // kHex with a negative number.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 0x0F];
        } else {
            shown += c;
        }
    }
    return CString(shown);
}

// bNeedsSyst is set here but not cleared, so the caller must initialize it. A null or unrecognized
// reply sets it and returns UNIX.
LONG FtpServerTypeFromHelp(const char* pszReply, BOOL& bNeedsSyst)
{
    const char* p = pszReply ? pszReply : "";
    if (std::strstr(p, "NCSA") || std::strstr(p, "CUTCP"))
        return FTPSERVER_NCSA;
    if (std::strncmp(p, "214-PC FTP server", 17) != 0 && !std::strstr(p, "QVT")) {
        bNeedsSyst = TRUE;
        return FTPSERVER_UNIX;
    }
    return FTPSERVER_PC;
}

LONG FtpServerTypeFromSyst(const char* pszReply, LONG nCurrent)
{
    const char* p = pszReply ? pszReply : "";
    // The first match in table order wins, and case counts: a reply with both "MultiNet" and "VMS"
    // is MULTINET.
    static const struct {
        const char* text;
        LONG type;
    } kNames[] = {
        {"Windows_NT", FTPSERVER_WINNT}, {"WINDOWS NT Type: L8", FTPSERVER_WINNT_L8},
        {"UNIX", FTPSERVER_UNIX},        {"MultiNet", FTPSERVER_MULTINET},
        {"VMS", FTPSERVER_VMS},          {"PC Type: L8", FTPSERVER_PC_L8},
    };
    for (const auto& name : kNames)
        if (std::strstr(p, name.text))
            return name.type;
    return nCurrent;
}

namespace {
// The ports the listeners go round: the upper half, where the system takes
// its own ephemeral ports too.
constexpr u_short kFirstDataPort = 32768;
constexpr int kPortTries = 64;
u_short g_nNextDataPort = 0;  // 0: not chosen yet, the system picks the first

bool BindListener(SOCKET hListen, sockaddr_in& addr, u_short nPort)
{
    // The address is read back after binding, because with nPort 0 only the system knows the port.
    addr.sin_port = htons(nPort);
    int nLength = sizeof addr;
    return winsock::bind(hListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
           winsock::getsockname(hListen, reinterpret_cast<sockaddr*>(&addr), &nLength) == 0;
}
}  // namespace

SOCKET OpenFtpDataListener(SOCKET hControl, int nBacklog, CString& strPortCommand)
{
    sockaddr_in local{};
    int nLength = sizeof local;
    if (winsock::getsockname(hControl, reinterpret_cast<sockaddr*>(&local), &nLength) != 0)
        return INVALID_SOCKET;
    SOCKET hListen = winsock::socket(AF_INET, SOCK_STREAM, 0);
    if (hListen == INVALID_SOCKET)
        return INVALID_SOCKET;
    sockaddr_in data = local;
    bool bBound = false;
    // The counter moves on after a failed try too, and from 65535 back to 32768. An error other
    // than a port in use ends the round early.
    for (int i = 0; !bBound && g_nNextDataPort != 0 && i < kPortTries; ++i) {
        bBound = BindListener(hListen, data, g_nNextDataPort);
        g_nNextDataPort = g_nNextDataPort == 0xFFFF ? kFirstDataPort : u_short(g_nNextDataPort + 1);
        if (!bBound && WSAGetLastError() != WSAEADDRINUSE)
            break;
    }
    // The first time, or when no port of the round could be had: any port.
    if (!bBound && !BindListener(hListen, data, 0)) {
        // closesocket may overwrite the socket error, so it is saved for the caller.
        const int nError = WSAGetLastError();
        closesocket(hListen);
        WSASetLastError(nError);
        return INVALID_SOCKET;
    }
    const u_short nPort = ntohs(data.sin_port);
    // A port the system chose sets where the round goes on: after 50000 comes 50001, after 1500
    // comes 32768.
    if (!bBound)
        g_nNextDataPort = nPort == 0xFFFF || nPort < kFirstDataPort ? kFirstDataPort : u_short(nPort + 1);
    if (winsock::listen(hListen, nBacklog) != 0) {
        const int nError = WSAGetLastError();
        closesocket(hListen);
        WSASetLastError(nError);
        return INVALID_SOCKET;
    }
    // The address is stored in network order, as PORT wants it. Port 50000 is sent as 195,80,
    // since 195 * 256 + 80 = 50000.
    const auto* a = reinterpret_cast<const BYTE*>(&local.sin_addr);
    strPortCommand.Format("PORT %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], nPort >> 8, nPort & 0xFF);
    return hListen;
}
