#include "platform/base/cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Cut {
    unsigned char* p;
    size_t n;
};

// Cells of the given sizes, cut in turn, each filled with a byte of its own.
std::vector<Cut> CutAll(const std::vector<size_t>& sizes)
{
    std::vector<Cut> cells;
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto* p = static_cast<unsigned char*>(CutCell(CellKind::headers, sizes[i]));
        std::memset(p, int(i & 0xFF), sizes[i]);
        cells.push_back({p, sizes[i]});
    }
    return cells;
}

// Every cell still holds its byte: no two overlap.
void ExpectIntact(const std::vector<Cut>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cells[i].p) % 16, 0u) << i;
        const unsigned char* pBegin = cells[i].p;
        const unsigned char* pEnd = pBegin + cells[i].n;
        EXPECT_EQ(std::count(pBegin, pEnd, static_cast<unsigned char>(i & 0xFF)), std::ptrdiff_t(cells[i].n))
            << "cell " << i << " of " << cells[i].n << " bytes";
    }
}

void FreeAll(const std::vector<Cut>& cells)
{
    for (const Cut& c : cells)
        FreeCell(c.p, c.n);
}

// Sizes around the largest cell a shared block takes and well beyond it,
// mixed with small ones, so that cells of their own stand between shared ones.
std::vector<size_t> MixedSizes(size_t nCount)
{
    static const size_t kSizes[] = {0, 1, 15, 16, 17, 104, 120, 8000, 8160, 8176, 8192, 20000, 100000};
    std::vector<size_t> sizes;
    for (size_t i = 0; i < nCount; ++i)
        sizes.push_back(kSizes[(i * 7) % std::size(kSizes)]);
    return sizes;
}

}  // namespace

TEST(CellsTest, CellsOfAnySizeKeepTheirBytesWhateverOrderTheyAreFreedIn)
{
    const std::vector<size_t> sizes = MixedSizes(3000);
    std::vector<Cut> cells = CutAll(sizes);
    ExpectIntact(cells);
    // Every other cell freed, then the rest in reverse: blocks go back while
    // cells cut from later ones are still in use.
    std::vector<Cut> kept;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i % 2)
            FreeCell(cells[i].p, cells[i].n);
        else
            kept.push_back(cells[i]);
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].n > 0) {
            EXPECT_EQ(kept[i].p[kept[i].n - 1], static_cast<unsigned char>((2 * i) & 0xFF)) << i;
        }
    }
    std::reverse(kept.begin(), kept.end());
    FreeAll(kept);
    // The freed memory serves again.
    cells = CutAll(sizes);
    ExpectIntact(cells);
    FreeAll(cells);
}

TEST(CellsTest, CellsCutByOneThreadAreFreedByAnother)
{
    std::vector<Cut> cells;
    std::thread cutter([&] { cells = CutAll(MixedSizes(2000)); });
    cutter.join();
    ExpectIntact(cells);
    std::thread freer([&] { FreeAll(cells); });
    freer.join();
    // Cut again here while the other thread's blocks are back.
    cells = CutAll(MixedSizes(2000));
    ExpectIntact(cells);
    FreeAll(cells);
}

TEST(CellsTest, MoreCellsThanTheFreedMemoryKeptAreCutAgain)
{
    // About 96 MB: more than the freed blocks kept for reuse, so some of
    // the memory goes back to the system and is cut from again.
    const std::vector<size_t> sizes(96 * 1024, 1000);
    for (int round = 0; round < 2; ++round) {
        std::vector<Cut> cells = CutAll(sizes);
        ExpectIntact(cells);
        FreeAll(cells);
    }
}

TEST(CellsTest, ContainersWhoseBuffersAreCellsKeepTheirContentsAsTheyGrow)
{
    using Text = std::basic_string<char, std::char_traits<char>, CellAllocator<char, CellKind::headers>>;
    using Numbers = std::vector<uint64_t, CellAllocator<uint64_t, CellKind::headers>>;
    // Many of each, grown a step at a time so that every buffer is cut
    // again larger while its neighbours live; every other one is dropped
    // half way.
    std::vector<Text> texts(500);
    std::vector<Numbers> numbers(500);
    for (size_t step = 0; step < 40; ++step) {
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i].append(i % 7 + 1, char('a' + (i + step) % 26));
            numbers[i].push_back(i * 1000 + step);
        }
        if (step == 20)
            for (size_t i = 0; i < texts.size(); i += 2) {
                Text().swap(texts[i]);
                Numbers().swap(numbers[i]);
            }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const size_t nFirst = i % 2 ? 0 : 21;
        ASSERT_EQ(texts[i].size(), (40 - nFirst) * (i % 7 + 1)) << i;
        ASSERT_EQ(numbers[i].size(), 40 - nFirst) << i;
        for (size_t step = nFirst; step < 40; ++step) {
            EXPECT_EQ(texts[i][(step - nFirst) * (i % 7 + 1)], char('a' + (i + step) % 26)) << i << " " << step;
            EXPECT_EQ(numbers[i][step - nFirst], i * 1000 + step) << i << " " << step;
        }
    }
}
