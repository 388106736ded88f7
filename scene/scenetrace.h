// Trace output of the graphics code (library messages of the JPEG decoder,
// progress of the ART decoder). Nothing in the program reads it; a test may
// install a sink that records the texts.
#pragma once
#include <functional>

void SceneTrace(const char* text);
void SceneTraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetSceneTraceSink(std::function<void(const char*)> sink);
