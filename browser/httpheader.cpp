#include "browser/httpheader.h"

#include "common/dates.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace {
BOOL IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void CHeader::Add(const char* pszName, const char* pszValue)
{
    m_names.emplace_back(pszName ? pszName : "");
    m_values.emplace_back(pszValue ? pszValue : "");
}

const char* CHeader::Find(const char* pszName) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].CompareNoCase(pszName) == 0)
            return m_values[i];
    return nullptr;
}

void CHeader::AddLine(const char* pLine, int nLength)
{
    const char* pColon = static_cast<const char*>(std::memchr(pLine, ':', size_t(nLength)));
    CString strName(pLine, pColon ? int(pColon - pLine) : nLength);
    CString strValue = pColon ? CString(pColon + 1, int(pLine + nLength - pColon - 1)) : CString();
    strName.TrimLeft(" \t");
    strName.TrimRight(" \t");
    strValue.TrimLeft(" \t");
    strValue.TrimRight(" \t");
    Add(strName, strValue);
}

int CHeader::Parse(const char* pData, int nLength, BOOL bFinal)
{
    int i = 0;
    if (m_nState == StateNone) {
        int j = 0;
        while (j < nLength && IsBlank(pData[j]))
            ++j;
        if (nLength - j < 4 && !bFinal)
            return 0;
        if (nLength - j < 4 || std::toupper(uint8_t(pData[j])) != 'H' || std::toupper(uint8_t(pData[j + 1])) != 'T' ||
            std::toupper(uint8_t(pData[j + 2])) != 'T' || std::toupper(uint8_t(pData[j + 3])) != 'P') {
            m_nState = StateComplete;  // no header: everything is the body
            return 0;
        }
        m_nState = StateInHeader;
        m_reader.StartReply();
        i = j;
    }
    if (m_nState != StateInHeader)
        return i;
    // The reader takes the lines; what it leaves stays with the caller, who
    // gives it again with the next bytes.
    m_reader.Append(pData + i, size_t(nLength - i));
    if (m_bBlankSeen && (m_reader.GetPendingSize() > 0 || bFinal)) {
        m_reader.FinishLineEnd();
        m_nState = StateComplete;
    }
    std::string line;
    while (m_nState == StateInHeader) {
        const int nTaken = m_reader.TakeLine(line);
        if (nTaken == replyIncomplete) {
            if (bFinal) {
                // A header cut off by the close keeps its last line.
                const std::string rest = m_reader.TakePending();
                const size_t nStart = rest.find_first_not_of(" \t");
                if (nStart != std::string::npos)
                    AddLine(rest.data() + nStart, int(rest.size() - nStart));
                m_nState = StateComplete;
                m_bCut = TRUE;
            }
            break;
        }
        if (nTaken != replyComplete || GetCount() >= kMaxLines) {
            m_bRefused = TRUE;
            m_nState = StateComplete;
            m_reader.Clear();
            break;
        }
        const size_t nStart = std::min(line.find_first_not_of(" \t"), line.size());
        if (nStart == line.size()) {
            // The blank line: its end may be half of a pair still to come.
            if (m_reader.IsLineEndOpen() && m_reader.GetPendingSize() == 0 && !bFinal) {
                m_bBlankSeen = TRUE;
                break;
            }
            m_reader.FinishLineEnd();
            m_nState = StateComplete;
            break;
        }
        AddLine(line.data() + nStart, int(line.size() - nStart));
    }
    const int nUnused = int(m_reader.GetPendingSize());
    m_reader.Unread();
    if (bFinal)
        m_nState = StateComplete;
    return nLength - nUnused;
}

long CHeader::GetLastModified() const
{
    const char* pszValue = Find("Last-Modified");
    CDateFields date;
    // The RFC 1123 and RFC 850 forms only, as this version has always read it.
    if (!pszValue || !ParseInternetDate(pszValue, date) || date.bAsctime)
        return 0;
    // The server's clock reading, taken as local time: it is only ever
    // compared with other readings of the same server.
    const time_t value = MakeLocalTime(date.nYear, date.nMonth, date.nDay, date.nHour, date.nMinute, date.nSecond);
    return value == time_t(-1) ? 0 : long(value);
}
