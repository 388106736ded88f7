// CParser: the data sink every retrieval feeds. Begin once, then any number
// of SetHeader and GetBuffer/GetBufferSpace/Process rounds, then End once.
#pragma once
#include "platform/base/wintypes.h"

class CHeader;

class CParser {
public:
    virtual ~CParser() = default;
    virtual void Begin() {}
    virtual BYTE* GetBuffer() = 0;
    virtual int GetBufferSpace() = 0;
    // Takes ownership of the response header; the base deletes it.
    virtual void SetHeader(CHeader* header)
    {
        if (header && HeaderDeleter())
            HeaderDeleter()(header);
    }
    virtual void Process(int n) = 0;
    virtual void End() {}

    // The header record belongs to the browser, above this layer; it
    // registers how one is deleted.
    using DeleteHeaderFn = void (*)(CHeader*);
    static DeleteHeaderFn& HeaderDeleter()
    {
        static DeleteHeaderFn fn = nullptr;
        return fn;
    }
};
