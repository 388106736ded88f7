/*
 * Passes trace text to a sink registered under a tag type private to this code, which keeps it
 * apart from other sinks of the same interface.
 */
#include "scene/scenetrace.h"
#include "platform/base/registered.h"
#include <cstdarg>
#include <cstdio>

namespace {
struct SceneTraceTag;
}  // namespace

void SceneTrace(const char* text) { RegisteredOrDefault<ITraceSink, SceneTraceTag>().Trace(text ? text : ""); }

void SceneTraceFormat(const char* format, ...)
{
    // Formatting is skipped while nothing records the texts.
    if (!Registered<ITraceSink, SceneTraceTag>())
        return;
    // Longer output is cut to 511 characters and still ends with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SceneTrace(text);
}

void RegisterSceneTraceSink(ITraceSink* pSink) { Registered<ITraceSink, SceneTraceTag>() = pSink; }
