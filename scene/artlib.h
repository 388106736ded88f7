// The ART image decompressor library's six functions. The library is a
// closed one that does not exist on this system: this stand-in reports the
// decompressor unavailable from JgInitDecompress, so ART images end in the
// decoder's error report. All functions return 0 on success, else an error
// code whose bits 12..15 give its class.
#pragma once
#include "platform/base/wintypes.h"

using JGHANDLE = void*;
// A global-memory handle of a packed DIB (header, colour table, bits).
using JGDIBHANDLE = void*;

// Class 1 ("General Exception"): no decompressor on this system.
constexpr LONG JG_ERR_UNAVAILABLE = 0x1001;

// The info block's size is its first field; bytes 24 and 32 are the first
// and last row of the band that changed.
struct JG_DECOMPRESS_INFO {
    int32_t size;
    int32_t fields[14];
};
static_assert(sizeof(JG_DECOMPRESS_INFO) == 60);
constexpr int JG_INFO_FIRST_ROW = 24 / 4 - 1;  // index into fields
constexpr int JG_INFO_LAST_ROW = 32 / 4 - 1;

LONG JgSetDecompressResourceBuffer(const BYTE* buffer, LONG size);
LONG JgInitDecompress(JGHANDLE* handle, const int32_t* parameters);
LONG JgDecompressImageBlock(JGHANDLE handle, const BYTE* data, LONG count, int32_t* newData);
LONG JgGetDecompressInfo(JGHANDLE handle, JG_DECOMPRESS_INFO* info);
LONG JgGetImageHandleDIB(JGHANDLE handle, JGDIBHANDLE* dib);
LONG JgDecompressDone(JGHANDLE handle);
