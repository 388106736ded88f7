// CDIB: the one image type. An 8-bit device-independent bitmap whose header,
// 256-entry colour table and bottom-up pixel rows live in one block, so it
// goes to files, archives and the clipboard without copying.
#pragma once
#include "platform/base/object.h"
#include "platform/base/safefile.h"
#include "scene/dibformat.h"
#include <memory>

class CBitmap;
class CDC;
class CFile;
class CString;
class CWnd;
class CDIBPalette;
class CMaskedBitmap;

// Where an image is read from: a file, an archive's file or memory.
class IDibSource {
public:
    virtual ~IDibSource() = default;
    virtual UINT Read(void* buf, UINT n) = 0;
    virtual bool Seek(uint64_t pos) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual uint64_t GetLength() = 0;
};

class CDibMemorySource : public IDibSource {
public:
    CDibMemorySource(const void* data, size_t size) : m_p(static_cast<const BYTE*>(data)), m_n(size) {}
    UINT Read(void* buf, UINT n) override;
    bool Seek(uint64_t pos) override;
    uint64_t GetPosition() override { return m_pos; }
    uint64_t GetLength() override { return m_n; }

private:
    const BYTE* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

// Where an image is written to.
class IDibSink {
public:
    virtual ~IDibSink() = default;
    virtual bool Write(const void* buf, UINT n) = 0;
};

// The image block: zeroed memory from calloc, so that the pages of a large
// image are only touched as rows arrive.
struct CDibBlockFree {
    void operator()(BYTE* p) const;
};
using DibBlock = std::unique_ptr<BYTE[], CDibBlockFree>;
DibBlock NewDibBlock(size_t size);

// The screen's copy of an 8-bit image (dibdraw.cpp).
struct CDibScreenCopy;
struct CDibScreenCopyFree {
    void operator()(CDibScreenCopy* p) const;
};

// Drawing goes onto a device context; a null one draws nothing, as there is
// no screen to fall back to here.
class CDIB : public CObject {
    DECLARE_SERIAL(CDIB)
public:
    CDIB();
    ~CDIB() override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // The archive form is a whole BMP file written straight into the
    // archive's file; a failure raises an archive exception.
    void Serialize(CArchive& ar) override;

    virtual BOOL LoadFromResource(UINT id);
    virtual BOOL Load(const char* path);
    // Reads a BMP file from the current position and leaves the position
    // after its pixels. Every loader ends here, so derived images override
    // this one.
    virtual BOOL ReadFrom(IDibSource& file);
    virtual BOOL WriteTo(IDibSink& file) const;
    // The picture as a BMP file at the path, or where a save dialog says
    // when none is given (then a path the user chose, CSafeFile::userChosen),
    // written with the safe writer's flags.
    virtual BOOL Save(const char* path, UINT nSafeFlags = 0);
    BOOL Read(CFile& file);
    BOOL Write(CFile& file) const;
    virtual int DrawPart(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
    virtual int Draw(CDC* dc, int x, int y);
    virtual void DrawTransparent(CDC* dc, int x, int y, int w, int h, CDIBPalette* palette);
    virtual LONG GetWidth() const;
    virtual LONG GetHeight() const;
    virtual BOOL MapToPalette(const CDIBPalette* palette, const CDIB* reference);
    virtual void GetRect(RECT* rect) const;
    virtual void CopyRectTo(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, int transparent) const;

    BOOL Create(int width, int height);
    BOOL CreateFromPackedDIB(const BITMAPINFOHEADER* header, const BYTE* bits);
    BOOL LoadWholeFile(const char* path);
    BOOL ReadWholeFile(IDibSource& file);
    int CopyBitsFromPackedDIB(const BITMAPINFOHEADER* header, const BYTE* bits);

    BYTE* PixelAt(int x, int y);
    const BYTE* PixelAt(int x, int y) const;
    int GetColorCount() const;
    int GetStride() const;
    int GetBitCount() const;

    BITMAPINFOHEADER* GetHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(m_pBlock.get()); }
    const BITMAPINFOHEADER* GetHeader() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_pBlock.get()); }
    RGBQUAD* GetColorTable() { return reinterpret_cast<RGBQUAD*>(m_pBlock.get() + DIB_HEADER_SIZE); }
    const RGBQUAD* GetColorTable() const { return reinterpret_cast<const RGBQUAD*>(m_pBlock.get() + DIB_HEADER_SIZE); }
    BYTE* GetBits() { return m_pBits; }
    const BYTE* GetBits() const { return m_pBits; }
    const BYTE* GetBlock() const { return m_pBlock.get(); }
    size_t GetBlockSize() const { return m_nBlockSize; }
    size_t GetImageSize() const { return m_nBlockSize - DIB_INFO_SIZE; }

    int GetTransparentIndex() const { return m_nTransparent; }
    void SetTransparentIndex(int index) { m_nTransparent = index; }
    int GetUnmappedTransparentIndex() const { return m_nUnmappedTransparent; }
    int GetColorUsage() const { return m_nColorUsage; }

    // Drawing helpers. An 8-bit image drawn here keeps the screen's copy of
    // its pixels from paint to paint: a paint makes again only what changed
    // since the last (and all of it when the colours changed).
    void StretchDraw(CDC* dc, const RECT& dest, const RECT& src);
    // Code that writes the pixels itself (through PixelAt or GetBits) says
    // where, top-down; null for all of them. CopyRectTo says it for its
    // destination, a new block for the whole image.
    void PixelsChanged(const RECT* rect);
    // The device bitmap of the image in the given bitmap, or in a new one
    // (the caller's) when none is given; null on failure.
    CBitmap* CreateDeviceBitmap(CDC* dc, CBitmap* bitmap) const;
    void CacheDeviceBitmap();
    void FreeDeviceBitmap();
    CMaskedBitmap* GetDeviceBitmap() const { return m_pCache.get(); }

    // Colour mapping. ColorOf gives a table entry as it is drawn (palette
    // indices resolved through the application palette).
    void ColorOf(int index, BYTE& r, BYTE& g, BYTE& b) const;
    BOOL MapToColorTable(const CDIB* reference);
    int NearestColorIndex(COLORREF color) const;
    // Each pixel of a true-colour picture (rows top-down, each pixel
    // 0x??RRGGBB, as a 32-bit DIB section holds them) becomes the index of
    // its nearest colour in the table.
    void SetPixelsFromRgb(const DWORD* pixels, LONG width, LONG height);
    // The image in true colour, rows top-down, 0x00RRGGBB: the form above
    // takes back.
    void GetRgbPixels(DWORD* pixels, LONG width, LONG height) const;
    BOOL MapColorTableToPalette(const CDIBPalette* palette, BYTE* map);
    void UsePaletteIndices();

    // Error-diffusion dithering to the application palette.
    void PrepareDither(const CDIBPalette* palette);
    void DitherRows(int firstRow, int count);
    void FreeDither();
    bool IsDithering() const { return m_bDithering != 0; }

    // Export.
    void AppendHex(CString& text) const;
    void CopyToClipboard(CWnd* window) const;

    enum { DisplayNoPalette = 1, DisplayStrips = 2 };

protected:
    bool ReplaceBlock(DibBlock block, size_t size);
    bool HasEightBitPixels() const;

    DibBlock m_pBlock;
    size_t m_nBlockSize = 0;
    BYTE* m_pBits = nullptr;
    int m_bOwnsBits = 1;
    int m_nTransparent = -1;
    int m_nUnmappedTransparent = -1;
    DWORD m_dwDisplayFlags = 0;
    std::unique_ptr<CMaskedBitmap> m_pCache;
    std::unique_ptr<CDIBPalette> m_pCachePalette;
    std::unique_ptr<CDibScreenCopy, CDibScreenCopyFree> m_pScreen;
    DibBlock m_pDitherColors;
    int m_nColorUsage = DIB_RGB_COLORS;
    DibBlock m_pDitherPlanes;
    std::unique_ptr<int32_t[]> m_pDitherErrors;
    int m_bDithering = 0;
    int m_nDitherWidth = 0;
    int m_nDitherHeight = 0;
    int m_nPlaneLength = 0;
};
