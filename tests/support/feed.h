// Feeds bytes to a parser as a retrieval does: Begin, blocks of the sizes
// `next` chooses (never more than the parser has room for), End. Feeding
// stops early when the parser has no room left.
#pragma once
#include "net/parser.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace testfeed {

template <std::invocable NextBlock> void FeedInBlocks(CParser& dec, const uint8_t* data, size_t size, NextBlock next)
{
    dec.Begin();
    size_t pos = 0;
    while (pos < size && dec.GetBufferSpace() > 0) {
        const size_t n = std::min({size_t(next()), size_t(dec.GetBufferSpace()), size - pos});
        std::memcpy(dec.GetBuffer(), data + pos, n);
        dec.Process(int(n));
        pos += n;
    }
    dec.End();
}

inline void FeedInBlocks(CParser& dec, const uint8_t* data, size_t size, size_t block)
{
    FeedInBlocks(dec, data, size, [block] { return block; });
}

}  // namespace testfeed
