// The packed-DIB and BMP file layouts, byte for byte as they are stored.
#pragma once
#include "platform/base/wintypes.h"
#include <bit>

static_assert(std::endian::native == std::endian::little, "the image layouts are read in place");

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPCOREHEADER) == 12);

constexpr WORD DIB_FILE_TYPE = 0x4D42;  // "BM"
constexpr int DIB_HEADER_SIZE = 40;
constexpr int DIB_COLOR_TABLE_SIZE = 1024;
constexpr int DIB_INFO_SIZE = DIB_HEADER_SIZE + DIB_COLOR_TABLE_SIZE;  // 1064
constexpr int DIB_FILE_BITS_OFFSET = 14 + DIB_INFO_SIZE;              // 1078
constexpr DWORD BI_RGB = 0;
constexpr int DIB_RGB_COLORS = 0;
constexpr int DIB_PAL_COLORS = 1;
// Largest side of an image read from outside; keeps every size computation
// far inside 32 bits and memory within reason.
constexpr LONG DIB_MAX_SIDE = 16384;
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }

// Bytes in one row of pixels at the given bit count, rounded up to 4.
constexpr int64_t DIBStride(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Colours in the table of a header: the used count when set, else the bit
// count's maximum, never above that maximum.
int DIBColorCount(const BITMAPINFOHEADER& h);
inline bool IsInfoHeader(const BITMAPINFOHEADER& h) { return h.biSize != sizeof(BITMAPCOREHEADER); }
