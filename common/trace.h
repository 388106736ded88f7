// Where trace texts go. Nothing in the program reads them, so the default
// drops them; a test registers a sink that records them.
#pragma once

class ITraceSink {
public:
    virtual ~ITraceSink() = default;
    virtual void Trace(const char* /*text*/) {}
};
