// The one reader of the protocol clients' replies. Bytes go in as the socket
// delivers them; whole lines and whole replies come out. Each protocol says
// only what ends its reply (one line, a three-digit multi-line reply, a body
// ended by a "." line); the reader bounds the length of a line and the size
// of a reply, so a server that never ends either cannot make the program
// keep what it sends.
#pragma once
#include "platform/base/wintypes.h"
#include "platform/sockets/winsock.h"

#include <cstddef>
#include <memory>
#include <string>

// What ends a reply.
enum class EReplyEnd {
    Line,     // one line: "+OK ...", an NNTP status line, a gopher or header line
    Coded,    // three digits, 100 or more; "nnn-" opens a reply that ends at a line "nnn " (FTP)
    DotLine,  // the lines up to a line holding only "." (POP3 and NNTP bodies)
};

// What ends a line.
enum class ELineEnd {
    Lf,   // LF; a CR before it belongs to the end (mail, news, FTP)
    Any,  // CR, LF, CR LF or LF CR (HTTP header lines, gopher menus)
};

// Results of the reader's taking calls.
enum : int {
    replyIncomplete = 0,    // wait for more bytes
    replyComplete = 1,      // the line or reply is taken
    replyLineTooLong = -1,  // a line ran over the line bound: it is dropped up to its end
    replyTooLarge = -2,     // the reply ran over its bound: nothing more of it is read
};

class CReplyReader {
public:
    // Bounds a protocol takes unless it says otherwise: far above what a
    // sound server sends, low enough that a server sending without end is
    // stopped early.
    static constexpr size_t kDefaultLineLimit = 64 * 1024;
    static constexpr size_t kDefaultReplyLimit = 64 * 1024 * 1024;
    // A reply limit of 0 puts no bound on a reply (lines streamed one at a
    // time and handed on, which the reader never keeps).
    static constexpr size_t kNoReplyLimit = 0;

    explicit CReplyReader(ELineEnd eLineEnd = ELineEnd::Lf, size_t nLineLimit = kDefaultLineLimit,
                          size_t nReplyLimit = kDefaultReplyLimit);

    void SetLineLimit(size_t nLimit) { m_nLineLimit = nLimit; }
    void SetReplyLimit(size_t nLimit) { m_nReplyLimit = nLimit; }

    // Bytes as they arrived.
    void Append(const char* pData, size_t nLength);
    // Space for at most nWanted bytes at the end, filled by the caller (a
    // socket receive, a sink's buffer), then counted in by Commit.
    char* GetWriteArea(size_t nWanted);
    void Commit(size_t nLength);
    // One receive of at most nMax bytes from the socket into the reader:
    // the socket call's result (bytes, 0 when the peer closed, SOCKET_ERROR).
    int Receive(SOCKET hSocket, size_t nMax = 32768);

    // A new reply begins: its size counts from here, and what an earlier
    // reply left half collected goes.
    void StartReply();
    // Bytes of the running reply taken so far.
    size_t GetReplySize() const { return m_nReplySize; }

    // The next line, without its end.
    int TakeLine(std::string& strLine);
    // A whole reply of the given end. Line: the line without its end.
    // Coded: the reply's lines as they came, ends included, lines before it
    // that carry no code passed over. DotLine: the body's lines, leading
    // dots unstuffed, each ending CR LF, without the "." line. The reply is
    // collected over as many calls as the bytes need.
    int TakeReply(EReplyEnd eEnd, std::string& strReply);
    // One line of a dot-terminated body, without its end and unstuffed;
    // bEnd is set (and the line empty) when the "." line came.
    int TakeBodyLine(std::string& strLine, BOOL& bEnd);
    // What has arrived of a dot-terminated body, appended to strOut exactly
    // as it came (stuffed, line ends as sent) up to and including the "."
    // line; bEnd is set once that line is in. Nothing of a line is held
    // back, so a body streams through without a line bound.
    int TakeDotBody(std::string& strOut, BOOL& bEnd);

    // Bytes received and not taken.
    size_t GetPendingSize() const { return m_nEnd - m_nStart; }
    const char* GetPending() const { return m_pBuffer.get() + m_nStart; }
    // Takes every byte not yet taken (the first bytes of a body after a
    // header, say).
    std::string TakePending();
    // The last line taken ended with a lone CR or LF that was the last byte
    // here: the other half of a pair may still come (ELineEnd::Any).
    BOOL IsLineEndOpen() const { return m_chPairEnd != 0; }
    // Takes the other half of an open line end when it is the next byte,
    // and closes the pair either way (the line end is complete).
    void FinishLineEnd();
    // Forgets the bytes not taken without counting them, for a caller that
    // keeps them itself and gives them again with the next bytes.
    void Unread();
    // Forgets everything: bytes, the reply and the line state.
    void Clear();

    // The three-digit code at the start of a reply; -1 without one.
    static int GetReplyCode(const char* pszText, size_t nLength);

private:
    // Finds the next line: its length and the length of its end. FALSE
    // while the line goes on beyond the bytes that are here.
    BOOL FindLine(size_t& nLine, size_t& nEnd);
    // The next line, found and not yet taken, after the bounds and the
    // dropping of overlong lines.
    int PeekLine(size_t& nLine, size_t& nEnd);
    // Takes bytes at the start: counted, and a line end left open noted.
    void Consume(size_t nBytes);
    void Compact();

    std::unique_ptr<char[]> m_pBuffer;
    size_t m_nCapacity = 0;
    size_t m_nStart = 0;    // first byte not taken
    size_t m_nEnd = 0;      // end of the bytes received
    size_t m_nScanned = 0;  // no line end before this position
    ELineEnd m_eLineEnd;
    size_t m_nLineLimit;
    size_t m_nReplyLimit;
    size_t m_nReplySize = 0;
    BOOL m_bDiscarding = FALSE;  // the rest of an overlong line goes
    char m_chPairEnd = 0;        // a CR or LF that may pair with the next byte (ELineEnd::Any)
    char m_chFoundEnd = 0;       // the same for the line found, once it is taken
    // A reply collected over several calls.
    std::string m_strCollect;
    int m_nCollectCode = -1;  // the code of a Coded reply begun
    int m_nDotState = 0;      // where TakeDotBody is in a possible "." line
};
