// The decoder of each image type: the one place that knows every decoder,
// above them all (CreateImageDecoder is declared in scene/imagedecoder.h).
#include "scene/apppalette.h"
#include "scene/artdecoder.h"
#include "scene/bmpdecoder.h"
#include "scene/gifdecoder.h"
#include "scene/imagedecoder.h"
#include "scene/jpegdecoder.h"
#include "scene/xbmdecoder.h"

CImageDecoder* CreateImageDecoder(CImageElement* element, IImageDocument* document, int type)
{
    switch (type) {
    case IMAGE_TYPE_GIF: return new CGifDecoder(document, element, GetCurrentPalette());
    case IMAGE_TYPE_JPEG: return new CJpegDecoder(document, element, GetCurrentPalette());
    case IMAGE_TYPE_ART: return new CArtDecoder(document, element, GetCurrentPalette());
    case IMAGE_TYPE_BMP: return new CBmpDecoder(document, element, GetCurrentPalette());
    case IMAGE_TYPE_XBM: return new CXbmDecoder(document, element, GetCurrentPalette());
    default: return nullptr;
    }
}
