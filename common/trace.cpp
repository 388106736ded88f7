/*
 * Passes trace texts to one replaceable, process-wide sink.
 */
#include "common/trace.h"

#include "platform/base/registered.h"

void TraceMessage(LPCTSTR lpszText) { RegisteredOrDefault<ITraceSink>().Trace(lpszText ? lpszText : ""); }

// Only the pointer is kept, so the sink must outlive its registration.
void RegisterTraceSink(ITraceSink* pSink) { Registered<ITraceSink>() = pSink; }

bool IsTraceSinkInstalled() { return Registered<ITraceSink>() != nullptr; }
