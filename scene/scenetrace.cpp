#include "scene/scenetrace.h"
#include <cstdarg>
#include <cstdio>

namespace {
std::function<void(const char*)>& Sink()
{
    static std::function<void(const char*)> sink;
    return sink;
}
} // namespace

void SceneTrace(const char* text)
{
    if (Sink())
        Sink()(text ? text : "");
}

void SceneTraceFormat(const char* format, ...)
{
    if (!Sink())
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Sink()(text);
}

void SetSceneTraceSink(std::function<void(const char*)> sink) { Sink() = std::move(sink); }
