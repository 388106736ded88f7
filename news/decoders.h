// Line decoders for encoded message bodies: each encoded line is handed over
// without its line end and gives back the bytes it carried.
#pragma once
#include "platform/base/wintypes.h"
#include <vector>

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
// (padding, blanks) are skipped.
class CBase64Decoder : public CStreamDecoder {
public:
    CBase64Decoder();
    const BYTE* DecodeLine(const char* pLine, int nLength) override;
    int GetDecodedLength() const override { return m_nLength; }

private:
    DWORD m_nAccumulator = 0;
    int m_nBits = 0;
    std::vector<BYTE> m_output;
    int m_nLength = 0;
};

class CUudecoder : public CStreamDecoder {
public:
    CUudecoder();
    const BYTE* DecodeLine(const char* pLine, int nLength) override;
    int GetDecodedLength() const override { return m_nLength; }

private:
    BYTE m_output[80] = {};
    int m_nLength = 0;
};

// From the header's Content-Transfer-Encoding: base64 or x-uue, else null.
// The caller owns the decoder.
CStreamDecoder* ChooseTransferDecoder(const CMsgHeader& header);
