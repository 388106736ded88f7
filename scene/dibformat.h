// The packed-DIB and BMP file layouts, byte for byte as they are stored.
#pragma once
#include "platform/draw/bitmapinfo.h"

constexpr WORD DIB_FILE_TYPE = 0x4D42;  // "BM"
constexpr int DIB_HEADER_SIZE = 40;
constexpr int DIB_COLOR_TABLE_SIZE = 1024;
constexpr int DIB_INFO_SIZE = DIB_HEADER_SIZE + DIB_COLOR_TABLE_SIZE;  // 1064
constexpr int DIB_FILE_BITS_OFFSET = 14 + DIB_INFO_SIZE;               // 1078
// Largest side of an image read from outside; keeps every size computation
// far inside 32 bits and memory within reason.
constexpr LONG DIB_MAX_SIDE = 16384;

// Bytes in one row of pixels at the given bit count, rounded up to 4.
constexpr int64_t DIBStride(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Colours in the table of a header: the used count when set, else the bit
// count's maximum, never above that maximum.
int DIBColorCount(const BITMAPINFOHEADER& h);
