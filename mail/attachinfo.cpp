/*
 * Carries the description of one message part through copying, assignment and archiving. The same
 * five fields are listed in each of the three, so a field missing from one would be lost there
 * without notice.
 */
#include "mail/attachinfo.h"

#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CAttachmentInfo, CObject, 1)

CAttachmentInfo::CAttachmentInfo(const CAttachmentInfo& other)
    : CObject(),
      m_nKind(other.m_nKind),
      m_strFileName(other.m_strFileName),
      m_strEncoding(other.m_strEncoding),
      m_nStart(other.m_nStart),
      m_nLength(other.m_nLength)
{}

CAttachmentInfo& CAttachmentInfo::operator=(const CAttachmentInfo& other)
{
    m_nKind = other.m_nKind;
    m_strFileName = other.m_strFileName;
    m_strEncoding = other.m_strEncoding;
    m_nStart = other.m_nStart;
    m_nLength = other.m_nLength;
    return *this;
}

void CAttachmentInfo::Serialize(CArchive& ar)
{
    // Loading must extract in the order of storing.
    if (ar.IsStoring())
        ar << m_nKind << m_strFileName << m_strEncoding << m_nStart << m_nLength;
    else
        ar >> m_nKind >> m_strFileName >> m_strEncoding >> m_nStart >> m_nLength;
}
