// CParser: the data sink every retrieval feeds. Begin once, then any number
// of SetHeader and GetBuffer/GetBufferSpace/Process rounds, then End once.
#pragma once
#include "platform/base/wintypes.h"

class CHeader;

// The response header record belongs to the browser, above this layer: the
// browser registers how one is deleted. Until then no header is made, and
// the plain disposer does nothing.
class IHeaderDisposer {
public:
    virtual ~IHeaderDisposer() = default;
    virtual void DeleteHeader(CHeader* /*header*/) {}
};

IHeaderDisposer& HeaderDisposer();
// Null puts the plain disposer back.
void RegisterHeaderDisposer(IHeaderDisposer* pDisposer);

class CParser {
public:
    virtual ~CParser() = default;
    virtual void Begin() {}
    virtual BYTE* GetBuffer() = 0;
    virtual int GetBufferSpace() = 0;
    // Takes ownership of the response header; the base deletes it.
    virtual void SetHeader(CHeader* header)
    {
        if (header)
            HeaderDisposer().DeleteHeader(header);
    }
    virtual void Process(int n) = 0;
    virtual void End() {}
};
