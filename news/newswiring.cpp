#include "news/newswiring.h"

#include "browser/toollinks.h"
#include "core/appservices.h"
#include "news/newsdoc.h"
#include "news/newsservers.h"
#include "news/newssource.h"
#include "news/nntpsock.h"

namespace {

class CNewsLayerServices : public CNewsServices
{
public:
    void SaveServers() override { ReleaseNewsServersDatabase(); }
};

// "news:" links: a group joins the open news monitor and is updated.
class CNewsLinks : public INewsLinkTool
{
public:
    int AddNewsGroup(LPCTSTR pszGroup) override
    {
        if (!NewsSourceSite().GetNewsDocument())
            return NoNewsWindow;
        // A message id ("@") or anything a GROUP line cannot carry is no group.
        if (!IsValidGroupName(pszGroup))
            return Cancelled;
        AddNNTPNewsSource(pszGroup, nullptr, 1);
        return Added;
    }
};

// NEWGROUPS asks from the time the server's list was last checked.
class CNewsServerCheckHost : public CNntpNewsHost
{
public:
    BOOL GetLastCheckTime(const char* pszServer, int64_t& nTime) override
    {
        const CNewsServerInfo* pRecord = GetNewsServersDatabase()->FindServerInfo(pszServer);
        if (!pRecord || pRecord->m_lastCheck.GetTime() == 0)
            return FALSE;
        nTime = pRecord->m_lastCheck.GetTime();
        return TRUE;
    }
};

}  // namespace

CNntpNewsHost& NewsServerCheckHost()
{
    static CNewsServerCheckHost s_host;
    return s_host;
}

void RegisterNewsLayer()
{
    static CNewsLayerServices s_services;
    static CNewsLinks s_links;
    RegisterNewsServices(&s_services);
    RegisterNewsLinkTool(&s_links);
    SetNntpNewsHost(&NewsServerCheckHost());
}
