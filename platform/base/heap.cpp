#include "platform/base/heap.h"

#include <malloc.h>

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
