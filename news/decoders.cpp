#include "news/decoders.h"

#include "mail/msgheader.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace {

constexpr BYTE kNotBase64 = 0xFF;

constexpr std::array<BYTE, 256> MakeBase64Table()
{
    std::array<BYTE, 256> table{};
    for (auto& v : table)
        v = kNotBase64;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = BYTE(i);
    return table;
}
constexpr std::array<BYTE, 256> kBase64 = MakeBase64Table();

// Blank and grave accent both stand for 0.
inline int Dec(char c) { return (static_cast<unsigned char>(c) - 32) & 63; }

}  // namespace

CBase64Decoder::CBase64Decoder() : m_output(80) {}

const BYTE* CBase64Decoder::DecodeLine(const char* pLine, int nLength)
{
    m_nLength = 0;
    if (!pLine || nLength <= 0)
        return m_output.data();
    // Every four characters give three bytes; the bits carried in add one.
    const size_t nMost = size_t(nLength) / 4 * 3 + 3;
    if (m_output.size() < nMost)
        m_output.resize((nMost + 79) / 80 * 80);
    BYTE* pOut = m_output.data();
    DWORD nAcc = m_nAccumulator;
    int nBits = m_nBits;
    for (int i = 0; i < nLength; ++i) {
        const BYTE v = kBase64[static_cast<unsigned char>(pLine[i])];
        if (v == kNotBase64)
            continue;
        nAcc = (nAcc << 6) | v;
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            pOut[m_nLength++] = BYTE(nAcc >> nBits);
        }
        // Only the bits not yet given out are kept.
        nAcc &= (DWORD(1) << nBits) - 1;
    }
    m_nAccumulator = nAcc;
    m_nBits = nBits;
    return pOut;
}

CUudecoder::CUudecoder() = default;

const BYTE* CUudecoder::DecodeLine(const char* pLine, int nLength)
{
    m_nLength = 0;
    if (!pLine || nLength <= 0)
        return m_output;
    // The count character and at most 79 more; short lines are padded with
    // blanks, which decode as 0.
    char work[1 + 84];
    std::memset(work, ' ', sizeof work);
    std::memcpy(work, pLine, size_t(nLength < 80 ? nLength : 80));
    int nCount = Dec(work[0]);
    const char* p = work + 1;
    while (nCount > 0) {
        const int c0 = Dec(p[0]), c1 = Dec(p[1]), c2 = Dec(p[2]), c3 = Dec(p[3]);
        m_output[m_nLength++] = BYTE(c0 << 2 | c1 >> 4);
        if (nCount > 1)
            m_output[m_nLength++] = BYTE(c1 << 4 | c2 >> 2);
        if (nCount > 2)
            m_output[m_nLength++] = BYTE(c2 << 6 | c3);
        nCount -= 3;
        p += 4;
    }
    return m_output;
}

CStreamDecoder* ChooseTransferDecoder(const CMsgHeader& header)
{
    const char* pszEncoding = header.GetField("Content-Transfer-Encoding");
    if (!pszEncoding)
        return nullptr;
    if (strncasecmp(pszEncoding, "base64", 6) == 0)
        return new CBase64Decoder;
    if (strncasecmp(pszEncoding, "x-uue", 5) == 0)
        return new CUudecoder;
    return nullptr;
}
