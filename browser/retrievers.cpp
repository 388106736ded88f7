// The retrieval for an address: the catcher of its scheme; a web page the
// disk cache holds is read from there.
#include "browser/diskcache.h"
#include "browser/filecatch.h"
#include "browser/ftpcatch.h"
#include "browser/gophercatch.h"
#include "browser/httpcatch.h"
#include "browser/memorycatch.h"
#include "core/url.h"
#include "core/velnaroapp.h"

TBrowserCatch* URL::NewRetriever() const
{
    switch (m_nScheme) {
    case SCHEME_HTTP:
        if (FindCacheEntryForURL(*this, FALSE)) {
            TraceFormat("NewRetriever found %s in cache, using file catcher instead\r\n", GetText().c_str());
            return new TBrowserFileCatch;
        }
        TraceFormat("NewRetriever didn't find %s in cache, using http catcher\r\n", GetText().c_str());
        return new TBrowserHttpCatch;
    case SCHEME_FILE: return new TBrowserFileCatch;
    case SCHEME_FTP: return new TBrowserFtpCatch;
    case SCHEME_GOPHER: return new TBrowserGopherCatch;
    case SCHEME_MEMORY: return new TBrowserMemoryCatch;
    default: return nullptr;
    }
}
