#include "scene/scenetrace.h"
#include <cstdarg>
#include <cstdio>

namespace {
ITraceSink* g_pSink = nullptr;
}  // namespace

void SceneTrace(const char* text)
{
    static ITraceSink s_default;
    (g_pSink ? *g_pSink : s_default).Trace(text ? text : "");
}

void SceneTraceFormat(const char* format, ...)
{
    // Formatting is skipped while nothing records the texts.
    if (!g_pSink)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SceneTrace(text);
}

void RegisterSceneTraceSink(ITraceSink* pSink) { g_pSink = pSink; }
