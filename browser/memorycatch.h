// In-memory documents: a page or image that another part of the program
// builds (a news article, an inline image of a message) is written into a
// CMemoryBuffer and shown under its address "memory:N" by a memory catcher.
//
// How to use a buffer:
//   CMemoryBuffer* p = new CMemoryBuffer;   // joins the table of live buffers
//   LONG n = p->GetNumber();                // keep the number, not the pointer
//   ... open p->GetName() ("memory:N") as an address or an image source ...
//   if (CMemoryBuffer* q = CMemoryBuffer::Find(n)) q->Append(bytes, count);
//   CMemoryBuffer::Release(n);              // done writing: complete
//
// The maker owns the buffer until a catcher takes it (the catcher's Start);
// from then on the catcher owns it and deletes it when it ends, finished or
// cancelled. A deleted buffer leaves the table, so a writer that looks it up
// by number finds nothing instead of freed memory. Release marks the buffer
// complete; one that no catcher has taken stays in the table for a catcher
// still to come (the most recent kMaxWaitingBuffers of them; older ones go).
#pragma once
#include "browser/catch.h"

#include <vector>

class CMemoryBuffer {
public:
    static constexpr int kMaxWaitingBuffers = 64;

    CMemoryBuffer();
    ~CMemoryBuffer();
    CMemoryBuffer(const CMemoryBuffer&) = delete;
    CMemoryBuffer& operator=(const CMemoryBuffer&) = delete;

    void Append(const void* pData, int nCount);
    // Copies up to nCount unread bytes out; how many were copied.
    int Read(void* pDest, int nCount);
    void MarkComplete() { m_bComplete = TRUE; }
    // Complete and nothing left to read.
    BOOL IsComplete() const { return m_bComplete && GetLength() == 0; }
    // Bytes held and not yet read.
    int GetLength() const { return int(m_data.size() - m_nReadPos); }
    // "memory:N".
    const CString& GetName() const { return m_strName; }
    LONG GetNumber() const { return m_nNumber; }

    // The live buffer with the number; null when there is none.
    static CMemoryBuffer* Find(LONG nNumber);
    // The maker is done: the buffer is complete (nothing when it is gone).
    static void Release(LONG nNumber);
    // Takes the buffer for a catcher, which deletes it; null when there is
    // no live buffer with the number.
    static CMemoryBuffer* Take(LONG nNumber);
    static int GetLiveCount();

private:
    CString m_strName;
    LONG m_nNumber = 0;
    std::vector<BYTE> m_data;
    size_t m_nReadPos = 0;  // bytes before it were read
    BOOL m_bComplete = FALSE;
    BOOL m_bTaken = FALSE;
};

// Reads a memory buffer into its sink, one buffer of data per queue step.
class TBrowserMemoryCatch : public TBrowserCatch {
public:
    ~TBrowserMemoryCatch() override;

    BOOL Execute() override { return Poll(); }
    BOOL Poll();
    void OnStatus(int) override {}
    void StateEnd(int nOperation, int nError) override;
    // Always 1; an address that names no live buffer ends in the first step.
    BOOL Start(const URL& url) override;

private:
    LONG m_nBuffer = 0;  // 0: no buffer
};
