/*
 * Answers the decoder's library calls without decoding: setting the resource buffer and closing
 * succeed, and the other four return JG_ERR_UNAVAILABLE.
 */
#include "scene/artlib.h"

namespace {
const BYTE* g_resource = nullptr;
}

LONG JgSetDecompressResourceBuffer(const BYTE* buffer, LONG size)
{
    g_resource = size > 0 ? buffer : nullptr;
    return 0;
}

LONG JgInitDecompress(JGHANDLE* handle, const int32_t*)
{
    // Output pointers are cleared before failing, so a caller never reads an unset handle.
    if (handle)
        *handle = nullptr;
    return JG_ERR_UNAVAILABLE;
}

LONG JgDecompressImageBlock(JGHANDLE, const BYTE*, LONG, int32_t* newData)
{
    if (newData)
        *newData = 0;
    return JG_ERR_UNAVAILABLE;
}

LONG JgGetDecompressInfo(JGHANDLE, JG_DECOMPRESS_INFO*) { return JG_ERR_UNAVAILABLE; }

LONG JgGetImageHandleDIB(JGHANDLE, JGDIBHANDLE* dib)
{
    if (dib)
        *dib = nullptr;
    return JG_ERR_UNAVAILABLE;
}

LONG JgDecompressDone(JGHANDLE) { return 0; }
