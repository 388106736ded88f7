#include "browser/macropage.h"

#include "browser/htmldocument.h"
#include "common/trace.h"
#include "common/url.h"
#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/profile.h"

namespace {

constexpr int kSignupSelectUrl = 13;

LONG EffectivePort(const URL& url) { return url.m_nPort ? url.m_nPort : 80; }

BOOL IsSameHttpHost(const URL& page, const CString& strTrusted)
{
    if (strTrusted.IsEmpty())
        return FALSE;
    const URL trusted(strTrusted.c_str(), GetEmptyURL());
    if (trusted.m_nScheme != SCHEME_HTTP || trusted.m_host.GetLength() == 0)
        return FALSE;
    const CString strPageHost(page.m_host.GetText() ? page.m_host.GetText() : "");
    const CString strTrustedHost(trusted.m_host.GetText());
    return strPageHost.CompareNoCase(strTrustedHost) == 0 && EffectivePort(page) == EffectivePort(trusted);
}

// A local page runs macro commands only where the installation put it: the
// installation's own data folder, which the program reads and never writes.
// The base directory is never such a place, nor anything below it: every
// account saves files there.
BOOL IsInstalledPage(const URL& url)
{
    const CString strInstalled = GetInstalledDataDirectory();
    URL decoded = url;
    if (strInstalled.IsEmpty() || !decoded.DecodePath() || !decoded.m_path.GetText())
        return FALSE;
    const CString strPath = decoded.m_path.GetText();
    return IsPathBelow(strPath, strInstalled) && !IsPathBelow(strPath, GetDataBaseDirectory());
}

}  // namespace

void CreateMacroMachineForPage(CHtmlDocument* pDocument, CElementList& elements)
{
    if (!IsMacroTrustedPage(pDocument)) {
        TraceFormat("macro commands of %s ignored: not a service page",
                    pDocument ? pDocument->GetURL().GetText().c_str() : "");
        return;
    }
    // The live-object queue owns it from here and deletes it when it ends.
    new CMacroMachine(elements);
}

CString GetMacroUpdateAddress()
{
    // No update server is trusted until the installation names one.
    char szValue[1024] = {};
    const CString strIni = GetDataBaseDirectory() + "Velnaro.ini";
    GetPrivateProfileString("Defaults", "UpdateURL", "", szValue, sizeof szValue, strIni);
    return CString(szValue);
}

BOOL IsMacroTrustedAddress(const URL& url)
{
    if (url.m_nScheme == SCHEME_FILE)
        return IsInstalledPage(url);
    if (url.m_nScheme != SCHEME_HTTP)
        return FALSE;
    const CString strSignup = g_pApp ? g_pApp->GetStandardUrl(kSignupSelectUrl) : CString();
    return IsSameHttpHost(url, strSignup) || IsSameHttpHost(url, GetMacroUpdateAddress());
}

BOOL IsMacroTrustedPage(CHtmlDocument* pDocument)
{
    // Background documents, mail and news messages are never the browser's
    // own document.
    if (!pDocument || pDocument != GetCurrentBrowserDocument())
        return FALSE;
    return IsMacroTrustedAddress(pDocument->GetURL());
}
