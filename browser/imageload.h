// The images of a page: from the cache or a local file at once, else one
// retrieval after another.
#pragma once
#include "net/asynctask.h"
#include "platform/base/wintypes.h"

class CHtmlDocument;
class Element_IMG;

// Loads a document's images one by one, starting a new retrieval only while
// fewer than two catchers are alive.
class CImageLoadTask : public TDocumentTask {
public:
    explicit CImageLoadTask(CHtmlDocument* pDocument);
    BOOL Execute() override;

    int m_nNext = 0;
    int m_nCount = 0;
};
// Starts the network retrieval of an inline image (its source resolved
// against the document's address); FALSE when none was started.
BOOL GetImage(Element_IMG* pElement, CHtmlDocument* pDocument);
// Gives the element its image at once from its disk-cache file or local
// file (the from-cache mark for the former); FALSE when there is none.
BOOL GetCachedImage(Element_IMG* pElement, CHtmlDocument* pDocument);
// Starts loading the page's images (a page without images needs no task:
// a queued task would keep the page from counting as finished).
void StartImageLoading(CHtmlDocument* pDocument);
