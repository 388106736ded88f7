// The transfer codecs mail, news and the browser share: hexadecimal digits,
// base64, quoted-printable with RFC 2047's encoded words, uuencode, the
// names of transfer encodings, and the dot transparency of POP3 and NNTP
// text. Everything here works on bytes; turning a declared character set
// into the program's code page is platform/base/codepage.h's job.
#pragma once
#include "platform/base/hexdigits.h"
#include <cstdint>
#include <string>
#include <string_view>

// --- Hexadecimal digits ---------------------------------------------------

// HexDigitValue, HexDigitChar and AppendHexEscape: platform/base/hexdigits.h.
// Percent-encoding (RFC 3986): letters, digits and "-._~" stay as they are,
// and so does every character of alsoPlain; every other byte becomes "%XX".
std::string PercentEncode(std::string_view text, std::string_view alsoPlain = {});

// --- Base64 (RFC 2045) ----------------------------------------------------

extern const char kBase64Alphabet[65];

// The base64 form of the data with "=" padding. nLineChars 0 gives one line
// without a line break; otherwise every line but a shorter last one holds
// that many characters, and every line, the last included, ends in CR LF.
std::string EncodeBase64(std::string_view data, int nLineChars = 0);

// Decodes base64 text that may arrive in pieces; a group of four characters
// may be split between pieces. "=" after two or three characters of a group
// is the padding that ends the data: whatever follows it (a footer, another
// part's text) is ignored. A "=" where no group is open is a stray fill
// character and is skipped.
class CBase64Stream {
public:
    enum Mode {
        // Every character outside the alphabet is skipped, as RFC 2045 asks.
        modeSkip,
        // Control characters (line ends among them) are skipped and a byte's
        // high bit is ignored; any other character outside the alphabet stops
        // the decoding for good.
        modeStrict,
    };
    explicit CBase64Stream(Mode mode = modeSkip) : m_mode(mode) {}

    // Appends the bytes the piece completes. FALSE once strict decoding met
    // an illegal character (GetIllegal tells which); nothing more is decoded.
    bool Decode(std::string_view text, std::string& out);
    // The padding was seen: the data is complete.
    bool IsEnded() const { return m_bEnded; }
    bool HasFailed() const { return m_bFailed; }
    char GetIllegal() const { return m_chIllegal; }

private:
    Mode m_mode;
    uint32_t m_dwBits = 0;
    int m_nBits = 0;
    int m_nInGroup = 0;
    bool m_bEnded = false;
    bool m_bFailed = false;
    char m_chIllegal = 0;
};

// A whole text, characters outside the alphabet skipped.
std::string DecodeBase64(std::string_view text);

// --- Quoted-printable (RFC 2045) ------------------------------------------

// Decodes quoted-printable text that may arrive in pieces: "=" with two
// hexadecimal digits of either case is one byte; "=" before CR LF or LF CR
// (all three dropped) or before a single CR or LF (both dropped) is a soft
// line break, and so is "=" followed only by blanks before the line end;
// an "=" that starts none of these is kept as it stands.
class CQuotedPrintableStream {
public:
    void Decode(std::string_view text, std::string& out);
    // The input is over: what waits is settled.
    void Finish(std::string& out);

private:
    void Step(std::string& out, bool bEnd);
    std::string m_pending;
};

std::string DecodeQuotedPrintable(std::string_view text);
// Lines of at most 76 characters with soft breaks; CR LF and a lone LF are
// line breaks, written CR LF. A blank or tab that ends a line is escaped,
// so it survives the trip.
std::string EncodeQuotedPrintable(std::string_view text);

// --- RFC 2047 encoded words ------------------------------------------------

// The text as "Q" encoded words of the charset, each at most 75 characters,
// separated by single blanks (where a header line may be folded).
std::string EncodeWords(std::string_view text, std::string_view charset);

// One encoded word "=?charset?B|Q?text?=" (a language after "*" in the
// charset is dropped): FALSE when the text is not one.
bool DecodeWord(std::string_view word, std::string& charset, std::string& bytes);

// --- uuencode ---------------------------------------------------------------

// "begin", a blank, a mode of three or four octal digits above 0, a blank,
// and the file name (which may be empty): the line that opens a uuencoded
// file, as both mail and news senders write it. *pName gets the name
// without trailing white space.
bool IsUuencodeBeginLine(std::string_view line, std::string* pName = nullptr);
// "end", optionally followed by blanks.
bool IsUuencodeEndLine(std::string_view line);
// A line as an encoder writes it: characters of the encoding alone (blank
// to grave accent), as many as its count character needs, or up to two
// more (a checksum). Text between the data lines (a poster's words, a
// signature) is not one.
bool IsUuencodeDataLine(std::string_view line);
// The bytes of one encoded line (without its line end): its first
// character counts them; a line shorter than the count needs is taken as
// padded with blanks; only its first 80 characters are read. A line of
// count 0 and an empty line give nothing; the "end" line is the caller's to
// see (its "e" counts five bytes).
void UudecodeLine(std::string_view line, std::string& out);

enum UudecodeResult { uuNoBegin, uuNoEnd, uuComplete };
// The file of the first begin line of the text: uuComplete when its end
// (a line of count 0, an empty line or "end") was reached, uuNoEnd when
// the text ran out first (out then holds what came), uuNoBegin when there
// is no begin line.
UudecodeResult Uudecode(std::string_view text, std::string& out);

// --- Transfer encodings ----------------------------------------------------

enum TransferEncoding {
    encodingIdentity,  // none, "7bit", "8bit", "binary": the bytes are the data
    encodingBase64,
    encodingQuotedPrintable,
    encodingUuencode,  // "x-uuencode", "uuencode", "x-uue", "uue"
    encodingUnknown,   // a name this program cannot decode
};
// By a Content-Transfer-Encoding value (case and surrounding blanks
// ignored).
TransferEncoding TransferEncodingOf(std::string_view name);
// The data of content in that encoding; an identity or unknown encoding
// gives the content as it is.
std::string DecodeTransfer(std::string_view content, TransferEncoding encoding);

// --- Dot transparency (RFC 1939, RFC 3977) ---------------------------------

// The line that ends a multi-line reply or a transmitted body.
inline constexpr std::string_view kDotEnd = "\r\n.\r\n";

// Doubles every "." that begins a line (the first character, or one after
// CR LF).
std::string StuffDotLines(std::string_view text);
// Takes one "." off every line (first, or after CR LF) that begins "..".
std::string UnstuffDotLines(std::string_view text);
// The same for one line without its line end.
std::string_view UnstuffDotLine(std::string_view line);
// Appends the end line; a body that already ends in CR LF gets no second one.
void AppendDotEnd(std::string& body);
