/*
 * Keeps the site list and the list of local drives, and hands the engine's reports on to the
 * views. Site edits go through three wrappers that mark the document modified, which is what makes
 * SaveModified write it. Only the sites are stored: loading or starting a document builds the
 * drive list again from the system, after ClearDrives so that no drive is listed twice.
 */
#include "ftp/ftpdoc.h"
#include "core/progexceptions.h"
#include "platform/base/archive.h"
#include "platform/system/drives.h"
#include <cstring>
#include <memory>

IMPLEMENT_DYNCREATE(CFTPDoc, CDocument)

CFTPDoc::CFTPDoc() = default;

CFTPDoc::~CFTPDoc() { ClearDrives(); }

void CFTPDoc::Serialize(CArchive& ar)
{
    m_sites.Serialize(ar);
    if (!ar.IsStoring()) {
        ClearDrives();
        LoadDrives();
        UpdateAllViews(nullptr, FTP_HINT_SITES);
    }
}

void CFTPDoc::DeleteContents()
{
    m_sites.DeleteAll();
    ClearDrives();
}

BOOL CFTPDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    ClearDrives();
    LoadDrives();
    return TRUE;
}

BOOL CFTPDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // A changed list without a path cannot be written, and FALSE tells the caller not to go on and
    // drop the document.
    if (GetPathName().IsEmpty())
        return FALSE;
    return OnSaveDocument(GetPathName());
}

int CFTPDoc::AddConnection(CFtpConnection* pSite)
{
    const int nIndex = m_sites.AddConnection(pSite);
    SetModifiedFlag();
    return nIndex;
}

void CFTPDoc::UpdateContact(CFtpConnection* pSite, int nIndex)
{
    m_sites.UpdateContact(pSite, nIndex);
    SetModifiedFlag();
}

void CFTPDoc::DeleteConnection(int nIndex)
{
    m_sites.DeleteConnection(nIndex);
    SetModifiedFlag();
}

void CFTPDoc::LoadDrives()
{
    const DWORD nSize = GetLogicalDriveStrings(0, nullptr);
    if (nSize != 0) {
        // The roots come one after another, each ending in a zero, with an empty string last that
        // stops the loop. Roots "/" and "/home" get C and D; after Z each further one gets '?'.
        std::unique_ptr<char[]> buffer(new char[nSize + 1]());
        GetLogicalDriveStrings(nSize + 1, buffer.get());
        // Here the roots are mount points, so the letters follow their order.
        char cLetter = 'C';
        for (const char* p = buffer.get(); *p; p += std::strlen(p) + 1) {
            auto* pDrive = new CLocalDrive;
            pDrive->m_cLetter = cLetter <= 'Z' ? cLetter++ : '?';
            pDrive->m_strRoot = p;
            pDrive->m_nType = int(GetDriveType(p));
            AddDrive(pDrive);
        }
        return;
    }
    const DWORD dwMask = GetLogicalDrives();
    // Bit 0 stands for A, so a mask of 0xC gives "C:\" and "D:\".
    for (int i = 0; i < 26; ++i) {
        if (!(dwMask & (1u << i)))
            continue;
        auto* pDrive = new CLocalDrive;
        pDrive->m_cLetter = char('A' + i);
        pDrive->m_strRoot.Format("%c:\\", pDrive->m_cLetter);
        pDrive->m_nType = int(GetDriveType(pDrive->m_strRoot));
        AddDrive(pDrive);
    }
}

void CFTPDoc::ClearDrives()
{
    while (!m_drives.empty()) {
        delete m_drives.back();
        m_drives.pop_back();
    }
}

CLocalDrive* CFTPDoc::GetDrive(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetDriveCount())
        throw CRangeException("GetDrive - Out of Range");
    return m_drives[size_t(nIndex)];
}

// ---- what the engine reports ----

void CFTPDoc::Tell(LPARAM lHint, const CString& strText, BOOL bOn, int nRange, int nPosition)
{
    CFtpHint hint;
    hint.m_strText = strText;
    hint.m_bOn = bOn;
    hint.m_nRange = nRange;
    hint.m_nPosition = nPosition;
    UpdateAllViews(nullptr, lHint, &hint);
}

CString CFTPDoc::FileReceived(const CString& strPath)
{
    CFtpHint hint;
    hint.m_strText = strPath;
    // The default text goes in first, so a view that leaves no answer of its own still yields one.
    hint.m_strAnswer = IFtpTransferView::FileReceived(strPath);
    UpdateAllViews(nullptr, FTP_HINT_RECEIVED, &hint);
    return hint.m_strAnswer;
}
