#include "scene/bmpdecoder.h"
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include <algorithm>

CBmpDecoder::CBmpDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : CImageDecoder(document, element, palette), m_pInput(new BYTE[BufferSize])
{}

CBmpDecoder::~CBmpDecoder() = default;

void CBmpDecoder::Process(int n)
{
    n = std::clamp(n, 0, GetBufferSpace());
    // The vector grows geometrically, so a large file costs no repeated
    // copying.
    m_file.insert(m_file.end(), m_pInput.get(), m_pInput.get() + n);
}

void CBmpDecoder::End()
{
    if (m_file.empty())
        return;
    auto image = std::make_unique<CDIB>();
    CDibMemorySource source(m_file.data(), m_file.size());
    if (!image->ReadFrom(source)) {
        // Not a BMP: a failed image, shown as such, rather than the blank
        // picture a new CDIB starts as.
        m_file.clear();
        FinishImage();
        return;
    }
    m_file.clear();
    m_file.shrink_to_fit();
    const int width = image->GetWidth(), height = image->GetHeight();
    SetImageSize(width, height);
    if (GetImageRenderMode() == IMAGE_RENDER_DITHER) {
        image->PrepareDither(&ApplicationPalette);
        image->MapColorTableToPalette(&ApplicationPalette, nullptr);
        image->DitherRows(0, height);
        image->FreeDither();
    } else {
        image->MapToPalette(&ApplicationPalette, nullptr);
    }
    m_pImage = image.release();
    GiveImage(&ApplicationPalette);
    if (m_pElement)
        m_pElement->NewLine(0, height, width, height, m_pDocument);
    FinishImage();
}
