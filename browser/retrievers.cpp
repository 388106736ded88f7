/*
 * Chooses the catcher class from the address's scheme and, for web addresses, from whether the
 * disk cache holds a copy.
 */
#include "browser/retrievers.h"

#include "browser/diskcache.h"
#include "browser/filecatch.h"
#include "browser/ftpcatch.h"
#include "browser/gophercatch.h"
#include "browser/httpcatch.h"
#include "browser/memorycatch.h"
#include "common/trace.h"
#include "common/url.h"

TBrowserCatch* NewRetriever(const URL& url)
{
    switch (url.m_nScheme) {
    case SCHEME_HTTP:
        // A form posted is always sent to its server.
        if (!url.IsPost() && FindCachedCopy(url, FALSE)) {
            TraceFormat("NewRetriever found %s in cache, using file catcher instead\r\n", url.GetText().c_str());
            // A cached page goes through the same catcher that serves file addresses.
            return new TBrowserFileCatch;
        }
        TraceFormat("NewRetriever didn't find %s in cache, using http catcher\r\n", url.GetText().c_str());
        return new TBrowserHttpCatch;
    case SCHEME_FILE: return new TBrowserFileCatch;
    case SCHEME_FTP: return new TBrowserFtpCatch;
    case SCHEME_GOPHER: return new TBrowserGopherCatch;
    case SCHEME_MEMORY: return new TBrowserMemoryCatch;
    // Any scheme without a case above ends here, so callers must test for null before using the
    // result.
    default: return nullptr;
    }
}
