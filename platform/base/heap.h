// The C library's heap policy for the whole program, set once at start-up,
// and blocks for objects made in great numbers together.
#pragma once
#include <cstddef>
#include <new>

// The program loads and saves its data files over and over, each time making
// and freeing a great many small objects. By default the C library gives the
// freed top of its heap back to the system after such a round (and, once a
// large mapped block was freed, keeps later large blocks in the heap, where
// freeing them sets that off), so the next round faults the same memory in
// again. Freed memory up to 64 MB stays with the program instead, and large
// blocks are always mapped on their own.
//
// Small blocks freed are merged with their free neighbours at once rather
// than kept aside unmerged: a page or a data file lets go of hundreds of
// thousands of them together, and merging those kept aside all in one go at
// the next larger request cost more than merging each as it goes (the most
// recently freed blocks of each size are still kept for reuse).
void SetHeapPolicy();

// Cells for objects that are made by the thousand one after another and
// mostly freed together, such as the records of a data file or the elements
// of a page: cut in turn
// from blocks of 64 KB, where one C library block each made allocating and
// freeing them the larger part of loading. A block goes back when the last
// cell cut from it is freed; the memory of a freed cell is not reused
// before. Each kind of object has blocks of its own, so that objects of one
// kind that live long do not keep the blocks of another. A thread cuts from
// blocks of its own; any thread may free.
//
// records: the objects of data files and what each keeps of its own (a
// header's fields); elements: a page's elements; rows: the rows of outlines,
// their texts and what the outlines keep for each.
enum class CellKind { records, elements, rows, kinds };
void* CutCell(CellKind kind, std::size_t nSize);
// nSize as given when the cell was cut.
void FreeCell(void* p, std::size_t nSize) noexcept;

// The blocks of a container as cells of the kind: for the buffers each of
// those objects keeps, made once at the size they need (a buffer grown step
// by step leaves every smaller one unused until its block goes back).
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

// Blocks for tables, such as the hash tables of a large outline: one of 512
// KB and more is mapped on its own in large pages and filled at once, where
// the C library's mapped block took a fault for every 4 KB of it as the
// table was first written; smaller ones are C library blocks.
void* AllocateTable(std::size_t nSize);
// nSize as given when the block was allocated.
void FreeTable(void* p, std::size_t nSize) noexcept;

template <class T> struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U> TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateTable(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeTable(p, n * sizeof(T)); }
    friend bool operator==(const TableAllocator&, const TableAllocator&) { return true; }
};
