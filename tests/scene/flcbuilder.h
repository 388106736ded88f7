// Builds FLC files chunk by chunk for the player's tests and fuzz seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace flc {

inline void Put(std::vector<uint8_t>& v, uint32_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

inline std::vector<uint8_t> Chunk(uint16_t type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> c;
    Put(c, uint32_t(body.size() + 6), 4);
    Put(c, type, 2);
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

inline std::vector<uint8_t> Frame(const std::vector<std::vector<uint8_t>>& chunks)
{
    std::vector<uint8_t> body;
    for (const auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    std::vector<uint8_t> f;
    Put(f, uint32_t(body.size() + 16), 4);
    Put(f, 0xF1FA, 2);
    Put(f, uint32_t(chunks.size()), 2);
    Put(f, 0, 4);
    Put(f, 0, 4);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// `frames` counts the frames of the header; a ring frame may follow them.
inline std::vector<uint8_t> File(int width, int height, int frames, const std::vector<std::vector<uint8_t>>& frameData)
{
    std::vector<uint8_t> v;
    size_t total = 128;
    for (const auto& f : frameData)
        total += f.size();
    Put(v, uint32_t(total), 4);
    Put(v, 0xAF12, 2);
    Put(v, uint32_t(frames), 2);
    Put(v, uint32_t(width), 2);
    Put(v, uint32_t(height), 2);
    Put(v, 8, 2);
    Put(v, 3, 2);
    Put(v, 70, 4);
    v.resize(80, 0);
    Put(v, 128, 4);
    Put(v, uint32_t(128 + (frameData.empty() ? 0 : frameData[0].size())), 4);
    v.resize(128, 0);
    for (const auto& f : frameData)
        v.insert(v.end(), f.begin(), f.end());
    return v;
}

// A colour chunk of one packet: colours from index `first`, each (i*10, 255-i, i).
inline std::vector<uint8_t> Colors(int first, int count)
{
    std::vector<uint8_t> b;
    Put(b, 1, 2);
    b.push_back(uint8_t(first));
    b.push_back(uint8_t(count == 256 ? 0 : count));
    for (int i = 0; i < count; ++i)
        b.insert(b.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i)});
    return Chunk(4, b);
}

}  // namespace flc
