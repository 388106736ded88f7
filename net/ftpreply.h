// FTP's replies and server families, as both FTP clients (the FTP window and
// the browser's ftp addresses) read them: a reply framed from the control
// connection's bytes, its class and words, and the family of server a HELP
// or SYST reply names, which tells how the server writes its listings.
#pragma once
#include "net/replyreader.h"
#include "platform/sockets/winsock.h"
#include "platform/base/str.h"

#include <string>
#include <string_view>

// Server families. NONE: not known yet (listings are read as UNIX ones).
enum : LONG {
    FTPSERVER_NONE = 0,
    FTPSERVER_NCSA = 6,
    FTPSERVER_UNIX = 10,
    FTPSERVER_MULTINET = 11,
    FTPSERVER_VMS = 12,
    FTPSERVER_PC = 13,
    FTPSERVER_WINNT = 14,
    FTPSERVER_WINNT_L8 = 16,
    FTPSERVER_PC_L8 = 17,
};

// The next whole reply the reader holds: one line "xyz text", or "xyz-"
// lines up to the line that begins "xyz " (lines between may begin with
// anything); lines before it without a code are passed over. Returns the
// reply's class (the code's first digit), its text as it came in strReply,
// and starts the reader's next reply; 0 while no reply is complete; the
// reader's replyLineTooLong or replyTooLarge when the server sent more than
// its bounds.
int TakeFtpReply(CReplyReader& reader, std::string& strReply);

// The byte count a "150 Opening ... (1234 bytes)" reply gives; 0 without one.
long GetFtpTransferSize(std::string_view reply);
// The words of a reply's last line after its code, blanks trimmed, its
// control characters shown escaped (a name the server echoes may hold them).
CString GetFtpReplyReason(const CString& strReply);
// A server's text as a box or a status line may show it: each control
// character (below 0x20, and DEL) written as "\xHH", never as itself.
CString ShowControlsEscaped(const CString& strText);

// "Service not available, closing control connection": a server may send it
// in answer to any command, or unasked before it closes an idle session.
constexpr int kFtpClosingReply = 421;
BOOL IsFtpClosingReply(std::string_view reply);
// What the user is told of a connection the server ended: "Connection to
// <host> ended.", then why, when there is a why.
CString FormatFtpConnectionEnded(const CString& strHost, const CString& strWhy);
// Why, when the server said 421: "The server closed it, saying "421
// <words>"", the words of the reply's last line (GetFtpReplyReason), read as
// UTF-8 where they are, cut at 200 characters.
CString FormatFtpClosingReply(const CString& strReply);

// The family a HELP reply names; bNeedsSyst is set when only SYST can tell.
LONG FtpServerTypeFromHelp(const char* pszReply, BOOL& bNeedsSyst);
// The family a SYST (or CWD) reply names; nCurrent when it names none.
LONG FtpServerTypeFromSyst(const char* pszReply, LONG nCurrent);

// A listening socket for an active-mode data connection, on the control
// connection's local address (never any address: only the interface the
// server talks to is opened), with the PORT command that offers it.
// INVALID_SOCKET, the socket error set, when none can be opened. Each one
// takes the port after the last one's, going round the upper ports, never
// one just used: a server that opens every data connection from one port of
// its own (port 20) cannot reach a port whose last connection from it still
// waits out its close, and the transfer would fail.
SOCKET OpenFtpDataListener(SOCKET hControl, int nBacklog, CString& strPortCommand);
