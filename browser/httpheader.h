// The response header of an HTTP retrieval, which the page's document keeps
// once the reply has begun.
#pragma once
#include <vector>

#include "net/replyreader.h"
#include "platform/base/str.h"

// An HTTP response header: names and values in arrival order.
class CHeader {
public:
    enum { StateNone = 0, StateInHeader = 1, StateComplete = 2 };
    // A header beyond these is refused: far more than servers send, and
    // small enough that a server sending header lines without end is
    // stopped at once.
    static constexpr int kMaxLines = 1000;
    static constexpr size_t kMaxLineBytes = 16 * 1024;
    static constexpr size_t kMaxBytes = 256 * 1024;

    // Takes what is complete of the bytes; returns how many were consumed (an
    // unfinished line is left). A reply that does not begin with "HTTP" has
    // no header: complete at once with nothing consumed. A blank line that
    // ends the bytes waits for the next one (the LF of its CR LF may follow)
    // unless bFinal says nothing more will come. A header beyond the bounds
    // is complete and refused: what came of it is kept, nothing more.
    int Parse(const char* pData, int nLength, BOOL bFinal = FALSE);
    BOOL IsRefused() const { return m_bRefused; }
    // The header was ended by the close (bFinal) before its blank line: the
    // reply did not come whole.
    BOOL WasCut() const { return m_bCut; }
    // The first value of the name (compared ignoring case), or null.
    const char* Find(const char* pszName) const;
    void Add(const char* pszName, const char* pszValue);
    // "Last-Modified" as calendar seconds (read as local time); 0 when absent
    // or in another form.
    long GetLastModified() const;

    int GetState() const { return m_nState; }
    void SetState(int nState) { m_nState = nState; }
    int GetCount() const { return int(m_names.size()); }
    const CString& GetName(int i) const { return m_names[size_t(i)]; }
    const CString& GetValue(int i) const { return m_values[size_t(i)]; }

private:
    void AddLine(const char* pLine, int nLength);

    std::vector<CString> m_names;
    std::vector<CString> m_values;
    int m_nState = StateNone;
    CReplyReader m_reader{ELineEnd::Any, kMaxLineBytes, kMaxBytes};
    BOOL m_bBlankSeen = FALSE;  // the blank line came; the other half of its end may follow
    BOOL m_bRefused = FALSE;
    BOOL m_bCut = FALSE;
};
