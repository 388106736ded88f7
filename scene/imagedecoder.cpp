/*
 * Carries a decoder's output from known size to finished image. A derived decoder calls
 * SetImageSize, creates m_pImage and fills its colour table, then calls SetupColors before the
 * first WriteRow, and FreeColors and FinishImage after the last. The destructor deletes the image
 * only if no element has taken it.
 */
#include "scene/imagedecoder.h"
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/imageelement.h"
#include <cstring>

namespace {
int g_renderMode = IMAGE_RENDER_SOLID;
}

int GetImageRenderMode() { return g_renderMode; }
void SetImageRenderMode(int mode) { g_renderMode = mode; }

CImageDecoder::CImageDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : m_pDocument(document), m_pElement(element), m_pPalette(palette)
{
    // Kept so that the destructor can tell whether the document has since started another page; if
    // it has, neither callback is made.
    if (document)
        m_nLoadNumber = document->GetLoadNumber();
}

CImageDecoder::~CImageDecoder()
{
    m_pColorMap.reset();
    // Covers an image that ended without SetImageSize being called, although its element has a
    // size.
    if (m_pDocument && m_pElement && m_pDocument->GetLoadNumber() == m_nLoadNumber && m_pElement->m_nWidth > 0 &&
        m_pElement->m_nHeight > 0 && !(m_dwFlags & SizeReported) &&
        !(m_pElement->m_dwFlags & CImageElement::LoadingFromCache))
        m_pDocument->OnImageLoaded(m_pElement);
    if (m_pDocument && m_pElement && m_pDocument->GetLoadNumber() == m_nLoadNumber)
        m_pDocument->OnImageEnded(m_pElement);
    if (!m_bImageGiven)
        delete m_pImage;
}

void CImageDecoder::SetImageSize(int width, int height)
{
    if (!m_pElement)
        return;
    for (CImageElement* e = m_pElement; e; e = e->m_pNextSameImage) {
        // One missing dimension replaces both: an element of 100 by 0 given a 40 by 30 image
        // becomes 40 by 30.
        if (e->m_nWidth <= 0 || e->m_nHeight <= 0) {
            e->m_nWidth = width;
            e->m_nHeight = height;
        }
    }
    if (!(m_pElement->m_dwFlags & CImageElement::LoadingFromCache) && m_pDocument)
        m_pDocument->OnImageLoaded(m_pElement);
    m_dwFlags |= SizeReported;
}

void CImageDecoder::SetupColors()
{
    m_bDither = GetImageRenderMode() == IMAGE_RENDER_DITHER;
    if (m_bDither)
        m_pImage->PrepareDither(&ApplicationPalette);
    m_pColorMap.reset(new BYTE[256]);
    // Without a map, WriteRow copies the indices unchanged.
    if (!m_pImage->MapColorTableToPalette(&ApplicationPalette, m_pColorMap.get()))
        m_pColorMap.reset();
    // Dithering only happens on a palette display.
    m_bDither = m_bDither && m_pImage->IsDithering();
    m_pImage->UsePaletteIndices();
    if (m_pElement) {
        m_pElement->SetImage(m_pImage, &ApplicationPalette);
        m_bImageGiven = true;
    }
}

void CImageDecoder::GiveImage(const CDIBPalette* palette)
{
    if (m_pElement && m_pImage) {
        m_pElement->SetImage(m_pImage, palette);
        m_bImageGiven = true;
    }
}

void CImageDecoder::WriteRow(int row, const BYTE* pixels)
{
    BYTE* dest = m_pImage->PixelAt(0, row);
    if (!dest)
        return;
    const int width = m_pImage->GetWidth();
    // Dithering works in place on the raw indices, so it takes precedence over the map.
    if (m_bDither) {
        std::memcpy(dest, pixels, size_t(width));
        m_pImage->DitherRows(row, 1);
    } else if (m_pColorMap) {
        const BYTE* map = m_pColorMap.get();
        for (int x = 0; x < width; ++x)
            dest[x] = map[pixels[x]];
    } else {
        std::memcpy(dest, pixels, size_t(width));
    }
}

void CImageDecoder::FreeColors()
{
    m_pColorMap.reset();
    if (m_bDither && m_pImage)
        m_pImage->FreeDither();
}

void CImageDecoder::FinishImage()
{
    for (CImageElement* e = m_pElement; e; e = e->m_pNextSameImage) {
        e->m_nLoadState = CImageElement::LoadComplete;
        if (!e->m_pDocument || !e->m_pImage)
            continue;
        if (e->m_dwFlags & CImageElement::PageBackground) {
            if (e->m_pDocument->HasFinishedLoading()) {
                // Too late to become the background: the element goes.
                if (e == m_pElement) {
                    // Deleting the element also deletes an image it owns, so the decoder lets go
                    // of both first; otherwise its destructor would use them again.
                    m_pElement = nullptr;
                    m_pImage = nullptr;
                    m_bImageGiven = true;
                }
                delete e;
                // The link to the next element went with e, so the walk cannot go on.
                break;
            }
            e->m_pDocument->SetBackground(e);
        }
        e->m_pImage->FreeDeviceBitmap();
    }
}
