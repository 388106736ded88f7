// Builds BMP files byte by byte for the reader tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct BmpSpec {
    int width = 5;
    int height = 3;
    int bits = 8;
    bool core = false;
    uint32_t headerSize = 0;  // 0: 40 or 12 by `core`
    int colors = 0;           // colour entries written; 0: the bit count's maximum
    uint32_t clrUsed = 0;
    uint32_t compression = 0;
    uint32_t gap = 0;         // bytes between the colour table and the pixels
    int64_t sizeDelta = 0;    // added to the file header's size field
    int64_t offsetDelta = 0;  // added to the bits offset field
    size_t truncate = 0;      // bytes cut off the end
    bool badType = false;
};

inline void PutLE(std::vector<uint8_t>& v, uint64_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// Pixel value at (x, y) from the top, within the bit count's range (the
// file holds it modulo its colour count).
inline int BmpPixel(int x, int y, int bits) { return (x * 7 + y * 13 + 3) % (1 << bits); }

inline std::vector<uint8_t> BuildBmp(const BmpSpec& s)
{
    const int maxColors = 1 << s.bits;
    const int colors = s.colors ? s.colors : (s.bits <= 8 ? maxColors : 0);
    const int entry = s.core ? 3 : 4;
    const uint32_t hsize = s.headerSize ? s.headerSize : (s.core ? 12 : 40);
    const int stride = ((s.width * s.bits + 31) / 32) * 4;
    const uint32_t offBits = 14 + hsize + uint32_t(colors * entry) + s.gap;
    const uint32_t fileSize = offBits + uint32_t(stride * std::abs(s.height));
    std::vector<uint8_t> v;
    v.push_back(s.badType ? 'B' : 'B');
    v.push_back(s.badType ? 'A' : 'M');
    PutLE(v, uint64_t(int64_t(fileSize) + s.sizeDelta), 4);
    PutLE(v, 0, 4);
    PutLE(v, uint64_t(int64_t(offBits) + s.offsetDelta), 4);
    if (s.core) {
        PutLE(v, hsize, 4);
        PutLE(v, uint16_t(s.width), 2);
        PutLE(v, uint16_t(s.height), 2);
        PutLE(v, 1, 2);
        PutLE(v, uint16_t(s.bits), 2);
    } else {
        PutLE(v, hsize, 4);
        PutLE(v, uint32_t(s.width), 4);
        PutLE(v, uint32_t(s.height), 4);
        PutLE(v, 1, 2);
        PutLE(v, uint16_t(s.bits), 2);
        PutLE(v, s.compression, 4);
        PutLE(v, 0, 4);
        PutLE(v, 2835, 4);
        PutLE(v, 2835, 4);
        PutLE(v, s.clrUsed, 4);
        PutLE(v, 0, 4);
        for (uint32_t i = 40; i < hsize; ++i)
            v.push_back(0);
    }
    for (int i = 0; i < colors; ++i) {
        v.push_back(uint8_t(i * 37));        // blue
        v.push_back(uint8_t(255 - i * 11));  // green
        v.push_back(uint8_t(i * 5 + 1));     // red
        if (!s.core)
            v.push_back(0);
    }
    for (uint32_t i = 0; i < s.gap; ++i)
        v.push_back(0xEE);
    const int h = std::abs(s.height);
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r;  // bottom-up
        std::vector<uint8_t> row(size_t(stride), 0);
        for (int x = 0; x < s.width && s.bits <= 8; ++x) {
            const int p = BmpPixel(x, y, s.bits) % colors;
            const int perByte = 8 / s.bits;
            row[size_t(x / perByte)] |= uint8_t(p << ((perByte - 1 - x % perByte) * s.bits));
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    if (s.truncate)
        v.resize(v.size() > s.truncate ? v.size() - s.truncate : 0);
    return v;
}
