// The C library's heap policy for the whole program, set once at start-up,
// and blocks for objects made in great numbers together.
#pragma once
#include <cstddef>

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
enum class CellKind { records, elements, kinds };
void* CutCell(CellKind kind, std::size_t nSize);
// nSize as given when the cell was cut.
void FreeCell(void* p, std::size_t nSize) noexcept;
