// Linked into each program of the release build beside jemalloc, which reads
// this symbol of the program when it starts.
#include "cmake/jemalloc.h"

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = VELNARO_JEMALLOC_OPTIONS;
}
