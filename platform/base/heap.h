// The C library's heap policy for the whole program, set once at start-up.
#pragma once

// The program loads and saves its data files over and over, each time making
// and freeing a great many small objects. By default the C library gives the
// freed top of its heap back to the system after such a round (and, once a
// large mapped block was freed, keeps later large blocks in the heap, where
// freeing them sets that off), so the next round faults the same memory in
// again. Freed memory up to 64 MB stays with the program instead, and large
// blocks are always mapped on their own.
void SetHeapPolicy();
