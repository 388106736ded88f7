/*
 * Expands SZDD data by replaying literals and back references through a 4096-byte ring that holds
 * the latest output. LzExpand checks the header, builds the result in a local string and hands it
 * over once its length matches the header's, which is how a failure leaves the caller's string
 * alone.
 */
#include "platform/base/lzexpand.h"

#include <cstring>

namespace {

const unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kHeaderSize = 14;  // magic, mode 'A', last name letter, length
constexpr unsigned kWindow = 4096;

}  // namespace

bool IsLzCompressed(const std::string& data)
{
    return data.size() >= sizeof kMagic && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0;
}

bool LzExpand(const std::string& data, std::string& out)
{
    if (!IsLzCompressed(data)) {
        out = data;
        return true;
    }
    if (data.size() < kHeaderSize || data[8] != 'A')
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // The length is little-endian: bytes 10 27 00 00 (hex) mean 10000.
    const uint32_t nLength = uint32_t(p[10]) | uint32_t(p[11]) << 8 | uint32_t(p[12]) << 16 | uint32_t(p[13]) << 24;
    // Each input byte gives at most 18 output bytes; a header naming more
    // is damaged, and nothing that large is reserved for it.
    if (uint64_t(nLength) > uint64_t(data.size()) * 18)
        return false;
    std::string result;
    result.reserve(nLength);
    unsigned char window[kWindow];
    std::memset(window, ' ', sizeof window);
    unsigned nPos = kWindow - 16;
    size_t i = kHeaderSize;
    const size_t n = data.size();
    while (i < n && result.size() < nLength) {
        const unsigned nControl = p[i++];
        for (int bit = 0; bit < 8 && i < n && result.size() < nLength; ++bit) {
            // Control bits are used from the lowest up: 1 is a literal byte, 0 a two-byte
            // reference into the window.
            if (nControl & (1u << bit)) {
                const unsigned char c = p[i++];
                result += char(c);
                window[nPos] = c;
                nPos = (nPos + 1) & (kWindow - 1);
            } else {
                if (i + 1 >= n)
                    return false;
                // Twelve bits of position and four of length: F0 F2 (hex) gives position FF0,
                // which is 4080, and 2 + 3 = 5 bytes.
                unsigned nFrom = p[i] | ((p[i + 1] & 0xF0u) << 4);
                const unsigned nCount = (p[i + 1] & 0x0Fu) + 3;
                i += 2;
                // Copied byte by byte, since the source may run into bytes this same loop has just
                // written, as when one byte repeats.
                for (unsigned k = 0; k < nCount && result.size() < nLength; ++k) {
                    const unsigned char c = window[nFrom];
                    nFrom = (nFrom + 1) & (kWindow - 1);
                    result += char(c);
                    window[nPos] = c;
                    nPos = (nPos + 1) & (kWindow - 1);
                }
            }
        }
    }
    if (result.size() != nLength)
        return false;
    out.swap(result);
    return true;
}
