#include "browser/memorycatch.h"

#include "browser/htmldocument.h"
#include "html/htmlparser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace {
// Slack added whenever a buffer grows, so that line-by-line writers do not
// grow it on every line.
constexpr size_t kGrowSlack = 4200;

struct BufferTable {
    std::unordered_map<LONG, CMemoryBuffer*> live;
    // Released buffers no catcher has taken yet, oldest first; the table
    // owns them until one does.
    std::deque<LONG> waiting;
    LONG nNext = 1;
    void StopWaiting(LONG n)
    {
        if (auto it = std::find(waiting.begin(), waiting.end(), n); it != waiting.end())
            waiting.erase(it);
    }
};

BufferTable& Table()
{
    // Never destroyed: a catcher the task queue deletes at exit still looks
    // its buffer up here, and the queue goes after any static of this file.
    static BufferTable& s_table = *new BufferTable;
    return s_table;
}
}  // namespace

CMemoryBuffer::CMemoryBuffer()
{
    BufferTable& t = Table();
    // A number no live buffer has; numbers wrap back to 1 after the largest.
    while (t.live.count(t.nNext))
        t.nNext = t.nNext == 0x7FFFFFFF ? 1 : t.nNext + 1;
    m_nNumber = t.nNext;
    t.nNext = t.nNext == 0x7FFFFFFF ? 1 : t.nNext + 1;
    t.live[m_nNumber] = this;
    m_strName.Format("%s:%ld", "memory", m_nNumber);
}

CMemoryBuffer::~CMemoryBuffer()
{
    BufferTable& t = Table();
    t.live.erase(m_nNumber);
    t.StopWaiting(m_nNumber);
}

void CMemoryBuffer::Append(const void* pData, int nCount)
{
    if (nCount <= 0 || !pData)
        return;
    // What was read is dropped once it is the larger part, so a buffer that
    // is written and read in turns stays small without copying on every read.
    if (m_nReadPos > 0 && m_nReadPos >= m_data.size() / 2) {
        m_data.erase(m_data.begin(), m_data.begin() + std::ptrdiff_t(m_nReadPos));
        m_nReadPos = 0;
    }
    const size_t nNeed = m_data.size() + size_t(nCount);
    if (nNeed > m_data.capacity())
        m_data.reserve(std::max(nNeed + kGrowSlack, m_data.capacity() * 2));
    const BYTE* p = static_cast<const BYTE*>(pData);
    m_data.insert(m_data.end(), p, p + nCount);
}

int CMemoryBuffer::Read(void* pDest, int nCount)
{
    const int n = std::min(nCount, GetLength());
    if (n <= 0)
        return 0;
    std::memcpy(pDest, m_data.data() + m_nReadPos, size_t(n));
    m_nReadPos += size_t(n);
    if (m_nReadPos == m_data.size()) {
        m_data.clear();
        m_nReadPos = 0;
    }
    return n;
}

CMemoryBuffer* CMemoryBuffer::Find(LONG nNumber)
{
    const BufferTable& t = Table();
    const auto it = t.live.find(nNumber);
    return it == t.live.end() ? nullptr : it->second;
}

void CMemoryBuffer::Release(LONG nNumber)
{
    CMemoryBuffer* p = Find(nNumber);
    if (!p)
        return;
    p->MarkComplete();
    if (p->m_bTaken)
        return;
    BufferTable& t = Table();
    t.StopWaiting(nNumber);
    t.waiting.push_back(nNumber);
    while (int(t.waiting.size()) > kMaxWaitingBuffers)
        delete Find(t.waiting.front());  // its destructor leaves the list
}

CMemoryBuffer* CMemoryBuffer::Take(LONG nNumber)
{
    CMemoryBuffer* p = Find(nNumber);
    if (!p || p->m_bTaken)
        return nullptr;
    p->m_bTaken = TRUE;
    Table().StopWaiting(nNumber);
    return p;
}

int CMemoryBuffer::GetLiveCount() { return int(Table().live.size()); }

// ---------------------------------------------------------------------------

TBrowserMemoryCatch::~TBrowserMemoryCatch()
{
    // Looked up again: whoever else held the number finds nothing from now on.
    delete CMemoryBuffer::Find(m_nBuffer);
}

BOOL TBrowserMemoryCatch::Start(const URL& url)
{
    if (!GetDocument())
        BindDocument(GetBrowserDocument(url));
    // "memory:N": the host is the number.
    const char* pszHost = url.m_host.GetText();
    char* pEnd = nullptr;
    const long n = std::strtol(pszHost ? pszHost : "", &pEnd, 10);
    if (pEnd != pszHost && n > 0 && n <= 0x7FFFFFFF && CMemoryBuffer::Take(LONG(n)))
        m_nBuffer = LONG(n);
    if (CHtmlDocument* pDocument = GetDocument(); pDocument && !m_pSink) {
        SetSink(new CHtmlParser(pDocument));
        m_dwFlags |= CATCH_PROVISIONAL;
    }
    m_nState = CATCH_RUNNING;
    return TRUE;
}

BOOL TBrowserMemoryCatch::Poll()
{
    if (m_nState == CATCH_FINISHED)
        return TRUE;
    CMemoryBuffer* pBuffer = CMemoryBuffer::Find(m_nBuffer);
    if (!pBuffer || !m_pSink) {
        m_nState = CATCH_FINISHED;
        return TRUE;
    }
    const int n = pBuffer->Read(GetBuffer(), GetBufferSpace());
    if (n > 0) {
        if (m_nState == CATCH_RUNNING) {
            ChooseParser(URL(pBuffer->GetName(), GetEmptyURL()), nullptr, n);
            if (m_nState == CATCH_FINISHED)
                return TRUE;  // handed to a download or an image page
            m_pSink->Begin();
            m_dwFlags |= CATCH_SINKBEGUN;
            m_nState = 5;
        }
        Process(n);
    }
    if (pBuffer->IsComplete())
        StateEnd(0, 0);
    return m_nState == CATCH_FINISHED;
}

void TBrowserMemoryCatch::StateEnd(int, int nError)
{
    CHtmlDocument* pDocument = GetDocument();
    // Known before the sink's end: a download keeps its file only then.
    if (nError == 0)
        m_dwFlags |= CATCH_SUCCEEDED;
    if ((m_dwFlags & CATCH_SINKBEGUN) && m_pSink && pDocument && pDocument->GetLoadNumber() == m_nThreadID) {
        m_dwFlags &= ~DWORD(CATCH_SINKBEGUN);
        m_pSink->End();
    }
    m_nState = CATCH_FINISHED;
}
