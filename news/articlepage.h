// The page an article body streams into while the news reading window shows
// it: the text goes into an in-memory document, which a memory retrieval
// reads into the message converter on the news article document.
#pragma once
#include "news/nntpsock.h"

class CHtmlDocument;

// Starts a page on the document; null without a document. The page lets
// itself go when Complete is called.
INntpArticlePage* StartNewsArticlePage(CHtmlDocument* pDocument);
