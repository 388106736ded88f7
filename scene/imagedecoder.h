// CImageDecoder: the common frame of the image decoders. A decoder is the data
// sink of an image retrieval; it builds a CDIB, hands it to the page's image
// element as soon as the size is known and reports finished rows.
#pragma once
#include "net/parser.h"
#include <memory>

class CDIB;
class CDIBPalette;
class IImageDocument;
class CImageElement;

// Handler codes of the built-in image types.
enum { IMAGE_TYPE_GIF = 3, IMAGE_TYPE_JPEG = 4, IMAGE_TYPE_ART = 5, IMAGE_TYPE_BMP = 6, IMAGE_TYPE_XBM = 7 };

// The browser's image rendering setting: 2 mixes solid colours (dithering),
// anything else matches the closest solid colour.
enum { IMAGE_RENDER_SOLID = 1, IMAGE_RENDER_DITHER = 2 };
int GetImageRenderMode();
void SetImageRenderMode(int mode);

class CImageDecoder : public CParser {
public:
    CImageDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CImageDecoder() override;

    enum : DWORD { SizeReported = 2 };

    void SetImageSize(int width, int height);
    void FinishImage();

    CDIB* GetImage() const { return m_pImage; }
    CImageElement* GetElement() const { return m_pElement; }

protected:
    // The shared colour handling: once the image's colour table is known,
    // bring it to the application palette (or prepare dithering) and give
    // the image to the element.
    void SetupColors();
    // Writes one finished row (from the top) of raw colour indices.
    void WriteRow(int row, const BYTE* pixels);
    void FreeColors();
    bool IsDithering() const { return m_bDither; }
    // Hands the image to the element chain (Element_IMG::SetImage); from
    // then on the element owns it.
    void GiveImage(const CDIBPalette* palette);

    DWORD m_dwFlags = 0;
    IImageDocument* m_pDocument;
    int m_nLoadNumber = 0;
    CImageElement* m_pElement;
    CDIB* m_pImage = nullptr;
    CDIBPalette* m_pPalette;
    std::unique_ptr<BYTE[]> m_pColorMap;

private:
    bool m_bDither = false;
    bool m_bImageGiven = false;
};

// A new decoder of the type (IMAGE_TYPE_...), null for a type without one;
// scene/imagedecoders.cpp, above every decoder, makes it.
CImageDecoder* CreateImageDecoder(CImageElement* element, IImageDocument* document, int type);
