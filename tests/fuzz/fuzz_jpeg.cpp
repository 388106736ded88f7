/*
 * Passes each input unchanged to the shared JPEG fuzz body.
 */
#include "fuzz/fuzzbodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzJpeg(data, size);
    return 0;
}
