#include "platform/base/heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

void SetHeapPolicy()
{
    static const bool done = [] {
        // A fixed threshold also ends the library's own adjustment of both.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_MXFAST, 0);
        return true;
    }();
    (void)done;
}

// Under AddressSanitizer the cells not in use are poisoned: a use after free
// is still reported, and a cell never freed keeps its block, which the leak
// checker reports.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELNARO_CELLS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELNARO_CELLS_ASAN 1
#endif
#ifdef VELNARO_CELLS_ASAN
#include <sanitizer/asan_interface.h>
#define CELLS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CELLS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CELLS_POISON(p, n) ((void)(p), (void)(n))
#define CELLS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct CellBlock {
    // Cells not yet freed, plus kCutting while the block is cut from.
    std::atomic<size_t> nLive;
    size_t nSize;
};
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kCutting = size_t(1) << 40;
// Both keep what follows them 16-byte aligned, as the C library does.
constexpr size_t kBlockHeader = (sizeof(CellBlock) + 15) & ~size_t(15);
constexpr size_t kCellHeader = 16;
static_assert(sizeof(CellBlock*) <= kCellHeader);
constexpr size_t kKinds = size_t(CellKind::kinds);

// Trivially destructible, so it stays usable while the thread's other
// objects are destroyed.
struct CellCutter {
    CellBlock* pBlock;
    char* pNext;
    char* pEnd;
    size_t nCut;
    bool bClosed;  // the thread is ending: one block per cell
};
thread_local CellCutter t_cutters[kKinds];

void FreeBlock(CellBlock* pBlock)
{
    CELLS_UNPOISON(pBlock, pBlock->nSize);
    std::free(pBlock);
}

CellBlock* AllocateBlock(size_t nSize, size_t nLive)
{
    void* pMemory = std::malloc(nSize);
    if (!pMemory)
        throw std::bad_alloc();
    auto* pBlock = new (pMemory) CellBlock{{nLive}, nSize};
    CELLS_POISON(static_cast<char*>(pMemory) + kBlockHeader, nSize - kBlockHeader);
    return pBlock;
}

// The cutter lets go of its block: the cells cut from it count alone.
void RetireBlock(CellCutter& c)
{
    if (CellBlock* pBlock = c.pBlock) {
        c.pBlock = nullptr;
        c.pNext = c.pEnd = nullptr;
        if (pBlock->nLive.fetch_sub(kCutting - c.nCut, std::memory_order_acq_rel) == kCutting - c.nCut)
            FreeBlock(pBlock);
    }
}

struct CellCutterCloser {
    bool bArmed = false;
    ~CellCutterCloser()
    {
        for (CellCutter& c : t_cutters) {
            RetireBlock(c);
            c.bClosed = true;
        }
    }
};
thread_local CellCutterCloser t_closer;

void* PlaceCell(CellBlock* pBlock, char* pCell, size_t nSize)
{
    CELLS_UNPOISON(pCell, kCellHeader + nSize);
    std::memcpy(pCell, &pBlock, sizeof pBlock);
    return pCell + kCellHeader;
}

}  // namespace

void* CutCell(CellKind kind, size_t nSize)
{
    const size_t nCell = kCellHeader + ((nSize + 15) & ~size_t(15));
    CellCutter& c = t_cutters[size_t(kind)];
    if (size_t(c.pEnd - c.pNext) < nCell) {
        if (c.bClosed || nCell > (kBlockSize - kBlockHeader) / 8) {
            // A block of its own.
            CellBlock* pBlock = AllocateBlock(kBlockHeader + nCell, 1);
            return PlaceCell(pBlock, reinterpret_cast<char*>(pBlock) + kBlockHeader, nSize);
        }
        RetireBlock(c);
        t_closer.bArmed = true;  // retires the last blocks when the thread ends
        c.pBlock = AllocateBlock(kBlockSize, kCutting);
        c.pNext = reinterpret_cast<char*>(c.pBlock) + kBlockHeader;
        c.pEnd = reinterpret_cast<char*>(c.pBlock) + kBlockSize;
        c.nCut = 0;
    }
    char* pCell = c.pNext;
    c.pNext += nCell;
    ++c.nCut;
    return PlaceCell(c.pBlock, pCell, nSize);
}

void FreeCell(void* p, size_t nSize) noexcept
{
    if (!p)
        return;
    char* pCell = static_cast<char*>(p) - kCellHeader;
    CellBlock* pBlock;
    std::memcpy(&pBlock, pCell, sizeof pBlock);
    CELLS_POISON(pCell, kCellHeader + nSize);
    if (pBlock->nLive.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBlock(pBlock);
}
