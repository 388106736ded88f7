// Trace texts of start-up, the network code and the retrievals. Nothing in
// the program reads them, so the default sink drops them (and they are not
// even formatted); a test registers a sink that records them.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class ITraceSink {
public:
    virtual ~ITraceSink() = default;
    virtual void Trace(const char* /*text*/) {}
};

// To the registered sink.
void TraceMessage(LPCTSTR lpszText);
// Null puts the default (nothing) back.
void RegisterTraceSink(ITraceSink* pSink);

// Whether a sink is registered: without one, texts are not even formatted.
bool IsTraceSinkInstalled();
template <class... A> void TraceFormat(LPCTSTR lpszFormat, const A&... args)
{
    if (!IsTraceSinkInstalled())
        return;
    CString text;
    text.Format(lpszFormat, args...);
    TraceMessage(text);
}
