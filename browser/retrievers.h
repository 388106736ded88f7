// The retrieval for an address: the catcher of its scheme.
#pragma once

class TBrowserCatch;
class URL;

// A new catcher for the address (not yet started, bound to no document), or
// null when the browser does not fetch its scheme itself; a web page the
// disk cache holds is read from there.
TBrowserCatch* NewRetriever(const URL& url);
