// Cells: memory for objects that are made by the hundred thousand one after
// another and mostly freed together, cut in turn from blocks of 64 KB, which
// the blocks' own 2 MB regions take in large pages, all at once. A block
// goes back when the last cell cut from it is freed; the memory of a freed
// cell is not reused before. Each kind of object has blocks of its own, so
// that objects of one kind that live long do not keep the blocks of
// another. A thread cuts from blocks of its own; any thread may free.
//
// Chosen by the classes where bench/allocator.cpp shows cells ahead of the
// release build's allocator (jemalloc, cmake/jemalloc.h) and of the C
// library's, on a first run and on the runs after it: a mail store's headers
// (with their field text and table). A page's elements were cells too until
// the benchmark, built with the cells and without them (VELNARO_CELLS=OFF),
// showed the page's job slower with them; they, and the news outline's
// records and rows, which gained nothing, allocate as everything else.
#pragma once
#include <cstddef>
#include <new>

enum class CellKind { headers, kinds };

// Cells are cut in multiples of 16 bytes, 16-byte aligned; one of up to
// kLargestSharedCell bytes shares a block with others, a larger one has a
// block of its own.
constexpr std::size_t kCellBlockSize = 64 * 1024;
constexpr std::size_t kLargestSharedCell = (kCellBlockSize - 32) / 8;

void* CutCell(CellKind kind, std::size_t nSize);
// nSize as given when the cell was cut.
void FreeCell(void* p, std::size_t nSize) noexcept;

// The buffers of a container as cells of the kind: for the text and tables
// each of those objects keeps, made once at the size they need.
template <class T, CellKind kKind> struct CellAllocator {
    static_assert(alignof(T) <= 16, "cells are 16-byte aligned");
    using value_type = T;
    CellAllocator() = default;
    template <class U> CellAllocator(const CellAllocator<U, kKind>&) noexcept {}
    template <class U> struct rebind {
        using other = CellAllocator<U, kKind>;
    };
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(CutCell(kKind, n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeCell(p, n * sizeof(T)); }
    friend bool operator==(const CellAllocator&, const CellAllocator&) { return true; }
};
