// Line decoders for encoded message bodies: each encoded line is handed over
// without its line end and gives back the bytes it carried. They are the
// line-by-line face of common/codec.h's decoders.
#pragma once
#include "common/codec.h"
#include "platform/base/wintypes.h"
#include <string>

class CMsgHeader;

class CStreamDecoder {
public:
    virtual ~CStreamDecoder() = default;
    // The line's bytes, owned by the decoder and valid until the next call.
    virtual const BYTE* DecodeLine(const char* pLine, int nLength) = 0;
    virtual int GetDecodedLength() const = 0;
};

// Bits left over at the end of a line wait for the next one, so a group of
// four characters may be split across lines. Characters outside the alphabet
// are skipped; the padding ends the data.
class CBase64Decoder : public CStreamDecoder {
public:
    CBase64Decoder();
    const BYTE* DecodeLine(const char* pLine, int nLength) override;
    int GetDecodedLength() const override { return int(m_output.size()); }

private:
    CBase64Stream m_stream;
    std::string m_output;
};

class CUudecoder : public CStreamDecoder {
public:
    CUudecoder();
    const BYTE* DecodeLine(const char* pLine, int nLength) override;
    int GetDecodedLength() const override { return int(m_output.size()); }

private:
    std::string m_output;
};

// Quoted-printable, line by line: a line ending in "=" is continued, any
// other keeps its line end.
class CQuotedPrintableLineDecoder : public CStreamDecoder {
public:
    const BYTE* DecodeLine(const char* pLine, int nLength) override;
    int GetDecodedLength() const override { return int(m_output.size()); }

private:
    std::string m_output;
};

// From the header's Content-Transfer-Encoding: base64 or uuencode ("x-uue",
// "x-uuencode", "uue", "uuencode"), else null. The caller owns the decoder.
CStreamDecoder* ChooseTransferDecoder(const CMsgHeader& header);
