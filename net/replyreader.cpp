/*
 * Cuts a byte stream into lines and whole replies, however the bytes are split between reads.
 * Bytes enter through GetWriteArea and Commit, directly or by way of Append and Receive, and wait
 * in one buffer between m_nStart and m_nEnd. The take methods hand them out, and a result of
 * replyIncomplete means to add bytes and call again, since half-done work stays in members.
 * m_nReplySize adds up across calls, so StartReply must come before each new reply or the reply
 * limit covers several together.
 */
#include "net/replyreader.h"

#include <algorithm>
#include <cstring>

namespace {
// Below this many taken bytes the buffer is not moved down.
constexpr size_t kCompactAt = 64 * 1024;

// A plain range check, so a char with a negative value is simply no digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

CReplyReader::CReplyReader(ELineEnd eLineEnd, size_t nLineLimit, size_t nReplyLimit)
    : m_eLineEnd(eLineEnd), m_nLineLimit(nLineLimit), m_nReplyLimit(nReplyLimit)
{}

// Moves the pending bytes to the front of the buffer, which makes pointers into it stale.
// m_nScanned shifts along with them and stops at 0, as it may lag behind m_nStart.
void CReplyReader::Compact()
{
    if (m_nStart == 0)
        return;
    const size_t nPending = m_nEnd - m_nStart;
    if (nPending)
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nStart, nPending);
    m_nScanned = m_nScanned > m_nStart ? m_nScanned - m_nStart : 0;
    m_nStart = 0;
    m_nEnd = nPending;
}

// The returned area holds at least nWanted bytes and is good only until the next call, which may
// move or replace the buffer. Nothing written there counts until Commit.
char* CReplyReader::GetWriteArea(size_t nWanted)
{
    // Taken bytes are dropped once they are many, or when nothing waits.
    if (m_nStart == m_nEnd || m_nStart >= kCompactAt || m_nStart > m_nCapacity / 2)
        Compact();
    if (m_nEnd + nWanted > m_nCapacity) {
        // Doubling keeps repeated growth cheap: an empty buffer asked for 5000 bytes goes from
        // 4096 to 8192. Only pending bytes are copied over, so the three offsets are rebased to
        // the new front.
        size_t nCapacity = std::max<size_t>(m_nCapacity * 2, 4096);
        while (nCapacity < m_nEnd + nWanted)
            nCapacity *= 2;
        std::unique_ptr<char[]> pBuffer(new char[nCapacity]);
        if (m_nEnd > m_nStart)
            std::memcpy(pBuffer.get(), m_pBuffer.get() + m_nStart, m_nEnd - m_nStart);
        m_nScanned = m_nScanned > m_nStart ? m_nScanned - m_nStart : 0;
        m_nEnd -= m_nStart;
        m_nStart = 0;
        m_pBuffer = std::move(pBuffer);
        m_nCapacity = nCapacity;
    }
    return m_pBuffer.get() + m_nEnd;
}

void CReplyReader::Commit(size_t nLength) { m_nEnd = std::min(m_nEnd + nLength, m_nCapacity); }

void CReplyReader::Append(const char* pData, size_t nLength)
{
    if (nLength == 0)
        return;
    std::memcpy(GetWriteArea(nLength), pData, nLength);
    Commit(nLength);
}

// Returns recv's own result; at 0 or below no bytes are committed and the pending ones stay as
// they were. nMax must fit an int.
int CReplyReader::Receive(SOCKET hSocket, size_t nMax)
{
    char* pArea = GetWriteArea(nMax);
    const int n = winsock::recv(hSocket, pArea, int(nMax), 0);
    if (n > 0)
        Commit(size_t(n));
    return n;
}

// Resets only what belongs to one reply. Pending bytes, an unfinished discard and a half-seen line
// end belong to the stream and carry over.
void CReplyReader::StartReply()
{
    m_nReplySize = 0;
    m_strCollect.clear();
    m_nCollectCode = -1;
    m_nDotState = 0;
}

void CReplyReader::Clear()
{
    m_nStart = m_nEnd = m_nScanned = 0;
    m_bDiscarding = FALSE;
    m_chPairEnd = 0;
    m_chFoundEnd = 0;
    StartReply();
}

std::string CReplyReader::TakePending()
{
    std::string strRest(GetPending(), GetPendingSize());
    m_nReplySize += strRest.size();
    m_nStart = m_nEnd = m_nScanned = 0;
    return strRest;
}

// Drops the second half of a split line end if it is already pending, for a caller that goes on to
// read raw bytes. The pair is forgotten either way, so a partner arriving later counts as ordinary
// input.
void CReplyReader::FinishLineEnd()
{
    if (m_chPairEnd && m_nStart < m_nEnd) {
        const char c = m_pBuffer[m_nStart];
        if ((c == '\r' || c == '\n') && c != m_chPairEnd) {
            ++m_nStart;
            ++m_nReplySize;
        }
    }
    m_chPairEnd = 0;
}

// Drops the pending bytes without counting them in m_nReplySize, unlike TakePending.
void CReplyReader::Unread() { m_nStart = m_nEnd = m_nScanned = 0; }

// Taking a line turns the lone end FindLine noted into m_chPairEnd, so that the next search can
// skip its partner.
void CReplyReader::Consume(size_t nBytes)
{
    m_nStart += nBytes;
    m_nReplySize += nBytes;
    m_chPairEnd = m_chFoundEnd;
    m_chFoundEnd = 0;
}

// Gives the length of the next line and of its end (1 or 2 bytes) without taking either.
// m_nScanned is left past the end found, so the caller must consume the line or set m_nScanned
// back before searching again.
BOOL CReplyReader::FindLine(size_t& nLine, size_t& nEnd)
{
    char* const pBase = m_pBuffer.get();
    if (m_eLineEnd == ELineEnd::Lf) {
        const size_t nFrom = std::max(m_nStart, m_nScanned);
        const auto* pLf =
            nFrom < m_nEnd ? static_cast<const char*>(std::memchr(pBase + nFrom, '\n', m_nEnd - nFrom)) : nullptr;
        if (!pLf) {
            m_nScanned = m_nEnd;
            return FALSE;
        }
        const size_t nAt = size_t(pLf - pBase);
        nLine = nAt - m_nStart;
        nEnd = 1;
        // "ab" CR LF gives nLine 2 and nEnd 2. The test for nLine > 0 keeps the look back from
        // reaching a byte already taken.
        if (nLine > 0 && pBase[nAt - 1] == '\r') {
            --nLine;
            ++nEnd;
        }
        m_nScanned = nAt + 1;
        return TRUE;
    }
    // The second half of a CR LF (or LF CR) pair whose first half ended the
    // bytes of an earlier read.
    if (m_chPairEnd) {
        if (m_nStart == m_nEnd)
            return FALSE;
        const char c = pBase[m_nStart];
        if ((c == '\r' || c == '\n') && c != m_chPairEnd) {
            ++m_nStart;
            ++m_nReplySize;
        }
        m_chPairEnd = 0;
    }
    size_t nAt = std::max(m_nStart, m_nScanned);
    while (nAt < m_nEnd && pBase[nAt] != '\r' && pBase[nAt] != '\n')
        ++nAt;
    if (nAt == m_nEnd) {
        m_nScanned = m_nEnd;
        return FALSE;
    }
    nLine = nAt - m_nStart;
    nEnd = 1;
    // The line is reported at once instead of waiting for more input. With "OK" CR in one read and
    // LF in the next, the LF is skipped later and yields no empty line. Two equal bytes, such as
    // LF LF, are two line ends.
    if (nAt + 1 == m_nEnd) {
        m_chFoundEnd = pBase[nAt];  // its partner may come with the next read
    } else if ((pBase[nAt + 1] == '\r' || pBase[nAt + 1] == '\n') && pBase[nAt + 1] != pBase[nAt]) {
        nEnd = 2;
    }
    m_nScanned = nAt + nEnd;
    return TRUE;
}

// Finds the next line and applies both limits; on replyComplete the line is still in the buffer
// for the caller to consume. A reply of exactly m_nReplyLimit bytes passes.
int CReplyReader::PeekLine(size_t& nLine, size_t& nEnd)
{
    for (;;) {
        if (m_nReplyLimit && m_nReplySize > m_nReplyLimit)
            return replyTooLarge;
        const BOOL bFound = FindLine(nLine, nEnd);
        if (m_bDiscarding) {
            // The rest of an overlong line goes without being kept.
            if (!bFound) {
                m_nReplySize += GetPendingSize();
                m_nStart = m_nEnd = m_nScanned = 0;
                return m_nReplyLimit && m_nReplySize > m_nReplyLimit ? replyTooLarge : replyIncomplete;
            }
            Consume(nLine + nEnd);
            m_bDiscarding = FALSE;
            continue;
        }
        // With a line limit of 512 in Lf mode, 513 pending bytes may be 512 of text and a CR, so
        // only 514 prove the line too long. It is reported once; later calls discard up to its end
        // and go on with the next line.
        if (!bFound) {
            // A line of the bound's length may wait for the LF of its CR LF.
            if (GetPendingSize() > m_nLineLimit + (m_eLineEnd == ELineEnd::Lf ? 1 : 0)) {
                m_nReplySize += GetPendingSize();
                m_nStart = m_nEnd = m_nScanned = 0;
                m_bDiscarding = TRUE;
                return replyLineTooLong;
            }
            return replyIncomplete;
        }
        // The size is raised although the line stays, so further calls keep returning
        // replyTooLarge until StartReply. Resetting m_nScanned lets the line's end be found again
        // then.
        if (m_nReplyLimit && m_nReplySize + nLine + nEnd > m_nReplyLimit) {
            // Left where it is: a new reply may still take it.
            m_nReplySize += nLine + nEnd;
            m_nScanned = m_nStart;
            m_chFoundEnd = 0;
            return replyTooLarge;
        }
        if (nLine > m_nLineLimit) {
            Consume(nLine + nEnd);
            return replyLineTooLong;
        }
        return replyComplete;
    }
}

int CReplyReader::TakeLine(std::string& strLine)
{
    size_t nLine = 0, nEnd = 0;
    const int nResult = PeekLine(nLine, nEnd);
    if (nResult != replyComplete)
        return nResult;
    strLine.assign(m_pBuffer.get() + m_nStart, nLine);
    Consume(nLine + nEnd);
    return replyComplete;
}

// Undoes dot stuffing: "." alone ends the body, ".." becomes "." and other lines pass unchanged.
int CReplyReader::TakeBodyLine(std::string& strLine, BOOL& bEnd)
{
    bEnd = FALSE;
    const int nResult = TakeLine(strLine);
    if (nResult != replyComplete)
        return nResult;
    if (strLine.size() == 1 && strLine[0] == '.') {
        strLine.clear();
        bEnd = TRUE;
    } else if (!strLine.empty() && strLine[0] == '.') {
        strLine.erase(0, 1);  // a doubled leading dot
    }
    return replyComplete;
}

// Lines gathered so far stay in m_strCollect between calls, and strReply is set only when the
// reply is complete.
int CReplyReader::TakeReply(EReplyEnd eEnd, std::string& strReply)
{
    switch (eEnd) {
    case EReplyEnd::Line: return TakeLine(strReply);
    case EReplyEnd::DotLine:
        for (;;) {
            std::string strLine;
            BOOL bEnd = FALSE;
            const int nResult = TakeBodyLine(strLine, bEnd);
            if (nResult != replyComplete)
                return nResult;
            if (bEnd) {
                strReply.swap(m_strCollect);
                m_strCollect.clear();
                return replyComplete;
            }
            m_strCollect += strLine;
            // Each body line gets CR LF whatever its end was on arrival; the closing dot is left
            // out.
            m_strCollect += "\r\n";
        }
    case EReplyEnd::Coded:
        for (;;) {
            size_t nLine = 0, nEnd = 0;
            const int nResult = PeekLine(nLine, nEnd);
            if (nResult != replyComplete)
                return nResult;
            const char* pLine = m_pBuffer.get() + m_nStart;
            const int nCode = GetReplyCode(pLine, nLine);
            // "220-Hello" opens a reply that runs until a line with 220 and no dash, such as "220
            // Ready". Lines between with another code or none are kept as text.
            const bool bContinued = nLine > 3 && pLine[3] == '-';
            if (m_nCollectCode < 0) {
                // Text before a reply that carries no code is passed over.
                if (nCode < 100) {
                    Consume(nLine + nEnd);
                    continue;
                }
                m_strCollect.assign(pLine, nLine + nEnd);
                Consume(nLine + nEnd);
                if (bContinued) {
                    m_nCollectCode = nCode;
                    continue;
                }
            } else {
                m_strCollect.append(pLine, nLine + nEnd);
                Consume(nLine + nEnd);
                if (nCode != m_nCollectCode || bContinued)
                    continue;
            }
            strReply.swap(m_strCollect);
            m_strCollect.clear();
            m_nCollectCode = -1;
            return replyComplete;
        }
    }
    return replyIncomplete;
}

// Appends the body raw to strOut, with doubled dots and the closing dot line left in, and without
// a line limit. m_nDotState carries the position across reads, so a terminator split between them
// is still recognized.
int CReplyReader::TakeDotBody(std::string& strOut, BOOL& bEnd)
{
    bEnd = FALSE;
    if (m_nReplyLimit && m_nReplySize > m_nReplyLimit)
        return replyTooLarge;
    // States: 0 at a line's start, 1 inside a line, 2 after a "." that
    // began a line, 3 after "." CR at a line's start.
    const char* const pBase = m_pBuffer.get();
    size_t nAt = m_nStart;
    int nState = m_nDotState;
    while (nAt < m_nEnd && !bEnd) {
        const char c = pBase[nAt];
        switch (nState) {
        case 0:
            nState = c == '.' ? 2 : c == '\n' ? 0 : 1;
            ++nAt;
            break;
        case 1: {
            const auto* pLf = static_cast<const char*>(std::memchr(pBase + nAt, '\n', m_nEnd - nAt));
            nAt = pLf ? size_t(pLf - pBase) + 1 : m_nEnd;
            if (pLf)
                nState = 0;
            break;
        }
        // A second dot or other text after the first leads to state 1, so "..": LF is an ordinary
        // line, while "." LF ends the body even without a CR.
        case 2:
            if (c == '\n')
                bEnd = TRUE;
            nState = c == '\r' ? 3 : 1;
            ++nAt;
            break;
        default:
            if (c == '\n')
                bEnd = TRUE;
            nState = 1;
            ++nAt;
            break;
        }
    }
    const size_t nTaken = nAt - m_nStart;
    // Over the limit nothing is appended and the bytes stay pending, so an end found among them is
    // taken back.
    if (m_nReplyLimit && m_nReplySize + nTaken > m_nReplyLimit) {
        m_nReplySize += nTaken;
        bEnd = FALSE;
        return replyTooLarge;
    }
    strOut.append(pBase + m_nStart, nTaken);
    // Bytes after the closing dot line stay pending for the next reply. m_nScanned may now lag,
    // which FindLine allows for by starting at the larger offset.
    m_nStart = nAt;
    m_nReplySize += nTaken;
    m_nDotState = bEnd ? 0 : nState;
    return bEnd ? replyComplete : replyIncomplete;
}

// Only the first three characters count, so "2205" gives 220; a shorter text or a non-digit among
// them gives -1.
int CReplyReader::GetReplyCode(const char* pszText, size_t nLength)
{
    if (!pszText || nLength < 3 || !IsDigit(pszText[0]) || !IsDigit(pszText[1]) || !IsDigit(pszText[2]))
        return -1;
    return (pszText[0] - '0') * 100 + (pszText[1] - '0') * 10 + (pszText[2] - '0');
}
