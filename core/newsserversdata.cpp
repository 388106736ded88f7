/*
 * Keeps the list of news servers and moves it between memory and its file. Load and Save both hand
 * Serialize to the archive file helpers, so reading and writing share one field order.
 */
#include "core/newsserversdata.h"

#include "core/alerts.h"
#include "core/oemdefaults.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"

IMPLEMENT_SERIAL(CNewsServersData, CBaseData, 1)

void CNewsServersData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    // A version 0 record holds no list, so m_servers stays as it is.
    if (ar.IsStoring() || m_nVersion != 0)
        m_servers.Serialize(ar);
}

void CNewsServersData::AppendInstallationServer()
{
    if (g_pApp && g_pApp->GetOemDefaults() && !g_pApp->GetOemDefaults()->m_strNewsServer.IsEmpty())
        m_servers.Add(g_pApp->GetOemDefaults()->m_strNewsServer);
}

BOOL CNewsServersData::SetDefaults()
{
    m_servers.RemoveAll();
    AppendInstallationServer();
    return CBaseData::SetDefaults();
}

CString CNewsServersData::GetFilePath() const
{
    if (!m_strPath.IsEmpty())
        return m_strPath;
    return GetDataBaseDirectory() + "newsfeed.dat";
}

void CNewsServersData::Load()
{
    m_servers.RemoveAll();
    const CString strPath = GetFilePath();
    // Reading may have added entries before the damage was met, so a partial list is dropped here.
    if (!strPath.IsEmpty() &&
        ReadArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); }) == DataFileRead::damaged)
        m_servers.RemoveAll();
    // This also applies to a file that was read well but held no servers.
    if (m_servers.GetSize() == 0)
        AppendInstallationServer();
}

BOOL CNewsServersData::Save()
{
    const CString strPath = GetFilePath();
    if (strPath.IsEmpty())
        return FALSE;
    if (WriteArchiveFile(strPath, [this](CArchive& ar) { Serialize(ar); }))
        return TRUE;
    TellNotSaved("news servers", strPath);
    return FALSE;
}
