/*
 * Takes a retrieval's bytes block by block through one buffer into a replacing file; MarkComplete
 * must come before End, which otherwise drops them.
 */
#include "browser/savefileparser.h"

#include "platform/base/exceptions.h"

CSaveFileParser::CSaveFileParser(const CString& strPath)
    : m_strPath(strPath), m_buffer(std::make_unique<BYTE[]>(kBufferSize))
{
    m_bFailed = !m_file.OpenReplace(strPath);
}

void CSaveFileParser::Process(int nCount)
{
    if (m_bFailed || nCount <= 0)
        return;
    try {
        // A count above the buffer's 0x7E00 bytes is cut, so the write stays inside the buffer.
        m_file.Write(m_buffer.get(), UINT(nCount > kBufferSize ? kBufferSize : nCount));
    } catch (const CFileException&) {
        m_bFailed = TRUE;
        m_file.Abort();
    }
}

void CSaveFileParser::End()
{
    if (m_bFailed || !m_file.IsOpen())
        return;
    if (!m_bComplete) {
        m_file.Abort();
        return;
    }
    try {
        m_file.Commit();
    } catch (const CFileException&) {
        m_bFailed = TRUE;
    }
}
