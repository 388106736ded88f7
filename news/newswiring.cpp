#include "news/newswiring.h"

#include "browser/toollinks.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "platform/base/file.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "core/newsprefsdata.h"
#include "core/newsserversdata.h"
#include "core/velnaroapp.h"
#include "resources/templates.h"
#include "scene/monitors.h"
#include "news/articlepage.h"
#include "news/articlepost.h"
#include "news/cutlines.h"
#include "news/macronews.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/nntpheader.h"
#include "mail/composetext.h"
#include "mail/msgframe.h"
#include "mail/msgowner.h"
#include "news/newsserversdlg.h"
#include "news/prefsnewspg.h"
#include "news/sourcepropsdlgs.h"
#include "news/newsview.h"
#include "news/newsservers.h"
#include "news/newssource.h"
#include "news/nntpsock.h"

namespace {

class CNewsLayerServices : public INewsServices {
public:
    void SaveServers() override { ReleaseNewsServersDatabase(); }
    int CloseMessageWindows() override { return CloseNewsMessageWindows(); }
};

CNewsFrame* TheNewsFrame() { return g_pApp ? dynamic_cast<CNewsFrame*>(g_pApp->GetNewsFrame()) : nullptr; }

// A follow-up from the news compose window goes to the server of the news
// source that holds its group, never to a host the article's own "Path"
// names; without such a source, to the first configured server.
class CNewsFollowUps : public INewsFollowUpPoster {
public:
    void PostNewsFollowUp(CMsgHeader* pArticle, HWND hComposeFrame) override
    {
        std::unique_ptr<CMsgHeader> article(pArticle);
        CNewsDoc* pDoc = NewsSourceSite().GetNewsDocument();
        CString strGroup = article ? article->GetField("Newsgroups") : "";
        if (const int nComma = strGroup.Find(','); nComma >= 0)
            strGroup = strGroup.Left(nComma);
        strGroup.TrimLeft();
        strGroup.TrimRight();
        CString strServer;
        for (int i = 0; pDoc && i < pDoc->GetSourceCount() && strServer.IsEmpty(); ++i)
            if (auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(i));
                pSource && pSource->m_strGroup == strGroup)
                strServer = pSource->GetLocation();
        if (strServer.IsEmpty())
            strServer = NewsSourceSite().GetFirstNewsServer();
        if (!article || !pDoc || strServer.IsEmpty()) {
            AfxMessageBox("There was an error posting your news article to the news server.", MB_ICONERROR);
            EndArticlePost(hComposeFrame, FALSE);
            return;
        }
        // The compose window's header is the answered article's copy: what
        // goes is only the follow-up's own fields, with the article added to
        // its references, never the article's Message-ID, Date or Xref.
        CNNTPMsgHeader news(*article);
        PrepareNewsFollowUp(news);
        // A posting that cannot start ends its job, which tells the window.
        TAsyncNntpSocket* pSocket = pDoc->Retrievals().StartPostJob(hComposeFrame, strServer);
        if (pSocket->PostArticle(strServer, &news) != 0)
            pDoc->Retrievals().RemoveConnection(pSocket, 1);
    }
};

// The main menu's Configure News Servers.
class CNewsCommands : public CCmdTarget {
public:
    afx_msg void OnNewsServers() { RunNewsServersDialog(AfxGetMainWnd()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNewsCommands, CCmdTarget)
    ON_COMMAND(ID_NEWS_SERVERS, OnNewsServers)
END_MESSAGE_MAP()

// The scene's news monitors open in the news window.
class CNewsMonitorServices : public IMonitorServices {
public:
    CFrameWnd* OpenMonitorWindow(const CString& file, int n) override { return OpenNewsMonitor(file, n); }
};

// What the add routines reach of the news window.
class CNewsWindowSite : public INewsSourceSite {
public:
    CNewsDoc* GetNewsDocument() override
    {
        return g_pApp ? dynamic_cast<CNewsDoc*>(g_pApp->GetToolDocument(CVelnaroApp::toolNews)) : nullptr;
    }
    CString GetFirstNewsServer() override
    {
        CNewsServersData servers;
        servers.Load();
        return servers.m_servers.GetSize() > 0 ? servers.m_servers[0] : CString();
    }
    void UpdateSource(CNNTPNewsSource* pSource) override
    {
        if (CNewsDoc* pDoc = GetNewsDocument())
            pDoc->Retrievals().UpdateSource(pSource);
    }
    BOOL DeletesReadArticles() override { return g_pApp && g_pApp->GetUserPreferences()->m_news.m_bDeleteRead; }
};

// "news:" links: a group joins the open news monitor, is updated and the
// window comes to the top. The newsroom command of the browser's macro pages.
class CNewsLinks : public INewsLinkTool {
public:
    int AddNewsGroup(LPCTSTR pszGroup) override
    {
        // A message id ("@") or anything a GROUP line cannot carry is no
        // group: the user is told before any monitor is asked for.
        if (!IsValidGroupName(pszGroup)) {
            AfxMessageBox("This is not a valid link to a news group.");
            return Cancelled;
        }
        if (!NewsSourceSite().GetNewsDocument())
            return NoNewsWindow;
        AddNNTPNewsSource(pszGroup, nullptr, 1);
        if (CNewsFrame* pFrame = TheNewsFrame())
            pFrame->ActivateFrame();
        return Added;
    }
    int AddWebPage(LPCTSTR pszAddress, LPCTSTR pszName) override
    {
        if (!NewsSourceSite().GetNewsDocument())
            return NoNewsWindow;
        AddURLNewsSource(pszAddress, pszName, 1);
        if (CNewsFrame* pFrame = TheNewsFrame())
            pFrame->ActivateFrame();
        return Added;
    }
    void RunNewsroomCommand(Element_VELNARO& step) override { RunMacroNewsroom(step); }
};

// NEWGROUPS asks from the time the server's list was last checked; article
// text loses the user's cut lines.
class CNewsServerCheckHost : public INntpNewsHost {
public:
    // Article bodies show as pages in the news reading window, when it is open.
    INntpArticlePage* CreateArticlePage() override { return StartNewsArticlePage(NewsArticleDocument()); }
    void ApplyCutLines(CString& strText) override
    {
        const std::vector<CString> texts = ReadCutLines(GetDataBaseDirectory() + "cutlines.dat");
        if (!texts.empty())
            ::ApplyCutLines(strText, texts);
    }
    HWND GetNewsFrame() override
    {
        CNewsFrame* pFrame = TheNewsFrame();
        return pFrame ? pFrame->m_hWnd : nullptr;
    }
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

INntpNewsHost& NewsServerCheckHost()
{
    static CNewsServerCheckHost s_host;
    return s_host;
}

void RegisterNewsLayer()
{
    static CNewsLayerServices s_services;
    static CNewsLinks s_links;
    static CNewsMonitorServices s_monitors;
    static CNewsWindowSite s_site;
    static CNewsCommands s_commands;
    static CNewsFollowUps s_followUps;
    RegisterNewsFollowUpPoster(&s_followUps);
    RegisterCommandTarget(&s_commands);
    RegisterNewsPreferencePage();
    RegisterToolTemplateClasses(IDR_NEWS, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsFrame), RUNTIME_CLASS(CNewsView));
    RegisterMonitorServices(&s_monitors);
    SetNewsSourceSite(&s_site);
    RegisterNewsServices(&s_services);
    RegisterNewsLinkTool(&s_links);
    SetNntpNewsHost(&NewsServerCheckHost());
    RegisterNewsSourceEditor();
}
