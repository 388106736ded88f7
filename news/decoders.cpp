/*
 * Turns encoded body lines into bytes, one line per call, each decoder overwriting its own output
 * buffer. ChooseTransferDecoder picks one by the header and leaves quoted-printable to its caller,
 * which gets null for it.
 */
#include "news/decoders.h"

#include "mail/msgheader.h"

CBase64Decoder::CBase64Decoder() { m_output.reserve(80); }

const BYTE* CBase64Decoder::DecodeLine(const char* pLine, int nLength)
{
    // Clears the last line's bytes but not m_stream, which carries leftover bits to the next line.
    m_output.clear();
    if (pLine && nLength > 0)
        m_stream.Decode(std::string_view(pLine, size_t(nLength)), m_output);
    return reinterpret_cast<const BYTE*>(m_output.data());
}

CUudecoder::CUudecoder() { m_output.reserve(80); }

const BYTE* CUudecoder::DecodeLine(const char* pLine, int nLength)
{
    m_output.clear();
    if (pLine && nLength > 0)
        UudecodeLine(std::string_view(pLine, size_t(nLength)), m_output);
    return reinterpret_cast<const BYTE*>(m_output.data());
}

const BYTE* CQuotedPrintableLineDecoder::DecodeLine(const char* pLine, int nLength)
{
    std::string text(pLine ? pLine : "", pLine && nLength > 0 ? size_t(nLength) : 0);
    // With the line end back, a trailing "=" reads as a soft break and vanishes with it: "ab="
    // gives "ab", while "ab" gives "ab\r\n".
    text += "\r\n";
    m_output = DecodeQuotedPrintable(text);
    return reinterpret_cast<const BYTE*>(m_output.data());
}

CStreamDecoder* ChooseTransferDecoder(const CMsgHeader& header)
{
    const char* pszEncoding = header.GetField("Content-Transfer-Encoding");
    if (!pszEncoding)
        return nullptr;
    switch (TransferEncodingOf(pszEncoding)) {
    case encodingBase64: return new CBase64Decoder;
    case encodingUuencode: return new CUudecoder;
    default: return nullptr;
    }
}
