#include "platform/base/cells.h"

// VELNARO_CELLS=OFF (CMake) builds cells as the allocator's own blocks, so
// that bench/allocator.cpp can weigh the program with and without them.
#ifdef VELNARO_NO_CELLS
void* CutCell(CellKind, std::size_t nSize) { return ::operator new(nSize); }
void FreeCell(void* p, std::size_t nSize) noexcept { ::operator delete(p, nSize); }
#else

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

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
    bool bShared;  // one of the shared 64 KB blocks, not a block of its own
};
// A shared block starts at a multiple of its size: a cell cut from one
// finds its block from its own address and carries nothing in front of it.
// A larger cell has a block of its own, right after whose header it starts.
constexpr size_t kBlockSize = kCellBlockSize;
constexpr size_t kCutting = size_t(1) << 40;
// Keeps what follows it 16-byte aligned, as the C library does; cells are
// cut in multiples of 16 for the same reason.
constexpr size_t kBlockHeader = (sizeof(CellBlock) + 15) & ~size_t(15);
static_assert(kBlockHeader <= 32 && kLargestSharedCell <= (kBlockSize - kBlockHeader) / 8,
              "eight of the largest shared cells fit a block beside its header");
constexpr size_t kKinds = size_t(CellKind::kinds);

// Never 0: a cell's address lies inside its block.
size_t CellSpan(size_t nSize) { return nSize ? (nSize + 15) & ~size_t(15) : 16; }

CellBlock* BlockOfCell(void* p, size_t nSpan)
{
    if (nSpan > kLargestSharedCell)
        return reinterpret_cast<CellBlock*>(static_cast<char*>(p) - kBlockHeader);
    return reinterpret_cast<CellBlock*>(reinterpret_cast<uintptr_t>(p) & ~(kBlockSize - 1));
}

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

#ifndef VELNARO_CELLS_ASAN
// The shared blocks are cut from regions of 2 MB the program maps itself,
// asking for the region in one large page and for all of its memory at
// once: a page's elements fill hundreds of blocks together, and having the
// kernel give each 4 KB of them on its first touch was the larger part of
// the first pages' parse. A freed block is kept for the next one asked for,
// the most recently freed first; beyond 64 MB of them (as the C library's
// heap keeps) its memory goes back to the system, the address staying with
// the program. Under AddressSanitizer every block is a C library block, so
// that a cell never freed is reported by the leak checker.
constexpr size_t kRegionSize = size_t(2) << 20;
constexpr size_t kKeptBlocks = (size_t(64) << 20) / kBlockSize;

struct SpareBlock {
    SpareBlock* pNext;
};

struct BlockSource {
    std::mutex lock;
    SpareBlock* pKept = nullptr;      // freed, memory in place
    SpareBlock* pReleased = nullptr;  // freed, memory given back
    size_t nKept = 0;
    char* pRegionNext = nullptr;  // not yet cut from the newest region
    char* pRegionEnd = nullptr;
};
// Never destroyed: cells may be freed while the program's statics are.
BlockSource& Source()
{
    static auto* pSource = new BlockSource;
    return *pSource;
}

// Large-page memory of nSize (a multiple of kRegionSize), aligned to a large
// page and filled at once.
char* MapLargePages(size_t nSize)
{
    // Larger by a region, so that an aligned range lies within; the rest is
    // unmapped.
    const size_t nMapped = nSize + kRegionSize;
    void* pMapped = mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED)
        throw std::bad_alloc();
    char* pStart = static_cast<char*>(pMapped);
    char* pRegion =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pStart) + kRegionSize - 1) & ~(kRegionSize - 1));
    if (pRegion > pStart)
        munmap(pStart, size_t(pRegion - pStart));
    if (pStart + nMapped > pRegion + nSize)
        munmap(pRegion + nSize, size_t(pStart + nMapped - (pRegion + nSize)));
#ifdef MADV_HUGEPAGE
    madvise(pRegion, nSize, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Older kernels refuse it: the memory then comes as it is touched.
    madvise(pRegion, nSize, MADV_POPULATE_WRITE);
#endif
    return pRegion;
}

char* MapRegion() { return MapLargePages(kRegionSize); }

void* TakeSharedBlock()
{
    BlockSource& s = Source();
    std::lock_guard<std::mutex> guard(s.lock);
    if (SpareBlock* p = s.pKept) {
        s.pKept = p->pNext;
        --s.nKept;
        return p;
    }
    if (SpareBlock* p = s.pReleased) {
        s.pReleased = p->pNext;
        return p;
    }
    if (s.pRegionNext == s.pRegionEnd) {
        s.pRegionNext = MapRegion();
        s.pRegionEnd = s.pRegionNext + kRegionSize;
    }
    void* p = s.pRegionNext;
    s.pRegionNext += kBlockSize;
    return p;
}

void GiveBackSharedBlock(void* pMemory)
{
    BlockSource& s = Source();
    auto* p = static_cast<SpareBlock*>(pMemory);
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.nKept < kKeptBlocks) {
        p->pNext = s.pKept;
        s.pKept = p;
        ++s.nKept;
        return;
    }
    madvise(pMemory, kBlockSize, MADV_DONTNEED);
    p->pNext = s.pReleased;
    s.pReleased = p;
}
#endif

void FreeBlock(CellBlock* pBlock)
{
    CELLS_UNPOISON(pBlock, pBlock->nSize);
#ifndef VELNARO_CELLS_ASAN
    if (pBlock->bShared) {
        GiveBackSharedBlock(pBlock);
        return;
    }
#endif
    std::free(pBlock);
}

// A shared block (kBlockSize), or a block of its own.
CellBlock* AllocateBlock(size_t nSize, size_t nLive, bool bShared)
{
#ifndef VELNARO_CELLS_ASAN
    void* pMemory = bShared ? TakeSharedBlock() : std::malloc(nSize);
#else
    void* pMemory = bShared ? std::aligned_alloc(kBlockSize, kBlockSize) : std::malloc(nSize);
#endif
    if (!pMemory)
        throw std::bad_alloc();
    auto* pBlock = new (pMemory) CellBlock{{nLive}, nSize, bShared};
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

// The cells a thread freed last, all from one block, not yet taken off the
// block's count: cells are mostly freed in the order they were cut, and one
// change of the shared count for a run of them keeps the freeing from
// waiting on each.
struct CellFreeRun {
    CellBlock* pBlock;
    size_t nFreed;
};
thread_local CellFreeRun t_freed;

void EndFreeRun(CellFreeRun& r)
{
    if (CellBlock* pBlock = r.pBlock) {
        const size_t n = r.nFreed;
        r.pBlock = nullptr;
        r.nFreed = 0;
        if (pBlock->nLive.fetch_sub(n, std::memory_order_acq_rel) == n)
            FreeBlock(pBlock);
    }
}

struct CellCutterCloser {
    bool bArmed = false;
    ~CellCutterCloser()
    {
        EndFreeRun(t_freed);
        for (CellCutter& c : t_cutters) {
            RetireBlock(c);
            c.bClosed = true;
        }
    }
};
thread_local CellCutterCloser t_closer;

}  // namespace

void* CutCell(CellKind kind, size_t nSize)
{
    const size_t nSpan = CellSpan(nSize);
    if (nSpan > kLargestSharedCell) {
        char* pCell = reinterpret_cast<char*>(AllocateBlock(kBlockHeader + nSpan, 1, false)) + kBlockHeader;
        CELLS_UNPOISON(pCell, nSize);
        return pCell;
    }
    CellCutter& c = t_cutters[size_t(kind)];
    if (size_t(c.pEnd - c.pNext) < nSpan) {
        if (c.bClosed) {
            // The thread is ending: a block for this cell alone.
            char* pCell = reinterpret_cast<char*>(AllocateBlock(kBlockSize, 1, true)) + kBlockHeader;
            CELLS_UNPOISON(pCell, nSize);
            return pCell;
        }
        RetireBlock(c);
        t_closer.bArmed = true;  // retires the last blocks when the thread ends
        c.pBlock = AllocateBlock(kBlockSize, kCutting, true);
        c.pNext = reinterpret_cast<char*>(c.pBlock) + kBlockHeader;
        c.pEnd = reinterpret_cast<char*>(c.pBlock) + kBlockSize;
        c.nCut = 0;
    }
    char* pCell = c.pNext;
    c.pNext += nSpan;
    ++c.nCut;
    CELLS_UNPOISON(pCell, nSize);
    return pCell;
}

void FreeCell(void* p, size_t nSize) noexcept
{
    if (!p)
        return;
    CellBlock* pBlock = BlockOfCell(p, CellSpan(nSize));
    CELLS_POISON(p, nSize);
    CellFreeRun& r = t_freed;
    if (r.pBlock == pBlock) {
        ++r.nFreed;
        return;
    }
    if (t_cutters[0].bClosed) {
        // The thread is ending: nothing would end a run.
        if (pBlock->nLive.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FreeBlock(pBlock);
        return;
    }
    EndFreeRun(r);
    t_closer.bArmed = true;  // ends the run when the thread ends
    r.pBlock = pBlock;
    r.nFreed = 1;
}
#endif
