/*
 * Passes each input unchanged to the shared FLC fuzz body.
 */
#include "fuzz/fuzzbodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzFlc(data, size);
    return 0;
}
