// Trace output of the graphics code (library messages of the JPEG decoder,
// progress of the ART decoder), to a sink of its own. Nothing in the program
// reads it; a test may register a sink that records the texts.
#pragma once
#include "common/trace.h"

void SceneTrace(const char* text);
void SceneTraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Null puts the default (nothing) back.
void RegisterSceneTraceSink(ITraceSink* pSink);
